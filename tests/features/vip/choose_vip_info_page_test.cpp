/*
 * Runs the member picker against a loopback server: a test shapes the server's answers, presents
 * the page through a navigation harness, works its widgets, then checks the requests sent, the
 * rows shown and the value the page's task yields. The server handlers read the fixture's member
 * list and delays when a request arrives, so a test can change them between two steps. open() has
 * to run before the helpers that look into the window, because they go through the harness it
 * creates. Where a test must show that nothing more was sent or changed, it first drains the
 * pending answers with a sentinel call.
 */
#include "features/vip/choose_vip_info_page.h"

#include "core/net/api.h"
#include "core/session/purview.h"
#include "core/session/session.h"
#include "core/ui/controls/filter_chip.h"
#include "core/ui/controls/search_bar.h"
#include "core/ui/nav/navigator.h"
#include "core/ui/nav/route_view.h"
#include "features/vip/vip_filter_panel.h"
#include "features/vip/vip_list_cell.h"
#include "features/vip/vip_list_page_mixin.h"
#include "features/vip/vip_list_view.h"
#include "server/goods_query.h"
#include "support/await_task.h"
#include "support/language_scope.h"
#include "support/look_scope.h"
#include "support/loopback_fixture.h"
#include "support/nav_harness.h"
#include "support/shots.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Upper limit in milliseconds for one qWaitFor(). A wait ends as soon as its condition holds, so
// the full time is spent only when a test fails.
constexpr int kBound = 5000;
const QString kListCode = u"210020104_1_2"_s;
const QString kOptionsCode = u"210020104_1_1_0"_s;
// A call made by the tests themselves through drainAnswers(), so it never adds to the list
// requests being counted.
const QString kSentinel = u"test_sentinel"_s;

// CODE and the masked phone are derived from the id, so a test can recognise a whole record: id 2
// gives C2 and 138****2. The extra entries go in last, on top of the four basic ones.
JsonMap member(const QString& id, const QString& name, std::initializer_list<JsonMap::Entry> extra = {})
{
    JsonMap m{{u"ID"_s, id}, {u"NAME"_s, name}, {u"CODE"_s, u"C"_s + id}, {u"MOBILENODISPLAY"_s, u"138****"_s + id}};
    for (const auto& e : extra)
        m.insert(e.first, e.second);
    return m;
}

