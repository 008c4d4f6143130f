/*
 * Checks the parameter maps that the auth requests send and the models read back from server
 * answers, without any network. Each test builds a map or parses a JSON text, passes it through
 * one AuthRequests function and compares the outcome with a literal table. Maps are flattened by
 * pairsOf, so one comparison covers keys, values and order at once. Because flattening turns
 * numbers into text, the tests check the JSON type of chosen values separately.
 */
#include "features/auth/auth_requests.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Key and value pairs of a parameter map, in its order, values as the form post sends them.
QList<std::pair<QString, QString>> pairsOf(const JsonMap& params)
{
    // An integer comes out as its decimal text, so the number 0 and the text "0" look alike here.
    // A test that cares which of the two is sent has to ask isInt or isString on the map itself.
    QList<std::pair<QString, QString>> out;
    for (const auto& [key, value] : params)
        out.append({key, value.isInt() ? QString::number(value.intValue()) : value.stringValue()});
    return out;
}

// The entries go in as Json values of whatever type the caller picks, so a test can give the model
// a number or a null where a text is usual.
LoginModel modelOf(std::initializer_list<JsonMap::Entry> entries)
{
    return LoginModel(JsonMap(entries));
}

} // namespace

// Every field lands under its own key, untrimmed, and the fixed keys keep their place.
TEST(AuthRequests, RegistrationSendsEighteenKeysInTheServersOrder)
{
    // The leading space in the mobile and the trailing one in the password would vanish if the
    // builder trimmed. The mobile is expected twice below, under mobileno and phoneno, both times
    // with its space.
    const AuthRequests::Registration form{.mobile = u" 13800001111"_s,
                                          .password = u"pw 1 "_s,
                                          .code = u"123456"_s,
                                          .company = u"小林便利店"_s,
                                          .contact = u"林先生"_s,
                                          .tradeId = u"21"_s,
                                          .invitation = u"13900002222"_s};
    const JsonMap params = AuthRequests::registrationParams(form);
    // Comparing lists rather than maps makes the order part of the check: two swapped keys fail
    // even when all values are right. Keys the form has no field for, such as licenseno, must
    // still be present with an empty text.
    const QList<std::pair<QString, QString>> expected = {
        {u"mobileno"_s, u" 13800001111"_s},
        {u"companyname"_s, u"小林便利店"_s},
        {u"tradeid"_s, u"21"_s},
        {u"licenseno"_s, QString()},
        {u"linker"_s, u"林先生"_s},
        {u"phoneno"_s, u" 13800001111"_s},
        {u"address"_s, QString()},
        {u"qq"_s, QString()},
        {u"provinceid"_s, QString()},
        {u"cityid"_s, QString()},
        {u"districtid"_s, QString()},
        {u"remark"_s, QString()},
        {u"verifycode"_s, u"123456"_s},
        {u"password"_s, u"pw 1 "_s},
        {u"shareauthcode"_s, u"13900002222"_s},
        {u"regversion"_s, u"3"_s},
        {u"smssinger"_s, QString()},
        {u"platform"_s, u"0"_s},
    };
    EXPECT_EQ(pairsOf(params), expected);
    EXPECT_TRUE(params.value(u"platform"_s).isInt()) << "a number, not a text";
    EXPECT_TRUE(params.value(u"regversion"_s).isString());
    // A default-constructed form leaves the invitation empty. The key must still hold a text then,
    // not a null and not a missing value.
    EXPECT_TRUE(AuthRequests::registrationParams({}).value(u"shareauthcode"_s).isString())
        << "an empty invite code is sent as an empty text";
}

TEST(AuthRequests, PasswordResetLeavesTheInterfaceCodeToTheClient)
{
    const JsonMap params =
        AuthRequests::passwordResetParams({.mobile = u"13800001111"_s, .newPassword = u" new "_s, .code = u"654321"_s});
    const QList<std::pair<QString, QString>> expected = {
        {u"mobileno"_s, u"13800001111"_s}, {u"newpassword"_s, u" new "_s}, {u"verifycode"_s, u"654321"_s}};
    EXPECT_EQ(pairsOf(params), expected);
    // The client adds this key when it sends the request, so putting it in the map as well would
    // send it twice.
    EXPECT_FALSE(params.contains(u"InterfaceCode"_s));
}

TEST(AuthRequests, IndustriesAskByKindAndReadTheList)
{
    struct Case
    {
        AuthRequests::TradeKind kind;
        qint64 type;
    };
    for (const Case c : {Case{AuthRequests::TradeKind::services, 1}, Case{AuthRequests::TradeKind::retail, 2}}) {
        SCOPED_TRACE(c.type);
        const JsonMap params = AuthRequests::tradesParams(c.kind);
        // Equality with a one-element list also proves that nothing besides Type is sent.
        EXPECT_EQ(params.keys(), QStringList{u"Type"_s});
        EXPECT_TRUE(params.value(u"Type"_s).isInt()) << "a number, not a text";
        EXPECT_EQ(params.value(u"Type"_s).intValue(), c.type);
    }

    struct Answer
    {
        const char* name;
        const char* json;
        QStringList ids;
    };
    // The second row of the first answer has the number 12 as its ID and must read as the text
    // "12". A missing List gives no trades rather than an error, and in the last answer only the
    // record survives out of three rows.
    const Answer answers[] = {
        {"two rows", R"({"List":[{"ID":"11","NAME":"美容美发"},{"ID":12,"NAME":"汽车服务"}]})", {u"11"_s, u"12"_s}},
        {"no list", R"({"Other":[{"ID":"11"}]})", {}},
        {"rows that are not records are dropped", R"({"List":[{"ID":"11"},"x",3]})", {u"11"_s}},
    };
    for (const Answer& a : answers) {
        SCOPED_TRACE(a.name);
        const std::optional<Json> answer = Json::parse(QByteArrayView(a.json));
        // The optional is tested before it is dereferenced, and a parse failure ends the test here
        // instead of reading an empty optional.
        ASSERT_TRUE(answer && answer->isMap());
        QStringList ids;
        for (const TradeModel& t : AuthRequests::tradesFrom(answer->mapValue()))
            ids << t.ID();
        EXPECT_EQ(ids, a.ids);
    }
}

