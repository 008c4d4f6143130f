/*
 * Reads catalogue, stock and supplier records through typed getters over JSON maps, with no data
 * members of their own. GoodsModel is the only editable class here: it serves as a catalogue entry
 * and also carries the quantities, prices and selection mark that are set while a bill is being
 * filled in. The three bill classes expose their lines as bare maps instead of models, so a caller
 * wraps each map in a model when it wants typed getters. No amount is calculated in these classes;
 * related keys such as old, new and difference are stored side by side, and the code that changes
 * one must keep the others in step.
 */
#pragma once

#include "core/model/json_model.h"

// The catalogue, stock bills and suppliers.
// Getters are named exactly as the server keys and convert leniently on every read;
// list getters build new models over the item maps held in this record.

class GoodsModel : public JsonModel
{
public:
    using JsonModel::JsonModel;
    QString className() const override { return u"GoodsModel"_s; }

    QString ID() const { return str(u"ID"_s); }
    // Setters accept Json of whatever type and do not check it against the getter. A number stored
    // here is held as given and becomes text when ID() reads it.
    void setID(const Json& value) { set(u"ID"_s, value); }
    QString CODE() const { return str(u"CODE"_s); }
    QString NAME() const { return str(u"NAME"_s); }
    void setNAME(const Json& value) { set(u"NAME"_s, value); }
    qint64 GOODSMODE() const { return integer(u"GOODSMODE"_s); }
    void setGOODSMODE(const Json& value) { set(u"GOODSMODE"_s, value); }
    QString TYPEID() const { return str(u"TYPEID"_s); }
    QString TYPENAME() const { return str(u"TYPENAME"_s); }
    QString UNITID() const { return str(u"UNITID"_s); }
    QString UNITNAME() const { return str(u"UNITNAME"_s); }
    QString SPECS() const { return str(u"SPECS"_s); }
    double PRICE() const { return dbl(u"PRICE"_s); }
    void setPRICE(const Json& value) { set(u"PRICE"_s, value); }
    double PURPRICE() const { return dbl(u"PURPRICE"_s); }
    // Changes the numeric key alone. PURPRICETEXT is a separate key and still returns the earlier
    // text afterwards, so a view showing the text needs its own update.
    void setPURPRICE(const Json& value) { set(u"PURPRICE"_s, value); }
    QString PURPRICETEXT() const { return str(u"PURPRICETEXT"_s); }
    double COSTPRICE() const { return dbl(u"COSTPRICE"_s); }
    QString COSTPRICETEXT() const { return str(u"COSTPRICETEXT"_s); }
    double STOCKQTY() const { return dbl(u"STOCKQTY"_s); }
    // The bounds are whole numbers while STOCKQTY is a double, so a comparison between them is
    // made in double: a stock of 2.5 against a minimum of 3 counts as below it.
    qint64 MINSTOCKNUMBER() const { return integer(u"MINSTOCKNUMBER"_s); }
    qint64 MAXSTOCKNUMBER() const { return integer(u"MAXSTOCKNUMBER"_s); }
    bool ISSTOCKTIPS() const { return boolean(u"ISSTOCKTIPS"_s); }
    bool ISGIFT() const { return boolean(u"ISGIFT"_s); }
    // Returned unconverted and independently of ISGIFT; test the flag first and then convert.
    // RETURNVISITDAY stands in the same relation to ISRETURNVISIT.
    Json GIFTINTEGRAL() const { return raw(u"GIFTINTEGRAL"_s); }
    bool ISRETURNVISIT() const { return boolean(u"ISRETURNVISIT"_s); }
    Json RETURNVISITDAY() const { return raw(u"RETURNVISITDAY"_s); }
    bool ISMALL() const { return boolean(u"ISMALL"_s); }
    bool ISNODISCOUNT() const { return boolean(u"ISNODISCOUNT"_s); }
    qint64 STATUS() const { return integer(u"STATUS"_s); }
    Json SERVICEMINUTE() const { return raw(u"SERVICEMINUTE"_s); }
    // Convert before sorting on it; if the value is text, 10 would come ahead of 9.
    Json ORDERNO() const { return raw(u"ORDERNO"_s); }
    double IMAGECOUNT() const { return dbl(u"IMAGECOUNT"_s); }
    QString SHOPNAME() const { return str(u"SHOPNAME"_s); }
    QString REMARK() const { return str(u"REMARK"_s); }
    // A 64-bit integer, whereas the bill dates in this header are returned as Json, so the two
    // kinds cannot be compared or formatted by the same code without a conversion.
    qint64 PRODUCEDATE() const { return integer(u"PRODUCEDATE"_s); }
    void setPRODUCEDATE(const Json& value) { set(u"PRODUCEDATE"_s, value); }
    // The return type holds whole numbers only, unlike STOCKQTY, OLDQTY and NEWQTY, which are
    // doubles; a quantity of 1.5 cannot come back from this getter as 1.5.
    qint64 SALEQTY() const { return integer(u"SALEQTY"_s); }
    void setSALEQTY(const Json& value) { set(u"SALEQTY"_s, value); }
    Json DISCOUNTRATE() const { return raw(u"DISCOUNTRATE"_s); }
    // Rate, discounted price and PRICE are three independent keys. Setting the rate recalculates
    // nothing, so the caller works out the price and stores it with setDISCOUNTPRICE.
    void setDISCOUNTRATE(const Json& value) { set(u"DISCOUNTRATE"_s, value); }
    double DISCOUNTPRICE() const { return dbl(u"DISCOUNTPRICE"_s); }
    void setDISCOUNTPRICE(const Json& value) { set(u"DISCOUNTPRICE"_s, value); }
    double OLDQTY() const { return dbl(u"OLDQTY"_s); }
    void setOLDQTY(const Json& value) { set(u"OLDQTY"_s, value); }
    double NEWQTY() const { return dbl(u"NEWQTY"_s); }
    // Does not touch DIFFQTY: with OLDQTY 10, setting 8 here leaves the difference at its former
    // value until setDIFFQTY is called. Read the difference back only after both quantities and
    // the difference have been set.
    void setNEWQTY(const Json& value) { set(u"NEWQTY"_s, value); }
    Json DIFFQTY() const { return raw(u"DIFFQTY"_s); }
    void setDIFFQTY(const Json& value) { set(u"DIFFQTY"_s, value); }
    Json OLDCOSTPRICE() const { return raw(u"OLDCOSTPRICE"_s); }
    void setOLDCOSTPRICE(const Json& value) { set(u"OLDCOSTPRICE"_s, value); }
    Json NEWCOSTPRICE() const { return raw(u"NEWCOSTPRICE"_s); }
    // Kept as Json together with OLDCOSTPRICE, apart from the double COSTPRICE; storing a new cost
    // here leaves COSTPRICE as it was.
    void setNEWCOSTPRICE(const Json& value) { set(u"NEWCOSTPRICE"_s, value); }
    bool isChoose() const { return boolean(u"isChoose"_s); }
    // The mark is stored in the same map as the goods data, not in a member, so it goes along
    // wherever that map is passed on.
    void setIsChoose(const Json& value) { set(u"isChoose"_s, value); }
};

