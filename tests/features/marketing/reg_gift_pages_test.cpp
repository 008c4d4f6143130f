// The registration gift pages against the loopback server: the list's requests and its reload
// after an add or detail page, the form's defaults, marks and coupons, and the edit page's load.

#include "features/marketing/add_reg_gift_page.h"
#include "features/marketing/edit_reg_gift_page.h"
#include "features/marketing/marketing_requests.h"
#include "features/marketing/reg_gift_page.h"
#include "features/marketing/widgets/mb_gift_forms.h"
#include "features/marketing/widgets/mb_gift_rows.h"

#include "core/report/report_segment_bar.h"
#include "core/ui/controls/bottom_button_bar.h"
#include "core/ui/controls/segmented_control.h"
#include "core/ui/form/form_controls.h"
#include "core/utils/detached_task.h"
#include "features/service/service_fixture.h"
#include "support/language_scope.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

using namespace Qt::StringLiterals;
namespace R = MarketingRequests;
using Field = MbGiftFormBase::Field;

namespace {

// Builds the list reply with the rows as its only page: PN and PageNumber stay 1 and TotalNumber
// is the row count, so one rule gives a total of 1.
JsonMap pageOf(JsonList rows)
{
    return JsonMap{
        {u"PageData"_s,
         JsonMap{{u"PN"_s, 1}, {u"PageNumber"_s, 1}, {u"TotalNumber"_s, qint64(rows.size())}, {u"DataArr"_s, rows}}}};
}

// Milliseconds since the epoch for local midday. Reading the value back in the same time zone
// gives the same calendar day, with twelve hours to spare on either side.
qint64 noon(int y, int m, int d)
{
    return QDateTime(QDate(y, m, d), QTime(12, 0)).toMSecsSinceEpoch();
}

// A complete, valid rule in the server's keys. Entries in extra replace those of the same key or
// add new ones, so a test names only what differs. A key cannot be dropped this way; tests that
// need one missing call remove on the result.
JsonMap rule(const QString& id, JsonMap extra = {})
{
    JsonMap m{
        {u"BILLID"_s, id},    {u"NAME"_s, u"注册礼"_s},           {u"REMARK"_s, u"新会员"_s},      {u"MONEY"_s, 20},
        {u"INTEGRAL"_s, 100}, {u"BEGINDATE"_s, noon(2026, 3, 1)}, {u"ENDDATE"_s, noon(2027, 3, 1)}};
    for (const auto& [k, v] : extra)
        m.insert(k, v);
    return m;
}

// A coupon as the picker hands it over, with its id under BILLID. The edit form keeps the same id
// under CONPONBILLID instead.
JsonMap coupon(const QString& id)
{
    return JsonMap{{u"BILLID"_s, id},
                   {u"MONEY"_s, 10},
                   {u"LIMITMONEY"_s, 100},
                   {u"BEGINDATE"_s, noon(2026, 3, 1)},
                   {u"ENDDATE"_s, noon(2026, 6, 1)},
                   {u"REMARK"_s, u"全场通用"_s}};
}

class RegGiftPagesTest : public ServicePageTest
{
protected:
    void SetUp() override
    {
        ServicePageTest::SetUp();
        grantEveryPermission();
        openWindow(QSize(1000, 760));
    }
    // The clock and the coupon picker are static, so they outlive the test that set them. Without
    // the reset, a fixed date of 2028 or a half-used queue of coupons would reach the next test.
    void TearDown() override
    {
        AddRegGiftPage::clock = {};
        MbGiftPickers::coupon = {};
        ServicePageTest::TearDown();
    }
    // The newest request with this code. At least one must have arrived, as last() on an empty
    // list is not allowed; tests wait for the send or for the page to close first.
    LoopbackRequest last(const QString& code) const { return server.requestsFor(code).last(); }
    // Replaces the field's text the way a user would: select all, delete, then enter the new text.
    // A loaded "-5.00" followed by type(field, "0") therefore leaves "0", not "-5.000".
    static void type(AppTextField* field, const QString& text)
    {
        QLineEdit* edit = field->lineEdit();
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        // Key events from QTest carry Latin characters only, so Chinese ones are inserted into the
        // edit directly.
        for (const QChar c : text)
            c.unicode() < 128 ? QTest::keyClicks(edit, QString(c)) : edit->insert(QString(c));
    }
    static void click(BottomButtonBar* bar, int i) { QTest::mouseClick(bar->button(i), Qt::LeftButton); }
    // Stands in for the coupon picker: each opening takes the next id, and once the ids are used
    // up it answers nullopt, as if nothing was chosen.
    void pickCoupons(QStringList ids)
    {
        // The queue is shared, not captured by value, so that every copy of the picker function
        // takes from the same list and an id is handed out once.
        auto queue = std::make_shared<QStringList>(std::move(ids));
        MbGiftPickers::coupon = [queue](QWidget*) -> QCoro::Task<std::optional<JsonMap>> {
            if (queue->isEmpty())
                co_return std::nullopt;
            co_return coupon(queue->takeFirst());
        };
    }
};

} // namespace

