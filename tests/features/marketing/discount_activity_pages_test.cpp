// The discount activity pages against the loopback server: tabs and labels, one add dialog, the
// publish check and keys, the update's keys, and stop with its question.

#include "features/marketing/discount_activity_forms.h"
#include "features/marketing/discount_activity_page.h"
#include "features/marketing/marketing_requests.h"

#include "core/ui/controls/bottom_button_bar.h"
#include "core/ui/form/form_controls.h"
#include "core/ui/form/form_rows.h"
#include "core/ui/theme/app_theme.h"
#include "features/service/service_fixture.h"
#include "support/language_scope.h"
#include "support/look_scope.h"

#include <QApplication>
#include <QPointer>
#include <QToolButton>

using namespace Qt::StringLiterals;
namespace R = MarketingRequests;

namespace {

// TotalNumber follows the rows passed in, so an empty list gives a well-formed page with a total
// of 0.
JsonMap pageOf(JsonList rows)
{
    return JsonMap{
        {u"PageData"_s,
         JsonMap{{u"PN"_s, 1}, {u"PageNumber"_s, 1}, {u"TotalNumber"_s, qint64(rows.size())}, {u"DataArr"_s, rows}}}};
}

// ENDDATE is left out on purpose of the update test, which expects an empty EndDate to be sent for
// such an activity.
JsonMap activity(const QString& id, bool stop, bool valid)
{
    return JsonMap{
        {u"BILLID"_s, id},   {u"CAPTION"_s, u"会员日"_s}, {u"REMARK1"_s, u"第二杯半价"_s},  {u"DATENAME"_s, u"本周"_s},
        {u"ISSTOP"_s, stop}, {u"ISVALID"_s, valid},       {u"BEGINDATE"_s, 1765000000000LL}};
}

// Each test starts with every permission granted and a 1000 by 760 window; tests that need another
// width open their own. The helpers find widgets by object name among those shown, so a page must
// be pushed before they are used.
class DiscountActivityPagesTest : public ServicePageTest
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
        // The clock is static and outlives the test that sets it. Resetting it here works even
        // when a failed ASSERT leaves that test early, so a fixed date cannot leak into the next
        // one.
        AddDiscountActivityPage::clock = {};
        ServicePageTest::TearDown();
    }
    // At least one request with this code must have arrived, since an empty list has no last
    // element; wait for it first.
    LoopbackRequest last(const QString& code) const { return server.requestsFor(code).last(); }
    // The edit page's two actions are found by their own names, 0 for stop and any other index for
    // update. Other bars are asked for their button by index, and a bar that is not shown gives
    // null.
    QAbstractButton* barButton(const QString& name, int i = 0) const
    {
        if (name == u"edit-discount-activity-actions"_s)
            return shown<QAbstractButton>(i == 0 ? u"edit-discount-activity-stop"_s
                                                 : u"edit-discount-activity-update"_s);
        auto* bar = shown<BottomButtonBar>(name);
        return bar ? bar->button(i) : nullptr;
    }
    // Sends real key presses, so the text is added to what the field already holds rather than
    // replacing it. The row must be on screen, as the lookup is not checked for null.
    void type(const QString& row, const QString& text)
    {
        QWidget* editor = shown<FormInputRow>(row)->field()->editor();
        editor->setFocus();
        QTest::keyClicks(editor, text);
    }
};

} // namespace

