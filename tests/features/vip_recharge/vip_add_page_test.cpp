// The top-up entry against the loopback server: the member page request, search and clearing,
// the member page per trade type beside the list, the refresh after a top-up page opened in the
// pane, and the kind chooser's reload on each appearance.

#include "features/vip_recharge/vip_add_info_page.h"
#include "features/vip_recharge/vip_add_page.h"

#include "core/ui/adaptive/adaptive_page_pane.h"
#include "core/ui/adaptive/list_detail_layout.h"
#include "core/ui/adaptive/section_card.h"
#include "features/vip/vip_list_cell.h"
#include "features/vip_recharge/recharge_widgets.h"
#include "features/vip_recharge/vip_add_money_page.h"
#include "recharge_fixture.h"
#include "server/goods_query.h"

#include <QLineEdit>

using namespace Qt::StringLiterals;
using namespace recharge_fixture;

namespace {

// Gives each test a loopback server whose member page knows two members. A row is addressed by its
// id through tapRow(), and the row count tells whether a search was applied, so waitForRows(2)
// stands for everybody and waitForRows(1) for a search that matched one.
class VipAddPageTest : public RechargeTest
{
protected:
    void SetUp() override
    {
        RechargeTest::SetUp();
        server.on(VipRechargeRequests::kMemberPageCode, [](const LoopbackRequest& r) {
            JsonList rows;
            for (const char* name : {"张晓明", "李丽"}) {
                VipInfoModel m = member();
                // The id follows the place in the answer, not the name. Unfiltered, 李丽 comes
                // second and gets V2; searched by 李 she is the first row appended and gets V1. A
                // test that taps a row after a search has to count on that.
                m.set(u"ID"_s, rows.isEmpty() ? u"V1"_s : u"V2"_s);
                m.set(u"NAME"_s, QString::fromUtf8(name));
                if (r.param(u"Name"_s).isEmpty() || QString::fromUtf8(name).contains(r.param(u"Name"_s)))
                    rows.append(Json(m.values()));
            }
            return LoopbackReply::ok(GoodsQuery::page(rows, r.param(u"PN"_s).toLongLong(), 20));
        });
    }
    // Counts each member page request recorded so far in the test, so a test that looks for a
    // refresh has to take the number beforehand and compare.
    int pageCalls() const { return int(server.requestsFor(VipRechargeRequests::kMemberPageCode).size()); }
    QLineEdit* search() const { return inPage<QWidget>(u"vipAdd.search"_s)->findChild<QLineEdit*>(); }
    // Waits for the exact number of cells, so it also waits for rows of an earlier answer to go
    // away. A failed ASSERT leaves this helper but not the calling test, which then runs on with
    // the wrong rows.
    void waitForRows(int n)
    {
        ASSERT_TRUE(QTest::qWaitFor([&] { return page->findChildren<VipListCell*>().size() == n; }, 5000));
        NavHarness::settle();
    }
    void tapRow(const QString& id)
    {
        auto* row = inPage(u"vipAdd.row."_s + id);
        ASSERT_NE(row, nullptr);
        tap(row);
    }
};

} // namespace

TEST_F(VipAddPageTest, MembersAreAskedByTheSubmittedSearchWithEveryFilterAtAny)
{
    show(new VipAddPage, QSize(1280, 800));
    waitForRows(2);
    LoopbackRequest r = call(VipRechargeRequests::kMemberPageCode);
    EXPECT_EQ(r.param(u"Name"_s), u""_s);
    EXPECT_EQ(r.param(u"ShopId"_s), u"12"_s);
    EXPECT_EQ(r.param(u"Status"_s), u"0"_s);
    for (const QString& key : {u"birthday"_s, u"PayCount"_s, u"LossVip"_s, u"wxVip"_s})
        EXPECT_EQ(r.param(key), u"-1"_s) << key.toStdString();

    search()->setFocus();
    search()->insert(u"李"_s);
    NavHarness::settle();
    // The one call is the load made when the page was shown. The text is already in the field
    // here, and the request for it goes out with the Return key below.
    EXPECT_EQ(pageCalls(), 1) << "typing does not search";
    QTest::keyClick(search(), Qt::Key_Return);
    waitForRows(1);
    EXPECT_EQ(server.requestsFor(VipRechargeRequests::kMemberPageCode).last().param(u"Name"_s), u"李"_s);

    // No Return follows: emptying the field has to send the request by itself. The rows go from
    // one back to two, which is what the wait relies on.
    search()->clear();
    waitForRows(2);
    EXPECT_EQ(server.requestsFor(VipRechargeRequests::kMemberPageCode).last().param(u"Name"_s), u""_s)
        << "clearing a searched field lists everybody again";
}

