// The recharge gift pages against the loopback server: the list's requests and reloads, the
// form's checks with their marks, the lines, the save and delete keys, the edit page waiting for
// its rule, and the read-only view.

#include "features/marketing/add_add_gift_page.h"
#include "features/marketing/add_gift_page.h"
#include "features/marketing/edit_add_gift_page.h"
#include "features/marketing/marketing_requests.h"
#include "features/marketing/see_add_gift_page.h"
#include "features/marketing/widgets/mb_gift_forms.h"
#include "features/marketing/widgets/mb_gift_rows.h"
#include "features/vip_recharge/vip_recharge_requests.h"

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

// TotalNumber follows the rows, so an empty list makes a valid page with a total of 0.
JsonMap pageOf(JsonList rows)
{
    return JsonMap{
        {u"PageData"_s,
         JsonMap{{u"PN"_s, 1}, {u"PageNumber"_s, 1}, {u"TotalNumber"_s, qint64(rows.size())}, {u"DataArr"_s, rows}}}};
}

// Local time, as the pages print local dates: noon(2026, 3, 1) reads 2026-03-01 in the view test.
qint64 noon(int y, int m, int d)
{
    return QDateTime(QDate(y, m, d), QTime(12, 0)).toMSecsSinceEpoch();
}

// Starts from a rule that passes the form's checks. Entries in extra replace defaults of the same
// key or add new ones, so a test names only what matters to it, such as MONEY -1 or a CalcList.
JsonMap rule(const QString& id, JsonMap extra = {})
{
    JsonMap m{{u"BILLID"_s, id},
              {u"NAME"_s, u"充100送20"_s},
              {u"REMARK"_s, u"满100"_s},
              {u"ADDMONEY"_s, 100},
              {u"MONEY"_s, 20},
              {u"INTEGRAL"_s, 0},
              {u"BEGINDATE"_s, noon(2026, 3, 1)},
              {u"ENDDATE"_s, noon(2027, 3, 1)}};
    for (const auto& [k, v] : extra)
        m.insert(k, v);
    return m;
}

// Gives a braced list the type JsonList where it stands as a value inside a JsonMap's braces.
JsonList lines(JsonList l)
{
    return l;
}

// A line in the shape the server answers with. The save request names the same values GoodsID,
// DayCount and Qty.
JsonMap giftLine(const QString& id, const QString& name, qint64 qty, qint64 days)
{
    return JsonMap{{u"GOODSID"_s, id}, {u"GOODSNAME"_s, name}, {u"QTY"_s, qty}, {u"DAYCOUNT"_s, days}};
}

// Each test starts with all permissions and an open window, registers the replies it needs and
// then pushes its page.
class RechargeGiftPagesTest : public ServicePageTest
{
protected:
    void SetUp() override
    {
        ServicePageTest::SetUp();
        grantEveryPermission();
        openWindow(QSize(1000, 760));
    }
    // The clock and the service picker are static, so they outlive the test. Left set, a fixed
    // date or a canned pick would carry over into the next one.
    void TearDown() override
    {
        AddAddGiftPage::clock = {};
        MbGiftPickers::service = {};
        ServicePageTest::TearDown();
    }
    // Needs at least one recorded request for the code; callers wait for it or count it first.
    LoopbackRequest last(const QString& code) const { return server.requestsFor(code).last(); }
    // Replaces the whole content through the line edit instead of setText, so the field reacts as
    // it does to a user: marks clear and read-only or input rules apply.
    static void type(AppTextField* field, const QString& text)
    {
        QLineEdit* edit = field->lineEdit();
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        // The key table of Qt Test holds no Chinese: those go in as the input method would.
        for (const QChar c : text)
            c.unicode() < 128 ? QTest::keyClicks(edit, QString(c)) : edit->insert(QString(c));
    }
    // The index depends on the page: on the add page 0 is Publish, on the edit page 0 is Delete
    // and 1 is Save.
    static void click(BottomButtonBar* bar, int i) { QTest::mouseClick(bar->button(i), Qt::LeftButton); }
    // Answers any BillID with the same rule. A delay in ms leaves time to look at the page before
    // its rule has arrived.
    void answerRule(const JsonMap& r, int ms = 0)
    {
        server.on(VipRechargeRequests::kGiftRuleCode, [r, ms](const LoopbackRequest&) {
            return LoopbackReply::ok(JsonMap{{u"obj"_s, r}}).after(ms);
        });
    }
};

} // namespace

