#pragma once

#include "core/model/json_model.h"

// A shop of the company: rows of the shop list and items of the company account's shop list.
class ShopModel : public JsonModel
{
public:
    using JsonModel::JsonModel;
    QString className() const override { return QStringLiteral("ShopModel"); }

    QString ID() const { return str(u"ID"_s); }
    void setID(const Json& v) { set(u"ID"_s, v); }
    QString NAME() const { return str(u"NAME"_s); }
    void setNAME(const Json& v) { set(u"NAME"_s, v); }
    QString REMARK() const { return str(u"REMARK"_s); }
    void setREMARK(const Json& v) { set(u"REMARK"_s, v); }
    // Selection mark of the multiple-choice picker; written only by this program.
    bool isChoose() const { return boolean(u"isChoose"_s); }
    void setIsChoose(const Json& v) { set(u"isChoose"_s, v); }

    // Read by the shop settings editor.
    QString CODE() const { return str(u"CODE"_s); }
    QString MANAGER() const { return str(u"MANAGER"_s); }
    QString PHONENO() const { return str(u"PHONENO"_s); }
    QString ADDRESS() const { return str(u"ADDRESS"_s); }
    QString PROVINCEID() const { return str(u"PROVINCEID"_s); }
    QString PROVINCENAME() const { return str(u"PROVINCENAME"_s); }
    QString CITYID() const { return str(u"CITYID"_s); }
    QString CITYNAME() const { return str(u"CITYNAME"_s); }
    QString DISTRICTID() const { return str(u"DISTRICTID"_s); }
    QString DISTRICTNAME() const { return str(u"DISTRICTNAME"_s); }
};

// A user account of the company.
class UserInfoModel : public JsonModel
{
public:
    using JsonModel::JsonModel;
    QString className() const override { return QStringLiteral("UserInfoModel"); }

    QString USERID() const { return str(u"USERID"_s); }
    QString USERCODE() const { return str(u"USERCODE"_s); }
    QString USERNAME() const { return str(u"USERNAME"_s); }
    bool ISADMIN() const { return boolean(u"ISADMIN"_s); }
    bool ISSTOP() const { return boolean(u"ISSTOP"_s); }
    void setISSTOP(const Json& v) { set(u"ISSTOP"_s, v); }
    qint64 SHOPCOUNT() const { return integer(u"SHOPCOUNT"_s); }
    qint64 PURVIEWCOUNT() const { return integer(u"PURVIEWCOUNT"_s); }
    void setPURVIEWCOUNT(const Json& v) { set(u"PURVIEWCOUNT"_s, v); }
};

// One permission entry of a user.
class UserPurviewModel : public JsonModel
{
public:
    using JsonModel::JsonModel;
    QString className() const override { return QStringLiteral("UserPurviewModel"); }

    QString FUNID() const { return str(u"FUNID"_s); }
    QString MODULECODE() const { return str(u"MODULECODE"_s); }
    QString MODULENAME() const { return str(u"MODULENAME"_s); }
    bool ISPURVIEW() const { return boolean(u"ISPURVIEW"_s); }
    void setISPURVIEW(const Json& v) { set(u"ISPURVIEW"_s, v); }
};

// An employee who earns commissions.
class EmployeeModel : public JsonModel
{
public:
    using JsonModel::JsonModel;
    QString className() const override { return QStringLiteral("EmployeeModel"); }

    QString ID() const { return str(u"ID"_s); }
    QString CODE() const { return str(u"CODE"_s); }
    QString NAME() const { return str(u"NAME"_s); }
    QString MOBILENO() const { return str(u"MOBILENO"_s); }
    QString POSITION() const { return str(u"POSITION"_s); }
    // Selection mark of the multiple-choice employee lists; written only by this program.
    bool isSelect() const { return boolean(u"isSelect"_s); }
    void setIsSelect(const Json& v) { set(u"isSelect"_s, v); }
};

// An employee who can serve a booked service.
class ServiceEmployeeModel : public JsonModel
{
public:
    using JsonModel::JsonModel;
    QString className() const override { return QStringLiteral("ServiceEmployeeModel"); }

    QString ID() const { return str(u"ID"_s); }
    QString CODE() const { return str(u"CODE"_s); }
    QString NAME() const { return str(u"NAME"_s); }
    QString MOBILENO() const { return str(u"MOBILENO"_s); }
    QString POSITION() const { return str(u"POSITION"_s); }
};

// A province, city or district of the address chooser.
class LocationModel : public JsonModel
{
public:
    using JsonModel::JsonModel;
    QString className() const override { return QStringLiteral("LocationModel"); }

    // The identifier exactly as the server sent it.
    Json ID() const { return raw(u"ID"_s); }
    QString NAME() const { return str(u"NAME"_s); }
};