// The picker presented as checkout presents it, over a member list that pages by 20, filters by
// "Name" and answers with "VipCount".
class ChooseVipInfoPageTest : public LoopbackTest
{
protected:
    void SetUp() override
    {
        // The base fixture comes first because the handlers below are registered on its server.
        // The shop id of this login is the one the tests later expect in the requests.
        LoopbackTest::SetUp();
        Session::instance().beginLogin(LoginModel(JsonMap{{u"ShopID"_s, u"900101"_s}}), u"sid"_s);
        // Captures the fixture, not a copy of the list: filling or clearing members after this
        // point still changes the answers.
        server.on(kListCode, [this](const LoopbackRequest& r) {
            JsonList rows;
            // An empty keyword keeps every row; otherwise the name must contain it, so 李 leaves
            // only 李丽 of the three default members.
            for (const Json& m : members)
                if (r.param(u"Name"_s).isEmpty() || J::str(m.mapValue().value(u"NAME"_s)).contains(r.param(u"Name"_s)))
                    rows.append(Json(m.mapValue().deepCopy()));
            // The filter runs before the paging, so the page number counts pages of matches: 57
            // matches make pages of 20, 20 and 17.
            JsonMap data = GoodsQuery::page(rows, r.param(u"PN"_s).toLongLong(), 20);
            // The total follows the keyword's length, so a stale answer would show in the header.
            data.insert(u"VipCount"_s, qint64(members.size() + 100 + r.param(u"Name"_s).size()));
            LoopbackReply reply = LoopbackReply::ok(data);
            // An unset std::function tests false, and the answer then carries no delay.
            if (delay)
                reply.after(delay(r));
            return reply;
        });
        // Each tag record has its part in the panel test: 1 and 3 share the label A, 4 holds an
        // apostrophe and 5 has no label at all.
        server.on(kOptionsCode, [](const LoopbackRequest&) {
            return LoopbackReply::ok(Json::parse(uR"({
                "TagsList": [{"ID": "1", "VIPFLAG": "A"}, {"ID": "2", "VIPFLAG": "B"},
                             {"ID": "3", "VIPFLAG": "A"}, {"ID": "4", "VIPFLAG": "O'Brien"}, {"ID": "5"}],
                "DiscountTypeList": [{"ID": "D1", "DISCOUNTTYPENAME": "金卡九折"}]})"_s)
                                         .value());
        });
        // The delay is read when the call arrives, so a test can raise it just before draining.
        server.on(kSentinel, [this](const LoopbackRequest&) { return LoopbackReply::ok().after(sentinelDelay); });
    }
    void TearDown() override
    {
        // The hooks are static and would outlive the test. The scanner set by the scan test also
        // refers to a local variable that is gone by now.
        VipListPageMixin::scanner = nullptr;
        VipListPageMixin::panel = nullptr;
        // The window and its pages go while the base fixture is still up.
        nav.reset();
        LoopbackTest::TearDown();
    }
    void open(bool multiple = false, QSize size = QSize(900, 700))
    {
        // Assigning alone would construct the new harness while the old one was still alive, so
        // the old one is released first.
        nav.reset(); // one root navigator at a time
        nav = std::make_unique<NavHarness>(size);
        nav->setRoot(u"GoodsSalePage"_s);
        // The task is kept because it delivers what the picker returns. emplace() drops the task
        // of an earlier open(), so a test can open the picker repeatedly.
        task.emplace(AppNavigator::pushAdaptive(new ChooseVipInfoPage(multiple), PresentKind::largeDialog));
        NavHarness::settle();
    }
    // Null once the picker has closed, which the closing tests rely on. The harness itself must
    // exist.
    ChooseVipInfoPage* page() const { return nav->window->findChild<ChooseVipInfoPage*>(); }
    // Gives an empty list while the page or its list view is absent, so a polling wait can call it
    // at any moment after open().
    QList<VipListCell*> rows() const
    {
        QList<VipListCell*> out;
        if (!page())
            return out;
        if (auto* view = page()->findChild<VipListView*>())
            for (VipListCell* c : view->cells())
                out << c;
        return out;
    }
    QStringList rowIds() const
    {
        QStringList ids;
        for (VipListCell* c : rows())
            ids << c->member().ID();
        return ids;
    }
    // Looks the row up afresh by its object name. A reload may replace the cells, so callers
    // should not keep the pointer across one.
    VipListCell* row(const QString& id) const
    {
        return page() ? page()->findChild<VipListCell*>(u"vip-list-row-"_s + id) : nullptr;
    }
    bool waitForRows(int n)
    {
        // Waits for the exact number and returns at once if it is already there. A reload that
        // leaves the number of rows unchanged is therefore not noticed here; use waitForRequests()
        // for that.
        return QTest::qWaitFor([&] { return rows().size() == n; }, kBound);
    }
    bool waitForRequests(int n)
    {
        // Counts from the last clearRequests() and includes the load made on opening, so the first
        // action after open() is request 2.
        return QTest::qWaitFor([&] { return server.requestsFor(kListCode).size() >= n; }, kBound);
    }
    int listRequests() const { return int(server.requestsFor(kListCode).size()); }
    // Needs at least one recorded list request, since last() must not be called on an empty list.
    LoopbackRequest lastList() const { return server.requestsFor(kListCode).last(); }
    QLineEdit* field() const { return page()->findChild<LegacySearchBar*>(u"vip-list-search"_s)->field(); }
    // Return is what applies the keyword. Setting the text alone leaves it typed but not
    // submitted, a difference the search test depends on.
    void submit(const QString& text)
    {
        field()->setFocus();
        field()->setText(text);
        QTest::keyClick(field(), Qt::Key_Return);
    }
    void click(const QString& name)
    {
        // Searches the whole window, as the filter panel is not part of the picker page. A missing
        // widget fails the assertion and leaves this helper, but the calling test runs on.
        QWidget* w = nav->window->findChild<QWidget*>(name);
        ASSERT_TRUE(w) << name.toStdString();
        QTest::mouseClick(w, Qt::LeftButton);
    }
    // Waits until every answer sent so far has arrived: the sentinel answers after all of them.
    void drainAnswers()
    {
        // This holds only while sentinelDelay is longer than the delay of any list answer still
        // pending. Tests that delay answers raise it first: 400 against 150, and 300 against 100.
        awaitTask(Api::call(kSentinel));
        NavHarness::settle();
    }
    QString header() const
    {
        // A missing label and a hidden one both read as an empty string, which is how single
        // choice is checked.
        auto* l = page()->findChild<QLabel*>(u"vip-choose-count"_s);
        return l && l->isVisibleTo(page()) ? l->text() : QString();
    }

    JsonList members = {Json(member(u"1"_s, u"张晓明"_s, {{u"OPENID"_s, u"ox1"_s}, {u"MONEY"_s, 520.5}})),
                        Json(member(u"2"_s, u"李丽"_s)), Json(member(u"3"_s, u"王强"_s))};
    // Chooses the delay from the request itself, so answers can be made to overtake one another.
    std::function<int(const LoopbackRequest&)> delay;
    int sentinelDelay = 0;
    std::unique_ptr<NavHarness> nav;
    // Becomes ready when the picker closes: with a member, with a list of members, or with an
    // invalid value if it was dismissed.
    std::optional<QCoro::Task<PageResultValue>> task;
};

