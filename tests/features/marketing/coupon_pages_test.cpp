// The coupon pages against the loopback server: the list's tabs and stale answers, the issue
// form's checks and request, the detail's stop and resume, the use report's month and the chooser.

#include "features/marketing/add_coupon_page.h"
#include "features/marketing/choose_coupon_a_page.h"
#include "features/marketing/coupon_info_page.h"
#include "features/marketing/coupon_page.h"
#include "features/marketing/coupon_use_info_page.h"
#include "features/marketing/marketing_requests.h"

#include "core/ui/adaptive/page_body.h"
#include "core/ui/controls/bottom_button_bar.h"
#include "core/ui/form/form_controls.h"
#include "core/ui/form/form_rows.h"
#include "core/ui/list/paged_table.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "features/service/service_fixture.h"
#include "shared/widgets/coupon_cards.h"
#include "support/look_scope.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>
#include <QWheelEvent>

using namespace Qt::StringLiterals;
namespace R = MarketingRequests;

namespace {

// Wraps rows in the envelope the list pages read. By default it is the first and only page, and
// TotalNumber counts just the rows given, so a test that passes several pages has to allow for
// that.
JsonMap pageOf(JsonList rows, qint64 pn = 1, qint64 pages = 1)
{
    return JsonMap{
        {u"PageData"_s,
         JsonMap{
             {u"PN"_s, pn}, {u"PageNumber"_s, pages}, {u"TotalNumber"_s, qint64(rows.size())}, {u"DataArr"_s, rows}}}};
}

// A coupon in issue, not stopped and not targeted, unless told otherwise: ISVALID false stands for
// one that has not expired. It has no REMARK, so pages that fill in the default remark do so for
// these rows.
JsonMap couponRow(const QString& id, JsonMap extra = {})
{
    JsonMap m{{u"BILLID"_s, id},     {u"MONEY"_s, 10},      {u"LIMITMONEY"_s, 100},    {u"QTY"_s, 5},
              {u"RECEQTY"_s, 1},     {u"USEQTY"_s, 0},      {u"ISLITMITVIP"_s, false}, {u"ISSTOP"_s, false},
              {u"ISVALID"_s, false}, {u"BEGINDATE"_s, 0LL}, {u"ENDDATE"_s, 0LL}};
    // Inserted after the defaults so that a key given by the test replaces the one set above.
    for (const auto& [key, value] : extra)
        m.insert(key, value);
    return m;
}

// Adds the coupon pages' needs to the service page fixture: all permissions, a default window and
// lookups by object name. Tests that need another size or look open a new window themselves.
class CouponPagesTest : public ServicePageTest
{
protected:
    void SetUp() override
    {
        ServicePageTest::SetUp();
        grantEveryPermission();
        openWindow(QSize(1000, 760));
    }
    void TearDown() override
    {
        // The clocks are static, so a date fixed by one test would carry over into the next if it
        // were not cleared here.
        AddCouponPage::clock = {};
        CouponUseInfoPage::clock = {};
        ServicePageTest::TearDown();
    }
    // The request must already have been received, since last() on an empty list is not allowed;
    // tests wait for its effect first.
    LoopbackRequest last(const QString& code) const { return server.requestsFor(code).last(); }
    // Gives null when no such bar is on show, so a test can assert on the button before clicking
    // it.
    QAbstractButton* barButton(const QString& name) const
    {
        auto* bar = shown<BottomButtonBar>(name);
        return bar ? bar->button(0) : nullptr;
    }
    // Searches the whole window and ignores visibility, so a page covered by another is found as
    // well.
    template <typename P> P* find() const { return nav->window->findChild<P*>(); }
    // The detail's action: the classic bar's button or the modern state bar's.
    QAbstractButton* stateAction() const
    {
        // Both looks use the same object name for different widget types, so the bar is tried
        // first and the plain button after it. Null means that the coupon offers no action.
        if (auto* bar = shown<BottomButtonBar>(u"coupon-info-state-action"_s))
            return bar->button(0);
        return shown<QAbstractButton>(u"coupon-info-state-action"_s);
    }
};

} // namespace

TEST_F(CouponPagesTest, TheListAsksByTabAndTheSelectedTabAsksNothing)
{
    // The rows differ by tab, so the identifiers on the page also prove which request was
    // answered.
    server.on(R::kCouponListCode, [](const LoopbackRequest& r) {
        const bool expired = r.param(u"IsValid"_s) == u"1";
        return LoopbackReply::ok(
            pageOf(expired ? JsonList{couponRow(u"E1"_s, {{u"ISVALID"_s, true}, {u"ISSTOP"_s, true}}),
                                      couponRow(u"E2"_s, {{u"ISVALID"_s, true}, {u"ISLITMITVIP"_s, true}})}
                           : JsonList{couponRow(u"A1"_s), couponRow(u"A2"_s, {{u"ISLITMITVIP"_s, true}})}));
    });
    auto* page = push(new CouponPage);
    ASSERT_TRUE(waitFor([&] { return page->list()->items.size() == 2; }));
    // Both sides are sorted, so this checks which keys are sent and not their order.
    EXPECT_EQ(keysOf(last(R::kCouponListCode)), sorted({u"PN"_s, u"IsValid"_s}));
    EXPECT_EQ(last(R::kCouponListCode).param(u"PN"_s), u"1"_s);
    EXPECT_EQ(last(R::kCouponListCode).param(u"IsValid"_s), u"0"_s);
    EXPECT_EQ(shown<CouponCard>(u"coupon-row-A2"_s)->chipText(), u"定向"_s);

    // Tab 0 is already selected, so the count of one request must not move.
    page->changeSegment(0);
    NavHarness::settle();
    EXPECT_EQ(sent(R::kCouponListCode), 1) << "the selected segment asks nothing";

    page->changeSegment(1);
    // value(0) gives a default coupon while the list is empty during the reload, where at(0) would
    // abort.
    ASSERT_TRUE(waitFor([&] { return page->list()->items.value(0).BILLID() == u"E1"; }));
    EXPECT_EQ(last(R::kCouponListCode).param(u"IsValid"_s), u"1"_s);
    // The items can be in the list before their cards are on show, so the cards get a wait of
    // their own.
    ASSERT_TRUE(waitFor([&] { return shown<CouponCard>(u"coupon-row-E2"_s) != nullptr; }));
    // E1 is both stopped and expired, and its chip reads stopped; E2 is expired and targeted, and
    // its chip reads targeted.
    EXPECT_EQ(shown<CouponCard>(u"coupon-row-E1"_s)->chipText(), u"已停用"_s);
    EXPECT_EQ(shown<CouponCard>(u"coupon-row-E2"_s)->chipText(), u"定向"_s) << "targeted in both tabs";
}

