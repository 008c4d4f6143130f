/*
 * Gives typed, read-only access to a shop's billing records, one thin class per kind of record.
 * The classes add no fields or setters to JsonModel, so the state stays in the base. A scalar
 * getter passes its key to a base reader, and the return type shows who converts: text, numbers
 * and flags come converted, while Json is left for the caller to interpret. BillInfoModel and
 * PrintBillModel wrap their lines in other models, which therefore have to be declared before
 * them; TempSaleModel gives its lines as maps.
 */
#pragma once

#include "core/model/json_model.h"

// Bills with their lines, receipts, held sales, pay types, expenses and the account book.
// Getters are named exactly as the server keys and convert leniently on every read;
// list getters build new models over the item maps held in this record.

class BillInfoDetailModel : public JsonModel
{
public:
    using JsonModel::JsonModel;
    // A fixed literal, not derived from the type, so renaming the class does not change it. The
    // classes below do the same.
    QString className() const override { return u"BillInfoDetailModel"_s; }

    // Only the literal reaches the reader; the method's name plays no part in the lookup, so the
    // two have to be changed together.
    QString GOODSID() const { return str(u"GOODSID"_s); }
    QString GOODSCODE() const { return str(u"GOODSCODE"_s); }
    QString GOODSNAME() const { return str(u"GOODSNAME"_s); }
    bool GOODSED() const { return boolean(u"GOODSED"_s); }
    qint64 GOODSMODE() const { return integer(u"GOODSMODE"_s); }
    // A double, so a quantity such as 1.5 can keep its fraction, unlike GOODSMODE above, which is
    // a whole number.
    double QTY() const { return dbl(u"QTY"_s); }
    double PRICE() const { return dbl(u"PRICE"_s); }
    bool ISVIPPRICE() const { return boolean(u"ISVIPPRICE"_s); }
    double DISCOUNT() const { return dbl(u"DISCOUNT"_s); }
    double PAYPRICE() const { return dbl(u"PAYPRICE"_s); }
    double PAYINTEGRAL() const { return dbl(u"PAYINTEGRAL"_s); }
    double CURCOUNT() const { return dbl(u"CURCOUNT"_s); }
    // No date is parsed here or in INVALIDDATE: the caller gets Json and must check what it holds
    // before comparing or showing it.
    Json BEGINDATE() const { return raw(u"BEGINDATE"_s); }
    Json INVALIDDATE() const { return raw(u"INVALIDDATE"_s); }
};

// One bill together with its lines. Totals and lines are read independently and nothing here
// checks one against the other, so a total that differs from the sum of its lines is passed on as
// it stands.
class BillInfoModel : public JsonModel
{
public:
    using JsonModel::JsonModel;
    QString className() const override { return u"BillInfoModel"_s; }