// A tap on the barrier beside the dialog: the picker goes without a choice.
void tapOutside(const NavHarness& nav)
{
    // The click goes to the view of the top route, close to its corner, where the dialog does not
    // reach.
    auto* view = qobject_cast<RouteView*>(nav.navigator->top()->view());
    ASSERT_NE(view, nullptr);
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(3, 3));
}

void fillMembers(JsonList& members, int count)
{
    // Replaces the default members by ids 1 to count. All the names share the prefix 会员, so
    // searching for it matches the whole list.
    members.clear();
    for (int i = 1; i <= count; ++i)
        members.append(Json(member(QString::number(i), u"会员"_s + QString::number(i))));
}

} // namespace

TEST_F(ChooseVipInfoPageTest, OpensWithAllMembersOfTheShopFromPageOne)
{
    open();
    ASSERT_TRUE(waitForRows(3));
    const QList<LoopbackRequest> sent = server.requestsFor(kListCode);
    ASSERT_EQ(sent.size(), 1) << "one load on the first appearance";
    // Presence is checked apart from the values because some parameters, such as Name, are
    // expected to be sent although they are empty.
    for (const QString& key : {u"Name"_s, u"ShopId"_s, u"VipFlag"_s, u"DiscountTypeName"_s, u"birthday"_s,
                               u"PayCount"_s, u"LossVip"_s, u"wxVip"_s, u"PN"_s, u"Status"_s})
        EXPECT_TRUE(sent.at(0).hasParam(key)) << key.toStdString();
    EXPECT_EQ(sent.at(0).param(u"Name"_s), u""_s);
    EXPECT_EQ(sent.at(0).param(u"ShopId"_s), u"900101"_s);
    EXPECT_EQ(sent.at(0).param(u"PN"_s), u"1"_s);
    EXPECT_EQ(sent.at(0).param(u"Status"_s), u"-1"_s);
    EXPECT_EQ(rowIds(), (QStringList{u"1"_s, u"2"_s, u"3"_s}));
}

TEST_F(ChooseVipInfoPageTest, SingleChoiceATapPopsExactlyThatMember)
{
    open();
    ASSERT_TRUE(waitForRows(3));
    EXPECT_EQ(header(), QString()) << "no header in single choice";
    EXPECT_EQ(page()->findChild<QWidget*>(u"vip-choose-confirm"_s), nullptr);
    EXPECT_EQ(page()->findChild<QCheckBox*>(), nullptr);
    QTest::mouseClick(row(u"2"_s), Qt::LeftButton);
    // QCoro::waitFor() spins the event loop with no time limit, so the bounded wait comes first
    // and turns a picker that never closes into a failure.
    ASSERT_TRUE(QTest::qWaitFor([&] { return task->isReady(); }, kBound));
    const PageResultValue picked = QCoro::waitFor(*task);
    ASSERT_TRUE(picked.canConvert<VipInfoModel>());
    const VipInfoModel vip = picked.value<VipInfoModel>();
    EXPECT_EQ(vip.ID(), u"2"_s);
    EXPECT_EQ(vip.CODE(), u"C2"_s) << "the whole record of the list, not a summary";
    NavHarness::settle();
    // Only the root is left, so the choice closed the dialog and pushed nothing else.
    EXPECT_EQ(nav->names(), QStringList{u"GoodsSalePage"_s});
}

TEST_F(ChooseVipInfoPageTest, ClosingWithoutATapPopsNothing)
{
    open();
    ASSERT_TRUE(waitForRows(3));
    tapOutside(*nav);
    ASSERT_TRUE(QTest::qWaitFor([&] { return task->isReady(); }, kBound));
    // Dismissing yields an invalid value. This differs from confirming without ticks in multiple
    // choice, which yields a valid empty list.
    EXPECT_FALSE(QCoro::waitFor(*task).isValid());
}