// The usage report stands beside the list on a wide window and covers it on a narrow one.
TEST_F(CouponPagesTest, UsageOpensBesideTheListOnWideWindowsAndAsAPageOnNarrowOnes)
{
    server.on(R::kCouponListCode,
              [](const LoopbackRequest&) { return LoopbackReply::ok(pageOf({couponRow(u"A1"_s)})); });
    for (const auto& [size, beside] : {std::pair(QSize(1366, 768), true), std::pair(QSize(800, 700), false)}) {
        SCOPED_TRACE(size.width());
        openWindow(size);
        auto* page = push(new CouponPage);
        ASSERT_TRUE(waitFor([&] { return page->list()->items.size() == 1; }));
        QAbstractButton* usage = barButton(u"coupon.usage"_s);
        ASSERT_NE(usage, nullptr);
        QTest::mouseClick(usage, Qt::LeftButton);
        // This wait is satisfied in either layout, since the report is found whether it stands in
        // a pane or covers the list. The two checks after it tell the layouts apart.
        ASSERT_TRUE(waitFor([&] { return find<CouponUseInfoPage>() != nullptr; }));
        NavHarness::settle();
        EXPECT_EQ(AppNavigator::hostRouteCoveredByPane(page) != nullptr, beside);
        EXPECT_EQ(page->isVisible(), beside) << "the list stays in view beside the report";
    }
}

TEST_F(CouponPagesTest, ColumnsFollowTheWindowClassAndTheListWidth)
{
    // The wide cases fit one column for each full 320 of width, at least 1 and at most 12: 639
    // gives 1, 640 gives 2, 959 still 2 and 960 gives 3. 3840 reaches 12, and 9000 stays there. A
    // window that is not wide has one column even at 2000.
    struct Case
    {
        bool wide;
        double width;
        int columns;
    };
    for (const Case c : {Case{false, 2000, 1}, Case{true, 0, 1}, Case{true, 639, 1}, Case{true, 640, 2},
                         Case{true, 959, 2}, Case{true, 960, 3}, Case{true, 3840, 12}, Case{true, 9000, 12}}) {
        SCOPED_TRACE(testing::Message() << (c.wide ? "wide " : "narrow ") << c.width);
        EXPECT_EQ(CouponPage::columnsFor(c.wide, c.width), c.columns);
    }
}

TEST_F(CouponPagesTest, AWideListShowsSeveralCouponsARow)
{
    JsonList five;
    for (int i = 1; i <= 5; ++i)
        five.append(couponRow(u"C%1"_s.arg(i)));
    server.on(R::kCouponListCode, [five](const LoopbackRequest&) { return LoopbackReply::ok(pageOf(five)); });
    // Counts the cards whose top is level with the first one's, adding each comparison as 0 or 1.
    // Tops are taken in window coordinates, so the nesting of the cards does not matter. The first
    // card must be on show, because it is used without a check.
    const auto perFirstRow = [this] {
        const int top = shown<CouponCard>(u"coupon-row-C1"_s)->mapTo(nav->window.get(), QPoint()).y();
        int n = 0;
        for (int i = 1; i <= 5; ++i)
            if (auto* card = shown<CouponCard>(u"coupon-row-C%1"_s.arg(i)))
                n += card->mapTo(nav->window.get(), QPoint()).y() == top;
        return n;
    };
    // A listWidth of 0 leaves the layout's own width alone. Otherwise 700 gives 2 columns and 1000
    // gives 3, as in the column table.
    struct Case
    {
        int windowWidth;
        int listWidth; // the list side as wide as this, whatever the layout gives it
        int columns;
    };
    // Below 840 a window is not wide: one a row however wide the list.
    for (const Case c : {Case{1000, 0, 1}, Case{1000, 700, 2}, Case{1300, 1000, 3}, Case{800, 700, 1}}) {
        SCOPED_TRACE(testing::Message() << c.windowWidth << " / " << c.listWidth);
        openWindow(QSize(c.windowWidth, 760));
        auto* page = push(new CouponPage);
        ASSERT_TRUE(waitFor([&] { return shown<CouponCard>(u"coupon-row-C5"_s) != nullptr; }));
        // Resized after the cards are on show, so the grid has to set itself again from the new
        // width and not only when it is first built.
        if (c.listWidth > 0)
            page->layout()->listArea()->resize(c.listWidth, 700);
        NavHarness::settle();
        EXPECT_EQ(perFirstRow(), c.columns);
    }
    // The list narrowed again takes one coupon a row.
    nav->window->findChild<CouponPage*>()->layout()->listArea()->resize(400, 700);
    NavHarness::settle();
    EXPECT_EQ(perFirstRow(), 1);
}

