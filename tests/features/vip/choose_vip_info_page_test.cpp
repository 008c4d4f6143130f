#include "features/vip/choose_vip_info_page.h"

#include "core/session/session.h"
#include "core/ui/form/form_rows.h"
#include "core/ui/search_bar.h"
#include "server/goods_query.h"
#include "core/ui/nav/route_view.h"
#include "support/look_scope.h"
#include "support/loopback_fixture.h"
#include "support/nav_harness.h"
#include "support/shots.h"

#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A tap on the barrier beside the dialog: the picker goes without a choice.
void tapOutside(const NavHarness& nav)
{
    auto* view = qobject_cast<RouteView*>(nav.navigator->top()->view());
    ASSERT_NE(view, nullptr);
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(3, 3));
}

constexpr int kBound = 5000;
const QString kListCode = u"210020104_1_2"_s;

JsonMap member(const QString& id, const QString& name, std::initializer_list<JsonMap::Entry> extra = {})
{
    JsonMap m{{u"ID"_s, id}, {u"NAME"_s, name}, {u"CODE"_s, u"C"_s + id}, {u"MOBILENODISPLAY"_s, u"138****"_s + id}};
    for (const auto& e : extra)
        m.insert(e.first, e.second);
    return m;
}

// The picker presented as checkout presents it, over a member list that pages by 20 and filters
// by "Name".
class ChooseVipInfoPageTest : public LoopbackTest
{
protected:
    void SetUp() override
    {
        LoopbackTest::SetUp();
        Session::instance().beginLogin(LoginModel(JsonMap{{u"ShopID"_s, u"900101"_s}}), u"sid"_s);
        server.on(kListCode, [this](const LoopbackRequest& r) {
            JsonList rows;
            for (const Json& m : members)
                if (r.param(u"Name"_s).isEmpty() || J::str(m.mapValue().value(u"NAME"_s)).contains(r.param(u"Name"_s)))
                    rows.append(m);
            return LoopbackReply::ok(GoodsQuery::page(rows, r.param(u"PN"_s).toLongLong(), 20));
        });
    }
    void TearDown() override
    {
        nav.reset();
        LoopbackTest::TearDown();
    }
    void open(QSize size = QSize(900, 700))
    {
        nav.reset(); // one root navigator at a time
        nav = std::make_unique<NavHarness>(size);
        nav->setRoot(u"GoodsSalePage"_s);
        task.emplace(AppNavigator::pushAdaptive(new ChooseVipInfoPage, PresentKind::dialog));
        NavHarness::settle();
    }
    ChooseVipInfoPage* page() const { return nav->window->findChild<ChooseVipInfoPage*>(); }
    QList<FormSelectRow*> rows() const
    {
        QList<FormSelectRow*> out;
        if (!page())
            return out;
        for (FormSelectRow* r : page()->findChildren<FormSelectRow*>())
            if (r->objectName().startsWith(u"vip-list-row-"_s) && r->isVisibleTo(page()))
                out << r;
        return out;
    }
    FormSelectRow* row(const QString& id) const
    {
        return page() ? page()->findChild<FormSelectRow*>(u"vip-list-row-"_s + id) : nullptr;
    }
    bool waitForRows(int n)
    {
        return QTest::qWaitFor([&] { return rows().size() == n; }, kBound);
    }
    bool waitForRequests(int n)
    {
        return QTest::qWaitFor([&] { return server.requestsFor(kListCode).size() >= n; }, kBound);
    }
    void submit(const QString& text)
    {
        auto* field = page()->findChild<LegacySearchBar*>(u"vip-list-search"_s)->field();
        field->setFocus();
        field->setText(text);
        QTest::keyClick(field, Qt::Key_Return);
    }

    JsonList members = {Json(member(u"1"_s, u"张晓明"_s, {{u"OPENID"_s, u"ox1"_s}, {u"MONEY"_s, 520.5}})),
                        Json(member(u"2"_s, u"李丽"_s)), Json(member(u"3"_s, u"王强"_s))};
    std::unique_ptr<NavHarness> nav;
    std::optional<QCoro::Task<PageResultValue>> task;
};

} // namespace