TEST_F(ChooseVipInfoPageTest, TheSearchFieldReloadsOnlyWhenTheKeywordChanges)
{
    open();
    ASSERT_TRUE(waitForRows(3));
    submit(u"李"_s);
    ASSERT_TRUE(waitForRows(1));
    EXPECT_EQ(lastList().param(u"Name"_s), u"李"_s);
    EXPECT_EQ(lastList().param(u"PN"_s), u"1"_s);

    // No Return is needed here: emptying the field while 李 is applied reloads by itself. That
    // makes three requests: opening, search, clear.
    field()->clear();
    ASSERT_TRUE(waitForRows(3)) << "clearing an applied keyword shows every member again";
    EXPECT_EQ(lastList().param(u"Name"_s), u""_s);
    EXPECT_EQ(listRequests(), 3);

    // Typed but never submitted, then emptied: the applied keyword is already empty.
    field()->setText(u"王"_s);
    field()->clear();
    // No change is expected, so there is no condition to wait for. Draining gives an unwanted
    // request the time to show up before the count is read.
    drainAnswers();
    EXPECT_EQ(listRequests(), 3) << "nothing to undo, nothing reloaded";

    // Typed without Enter, then a chip: the chip's request searches with it.
    field()->setText(u"张"_s);
    click(u"vip-quick-3"_s);
    ASSERT_TRUE(waitForRequests(4));
    EXPECT_EQ(lastList().param(u"Name"_s), u"张"_s);
    EXPECT_EQ(lastList().param(u"PayCount"_s), u"100"_s);
}

TEST_F(ChooseVipInfoPageTest, QuickChipsSendTheirOneConditionAndNeverCombine)
{
    // taps lists the chip numbers in the order they are pressed; the strings are the parameters
    // expected in the last request. A condition that is not set travels as an empty VipFlag or as
    // -1 in the others.
    struct Case
    {
        const char* name;
        QStringList taps;
        QString vipFlag;
        QString birthday, payCount, lossVip;
        int selected; // the chip shown selected, -1 none
    };
    const Case cases[] = {
        {"debt", {u"1"_s}, u"'欠款会员'"_s, u"-1"_s, u"-1"_s, u"-1"_s, 1},
        {"debt again clears it", {u"1"_s, u"1"_s}, u""_s, u"-1"_s, u"-1"_s, u"-1"_s, -1},
        {"valued after birthday", {u"0"_s, u"3"_s}, u""_s, u"-1"_s, u"100"_s, u"-1"_s, 3},
        {"inactive", {u"2"_s}, u""_s, u"-1"_s, u"-1"_s, u"30"_s, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The count has to start from zero for each case, since the wait below expects the opening
        // load plus one request per tap.
        server.clearRequests();
        open();
        ASSERT_TRUE(waitForRows(3));
        for (const QString& t : c.taps)
            click(u"vip-quick-"_s + t);
        // Two taps make three requests: the second tap reloads as well, whether it clears the chip
        // or moves to another one.
        ASSERT_TRUE(waitForRequests(1 + int(c.taps.size())));
        const LoopbackRequest r = lastList();
        EXPECT_EQ(r.param(u"VipFlag"_s), c.vipFlag);
        EXPECT_EQ(r.param(u"birthday"_s), c.birthday);
        EXPECT_EQ(r.param(u"PayCount"_s), c.payCount);
        EXPECT_EQ(r.param(u"LossVip"_s), c.lossVip);
        EXPECT_EQ(r.param(u"wxVip"_s), u"-1"_s);
        EXPECT_EQ(r.param(u"DiscountTypeName"_s), u""_s);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(page()->findChild<FilterChip*>(u"vip-quick-"_s + QString::number(i))->isChecked(),
                      i == c.selected)
                << i;
        EXPECT_EQ(page()->findChild<QWidget*>(u"vip-quick-all"_s), nullptr) << "the picker has no All chip";
        if (c.selected == 1) {
            QLabel* value = nullptr;
            // The reload may still be replacing the rows, so row and label are looked up on every
            // poll and the pointer comes from the row present at the end.
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return row(u"2"_s) && (value = row(u"2"_s)->findChild<QLabel*>(u"vipCellTrailingQuick"_s)); },
                kBound));
            NavHarness::settle();
            // Member 2 has no amount in its record, yet the row shows a zero with two decimals and
            // not a blank.
            EXPECT_EQ(value->text(), u"0.00"_s);
            // What is painted: the application sheet, once in force, gives labels its own palette.
            const QImage shot = value->grab().toImage();
            // The comparison is exact, so blended edge pixels do not count; one pixel fully
            // covered by the primary colour is enough.
            const QRgb primary = AppTheme::of(value).scheme.primary.rgb();
            bool painted = false;
            for (int y = 0; y < shot.height() && !painted; ++y)
                for (int x = 0; x < shot.width() && !painted; ++x)
                    painted = shot.pixelColor(x, y).rgb() == primary;
            EXPECT_TRUE(painted) << "the value stands out in the list as it does alone";
        }
    }
}

