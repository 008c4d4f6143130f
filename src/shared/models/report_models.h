/*
 * Gives report rows and totals named getters over JSON maps. Each class covers one record shape,
 * has no setters of its own and does no arithmetic, so sums, balances and profits appear as they
 * were sent. The classes do not nest or refer to one another; where a report needs both totals and
 * rows, separate models are used for each. Return types follow the class and not the key: the same
 * key may be a double in one report, text in another and Json in a third, which decides whether a
 * caller can calculate with it directly.
 */
#pragma once

#include "core/model/json_model.h"

// Report rows and report header totals.
// Getters are named exactly as the server keys and convert leniently on every read;
// list getters build new models over the item maps held in this record.

class ReportModel : public JsonModel
{
public:
    using JsonModel::JsonModel;
    // Returned through a virtual call, so generic report code holding a JsonModel reference can
    // tell which row type it has. Copying a row into a plain JsonModel by value drops this
    // override.
    QString className() const override { return u"ReportModel"_s; }

    qint64 RN() const { return integer(u"RN"_s); }
    QString BILLID() const { return str(u"BILLID"_s); }
    // Json, so convert it before comparing it with a number or a string constant.
    Json BILLTYPE() const { return raw(u"BILLTYPE"_s); }
    QString CAPTION() const { return str(u"CAPTION"_s); }
    // The numbered captions are keys of their own beside CAPTION, not parts of it; joining them is
    // left to the caller.
    QString CAPTION1() const { return str(u"CAPTION1"_s); }
    QString CAPTION2() const { return str(u"CAPTION2"_s); }
    QString CAPTION3() const { return str(u"CAPTION3"_s); }
    QString DATESTR() const { return str(u"DATESTR"_s); }
    QString SM() const { return str(u"SM"_s); }
    QString USERNAME() const { return str(u"USERNAME"_s); }
    QString REMARK() const { return str(u"REMARK"_s); }
};

// A before-and-after record for balance, points and count, each read from three keys: OLD, plain
// and NOW. Price and expiry date have two keys, OLD and plain, with no NOW getter, so code that
// loops over the groups must treat these two differently.
class AmountChangeReportModel : public JsonModel
{
public:
    using JsonModel::JsonModel;
    QString className() const override { return u"AmountChangeReportModel"_s; }

    QString VIPCODE() const { return str(u"VIPCODE"_s); }
    QString VIPNAME() const { return str(u"VIPNAME"_s); }
    QString IMAGEURL() const { return str(u"IMAGEURL"_s); }
    QString SHOPNAME() const { return str(u"SHOPNAME"_s); }
    QString USERNAME() const { return str(u"USERNAME"_s); }
    QString DATESTR() const { return str(u"DATESTR"_s); }
    QString SM() const { return str(u"SM"_s); }
    // Json in this row, though several other reports return the remark as text; convert it before
    // putting it in a text column.
    Json REMARK() const { return raw(u"REMARK"_s); }
    double OLDMONEY() const { return dbl(u"OLDMONEY"_s); }
    double MONEY() const { return dbl(u"MONEY"_s); }
    // Taken from its own key and not added up from OLDMONEY and MONEY, so it shows the figure that
    // was sent even if the other two do not add up to it.
    double NOWMONEY() const { return dbl(u"NOWMONEY"_s); }
    double OLDINTEGRAL() const { return dbl(u"OLDINTEGRAL"_s); }
    double INTEGRAL() const { return dbl(u"INTEGRAL"_s); }
    double NOWINTEGRAL() const { return dbl(u"NOWINTEGRAL"_s); }
    double OLDCOUNT() const { return dbl(u"OLDCOUNT"_s); }
    double COUNT() const { return dbl(u"COUNT"_s); }
    double NOWCOUNT() const { return dbl(u"NOWCOUNT"_s); }
    double OLDPRICE() const { return dbl(u"OLDPRICE"_s); }
    double PRICE() const { return dbl(u"PRICE"_s); }
    // Both expiry dates stay Json, so parse them the same way before testing whether the date has
    // changed.
    Json OLDINVALIDDATE() const { return raw(u"OLDINVALIDDATE"_s); }
    Json INVALIDDATE() const { return raw(u"INVALIDDATE"_s); }
};