class GoodsTypeModel : public JsonModel
{
public:
    using JsonModel::JsonModel;
    QString className() const override { return u"GoodsTypeModel"_s; }

    QString ID() const { return str(u"ID"_s); }
    QString NAME() const { return str(u"NAME"_s); }
    QString FULLNAME() const { return str(u"FULLNAME"_s); }
    // Json, while ID() gives text, so matching a PID against another record's ID needs both sides
    // in the same type first.
    Json PID() const { return raw(u"PID"_s); }
    Json ORDERNO() const { return raw(u"ORDERNO"_s); }
    QString REMARK() const { return str(u"REMARK"_s); }
};

class GoodsUnitModel : public JsonModel
{
public:
    using JsonModel::JsonModel;
    QString className() const override { return u"GoodsUnitModel"_s; }

    QString ID() const { return str(u"ID"_s); }
    QString NAME() const { return str(u"NAME"_s); }
    QString REMARK() const { return str(u"REMARK"_s); }
};

// The bill's lines come out as maps, and the inherited constructor can wrap one in a model such as
// GoodsModel. ISCHECK and ISCANCEL are independent flags: a bill can have either, both or neither
// set, so testing one says nothing about the other.
class PurStockModel : public JsonModel
{
public:
    using JsonModel::JsonModel;
    QString className() const override { return u"PurStockModel"_s; }

    Json BILLID() const { return raw(u"BILLID"_s); }
    bool ISCHECK() const { return boolean(u"ISCHECK"_s); }
    bool ISCANCEL() const { return boolean(u"ISCANCEL"_s); }
    QList<JsonMap> GOODSLIST() const { return mapListOf(u"GOODSLIST"_s); }
};

class StockCheckModel : public JsonModel
{
public:
    using JsonModel::JsonModel;
    QString className() const override { return u"StockCheckModel"_s; }

    bool ISCHECK() const { return boolean(u"ISCHECK"_s); }
    bool ISCANCEL() const { return boolean(u"ISCANCEL"_s); }
    QList<JsonMap> GOODSLIST() const { return mapListOf(u"GOODSLIST"_s); }
    // Handed over as Json with no date parsing; the caller has to parse it before comparing or
    // formatting.
    Json BILLDATE() const { return raw(u"BILLDATE"_s); }
    QString REMARK() const { return str(u"REMARK"_s); }
};

// Repeats the flags and line list of StockCheckModel and adds two parallel sets of shop keys, OUT
// and IN. Keep the prefix the same when reading id, code and name together, since nothing in the
// types tells the two shops apart.
class StockTransferModel : public JsonModel
{
public:
    using JsonModel::JsonModel;
    QString className() const override { return u"StockTransferModel"_s; }