TEST_F(ChooseVipInfoPageTest, ThePanelOpensEmptySendsQuotedNamesOnceAndConfirmClears)
{
    // The window width alone decides the frame: 1300 gives the panel at the side, 500 the sheet at
    // the bottom. The steps are the same for both.
    for (const auto& [size, frame] :
         {std::pair{QSize(1300, 800), RouteFrame::side}, std::pair{QSize(500, 800), RouteFrame::sheet}}) {
        SCOPED_TRACE(frame == RouteFrame::side ? "right-hand panel" : "bottom sheet");
        server.clearRequests();
        open(false, size);
        ASSERT_TRUE(waitForRows(3));
        // A chip is put in force first, so that the test can see the panel's confirmation replace
        // it.
        click(u"vip-quick-1"_s);
        ASSERT_TRUE(waitForRequests(2));

        click(u"vip-filter-image"_s);
        ASSERT_TRUE(QTest::qWaitFor([&] { return nav->window->findChild<VipFilterPanel*>() != nullptr; }, kBound));
        EXPECT_EQ(nav->navigator->top()->frame(), frame);
        // The tag chips are built from the answer to the options request, which comes after the
        // panel itself, so the first chip has its own wait.
        ASSERT_TRUE(QTest::qWaitFor([&] { return nav->window->findChild<QWidget*>(u"vip-filter-1-id:1"_s); }, kBound));
        EXPECT_EQ(server.requestsFor(kOptionsCode).last().param(u"ShopID"_s), u"900101"_s);
        EXPECT_EQ(nav->window->findChild<QWidget*>(u"vip-filter-1-id:4"_s), nullptr)
            << "a quoted name cannot hold O'Brien";
        EXPECT_EQ(nav->window->findChild<QWidget*>(u"vip-filter-1-id:5"_s), nullptr) << "a record without a tag name";
        click(u"vip-filter-1-id:1"_s);
        click(u"vip-filter-1-id:2"_s);
        click(u"vip-filter-1-id:3"_s); // the same label as id:1
        click(u"vip-filter-3-option-1"_s);
        click(u"vip-filter-confirm"_s);
        ASSERT_TRUE(waitForRequests(3));
        // The chips 1, 2 and 3 carry A, B and A. The label is sent once, each name is quoted, and
        // a comma follows the last name too.
        EXPECT_EQ(lastList().param(u"VipFlag"_s), u"'A','B',"_s);
        EXPECT_EQ(lastList().param(u"birthday"_s), u"1"_s);
        EXPECT_FALSE(page()->findChild<FilterChip*>(u"vip-quick-1"_s)->isChecked()) << "the panel drops the chip";

        // Reopened: nothing shown selected although conditions are in force; Cancel keeps them.
        click(u"vip-filter-image"_s);
        ASSERT_TRUE(QTest::qWaitFor([&] { return nav->window->findChild<QWidget*>(u"vip-filter-1-id:1"_s); }, kBound));
        for (FilterChip* chip : nav->window->findChild<VipFilterPanel*>()->findChildren<FilterChip*>())
            EXPECT_FALSE(chip->isChecked()) << chip->objectName().toStdString();
        click(u"vip-filter-cancel"_s);
        drainAnswers();
        EXPECT_EQ(listRequests(), 3) << "Cancel changes nothing";

        click(u"vip-filter-image"_s);
        // Waiting for the panel is enough here, because confirming an empty selection does not
        // need the tag chips.
        ASSERT_TRUE(QTest::qWaitFor([&] { return nav->window->findChild<VipFilterPanel*>() != nullptr; }, kBound));
        click(u"vip-filter-confirm"_s);
        ASSERT_TRUE(waitForRequests(4));
        EXPECT_EQ(lastList().param(u"VipFlag"_s), u""_s) << "an empty panel clears every condition";
        EXPECT_EQ(lastList().param(u"birthday"_s), u"-1"_s);
        nav.reset();
    }
}