TEST_F(RechargeGiftPagesTest, TheListAsksBySegmentAndReloadsOnceAfterTheAddPage)
{
    // A rule without dates, answered only for segment 2, so the id G2 proves that the list shows
    // the reply to the new segment.
    JsonMap noDates = rule(u"G2"_s);
    noDates.remove(u"BEGINDATE"_s);
    noDates.remove(u"ENDDATE"_s);
    server.on(R::kAddGiftListCode, [noDates](const LoopbackRequest& r) {
        if (r.param(u"filterIndex"_s) == u"2")
            return LoopbackReply::ok(pageOf({noDates}));
        return LoopbackReply::ok(pageOf({rule(u"G1"_s)}));
    });
    auto* page = push(new AddGiftPage);
    ASSERT_TRUE(waitSent(R::kAddGiftListCode, 1));
    // The whole key set is compared, so an additional parameter fails the test as a missing one
    // does.
    EXPECT_EQ(keysOf(last(R::kAddGiftListCode)), sorted({u"PN"_s, u"filterIndex"_s}));
    EXPECT_EQ(last(R::kAddGiftListCode).param(u"PN"_s), u"1"_s);
    EXPECT_EQ(last(R::kAddGiftListCode).param(u"filterIndex"_s), u"0"_s);
    {
        LanguageScope en(S::Kind::En);
        page->changeSegment(2);
        // The id has to be checked along with the size, because the first segment's list also
        // holds exactly one row.
        ASSERT_TRUE(
            waitFor([&] { return page->list()->items.size() == 1 && page->list()->items.at(0).BILLID() == u"G2"_s; }));
        EXPECT_EQ(last(R::kAddGiftListCode).param(u"filterIndex"_s), u"2"_s);
        NavHarness::settle();
        auto* period = shown<QLabel>(u"mbGiftRule.period"_s);
        ASSERT_TRUE(period);
        // Both dates are missing, so the sentence keeps its words with nothing between them, hence
        // the two spaces.
        EXPECT_EQ(period->text(), u"From  to "_s);
    }

    const int before = sent(R::kAddGiftListCode);
    // Two calls in a row stand for a double press; the second must not open another page.
    launchDetached([page] { return page->openAdd(); });
    launchDetached([page] { return page->openAdd(); });
    NavHarness::settle();
    EXPECT_EQ(nav->window->findChildren<AddAddGiftPage*>().size(), 1);
    AppNavigator::pop(nav->window->findChild<AddAddGiftPage*>());
    ASSERT_TRUE(waitSent(R::kAddGiftListCode, before + 1));
    NavHarness::settle();
    // waitSent returns at the first reload, so this extra time is there for a second one to show
    // itself.
    QTest::qWait(50);
    EXPECT_EQ(sent(R::kAddGiftListCode), before + 1) << "one reload for the closed add page";

    const int shownAgain = sent(R::kAddGiftListCode);
    launchDetached([page] { return page->openAdd(); });
    NavHarness::settle();
    // Simulates the list appearing again while the add page is still open, which reloads it once.
    // The return after the pop is the second appearance.
    page->viewWillAppear();
    ASSERT_TRUE(waitSent(R::kAddGiftListCode, shownAgain + 1));
    AppNavigator::pop(nav->window->findChild<AddAddGiftPage*>());
    NavHarness::settle();
    QTest::qWait(100);
    // Two appearances (the one in between and the return itself) reload; the close adds none.
    EXPECT_EQ(sent(R::kAddGiftListCode), shownAgain + 2);
}