// A row with member, goods and points on one level. QTY and the two points figures are doubles and
// can be summed over rows without conversion.
class DHLPTJReportModel : public JsonModel
{
public:
    using JsonModel::JsonModel;
    QString className() const override { return u"DHLPTJReportModel"_s; }

    QString BILLID() const { return str(u"BILLID"_s); }
    QString DATESTR() const { return str(u"DATESTR"_s); }
    QString VIPCODE() const { return str(u"VIPCODE"_s); }
    QString VIPNAME() const { return str(u"VIPNAME"_s); }
    QString IMAGEURL() const { return str(u"IMAGEURL"_s); }
    QString GOODSNAME() const { return str(u"GOODSNAME"_s); }
    double QTY() const { return dbl(u"QTY"_s); }
    double PAYINTEGRAL() const { return dbl(u"PAYINTEGRAL"_s); }
    // A figure belonging to this row, not a running total kept here. Adding it up over several
    // rows of one member would count the same balance more than once.
    double CURRINTEGRAL() const { return dbl(u"CURRINTEGRAL"_s); }
    Json REMARK() const { return raw(u"REMARK"_s); }
};

// Joins a bill with its cancellation: DATESTR and WRITERNAME describe one step, CANCELDATESTR and
// CANCELERNAME the other. The pairs have the same types, so swapping them compiles without
// complaint.
class DJZFTJReportModel : public JsonModel
{
public:
    using JsonModel::JsonModel;
    QString className() const override { return u"DJZFTJReportModel"_s; }

    double RN() const { return dbl(u"RN"_s); }
    QString BILLID() const { return str(u"BILLID"_s); }
    QString BILLTYPENAME() const { return str(u"BILLTYPENAME"_s); }
    QString DATESTR() const { return str(u"DATESTR"_s); }
    QString WRITERNAME() const { return str(u"WRITERNAME"_s); }
    QString CANCELDATESTR() const { return str(u"CANCELDATESTR"_s); }
    QString CANCELERNAME() const { return str(u"CANCELERNAME"_s); }
    QString VIPCODE() const { return str(u"VIPCODE"_s); }
    QString VIPNAME() const { return str(u"VIPNAME"_s); }
    QString IMAGEURL() const { return str(u"IMAGEURL"_s); }
    // The total is a double while the favor, coupon, points and paid amounts below are Json. A
    // breakdown needs those four converted first, and the result is not checked against this total
    // here.
    double TOTALMONEY() const { return dbl(u"TOTALMONEY"_s); }
    Json FAVORMONEY() const { return raw(u"FAVORMONEY"_s); }
    QString COUPONNO() const { return str(u"COUPONNO"_s); }
    Json COUPONMONEY() const { return raw(u"COUPONMONEY"_s); }
    Json INTEGRALMONEY() const { return raw(u"INTEGRALMONEY"_s); }
    // Json in this class but a double in SYJZTJReportModel, although the two rows share many keys;
    // a column function written for one will not compile unchanged for the other in a numeric
    // expression.
    Json PAYINTEGRAL() const { return raw(u"PAYINTEGRAL"_s); }
    Json PAYMONEY() const { return raw(u"PAYMONEY"_s); }
    QString PAYTYPENAME() const { return str(u"PAYTYPENAME"_s); }
    double GETINTEGRAL() const { return dbl(u"GETINTEGRAL"_s); }
    // Json here and a double in HYCZTJReportModel, and the same holds for GIFTMONEY.
    Json ADDMONEY() const { return raw(u"ADDMONEY"_s); }
    QString ADDMONEYTYPE() const { return str(u"ADDMONEYTYPE"_s); }
    Json GIFTMONEY() const { return raw(u"GIFTMONEY"_s); }
    double IMAGECOUNT() const { return dbl(u"IMAGECOUNT"_s); }
    QString SALEREMARK() const { return str(u"SALEREMARK"_s); }
    QString SM() const { return str(u"SM"_s); }
    QString REMARK() const { return str(u"REMARK"_s); }
};

// A record of single totals, not a row in a list. Its keys are in mixed case, unlike the
// upper-case row keys, and must be kept letter for letter.
class DPJYGKReportModel : public JsonModel
{
public:
    using JsonModel::JsonModel;
    QString className() const override { return u"DPJYGKReportModel"_s; }