TEST_F(RegGiftPagesTest, TheListAsksBySegmentAndADateLessRuleReadsWithNothingBetween)
{
    JsonMap noBegin = rule(u"Z2"_s, {{u"REMARK"_s, QString()}});
    noBegin.remove(u"BEGINDATE"_s);
    // The reply depends on the segment: only filterIndex 2 yields Z2, so seeing Z2 in the list
    // proves that the new segment's own answer was shown.
    server.on(R::kRegGiftListCode, [noBegin](const LoopbackRequest& r) {
        if (r.param(u"filterIndex"_s) == u"2")
            return LoopbackReply::ok(pageOf({noBegin}));
        return LoopbackReply::ok(pageOf({rule(u"Z1"_s)}));
    });
    auto* page = push(new RegGiftPage);
    ASSERT_TRUE(waitSent(R::kRegGiftListCode, 1));
    // Compares the whole set of keys, so an extra parameter fails the test as much as a missing
    // one.
    EXPECT_EQ(keysOf(last(R::kRegGiftListCode)), sorted({u"PN"_s, u"filterIndex"_s}));
    EXPECT_EQ(last(R::kRegGiftListCode).param(u"filterIndex"_s), u"0"_s);
    page->changeSegment(2);
    ASSERT_TRUE(
        waitFor([&] { return !page->list()->items.isEmpty() && page->list()->items.at(0).BILLID() == u"Z2"_s; }));
    EXPECT_EQ(last(R::kRegGiftListCode).param(u"filterIndex"_s), u"2"_s);
    // A changed segment starts again from the first page.
    EXPECT_EQ(last(R::kRegGiftListCode).param(u"PN"_s), u"1"_s);
    NavHarness::settle();
    auto* period = shown<QLabel>(u"mbGiftRule.period"_s);
    ASSERT_TRUE(period);
    // With BEGINDATE missing, nothing stands between the words for "from" and "to". The end date
    // is still there and follows them, hence a check of the beginning only.
    EXPECT_TRUE(period->text().startsWith(u"从至"_s)) << period->text().toStdString();
    EXPECT_FALSE(shown<QLabel>(u"mbGiftRule.remark"_s)) << "an empty remark shows no line";
}

TEST_F(RegGiftPagesTest, AClosedAddOrDetailPageReloadsOnceUnlessTheListReloadedMeanwhile)
{
    server.on(R::kRegGiftListCode, [](const LoopbackRequest&) { return LoopbackReply::ok(pageOf({rule(u"Z1"_s)})); });
    server.on(R::kRegGiftCode, [](const LoopbackRequest&) {
        return LoopbackReply::ok(JsonMap{{u"obj"_s, rule(u"Z1"_s)}});
    });
    auto* page = push(new RegGiftPage);
    ASSERT_TRUE(waitFor([&] { return page->list()->items.size() == 1; }));
    NavHarness::settle();

    // Two add pages one after the other: each closing is judged on its own.
    for (int round = 0; round < 2; ++round) {
        const int before = sent(R::kRegGiftListCode);
        // Started detached, so that the test can carry on and close the page itself.
        launchDetached([page] { return page->openAdd(); });
        NavHarness::settle();
        AppNavigator::pop(nav->window->findChild<AddRegGiftPage*>());
        ASSERT_TRUE(waitSent(R::kRegGiftListCode, before + 1));
        NavHarness::settle();
        // waitSent returns as soon as the first reload is seen; the pause gives a wrong second one
        // time to arrive before the exact count is checked.
        QTest::qWait(50);
        EXPECT_EQ(sent(R::kRegGiftListCode), before + 1) << "round " << round;
    }

    // The list appeared again (and reloaded) while the add page was open: no second reload.
    {
        const int before = sent(R::kRegGiftListCode);
        launchDetached([page] { return page->openAdd(); });
        NavHarness::settle();
        // Called by hand to play the list coming into view while the add page is still on top of
        // it.
        page->viewWillAppear();
        ASSERT_TRUE(waitSent(R::kRegGiftListCode, before + 1));
        AppNavigator::pop(nav->window->findChild<AddRegGiftPage*>());
        NavHarness::settle();
        QTest::qWait(100);
        // Two appearances (the one in between and the return itself) reload; the close adds none.
        EXPECT_EQ(sent(R::kRegGiftListCode), before + 2);
    }

    // The detail of a row, closed without saving: one reload.
    const int before = sent(R::kRegGiftListCode);
    // This time the page is opened through the row itself, which is found by the rule's id in its
    // object name.
    auto* row = shown<QWidget>(u"regGift.row.Z1"_s);
    ASSERT_TRUE(row);
    QTest::mouseClick(row, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return nav->window->findChild<EditRegGiftPage*>() != nullptr; }));
    NavHarness::settle();
    AppNavigator::pop(nav->window->findChild<EditRegGiftPage*>());
    ASSERT_TRUE(waitSent(R::kRegGiftListCode, before + 1));
    NavHarness::settle();
    QTest::qWait(50);
    EXPECT_EQ(sent(R::kRegGiftListCode), before + 1);
}