TEST_F(RechargeGiftPagesTest, TheChecksMarkTheirFieldAndSendNothing)
{
    auto* page = push(new AddAddGiftPage);
    MbAddGiftForm* form = page->form();
    // Spaces alone count as an empty title.
    type(form->field(Field::title), u"   "_s);
    click(page->bar(), 0);
    NavHarness::settle();
    EXPECT_TRUE(told(u"活动主题不能为空"_s));
    EXPECT_TRUE(form->check()->toast);
    EXPECT_EQ(form->field(Field::title)->errorLabel()->text(), u"活动主题不能为空"_s);
    // A failed check also moves the focus to the marked field, so the user can correct it at once.
    EXPECT_EQ(QApplication::focusWidget(), form->field(Field::title)->editor());

    type(form->field(Field::title), u"充值送"_s);
    EXPECT_TRUE(form->field(Field::title)->errorLabel()->text().isEmpty()) << "typing clears the mark";
    type(form->field(Field::content), u"说明"_s);
    click(page->bar(), 0);
    NavHarness::settle();
    // With title and content filled, the check reaches the amount, which is still blank and fails
    // as not above zero.
    EXPECT_EQ(form->check(), (MbCheckError{u"充值金额不能小于等于零"_s, false})) << "a message, not a toast";
    EXPECT_EQ(form->field(Field::addMoney)->errorLabel()->text(), u"充值金额不能小于等于零"_s);
    EXPECT_EQ(QApplication::focusWidget(), form->field(Field::addMoney)->editor());

    // A line at 0 days: its name and the tail, at its day field.
    type(form->field(Field::addMoney), u"100"_s);
    // The picked item's ID and NAME become a new line; its name is what the check text begins with
    // below.
    form->addGoods(JsonMap{{u"ID"_s, u"S1"_s}, {u"NAME"_s, u"洗剪吹"_s}});
    const MbGiftLine l = form->lines().first();
    type(form->rowOf(l)->dayField(), u"0"_s);
    click(page->bar(), 0);
    NavHarness::settle();
    EXPECT_TRUE(told(u"洗剪吹的有效天数不能小等于零"_s));
    EXPECT_EQ(form->invalidLine(), l);
    EXPECT_EQ(form->rowOf(l)->dayField()->errorLabel()->text(), u"洗剪吹的有效天数不能小等于零"_s);
    EXPECT_EQ(QApplication::focusWidget(), form->rowOf(l)->dayField()->editor());

    // Swiping the marked line away takes its mark and its focus with it.
    QPointer<MbSwipeDelete> swipe = form->swipeOf(l);
    // The line leaves the form at once, and the mark and error text that referred to it go in the
    // same step. Its widget is destroyed a little later, which is why the guarded pointer is
    // checked only after the short wait.
    swipe->deleteNow();
    EXPECT_EQ(form->invalidLine(), nullptr);
    EXPECT_TRUE(form->lineErrorText().isEmpty());
    EXPECT_TRUE(form->lines().isEmpty());
    QTest::qWait(10);
    EXPECT_FALSE(swipe);
    // None of the failed checks above let a request out.
    EXPECT_EQ(sent(R::kSaveAddGiftCode), 0);

    LanguageScope en(S::Kind::En);
    // The check text is produced in Chinese and translated afterwards, so the line's name must be
    // carried over unchanged.
    EXPECT_EQ(mbAddGiftCheckText(u"洗剪吹的有效天数不能小等于零"_s),
              u"Validity days for 洗剪吹 must be greater than zero"_s);
}

