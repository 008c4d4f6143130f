#include "features/settings/widgets/settings_b_purview.h"

#include "core/session/purview.h"
#include "support/language_scope.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

UserPurviewModel entry(const QString& code, bool granted = false, const QString& name = {})
{
    JsonMap m{{u"MODULECODE"_s, code}, {u"ISPURVIEW"_s, granted}};
    if (!name.isEmpty())
        m.insert(u"MODULENAME"_s, name);
    m.insert(u"FUNID"_s, u"F"_s + code);
    return UserPurviewModel(m);
}

// Every code any trade type knows, and a few beyond each section's count.
QList<UserPurviewModel> everything()
{
    QList<UserPurviewModel> all;
    for (const QString& prefix :
         {u"210040101"_s, u"210040102"_s, u"210040103"_s, u"210040104"_s, u"210040301"_s, u"210040302"_s,
          u"210040303"_s, u"210040401"_s, u"210040402"_s, u"210040403"_s, u"210040404"_s, u"210040501"_s,
          u"210040502"_s, u"210040503"_s, u"2100402"_s, u"2100406"_s})
        for (const QString& code : purviewCodes(prefix, 12))
            all.append(entry(code));
    for (const DashboardPermissionGroup& g : dashboardPermissionCatalog())
        for (const DashboardPermissionSection& s : g.sections)
            all.append(entry(s.code));
    return all;
}

QList<int> sizesOf(const PurviewCategory& category)
{
    QList<int> sizes;
    for (const PurviewSection& s : category)
        sizes.append(int(s.size()));
    return sizes;
}

QStringList codesOf(const PurviewSection& section)
{
    QStringList codes;
    for (const UserPurviewModel& e : section)
        codes.append(e.MODULECODE());
    return codes;
}

} // namespace

// The categories and their section sizes follow the trade type: service shops have no inventory but
// nine data codes; retail has inventory and no count-based recharge; any other type keeps an empty
// inventory.
TEST(PurviewTree, TheShapeFollowsTheTradeType)
{
    struct Case
    {
        QString tradeType;
        QList<QList<int>> sizes;
    };
    const QList<int> dashboard{8, 4, 4, 4, 4, 3, 3, 7, 10};
    const Case cases[] = {
        {u"1"_s, {{2, 6, 8, 4}, {9}, {3, 3, 2, 0}, {4, 5, 4, 1}, {9}, dashboard}},
        {u"2"_s, {{2, 6, 8, 4}, {8}, {3, 3, 2, 0}, {4, 2, 6}, {4, 5, 4, 1}, {7}, dashboard}},
        {u""_s, {{2, 6, 8, 4}, {9}, {3, 3, 2, 0}, {0, 0, 0}, {4, 5, 4, 1}, {7}, dashboard}},
        {u"3"_s, {{2, 6, 8, 4}, {9}, {3, 3, 2, 0}, {0, 0, 0}, {4, 5, 4, 1}, {7}, dashboard}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tradeType.toStdString());
        const PurviewTree tree = buildPurviewTree(everything(), c.tradeType);
        ASSERT_EQ(tree.size(), c.sizes.size());
        for (int i = 0; i < tree.size(); ++i)
            EXPECT_EQ(sizesOf(tree.at(i)), c.sizes.at(i)) << "category " << i;
        EXPECT_EQ(purviewTitles(c.tradeType).size(), tree.size());
    }
    const PurviewTree service = buildPurviewTree(everything(), u"1"_s);
    EXPECT_TRUE(codesOf(service.at(4).at(0)).contains(u"210040606"_s));
    EXPECT_TRUE(codesOf(service.at(4).at(0)).contains(u"210040609"_s));
    EXPECT_TRUE(codesOf(service.at(1).at(0)).contains(u"210040209"_s));
    const PurviewTree retail = buildPurviewTree(everything(), u"2"_s);
    EXPECT_FALSE(codesOf(retail.at(1).at(0)).contains(u"210040209"_s));
    EXPECT_EQ(codesOf(retail.at(5).at(0)),
              (QStringList{u"210040601"_s, u"210040602"_s, u"210040603"_s, u"210040604"_s, u"210040605"_s,
                           u"210040607"_s, u"210040608"_s}));
    // An empty answer gives the skeleton.
    EXPECT_EQ(purviewCheckedCount(buildPurviewTree({}, u"2"_s)), 0);
    EXPECT_EQ(buildPurviewTree({}, u"1"_s).size(), 6);
}

// The tree keeps its own code order whatever order the server sends; a second entry of one code and
// codes no section has are left out; the tree holds the very entries it was given.
TEST(PurviewTree, TheServersOrderNeverChangesTheTrees)
{
    QList<UserPurviewModel> sent{entry(u"21004010202"_s), entry(u"99999999999"_s), entry(u"21004010201"_s),
                                 entry(u"21004010202"_s, true), entry(u"21004010101"_s)};
    const PurviewTree tree = buildPurviewTree(sent, u"2"_s);
    EXPECT_EQ(codesOf(tree.at(0).at(0)), QStringList{u"21004010101"_s});
    EXPECT_EQ(codesOf(tree.at(0).at(1)), (QStringList{u"21004010201"_s, u"21004010202"_s}));
    EXPECT_FALSE(tree.at(0).at(1).at(1).ISPURVIEW()) << "the first entry of a code wins";
    EXPECT_EQ(purviewSubmitList(tree).size(), 3);
    tree.at(0).at(0).at(0).values().insert(u"ISPURVIEW"_s, true);
    EXPECT_TRUE(sent.at(4).ISPURVIEW()) << "ticking writes into the loaded entry";
}