TEST_F(ChooseVipInfoPageTest, ResetEmptiesThePanelAndRebuildsItsChips)
{
    open(false, QSize(1300, 800));
    ASSERT_TRUE(waitForRows(3));
    click(u"vip-filter-image"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return nav->window->findChild<QWidget*>(u"vip-filter-2-id:D1"_s); }, kBound));
    click(u"vip-filter-2-id:D1"_s);
    click(u"vip-filter-0-option-0"_s);
    auto* panel = nav->window->findChild<VipFilterPanel*>();
    EXPECT_EQ(panel->selection().discountTypeName, u"'金卡九折',"_s);
    // Option 0 is a real choice with the value 0; a group without a choice reads -1, as the check
    // after the reset shows.
    EXPECT_EQ(panel->selection().wxVip, 0);
    click(u"vip-filter-0-option-1"_s);
    EXPECT_EQ(panel->selection().wxVip, 1) << "one choice per group";
    click(u"vip-filter-reset"_s);
    NavHarness::settle();
    EXPECT_EQ(panel->selection().wxVip, -1);
    EXPECT_EQ(panel->selection().discountTypeName, u""_s);
    // The last number in this name is the count of resets, so group 0 is found under 0-1 after the
    // first one.
    EXPECT_TRUE(panel->findChild<QWidget*>(u"vip-filter-0-1"_s)) << "the wraps carry the reset count";
    // The chip is looked up again after the reset because the earlier one was rebuilt. The panel
    // pointer itself stays good.
    EXPECT_FALSE(panel->findChild<FilterChip*>(u"vip-filter-2-id:D1"_s)->isChecked());
    click(u"vip-filter-confirm"_s);
    ASSERT_TRUE(waitForRequests(2));
    EXPECT_EQ(lastList().param(u"wxVip"_s), u"-1"_s);
}

TEST_F(ChooseVipInfoPageTest, AScanSearchesWithItsCodeAndACancelledOneSendsNothing)
{
    std::optional<QString> code;
    // The lambda reads code at the moment of each scan. It starts without a value, which stands
    // for a cancelled scan, and is given one later.
    VipListPageMixin::scanner = [&code](QWidget*) -> QCoro::Task<std::optional<QString>> { co_return code; };
    open();
    ASSERT_TRUE(waitForRows(3));
    click(u"vip-scan-action"_s);
    drainAnswers();
    EXPECT_EQ(listRequests(), 1) << "a cancelled scan";
    EXPECT_EQ(field()->text(), u""_s);

    code = u"王"_s;
    click(u"vip-scan-action"_s);
    ASSERT_TRUE(waitForRows(1));
    EXPECT_EQ(lastList().param(u"Name"_s), u"王"_s);
    EXPECT_EQ(field()->text(), u"王"_s);
}

TEST_F(ChooseVipInfoPageTest, MultipleChoiceTicksLoadedRowsAndCountsThem)
{
    // With 57 members the header total is 57 + 100 = 157, the matches are 57, and the first page
    // holds 20.
    fillMembers(members, 57);
    LanguageScope language(S::Kind::Zh);
    open(true, QSize(900, 600));
    ASSERT_TRUE(waitForRows(20));
    EXPECT_EQ(header(), u"会员总数157，共筛选57，已选0"_s);

    click(u"vip-choose-all"_s);
    EXPECT_EQ(header(), u"会员总数157，共筛选57，已选20"_s);
    for (VipListCell* c : rows())
        EXPECT_TRUE(c->findChild<QCheckBox*>()->isChecked());

    auto* view = page()->findChild<VipListView*>();
    // The scroll range exists only once the rows are laid out. While the maximum is still 0,
    // scrolling to it would move nothing and load no page.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->verticalScrollBar()->maximum() > 0; }, kBound))
        << view->height() << " " << view->widget()->height();
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
    ASSERT_TRUE(waitForRows(40));
    // Choosing all stays in force as a flag, so the 20 rows of page two count at once: 20 + 20 =
    // 40.
    EXPECT_EQ(header(), u"会员总数157，共筛选57，已选40"_s) << "the next page arrives ticked";
    EXPECT_EQ(view->builtCount(), 40) << "the first page's rows stay";

    click(u"vip-list-select-7"_s);
    EXPECT_EQ(header(), u"会员总数157，共筛选57，已选39"_s);
    EXPECT_TRUE(page()->findChild<QCheckBox*>(u"vip-choose-all"_s)->isChecked()) << "the flag is the user's";

    click(u"vip-choose-confirm-button"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return task->isReady(); }, kBound));
    const auto chosen = QCoro::waitFor(*task).value<QList<VipInfoModel>>();
    ASSERT_EQ(chosen.size(), 39);
    EXPECT_EQ(chosen.first().ID(), u"1"_s) << "in list order";
    for (const VipInfoModel& m : chosen) {
        EXPECT_NE(m.ID(), u"7"_s);
        // The tick is also stored in the returned record under isChoose.
        EXPECT_TRUE(J::boolean(m.raw(u"isChoose"_s)));
    }
}