TEST(AuthRequests, ShopPagesSendOnlyTheIdentifiersTheModelHolds)
{
    struct Case
    {
        const char* name;
        LoginModel model;
        int page;
        QList<std::pair<QString, QString>> expected;
    };
    // An identifier the model lacks must drop its key altogether, not send it empty: without a
    // user the list goes straight from Filterstr to ClientType. In the last case the null
    // CompanyID removes Companyid, while the number 7 is sent as "7".
    const Case cases[] = {
        {"company and user",
         modelOf({{u"CompanyID"_s, Json(u"C-9"_s)}, {u"UserID"_s, Json(u"U-7"_s)}}),
         1,
         {{u"Companyid"_s, u"C-9"_s},
          {u"isinvalid"_s, u"0"_s},
          {u"PN"_s, u"1"_s},
          {u"Filterstr"_s, QString()},
          {u"userid"_s, u"U-7"_s},
          {u"ClientType"_s, u"1"_s}}},
        {"no user, a later page",
         modelOf({{u"CompanyID"_s, Json(u"C-9"_s)}}),
         3,
         {{u"Companyid"_s, u"C-9"_s},
          {u"isinvalid"_s, u"0"_s},
          {u"PN"_s, u"3"_s},
          {u"Filterstr"_s, QString()},
          {u"ClientType"_s, u"1"_s}}},
        {"numbers become texts, a null counts as absent",
         modelOf({{u"CompanyID"_s, Json(nullptr)}, {u"UserID"_s, Json(7)}}),
         1,
         {{u"isinvalid"_s, u"0"_s},
          {u"PN"_s, u"1"_s},
          {u"Filterstr"_s, QString()},
          {u"userid"_s, u"7"_s},
          {u"ClientType"_s, u"1"_s}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const JsonMap params = AuthRequests::shopPageParams(c.model, c.page);
        EXPECT_EQ(pairsOf(params), c.expected);
        EXPECT_TRUE(params.value(u"PN"_s).isInt());
        EXPECT_TRUE(params.value(u"isinvalid"_s).isInt());
        EXPECT_TRUE(params.value(u"ClientType"_s).isString());
        // One of the cases has no user, so the type is checked only where the key exists.
        if (params.contains(u"userid"_s)) {
            EXPECT_TRUE(params.value(u"userid"_s).isString());
        }
    }
}

TEST(AuthRequests, ShopPagesAfterTheFirstUseTheOtherInterface)
{
    EXPECT_EQ(AuthRequests::shopPageCode(1), AuthRequests::kShopsFirstPageCode);
    // Several later pages are tried so that a rule matching page 2 alone would not pass.
    for (int page : {2, 3, 10})
        EXPECT_EQ(AuthRequests::shopPageCode(page), AuthRequests::kShopsLaterPageCode) << page;
}

TEST(AuthRequests, ShopPageReadsTheRowsOfTheEnvelope)
{
    struct Case
    {
        const char* name;
        const char* json;
        QStringList ids;
        qint64 pages;
    };
    // PageNumber carries the page count and PN the current page. The first case sets them to 2 and
    // 1 and expects 2, so reading the wrong one shows. The second case has no PageData, and the
    // same fields are then read from the top level.
    const Case cases[] = {
        {"wrapped in PageData",
         R"({"PageData":{"PageNumber":2,"PN":1,"DataArr":[{"ID":"S-A","NAME":"东门店"},{"ID":"S-B","NAME":"西门店"}]}})",
         {u"S-A"_s, u"S-B"_s},
         2},
        {"the envelope itself", R"({"PageNumber":1,"PN":1,"DataArr":[{"ID":"S-C"}]})", {u"S-C"_s}, 1},
        {"no rows", R"({"PageData":{"PageNumber":0,"PN":1,"DataArr":[]}})", {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<Json> data = Json::parse(QByteArrayView(c.json));
        ASSERT_TRUE(data);
        const PageResult<ShopModel> result = AuthRequests::shopPageFrom(*data);
        QStringList ids;
        for (const ShopModel& s : result.items)
            ids << s.ID();
        EXPECT_EQ(ids, c.ids);
        // Even an answer without rows must carry page data, and the check has to come before the
        // dereference below it.
        ASSERT_TRUE(result.pageData.has_value());
        EXPECT_EQ(result.pageData->PageNumber(), c.pages);
    }
}