TEST_F(RegGiftPagesTest, ANewRuleSendsItsDefaultsAndEachChosenCoupon)
{
    // The last day of January in a leap year: a month later there is no 31 February, so the
    // default end date has to settle on a real day.
    AddRegGiftPage::clock = [] { return QDateTime(QDate(2028, 1, 31), QTime(9, 30)); };
    // The delay keeps the first save unanswered while the second click lands.
    server.on(R::kSaveRegGiftCode, [](const LoopbackRequest&) { return LoopbackReply::ok().after(100); });
    // The QPointer turns null once the page is destroyed, which is how the test sees that a
    // successful save closed it.
    QPointer<AddRegGiftPage> page = push(new AddRegGiftPage);
    MbRegGiftForm* form = page->form();
    type(form->field(Field::title), u"注册礼"_s);
    type(form->field(Field::content), u"新会员"_s);
    pickCoupons({u"Q1"_s, u"Q1"_s, u"Q2"_s});
    for (int i = 0; i < 3; ++i) {
        QTest::mouseClick(form->addRow(), Qt::LeftButton);
        NavHarness::settle();
    }
    ASSERT_EQ(form->coupons().size(), 3) << "the same coupon may be added twice";
    // Takes away the third coupon, Q2, and so leaves the two Q1 entries that the request must
    // carry.
    form->swipeOf(form->coupons().at(2))->deleteNow();
    EXPECT_EQ(form->coupons().size(), 2);

    click(page->bar(), 0);
    click(page->bar(), 0);
    ASSERT_TRUE(waitFor([&] { return !page; }));
    ASSERT_EQ(sent(R::kSaveRegGiftCode), 1);
    const LoopbackRequest r = last(R::kSaveRegGiftCode);
    // An empty BillID goes out for a rule that is not stored yet; the edit page sends the stored
    // id here.
    EXPECT_EQ(r.param(u"BillID"_s), QString());
    EXPECT_EQ(r.param(u"Money"_s), u"0"_s);
    EXPECT_EQ(r.param(u"Integral"_s), u"0"_s);
    EXPECT_EQ(r.param(u"BeginDate"_s).toLongLong(), QDateTime(QDate(2028, 1, 31), QTime(9, 30)).toMSecsSinceEpoch());
    // 31 January plus one month is held to 29 February 2028, with the time of day, 9:30,
    // unchanged.
    EXPECT_EQ(r.param(u"EndDate"_s).toLongLong(), QDateTime(QDate(2028, 2, 29), QTime(9, 30)).toMSecsSinceEpoch());
    // The coupons travel as JSON text inside one parameter, with nothing but their ids, and
    // duplicates are kept.
    EXPECT_EQ(r.param(u"ConponList"_s), uR"([{"CouponBillID":"Q1"},{"CouponBillID":"Q1"}])"_s)
        << "the swiped-away coupon is left out";
    EXPECT_TRUE(told(u"发布成功"_s));
}

TEST_F(RegGiftPagesTest, AnEmptyListOfCouponsSendsTheEmptyList)
{
    server.on(R::kSaveRegGiftCode, [](const LoopbackRequest&) { return LoopbackReply::ok(); });
    QPointer<AddRegGiftPage> page = push(new AddRegGiftPage);
    type(page->form()->field(Field::title), u"t"_s);
    // The title is filled but the content is not, so the check stops at the content: its message
    // appears under the field and as a notice, and the page stays open.
    click(page->bar(), 0);
    NavHarness::settle();
    EXPECT_EQ(page->form()->field(Field::content)->errorLabel()->text(), u"活动内容不能为空"_s);
    EXPECT_TRUE(told(u"活动内容不能为空"_s));
    type(page->form()->field(Field::content), u"c"_s);
    click(page->bar(), 0);
    ASSERT_TRUE(waitFor([&] { return !page; }));
    // No coupons means the text "[]", not an empty or absent parameter.
    EXPECT_EQ(last(R::kSaveRegGiftCode).param(u"ConponList"_s), u"[]"_s);
}