TEST_F(VipAddPageTest, TheTradeTypeDecidesTheMemberPageShownBesideTheList)
{
    struct Case
    {
        QString trade, pageName;
    };
    // Trade type 1 leads to the chooser with its tiles for the kinds of top-up, while 2 and 3 go
    // straight to the money form.
    const Case cases[] = {
        {u"1"_s, u"VipAddInfoPage"_s}, {u"2"_s, u"VipAddMoneyPage"_s}, {u"3"_s, u"VipAddMoneyPage"_s}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trade.toStdString());
        // The trade type has to be in force before the page is shown and a row is tapped, since it
        // decides what the tap opens.
        signIn(c.trade, true);
        show(new VipAddPage, QSize(1280, 800));
        waitForRows(2);
        // The second member is tapped on purpose: a list that merely selected its first row would
        // fail the check on the selected id below.
        tapRow(u"V2"_s);
        ASSERT_TRUE(QTest::qWaitFor([&] { return find(c.pageName) != nullptr; }, 5000))
            << nav->names().join(u' ').toStdString();
        EXPECT_EQ(nav->window->findChild<ListDetailLayout*>()->selectedItem().value<VipInfoModel>().ID(), u"V2"_s);
    }
}

TEST_F(VipAddPageTest, TheSearchStaysUncoveredInTheListStripBesideTheTopUp)
{
    show(new VipAddPage, QSize(1440, 860));
    waitForRows(2);
    tapRow(u"V1"_s);
    // This test signs in with no trade type of its own, so either member page is accepted as the
    // sign that the pane is open.
    ASSERT_TRUE(QTest::qWaitFor([&] { return find(u"VipAddMoneyPage"_s) || find(u"VipAddInfoPage"_s); }, 5000));
    NavHarness::settle();
    ASSERT_FALSE(AppNavigator::adaptivePanes().isEmpty());
    AdaptivePagePane* pane = AppNavigator::adaptivePanes().first()->paneView();
    ASSERT_NE(pane, nullptr);
    // Pane and field are both mapped to the window, because their own coordinates belong to
    // different parents and cannot be compared.
    const int paneLeft = pane->mapTo(nav->window.get(), pane->paneGeometry().topLeft()).x();
    QLineEdit* field = search();
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(field->isVisible());
    const QRect r(field->mapTo(nav->window.get(), QPoint(0, 0)), field->size());
    // QRect::right() is the last pixel inside the rectangle, so a field may touch the pane: one at
    // x 16 and 400 wide ends at 415 and passes beside a pane that starts at 416.
    EXPECT_LT(r.right(), paneLeft) << "the search lies left of the pane";
    // isVisible() stays true for a widget that lies under another one. childAt() returns the
    // topmost child at the point, so an overlay on the search would be found here instead. A child
    // of the field counts as the field, and a null hit fails both conditions.
    QWidget* hit = nav->window->childAt(r.center());
    EXPECT_TRUE(hit == field || field->isAncestorOf(hit)) << (hit ? hit->metaObject()->className() : "nothing");
}

TEST_F(VipAddPageTest, ComingBackFromATopUpOpenedInThePaneRefreshesTheListAndTheChooser)
{
    signIn(u"1"_s, true);
    show(new VipAddPage, QSize(1280, 800));
    waitForRows(2);
    tapRow(u"V1"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return find(u"vipAddInfo.entry.money"_s) != nullptr; }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return reloads == 1; }, 5000)) << "the chooser loads its member on appearing";
    // Taken once the chooser has appeared and loaded, so that requests from opening the list are
    // not mistaken for the refresh after the pop.
    const int before = pageCalls();
    tap(find(u"vipAddInfo.entry.time"_s));
    ASSERT_TRUE(QTest::qWaitFor([&] { return find(u"VipAddTimePage"_s) != nullptr; }, 5000));
    AppNavigator::pop(find(u"VipAddTimePage"_s));
    // The page has to be gone before the refresh is looked for, as it is the return to the chooser
    // and the list that sets it off.
    ASSERT_TRUE(QTest::qWaitFor([&] { return find(u"VipAddTimePage"_s) == nullptr; }, 5000));
    // The list may be asked more than once, so a higher count is enough, while the chooser must
    // reach exactly two loads: one on opening and one on coming back.
    EXPECT_TRUE(QTest::qWaitFor([&] { return pageCalls() > before; }, 5000)) << "the list is refreshed";
    EXPECT_TRUE(QTest::qWaitFor([&] { return reloads == 2; }, 5000)) << "the chooser reloads on each appearance";
}