TEST_F(ChooseVipInfoPageTest, AnyReloadClearsTheTicks)
{
    fillMembers(members, 30);
    LanguageScope language(S::Kind::En);
    // The actions are functions so that they look up their widgets when they run, after open() has
    // built the page for that case.
    const std::pair<const char*, std::function<void()>> reloads[] = {
        {"search", [this] { submit(u"会员"_s); }},
        {"quick chip", [this] { click(u"vip-quick-0"_s); }},
        {"pull at the top",
         [this] {
             auto* view = page()->findChild<VipListView*>();
             // An angle delta of 120 is one wheel notch upwards. The list already stands at its
             // top, so the notch acts as a pull and not as a scroll.
             QWheelEvent pull(QPointF(20, 20), view->mapToGlobal(QPointF(20, 20)), {}, QPoint(0, 120), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
             QCoreApplication::sendEvent(view->viewport(), &pull);
         }},
    };
    for (const auto& [name, reload] : reloads) {
        SCOPED_TRACE(name);
        server.clearRequests();
        open(true);
        ASSERT_TRUE(waitForRows(20));
        click(u"vip-list-select-2"_s);
        click(u"vip-list-select-3"_s);
        EXPECT_EQ(header(), u"Total members: 130; matches: 30; selected: 2"_s);
        reload();
        ASSERT_TRUE(waitForRequests(2));
        // Only the end of the header is compared, since the total differs by case: the search with
        // its two characters makes it 30 + 100 + 2 = 132, the other reloads leave 130.
        ASSERT_TRUE(QTest::qWaitFor([&] { return header().endsWith(u"selected: 0"_s); }, kBound));
        EXPECT_FALSE(page()->findChild<QCheckBox*>(u"vip-choose-all"_s)->isChecked());
    }
}

TEST_F(ChooseVipInfoPageTest, ConfirmWithNothingTickedReturnsAnEmptyList)
{
    open(true);
    ASSERT_TRUE(waitForRows(3));
    click(u"vip-choose-all"_s);
    click(u"vip-choose-all"_s); // off again: every loaded row unticked
    click(u"vip-choose-confirm-button"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return task->isReady(); }, kBound));
    const PageResultValue result = QCoro::waitFor(*task);
    ASSERT_TRUE(result.isValid()) << "an empty list, not nothing";
    EXPECT_TRUE(result.value<QList<VipInfoModel>>().isEmpty());
}

TEST_F(ChooseVipInfoPageTest, OfManyQuickReloadsOnlyTheLastOneStays)
{
    // Answers come back newest first, so every older one arrives after the one that counts.
    fillMembers(members, 25);
    members.append(Json(member(u"99"_s, u"末位"_s)));
    // The last keyword is answered at once and the rest, the opening load included, after 150. The
    // older answers thus reach the page when the newest is already shown.
    delay = [](const LoopbackRequest& r) { return r.param(u"Name"_s) == u"末位"_s ? 0 : 150; };
    LanguageScope language(S::Kind::En);
    open(true);
    ASSERT_TRUE(waitForRows(20));
    int fired = 0;
    QTimer timer;
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        // Tested first because 19 is odd and would otherwise press a chip. Ticks 0 to 18 alternate
        // between a new keyword and the chips 1 and 3, so each one changes the request.
        if (fired == 19) {
            submit(u"末位"_s);
            timer.stop();
        } else if (fired % 2) {
            click(u"vip-quick-"_s + QString::number(fired % 4));
        } else {
            submit(u"会员"_s + QString::number(fired));
        }
        ++fired;
    });
    timer.start();
    // One opening load and twenty timer ticks make 21 requests.
    ASSERT_TRUE(waitForRequests(21));
    sentinelDelay = 400;
    drainAnswers();
    EXPECT_EQ(rowIds(), QStringList{u"99"_s});
    // 26 members, 100 and the two characters of 末位 make 128. An older answer would have left
    // another total.
    EXPECT_EQ(header(), u"Total members: 128; matches: 1; selected: 0"_s) << "older answers leave the total alone";
}

