/*
 * Checks the login and organisation models against JSON fixtures, first by reading and then by
 * writing. loadFixture parses a file into a map, and checkReads runs a table of getters over a
 * fixture record and over an empty one. The models are thin wrappers around a JsonMap that several
 * holders share, so what one model writes is seen by another over the same map and by the list or
 * record that holds it. The write tests check that sharing by object identity as well as by value.
 */
#include "shared/models/login_model.h"
#include "shared/models/shop_model.h"

#include <QFile>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Uses EXPECT because googletest's ASSERT macros cannot be used in a function that returns a
// value. A file that does not parse therefore yields an empty map, and the tests go on to fail on
// their values.
JsonMap loadFixture(const char* name)
{
    QFile f(QStringLiteral(TESSARO_FIXTURES_DIR "/models/") + QLatin1String(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    const auto parsed = Json::parse(QByteArrayView(f.readAll()));
    EXPECT_TRUE(parsed && parsed->isMap()) << name;
    return parsed ? parsed->mapValue() : JsonMap();
}

// One getter read against the fixture record and an empty record.
struct Read
{
    const char* what;
    // The result is wrapped in Json so that text, number and flag getters fit one table. Raw
    // getters return Json already and need no wrapping.
    std::function<Json(const JsonMap&)> get;
    Json fromFixture;
    // What an absent key reads as: empty text, zero or false from a typed getter, null from a raw
    // one.
    Json fromEmpty;
};

void checkReads(const JsonMap& record, const std::vector<Read>& reads)
{
    for (const Read& r : reads) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(r.get(record), r.fromFixture);
        // Uses a new empty map for each row, so nothing a getter might store can reach the next
        // row.
        EXPECT_EQ(r.get(JsonMap()), r.fromEmpty);
    }
}

// The getter decides the kind, not the server: a numeric id comes out as text, the text "0" as
// false, and null as empty text.
TEST(LoginModel, GettersReadTheAnswerLeniently)
{
    const JsonMap answer = loadFixture("login_answer.json");
    auto m = [](const JsonMap& v) { return LoginModel(v); };
    checkReads(
        answer,
        {
            {"number as text", [&](const JsonMap& v) { return Json(m(v).UserID()); }, "1001", ""},
            {"text", [&](const JsonMap& v) { return Json(m(v).UserName()); }, "王店长", ""},
            {"numeric shop id", [&](const JsonMap& v) { return Json(m(v).ShopID()); }, "12", ""},
            {"trade type number 1", [&](const JsonMap& v) { return Json(m(v).TradeType()); }, "1", ""},
            {"flag from text 0", [&](const JsonMap& v) { return Json(m(v).IsAdmin()); }, false, false},
            {"flag from text true", [&](const JsonMap& v) { return Json(m(v).isShowPhoneNo()); }, true, false},
            {"null text", [&](const JsonMap& v) { return Json(m(v).Broadcast()); }, "", ""},
            {"digest", [&](const JsonMap& v) { return Json(m(v).Passwd()); }, "e14fcd72fc01736928c70c08a0328de5", ""},
        });
}

TEST(LoginModel, CompanyConfigIsDecodedOnceAndSharedByEveryReader)
{
    const JsonMap answer = loadFixture("login_answer.json");
    const LoginModel login(answer);
    // This first read decodes the configuration and puts the map back under its key. answer
    // changes although it is const, because login shares its contents.
    CompanyConfigModel early = login.CompanyConfig();
    ASSERT_TRUE(answer.value("CompanyConfig").isMap()) << "the decoded map is stored back";
    // Tests identity, not equality: an equal copy would not pass on later writes.
    EXPECT_TRUE(early.values().isSameObject(answer.value("CompanyConfig").mapValue()));

    EXPECT_TRUE(early.ISPAYINTEGRAL());
    EXPECT_EQ(early.INTEGRALRATE(), 100.0);
    EXPECT_EQ(early.DELETEDAY(), 7) << "numeric text with a unit";
    EXPECT_EQ(early.MAXINTEGRALMONEY(), 50) << "a real truncates";
    EXPECT_TRUE(early.AUTOSENDCHANAGESMS());
    EXPECT_EQ(early.DISCOUNTTYPENAME(), Json()) << "raw keeps null";
    EXPECT_FALSE(early.ISSHOPVIP());

    // Written through a temporary model. It works because that model wraps the same stored map as
    // early.
    login.CompanyConfig().setISPAYINTEGRAL(false);
    EXPECT_FALSE(early.ISPAYINTEGRAL()) << "a write through a later model is seen by an earlier one";

    CompanyConfigModel replacement(JsonMap{{QStringLiteral("FASTPAYRATE"), 0.05}});
    // Replaced through another LoginModel over the same answer. login sees it because it looks the
    // configuration up again at each call.
    LoginModel(answer).setCompanyConfig(replacement);
    EXPECT_EQ(login.CompanyConfig().FASTPAYRATE(), 0.05);
    EXPECT_TRUE(login.CompanyConfig().values().isSameObject(replacement.values()));
}

// Four ways to have no usable configuration: no key, text that is not JSON, a list, and text that
// starts like an object but does not parse.
TEST(LoginModel, ConfigurationThatIsMissingOrNoObjectBecomesAnEmptyStoredMap)
{
    const Json inputs[] = {Json(), Json(QStringLiteral("not json")), Json(JsonList{1}), Json(QStringLiteral("{bad"))};
    for (const Json& input : inputs) {
        SCOPED_TRACE(input.encode().toStdString());
        JsonMap answer;
        // The null input stands for a missing key, so nothing is inserted for it.
        if (!input.isNull())
            answer.insert(QStringLiteral("CompanyConfig"), input);
        const LoginModel login(answer);
        const CompanyConfigModel config = login.CompanyConfig();
        EXPECT_TRUE(config.values().isEmpty());
        EXPECT_FALSE(config.ISPAYINTEGRAL());
        EXPECT_EQ(config.INTEGRALRATE(), 0.0);
        // Shows that the empty map was stored in the answer: a throwaway map would lose this value
        // before the next CompanyConfig() call.
        config.values().insert(QStringLiteral("ISNEEDSALER"), true);
        EXPECT_TRUE(login.CompanyConfig().ISNEEDSALER());
    }
}

TEST(OrganisationModels, RowsReadLenientlyAndWriteThrough)
{
    const JsonMap rows = loadFixture("org_rows.json");
    // Hands out the map held inside rows, not a copy, which the write checks at the end rely on.
    auto row = [&](const char* k) { return rows.value(QLatin1String(k)).mapValue(); };
    checkReads(row("shop"),
               {
                   {"shop numeric id", [](const JsonMap& v) { return Json(ShopModel(v).ID()); }, "305", ""},
                   {"shop code", [](const JsonMap& v) { return Json(ShopModel(v).CODE()); }, "7", ""},
                   {"shop choice", [](const JsonMap& v) { return Json(ShopModel(v).isChoose()); }, true, false},
               });
    checkReads(
        row("user"),
        {
            {"user admin", [](const JsonMap& v) { return Json(UserInfoModel(v).ISADMIN()); }, true, false},
            {"user stop text false", [](const JsonMap& v) { return Json(UserInfoModel(v).ISSTOP()); }, false, false},
            {"user missing shop count", [](const JsonMap& v) { return Json(UserInfoModel(v).SHOPCOUNT()); }, 0, 0},
            {"user count text", [](const JsonMap& v) { return Json(UserInfoModel(v).PURVIEWCOUNT()); }, 12, 0},
        });
    checkReads(
        row("purview"),
        {
            {"purview code", [](const JsonMap& v) { return Json(UserPurviewModel(v).MODULECODE()); }, "210040603", ""},
            {"purview granted", [](const JsonMap& v) { return Json(UserPurviewModel(v).ISPURVIEW()); }, true, false},
        });
    checkReads(
        row("employee"),
        {
            {"employee phone", [](const JsonMap& v) { return Json(EmployeeModel(v).MOBILENO()); }, "13800000000", ""},
            {"employee select", [](const JsonMap& v) { return Json(EmployeeModel(v).isSelect()); }, false, false},
        });
    // The raw id keeps the kind it was sent in, here a number, and is null when absent, whereas
    // the name is always text.
    checkReads(row("location"),
               {
                   {"location raw id", [](const JsonMap& v) { return LocationModel(v).ID(); }, 110000, Json()},
                   {"location name", [](const JsonMap& v) { return Json(LocationModel(v).NAME()); }, "北京", ""},
               });
    // ShopNumber() stays the text "2" because it is raw. ShopList() drops entries that are not
    // maps, so its size can be smaller than the stored list's.
    checkReads(
        row("account"),
        {
            {"account raw count", [](const JsonMap& v) { return CompanyAccountModel(v).ShopNumber(); }, "2", Json()},
            {"account trade", [](const JsonMap& v) { return Json(CompanyAccountModel(v).tradeid()); }, "3", ""},
            {"account shops skip non-maps",
             [](const JsonMap& v) { return Json(CompanyAccountModel(v).ShopList().size()); }, 2, 0},
        });

    // Writes land in the map the list holds.
    UserInfoModel user(row("user"));
    // The table above read this flag as false, so the write makes it true and an unchanged record
    // would fail the next check.
    user.setISSTOP(!user.ISSTOP());
    EXPECT_EQ(rows.value("user").mapValue().value("ISSTOP"), Json(true));
    const CompanyAccountModel account(row("account"));
    // ShopList() builds new models at each call, but they wrap the stored maps, so the choice is
    // still there on the next call.
    account.ShopList()[1].setIsChoose(true);
    EXPECT_TRUE(account.ShopList()[1].isChoose());
    // Model 1 is raw entry 2, because one of the first two raw entries is not a map and was
    // skipped.
    EXPECT_TRUE(account.ShopList()[1].values().isSameObject(
        rows.value("account").mapValue().value("ShopList").listValue().at(2).mapValue()));
    // Ten characters are just "ShopModel(", so the check does not depend on the fixture's
    // contents.
    EXPECT_EQ(ShopModel(row("shop")).toString().left(10), QStringLiteral("ShopModel("));
}

} // namespace