    QString BILLID() const { return str(u"BILLID"_s); }
    QString BILLNO() const { return str(u"BILLNO"_s); }
    // BILLTYPENAME has its own key and is not looked up from this number, so a changed type does
    // not bring a changed name.
    qint64 BILLTYPE() const { return integer(u"BILLTYPE"_s); }
    QString BILLTYPENAME() const { return str(u"BILLTYPENAME"_s); }
    Json WRITETIME() const { return raw(u"WRITETIME"_s); }
    QString USERNAME() const { return str(u"USERNAME"_s); }
    // CANCELERNAME and CANCELTIME are read whatever this flag says, so test it before relying on
    // them.
    bool ISCANCEL() const { return boolean(u"ISCANCEL"_s); }
    QString CANCELERNAME() const { return str(u"CANCELERNAME"_s); }
    Json CANCELTIME() const { return raw(u"CANCELTIME"_s); }
    // Json, while VIPCODE and VIPNAME are text; convert it before comparing it with a QString.
    Json VIPID() const { return raw(u"VIPID"_s); }
    QString VIPCODE() const { return str(u"VIPCODE"_s); }
    QString VIPNAME() const { return str(u"VIPNAME"_s); }
    bool VIPED() const { return boolean(u"VIPED"_s); }
    double PAYMONEY() const { return dbl(u"PAYMONEY"_s); }
    QString PAYTYPENAME() const { return str(u"PAYTYPENAME"_s); }
    // Separate from PAYMONEY, and neither getter adds in the other: a record with 80 and 20 gives
    // 80 and 20, not 100.
    double PAYMONEY1() const { return dbl(u"PAYMONEY1"_s); }
    QString PAYTYPENAME1() const { return str(u"PAYTYPENAME1"_s); }
    double COUPONMONEY() const { return dbl(u"COUPONMONEY"_s); }
    double FAVORMONEY() const { return dbl(u"FAVORMONEY"_s); }
    double INTEGRALMONEY() const { return dbl(u"INTEGRALMONEY"_s); }
    double CURRMONEY() const { return dbl(u"CURRMONEY"_s); }
    double PAYINTEGRAL() const { return dbl(u"PAYINTEGRAL"_s); }
    double GETINTEGRAL() const { return dbl(u"GETINTEGRAL"_s); }
    double ADDMONEY() const { return dbl(u"ADDMONEY"_s); }
    double GIFTMONEY() const { return dbl(u"GIFTMONEY"_s); }
    double EXPENDMONEY() const { return dbl(u"EXPENDMONEY"_s); }
    QString ITEMNAME() const { return str(u"ITEMNAME"_s); }
    QString EMPNAME() const { return str(u"EMPNAME"_s); }
    QString COMMISSIONREMARK() const { return str(u"COMMISSIONREMARK"_s); }
    QString REMARK() const { return str(u"REMARK"_s); }
    qint64 IMAGECOUNT() const { return integer(u"IMAGECOUNT"_s); }
    // The key is in mixed case, unlike GOODSLIST in PrintBillModel and TempSaleModel, so the
    // literal cannot be shared with them. Keep the result in a local when looping, since a call in
    // the loop condition would rebuild the list on each pass.
    QList<BillInfoDetailModel> GoodsList() const { return listOf<BillInfoDetailModel>(u"GoodsList"_s); }
};

// A line of PrintBillModel::GOODSLIST. It overlaps with BillInfoDetailModel but is no substitute
// for it: the price is read from GOODSPRICE here and from PRICE there, and GOODSNAME is Json here
// and text there.
class PrintGoodsModel : public JsonModel
{
public:
    using JsonModel::JsonModel;
    QString className() const override { return u"PrintGoodsModel"_s; }

    Json GOODSNAME() const { return raw(u"GOODSNAME"_s); }
    double GOODSPRICE() const { return dbl(u"GOODSPRICE"_s); }
    double QTY() const { return dbl(u"QTY"_s); }
    double DISCOUNT() const { return dbl(u"DISCOUNT"_s); }
    double MONEY() const { return dbl(u"MONEY"_s); }
    double INTEGRAL() const { return dbl(u"INTEGRAL"_s); }
    // Points paid on a line of a points sale.
    double PAYINTEGRAL() const { return dbl(u"PAYINTEGRAL"_s); }
};

// Receipt data, with amounts as double and descriptive values as Json, so the latter need
// converting before they are joined to text.
class PrintBillModel : public JsonModel
{
public:
    using JsonModel::JsonModel;
    QString className() const override { return u"PrintBillModel"_s; }