TEST_F(VipAddPageTest, ChooserTilesOpenTheirTopUpWithTheReloadedMember)
{
    signIn(u"1"_s, true);
    const std::pair<QString, QString> tiles[] = {{u"vipAddInfo.entry.money"_s, u"VipAddMoneyPage"_s},
                                                 {u"vipAddInfo.entry.count"_s, u"VipAddCountPage"_s},
                                                 {u"vipAddInfo.entry.time"_s, u"VipAddTimePage"_s}};
    for (const auto& [tile, pageName] : tiles) {
        SCOPED_TRACE(tile.toStdString());
        // The counter runs on through the loop. Without the reset the wait for exactly one reload
        // would fail from the second tile on.
        reloads = 0;
        show(new VipAddInfoPage(member()), QSize(800, 800));
        // The tile is tapped after the reload has been seen, so the tap does not race the answer.
        ASSERT_TRUE(QTest::qWaitFor([&] { return reloads == 1; }, 5000));
        NavHarness::settle();
        tap(find(tile));
        ASSERT_TRUE(QTest::qWaitFor([&] { return nav->names().last() == pageName; }, 5000))
            << nav->names().join(u' ').toStdString();
    }
}

TEST_F(VipAddPageTest, StoredValueRowsStackedInTheNarrowPaneGridKeepTheirFieldsWhole)
{
    // 1280 wide with the pane open: the form's two cards sit side by side, each too narrow for one line.
    show(new VipAddPage, QSize(1280, 800));
    waitForRows(2);
    tapRow(u"V1"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return find(u"VipAddMoneyPage"_s) != nullptr; }, 5000));
    NavHarness::settle();
    QWidget* money = find(u"VipAddMoneyPage"_s);
    const QList<SectionCard*> cards = money->findChildren<SectionCard*>();
    ASSERT_GE(cards.size(), 2);
    // Equal tops in the page's coordinates mean the cards share a row of the grid. This is the
    // precondition of the test: with the cards one below the other they would be wider and the
    // rows might not stack.
    ASSERT_EQ(cards[0]->mapTo(money, QPoint()).y(), cards[1]->mapTo(money, QPoint()).y()) << "two columns";
    int stackedFields = 0;
    for (RechargeRow* row : money->findChildren<RechargeRow*>()) {
        // Rows whose control is something other than a text field give null here and are skipped,
        // as are hidden rows, which need not have a valid layout.
        auto* field = qobject_cast<AppTextField*>(row->control());
        if (!field || !row->isVisible())
            continue;
        SCOPED_TRACE(field->objectName().toStdString());
        stackedFields += row->isStacked() ? 1 : 0;
        auto* card = qobject_cast<SectionCard*>(row->parentWidget());
        // The card need not be the direct parent of the row, so the parents are climbed until the
        // first SectionCard. Running out of parents leaves null, which the assertion reports.
        for (QWidget* w = row->parentWidget(); !card && w; w = w->parentWidget())
            card = qobject_cast<SectionCard*>(w);
        ASSERT_NE(card, nullptr);
        const QRect inCard(field->mapTo(card, QPoint()), field->size());
        EXPECT_TRUE(card->rect().contains(inCard)) << "field cut off by its card";
        const QRect inRow(field->mapTo(row, QPoint()), field->size());
        EXPECT_TRUE(row->rect().contains(inRow)) << "field cut off by its row";
        EXPECT_GE(field->height(), field->sizeHint().height()) << "field squeezed";
    }
    // Keeps the test from passing for the wrong reason: if the rows fitted on one line, the checks
    // above would hold without the stacked layout ever being tried.
    EXPECT_GE(stackedFields, 2) << "the fields are stacked at this width";
}

