/*
 * Typed views of JSON records about members, their services and coupons, their money and points
 * history, and the types and sets that go with them. VipInfoModel is the centre: its list getters
 * turn nested arrays into service and coupon models, while the remaining classes stand alone.
 * Getters that return Json leave the conversion to the caller, and the same key can have different
 * types in different classes, so check the return type before moving code from one model to
 * another.
 */
#pragma once

#include "core/model/json_model.h"

// Members and what hangs off a member: service cards, coupons, history, flags, discount and points types.
// Getters are named exactly as the server keys and convert leniently on every read;
// list getters build new models over the item maps held in this record.

class VipInfoServiceModel : public JsonModel
{
public:
    using JsonModel::JsonModel;
    QString className() const override { return u"VipInfoServiceModel"_s; }

    QString GOODSID() const { return str(u"GOODSID"_s); }
    void setGOODSID(const Json& value) { set(u"GOODSID"_s, value); }
    QString GOODSNAME() const { return str(u"GOODSNAME"_s); }
    void setGOODSNAME(const Json& value) { set(u"GOODSNAME"_s, value); }
    // A whole number that can be rewritten through the setter below; PAYCALCCOUNT is also whole
    // but has no setter.
    qint64 CALCCOUNT() const { return integer(u"CALCCOUNT"_s); }
    void setCALCCOUNT(const Json& value) { set(u"CALCCOUNT"_s, value); }
    QString UNITNAME() const { return str(u"UNITNAME"_s); }
    // Both prices come back as raw Json, so they must be converted before any arithmetic.
    Json CALCPRICE() const { return raw(u"CALCPRICE"_s); }
    Json PRICE() const { return raw(u"PRICE"_s); }
    qint64 PAYCALCCOUNT() const { return integer(u"PAYCALCCOUNT"_s); }
    QString BEGINDATE() const { return str(u"BEGINDATE"_s); }
    QString INVALIDDATE() const { return str(u"INVALIDDATE"_s); }
    Json INVALIDDATE_DATE() const { return raw(u"INVALIDDATE_DATE"_s); }
    // Writes the INVALIDDATE_DATE key alone. The text under INVALIDDATE is a separate value and
    // keeps its old content, so a screen that shows the text will not see this change.
    void setINVALIDDATE_DATE(const Json& value) { set(u"INVALIDDATE_DATE"_s, value); }
};

// Read-only through its typed getters. VipInfoModel::couponList() builds these from the member's
// nested array.
class VipCouponModel : public JsonModel
{
public:
    using JsonModel::JsonModel;
    QString className() const override { return u"VipCouponModel"_s; }

    QString COUPONCODE() const { return str(u"COUPONCODE"_s); }
    double MONEY() const { return dbl(u"MONEY"_s); }
    // The key's letters are what the lookup matches, so respelling them here alone would read a
    // different key.
    double LITMITMONEY() const { return dbl(u"LITMITMONEY"_s); }
    QString BEGINDATESTR() const { return str(u"BEGINDATESTR"_s); }
    QString ENDDATESTR() const { return str(u"ENDDATESTR"_s); }
    // Raw here, while most other REMARK getters in these models return text.
    Json REMARK() const { return raw(u"REMARK"_s); }
};

// One member with balances, contact data and nested lists. Apart from the password flag and the
// selection mark, its values have no setter here.
class VipInfoModel : public JsonModel
{
public:
    using JsonModel::JsonModel;
    QString className() const override { return u"VipInfoModel"_s; }