    Json BILLNO() const { return raw(u"BILLNO"_s); }
    Json BILLDATE() const { return raw(u"BILLDATE"_s); }
    Json USERNAME() const { return raw(u"USERNAME"_s); }
    Json COMPANYNAME() const { return raw(u"COMPANYNAME"_s); }
    Json SHOPNAME() const { return raw(u"SHOPNAME"_s); }
    Json SHOPTEL() const { return raw(u"SHOPTEL"_s); }
    Json SHOPADDRESS() const { return raw(u"SHOPADDRESS"_s); }
    Json REMARK() const { return raw(u"REMARK"_s); }
    Json VIPID() const { return raw(u"VIPID"_s); }
    Json VIPCODE() const { return raw(u"VIPCODE"_s); }
    Json VIPNAME() const { return raw(u"VIPNAME"_s); }
    double VIPMONEY() const { return dbl(u"VIPMONEY"_s); }
    double CURRMONEY() const { return dbl(u"CURRMONEY"_s); }
    double CURRINTEGRAL() const { return dbl(u"CURRINTEGRAL"_s); }
    double SUMSALEMONEY() const { return dbl(u"SUMSALEMONEY"_s); }
    double GOODSQTY() const { return dbl(u"GOODSQTY"_s); }
    double GOODSMONEY() const { return dbl(u"GOODSMONEY"_s); }
    double FAVORMONEY() const { return dbl(u"FAVORMONEY"_s); }
    double INTEGRALMONEY() const { return dbl(u"INTEGRALMONEY"_s); }
    double PAYINTEGRAL() const { return dbl(u"PAYINTEGRAL"_s); }
    double GETINTEGRAL() const { return dbl(u"GETINTEGRAL"_s); }
    double PAYMONEY() const { return dbl(u"PAYMONEY"_s); }
    Json PAYTYPENAME() const { return raw(u"PAYTYPENAME"_s); }
    // GOODSNAME and QTY are read from the bill's own record here, not from a line in GOODSLIST;
    // PrintGoodsModel has getters for the same keys on its lines.
    Json GOODSNAME() const { return raw(u"GOODSNAME"_s); }
    double QTY() const { return dbl(u"QTY"_s); }
    double CURCOUNT() const { return dbl(u"CURCOUNT"_s); }
    Json INVALIDDATE() const { return raw(u"INVALIDDATE"_s); }
    double ADDMONEY() const { return dbl(u"ADDMONEY"_s); }
    double GIFTMONEY() const { return dbl(u"GIFTMONEY"_s); }
    double ADDSUMMONEY() const { return dbl(u"ADDSUMMONEY"_s); }
    double ADDQTY() const { return dbl(u"ADDQTY"_s); }
    double CURRQTY() const { return dbl(u"CURRQTY"_s); }
    QList<PrintGoodsModel> GOODSLIST() const { return listOf<PrintGoodsModel>(u"GOODSLIST"_s); }
};

// A held sale. Its amounts and rates stay Json, unlike the amounts in the two bill models above,
// so the caller has to convert them before any arithmetic.
class TempSaleModel : public JsonModel
{
public:
    using JsonModel::JsonModel;
    QString className() const override { return u"TempSaleModel"_s; }

    QString BILLID() const { return str(u"BILLID"_s); }
    QString BILLNO() const { return str(u"BILLNO"_s); }
    Json BILLDATE() const { return raw(u"BILLDATE"_s); }
    Json USERNAME() const { return raw(u"USERNAME"_s); }
    Json VIPID() const { return raw(u"VIPID"_s); }
    Json VIPNAME() const { return raw(u"VIPNAME"_s); }
    Json VIPMONEY() const { return raw(u"VIPMONEY"_s); }
    Json VIPINTEGRAL() const { return raw(u"VIPINTEGRAL"_s); }
    // The rate and DISCOUNTRATETEXT have separate keys, and the text is not formatted from the
    // rate, so code that changes one in the record must also update the other. INTEGRALRATE and
    // its text work the same way.
    Json DISCOUNTRATE() const { return raw(u"DISCOUNTRATE"_s); }
    Json DISCOUNTRATETEXT() const { return raw(u"DISCOUNTRATETEXT"_s); }
    Json DISCOUNTMONEY() const { return raw(u"DISCOUNTMONEY"_s); }
    Json INTEGRALRATE() const { return raw(u"INTEGRALRATE"_s); }
    Json INTEGRALRATETEXT() const { return raw(u"INTEGRALRATETEXT"_s); }
    QString COUPONNO() const { return str(u"COUPONNO"_s); }
    Json COUPONMONEY() const { return raw(u"COUPONMONEY"_s); }
    QString REMARK() const { return str(u"REMARK"_s); }
    bool ISPRINT() const { return boolean(u"ISPRINT"_s); }
    bool ISSMS() const { return boolean(u"ISSMS"_s); }
    // Lines come as plain maps, so the typed getters of the line models are not available on them
    // and readers take values by key.
    QList<JsonMap> GOODSLIST() const { return mapListOf(u"GOODSLIST"_s); }
};

