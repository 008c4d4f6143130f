/*
 * Presents marketing records, from coupons to gift rules, as typed views over JSON maps. The
 * coupon classes show the same kind of data from different sides: the coupon batch, its holders,
 * its uses and the coupons offered for choice. The two gift classes each nest a list of detail
 * rows, which is wrapped in detail models when read. Validity, counts and discounted prices are
 * taken as sent and not worked out here, and the same key can have another return type in a
 * neighboring class, so check the getter before moving code between them.
 */
#pragma once

#include "core/model/json_model.h"

// Coupons, discount activities, recharge gifts and registration gifts.
// Getters are named exactly as the server keys and convert leniently on every read;
// list getters build new models over the item maps held in this record.

class CouponModel : public JsonModel
{
public:
    using JsonModel::JsonModel;
    QString className() const override { return u"CouponModel"_s; }

    QString BILLID() const { return str(u"BILLID"_s); }
    double MONEY() const { return dbl(u"MONEY"_s); }
    double LIMITMONEY() const { return dbl(u"LIMITMONEY"_s); }
    // The quantity, received and used counts are three separate doubles. A remainder has to be
    // calculated by the caller: with QTY 100 and RECEQTY 40, the 60 left is not stored under a key
    // read here.
    double QTY() const { return dbl(u"QTY"_s); }
    double RECEQTY() const { return dbl(u"RECEQTY"_s); }
    double USEQTY() const { return dbl(u"USEQTY"_s); }
    // Json here but text in ChooseCouponModel, so date handling written for one class does not fit
    // the other as it stands.
    Json BEGINDATE() const { return raw(u"BEGINDATE"_s); }
    Json ENDDATE() const { return raw(u"ENDDATE"_s); }
    // The letters LITMIT are part of the key and recur in CouponUseModel and ChooseCouponModel; a
    // corrected spelling in one getter would look up a different key.
    bool ISLITMITVIP() const { return boolean(u"ISLITMITVIP"_s); }
    bool ISSTOP() const { return boolean(u"ISSTOP"_s); }
    // Read on its own and not computed from ISSTOP or the two dates, so a change to one of those
    // does not alter it in this record.
    bool ISVALID() const { return boolean(u"ISVALID"_s); }
    QString REMARK() const { return str(u"REMARK"_s); }
    // The only setter on a coupon; the amounts, dates and flags are read-only through this class.
    void setREMARK(const Json& value) { set(u"REMARK"_s, value); }
};

class CouponVipModel : public JsonModel
{
public:
    using JsonModel::JsonModel;
    QString className() const override { return u"CouponVipModel"_s; }

    double RN() const { return dbl(u"RN"_s); }
    // Codes are text, which keeps leading zeros: "0012" stays distinct from "12", as it would not
    // in a numeric type.
    QString COUPONCODE() const { return str(u"COUPONCODE"_s); }
    QString VIPCODE() const { return str(u"VIPCODE"_s); }
    QString VIPNAME() const { return str(u"VIPNAME"_s); }
    QString IMAGEURL() const { return str(u"IMAGEURL"_s); }
    QString MOBILENO() const { return str(u"MOBILENO"_s); }
    bool ISUSE() const { return boolean(u"ISUSE"_s); }
    Json WRITETIME() const { return raw(u"WRITETIME"_s); }
};

// A flat row that repeats the coupon's amounts and the member's details beside the two times, so
// it can be shown without looking up CouponModel or CouponVipModel. Both times are text, ready to
// display but not to subtract.
class CouponUseModel : public JsonModel
{
public:
    using JsonModel::JsonModel;
    QString className() const override { return u"CouponUseModel"_s; }