    QString ID() const { return str(u"ID"_s); }
    QString CODE() const { return str(u"CODE"_s); }
    // CODEDISPLAY and MOBILENODISPLAY are keys of their own, not built from CODE and MOBILENO, so
    // a change to one form does not reach the other.
    QString CODEDISPLAY() const { return str(u"CODEDISPLAY"_s); }
    QString NAME() const { return str(u"NAME"_s); }
    QString MOBILENO() const { return str(u"MOBILENO"_s); }
    QString MOBILENODISPLAY() const { return str(u"MOBILENODISPLAY"_s); }
    // A double, whereas EmployeeModel reads the same key as a whole number.
    double SEX() const { return dbl(u"SEX"_s); }
    Json BIRTHDATE() const { return raw(u"BIRTHDATE"_s); }
    QString IMAGEURL() const { return str(u"IMAGEURL"_s); }
    QString VIPFLAG() const { return str(u"VIPFLAG"_s); }
    // Raw, while DiscountModel::ID() is text; bring both to one type before comparing them.
    Json DISCOUNTTYPEID() const { return raw(u"DISCOUNTTYPEID"_s); }
    QString DISCOUNTTYPENAME() const { return str(u"DISCOUNTTYPENAME"_s); }
    Json DISCOUNTRATE() const { return raw(u"DISCOUNTRATE"_s); }
    // Binary floating point, so sums pick up tiny errors: 0.1 + 0.2 gives 0.30000000000000004.
    // Round before comparing amounts for equality.
    double MONEY() const { return dbl(u"MONEY"_s); }
    double INTEGRAL() const { return dbl(u"INTEGRAL"_s); }
    Json OWEMONEY() const { return raw(u"OWEMONEY"_s); }
    double COUPONNUM() const { return dbl(u"COUPONNUM"_s); }
    Json PAYCOUNT() const { return raw(u"PAYCOUNT"_s); }
    Json ADDMONEY() const { return raw(u"ADDMONEY"_s); }
    Json PAYMONEY() const { return raw(u"PAYMONEY"_s); }
    Json EXCHANGEINTEGRAL() const { return raw(u"EXCHANGEINTEGRAL"_s); }
    Json LASTTIME() const { return raw(u"LASTTIME"_s); }
    double STATUS() const { return dbl(u"STATUS"_s); }
    bool ISUSEPASSWD() const { return boolean(u"ISUSEPASSWD"_s); }
    // Sets the flag and leaves PASSWORD untouched.
    void setISUSEPASSWD(const Json& value) { set(u"ISUSEPASSWD"_s, value); }
    QString PASSWORD() const { return str(u"PASSWORD"_s); }
    QString OPENID() const { return str(u"OPENID"_s); }
    bool ISFOREVER() const { return boolean(u"ISFOREVER"_s); }
    // A whole number here, but text in VipInfoServiceModel under the same key. It does not consult
    // ISFOREVER, so a caller must check that flag itself.
    qint64 INVALIDDATE() const { return integer(u"INVALIDDATE"_s); }
    QString EMAIL() const { return str(u"EMAIL"_s); }
    QString QQ() const { return str(u"QQ"_s); }
    QString WECHAT() const { return str(u"WECHAT"_s); }
    QString ADDRESS() const { return str(u"ADDRESS"_s); }
    QString REMARK() const { return str(u"REMARK"_s); }
    Json IDCARDNO() const { return raw(u"IDCARDNO"_s); }
    Json SHOPID() const { return raw(u"SHOPID"_s); }
    Json SHAREVIPID() const { return raw(u"SHAREVIPID"_s); }
    Json SALEEMPID() const { return raw(u"SALEEMPID"_s); }
    Json DEPOSITMONEY() const { return raw(u"DEPOSITMONEY"_s); }
    // Builds a new list on every call. Keep the result in a variable when looping by hand, because
    // begin() and end() from two calls belong to different lists. This list and timeServicList
    // have the same type, so the compiler will not notice if they are swapped.
    QList<VipInfoServiceModel> calcServicList() const { return listOf<VipInfoServiceModel>(u"calcServicList"_s); }
    QList<VipInfoServiceModel> timeServicList() const { return listOf<VipInfoServiceModel>(u"timeServicList"_s); }
    QList<VipCouponModel> couponList() const { return listOf<VipCouponModel>(u"couponList"_s); }
    bool isChoose() const { return boolean(u"isChoose"_s); }
    void setIsChoose(const Json& value) { set(u"isChoose"_s, value); }
};

// A history row that carries money and points side by side. The change in points is a whole
// number, while the CURR values are raw.
class VipIntegralMoneyModel : public JsonModel
{
public:
    using JsonModel::JsonModel;
    QString className() const override { return u"VipIntegralMoneyModel"_s; }