TEST_F(RegGiftPagesTest, TheEditPageLoadsItsCouponsAndMarksTheFieldThatIsNegative)
{
    // Differs on purpose from the row given to the page below, which has a MONEY of 20 and no
    // coupons. What the form shows later can then only come from the load.
    const JsonMap stored = rule(
        u"Z1"_s,
        {{u"MONEY"_s, -5},
         {u"CouponList"_s, JsonList{JsonMap{{u"CONPONBILLID"_s, u"Q7"_s}, {u"MONEY"_s, 5}, {u"LIMITMONEY"_s, 50}}}}});
    // The 200 ms delay leaves time to see the page before its data: Save off and the form locked.
    server.on(R::kRegGiftCode, [stored](const LoopbackRequest&) {
        return LoopbackReply::ok(JsonMap{{u"obj"_s, stored}}).after(200);
    });
    server.on(R::kSaveRegGiftCode, [](const LoopbackRequest&) { return LoopbackReply::ok(); });
    pickCoupons({u"Q8"_s});
    QPointer<EditRegGiftPage> page = push(new EditRegGiftPage(RegGiftModel(rule(u"Z1"_s))));
    EXPECT_FALSE(page->bar()->button(1)->isEnabled());
    EXPECT_FALSE(page->form()->isEditable());
    ASSERT_TRUE(waitFor([&] { return page->isLoaded(); }));
    EXPECT_EQ(last(R::kRegGiftCode).param(u"BillID"_s), u"Z1"_s);
    EXPECT_EQ(page->form()->field(Field::money)->text(), u"-5.00"_s);
    ASSERT_EQ(page->form()->coupons().size(), 1) << "the loaded coupons, not the row's none";

    // Button 1 is Save on this page and button 0 is Delete. The negative balance is caught before
    // anything is sent.
    click(page->bar(), 1);
    NavHarness::settle();
    EXPECT_EQ(page->form()->field(Field::money)->errorLabel()->text(), u"赠送余额不能小于零"_s);
    EXPECT_EQ(sent(R::kSaveRegGiftCode), 0);
    type(page->form()->field(Field::money), u"0"_s);
    // Editing the marked field takes its error away at once, without another press of Save.
    EXPECT_TRUE(page->form()->field(Field::money)->errorLabel()->text().isEmpty());
    type(page->form()->field(Field::integral), u"3"_s);

    QTest::mouseClick(page->form()->addRow(), Qt::LeftButton);
    NavHarness::settle();
    ASSERT_EQ(page->form()->coupons().size(), 2);
    // A coupon picked with its id under BILLID ends up under the same key as a loaded one, so both
    // kinds are saved alike.
    EXPECT_EQ(page->form()->coupons().at(1)->value(u"CONPONBILLID"_s), Json(u"Q8"_s));
    click(page->bar(), 1);
    ASSERT_TRUE(waitFor([&] { return !page; }));
    const LoopbackRequest r = last(R::kSaveRegGiftCode);
    EXPECT_EQ(r.param(u"BillID"_s), u"Z1"_s);
    // Loaded coupons come first and added ones after them.
    EXPECT_EQ(r.param(u"ConponList"_s), uR"([{"CouponBillID":"Q7"},{"CouponBillID":"Q8"}])"_s);
    EXPECT_TRUE(told(u"保存成功"_s));
}