    double AddMoney() const { return dbl(u"AddMoney"_s); }
    double SaleMoney() const { return dbl(u"SaleMoney"_s); }
    // Member and guest sales are read beside SaleMoney, not split out of it. With 300 and 200
    // here, nothing in this class makes SaleMoney 500.
    double SaleVipMoney() const { return dbl(u"SaleVipMoney"_s); }
    double SaleGuestMoney() const { return dbl(u"SaleGuestMoney"_s); }
    double RegCount() const { return dbl(u"RegCount"_s); }
    // The spelling Commisstion belongs to the key; the getter follows it, so changing the string
    // would read another key.
    double CommisstionMoney() const { return dbl(u"CommisstionMoney"_s); }
    double StockQty() const { return dbl(u"StockQty"_s); }
    double OutMoney() const { return dbl(u"OutMoney"_s); }
};

// One payment type with its amount. Rows are not merged by name, so if a name occurs twice, with
// 10 and 15, the caller adds them to get 25.
class DPJYGK_InMoneyPayTypeListReportModel : public JsonModel
{
public:
    using JsonModel::JsonModel;
    QString className() const override { return u"DPJYGK_InMoneyPayTypeListReportModel"_s; }

    QString PAYTYPENAME() const { return str(u"PAYTYPENAME"_s); }
    double MONEY() const { return dbl(u"MONEY"_s); }
};

// Its amounts and points are doubles, so totals over a list can be summed directly. ADDMONEY and
// GIFTMONEY are separate figures; add them when both should count, as in 100 plus 20 making 120.
class HYCZTJReportModel : public JsonModel
{
public:
    using JsonModel::JsonModel;
    QString className() const override { return u"HYCZTJReportModel"_s; }

    QString BILLID() const { return str(u"BILLID"_s); }
    QString DATESTR() const { return str(u"DATESTR"_s); }
    QString VIPCODE() const { return str(u"VIPCODE"_s); }
    QString VIPNAME() const { return str(u"VIPNAME"_s); }
    QString IMAGEURL() const { return str(u"IMAGEURL"_s); }
    QString ADDMONEYTYPE() const { return str(u"ADDMONEYTYPE"_s); }
    double ADDMONEY() const { return dbl(u"ADDMONEY"_s); }
    double GIFTMONEY() const { return dbl(u"GIFTMONEY"_s); }
    double GETINTEGRAL() const { return dbl(u"GETINTEGRAL"_s); }
    QString PAYTYPENAME() const { return str(u"PAYTYPENAME"_s); }
    QString WRITERNAME() const { return str(u"WRITERNAME"_s); }
    QString SM() const { return str(u"SM"_s); }
    Json REMARK() const { return raw(u"REMARK"_s); }
};

// A points row in which type and memo are text of their own and GETINTEGRAL and CURRINTEGRAL are
// doubles. The row has no BILLID getter, so it cannot be traced to a bill through this class.
class HYJFBDReportModel : public JsonModel
{
public:
    using JsonModel::JsonModel;
    QString className() const override { return u"HYJFBDReportModel"_s; }

    QString DATESTR() const { return str(u"DATESTR"_s); }
    QString VIPCODE() const { return str(u"VIPCODE"_s); }
    QString VIPNAME() const { return str(u"VIPNAME"_s); }
    QString IMAGEURL() const { return str(u"IMAGEURL"_s); }
    QString EXCHANGETYPENAME() const { return str(u"EXCHANGETYPENAME"_s); }
    QString EXCHANGEMEMO() const { return str(u"EXCHANGEMEMO"_s); }
    double GETINTEGRAL() const { return dbl(u"GETINTEGRAL"_s); }
    double CURRINTEGRAL() const { return dbl(u"CURRINTEGRAL"_s); }
    QString REMARK() const { return str(u"REMARK"_s); }
};

// Member data is read from CODE and NAME here, not from VIPCODE and VIPNAME as in the other member
// reports, so shared cell code must be told which keys to use.
class HYYECXReportModel : public JsonModel
{
public:
    using JsonModel::JsonModel;
    QString className() const override { return u"HYYECXReportModel"_s; }