TEST_F(DiscountActivityPagesTest, TheListAsksByTabAndLabelsStoppedBeforeExpired)
{
    server.on(R::kActivityListCode, [](const LoopbackRequest& r) {
        // The two tabs get different row counts, one against two, so waiting on the count shows
        // which reply has arrived.
        if (r.param(u"IsValid"_s) == u"1")
            return LoopbackReply::ok(pageOf({activity(u"E1"_s, false, false)}));
        return LoopbackReply::ok(pageOf({activity(u"A1"_s, false, true), activity(u"S1"_s, true, false)}));
    });
    auto* page = push(new DiscountActivityPage);
    ASSERT_TRUE(waitFor([&] { return page->list()->items.size() == 2; }));
    // Both sides are sorted, so the order of the parameters does not matter, but an extra or
    // missing key fails.
    EXPECT_EQ(keysOf(last(R::kActivityListCode)), sorted({u"PN"_s, u"IsValid"_s}));
    EXPECT_EQ(last(R::kActivityListCode).param(u"IsValid"_s), u"0"_s);
    EXPECT_EQ(DiscountActivityPage::stateText(page->list()->items.at(1)), u"已停止"_s)
        << "stopped, though ISVALID is false";
    page->changeSegment(1);
    ASSERT_TRUE(waitFor([&] { return page->list()->items.size() == 1; }));
    EXPECT_EQ(last(R::kActivityListCode).param(u"IsValid"_s), u"1"_s);
    EXPECT_EQ(DiscountActivityPage::stateText(page->list()->items.at(0)), u"已失效"_s);
    // Choosing the tab that is already current must not ask again, so the count is taken just
    // before and compared after settling.
    const int asked = sent(R::kActivityListCode);
    page->changeSegment(1);
    NavHarness::settle();
    EXPECT_EQ(sent(R::kActivityListCode), asked);

    // Declared only after the Chinese labels are checked, because it holds until the test ends.
    // The label is worked out at the call, so no page has to be rebuilt.
    LanguageScope en(S::Kind::En);
    EXPECT_EQ(DiscountActivityPage::stateText(DiscountActivityModel(activity(u"A"_s, false, true))), u"Active"_s);
}

// The list is asked for once on opening and once more after the dialog closes, so the request
// count goes from 1 to 2 and must stop there.
TEST_F(DiscountActivityPagesTest, CtrlNTwiceOpensOneAddDialogAndItsCloseReloadsOnce)
{
    server.on(R::kActivityListCode, [](const LoopbackRequest&) { return LoopbackReply::ok(pageOf({})); });
    auto* page = push(new DiscountActivityPage);
    ASSERT_TRUE(waitSent(R::kActivityListCode, 1));
    NavHarness::settle();
    // The shortcut is sent to the page itself, which therefore takes the focus first.
    page->setFocus();
    // Both presses go out with no settling between them, so the second comes before the first has
    // been given time to finish its work.
    QTest::keyClick(page, Qt::Key_N, Qt::ControlModifier);
    QTest::keyClick(page, Qt::Key_N, Qt::ControlModifier);
    NavHarness::settle();
    EXPECT_EQ(nav->window->findChildren<AddDiscountActivityPage*>().size(), 1);
    EXPECT_EQ(sent(R::kActivityListCode), 1) << "no reload while the dialog is open";
    AppNavigator::pop(nav->window->findChild<AddDiscountActivityPage*>());
    ASSERT_TRUE(waitSent(R::kActivityListCode, 2));
    NavHarness::settle();
    // The wait above ends as soon as the second request is seen. These extra 50 ms give a surplus
    // third one time to show up before the exact count is checked.
    QTest::qWait(50);
    EXPECT_EQ(sent(R::kActivityListCode), 2);
    EXPECT_EQ(last(R::kActivityListCode).param(u"PN"_s), u"1"_s);
}

