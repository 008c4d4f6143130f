/*
 * Checks the state behind the member list's filters and the request it turns into. Quick chips and
 * the filter panel both write the same condition fields, and the tests follow how one replaces the
 * other and when the filter counts as active. The params test then reads those fields back as
 * request keys, together with the shop of the current session. The rest covers the helpers around
 * it: quoted name lists, option records turned into chips, and chip labels by language.
 */
#include "features/vip/vip_list_filter.h"

#include "core/session/session.h"
#include "support/language_scope.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The defaults describe an idle filter, so a case names only what it expects to be set. The unset
// number is -1 and not 0, because 0 is a real condition here. The keyword is left out, as chips
// and panel do not touch it.
struct Conditions
{
    QString vipFlag;
    QString discountTypeName;
    int birthday = -1;
    int payCount = -1;
    int lossVip = -1;
    int wxVip = -1;
    int quickIndex = -1;
};

void expectConditions(const VipListFilter& f, const Conditions& c)
{
    // Every field is compared, not just the expected one, so a condition left over from an earlier
    // tap is caught.
    EXPECT_EQ(f.vipFlag, c.vipFlag);
    EXPECT_EQ(f.discountTypeName, c.discountTypeName);
    EXPECT_EQ(f.birthday, c.birthday);
    EXPECT_EQ(f.payCount, c.payCount);
    EXPECT_EQ(f.lossVip, c.lossVip);
    EXPECT_EQ(f.wxVip, c.wxVip);
    EXPECT_EQ(f.quickIndex, c.quickIndex);
}

} // namespace

