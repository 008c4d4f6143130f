/*
 * Keeps the sign-in state in JSON maps, with the configuration nested in the login record under
 * CompanyConfig. LoginModel::CompanyConfig() wraps a stored map at once; if the key holds
 * something else, it decodes that with J::map, writes the result back and wraps that same map. As
 * maps are shared, a setter called on the returned configuration also changes the login record,
 * and no setCompanyConfig call is needed. The getter is const yet may write to the record, so a
 * plain read can change what the key holds.
 */
#pragma once

#include "core/model/json_model.h"
#include "shared/models/shop_model.h"

// The company's business parameters, edited in place inside the login answer.
class CompanyConfigModel : public JsonModel
{
public:
    using JsonModel::JsonModel;
    QString className() const override { return QStringLiteral("CompanyConfigModel"); }

    // This switch and the ones below are read from the map on each call, not cached, so an edit
    // through one configuration model is seen at once by the others that share the map.
    bool AUTOGENGOODSCODE() const { return boolean(u"AUTOGENGOODSCODE"_s); }
    void setAUTOGENGOODSCODE(const Json& v) { set(u"AUTOGENGOODSCODE"_s, v); }
    bool AUTOGENVIPCODE() const { return boolean(u"AUTOGENVIPCODE"_s); }
    void setAUTOGENVIPCODE(const Json& v) { set(u"AUTOGENVIPCODE"_s, v); }
    bool AUTOSENDADDSMS() const { return boolean(u"AUTOSENDADDSMS"_s); }
    void setAUTOSENDADDSMS(const Json& v) { set(u"AUTOSENDADDSMS"_s, v); }
    bool AUTOSENDPAYSMS() const { return boolean(u"AUTOSENDPAYSMS"_s); }
    void setAUTOSENDPAYSMS(const Json& v) { set(u"AUTOSENDPAYSMS"_s, v); }
    // The server spells this key with CHANAGE.
    bool AUTOSENDCHANAGESMS() const { return boolean(u"AUTOSENDCHANAGESMS"_s); }
    // The setter must use the same CHANAGE spelling as the getter; with the usual spelling it
    // would write a second key that the getter does not look at.
    void setAUTOSENDCHANAGESMS(const Json& v) { set(u"AUTOSENDCHANAGESMS"_s, v); }
    bool ISSMSNOINTEGRAL() const { return boolean(u"ISSMSNOINTEGRAL"_s); }
    void setISSMSNOINTEGRAL(const Json& v) { set(u"ISSMSNOINTEGRAL"_s, v); }
    // Days back that bills may be voided; 0 means no limit.
    qint64 DELETEDAY() const { return integer(u"DELETEDAY"_s); }
    // Since 0 stands for no limit, code comparing a bill's age must test for 0 first. With 7 a
    // bill ten days old is past the limit; with 0 it is not, although 10 is greater than 0.
    void setDELETEDAY(const Json& v) { set(u"DELETEDAY"_s, v); }
    bool ISNEEDSALER() const { return boolean(u"ISNEEDSALER"_s); }
    void setISNEEDSALER(const Json& v) { set(u"ISNEEDSALER"_s, v); }
    bool ISPAYNOZERO() const { return boolean(u"ISPAYNOZERO"_s); }
    void setISPAYNOZERO(const Json& v) { set(u"ISPAYNOZERO"_s, v); }
    QString INTEGRALTYPEID() const { return str(u"INTEGRALTYPEID"_s); }
    // The chosen type is kept as three keys: id, name and rate. Selecting another type means
    // calling all three setters, because neither name nor rate is looked up from the id.
    void setINTEGRALTYPEID(const Json& v) { set(u"INTEGRALTYPEID"_s, v); }
    QString INTEGRALTYPENAME() const { return str(u"INTEGRALTYPENAME"_s); }
    void setINTEGRALTYPENAME(const Json& v) { set(u"INTEGRALTYPENAME"_s, v); }
    double INTEGRALTYPERATE() const { return dbl(u"INTEGRALTYPERATE"_s); }
    void setINTEGRALTYPERATE(const Json& v) { set(u"INTEGRALTYPERATE"_s, v); }
    bool ISCALCCOUNTPRICE() const { return boolean(u"ISCALCCOUNTPRICE"_s); }
    void setISCALCCOUNTPRICE(const Json& v) { set(u"ISCALCCOUNTPRICE"_s, v); }
    bool ISREFRESHGOODS() const { return boolean(u"ISREFRESHGOODS"_s); }
    void setISREFRESHGOODS(const Json& v) { set(u"ISREFRESHGOODS"_s, v); }
    bool ISPAYINTEGRAL() const { return boolean(u"ISPAYINTEGRAL"_s); }
    void setISPAYINTEGRAL(const Json& v) { set(u"ISPAYINTEGRAL"_s, v); }
    // Points worth 1 yuan when redeemed.
    double INTEGRALRATE() const { return dbl(u"INTEGRALRATE"_s); }
    // The rate is a divisor: at 100 points per yuan, 250 points are worth 2.5 yuan. Code that
    // divides by it has to deal with 0 beforehand.
    void setINTEGRALRATE(const Json& v) { set(u"INTEGRALRATE"_s, v); }
    bool ISPAYINTEGRALZERO() const { return boolean(u"ISPAYINTEGRALZERO"_s); }
    void setISPAYINTEGRALZERO(const Json& v) { set(u"ISPAYINTEGRALZERO"_s, v); }
    // Points per redemption at most; 0 means no limit.
    qint64 MAXINTEGRALMONEY() const { return integer(u"MAXINTEGRALMONEY"_s); }
    // Despite MONEY in the key, the limit is counted in points. With a limit of 500 and an
    // INTEGRALRATE of 100, one redemption covers 5 yuan at most; a limit of 0 must be tested for
    // before taking a minimum, or it would allow nothing.
    void setMAXINTEGRALMONEY(const Json& v) { set(u"MAXINTEGRALMONEY"_s, v); }
    bool ISSHOPVIP() const { return boolean(u"ISSHOPVIP"_s); }
    void setISSHOPVIP(const Json& v) { set(u"ISSHOPVIP"_s, v); }
    QString DISCOUNTTYPEID() const { return str(u"DISCOUNTTYPEID"_s); }
    void setDISCOUNTTYPEID(const Json& v) { set(u"DISCOUNTTYPEID"_s, v); }
    // Json, although the matching DISCOUNTTYPEID is text. The pair is stored under two keys, so
    // set both when the type changes.
    Json DISCOUNTTYPENAME() const { return raw(u"DISCOUNTTYPENAME"_s); }
    void setDISCOUNTTYPENAME(const Json& v) { set(u"DISCOUNTTYPENAME"_s, v); }
    double ADDMONEYRATE() const { return dbl(u"ADDMONEYRATE"_s); }
    void setADDMONEYRATE(const Json& v) { set(u"ADDMONEYRATE"_s, v); }
    double FASTPAYRATE() const { return dbl(u"FASTPAYRATE"_s); }
    void setFASTPAYRATE(const Json& v) { set(u"FASTPAYRATE"_s, v); }
    // Sent back unchanged by the business-parameter page.
    QString PAYTYPEID() const { return str(u"PAYTYPEID"_s); }
    // From here on the mall settings have getters without setters, apart from MALLBANNERCOUNT;
    // this interface lets a page show them but not edit them.
    double EXPRESSMONEY() const { return dbl(u"EXPRESSMONEY"_s); }
    double NOEXPRESSMONEY() const { return dbl(u"NOEXPRESSMONEY"_s); }
    QString MALLNAME() const { return str(u"MALLNAME"_s); }
    bool MALLOFFLINE() const { return boolean(u"MALLOFFLINE"_s); }
    bool ISZERONOMALL() const { return boolean(u"ISZERONOMALL"_s); }
    qint64 MALLBANNERCOUNT() const { return integer(u"MALLBANNERCOUNT"_s); }
    // Writes the number alone. After banners are added or removed the caller has to store the new
    // count, as it is not derived from a list.
    void setMALLBANNERCOUNT(const Json& v) { set(u"MALLBANNERCOUNT"_s, v); }
    Json MALLCUSTOMERSERVICE() const { return raw(u"MALLCUSTOMERSERVICE"_s); }
    Json MALLHOURSCONFIRM() const { return raw(u"MALLHOURSCONFIRM"_s); }
};