TEST_F(RechargeGiftPagesTest, PublishingSendsTheLinesOnceWithAnEmptyBillId)
{
    // The last day of January makes the default end visible: one month on is held to 28 February,
    // as the sent EndDate confirms.
    AddAddGiftPage::clock = [] { return QDateTime(QDate(2026, 1, 31), QTime(10, 15)); };
    // Replaces the picker dialog with one that returns the same service on each call. Its ID is a
    // number, yet CalcList sends it as the text "9001".
    MbGiftPickers::service = [](QWidget*) -> QCoro::Task<std::optional<JsonMap>> {
        co_return JsonMap{{u"ID"_s, 9001}, {u"CODE"_s, u"S01"_s}, {u"NAME"_s, u"洗剪吹"_s}};
    };
    // The delay keeps the first save under way while the second click arrives; an immediate reply
    // could close the page before it.
    server.on(R::kSaveAddGiftCode, [](const LoopbackRequest&) { return LoopbackReply::ok().after(100); });
    // The page closes itself after a successful save, so its end is observed through a guarded
    // pointer. The plain form pointer must not be used after that.
    QPointer<AddAddGiftPage> page = push(new AddAddGiftPage);
    MbAddGiftForm* form = page->form();
    type(form->field(Field::title), u"充值送"_s);
    type(form->field(Field::content), u"说明"_s);
    type(form->field(Field::addMoney), u"100"_s);
    QTest::mouseClick(form->addRow(), Qt::LeftButton);
    NavHarness::settle();
    QTest::mouseClick(form->addRow(), Qt::LeftButton);
    NavHarness::settle();
    // Picking the same service twice raises the quantity of its line from 1 to 2 instead of adding
    // a second line. A new line starts with 365 days.
    ASSERT_EQ(form->lines().size(), 1);
    EXPECT_EQ(form->lines().first()->value(u"QTY"_s).intValue(), 2);
    EXPECT_EQ(form->lines().first()->value(u"DAYCOUNT"_s).intValue(), 365);
    EXPECT_EQ(form->rowOf(form->lines().first())->qtyField()->text(), u"2"_s);

    click(page->bar(), 0);
    click(page->bar(), 0);
    ASSERT_TRUE(waitFor([&] { return !page; }));
    ASSERT_EQ(sent(R::kSaveAddGiftCode), 1) << "a double click sends one request";
    const LoopbackRequest r = last(R::kSaveAddGiftCode);
    EXPECT_EQ(keysOf(r),
              sorted({u"BillID"_s, u"Name"_s, u"Remark"_s, u"BeginDate"_s, u"EndDate"_s, u"AddMoney"_s, u"Money"_s,
                      u"Integral"_s, u"CalcList"_s}));
    // The key is still sent for a new rule, just with an empty value, as the key set above shows.
    EXPECT_EQ(r.param(u"BillID"_s), QString());
    EXPECT_EQ(r.param(u"EndDate"_s).toLongLong(), QDateTime(QDate(2026, 2, 28), QTime(10, 15)).toMSecsSinceEpoch());
    // The lines travel as one JSON string and are compared as text, so the key order matters.
    EXPECT_EQ(r.param(u"CalcList"_s), uR"([{"GoodsID":"9001","DayCount":365,"Qty":2}])"_s);
    EXPECT_TRUE(told(u"发布成功"_s));
}

TEST_F(RechargeGiftPagesTest, TheEditPageWaitsForItsRuleBeforeAnythingCanBeTypedOrSaved)
{
    // The loaded rule differs from the row the page was opened with in balance, points and lines,
    // so the test can tell which of the two is in use. The 300 ms leave time for the checks on the
    // locked form.
    answerRule(
        rule(u"G1"_s,
             {{u"MONEY"_s, 0}, {u"INTEGRAL"_s, -5}, {u"CalcList"_s, lines({giftLine(u"S1"_s, u"洗剪吹"_s, 2, 30)})}}),
        300);
    server.on(R::kSaveAddGiftCode, [](const LoopbackRequest&) { return LoopbackReply::ok(); });
    QPointer<EditAddGiftPage> page = push(new EditAddGiftPage(AddGiftModel(rule(u"G1"_s))));
    ASSERT_TRUE(waitSent(VipRechargeRequests::kGiftRuleCode, 1));
    EXPECT_EQ(last(VipRechargeRequests::kGiftRuleCode).param(u"BillID"_s), u"G1"_s);
    EXPECT_FALSE(page->bar()->button(1)->isEnabled()) << "Save waits for the rule";
    EXPECT_FALSE(page->form()->isEditable()) << "nothing typed before the answer is lost";
    // Keys sent to the locked field must change nothing; the title from the row remains.
    QTest::keyClicks(page->form()->field(Field::title)->lineEdit(), u"x"_s);
    EXPECT_EQ(page->form()->field(Field::title)->text(), u"充100送20"_s);
    click(page->bar(), 1);
    EXPECT_EQ(sent(R::kSaveAddGiftCode), 0);
    ASSERT_TRUE(waitFor([&] { return page->isLoaded(); }));
    EXPECT_TRUE(page->bar()->button(1)->isEnabled());
    EXPECT_EQ(page->form()->lines().size(), 1);

    click(page->bar(), 1);
    NavHarness::settle();
    // Balance and points share this error text, so only the marked field tells which value is
    // wrong: here the points are -5.
    EXPECT_EQ(page->form()->field(Field::integral)->errorLabel()->text(), u"赠送余额不能小于零"_s)
        << "negative points with a balance of 0 mark the points";
    EXPECT_TRUE(page->form()->field(Field::money)->errorLabel()->text().isEmpty());
    // The points are put right first, so the balance is the only value left that can fail.
    type(page->form()->field(Field::integral), u"0"_s);
    type(page->form()->field(Field::money), u"-1"_s);
    click(page->bar(), 1);
    NavHarness::settle();
    EXPECT_EQ(page->form()->field(Field::money)->errorLabel()->text(), u"不能输入负数"_s)
        << "a typed minus stays and stops the save, never dropped to give 1";
    EXPECT_EQ(sent(R::kSaveAddGiftCode), 0);
    type(page->form()->field(Field::money), u"1"_s);
    click(page->bar(), 1);
    NavHarness::settle();
    EXPECT_TRUE(page->form()->field(Field::money)->errorLabel()->text().isEmpty()) << "the balance is valid again";
    ASSERT_TRUE(waitFor([&] { return !page; }));
    const LoopbackRequest r = last(R::kSaveAddGiftCode);
    EXPECT_EQ(r.param(u"BillID"_s), u"G1"_s);
    EXPECT_EQ(r.param(u"CalcList"_s), uR"([{"GoodsID":"S1","DayCount":30,"Qty":2}])"_s)
        << "the loaded lines, not the row's none";
}