TEST_F(DiscountActivityPagesTest, PublishingChecksTheTitleAndSendsANewActivityOnce)
{
    // 31 January is chosen because a month later there is no 31 February. The expected end date
    // below is therefore 28 February, at the same 10:15.
    AddDiscountActivityPage::clock = [] { return QDateTime(QDate(2026, 1, 31), QTime(10, 15)); };
    // The 100 ms delay keeps the first request unanswered while the second click lands; with an
    // instant reply the double click would prove less.
    server.on(R::kAddActivityCode, [](const LoopbackRequest&) { return LoopbackReply::ok().after(100); });
    auto* page = push(new AddDiscountActivityPage);
    // Three spaces count as an empty title. They stay in the field, which is why the title typed
    // later goes out with them in front.
    type(u"addDiscountActivity.caption"_s, u"   "_s);
    QTest::mouseClick(barButton(u"addDiscountActivity.publish"_s), Qt::LeftButton);
    NavHarness::settle();
    EXPECT_TRUE(told(u"活动主题不能为空"_s));
    EXPECT_EQ(page->form()->check(), u"活动主题不能为空"_s);
    // The failed check also moves the focus to the title, so the user can correct it at once.
    EXPECT_EQ(QApplication::focusWidget(), page->form()->caption()->field()->editor());
    type(u"addDiscountActivity.remark1"_s, u"x"_s);
    EXPECT_EQ(page->form()->check(), u"活动主题不能为空"_s) << "typing in another field keeps the error";
    type(u"addDiscountActivity.caption"_s, u"Winter"_s);
    EXPECT_EQ(page->form()->check(), std::nullopt);
    EXPECT_EQ(sent(R::kAddActivityCode), 0);

    // The page closes itself after a successful publish, and the QPointer turns null when it is
    // destroyed. The plain page pointer must not be used after that wait.
    QPointer<AddDiscountActivityPage> alive = page;
    QTest::mouseClick(barButton(u"addDiscountActivity.publish"_s), Qt::LeftButton);
    QTest::mouseClick(barButton(u"addDiscountActivity.publish"_s), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return !alive; }));
    ASSERT_EQ(sent(R::kAddActivityCode), 1);
    const LoopbackRequest r = last(R::kAddActivityCode);
    EXPECT_EQ(r.param(u"Caption"_s), u"   Winter"_s) << "sent with its spaces";
    EXPECT_EQ(r.param(u"ShopList"_s), QString());
    // An empty value alone does not show that the key was sent, so its presence is checked
    // separately: a new activity carries an empty ShopList and no BillId.
    EXPECT_TRUE(r.hasParam(u"ShopList"_s));
    EXPECT_FALSE(r.hasParam(u"BillId"_s));
    EXPECT_EQ(r.param(u"EndDate"_s).toLongLong(), QDateTime(QDate(2026, 2, 28), QTime(10, 15)).toMSecsSinceEpoch());
    EXPECT_TRUE(told(u"发布成功"_s));
}

// Covers three edit pages in turn: one updated, one stopped after a cancelled first try, and one
// without an id. The first two close themselves on success, which the QPointers detect.
TEST_F(DiscountActivityPagesTest, AnUpdateSendsItsBillAndStopAsksFirst)
{
    server.on(R::kUpdateActivityCode, [](const LoopbackRequest&) { return LoopbackReply::ok(); });
    server.on(R::kStopActivityCode, [](const LoopbackRequest&) { return LoopbackReply::ok(); });
    QPointer<EditDiscountActivityPage> edit =
        push(new EditDiscountActivityPage(DiscountActivityModel(activity(u"HD7"_s, false, true))));
    QTest::mouseClick(barButton(u"edit-discount-activity-actions"_s, 1), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return !edit; }));
    const LoopbackRequest u = last(R::kUpdateActivityCode);
    EXPECT_EQ(u.param(u"BillId"_s), u"HD7"_s);
    // The reverse of publishing: an update names its bill and leaves ShopList out altogether.
    EXPECT_FALSE(u.hasParam(u"ShopList"_s));
    EXPECT_EQ(u.param(u"Caption"_s), u"会员日"_s);
    EXPECT_EQ(u.param(u"EndDate"_s), QString()) << "an activity without an end sends none";

    QPointer<EditDiscountActivityPage> stop =
        push(new EditDiscountActivityPage(DiscountActivityModel(activity(u"HD8"_s, false, true))));
    QAbstractButton* stopButton = barButton(u"edit-discount-activity-actions"_s, 0);
    EXPECT_EQ(stopButton->text(), u"停止"_s);
    QTest::mouseClick(stopButton, Qt::LeftButton);
    // Cancelling must send nothing and leave the page open; the same stop button is clicked again
    // just below.
    EXPECT_EQ(answer(u"dialogCancel"_s), u"您是否要停止发布这个优惠活动?"_s);
    NavHarness::settle();
    EXPECT_EQ(sent(R::kStopActivityCode), 0);
    QTest::mouseClick(stopButton, Qt::LeftButton);
    EXPECT_EQ(answer(u"dialogConfirm"_s), u"您是否要停止发布这个优惠活动?"_s);
    ASSERT_TRUE(waitFor([&] { return !stop; }));
    EXPECT_EQ(last(R::kStopActivityCode).param(u"BillId"_s), u"HD8"_s);
    EXPECT_TRUE(told(u"已经停止"_s));

    JsonMap noId = activity(QString(), true, true);
    // Passing an empty id still leaves the key in the map, so the key is removed to get an
    // activity with no id at all.
    noId.remove(u"BILLID"_s);
    push(new EditDiscountActivityPage(DiscountActivityModel(noId)));
    EXPECT_FALSE(shown(u"edit-discount-activity-actions"_s)) << "nothing to act on";
}