// The sign-in answer: who is signed in, for which company and shop.
class LoginModel : public JsonModel
{
public:
    using JsonModel::JsonModel;
    // Overrides a virtual, so a LoginModel passed by reference as a JsonModel still reports this
    // name.
    QString className() const override { return QStringLiteral("LoginModel"); }

    QString UserID() const { return str(u"UserID"_s); }
    QString UserCode() const { return str(u"UserCode"_s); }
    QString UserName() const { return str(u"UserName"_s); }
    QString CompanyID() const { return str(u"CompanyID"_s); }
    QString CompanyCode() const { return str(u"CompanyCode"_s); }
    QString CompanyName() const { return str(u"CompanyName"_s); }
    QString ShopID() const { return str(u"ShopID"_s); }
    // Changes the shop id and nothing else. Switching shops takes setShopName as well, otherwise
    // the record pairs the new id with the old name.
    void setShopID(const Json& v) { set(u"ShopID"_s, v); }
    QString ShopName() const { return str(u"ShopName"_s); }
    void setShopName(const Json& v) { set(u"ShopName"_s, v); }
    QString TradeType() const { return str(u"TradeType"_s); }
    bool IsAdmin() const { return boolean(u"IsAdmin"_s); }
    // The password as the sign-in answer returns it: a digest, never typed text.
    QString Passwd() const { return str(u"Passwd"_s); }
    QString Broadcast() const { return str(u"Broadcast"_s); }
    bool isShowPhoneNo() const { return boolean(u"isShowPhoneNo"_s); }
    // Marks a demo session; written only by this program.
    bool isTest() const { return boolean(u"isTest"_s); }
    // Stored in the login map beside the server's own keys, so the mark lasts as long as that map
    // and is lost when a new sign-in answer takes its place.
    void setIsTest(const Json& v) { set(u"isTest"_s, v); }