TEST_F(ChooseVipInfoPageTest, AnswersAfterThePickerClosedChangeNothing)
{
    open();
    ASSERT_TRUE(waitForRows(3));
    // Set after the first load, so that only the search is still unanswered when the picker
    // closes.
    delay = [](const LoopbackRequest&) { return 100; };
    submit(u"李"_s);
    ASSERT_TRUE(waitForRequests(2));
    tapOutside(*nav);
    ASSERT_TRUE(QTest::qWaitFor([&] { return task->isReady(); }, kBound));
    EXPECT_FALSE(QCoro::waitFor(*task).isValid());
    sentinelDelay = 300;
    drainAnswers();
    EXPECT_EQ(page(), nullptr);
    EXPECT_EQ(nav->names(), QStringList{u"GoodsSalePage"_s});
}

TEST_F(ChooseVipInfoPageTest, AnEmptyAnswerShowsTheEmptyView)
{
    members.clear();
    LanguageScope language(S::Kind::ZhHant);
    open();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // findChild() also finds hidden widgets, so existence alone would not show that the
            // empty view is displayed.
            auto* empty = page()->findChild<QWidget*>(u"vip-list-empty"_s);
            return empty && empty->isVisibleTo(page());
        },
        kBound));
    EXPECT_TRUE(rows().isEmpty());
    EXPECT_EQ(page()->findChild<QLabel*>(u"vip-empty-title"_s)->text(), u"找不到相關會員資料"_s);
    EXPECT_EQ(page()->findChild<QPushButton*>(u"vip-empty-add"_s)->text(), u"點選新增會員"_s);
}

TEST_F(ChooseVipInfoPageTest, TheEmptyViewAddsAMemberOnlyWithTheRight)
{
    members.clear();
    for (bool admin : {false, true}) {
        SCOPED_TRACE(admin ? "administrator" : "no rights loaded");
        // Rights and login are singletons, so each round starts by dropping the rights of the
        // previous one.
        Purview::instance().reset();
        Session::instance().beginLogin(LoginModel(JsonMap{{u"ShopID"_s, u"900101"_s}, {u"IsAdmin"_s, admin}}),
                                       u"sid"_s);
        open();
        // The button is shown with and without the right; the difference appears only after the
        // click, in the page stack.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                auto* add = page()->findChild<QWidget*>(u"vip-empty-add"_s);
                return add && add->isVisibleTo(page());
            },
            kBound));
        click(u"vip-empty-add"_s);
        NavHarness::settle();
        EXPECT_EQ(nav->names().contains(u"AddVipPage"_s), admin) << nav->names().join(u',').toStdString();
    }
}

TEST_F(ChooseVipInfoPageTest, TheKeyboardPicksTheFocusedRow)
{
    open();
    ASSERT_TRUE(waitForRows(3));
    VipListCell* target = row(u"3"_s);
    // The policy is a set of flags, so the Tab flag is tested on its own and a row that also takes
    // focus by click passes.
    EXPECT_TRUE(target->focusPolicy() & Qt::TabFocus) << "Tab reaches the rows";
    target->setFocus(Qt::TabFocusReason);
    QTest::keyClick(target, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return task->isReady(); }, kBound));
    EXPECT_EQ(QCoro::waitFor(*task).value<VipInfoModel>().ID(), u"3"_s);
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
            // Look and language go into the file name, so the pictures of one round do not
            // overwrite those of another.
            const QString suffix = QString::fromLatin1(lookName(style)) + u"_"_s + QString::number(int(kind));
            for (bool multiple : {false, true}) {
                open(multiple);
                ASSERT_TRUE(waitForRows(4));
                if (multiple)
                    click(u"vip-list-select-2"_s);
                NavHarness::settle();
                EXPECT_TRUE(saveShot(nav->window->grab(),
                                     (multiple ? u"choose_vip_multiple_"_s : u"choose_vip_single_"_s) + suffix));
            }
            for (const auto& [size, name] : {std::pair{QSize(1300, 800), u"vip_filter_side_"_s},
                                             std::pair{QSize(500, 800), u"vip_filter_sheet_"_s}}) {
                open(false, size);
                ASSERT_TRUE(waitForRows(4));
                click(u"vip-filter-image"_s);
                ASSERT_TRUE(
                    QTest::qWaitFor([&] { return nav->window->findChild<QWidget*>(u"vip-filter-1-id:1"_s); }, kBound));
                click(u"vip-filter-1-id:2"_s);
                NavHarness::settle();
                EXPECT_TRUE(saveShot(nav->window->grab(), name + suffix));
            }
            // The window belongs to the fixture and would outlive the look and language scopes, so
            // it is closed while they still apply.
            nav.reset();
        }
    }
}