TEST_F(CouponPagesTest, ALoadOvertakenByASegmentChangeIsDropped)
{
    // The expired tab answers late: only the last switch's rows may stay.
    server.on(R::kCouponListCode, [](const LoopbackRequest& r) {
        // Late enough to still be on its way when the next switch, 5 ms later, asks for the other
        // tab.
        if (r.param(u"IsValid"_s) == u"1")
            return LoopbackReply::ok(pageOf({couponRow(u"E1"_s)})).after(150);
        return LoopbackReply::ok(pageOf({couponRow(u"A1"_s), couponRow(u"A2"_s)}));
    });
    auto* page = push(new CouponPage);
    ASSERT_TRUE(waitFor([&] { return page->list()->items.size() == 2; }));
    // Starting from tab 0, an even number of switches ends on tab 0 again, with five late answers
    // from the expired tab left behind.
    for (int i = 0; i < 10; ++i) {
        page->changeSegment(page->tab() == 0 ? 1 : 0);
        QTest::qWait(5);
    }
    EXPECT_EQ(page->tab(), 0);
    // Outlasts the 150 ms of the last late answer. If it were accepted, the single row E1 would
    // have replaced the two rows by now.
    QTest::qWait(400);
    NavHarness::settle();
    ASSERT_EQ(page->list()->items.size(), 2);
    EXPECT_EQ(page->list()->items.at(0).BILLID(), u"A1"_s);
}

TEST_F(CouponPagesTest, TheIssueFormChecksFirstThenSendsEveryKeyOnce)
{
    // Set before the page is made, because the default dates are already checked right after the
    // push. From the leap day the end comes out a year later as 28 February 2025.
    AddCouponPage::clock = [] { return QDateTime(QDate(2024, 2, 29), QTime(10, 15, 30)); };
    // The delay keeps the first request open while the second click of the double click arrives.
    server.on(R::kIssueCouponCode, [](const LoopbackRequest&) { return LoopbackReply::ok().after(100); });
    auto* page = push(new AddCouponPage);
    EXPECT_EQ(page->endDate(), QDateTime(QDate(2025, 2, 28), QTime(10, 15, 30)));

    // With everything blank the discount amount is reported first. The message is told, kept by
    // the page and followed by the focus moving to that field, and no request goes out.
    QTest::mouseClick(barButton(u"addCoupon.confirm"_s), Qt::LeftButton);
    NavHarness::settle();
    EXPECT_TRUE(told(u"优惠金额不能为零"_s));
    EXPECT_EQ(page->checkMessage(), u"优惠金额不能为零"_s);
    auto* money = shown<FormInputRow>(u"addCoupon.money"_s);
    EXPECT_EQ(QApplication::focusWidget(), money->field()->editor());
    EXPECT_EQ(sent(R::kIssueCouponCode), 0);

    money->field()->editor()->setFocus();
    // Typed as key presses into the focused editor, the way a user corrects the field, so that the
    // clearing of the error is tested on real typing.
    QTest::keyClicks(money->field()->editor(), u"007"_s);
    EXPECT_EQ(page->checkMessage(), std::nullopt) << "typing in the field clears its error";
    shown<FormInputRow>(u"addCoupon.limitMoney"_s)->field()->setText(u"100"_s);
    shown<FormInputRow>(u"addCoupon.qty"_s)->field()->setText(u"20"_s);
    // Becomes null when the page is destroyed, which is how the test sees the form close after a
    // successful issue. From then on the raw pointer must not be used.
    QPointer<AddCouponPage> alive = page;
    // A double click sends one request.
    QTest::mouseClick(barButton(u"addCoupon.confirm"_s), Qt::LeftButton);
    QTest::mouseClick(barButton(u"addCoupon.confirm"_s), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return !alive; }));
    // The first click is still waiting for its answer when the second one comes, so one request
    // shows that the form blocks a repeat.
    ASSERT_EQ(sent(R::kIssueCouponCode), 1);
    const LoopbackRequest r = last(R::kIssueCouponCode);
    EXPECT_EQ(r.param(u"Money"_s), u"7"_s);
    EXPECT_EQ(r.param(u"Qty"_s), u"20"_s);
    EXPECT_EQ(r.param(u"LimitMoney"_s), u"100"_s);
    // A null QString equals an empty one, so these three expect no text for fields the test never
    // filled.
    EXPECT_EQ(r.param(u"ImgName"_s), QString());
    EXPECT_EQ(r.param(u"Tel"_s), QString());
    EXPECT_EQ(r.param(u"Address"_s), QString());
    EXPECT_EQ(r.param(u"ShopList"_s), u"900201"_s);
    EXPECT_EQ(r.param(u"IsLitmitVip"_s), u"false"_s);
    EXPECT_EQ(r.param(u"LitmitVipList"_s), u"[]"_s);
    EXPECT_EQ(r.param(u"IsSMS"_s), u"false"_s);
    // The end was not touched in the form, so this is the default shown at the start, sent in
    // milliseconds.
    EXPECT_EQ(r.param(u"EndDate"_s).toLongLong(), QDateTime(QDate(2025, 2, 28), QTime(10, 15, 30)).toMSecsSinceEpoch());
    EXPECT_TRUE(told(u"发行成功"_s));
}