    // The configuration inside this answer; JSON text is decoded once and stored back, so every
    // configuration model taken from here shares one map.
    CompanyConfigModel CompanyConfig() const;
    // Stores the configuration as a map, so the next CompanyConfig() call finds a map and skips
    // decoding. Models taken earlier over a different map keep that older map and do not see later
    // edits; fetch the configuration again after calling this.
    void setCompanyConfig(const CompanyConfigModel& config) { set(u"CompanyConfig"_s, config.values()); }
};

// The company's account record.
class CompanyAccountModel : public JsonModel
{
public:
    using JsonModel::JsonModel;
    QString className() const override { return QStringLiteral("CompanyAccountModel"); }

    // The server spells these keys in lower case.
    QString name() const { return str(u"name"_s); }
    QString address() const { return str(u"address"_s); }
    QString linker() const { return str(u"linker"_s); }
    QString phoneno() const { return str(u"phoneno"_s); }
    QString tradeid() const { return str(u"tradeid"_s); }
    // Updates the id but leaves tradename as it was, and there is no setter for the name, so the
    // old name is still returned until the record is reloaded.
    void setTradeid(const Json& v) { set(u"tradeid"_s, v); }
    QString tradename() const { return str(u"tradename"_s); }
    Json ShopNumber() const { return raw(u"ShopNumber"_s); }
    // Builds the models anew on each call, so keep the list in a local variable when looping
    // instead of calling this for each index.
    QList<ShopModel> ShopList() const { return listOf<ShopModel>(u"ShopList"_s); }
    // The SMS figures are Json, not numbers; convert them before adding or comparing.
    Json SMSAddCount() const { return raw(u"SMSAddCount"_s); }
    Json SMSAddNumber() const { return raw(u"SMSAddNumber"_s); }
    Json SMSSendNumber() const { return raw(u"SMSSendNumber"_s); }
    Json SMSNumber() const { return raw(u"SMSNumber"_s); }
    QString SmsSign() const { return str(u"SmsSign"_s); }
    bool IsUseSign() const { return boolean(u"IsUseSign"_s); }
};

// One entry of the industry list.
class TradeModel : public JsonModel
{
public:
    using JsonModel::JsonModel;
    QString className() const override { return QStringLiteral("TradeModel"); }

    QString ID() const { return str(u"ID"_s); }
    QString NAME() const { return str(u"NAME"_s); }
};