// A dashboard code is named by its own label in the current language whatever MODULENAME says;
// other entries show MODULENAME; the dashboard sections are titled by their group.
TEST(PurviewTree, DashboardEntriesShowTheirOwnLabels)
{
    const UserPurviewModel sale = entry(u"21004070101"_s, false, u"服务器的名字"_s);
    const UserPurviewModel other = entry(u"21004010101"_s, false, u"收银结帐"_s);
    struct Case
    {
        S::Kind kind;
        QString sale, services, group;
    };
    const Case cases[] = {{S::Kind::Zh, u"销售金额"_s, u"时段使用次数"_s, u"经营总览"_s},
                          {S::Kind::ZhHant, u"銷售金額"_s, u"時段使用次數"_s, u"經營總覽"_s},
                          {S::Kind::En, u"Sales amount"_s, u"Time-based uses"_s, u"Business overview"_s}};
    for (const Case& c : cases) {
        LanguageScope language(c.kind);
        EXPECT_EQ(purviewItemTitle(sale), c.sale);
        EXPECT_EQ(purviewItemTitle(entry(u"21004070910"_s, false, u"x"_s)), c.services);
        EXPECT_EQ(purviewItemTitle(other), u"收银结帐"_s);
        EXPECT_EQ(purviewSectionTitle(6, 0, u"2"_s), c.group);
        EXPECT_EQ(purviewSectionTitle(5, 0, u"1"_s), c.group);
    }
    EXPECT_EQ(dashboardPurviewLabel(u"dashboardPermissionNoSuchKey"_s), u""_s);
    EXPECT_EQ(purviewSectionTitle(6, 9, u"2"_s), u""_s);
}

// Index 3 is Reports for service shops and Inventory otherwise; the single sections have no title.
TEST(PurviewTree, SectionTitlesFollowTheCategoryIndexAndTradeType)
{
    struct Case
    {
        int category, section;
        QString tradeType, title;
    };
    const Case cases[] = {
        {0, 0, u"2"_s, u"收银操作"_s}, {0, 3, u"2"_s, u"微商城"_s}, {1, 0, u"2"_s, u""_s},
        {2, 2, u"1"_s, u"售后服务"_s}, {2, 3, u"1"_s, u""_s},       {3, 0, u"1"_s, u"会员统计"_s},
        {3, 0, u"2"_s, u"仓储管理"_s}, {3, 3, u"2"_s, u""_s},       {4, 3, u"2"_s, u"员工业绩"_s},
        {4, 0, u"1"_s, u""_s},         {5, 0, u"2"_s, u""_s},
    };
    for (const Case& c : cases)
        EXPECT_EQ(purviewSectionTitle(c.category, c.section, c.tradeType), c.title)
            << c.category << "/" << c.section << " for " << c.tradeType.toStdString();
}

// {"IsPurview": 1 or 0, "FunID": …} per entry in tree order, FunID only where the entry has one;
// the hidden micro-mall entries are counted and sent.
TEST(PurviewTree, TheSubmitListSendsIntegersAndTheHiddenSection)
{
    UserPurviewModel noFun(JsonMap{{u"MODULECODE"_s, u"21004010101"_s}, {u"ISPURVIEW"_s, u"1"_s}});
    UserPurviewModel nullFun(
        JsonMap{{u"MODULECODE"_s, u"21004010102"_s}, {u"ISPURVIEW"_s, false}, {u"FUNID"_s, Json()}});
    const PurviewTree tree =
        buildPurviewTree({entry(u"21004010401"_s, true), nullFun, noFun, entry(u"210040201"_s)}, u"2"_s);
    const JsonList list = purviewSubmitList(tree);
    ASSERT_EQ(list.size(), 4);
    EXPECT_EQ(
        Json(list).encodeText(),
        uR"([{"IsPurview":1},{"IsPurview":0},{"IsPurview":1,"FunID":"F21004010401"},{"IsPurview":0,"FunID":"F210040201"}])"_s);
    EXPECT_TRUE(purviewSectionHidden(0, 3));
    EXPECT_EQ(purviewMenuBadge(tree, 0), 2) << "the hidden section counts";
    EXPECT_EQ(purviewCheckedCount(tree), 2);
    purviewSelectAll(tree);
    EXPECT_EQ(purviewCheckedCount(tree), 4);
    EXPECT_EQ(purviewMenuBadge(tree, 9), 0);
}

// A copy shares nothing: ticking it leaves the original as it was.
TEST(PurviewTree, ACopyIsEditedApart)
{
    const PurviewTree original = buildPurviewTree({entry(u"21004010101"_s), entry(u"21004010102"_s)}, u"2"_s);
    const PurviewTree copy = purviewTreeCopy(original);
    purviewSelectAll(copy);
    EXPECT_EQ(purviewCheckedCount(copy), 2);
    EXPECT_EQ(purviewCheckedCount(original), 0);
}

TEST(PurviewTree, TheCountTextIsLocalised)
{
    const std::pair<S::Kind, QString> cases[] = {
        {S::Kind::Zh, u"已选3项"_s}, {S::Kind::ZhHant, u"已選取3項"_s}, {S::Kind::En, u"3 selected"_s}};
    for (const auto& [kind, text] : cases) {
        LanguageScope language(kind);
        EXPECT_EQ(purviewSelectedCountText(3), text);
    }
}