// Here the -1 comes from the server and was not typed. It is shown with two decimals and refused
// with the text for a balance below zero, while a typed minus gets the text about negative input.
TEST_F(RechargeGiftPagesTest, ALoadedNegativeBalanceMarksTheBalanceField)
{
    answerRule(rule(u"G1"_s, {{u"MONEY"_s, -1}, {u"INTEGRAL"_s, 0}}));
    auto* page = push(new EditAddGiftPage(AddGiftModel(rule(u"G1"_s))));
    ASSERT_TRUE(waitFor([&] { return page->isLoaded(); }));
    EXPECT_EQ(page->form()->field(Field::money)->text(), u"-1.00"_s);
    click(page->bar(), 1);
    NavHarness::settle();
    EXPECT_EQ(page->form()->field(Field::money)->errorLabel()->text(), u"赠送余额不能小于零"_s);
    EXPECT_EQ(sent(R::kSaveAddGiftCode), 0);
}

TEST_F(RechargeGiftPagesTest, AFailedLoadKeepsSaveOffWhileDeleteAsksAndWorks)
{
    // With the load refused, isLoaded never has a reason to turn true, so Save stays disabled;
    // Delete needs only the id, which the row already has.
    server.on(VipRechargeRequests::kGiftRuleCode,
              [](const LoopbackRequest&) { return LoopbackReply::fail(u"活动不存在"_s); });
    server.on(R::kDeleteAddGiftCode, [](const LoopbackRequest&) { return LoopbackReply::ok(); });
    QPointer<EditAddGiftPage> page = push(new EditAddGiftPage(AddGiftModel(rule(u"G1"_s))));
    ASSERT_TRUE(waitFor([&] { return told(u"活动不存在"_s); }));
    EXPECT_EQ(page->form()->field(Field::title)->text(), u"充100送20"_s) << "the row's values stay";
    EXPECT_FALSE(page->bar()->button(1)->isEnabled());
    click(page->bar(), 0);
    // Answers the question with the named button and returns the question's text. Cancel must
    // leave the rule alone, so no request may follow.
    EXPECT_EQ(answer(u"dialogCancel"_s), u"您是否要删除?"_s);
    NavHarness::settle();
    EXPECT_EQ(sent(R::kDeleteAddGiftCode), 0);
    click(page->bar(), 0);
    EXPECT_EQ(answer(u"dialogConfirm"_s), u"您是否要删除?"_s);
    // A confirmed delete closes the page, after which the request and the notice can be checked.
    ASSERT_TRUE(waitFor([&] { return !page; }));
    EXPECT_EQ(last(R::kDeleteAddGiftCode).param(u"BillID"_s), u"G1"_s);
    EXPECT_TRUE(told(u"删除成功"_s));
}