// Issue 84: a coupon that ends before it starts is not issued, and a batch of 1.235 is not sent as
// 1235: the date that would reverse the range is refused on the sheet, the count stays as typed and
// stops the form.
TEST_F(CouponPagesTest, TheIssueFormKeepsItsRangeInOrderAndSendsNoCountItDoesNotShow)
{
    // Fixes the range at 11 November 2026 to 11 November 2027, the bounds that the picks below are
    // set against.
    AddCouponPage::clock = [] { return QDateTime(QDate(2026, 11, 11), QTime(9, 0)); };
    server.on(R::kIssueCouponCode, [](const LoopbackRequest&) { return LoopbackReply::ok(); });
    auto* page = push(new AddCouponPage);
    const QDateTime begin = page->beginDate();
    const QDateTime end = page->endDate();
    ASSERT_EQ(end.date(), QDate(2027, 11, 11));
    // Opens the date sheet of the given row, chooses the day and confirms. The calendar is waited
    // for because it exists only once the sheet is on show.
    const auto pick = [&](const QString& row, QDate day) {
        QTest::mouseClick(shown<FormSelectRow>(row), Qt::LeftButton);
        EXPECT_TRUE(waitFor([&] { return shown<QCalendarWidget>(u"dateSheetCalendar"_s) != nullptr; }));
        shown<QCalendarWidget>(u"dateSheetCalendar"_s)->setSelectedDate(day);
        QTest::mouseClick(shown<QAbstractButton>(u"dateSheetConfirm"_s), Qt::LeftButton);
        NavHarness::settle();
    };
    // The picks run on one page, one after another, so each starts from what the last one left.
    // The first two are refused and leave the range alone; the third puts the end on the start
    // day, which is still allowed.
    const struct
    {
        const char* name;
        QString row;
        QDate day;
        bool taken;
    } picks[] = {
        {"end before the start", u"addCoupon.end"_s, QDate(2026, 11, 10), false},
        {"start after the end", u"addCoupon.begin"_s, QDate(2027, 12, 18), false},
        {"end on the start day", u"addCoupon.end"_s, QDate(2026, 11, 11), true},
    };
    for (const auto& p : picks) {
        SCOPED_TRACE(p.name);
        // Read before the pick, since a refused date must leave exactly this value.
        const QDateTime was = p.row == u"addCoupon.end"_s ? page->endDate() : page->beginDate();
        // Cleared for each pick, or the message from an earlier refusal would make the accepted
        // one look refused.
        toldTexts.clear();
        pick(p.row, p.day);
        const QDateTime now = p.row == u"addCoupon.end"_s ? page->endDate() : page->beginDate();
        EXPECT_EQ(now.date(), p.taken ? p.day : was.date());
        EXPECT_EQ(told(u"结束日期不能早于开始日期"_s), !p.taken);
    }
    EXPECT_EQ(page->beginDate(), begin);
    // Compared by day, since a range that starts and ends on the same day is in order.
    EXPECT_LE(page->beginDate().date(), page->endDate().date());
    // Shows that the accepted pick really moved the end; without it the order would hold even if
    // all picks had been ignored.
    ASSERT_NE(page->endDate(), end);

    auto* money = shown<FormInputRow>(u"addCoupon.money"_s)->field();
    auto* qty = shown<FormInputRow>(u"addCoupon.qty"_s)->field();
    money->setText(u"10"_s);
    shown<FormInputRow>(u"addCoupon.limitMoney"_s)->field()->setText(u"100"_s);
    qty->editor()->setFocus();
    // The other two amounts are valid, so the count is the only thing that can stop the form. The
    // text must stay as typed and not turn into 1235 by dropping the point.
    QTest::keyClicks(qty->editor(), u"1.235"_s);
    EXPECT_EQ(qty->text(), u"1.235"_s);
    QTest::mouseClick(barButton(u"addCoupon.confirm"_s), Qt::LeftButton);
    NavHarness::settle();
    EXPECT_TRUE(told(u"请输入整数"_s));
    EXPECT_EQ(qty->errorLabel()->text(), u"请输入整数"_s);
    EXPECT_EQ(sent(R::kIssueCouponCode), 0);
}

TEST_F(CouponPagesTest, TheIssueFormIsNarrowBelowExpandedWindowsAndItsBarGrowsWithTheText)
{
    struct Case
    {
        int windowWidth;
        int bodyWidth;
    };
    for (const Case c : {Case{800, 720}, Case{1300, 1080}}) {
        SCOPED_TRACE(c.windowWidth);
        openWindow(QSize(c.windowWidth, 760));
        auto* page = push(new AddCouponPage);
        NavHarness::settle();
        EXPECT_EQ(page->findChild<PageBody*>()->child()->width(), c.bodyWidth);
    }
    // The heights fit 80 plus 48 for each whole step of scale above 1: 1.5 gives 104 and 2.0 gives
    // 128 in the modern look. At 4.0 that would be 224, but 176 is expected, so the growth stops
    // before then.
    struct Bar
    {
        UiStyle style;
        double scale;
        int height;
    };
    for (const Bar b : {Bar{UiStyle::classic, 1.0, 80}, Bar{UiStyle::classic, 1.5, 104},
                        Bar{UiStyle::classic, 4.0, 176}, Bar{UiStyle::modern, 2.0, 128}}) {
        SCOPED_TRACE(testing::Message() << int(b.style) << " at " << b.scale);
        // The look and the scale are set before the window is opened, so the page is built with
        // them from the start.
        LookScope look(b.style);
        UiText::setScale(b.scale);
        openWindow(QSize(1000, 760));
        push(new AddCouponPage);
        NavHarness::settle();
        EXPECT_EQ(shown<BottomButtonBar>(u"addCoupon.confirm"_s)->height(), b.height);
        // The scale is global and has no scope object here, so it is put back by hand. The height
        // check is an EXPECT, which does not leave the test when it fails, so this line is still
        // reached.
        UiText::setScale(1.0);
    }
}