TEST_F(VipAddPageTest, StoredValueFormGivesEachPartItsHeightWhenOpenedAndWhenNarrowed)
{
    // Opened at 1440 and narrowed to 1280 with the pane open: the rows stack and the member card
    // re-arranges, and each must be given the height it then needs.
    show(new VipAddPage, QSize(1440, 900));
    waitForRows(2);
    tapRow(u"V1"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return find(u"VipAddMoneyPage"_s) != nullptr; }, 5000));
    NavHarness::settle();
    // The height a widget needs at the width it has now. heightForWidth() counts where the widget
    // supports it, because wrapped content grows as the width shrinks; a negative answer falls
    // back to the size hint.
    auto needed = [](const QWidget* w) {
        const int h = w->hasHeightForWidth() ? w->heightForWidth(w->width()) : -1;
        return h >= 0 ? h : w->sizeHint().height();
    };
    const struct
    {
        QSize size;
        bool stacked; // the cards' rows are too narrow for one line
    } cases[] = {{QSize(1440, 900), false}, {QSize(1280, 800), true}};
    for (const auto& [size, stackedRows] : cases) {
        SCOPED_TRACE(size.width());
        // The same window is resized and the page is not opened anew, so the second case checks
        // that heights worked out at 1440 are worked out again at 1280.
        nav->window->resize(size);
        NavHarness::settle();
        QWidget* money = find(u"VipAddMoneyPage"_s);
        ASSERT_NE(money, nullptr);
        QList<QWidget*> measured;
        for (VipInfoView* card : money->findChildren<VipInfoView*>())
            measured << card;
        for (SectionCard* card : money->findChildren<SectionCard*>())
            measured << card;
        int stacked = 0;
        for (RechargeRow* row : money->findChildren<RechargeRow*>()) {
            measured << row;
            stacked += row->isVisibleTo(money) && row->isStacked() ? 1 : 0;
        }
        // Stacking is required in the narrow case alone. The wide case makes no claim about it and
        // still has its heights checked.
        if (stackedRows) {
            EXPECT_GE(stacked, 2) << "the rows are stacked at this width";
        }
        for (QWidget* w : measured) {
            if (!w->isVisibleTo(money))
                continue;
            SCOPED_TRACE((QString::fromLatin1(w->metaObject()->className()) + u" "_s + w->objectName()).toStdString());
            EXPECT_GE(w->height(), needed(w)) << "clipped at width " << w->width();
        }
    }
}

// By keyboard alone: Tab goes from the search to the member rows through stops that each show the
// focus; neither the list nor the route's frame is a stop of its own.
TEST_F(VipAddPageTest, TabReachesEveryMemberThroughStopsThatShowTheFocus)
{
    show(new VipAddPage, QSize(1280, 800));
    waitForRows(2);
    search()->setFocus();
    QStringList stops;
    // The focus starts on the search, so the empty list lets the first round in, and the loop ends
    // when Tab comes back there. Five stops take five rounds; the bound of 12 ends the loop if the
    // focus gets caught somewhere.
    for (int i = 0; i < 12 && (stops.isEmpty() || QApplication::focusWidget() != search()); ++i) {
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        stops << focused->objectName();
        QTest::keyClick(focused, Qt::Key_Tab);
        NavHarness::settle();
    }
    EXPECT_EQ(QApplication::focusWidget(), search()) << "the chain comes round";
    // Sorting makes this a check of which stops there are, not of their order. A widget visited
    // twice would still show as an extra entry. Upper case sorts first, hence NavBackButton at the
    // head.
    stops.sort();
    EXPECT_EQ(stops,
              (QStringList{u"NavBackButton"_s, u"searchBarField"_s, u"searchBarScan"_s, u"vipAdd.row.V1"_s,
                           u"vipAdd.row.V2"_s}));
    // Enter on a row opens that member's top-up beside the list.
    inPage(u"vipAdd.row.V2"_s)->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    NavHarness::settle();
    ASSERT_TRUE(QTest::qWaitFor([&] { return find(u"VipAddMoneyPage"_s) || find(u"VipAddInfoPage"_s); }, 5000));
}