TEST_F(RegGiftPagesTest, NegativePointsWithABalanceOfZeroMarkThePoints)
{
    server.on(R::kRegGiftCode, [](const LoopbackRequest&) {
        // A balance of 0 passes the check, which leaves the points of -3 as the one fault.
        return LoopbackReply::ok(JsonMap{{u"obj"_s, rule(u"Z1"_s, {{u"MONEY"_s, 0}, {u"INTEGRAL"_s, -3}})}});
    });
    auto* page = push(new EditRegGiftPage(RegGiftModel(rule(u"Z1"_s))));
    ASSERT_TRUE(waitFor([&] { return page->isLoaded(); }));
    click(page->bar(), 1);
    NavHarness::settle();
    // The points get the same message as a negative balance, so only the marked field tells the
    // two cases apart; the focus goes to that field as well.
    EXPECT_EQ(page->form()->field(Field::integral)->errorLabel()->text(), u"赠送余额不能小于零"_s);
    EXPECT_TRUE(page->form()->field(Field::money)->errorLabel()->text().isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), page->form()->field(Field::integral)->editor());

    LanguageScope en(S::Kind::En);
    // In English the title passed along decides the wording: a title of one space reads as a
    // missing title, while "t" turns the very same check result into a missing content.
    EXPECT_EQ(mbRegGiftCheckText({u"活动主题不能为空"_s, true}, u" "_s), u"Activity title is required"_s);
    EXPECT_EQ(mbRegGiftCheckText({u"活动主题不能为空"_s, true}, u"t"_s), u"Activity content is required"_s);
}

TEST_F(RegGiftPagesTest, DeleteAsksFirstAndARuleWithoutBillIdSendsNothing)
{
    // With the load refused, the page has only the row it was opened with. Deleting still works
    // from there, because the id comes from that row.
    server.on(R::kRegGiftCode, [](const LoopbackRequest&) { return LoopbackReply::fail(u"网络繁忙"_s); });
    server.on(R::kDeleteRegGiftCode, [](const LoopbackRequest&) { return LoopbackReply::ok(); });
    QPointer<EditRegGiftPage> page = push(new EditRegGiftPage(RegGiftModel(rule(u"Z1"_s))));
    ASSERT_TRUE(waitFor([&] { return told(u"网络繁忙"_s); }));
    EXPECT_FALSE(page->bar()->button(1)->isEnabled()) << "a failed load leaves Save off";
    click(page->bar(), 0);
    EXPECT_EQ(answer(u"dialogCancel"_s), u"您是否要删除?"_s);
    NavHarness::settle();
    EXPECT_EQ(sent(R::kDeleteRegGiftCode), 0);
    click(page->bar(), 0);
    answer(u"dialogConfirm"_s);
    ASSERT_TRUE(waitFor([&] { return !page; }));
    EXPECT_EQ(last(R::kDeleteRegGiftCode).param(u"BillID"_s), u"Z1"_s);

    // Removes the key altogether, so the model has no BILLID at all rather than an empty one.
    JsonMap noId = rule(QString());
    noId.remove(u"BILLID"_s);
    auto* orphan = push(new EditRegGiftPage(RegGiftModel(noId)));
    // Save and remove are called directly, without going through the buttons or a question.
    launchDetached([orphan] { return orphan->save(); });
    launchDetached([orphan] { return orphan->remove(); });
    NavHarness::settle();
    // The counts include the first page: its one load and its one confirmed deletion. The page
    // without an id adds nothing to either.
    EXPECT_EQ(sent(R::kRegGiftCode), 1);
    EXPECT_EQ(sent(R::kSaveRegGiftCode), 0);
    EXPECT_EQ(sent(R::kDeleteRegGiftCode), 1);
}

TEST(RegGiftDetail, AChosenCouponKeepsItsValuesUnderTheStoredKeys)
{
    // The conversion moves the id from BILLID to CONPONBILLID and leaves the other values under
    // their own keys; the old key must not remain beside the new one.
    const RegGiftDetailModel d = EditRegGiftPage::detailFromCoupon(CouponModel(coupon(u"Q1"_s)));
    EXPECT_EQ(d.CONPONBILLID(), Json(u"Q1"_s));
    EXPECT_EQ(d.MONEY(), 10);
    EXPECT_EQ(d.LIMITMONEY(), 100);
    EXPECT_EQ(d.REMARK(), u"全场通用"_s);
    EXPECT_FALSE(d.has(u"BILLID"_s));
}

// The period segments span the list side less 32 on a medium window, far past a fixed 328.
TEST_F(RegGiftPagesTest, TheSegmentsSpanTheListSide)
{
    server.on(R::kRegGiftListCode, [](const LoopbackRequest&) { return LoopbackReply::ok(pageOf({})); });
    // Opens a narrower window than the one from SetUp, before the page is pushed, so the page is
    // laid out at this width.
    openWindow(QSize(760, 700));
    auto* page = push(new RegGiftPage);
    NavHarness::settle();
    auto* segments = page->findChild<MbGiftSegments*>();
    ASSERT_NE(segments, nullptr);
    const int control = segments->bar()->control()->width();
    EXPECT_EQ(control, segments->width() - 32);
    // The first check alone would also pass for a control of 328 in a parent of 360; this one
    // rules that out.
    EXPECT_GT(control, 600);
}