TEST_F(DiscountActivityPagesTest, TheDetailsActionsStackOnNarrowBarsAndStandInARowOtherwise)
{
    // Used twice: first the width is that of the bar handed to arrange, later that of the whole
    // window.
    struct Case
    {
        int width;
        bool stack;
    };
    // Smaller than the 120 by 48 minimum in both directions, so the row cases show that width and
    // height are each raised.
    const QSize hint(90, 40);
    for (const Case c : {Case{360, true}, Case{599, true}, Case{600, false}, Case{1000, false}}) {
        SCOPED_TRACE(c.width);
        // The caller says whether to stack, so 599 and 600 check only the positions here, not the
        // choice between the layouts. That choice is checked in real pages further down.
        const QList<QRect> r = ActivityActions::arrange(c.width, c.stack, hint, hint);
        if (c.stack) {
            // Full width, the outlined one above, 8 apart.
            EXPECT_EQ(r[0].width(), c.width - 32);
            // At a width of 360 both buttons are 328 wide.
            EXPECT_EQ(r[1].width(), c.width - 32);
            // QRect's bottom is its last row of pixels, hence the extra 1. A button from 0 to 47
            // and the next starting at 56 are 56 - 47 - 1 = 8 apart.
            EXPECT_EQ(r[1].top() - r[0].bottom() - 1, 8);
        } else {
            // A row at the end, the outlined one first, each at least 120 by 48.
            EXPECT_EQ(r[0].top(), r[1].top());
            // right() is the last column inside the button. At a width of 1000 that is 983,
            // leaving columns 984 to 999, a margin of 16.
            EXPECT_EQ(r[1].right(), c.width - 17);
            EXPECT_EQ(r[1].left() - r[0].right() - 1, 8);
            EXPECT_EQ(r[0].size(), QSize(120, 48));
        }
    }
    // In a page: a compact window stacks, a wide pane keeps the row.
    for (const Case c : {Case{500, true}, Case{1000, false}}) {
        SCOPED_TRACE(c.width);
        openWindow(QSize(c.width, 760));
        push(new EditDiscountActivityPage(DiscountActivityModel(activity(u"HD9"_s, false, true))));
        NavHarness::settle();
        auto* bar = shown<ActivityActions>(u"edit-discount-activity-actions"_s);
        ASSERT_TRUE(bar);
        EXPECT_EQ(bar->stacked(), c.stack);
        QAbstractButton* stop = barButton(u"edit-discount-activity-actions"_s, 0);
        QAbstractButton* update = barButton(u"edit-discount-activity-actions"_s, 1);
        // Stacked, stop lies above update; in a row their tops are equal and the comparison is
        // false, so one line covers both layouts.
        EXPECT_EQ(stop->geometry().top() < update->geometry().top(), c.stack);
        // Equal widths alone would not tell the layouts apart, since buttons in a row can be
        // equally wide too. The 400 limit does, as only stacked buttons stretch that far.
        EXPECT_EQ(stop->width() == update->width() && stop->width() > 400, c.stack);
    }
}

TEST_F(DiscountActivityPagesTest, AFocusedDetailFieldWithTextOffersItsClearButton)
{
    push(new EditDiscountActivityPage(DiscountActivityModel(activity(u"HD5"_s, false, true))));
    // The names are the endings of the rows' object names, so one pass runs the same steps on each
    // field.
    for (const char* row : {"caption", "remark1", "tel", "address"}) {
        SCOPED_TRACE(row);
        auto* field = shown<FormInputRow>(u"edit-discount-activity-"_s + QString::fromLatin1(row))->field();
        field->setText(u"x"_s);
        // isVisibleTo asks about the button relative to the window, so the answer does not depend
        // on the window itself being on screen.
        EXPECT_FALSE(field->clearButton()->isVisibleTo(nav->window.get())) << "not while another field has the focus";
        field->editor()->setFocus();
        NavHarness::settle();
        ASSERT_TRUE(field->clearButton()->isVisibleTo(nav->window.get()));
        EXPECT_EQ(field->clearButton()->toolTip(), u"清空"_s);
        QTest::mouseClick(field->clearButton(), Qt::LeftButton);
        EXPECT_EQ(field->text(), QString());
        EXPECT_FALSE(field->clearButton()->isVisibleTo(nav->window.get())) << "an empty field offers none";
        // Drops the focus so that the next field starts without it.
        field->editor()->clearFocus();
    }
}