TEST_F(ChooseVipInfoPageTest, OpensWithAllMembersOfTheShopFromPageOne)
{
    open();
    ASSERT_TRUE(waitForRows(3));
    const QList<LoopbackRequest> sent = server.requestsFor(kListCode);
    ASSERT_EQ(sent.size(), 1) << "one load on the first appearance";
    EXPECT_EQ(sent.at(0).param(u"Name"_s), u""_s);
    EXPECT_EQ(sent.at(0).param(u"ShopId"_s), u"900101"_s);
    EXPECT_EQ(sent.at(0).param(u"PN"_s), u"1"_s);
    EXPECT_EQ(rows().at(0)->labelView()->text(), u"张晓明"_s);
}

TEST_F(ChooseVipInfoPageTest, ATapPopsExactlyThatMember)
{
    open();
    ASSERT_TRUE(waitForRows(3));
    QTest::mouseClick(row(u"2"_s), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return task->isReady(); }, kBound));
    const PageResultValue picked = QCoro::waitFor(*task);
    ASSERT_TRUE(picked.canConvert<VipInfoModel>());
    const VipInfoModel vip = picked.value<VipInfoModel>();
    EXPECT_EQ(vip.ID(), u"2"_s);
    EXPECT_EQ(vip.NAME(), u"李丽"_s);
    EXPECT_EQ(vip.CODE(), u"C2"_s) << "the whole record of the list, not a summary";
    NavHarness::settle();
    EXPECT_EQ(nav->names(), QStringList{u"GoodsSalePage"_s});
}

TEST_F(ChooseVipInfoPageTest, ClosingWithoutATapPopsNothing)
{
    open();
    ASSERT_TRUE(waitForRows(3));
    tapOutside(*nav);
    ASSERT_TRUE(QTest::qWaitFor([&] { return task->isReady(); }, kBound));
    EXPECT_FALSE(QCoro::waitFor(*task).isValid());
    EXPECT_EQ(nav->names(), QStringList{u"GoodsSalePage"_s});
}

TEST_F(ChooseVipInfoPageTest, SearchingAndClearingReloadFromPageOne)
{
    open();
    ASSERT_TRUE(waitForRows(3));
    submit(u"李"_s);
    ASSERT_TRUE(waitForRows(1));
    EXPECT_EQ(server.requestsFor(kListCode).last().param(u"Name"_s), u"李"_s);
    EXPECT_EQ(server.requestsFor(kListCode).last().param(u"PN"_s), u"1"_s);

    page()->findChild<LegacySearchBar*>(u"vip-list-search"_s)->field()->clear();
    ASSERT_TRUE(waitForRows(3)) << "emptying the field shows every member again";
    EXPECT_EQ(server.requestsFor(kListCode).last().param(u"Name"_s), u""_s);
    EXPECT_EQ(server.requestsFor(kListCode).size(), 3);
}

TEST_F(ChooseVipInfoPageTest, ScrollingToTheEndLoadsTheNextPage)
{
    members.clear();
    for (int i = 1; i <= 25; ++i)
        members.append(Json(member(QString::number(i), u"会员"_s + QString::number(i))));
    open(QSize(900, 500));
    ASSERT_TRUE(waitForRows(20));
    auto* list = page()->findChild<QScrollArea*>(u"vip-info-list"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->verticalScrollBar()->maximum() > 0; }, kBound));
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
    ASSERT_TRUE(waitForRows(25));
    EXPECT_EQ(server.requestsFor(kListCode).last().param(u"PN"_s), u"2"_s);
    EXPECT_EQ(server.requestsFor(kListCode).last().param(u"Name"_s), u""_s);
}