    Json RN() const { return raw(u"RN"_s); }
    QString DATESTR() const { return str(u"DATESTR"_s); }
    QString CAPTION() const { return str(u"CAPTION"_s); }
    QString CAPTION1() const { return str(u"CAPTION1"_s); }
    double MONEY() const { return dbl(u"MONEY"_s); }
    Json CURRMONEY() const { return raw(u"CURRMONEY"_s); }
    qint64 GETINTEGRAL() const { return integer(u"GETINTEGRAL"_s); }
    Json CURRINTEGRAL() const { return raw(u"CURRINTEGRAL"_s); }
    QString SM() const { return str(u"SM"_s); }
    QString USERNAME() const { return str(u"USERNAME"_s); }
    QString BILLREMARK() const { return str(u"BILLREMARK"_s); }
};

// Similar to the row above but not interchangeable: the date key is BILLDATESTR instead of
// DATESTR, and the remark is REMARK instead of BILLREMARK.
class VipOweMoneyModel : public JsonModel
{
public:
    using JsonModel::JsonModel;
    QString className() const override { return u"VipOweMoneyModel"_s; }

    Json RN() const { return raw(u"RN"_s); }
    QString BILLDATESTR() const { return str(u"BILLDATESTR"_s); }
    QString BILLTYPE() const { return str(u"BILLTYPE"_s); }
    double MONEY() const { return dbl(u"MONEY"_s); }
    Json CURROWEMONEY() const { return raw(u"CURROWEMONEY"_s); }
    QString USERNAME() const { return str(u"USERNAME"_s); }
    Json REMARK() const { return raw(u"REMARK"_s); }
};

// Wraps a single text under the same key that VipInfoModel uses for its own flag.
class VipFlagModel : public JsonModel
{
public:
    using JsonModel::JsonModel;
    QString className() const override { return u"VipFlagModel"_s; }

    QString VIPFLAG() const { return str(u"VIPFLAG"_s); }
};

class DiscountModel : public JsonModel
{
public:
    using JsonModel::JsonModel;
    QString className() const override { return u"DiscountModel"_s; }

    QString ID() const { return str(u"ID"_s); }
    QString NAME() const { return str(u"NAME"_s); }
    // A double, while the member's own DISCOUNTRATE is raw Json.
    double RATE() const { return dbl(u"RATE"_s); }
    QString REMARK() const { return str(u"REMARK"_s); }
};

class IntegralTypeModel : public JsonModel
{
public:
    using JsonModel::JsonModel;
    QString className() const override { return u"IntegralTypeModel"_s; }

    QString ID() const { return str(u"ID"_s); }
    QString NAME() const { return str(u"NAME"_s); }
    double RATE() const { return dbl(u"RATE"_s); }
    // Each record carries its own flag and nothing here makes it unique, so a search for the
    // default must cope with none or several.
    bool ISDEF() const { return boolean(u"ISDEF"_s); }
    Json MONEY() const { return raw(u"MONEY"_s); }
    Json INTEGRAL() const { return raw(u"INTEGRAL"_s); }
};

// Names a service by GOODSID and GOODSNAME, the same keys as in VipInfoServiceModel.
class AddCalcCountSetModel : public JsonModel
{
public:
    using JsonModel::JsonModel;
    QString className() const override { return u"AddCalcCountSetModel"_s; }

    QString ID() const { return str(u"ID"_s); }
    QString NAME() const { return str(u"NAME"_s); }
    QString GOODSID() const { return str(u"GOODSID"_s); }
    QString GOODSNAME() const { return str(u"GOODSNAME"_s); }
    // QTY and DAYCOUNT are doubles and can hold fractions such as 2.5, but
    // VipInfoServiceModel::CALCCOUNT is whole, so carrying a quantity over needs a deliberate
    // conversion.
    double QTY() const { return dbl(u"QTY"_s); }
    double DAYCOUNT() const { return dbl(u"DAYCOUNT"_s); }
    double ADDMONEY() const { return dbl(u"ADDMONEY"_s); }
    Json GETINTEGRAL() const { return raw(u"GETINTEGRAL"_s); }
    QString REMARK() const { return str(u"REMARK"_s); }
};