TEST_F(DiscountActivityPagesTest, TheSegmentsFitTheListSideAndTheStateStandsOnItsTag)
{
    server.on(R::kActivityListCode, [](const LoopbackRequest&) {
        return LoopbackReply::ok(pageOf({activity(u"A1"_s, false, true), activity(u"S1"_s, true, false)}));
    });
    // A fresh window and page for each width. The last one, 500, stays open and serves the tag
    // checks after the loop.
    for (const int width : {1000, 1300, 500}) {
        SCOPED_TRACE(width);
        openWindow(QSize(width, 760));
        push(new DiscountActivityPage);
        ASSERT_TRUE(waitFor([&] { return shown(u"discountActivity.row.S1"_s) != nullptr; }));
        NavHarness::settle();
        QWidget* segments = shown(u"discountActivity.segments"_s);
        QWidget* list = shown(u"discountActivity.list"_s);
        // The segments and the list may have different parents, so both rectangles are brought
        // into window coordinates before they are compared.
        const QRect bar(segments->mapTo(nav->window.get(), QPoint()), segments->size());
        const QRect side(list->mapTo(nav->window.get(), QPoint()), list->size());
        EXPECT_GE(bar.left(), side.left());
        EXPECT_LE(bar.right(), side.right()) << "both segments stand inside the list side";
    }
    const ColorScheme& s = AppTheme::of(nullptr).scheme;
    struct Case
    {
        const char* row;
        QColor fill;
    };
    // A1 is running and S1 stopped, and each state has its own container colour.
    for (const Case& c : {Case{"A1", s.primaryContainer}, Case{"S1", s.surfaceContainerHighest}}) {
        SCOPED_TRACE(c.row);
        QWidget* row = shown(u"discountActivity.row."_s + QString::fromLatin1(c.row));
        QWidget* tag = row->findChild<QWidget*>(u"discountActivity.state"_s);
        const QImage image = tag->grab().toImage();
        // Three pixels in at half height lies clear of the rounded corners and near the left edge,
        // ahead of the text. rgb() leaves transparency out of the comparison.
        EXPECT_EQ(image.pixelColor(3, image.height() / 2).rgb(), c.fill.rgb()) << "the tag's own rounded fill";
    }
}

// The state's ink follows a change of look made while the list stands, as its fill does.
TEST_F(DiscountActivityPagesTest, TheStateTagsInkFollowsTheLook)
{
    server.on(R::kActivityListCode, [](const LoopbackRequest&) {
        return LoopbackReply::ok(pageOf({activity(u"A1"_s, false, true), activity(u"S1"_s, true, false)}));
    });
    // The list is built in the modern look first, so the switch to dark below happens to tags that
    // already exist.
    LookScope look(UiStyle::modern);
    push(new DiscountActivityPage);
    ASSERT_TRUE(waitFor([&] { return shown(u"discountActivity.row.S1"_s) != nullptr; }));
    NavHarness::settle();
    // Finds the tag anew on each call and reads the text colour from its palette, so no pointer
    // has to survive the change of look.
    const auto ink = [this](const char* row) {
        QWidget* tag = shown(u"discountActivity.row."_s + QString::fromLatin1(row))
                           ->findChild<QWidget*>(u"discountActivity.state"_s);
        return tag->palette().color(QPalette::WindowText).rgb();
    };
    LookScope::apply(UiStyle::modern, Brightness::dark);
    NavHarness::settle();
    // Read after the switch, so the expected colours are those of the dark scheme; the earlier
    // scheme would compare against the old ink.
    const ColorScheme& s = LookScope::theme().scheme;
    EXPECT_EQ(ink("A1"), s.onPrimaryContainer.rgb()) << "running";
    EXPECT_EQ(ink("S1"), s.onSurfaceVariant.rgb()) << "stopped";
}