TEST(VipListFilter, QuickChipsSetOneConditionAndNeverCombine)
{
    struct Case
    {
        const char* name;
        QList<int> taps;
        Conditions expected;
    };
    // Taps are replayed in order on a fresh filter. For {0, 3} the first tap sets birthday to 30,
    // and the second must return it to -1 before setting payCount to 100. Tapping the selected
    // chip again clears it, and so does -1.
    const Case cases[] = {
        {"birthday chip", {0}, {.birthday = 30, .quickIndex = 0}},
        {"debt chip sends the quoted tag without a comma", {1}, {.vipFlag = u"'欠款会员'"_s, .quickIndex = 1}},
        {"inactive chip", {2}, {.lossVip = 30, .quickIndex = 2}},
        {"valued chip", {3}, {.payCount = 100, .quickIndex = 3}},
        {"a second tap deselects and leaves nothing", {1, 1}, {}},
        {"valued after birthday: only the spending condition", {0, 3}, {.payCount = 100, .quickIndex = 3}},
        {"the All chip clears a chip", {2, -1}, {}},
        {"deselect then another chip", {0, 0, 2}, {.lossVip = 30, .quickIndex = 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VipListFilter f;
        for (int tap : c.taps)
            f.tapQuick(tap);
        expectConditions(f, c.expected);
        EXPECT_EQ(f.hasActiveConditions(), c.expected.quickIndex != -1);
    }
}

TEST(VipListFilter, APanelResultReplacesEveryConditionAndDropsTheChip)
{
    VipListFilter f;
    f.keyword = u"王"_s;
    f.tapQuick(1);
    // The debt chip has set vipFlag and quickIndex beforehand. The panel names neither, so both
    // must fall back to their defaults instead of surviving next to the new conditions.
    f.applyPanel({.discountTypeName = u"'金卡九折',"_s, .birthday = 7, .wxVip = 0});
    expectConditions(f, {.discountTypeName = u"'金卡九折',"_s, .birthday = 7, .wxVip = 0});
    EXPECT_EQ(f.keyword, u"王"_s) << "the keyword is the search field's, not the panel's";
    EXPECT_TRUE(f.hasActiveConditions());

    f.applyPanel({});
    expectConditions(f, {});
    EXPECT_FALSE(f.hasActiveConditions()) << "an empty panel clears every condition";
}

TEST(VipListFilter, OnlyConditionsCountAsActive)
{
    // Each entry sets a single field on a fresh filter. Birthday, payCount and wxVip are tried
    // with 0, the value a plain truth test would take for unset.
    const std::pair<const char*, std::function<void(VipListFilter&)>> cases[] = {
        {"tag", [](VipListFilter& f) { f.vipFlag = u"'A',"_s; }},
        {"discount", [](VipListFilter& f) { f.discountTypeName = u"'B',"_s; }},
        {"birthday today", [](VipListFilter& f) { f.birthday = 0; }},
        {"has spent", [](VipListFilter& f) { f.payCount = 0; }},
        {"inactive", [](VipListFilter& f) { f.lossVip = 365; }},
        {"added by hand", [](VipListFilter& f) { f.wxVip = 0; }},
    };
    for (const auto& [name, set] : cases) {
        SCOPED_TRACE(name);
        VipListFilter f;
        set(f);
        EXPECT_TRUE(f.hasActiveConditions());
    }
    VipListFilter idle;
    idle.keyword = u"138"_s;
    idle.quickIndex = 2; // not a condition by itself
    EXPECT_FALSE(idle.hasActiveConditions());
}

TEST(VipListFilter, ParamsCarryTheTenKeysInOrderWithTheConditions)
{
    // The session is shared by the whole process, so it is cleared before the test relies on it
    // and again at the end, to leave no login for other tests.
    Session::instance().clear();
    Session::instance().beginLogin(LoginModel(JsonMap{{u"ShopID"_s, qint64(900101)}}), u"sid"_s);
    VipListFilter f;
    f.tapQuick(1);
    const JsonMap p = f.params(u" 李 "_s, 2);
    // The order of the keys is compared as well as their names, and all ten are expected although
    // only the debt condition is set.
    EXPECT_EQ(p.keys(),
              (QStringList{u"Name"_s, u"ShopId"_s, u"VipFlag"_s, u"DiscountTypeName"_s, u"birthday"_s, u"PayCount"_s,
                           u"LossVip"_s, u"wxVip"_s, u"PN"_s, u"Status"_s}));
    // The name comes from the argument and keeps its surrounding spaces; params() does not trim
    // it.
    EXPECT_EQ(p.value(u"Name"_s).stringValue(), u" 李 "_s);
    EXPECT_EQ(p.value(u"ShopId"_s).stringValue(), u"900101"_s) << "a numeric shop goes as text";
    EXPECT_EQ(p.value(u"VipFlag"_s).stringValue(), u"'欠款会员'"_s);
    EXPECT_EQ(p.value(u"PN"_s).intValue(), 2);
    EXPECT_EQ(p.value(u"Status"_s).intValue(), -1);

    Session::instance().clear();
    EXPECT_TRUE(VipListFilter().params({}, 1).value(u"ShopId"_s).isNull()) << "no login: the key goes as null";
    Session::instance().beginLogin(LoginModel(JsonMap{{u"UserID"_s, u"u1"_s}}), u"sid"_s);
    EXPECT_TRUE(VipListFilter().params({}, 1).value(u"ShopId"_s).isNull()) << "a login without a shop";
    Session::instance().clear();
}

TEST(VipFilterSelection, JoinQuotedKeepsTheServersListForm)
{
    struct Case
    {
        const char* name;
        QStringList names;
        QString joined;
    };
    // Every kept name is quoted and followed by a comma, the last one included. A name holding a
    // quote, a backslash or a control character is dropped whole, not escaped, and its neighbours
    // stay. Commas and blanks are harmless inside quotes.
    const Case cases[] = {
        {"two names, each with its comma", {u"A"_s, u"B"_s}, u"'A','B',"_s},
        {"one name", {u"金卡会员"_s}, u"'金卡会员',"_s},
        {"nothing", {}, u""_s},
        {"blanks and commas inside a name are the name's", {u"VIP, 2"_s, u" "_s}, u"'VIP, 2',' ',"_s},
        {"a quote would end the name early", {u"A"_s, u"O'Brien"_s, u"B"_s}, u"'A','B',"_s},
        {"a backslash would escape the quote", {u"C:\\x"_s, u"D"_s}, u"'D',"_s},
        {"control characters", {u"E\n"_s, u"\tF"_s, u"G\u0007"_s}, u""_s},
        {"a name the server shows as-is", {u"员工家属"_s, u"Ünïcode"_s}, u"'员工家属','Ünïcode',"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(VipFilterSelection::joinQuoted(c.names), c.joined);
    }
}

TEST(VipFilterOptions, RecordsBecomeChipsByIdOrLabel)
{
    // IDs are trimmed, so " T1 " and "T1" are one option and the first label wins. T2 has no label
    // and gives no chip. Without a usable ID the label becomes the key, which merges the two 常客
    // records. The numbers 7 and 12 become text, and the entry that is no record is skipped.
    const Json list = Json::parse(uR"([
        {"ID": " T1 ", "VIPFLAG": "金卡会员"},
        {"ID": "T1", "VIPFLAG": "duplicate of T1"},
        {"ID": "T2"},
        {"VIPFLAG": "常客"},
        {"ID": "", "VIPFLAG": "常客"},
        {"ID": null, "VIPFLAG": "社区团购"},
        {"ID": 7, "VIPFLAG": 12},
        "not a record"
    ])"_s)
                          .value();
    const QList<VipFilterOption> options = vipFilterOptionsFrom(list, u"VIPFLAG"_s);
    const QList<VipFilterOption> expected = {{u"id:T1"_s, u"金卡会员"_s},
                                             {u"value:常客"_s, u"常客"_s},
                                             {u"value:社区团购"_s, u"社区团购"_s},
                                             {u"id:7"_s, u"12"_s}};
    EXPECT_EQ(options, expected);
    // An answer that is not a list gives no options instead of an error.
    EXPECT_TRUE(vipFilterOptionsFrom(Json(u"nothing"_s), u"VIPFLAG"_s).isEmpty());
}

TEST(VipListFilter, QuickLabelsInEachLanguage)
{
    const std::tuple<S::Kind, int, QString> cases[] = {
        {S::Kind::Zh, 1, u"欠款未结清"_s},
        {S::Kind::ZhHant, 2, u"30天未消費"_s},
        {S::Kind::En, 3, u"Valued members"_s},
        {S::Kind::En, 0, u"Birthday in 30 days"_s},
        {S::Kind::En, 4, u""_s},
    };
    for (const auto& [kind, index, text] : cases) {
        // The language is set anew for each case, since quickLabel() takes only the index and
        // reads the language in force. Index 4 lies past the last chip and gives an empty text.
        LanguageScope language(kind);
        EXPECT_EQ(VipListFilter::quickLabel(index), text) << index;
    }
}