TEST_F(CouponPagesTest, ARefusedIssueKeepsTheFormAndTheButtonWorksAgain)
{
    server.on(R::kIssueCouponCode, [](const LoopbackRequest&) { return LoopbackReply::fail(u"发行数量超出上限"_s); });
    push(new AddCouponPage);
    // All three amounts pass the form's own check, so the refusal can only come from the server,
    // and its text is what the user must be told.
    shown<FormInputRow>(u"addCoupon.money"_s)->field()->setText(u"5"_s);
    shown<FormInputRow>(u"addCoupon.limitMoney"_s)->field()->setText(u"50"_s);
    shown<FormInputRow>(u"addCoupon.qty"_s)->field()->setText(u"9"_s);
    QTest::mouseClick(barButton(u"addCoupon.confirm"_s), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return told(u"发行数量超出上限"_s); }));
    NavHarness::settle();
    // After a refusal the form stays open with its contents, and the button has to be usable for
    // another try.
    EXPECT_TRUE(barButton(u"addCoupon.confirm"_s)->isEnabled());
    EXPECT_EQ(shown<FormInputRow>(u"addCoupon.qty"_s)->field()->text(), u"9"_s);
}

TEST_F(CouponPagesTest, TheDetailStopsAnActiveCouponAndCloses)
{
    server.on(R::kCouponVipsCode, [](const LoopbackRequest&) {
        return LoopbackReply::ok(
            pageOf({JsonMap{{u"RN"_s, 1}, {u"COUPONCODE"_s, u"Q1"_s}, {u"VIPNAME"_s, u"王芳"_s}}}));
    });
    // Answers late so that the second click below falls within the first request.
    server.on(R::kStopCouponCode, [](const LoopbackRequest&) { return LoopbackReply::ok().after(100); });
    for (const UiStyle style : {UiStyle::classic, UiStyle::modern}) {
        SCOPED_TRACE(int(style));
        LookScope look(style);
        openWindow();
        // The server keeps its requests through both looks, so the second round is measured
        // against this count.
        const int before = sent(R::kStopCouponCode);
        // The default row is in issue and untargeted, which is the case that offers to stop it.
        auto* page = push(new CouponInfoPage(CouponModel(couponRow(u"C7"_s))));
        ASSERT_TRUE(waitFor([&] { return page->list()->items.size() == 1; }));
        EXPECT_EQ(keysOf(last(R::kCouponVipsCode)), sorted({u"PN"_s, u"BillId"_s}));
        EXPECT_EQ(last(R::kCouponVipsCode).param(u"BillId"_s), u"C7"_s);
        QAbstractButton* stop = stateAction();
        ASSERT_TRUE(stop);
        EXPECT_EQ(stop->text(), u"停止发行"_s);
        // Tracks the page as it closes itself after the stop. Neither the page nor its button may
        // be touched once this is null.
        QPointer<CouponInfoPage> alive = page;
        QTest::mouseClick(stop, Qt::LeftButton);
        QTest::mouseClick(stop, Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] { return !alive; }));
        ASSERT_EQ(sent(R::kStopCouponCode), before + 1);
        // The stop request carries the identifier and nothing else.
        EXPECT_EQ(keysOf(last(R::kStopCouponCode)), QStringList{u"BillId"_s});
        EXPECT_EQ(last(R::kStopCouponCode).param(u"BillId"_s), u"C7"_s);
        EXPECT_TRUE(told(u"停止发行成功"_s));
    }
}

TEST_F(CouponPagesTest, ARefusedResumeShowsTheErrorAndTheButtonWorksAgain)
{
    server.on(R::kCouponVipsCode, [](const LoopbackRequest&) { return LoopbackReply::ok(pageOf({})); });
    server.on(R::kResumeCouponCode, [](const LoopbackRequest&) { return LoopbackReply::fail(u"已过期"_s); });
    for (const UiStyle style : {UiStyle::classic, UiStyle::modern}) {
        SCOPED_TRACE(int(style));
        LookScope look(style);
        openWindow();
        // Without this the refusal told in the first look would end the wait in the second before
        // its own answer came.
        toldTexts.clear();
        const int before = sent(R::kResumeCouponCode);
        // Stopped and expired at once: the stop decides, so the page offers to resume. The server
        // then refuses, which keeps the page open and the button valid for the checks below.
        auto* page =
            push(new CouponInfoPage(CouponModel(couponRow(u"C8"_s, {{u"ISSTOP"_s, true}, {u"ISVALID"_s, true}}))));
        EXPECT_EQ(page->action(), CouponInfoAction::resume);
        QAbstractButton* resume = stateAction();
        ASSERT_TRUE(resume);
        EXPECT_EQ(resume->text(), u"恢复发行"_s);
        QTest::mouseClick(resume, Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] { return told(u"已过期"_s); }));
        NavHarness::settle();
        EXPECT_TRUE(resume->isEnabled());
        EXPECT_EQ(sent(R::kResumeCouponCode), before + 1);
    }
}