    QString ID() const { return str(u"ID"_s); }
    QString CODE() const { return str(u"CODE"_s); }
    QString NAME() const { return str(u"NAME"_s); }
    QString MOBILENO() const { return str(u"MOBILENO"_s); }
    QString IMAGEURL() const { return str(u"IMAGEURL"_s); }
    QString VIPFLAG() const { return str(u"VIPFLAG"_s); }
    double ADDMONEY() const { return dbl(u"ADDMONEY"_s); }
    double GIFTMONEY() const { return dbl(u"GIFTMONEY"_s); }
    double CHANGEMONEY() const { return dbl(u"CHANGEMONEY"_s); }
    double PAYCOUNT() const { return dbl(u"PAYCOUNT"_s); }
    double PAYMONEY() const { return dbl(u"PAYMONEY"_s); }
    // Read as sent, not built from the amounts above it. MONEY and OWEMONEY are also separate
    // keys, and no netting of one against the other takes place here.
    double MONEY() const { return dbl(u"MONEY"_s); }
    double CHANGECOUNT() const { return dbl(u"CHANGECOUNT"_s); }
    double GETINTEGRAL() const { return dbl(u"GETINTEGRAL"_s); }
    double CHANGEINTEGRAL() const { return dbl(u"CHANGEINTEGRAL"_s); }
    double EXCHANGECOUNT() const { return dbl(u"EXCHANGECOUNT"_s); }
    double EXCHANGEINTEGRAL() const { return dbl(u"EXCHANGEINTEGRAL"_s); }
    double INTEGRAL() const { return dbl(u"INTEGRAL"_s); }
    double OWEMONEY() const { return dbl(u"OWEMONEY"_s); }
    QString LASTMODE() const { return str(u"LASTMODE"_s); }
    // Unlike LASTMODE, which is text, this is Json and may need converting before display.
    Json LASTTIME() const { return raw(u"LASTTIME"_s); }
};

class HYZCTJReportModel : public JsonModel
{
public:
    using JsonModel::JsonModel;
    QString className() const override { return u"HYZCTJReportModel"_s; }

    // Text here, Json in JCXHReportModel. As a string it sorts in date order only if year, month
    // and day come in that order with leading zeros: "2024-9-1" sorts after "2024-10-1".
    QString BILLDATE() const { return str(u"BILLDATE"_s); }
    double VIPCOUNT() const { return dbl(u"VIPCOUNT"_s); }
};

class HYZHFXReportModel : public JsonModel
{
public:
    using JsonModel::JsonModel;
    QString className() const override { return u"HYZHFXReportModel"_s; }

    QString VIPID() const { return str(u"VIPID"_s); }
    QString VIPCODE() const { return str(u"VIPCODE"_s); }
    QString VIPNAME() const { return str(u"VIPNAME"_s); }
    QString IMAGEURL() const { return str(u"IMAGEURL"_s); }
    double SALEMONEY() const { return dbl(u"SALEMONEY"_s); }
    double DETAILQTY() const { return dbl(u"DETAILQTY"_s); }
    // Text, although SALEMONEY and DETAILQTY are doubles. Convert it before sorting or summing,
    // since as strings "1000" comes before "90".
    QString GROSSPROFIT() const { return str(u"GROSSPROFIT"_s); }
};

class JCXHReportModel : public JsonModel
{
public:
    using JsonModel::JsonModel;
    QString className() const override { return u"JCXHReportModel"_s; }

    double RN() const { return dbl(u"RN"_s); }
    QString BILLID() const { return str(u"BILLID"_s); }
    Json BILLDATE() const { return raw(u"BILLDATE"_s); }
    QString VIPCODE() const { return str(u"VIPCODE"_s); }
    QString VIPNAME() const { return str(u"VIPNAME"_s); }
    QString GOODSID() const { return str(u"GOODSID"_s); }
    QString GOODSCODE() const { return str(u"GOODSCODE"_s); }
    QString GOODSNAME() const { return str(u"GOODSNAME"_s); }
    // PRICE and CALCPRICE are text in this row while the counts and amounts are doubles, so
    // multiplying a price by PAYCOUNT needs a conversion first.
    QString PRICE() const { return str(u"PRICE"_s); }
    QString CALCPRICE() const { return str(u"CALCPRICE"_s); }
    double PAYCOUNT() const { return dbl(u"PAYCOUNT"_s); }
    double PAYMONEY() const { return dbl(u"PAYMONEY"_s); }
    // CURRCOUNT and CURRMONEY are read beside PAYCOUNT and PAYMONEY and are not reduced by them
    // here; subtracting again in a view would change figures that were sent as they are.
    double CURRCOUNT() const { return dbl(u"CURRCOUNT"_s); }
    double CURRMONEY() const { return dbl(u"CURRMONEY"_s); }
    Json REMARK() const { return raw(u"REMARK"_s); }
};