    double RN() const { return dbl(u"RN"_s); }
    QString COUPONCODE() const { return str(u"COUPONCODE"_s); }
    double MONEY() const { return dbl(u"MONEY"_s); }
    double LIMITMONEY() const { return dbl(u"LIMITMONEY"_s); }
    bool ISLITMITVIP() const { return boolean(u"ISLITMITVIP"_s); }
    QString VIPCODE() const { return str(u"VIPCODE"_s); }
    QString VIPNAME() const { return str(u"VIPNAME"_s); }
    QString MOBILENO() const { return str(u"MOBILENO"_s); }
    QString IMAGEURL() const { return str(u"IMAGEURL"_s); }
    QString RECEIVETIME() const { return str(u"RECEIVETIME"_s); }
    QString USETIME() const { return str(u"USETIME"_s); }
    QString USERNAME() const { return str(u"USERNAME"_s); }
    QString SM() const { return str(u"SM"_s); }
};

class ChooseCouponModel : public JsonModel
{
public:
    using JsonModel::JsonModel;
    QString className() const override { return u"ChooseCouponModel"_s; }

    QString COUPONCODE() const { return str(u"COUPONCODE"_s); }
    double MONEY() const { return dbl(u"MONEY"_s); }
    double LIMITMONEY() const { return dbl(u"LIMITMONEY"_s); }
    bool ISLITMITVIP() const { return boolean(u"ISLITMITVIP"_s); }
    QString BEGINDATE() const { return str(u"BEGINDATE"_s); }
    QString ENDDATE() const { return str(u"ENDDATE"_s); }
    // The remark has its own key in this class, COUPONREMARK, and comes as Json, whereas
    // CouponModel reads REMARK as text.
    Json COUPONREMARK() const { return raw(u"COUPONREMARK"_s); }
};

class DiscountActivityModel : public JsonModel
{
public:
    using JsonModel::JsonModel;
    QString className() const override { return u"DiscountActivityModel"_s; }

    QString BILLID() const { return str(u"BILLID"_s); }
    QString CAPTION() const { return str(u"CAPTION"_s); }
    // Three fixed keys, not a list; showing a fourth line would take a new key and getter.
    QString REMARK1() const { return str(u"REMARK1"_s); }
    QString REMARK2() const { return str(u"REMARK2"_s); }
    QString REMARK3() const { return str(u"REMARK3"_s); }
    QString DATENAME() const { return str(u"DATENAME"_s); }
    QString TEL() const { return str(u"TEL"_s); }
    QString ADDRESS() const { return str(u"ADDRESS"_s); }
    bool ISSTOP() const { return boolean(u"ISSTOP"_s); }
    bool ISVALID() const { return boolean(u"ISVALID"_s); }
    Json BEGINDATE() const { return raw(u"BEGINDATE"_s); }
    Json ENDDATE() const { return raw(u"ENDDATE"_s); }
};

// Goods and activity details flattened into one row. Unlike DiscountActivityModel it has no
// ISVALID getter, so a caller has ISSTOP and the two Json dates to go by.
class DiscountGoodsModel : public JsonModel
{
public:
    using JsonModel::JsonModel;
    QString className() const override { return u"DiscountGoodsModel"_s; }

    QString BILLID() const { return str(u"BILLID"_s); }
    QString GOODSID() const { return str(u"GOODSID"_s); }
    QString GOODSNAME() const { return str(u"GOODSNAME"_s); }
    // A double here but an integer in GoodsModel. Small whole values compare exactly with ==, but
    // a switch needs a cast first.
    double GOODSMODE() const { return dbl(u"GOODSMODE"_s); }
    QString GOODSREMARK() const { return str(u"GOODSREMARK"_s); }
    double PRICE() const { return dbl(u"PRICE"_s); }
    // Sent beside PRICE, not derived from it. The saving is the caller's to work out: PRICE 80 and
    // DISPRICE 60 give 20.
    double DISPRICE() const { return dbl(u"DISPRICE"_s); }
    double IMAGECOUNT() const { return dbl(u"IMAGECOUNT"_s); }
    QString DATENAME() const { return str(u"DATENAME"_s); }
    QString TEL() const { return str(u"TEL"_s); }
    QString ADDRESS() const { return str(u"ADDRESS"_s); }
    bool ISSTOP() const { return boolean(u"ISSTOP"_s); }
    Json BEGINDATE() const { return raw(u"BEGINDATE"_s); }
    Json ENDDATE() const { return raw(u"ENDDATE"_s); }
};