TEST_F(CouponPagesTest, TheModernDetailSumsTheCouponUpAndSetsTwoRecipientsARow)
{
    JsonList three;
    for (int i = 1; i <= 3; ++i)
        three.append(JsonMap{{u"RN"_s, i}, {u"COUPONCODE"_s, u"Q%1"_s.arg(i)}, {u"VIPNAME"_s, u"会员%1"_s.arg(i)}});
    server.on(R::kCouponVipsCode, [three](const LoopbackRequest&) { return LoopbackReply::ok(pageOf(three)); });
    LookScope look(UiStyle::modern);
    // Groups the recipient cards by their top edge. The map is ordered by that edge, so the counts
    // come out from the top row down: three cards laid two to a row give 2 and 1.
    const auto rowsOfCards = [this] {
        QMap<int, int> byTop;
        for (int i = 0; i < 3; ++i)
            if (QWidget* card = shown(u"coupon-info-recipient-card-%1"_s.arg(i)))
                ++byTop[card->mapTo(nav->window.get(), QPoint()).y()];
        return byTop.values();
    };
    // Two cards share a row only with enough width at the normal text scale. The narrower window
    // and the scale of 1.5 each bring it back to one card a row.
    struct Case
    {
        int windowWidth;
        double scale;
        QList<int> rows;
    };
    // The page body is 1040 at most: a 1300 window gives more than 840 of content, 860 less once padded.
    for (const Case& c : {Case{1300, 1.0, {2, 1}}, Case{860, 1.0, {1, 1, 1}}, Case{1300, 1.5, {1, 1, 1}}}) {
        SCOPED_TRACE(testing::Message() << c.windowWidth << " at " << c.scale);
        UiText::setScale(c.scale);
        openWindow(QSize(c.windowWidth, 900));
        auto* page = push(new CouponInfoPage(CouponModel(couponRow(u"C9"_s, {{u"ISLITMITVIP"_s, true}}))));
        ASSERT_TRUE(waitFor([&] { return page->list()->items.size() == 3; }));
        NavHarness::settle();
        EXPECT_EQ(rowsOfCards(), c.rows);
        UiText::setScale(1.0);
    }
    // Expected chip and whether it is muted. S2 is stopped and expired and reads stopped; S4 is
    // expired and targeted and reads targeted, in a colour that is not muted.
    struct Summary
    {
        JsonMap coupon;
        QString chip;
        bool muted;
    };
    for (const Summary& c :
         {Summary{couponRow(u"S1"_s), u"发行中"_s, false},
          Summary{couponRow(u"S2"_s, {{u"ISSTOP"_s, true}, {u"ISVALID"_s, true}}), u"已停用"_s, true},
          Summary{couponRow(u"S3"_s, {{u"ISVALID"_s, true}}), u"已失效"_s, true},
          Summary{couponRow(u"S4"_s, {{u"ISVALID"_s, true}, {u"ISLITMITVIP"_s, true}}), u"定向"_s, false}}) {
        SCOPED_TRACE(c.chip.toStdString());
        openWindow(QSize(1300, 900));
        push(new CouponInfoPage(CouponModel(c.coupon)));
        auto* chip = shown<QLabel>(u"coupon-info-summary-chip"_s);
        ASSERT_TRUE(chip);
        EXPECT_EQ(chip->text(), c.chip);
        // Compares the chip's text colour with the theme's subdued one, and the answer itself must
        // match the expected flag, so the active chips are checked for not having it.
        EXPECT_EQ(chip->palette().color(QPalette::WindowText) == AppTheme::of(chip).scheme.onSurfaceVariant, c.muted);
        // The rows have no REMARK, so the default one shows. The counts on the next line are the
        // defaults of couponRow: 5 issued, 1 claimed and 0 used.
        EXPECT_EQ(shown<QLabel>(u"coupon-info-summary-remark"_s)->text(), u"最终解释权归商家所有"_s);
        EXPECT_EQ(shown<QLabel>(u"coupon-info-summary-counts"_s)->text(), u"发行数量:5张,已领取:1张,已使用:0张"_s);
        EXPECT_TRUE(shown(u"coupon-info-summary"_s)->accessibleName().startsWith(u"优惠券，金额"_s));
    }
}

TEST_F(CouponPagesTest, AModernRecipientSetsItsUsedChipUnderTheCodeWhenNarrow)
{
    // ISUSE is set so that the recipient has a used chip to place.
    server.on(R::kCouponVipsCode, [](const LoopbackRequest&) {
        return LoopbackReply::ok(
            pageOf({JsonMap{{u"RN"_s, 1}, {u"COUPONCODE"_s, u"Q1"_s}, {u"ISUSE"_s, true}, {u"VIPNAME"_s, u"王芳"_s}}}));
    });
    LookScope look(UiStyle::modern);
    // It takes both a narrow window and large text to move the chip below the code; either one
    // alone leaves it beside.
    struct Case
    {
        int windowWidth;
        double scale;
        bool under;
    };
    // A 420 window leaves a cell of about 390: narrow only with large text.
    for (const Case c : {Case{420, 1.0, false}, Case{420, 1.5, true}, Case{1300, 1.5, false}}) {
        SCOPED_TRACE(testing::Message() << c.windowWidth << " at " << c.scale);
        UiText::setScale(c.scale);
        openWindow(QSize(c.windowWidth, 900));
        auto* page = push(new CouponInfoPage(CouponModel(couponRow(u"V1"_s))));
        ASSERT_TRUE(waitFor([&] { return page->list()->items.size() == 1; }));
        NavHarness::settle();
        auto* code = shown<QLabel>(u"couponVip.code"_s);
        auto* chip = shown<QLabel>(u"couponVip.state"_s);
        ASSERT_TRUE(code && chip);
        EXPECT_EQ(chip->text(), u"已使用"_s);
        // Both labels are mapped to the window so that their edges can be compared whatever
        // widgets they sit in.
        const QRect codeAt(code->mapTo(nav->window.get(), QPoint()), code->size());
        const QRect chipAt(chip->mapTo(nav->window.get(), QPoint()), chip->size());
        EXPECT_EQ(chipAt.top() >= codeAt.bottom(), c.under);
        EXPECT_GT(chipAt.left(), codeAt.left()) << "the chip keeps to the end";
        UiText::setScale(1.0);
    }
}