// The other models here give a pay type only as PAYTYPENAME text and have no getter for its ID, so
// they can be matched to this record by NAME only.
class PayTypeModel : public JsonModel
{
public:
    using JsonModel::JsonModel;
    QString className() const override { return u"PayTypeModel"_s; }

    QString ID() const { return str(u"ID"_s); }
    QString NAME() const { return str(u"NAME"_s); }
    bool ISSYS() const { return boolean(u"ISSYS"_s); }
    QString REMARK() const { return str(u"REMARK"_s); }
};

// Has the getters of PayTypeModel except ISSYS. Being a distinct type, a list of these cannot be
// passed by mistake where pay types are expected.
class MoneyItemModel : public JsonModel
{
public:
    using JsonModel::JsonModel;
    QString className() const override { return u"MoneyItemModel"_s; }

    QString ID() const { return str(u"ID"_s); }
    QString NAME() const { return str(u"NAME"_s); }
    QString REMARK() const { return str(u"REMARK"_s); }
};

// EXPENDMONEY is Json here but a double in BillInfoModel, so summing these rows needs a conversion
// first.
class ShopMoneyOutModel : public JsonModel
{
public:
    using JsonModel::JsonModel;
    QString className() const override { return u"ShopMoneyOutModel"_s; }

    qint64 RN() const { return integer(u"RN"_s); }
    // Text, so sorting on it compares characters; that matches date order only for a zero-padded
    // format with the year first.
    QString DATESTR() const { return str(u"DATESTR"_s); }
    QString ITEMNAME() const { return str(u"ITEMNAME"_s); }
    Json EXPENDMONEY() const { return raw(u"EXPENDMONEY"_s); }
    QString PAYTYPENAME() const { return str(u"PAYTYPENAME"_s); }
    QString SHOPNAME() const { return str(u"SHOPNAME"_s); }
    QString SHOPID() const { return str(u"SHOPID"_s); }
    QString BILLID() const { return str(u"BILLID"_s); }
    QString EMPNAME() const { return str(u"EMPNAME"_s); }
    QString USERNAME() const { return str(u"USERNAME"_s); }
    QString REMARK() const { return str(u"REMARK"_s); }
};

// Both amounts are Json, so working out the difference between them takes two conversions by the
// caller.
class AccountModel : public JsonModel
{
public:
    using JsonModel::JsonModel;
    QString className() const override { return u"AccountModel"_s; }

    QString PAYTYPENAME() const { return str(u"PAYTYPENAME"_s); }
    Json FIRSTMONEY() const { return raw(u"FIRSTMONEY"_s); }
    Json CURMONEY() const { return raw(u"CURMONEY"_s); }
};

// DATESTR is text and WRITETIME is Json, each with its own key; neither is computed from the
// other, so they may differ in form.
class InputAccountModel : public JsonModel
{
public:
    using JsonModel::JsonModel;
    QString className() const override { return u"InputAccountModel"_s; }

    QString BILLTYPENAME() const { return str(u"BILLTYPENAME"_s); }
    QString DATESTR() const { return str(u"DATESTR"_s); }
    QString PAYTYPENAME() const { return str(u"PAYTYPENAME"_s); }
    QString SM() const { return str(u"SM"_s); }
    QString USERNAME() const { return str(u"USERNAME"_s); }
    Json WRITETIME() const { return raw(u"WRITETIME"_s); }
};