    bool ISCHECK() const { return boolean(u"ISCHECK"_s); }
    bool ISCANCEL() const { return boolean(u"ISCANCEL"_s); }
    QList<JsonMap> GOODSLIST() const { return mapListOf(u"GOODSLIST"_s); }
    Json BILLDATE() const { return raw(u"BILLDATE"_s); }
    QString REMARK() const { return str(u"REMARK"_s); }
    Json OUTSHOPID() const { return raw(u"OUTSHOPID"_s); }
    Json OUTSHOPCODE() const { return raw(u"OUTSHOPCODE"_s); }
    Json OUTSHOPNAME() const { return raw(u"OUTSHOPNAME"_s); }
    Json INSHOPID() const { return raw(u"INSHOPID"_s); }
    Json INSHOPCODE() const { return raw(u"INSHOPCODE"_s); }
    Json INSHOPNAME() const { return raw(u"INSHOPNAME"_s); }
};

class GoodsStockInputModel : public JsonModel
{
public:
    using JsonModel::JsonModel;
    QString className() const override { return u"GoodsStockInputModel"_s; }

    QString BILLNO() const { return str(u"BILLNO"_s); }
    QString BILLTYPENAME() const { return str(u"BILLTYPENAME"_s); }
    // Text here, yet a bool in SupplierCheckModeal and Json in ReportModel, so a test on the bill
    // type cannot be carried from one of these models to another unchanged.
    QString BILLTYPE() const { return str(u"BILLTYPE"_s); }
    QString USERNAME() const { return str(u"USERNAME"_s); }
};

class SupplierModel : public JsonModel
{
public:
    using JsonModel::JsonModel;
    QString className() const override { return u"SupplierModel"_s; }

    QString ID() const { return str(u"ID"_s); }
    QString CODE() const { return str(u"CODE"_s); }
    QString NAME() const { return str(u"NAME"_s); }
    QString LINKER() const { return str(u"LINKER"_s); }
    QString LINKERPHONENO() const { return str(u"LINKERPHONENO"_s); }
    QString PHONENO() const { return str(u"PHONENO"_s); }
    QString TEL() const { return str(u"TEL"_s); }
    QString FAX() const { return str(u"FAX"_s); }
    QString EMAIL() const { return str(u"EMAIL"_s); }
    QString QQ() const { return str(u"QQ"_s); }
    QString WEIXIN() const { return str(u"WEIXIN"_s); }
    QString ADDRESS() const { return str(u"ADDRESS"_s); }
    QString REMARK() const { return str(u"REMARK"_s); }
    bool ISSTOP() const { return boolean(u"ISSTOP"_s); }
    // The balances from here to CURRMONEY are Json and are read as sent. CURRMONEY is not summed
    // from the others, so a changed payment does not show in it until the record itself is
    // replaced or updated.
    Json FIRSTMONEY() const { return raw(u"FIRSTMONEY"_s); }
    Json PURCHASEMONEY() const { return raw(u"PURCHASEMONEY"_s); }
    Json PAYMONEY() const { return raw(u"PAYMONEY"_s); }
    Json RETURNGOODSMONEY() const { return raw(u"RETURNGOODSMONEY"_s); }
    Json RETURNPAYMONEY() const { return raw(u"RETURNPAYMONEY"_s); }
    Json CURRMONEY() const { return raw(u"CURRMONEY"_s); }
    Json LASTTIME() const { return raw(u"LASTTIME"_s); }
    qint64 RN() const { return integer(u"RN"_s); }
};

// One row of a supplier's account, with goods, favor, other, total, paid and current amounts as
// Json. The class name is spelled Modeal in the declaration and in the className literal alike, so
// a rename has to change both.
class SupplierCheckModeal : public JsonModel
{
public:
    using JsonModel::JsonModel;
    QString className() const override { return u"SupplierCheckModeal"_s; }

    Json RN() const { return raw(u"RN"_s); }
    Json BILLDATE() const { return raw(u"BILLDATE"_s); }
    // Reduced to true or false, so it can tell two cases apart at most; take the wording for
    // display from BILLTYPENAME.
    bool BILLTYPE() const { return boolean(u"BILLTYPE"_s); }
    QString BILLTYPENAME() const { return str(u"BILLTYPENAME"_s); }
    QString SHOPNAME() const { return str(u"SHOPNAME"_s); }
    Json GOODSMONEY() const { return raw(u"GOODSMONEY"_s); }
    Json FAVORMONEY() const { return raw(u"FAVORMONEY"_s); }
    Json OTHERMONEY() const { return raw(u"OTHERMONEY"_s); }
    Json TOTALMONEY() const { return raw(u"TOTALMONEY"_s); }
    Json PAYMONEY() const { return raw(u"PAYMONEY"_s); }
    Json CURRMONEY() const { return raw(u"CURRMONEY"_s); }
    QString PAYTYPENAME() const { return str(u"PAYTYPENAME"_s); }
    QString REMARK() const { return str(u"REMARK"_s); }
};