TEST_F(CouponPagesTest, TheCouponFoldsAwayAsTheRecipientsScrollUnderTheHeaderThatStays)
{
    JsonList rows;
    for (int i = 1; i <= 12; ++i)
        rows.append(JsonMap{{u"RN"_s, i}, {u"COUPONCODE"_s, u"Q%1"_s.arg(i)}, {u"VIPNAME"_s, u"会员%1"_s.arg(i)}});
    server.on(R::kCouponVipsCode, [rows](const LoopbackRequest&) { return LoopbackReply::ok(pageOf(rows)); });
    for (const UiStyle style : {UiStyle::classic, UiStyle::modern}) {
        SCOPED_TRACE(int(style));
        LookScope look(style);
        // A low window, so that twelve recipients do not fit and the list has something to scroll
        // once the coupon is folded.
        openWindow(QSize(1000, 640));
        auto* page = push(new CouponInfoPage(CouponModel(couponRow(u"F1"_s))));
        ASSERT_TRUE(waitFor([&] { return page->list()->items.size() == 12; }));
        NavHarness::settle();
        QWidget* fold = shown(u"coupon-info-fold"_s);
        QWidget* header = shown(u"coupon-info-recipients-header"_s);
        // The recipients sit in a differently named scroll area in each look; both are used
        // through their common base class.
        auto* view = page->findChild<QAbstractScrollArea*>(
            style == UiStyle::classic ? u"coupon-info-recipients"_s : u"coupon-info-recipients-grid"_s);
        ASSERT_TRUE(fold && header && view);
        // Measured and not written down, as the height of the coupon differs with the look.
        const int full = fold->height();
        ASSERT_GT(full, 0);
        const int headerTop = header->mapTo(nav->window.get(), QPoint()).y();
        // Sends one wheel turn straight to the viewport and lets the page settle. A negative angle
        // scrolls down, and 120 is one notch of an ordinary wheel.
        const auto wheel = [&](int angle) {
            QWheelEvent e(QPointF(50, 50), view->viewport()->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, angle),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(view->viewport(), &e);
            NavHarness::settle();
        };
        wheel(-120);
        // One notch folds away 60 pixels. The fold, the header's position and the list's scroll
        // bar are checked together, because the turn must be spent on the fold alone.
        EXPECT_EQ(page->foldOffset(), 60);
        EXPECT_EQ(fold->height(), full - 60);
        EXPECT_EQ(header->mapTo(nav->window.get(), QPoint()).y(), headerTop - 60) << "the header rises with the fold";
        EXPECT_EQ(view->verticalScrollBar()->value(), 0) << "the fold takes the turn, not the list";
        // Twenty more notches are enough to use up the whole fold and leave some for the list.
        for (int i = 0; i < 20; ++i)
            wheel(-120);
        EXPECT_EQ(fold->height(), 0);
        EXPECT_TRUE(header->isVisible());
        EXPECT_GT(view->verticalScrollBar()->value(), 0) << "once folded the recipients scroll";
        // Twice as many notches back as down, so the list reaches its top and there are still
        // turns left to open the fold again.
        for (int i = 0; i < 40; ++i)
            wheel(120);
        EXPECT_EQ(view->verticalScrollBar()->value(), 0);
        EXPECT_EQ(fold->height(), full) << "back at the top the coupon shows again";
    }
}

TEST_F(CouponPagesTest, ExpiredTargetedAndUnidentifiedCouponsOfferNothing)
{
    server.on(R::kCouponVipsCode, [](const LoopbackRequest&) { return LoopbackReply::ok(pageOf({})); });
    const JsonMap cases[] = {couponRow(u"X1"_s, {{u"ISVALID"_s, true}}),
                             couponRow(u"X2"_s, {{u"ISLITMITVIP"_s, true}})};
    for (const UiStyle style : {UiStyle::classic, UiStyle::modern}) {
        LookScope look(style);
        // The two coupons in both looks load their recipients, which makes the four requests
        // counted at the end.
        for (const JsonMap& c : cases) {
            auto* page = push(new CouponInfoPage(CouponModel(c)));
            EXPECT_EQ(page->action(), CouponInfoAction::none);
            EXPECT_FALSE(stateAction());
            // Closed before the next one opens, so that the lookup of the action sees only the
            // page under test.
            AppNavigator::pop(page);
            NavHarness::settle();
        }
    }
    JsonMap noId = couponRow(QString());
    // Removed, not left empty, so that the coupon has no identifier at all.
    noId.remove(u"BILLID"_s);
    auto* page = push(new CouponInfoPage(CouponModel(noId)));
    NavHarness::settle();
    // Gives an unwanted request the time to arrive before they are counted.
    QTest::qWait(50);
    EXPECT_FALSE(stateAction());
    EXPECT_EQ(sent(R::kCouponVipsCode), 4) << "no recipients asked for a coupon without an identifier";
    // The list counts as loaded although nothing was asked, so the page does not stay in its
    // loading state.
    EXPECT_TRUE(page->list()->loaded());
}

TEST_F(CouponPagesTest, TheUseReportAsksForItsMonthAndAPickedOneFromPageOne)
{
    // The first request takes its month from this clock, so 5 March 2026 is sent as "2026-03".
    CouponUseInfoPage::clock = [] { return QDateTime(QDate(2026, 3, 5), QTime(9, 0)); };
    server.on(R::kCouponUseCode, [](const LoopbackRequest&) {
        return LoopbackReply::ok(pageOf({JsonMap{{u"RN"_s, 1}, {u"COUPONCODE"_s, u"Q1"_s}, {u"SM"_s, u""_s}}}));
    });
    auto* page = push(new CouponUseInfoPage);
    ASSERT_TRUE(waitSent(R::kCouponUseCode, 1));
    EXPECT_EQ(keysOf(last(R::kCouponUseCode)), sorted({u"ShopId"_s, u"DateStr"_s, u"UserName"_s, u"PN"_s}));
    EXPECT_EQ(last(R::kCouponUseCode).param(u"DateStr"_s), u"2026-03"_s);
    EXPECT_EQ(last(R::kCouponUseCode).param(u"ShopId"_s), u"900201"_s);
    ASSERT_TRUE(waitFor([&] { return page->list()->items.size() == 1; }));

    QTest::mouseClick(shown<FormSelectRow>(u"couponUse.monthFilter"_s), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return shown<QCalendarWidget>(u"dateSheetCalendar"_s) != nullptr; }));
    // The sheet picks a whole day, but only its month goes into the request: 31 January is sent as
    // "2026-01", while the page keeps the full date.
    shown<QCalendarWidget>(u"dateSheetCalendar"_s)->setSelectedDate(QDate(2026, 1, 31));
    QTest::mouseClick(shown<QAbstractButton>(u"dateSheetConfirm"_s), Qt::LeftButton);
    ASSERT_TRUE(waitSent(R::kCouponUseCode, 2));
    EXPECT_EQ(last(R::kCouponUseCode).param(u"DateStr"_s), u"2026-01"_s);
    // A new month is a new list, so it starts from page one again.
    EXPECT_EQ(last(R::kCouponUseCode).param(u"PN"_s), u"1"_s);
    EXPECT_EQ(page->month().date(), QDate(2026, 1, 31));
}