// Sales figures for one article, mixing doubles with two text amounts, PURPRICE and
// GROSSPROFITMONEY. A profit column therefore cannot be summed like the SALEMONEY column without
// converting each value.
class SPXSFXReportModel : public JsonModel
{
public:
    using JsonModel::JsonModel;
    QString className() const override { return u"SPXSFXReportModel"_s; }

    QString GOODSID() const { return str(u"GOODSID"_s); }
    QString GOODSCODE() const { return str(u"GOODSCODE"_s); }
    QString GOODSNAME() const { return str(u"GOODSNAME"_s); }
    double GOODSMODE() const { return dbl(u"GOODSMODE"_s); }
    double PRICE() const { return dbl(u"PRICE"_s); }
    QString PURPRICE() const { return str(u"PURPRICE"_s); }
    // Distinct from PRICE: both are read, and neither is calculated from SALEMONEY and DETAILQTY.
    // Code wanting an average, such as 90 for 3 giving 30, has to guard against a quantity of 0.
    double DETAILPRICE() const { return dbl(u"DETAILPRICE"_s); }
    double DETAILQTY() const { return dbl(u"DETAILQTY"_s); }
    double SALEMONEY() const { return dbl(u"SALEMONEY"_s); }
    double IMAGECOUNT() const { return dbl(u"IMAGECOUNT"_s); }
    QString GROSSPROFITMONEY() const { return str(u"GROSSPROFITMONEY"_s); }
};

// Close to DJZFTJReportModel but without cancellation or recharge getters. Keep the two apart when
// adding a key, as they share no base beyond JsonModel and a getter added to one does not appear
// in the other.
class SYJZTJReportModel : public JsonModel
{
public:
    using JsonModel::JsonModel;
    QString className() const override { return u"SYJZTJReportModel"_s; }

    QString BILLID() const { return str(u"BILLID"_s); }
    QString BILLTYPENAME() const { return str(u"BILLTYPENAME"_s); }
    double RN() const { return dbl(u"RN"_s); }
    double GETINTEGRAL() const { return dbl(u"GETINTEGRAL"_s); }
    QString DATESTR() const { return str(u"DATESTR"_s); }
    QString VIPCODE() const { return str(u"VIPCODE"_s); }
    QString VIPNAME() const { return str(u"VIPNAME"_s); }
    QString WRITERNAME() const { return str(u"WRITERNAME"_s); }
    double TOTALMONEY() const { return dbl(u"TOTALMONEY"_s); }
    // Json, like the coupon, points and paid amounts, while TOTALMONEY and PAYINTEGRAL are
    // doubles; convert these before combining them with the total.
    Json FAVORMONEY() const { return raw(u"FAVORMONEY"_s); }
    QString COUPONNO() const { return str(u"COUPONNO"_s); }
    Json COUPONMONEY() const { return raw(u"COUPONMONEY"_s); }
    Json INTEGRALMONEY() const { return raw(u"INTEGRALMONEY"_s); }
    double PAYINTEGRAL() const { return dbl(u"PAYINTEGRAL"_s); }
    Json PAYMONEY() const { return raw(u"PAYMONEY"_s); }
    QString PAYTYPENAME() const { return str(u"PAYTYPENAME"_s); }
    double IMAGECOUNT() const { return dbl(u"IMAGECOUNT"_s); }
    QString SALEREMARK() const { return str(u"SALEREMARK"_s); }
    QString REMARK() const { return str(u"REMARK"_s); }
};