TEST_F(ChooseVipInfoPageTest, RowsShowContactSourceAndWholeUnitBadges)
{
    struct Case
    {
        const char* name;
        JsonMap record;
        QString detail; // English
    };
    const Case cases[] = {
        {"no OPENID: added by hand; fractions give no badge",
         member(u"a"_s, u"A"_s, {{u"INTEGRAL"_s, 0.4}, {u"MONEY"_s, u"0.99"_s}}), u"138****a · Ca\nManually added"_s},
        {"a null OPENID is no OPENID", member(u"b"_s, u"B"_s, {{u"OPENID"_s, nullptr}}),
         u"138****b · Cb\nManually added"_s},
        {"an empty OPENID still came through WeChat", member(u"c"_s, u"C"_s, {{u"OPENID"_s, u""_s}}),
         u"138****c · Cc\nWeChat member"_s},
        {"points, balance and a lost card",
         member(u"d"_s, u"D"_s, {{u"INTEGRAL"_s, 12}, {u"MONEY"_s, u"3.5"_s}, {u"STATUS"_s, 2}}),
         u"138****d · Cd\nManually added · Points · Balance · Blocked"_s},
        {"no phone and no card: the source alone",
         JsonMap{{u"ID"_s, u"e"_s}, {u"NAME"_s, u"E"_s}, {u"OPENID"_s, u"x"_s}}, u"WeChat member"_s},
    };
    members.clear();
    for (const Case& c : cases)
        members.append(Json(c.record));
    LanguageScope language(S::Kind::En);
    open();
    ASSERT_TRUE(waitForRows(int(std::size(cases))));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FormSelectRow* r = row(J::str(c.record.value(u"ID"_s)));
        ASSERT_TRUE(r);
        EXPECT_EQ(r->value(), c.detail);
    }
}

TEST_F(ChooseVipInfoPageTest, AnEmptyAnswerShowsTheEmptyView)
{
    members.clear();
    LanguageScope language(S::Kind::ZhHant);
    open();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            auto* empty = page()->findChild<QWidget*>(u"vip-list-empty"_s);
            return empty && empty->isVisibleTo(page());
        },
        kBound));
    EXPECT_TRUE(rows().isEmpty());
    bool found = false;
    for (QLabel* l : page()->findChild<QWidget*>(u"vip-list-empty"_s)->findChildren<QLabel*>())
        found = found || l->text() == u"找不到相關會員資料"_s;
    EXPECT_TRUE(found);
}

TEST_F(ChooseVipInfoPageTest, Screenshots)
{
    if (qEnvironmentVariable("TESSARO_SHOTS").isEmpty())
        GTEST_SKIP() << "pictures only when TESSARO_SHOTS names a folder";
    members.append(Json(member(u"4"_s, u"赵敏"_s, {{u"INTEGRAL"_s, 35}, {u"STATUS"_s, 2}})));
    for (UiStyle style : {UiStyle::classic, UiStyle::modern}) {
        LookScope look(style);
        for (S::Kind kind : {S::Kind::Zh, S::Kind::ZhHant, S::Kind::En}) {
            LanguageScope language(kind);
            open();
            ASSERT_TRUE(waitForRows(4));
            NavHarness::settle();
            EXPECT_TRUE(saveShot(nav->window->grab(), u"choose_vip_info_"_s + QString::fromLatin1(lookName(style))
                                                          + u"_"_s + QString::number(int(kind))));
            nav.reset();
        }
    }
}

TEST_F(ChooseVipInfoPageTest, TheKeyboardPicksTheFocusedRow)
{
    open();
    ASSERT_TRUE(waitForRows(3));
    FormSelectRow* target = row(u"3"_s);
    EXPECT_TRUE(target->focusPolicy() & Qt::TabFocus) << "Tab reaches the rows";
    target->setFocus(Qt::TabFocusReason);
    QTest::keyClick(target, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return task->isReady(); }, kBound));
    EXPECT_EQ(QCoro::waitFor(*task).value<VipInfoModel>().ID(), u"3"_s);
}