TEST_F(CouponPagesTest, TheWideReportDrawsEachCouponAsItsFaceAndEachMemberAsTheirLine)
{
    // The second member has no MOBILENO, which is what decides whether the line offers a button to
    // dial.
    server.on(R::kCouponUseCode, [](const LoopbackRequest&) {
        return LoopbackReply::ok(pageOf({JsonMap{{u"RN"_s, 1},
                                                 {u"COUPONCODE"_s, u"Q1"_s},
                                                 {u"MONEY"_s, 12.5},
                                                 {u"LIMITMONEY"_s, 100},
                                                 {u"VIPNAME"_s, u"王芳"_s},
                                                 {u"VIPCODE"_s, u"V01"_s},
                                                 {u"MOBILENO"_s, u"13800000000"_s}},
                                         JsonMap{{u"RN"_s, 2},
                                                 {u"COUPONCODE"_s, u"Q2"_s},
                                                 {u"MONEY"_s, 5},
                                                 {u"LIMITMONEY"_s, 30},
                                                 {u"VIPNAME"_s, u"李雷"_s},
                                                 {u"VIPCODE"_s, u"V02"_s}}}));
    });
    openWindow(QSize(1300, 800));
    auto* page = push(new CouponUseInfoPage);
    ASSERT_TRUE(waitFor([&] { return page->list()->items.size() == 2; }));
    NavHarness::settle();
    auto* table = shown<PagedDataTable>(u"couponUse.table"_s);
    ASSERT_TRUE(table);
    // Expected face and line for each row. Amounts drop needless decimals, so 12.5 stays as it is
    // and 5 has none.
    struct Row
    {
        QString amount, limit;
        bool dials;
    };
    const Row rows[] = {{u"￥12.5元"_s, u"满100元可用"_s, true}, {u"￥5元"_s, u"满30元可用"_s, false}};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        // The face is looked up by column index, as is the member's line in column 6 below, so a
        // change in the column order has to be followed here.
        QWidget* amount = table->table()->cellWidget(i, 3);
        ASSERT_TRUE(amount);
        auto* face = amount->findChild<CouponFace*>();
        ASSERT_TRUE(face);
        EXPECT_EQ(face->amountText(), rows[i].amount);
        EXPECT_EQ(face->limitText(), rows[i].limit);
        // The row is held to a least height of 72 and, in the next check, to the height of the
        // face it contains.
        EXPECT_GE(table->table()->rowHeight(i), 72) << "a row holds its face";
        EXPECT_GE(table->table()->rowHeight(i), face->height());
        // The cast gives null for any other widget, so the assertion below also checks the type of
        // the cell.
        auto* member = qobject_cast<CouponVipLine*>(table->table()->cellWidget(i, 6));
        ASSERT_TRUE(member);
        EXPECT_EQ(member->phoneButton() != nullptr, rows[i].dials);
    }
}

TEST_F(CouponPagesTest, TheChooserAsksForCouponsInIssueAndReturnsTheTappedOne)
{
    // K1 has no remark and K2 an empty one. The chosen coupon must come back with the default
    // remark for K1 and still with the empty one for K2.
    server.on(R::kChooseCouponCode, [](const LoopbackRequest&) {
        return LoopbackReply::ok(pageOf({couponRow(u"K1"_s), couponRow(u"K2"_s, {{u"REMARK"_s, u""_s}})}));
    });
    for (const auto& [id, remark] :
         {std::pair{u"K1"_s, Json(u"最终解释权归商家所有"_s)}, std::pair{u"K2"_s, Json(u""_s)}}) {
        SCOPED_TRACE(id.toStdString());
        auto* page = new ChooseCouponAPage;
        // The task completes with the page's result, so it is kept here while the test taps a row
        // and awaited only after that.
        QCoro::Task<PageResultValue> shownTask = AppNavigator::pushAdaptive(page, PresentKind::dialog);
        NavHarness::settle();
        ASSERT_TRUE(waitFor([&] { return shown<CouponCard>(u"chooseCoupon.row."_s + id) != nullptr; }));
        EXPECT_EQ(keysOf(last(R::kChooseCouponCode)), sorted({u"PN"_s, u"IsValid"_s}));
        EXPECT_EQ(last(R::kChooseCouponCode).param(u"IsValid"_s), u"0"_s);
        CouponCard* card = shown<CouponCard>(u"chooseCoupon.row."_s + id);
        // Scrolls the card into view first, since the second one may lie below the visible part of
        // the list.
        shown<QScrollArea>(u"chooseCoupon.list"_s)->ensureWidgetVisible(card);
        NavHarness::settle();
        QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(card->width() / 2, 20));
        const PageResultValue picked = awaitTask(std::move(shownTask));
        // Checked before the value is read, because value() gives a default coupon when the result
        // holds something else.
        ASSERT_TRUE(picked.canConvert<CouponModel>());
        EXPECT_EQ(picked.value<CouponModel>().BILLID(), id);
        // Read through raw(), which compares the stored value itself and so keeps a filled-in
        // remark apart from an empty one.
        EXPECT_EQ(picked.value<CouponModel>().raw(u"REMARK"_s), remark);
    }
}
