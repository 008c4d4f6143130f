/*
 * Gives typed access to JSON records about a company's shops, users, permissions, employees and
 * address places. A getter passes a key to a base class helper that returns text, a flag, a whole
 * number or the raw Json, and a setter stores a Json value under the same key. The classes add no
 * fields of their own, so what they hold lives in the base class. No class here calls another;
 * records relate through values such as shop and place identifiers, which callers must match
 * themselves.
 */
#pragma once

#include "core/model/json_model.h"

// A shop of the company: rows of the shop list and items of the company account's shop list.
class ShopModel : public JsonModel
{
public:
    using JsonModel::JsonModel;
    QString className() const override { return QStringLiteral("ShopModel"); }

    QString ID() const { return str(u"ID"_s); }
    // Takes any Json, while ID() hands the value back as text, so the type that was put in is not
    // visible through the getter.
    void setID(const Json& v) { set(u"ID"_s, v); }
    QString NAME() const { return str(u"NAME"_s); }
    void setNAME(const Json& v) { set(u"NAME"_s, v); }
    QString REMARK() const { return str(u"REMARK"_s); }
    void setREMARK(const Json& v) { set(u"REMARK"_s, v); }
    // Selection mark of the multiple-choice picker; written only by this program.
    bool isChoose() const { return boolean(u"isChoose"_s); }
    // Stored in the record beside the shop's data under its own key, so code that passes on the
    // whole record passes the mark on too.
    void setIsChoose(const Json& v) { set(u"isChoose"_s, v); }

    // Read by the shop settings editor.
    QString CODE() const { return str(u"CODE"_s); }
    // Like the other keys of this group, this one has a getter but no setter, unlike NAME and
    // REMARK above.
    QString MANAGER() const { return str(u"MANAGER"_s); }
    QString PHONENO() const { return str(u"PHONENO"_s); }
    QString ADDRESS() const { return str(u"ADDRESS"_s); }
    // Province, city and district each come as an identifier and a name under separate keys.
    // Nothing here keeps a pair in step, so code that replaces one must replace the other as well.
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
    // The name is a literal, so renaming the class does not change what this returns.
    QString className() const override { return QStringLiteral("UserInfoModel"); }

    // The identifier key of a user is USERID, not ID as for shops and employees; generic code that
    // reads ID finds a different key.
    QString USERID() const { return str(u"USERID"_s); }
    QString USERCODE() const { return str(u"USERCODE"_s); }
    QString USERNAME() const { return str(u"USERNAME"_s); }
    bool ISADMIN() const { return boolean(u"ISADMIN"_s); }
    bool ISSTOP() const { return boolean(u"ISSTOP"_s); }
    // Changes this one flag; ISADMIN and the two counts stay as they were.
    void setISSTOP(const Json& v) { set(u"ISSTOP"_s, v); }
    qint64 SHOPCOUNT() const { return integer(u"SHOPCOUNT"_s); }
    qint64 PURVIEWCOUNT() const { return integer(u"PURVIEWCOUNT"_s); }
    // The count is a stored number, not a sum over UserPurviewModel entries. After permissions
    // change, the caller has to write the new count here.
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
    // Marks this entry alone. The PURVIEWCOUNT of the user it belongs to is a separate value in
    // another record and does not follow.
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
    QString IDCARDNO() const { return str(u"IDCARDNO"_s); }
    QString REMARK() const { return str(u"REMARK"_s); }
    // 1 man, 2 woman.
    qint64 SEX() const { return integer(u"SEX"_s); }
    // Handed out unconverted, so the caller has to handle an empty value and parse the date.
    Json BIRTHDATE() const { return raw(u"BIRTHDATE"_s); }
    QString SHOPID() const { return str(u"SHOPID"_s); }
    QString SHOPNAME() const { return str(u"SHOPNAME"_s); }
    // Selection mark of the multiple-choice employee lists; written only by this program.
    bool isSelect() const { return boolean(u"isSelect"_s); }
    // The key is isSelect here but isChoose in ShopModel; a picker shared by both must use the
    // right one, or it reads a mark nobody set.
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
    // Minutes booked that start in each hour of the day.
    qint64 HH00() const { return integer(u"HH00"_s); }
    // The hour is part of the key, with two digits: hour 9 is HH09, not HH9. There is no lookup by
    // number, so code that walks the day has to map 0 to 23 onto these getters.
    qint64 HH01() const { return integer(u"HH01"_s); }
    qint64 HH02() const { return integer(u"HH02"_s); }
    qint64 HH03() const { return integer(u"HH03"_s); }
    qint64 HH04() const { return integer(u"HH04"_s); }
    qint64 HH05() const { return integer(u"HH05"_s); }
    qint64 HH06() const { return integer(u"HH06"_s); }
    qint64 HH07() const { return integer(u"HH07"_s); }
    qint64 HH08() const { return integer(u"HH08"_s); }
    qint64 HH09() const { return integer(u"HH09"_s); }
    qint64 HH10() const { return integer(u"HH10"_s); }
    qint64 HH11() const { return integer(u"HH11"_s); }
    qint64 HH12() const { return integer(u"HH12"_s); }
    qint64 HH13() const { return integer(u"HH13"_s); }
    qint64 HH14() const { return integer(u"HH14"_s); }
    qint64 HH15() const { return integer(u"HH15"_s); }
    qint64 HH16() const { return integer(u"HH16"_s); }
    qint64 HH17() const { return integer(u"HH17"_s); }
    qint64 HH18() const { return integer(u"HH18"_s); }
    qint64 HH19() const { return integer(u"HH19"_s); }
    qint64 HH20() const { return integer(u"HH20"_s); }
    qint64 HH21() const { return integer(u"HH21"_s); }
    qint64 HH22() const { return integer(u"HH22"_s); }
    // Last of the 24 hours. The class offers no total, so a day's sum means adding up all the hour
    // getters.
    qint64 HH23() const { return integer(u"HH23"_s); }
};

// A province, city or district of the address chooser.
class LocationModel : public JsonModel
{
public:
    using JsonModel::JsonModel;
    QString className() const override { return QStringLiteral("LocationModel"); }

    // The identifier exactly as the server sent it.
    Json ID() const { return raw(u"ID"_s); }
    // Text, while the identifier above is raw. Comparing that identifier with the text ShopModel
    // returns for PROVINCEID, CITYID or DISTRICTID needs both sides in one form first.
    QString NAME() const { return str(u"NAME"_s); }
};