TEST_F(RechargeGiftPagesTest, ARuleWithoutBillIdSendsNoLoadSaveOrDelete)
{
    JsonMap noId = rule(QString());
    // Removes the key altogether, so the id is missing and not merely empty.
    noId.remove(u"BILLID"_s);
    auto* page = push(new EditAddGiftPage(AddGiftModel(noId)));
    NavHarness::settle();
    // Calls the methods directly, past the disabled buttons, because save() and remove() must
    // refuse a rule without an id on their own.
    launchDetached([page] { return page->save(); });
    launchDetached([page] { return page->remove(); });
    NavHarness::settle();
    EXPECT_EQ(sent(VipRechargeRequests::kGiftRuleCode), 0);
    EXPECT_EQ(sent(R::kSaveAddGiftCode), 0);
    EXPECT_EQ(sent(R::kDeleteAddGiftCode), 0);
    EXPECT_FALSE(page->bar()->button(0)->isEnabled());
    EXPECT_FALSE(page->bar()->button(1)->isEnabled());
}

TEST_F(RechargeGiftPagesTest, AnUnreadableAnswerIsToldAndPublishWorksAgain)
{
    // Neither the status nor the body is usable here: an error status 500 with text that is not
    // JSON.
    server.on(R::kSaveAddGiftCode, [](const LoopbackRequest&) { return LoopbackReply::raw("<html>", 500); });
    auto* page = push(new AddAddGiftPage);
    type(page->form()->field(Field::title), u"t"_s);
    type(page->form()->field(Field::content), u"c"_s);
    type(page->form()->field(Field::addMoney), u"10"_s);
    click(page->bar(), 0);
    // The button may still be enabled before the request goes out, so the wait asks for the sent
    // request as well.
    ASSERT_TRUE(waitFor([&] { return page->bar()->button(0)->isEnabled() && sent(R::kSaveAddGiftCode) == 1; }));
    // Any notice will do, since its wording is not fixed here; what matters is that the user hears
    // of the failure and not of a success.
    EXPECT_FALSE(toldTexts.isEmpty());
    EXPECT_FALSE(told(u"发布成功"_s));
    EXPECT_EQ(nav->window->findChildren<AddAddGiftPage*>().size(), 1) << "the page stays with its input";
}

TEST_F(RechargeGiftPagesTest, TheViewShowsTheLoadedRuleAndItsLinesOnlyWhenThereAreAny)
{
    // Quantity 0 would not make sense in the form but is shown here, because the view lists the
    // lines as they were answered.
    answerRule(rule(u"G1"_s, {{u"CalcList"_s, lines({giftLine(u"S1"_s, u"洗剪吹"_s, 0, 1)})}}));
    auto* view = push(new SeeAddGiftPage(AddGiftModel(rule(u"G1"_s))));
    EXPECT_FALSE(shown<QWidget>(u"seeAddGift.section-lines"_s)) << "the row has no lines";
    // The section exists only once there are lines, so its appearance also marks the arrival of
    // the loaded rule.
    ASSERT_TRUE(waitFor([&] { return shown<QWidget>(u"seeAddGift.section-lines"_s) != nullptr; }));
    EXPECT_EQ(view->findChildren<MbGiftDetailRow*>().size(), 1) << "a line of quantity 0 as sent";
    EXPECT_EQ(shown<QLabel>(u"seeAddGift.addMoney.value"_s)->text(), u"100.00"_s);
    EXPECT_EQ(shown<QLabel>(u"seeAddGift.begin.value"_s)->text(), u"2026-03-01"_s);
    EXPECT_EQ(shown<QLabel>(u"mbGiftDetail.days"_s)->text(), u"有效天数为1天"_s);
}

// The period segments span the list side less 32 on a medium window, far past a fixed 328.
TEST_F(RechargeGiftPagesTest, TheSegmentsSpanTheListSide)
{
    server.on(R::kAddGiftListCode, [](const LoopbackRequest&) { return LoopbackReply::ok(pageOf({})); });
    // Opens a narrower window than the one from SetUp, so the width is measured in the medium
    // layout.
    openWindow(QSize(760, 700));
    auto* page = push(new AddGiftPage);
    NavHarness::settle();
    auto* segments = page->findChild<MbGiftSegments*>();
    ASSERT_NE(segments, nullptr);
    const int control = segments->bar()->control()->width();
    EXPECT_EQ(control, segments->width() - 32);
    // The relation above would also hold for a small pair of widths, so this makes sure the
    // control really grew with the window.
    EXPECT_GT(control, 600);
}