// Totals for one report, all doubles under mixed-case keys. GainMoney is read and not calculated,
// so it does not follow if a caller adjusts sales or expenses for display.
class SZJYTJReportModel : public JsonModel
{
public:
    using JsonModel::JsonModel;
    QString className() const override { return u"SZJYTJReportModel"_s; }

    double GainMoney() const { return dbl(u"GainMoney"_s); }
    double SaleMoney() const { return dbl(u"SaleMoney"_s); }
    double SaleVipMoney() const { return dbl(u"SaleVipMoney"_s); }
    double AddMoney() const { return dbl(u"AddMoney"_s); }
    double ExpMoney() const { return dbl(u"ExpMoney"_s); }
};

class SZJYTJReport_PayListModel : public JsonModel
{
public:
    using JsonModel::JsonModel;
    QString className() const override { return u"SZJYTJReport_PayListModel"_s; }

    QString PAYTYPENAME() const { return str(u"PAYTYPENAME"_s); }
    // Absent on the total row.
    QString PAYTYPEID() const { return str(u"PAYTYPEID"_s); }
    // The total row carries an amount too, so leave it out when summing: rows of 30 and 70 with a
    // total row of 100 would otherwise give 200. The same goes for FCOUNT.
    double MONEY() const { return dbl(u"MONEY"_s); }
    double FCOUNT() const { return dbl(u"FCOUNT"_s); }
};

// Groups by employee; use EMPID as the key when matching rows, since two employees can share a
// name.
class YGYJTJReportModel : public JsonModel
{
public:
    using JsonModel::JsonModel;
    QString className() const override { return u"YGYJTJReportModel"_s; }

    QString EMPID() const { return str(u"EMPID"_s); }
    QString EMPNAME() const { return str(u"EMPNAME"_s); }
    double CALCCOUNT() const { return dbl(u"CALCCOUNT"_s); }
    // A double, as is CALCCOUNT, so the two can be added up over the list, but dividing them for
    // an average needs a check for a count of 0.
    double TOTALMONEY() const { return dbl(u"TOTALMONEY"_s); }
    QString SM() const { return str(u"SM"_s); }
};

// Exposes the same getters as DBTJReportModel but is a separate type, so the compiler rejects a
// list of one where the other is expected.
class CGTJReportModel : public JsonModel
{
public:
    using JsonModel::JsonModel;
    QString className() const override { return u"CGTJReportModel"_s; }

    Json RN() const { return raw(u"RN"_s); }
    QString GOODSID() const { return str(u"GOODSID"_s); }
    QString GOODSNAME() const { return str(u"GOODSNAME"_s); }
    QString GOODSCODE() const { return str(u"GOODSCODE"_s); }
    // Quantity and amount are Json in this row, unlike the doubles in the sales reports; convert
    // each before adding it to a total.
    Json QTY() const { return raw(u"QTY"_s); }
    Json MONEY() const { return raw(u"MONEY"_s); }
};

// Shows a count before and after, with no getter for the difference. The caller converts both and
// subtracts: OLDQTY 10 and NEWQTY 8 give 8 - 10 = -2.
class PDTJReportModel : public JsonModel
{
public:
    using JsonModel::JsonModel;
    QString className() const override { return u"PDTJReportModel"_s; }

    Json RN() const { return raw(u"RN"_s); }
    QString GOODSID() const { return str(u"GOODSID"_s); }
    QString GOODSNAME() const { return str(u"GOODSNAME"_s); }
    QString GOODSCODE() const { return str(u"GOODSCODE"_s); }
    Json OLDQTY() const { return raw(u"OLDQTY"_s); }
    Json NEWQTY() const { return raw(u"NEWQTY"_s); }
};

class DBTJReportModel : public JsonModel
{
public:
    using JsonModel::JsonModel;
    QString className() const override { return u"DBTJReportModel"_s; }

    Json RN() const { return raw(u"RN"_s); }
    QString GOODSID() const { return str(u"GOODSID"_s); }
    QString GOODSNAME() const { return str(u"GOODSNAME"_s); }
    QString GOODSCODE() const { return str(u"GOODSCODE"_s); }
    Json QTY() const { return raw(u"QTY"_s); }
    // Its own key, not QTY times a price; this row has no price getter from which it could be
    // checked.
    Json MONEY() const { return raw(u"MONEY"_s); }
};