// The editable row of AddGiftModel, with a setter for each value it reads. The setters write one
// key apiece, so choosing other goods means setting id, code and name together, or the row will
// mix two items.
class AddGiftDetailModel : public JsonModel
{
public:
    using JsonModel::JsonModel;
    QString className() const override { return u"AddGiftDetailModel"_s; }

    QString GOODSID() const { return str(u"GOODSID"_s); }
    void setGOODSID(const Json& value) { set(u"GOODSID"_s, value); }
    Json GOODSCODE() const { return raw(u"GOODSCODE"_s); }
    void setGOODSCODE(const Json& value) { set(u"GOODSCODE"_s, value); }
    QString GOODSNAME() const { return str(u"GOODSNAME"_s); }
    void setGOODSNAME(const Json& value) { set(u"GOODSNAME"_s, value); }
    qint64 QTY() const { return integer(u"QTY"_s); }
    // Accepts Json without a range check, so zero, negative or empty entries have to be turned
    // away before this call.
    void setQTY(const Json& value) { set(u"QTY"_s, value); }
    qint64 DAYCOUNT() const { return integer(u"DAYCOUNT"_s); }
    void setDAYCOUNT(const Json& value) { set(u"DAYCOUNT"_s, value); }
};

class AddGiftModel : public JsonModel
{
public:
    using JsonModel::JsonModel;
    QString className() const override { return u"AddGiftModel"_s; }

    QString BILLID() const { return str(u"BILLID"_s); }
    QString NAME() const { return str(u"NAME"_s); }
    double ADDMONEY() const { return dbl(u"ADDMONEY"_s); }
    double MONEY() const { return dbl(u"MONEY"_s); }
    // Json, while RegGiftModel reads the same key as an integer; convert it before passing it to
    // code shared by both.
    Json INTEGRAL() const { return raw(u"INTEGRAL"_s); }
    Json BEGINDATE() const { return raw(u"BEGINDATE"_s); }
    Json ENDDATE() const { return raw(u"ENDDATE"_s); }
    QString REMARK() const { return str(u"REMARK"_s); }
    // The models wrap the item maps in the record, so setQTY on a returned row changes the gift
    // itself. Adding or removing rows affects just the returned list, and this class has no setter
    // to store such a list back.
    QList<AddGiftDetailModel> CalcList() const { return listOf<AddGiftDetailModel>(u"CalcList"_s); }
};

class RegGiftDetailModel : public JsonModel
{
public:
    using JsonModel::JsonModel;
    QString className() const override { return u"RegGiftDetailModel"_s; }

    // The key is spelled CONPON and must be kept that way, as the lookup uses these exact letters.
    Json CONPONBILLID() const { return raw(u"CONPONBILLID"_s); }
    double MONEY() const { return dbl(u"MONEY"_s); }
    double LIMITMONEY() const { return dbl(u"LIMITMONEY"_s); }
    Json BEGINDATE() const { return raw(u"BEGINDATE"_s); }
    Json ENDDATE() const { return raw(u"ENDDATE"_s); }
    QString REMARK() const { return str(u"REMARK"_s); }
};

class RegGiftModel : public JsonModel
{
public:
    using JsonModel::JsonModel;
    QString className() const override { return u"RegGiftModel"_s; }

    QString BILLID() const { return str(u"BILLID"_s); }
    QString NAME() const { return str(u"NAME"_s); }
    // The gift's own amount, read from its own key. It is not the sum of the MONEY values in
    // CouponList: coupons of 10 and 20 do not make it 30 by themselves.
    double MONEY() const { return dbl(u"MONEY"_s); }
    Json BEGINDATE() const { return raw(u"BEGINDATE"_s); }
    Json ENDDATE() const { return raw(u"ENDDATE"_s); }
    qint64 INTEGRAL() const { return integer(u"INTEGRAL"_s); }
    QString REMARK() const { return str(u"REMARK"_s); }
    // Rows come back as RegGiftDetailModel, which has no setters of its own, so the rows are meant
    // for reading, unlike those of AddGiftModel.
    QList<RegGiftDetailModel> CouponList() const { return listOf<RegGiftDetailModel>(u"CouponList"_s); }
};
