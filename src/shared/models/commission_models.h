/*
 * Puts typed accessors over JSON records: each class adds keyed getters and a class name to
 * JsonModel but no data member, so what it reports comes from the wrapped map. A getter goes
 * through one JsonModel conversion helper to one key, and a setter writes one key with whatever
 * Json it is given. GoodsCommissionModel is the one class here with setters. It also nests two
 * lists of other models, which are stored as plain maps and wrapped again when read.
 */
#pragma once

#include "core/model/json_model.h"
#include "shared/models/shop_model.h"

// Commission rules with salesperson shares, bookings and the online-mall list.
// Getters are named exactly as the server keys and convert leniently on every read;
// list getters build new models over the item maps held in this record.

class CommissionSaleModel : public JsonModel
{
public:
    using JsonModel::JsonModel;
    // Virtual, so code holding a JsonModel reference still gets the concrete name. The literal is
    // typed by hand and has to follow a rename of the class.
    QString className() const override { return u"CommissionSaleModel"_s; }

    QString ID() const { return str(u"ID"_s); }
    QString NAME() const { return str(u"NAME"_s); }
    // RATE and MONEY come back as text, so convert them before calculating or ordering: compared
    // as strings, "10" sorts before "9".
    QString RATE() const { return str(u"RATE"_s); }
    QString MONEY() const { return str(u"MONEY"_s); }
};

class GoodsCommissionModel : public JsonModel
{
public:
    using JsonModel::JsonModel;
    QString className() const override { return u"GoodsCommissionModel"_s; }

    QString NAME() const { return str(u"NAME"_s); }
    void setNAME(const Json& value) { set(u"NAME"_s, value); }
    Json GOODSID() const { return raw(u"GOODSID"_s); }
    qint64 GOODSMODE() const { return integer(u"GOODSMODE"_s); }
    // PRICE and PURPRICE are handed over as Json, unlike the double in BookServiceModel, so the
    // caller chooses the conversion before doing arithmetic.
    Json PRICE() const { return raw(u"PRICE"_s); }
    Json PURPRICE() const { return raw(u"PURPRICE"_s); }
    Json UNITNAME() const { return raw(u"UNITNAME"_s); }
    qint64 CALCTYPE() const { return integer(u"CALCTYPE"_s); }
    // Writes CALCTYPE alone; CALCVALUE keeps its previous number, so code that switches the type
    // must also set the value that belongs with it.
    void setCALCTYPE(const Json& value) { set(u"CALCTYPE"_s, value); }
    double CALCVALUE() const { return dbl(u"CALCVALUE"_s); }
    void setCALCVALUE(const Json& value) { set(u"CALCVALUE"_s, value); }
    qint64 SORTINDEX() const { return integer(u"SORTINDEX"_s); }
    bool isEdit() const { return boolean(u"isEdit"_s); }
    void setIsEdit(const Json& value) { set(u"isEdit"_s, value); }
    QList<EmployeeModel> empArr() const { return listOf<EmployeeModel>(u"empArr"_s); }
    // Replaces the whole stored list with the maps of the given models. The list from empArr() is
    // a separate container: with three employees stored, removing one from it leaves three in the
    // record until the remaining two are passed here. saleArr and setSaleArr work the same way.
    void setEmpArr(const QList<EmployeeModel>& items) { set(u"empArr"_s, modelMaps(items)); }
    QList<CommissionSaleModel> saleArr() const { return listOf<CommissionSaleModel>(u"saleArr"_s); }
    void setSaleArr(const QList<CommissionSaleModel>& items) { set(u"saleArr"_s, modelMaps(items)); }
};

class BookManagerModel : public JsonModel
{
public:
    using JsonModel::JsonModel;
    QString className() const override { return u"BookManagerModel"_s; }

    QString ID() const { return str(u"ID"_s); }
    QString NAME() const { return str(u"NAME"_s); }
    QString PHONENO() const { return str(u"PHONENO"_s); }
    QString VIPCODE() const { return str(u"VIPCODE"_s); }
    QString GOODSID() const { return str(u"GOODSID"_s); }
    QString GOODSNAME() const { return str(u"GOODSNAME"_s); }
    qint64 GOODSMODE() const { return integer(u"GOODSMODE"_s); }
    qint64 IMAGECOUNT() const { return integer(u"IMAGECOUNT"_s); }
    qint64 QTY() const { return integer(u"QTY"_s); }
    qint64 SERVICEMINUTE() const { return integer(u"SERVICEMINUTE"_s); }
    // Json, while SERVICEMINUTE above is a whole number; the two keys are read apart and neither
    // is worked out from the other.
    Json SERVICETIME() const { return raw(u"SERVICETIME"_s); }
    QString STATUSNAME() const { return str(u"STATUSNAME"_s); }
    QString EMPNAME() const { return str(u"EMPNAME"_s); }
    QString REMARK() const { return str(u"REMARK"_s); }
    QString IMAGEURL() const { return str(u"IMAGEURL"_s); }
};

class BookServiceModel : public JsonModel
{
public:
    using JsonModel::JsonModel;
    QString className() const override { return u"BookServiceModel"_s; }

    QString BILLID() const { return str(u"BILLID"_s); }
    QString GOODSID() const { return str(u"GOODSID"_s); }
    QString GOODSNAME() const { return str(u"GOODSNAME"_s); }
    qint64 GOODSMODE() const { return integer(u"GOODSMODE"_s); }
    qint64 IMAGECOUNT() const { return integer(u"IMAGECOUNT"_s); }
    double PRICE() const { return dbl(u"PRICE"_s); }
    QString DATESTR() const { return str(u"DATESTR"_s); }
    qint64 SERVICEQTY() const { return integer(u"SERVICEQTY"_s); }
    qint64 LIMITQTY() const { return integer(u"LIMITQTY"_s); }
    Json BEGINTIME() const { return raw(u"BEGINTIME"_s); }
    Json ENDTIME() const { return raw(u"ENDTIME"_s); }
    QString REMARK() const { return str(u"REMARK"_s); }
};

class OnlineMallModel : public JsonModel
{
public:
    using JsonModel::JsonModel;
    QString className() const override { return u"OnlineMallModel"_s; }

    QString ID() const { return str(u"ID"_s); }
    QString NAME() const { return str(u"NAME"_s); }
    double PRICE() const { return dbl(u"PRICE"_s); }
    QString REMARKPRICE() const { return str(u"REMARKPRICE"_s); }
    QString REMARK() const { return str(u"REMARK"_s); }
};
