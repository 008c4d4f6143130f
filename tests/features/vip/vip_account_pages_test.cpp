// The account change pages against the loopback server: what is sent, what is refused, one
// request however often Confirm is pressed, and what the user is told.

#include "features/account/account_requests.h"
#include "features/vip/vip_calc_change_page.h"
#include "features/vip/vip_info_service_page.h"
#include "features/vip/vip_integral_change_page.h"
#include "features/vip/vip_loss_page.h"
#include "features/vip/vip_money_change_page.h"
#include "features/vip/vip_time_change_page.h"

#include "core/model/j.h"
#include "core/net/unanswered_writes.h"
#include "core/session/session.h"
#include "core/ui/controls/bottom_button_bar.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/form/form_rows.h"
#include "features/account/account_negative_button.h"
#include "support/hostile_numbers.h"
#include "support/language_scope.h"
#include "support/loopback_fixture.h"
#include "support/nav_harness.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Upper limit in milliseconds for the waits below. QTest::qWaitFor returns as soon as its
// condition holds, so the full five seconds pass only when a test is about to fail.
constexpr int kBound = 5000;

// Runs one page at a time on top of a placeholder root. A test registers its server replies, calls
// open(), drives the page with type() and press(), then reads closed() or the requests the server
// recorded. nav owns the window and task holds the page's result, so both belong to the page
// opened last.
class VipAccountPagesTest : public LoopbackTest
{
protected:
    // The base has to be set up before the login. The shop id S1 given here is the one the balance
    // test later expects as ShopId in the request.
    void SetUp() override
    {
        LoopbackTest::SetUp();
        Session::instance().beginLogin(LoginModel(JsonMap{{u"ShopID"_s, u"S1"_s}}), u"sid"_s);
    }
    // The window goes first, so no page is still on screen while the base takes the loopback
    // server down.
    void TearDown() override
    {
        nav.reset();
        LoopbackTest::TearDown();
    }
    // The figures the tests calculate with: a balance of 100, 120 points, one count card G1 with 5
    // uses at 12.5, and one time card G2. The parsed value is dereferenced without a check, so an
    // edit to the text must keep it valid JSON.
    static VipInfoModel member()
    {
        const std::optional<Json> parsed = Json::parse(QByteArrayView(R"({"ID":"V7","NAME":"王","MONEY":100,
            "INTEGRAL":120,"calcServicList":[{"GOODSID":"G1","GOODSNAME":"洗车","CALCCOUNT":5,"CALCPRICE":12.5,
            "INVALIDDATE":"2026-12-31","INVALIDDATE_DATE":1798732799000}],
            "timeServicList":[{"GOODSID":"G2","GOODSNAME":"健身","BEGINDATE":"2026-01-01","INVALIDDATE":"2026-06-30",
            "INVALIDDATE_DATE":1782835199000}]})"));
        return VipInfoModel(parsed->mapValue());
    }
    // Pushes the page over a root and keeps the returned task, whose completion is how closed()
    // learns that the page has gone. make_unique builds the new harness before the assignment
    // destroys the old one, so tests that open several pages reset nav themselves to avoid two
    // windows at once.
    void open(AppPage* page, QSize size = QSize(900, 700))
    {
        nav = std::make_unique<NavHarness>(size);
        nav->setRoot(u"VipDetail"_s);
        task.emplace(AppNavigator::pushAdaptive(page, PresentKind::dialog));
        NavHarness::settle();
    }
    // Looks the control up by object name and type below the window. The result is null when
    // either does not match, or when the page has already gone.
    template <typename T> T* find(const QString& name) const { return nav->window->findChild<T*>(name); }
    // Adds keystrokes to whatever the field already holds and leaves the focus there, so typing
    // alone does not commit the value. ASSERT_NE returns from this helper only; the calling test
    // carries on after a missing field.
    void type(const QString& field, const QString& text)
    {
        auto* f = find<AppTextField>(field);
        ASSERT_NE(f, nullptr) << field.toStdString();
        f->lineEdit()->setFocus();
        QTest::keyClicks(f->lineEdit(), text);
    }
    // Clicks once and lets the window settle before returning. Tests that need several clicks in
    // quick succession call QTest::mouseClick themselves.
    void press(const QString& button)
    {
        auto* b = find<QPushButton>(button);
        ASSERT_NE(b, nullptr) << button.toStdString();
        QTest::mouseClick(b, Qt::LeftButton);
        NavHarness::settle();
    }
    // False before the first open() and while the page is still up; true once the task from
    // pushAdaptive has finished.
    bool closed() const { return task && task->isReady(); }

    // Has to be non-null whenever find(), type() or press() is used, since they go through its
    // window.
    std::unique_ptr<NavHarness> nav;
    std::optional<QCoro::Task<PageResultValue>> task;
};

} // namespace

// Follows one amount through the page: 12.5 typed, turned into -12.5 by the negative button,
// previewed as 100 - 12.5 = 87.50, and sent as -12.5. The preview has two decimals while the
// request carries the amount as the field shows it.
TEST_F(VipAccountPagesTest, BalanceSendsTheTypedNegatedAmountAndCloses)
{
    // The notice at the end is compared as Chinese text, so the language is fixed for the whole
    // test.
    LanguageScope zh(S::Kind::Zh);
    server.on(AccountRequests::kMoneyChangeCode, [](const LoopbackRequest&) { return LoopbackReply::ok(); });
    open(new VipMoneyChanagePage(member()));
    type(u"vipMoneyAmount"_s, u"12.5"_s);
    press(u"vipbNegative"_s);
    EXPECT_EQ(find<AppTextField>(u"vipMoneyAmount"_s)->text(), u"-12.5"_s);
    EXPECT_EQ(find<FormTextRow>(u"vipMoneyAfter"_s)->value(), u"87.50"_s) << "Negative commits the amount";
    press(u"vipMoneyConfirm"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return closed(); }, kBound));
    const QList<LoopbackRequest> sent = server.requestsFor(AccountRequests::kMoneyChangeCode);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.at(0).param(u"Money"_s), u"-12.5"_s);
    EXPECT_EQ(sent.at(0).param(u"ShopId"_s), u"S1"_s);
    EXPECT_EQ(sent.at(0).param(u"VipId"_s), u"V7"_s);
    EXPECT_EQ(sent.at(0).param(u"IsSms"_s), u"0"_s);
    // Waited for separately, because the page closing does not by itself show that the notice is
    // already in the history.
    ASSERT_TRUE(QTest::qWaitFor([] { return Hud::history().contains(u"调整成功"_s); }, kBound));
}

// Three ways to end up with no amount: nothing typed, 0.00 typed, and the negative button pressed
// on an untouched field. They share one refusal text under the field, and the page stays open.
TEST_F(VipAccountPagesTest, BalanceRefusesZeroInEveryFormAndSendsNothing)
{
    LanguageScope zh(S::Kind::Zh);
    server.on(AccountRequests::kMoneyChangeCode, [](const LoopbackRequest&) { return LoopbackReply::ok(); });
    const struct
    {
        const char* name;
        QString typed;
        bool negate;
    } cases[] = {{"empty", u""_s, false}, {"0.00", u"0.00"_s, false}, {"-0", u""_s, true}};
    for (const auto& c : cases) {
        open(new VipMoneyChanagePage(member()));
        // With no text, type() is skipped altogether, so the helper does not give the field focus
        // either.
        if (!c.typed.isEmpty())
            type(u"vipMoneyAmount"_s, c.typed);
        if (c.negate)
            press(u"vipbNegative"_s);
        press(u"vipMoneyConfirm"_s);
        EXPECT_EQ(find<AppTextField>(u"vipMoneyAmount"_s)->errorLabel()->text(), u"调整余额不能为空或为零"_s) << c.name;
        EXPECT_FALSE(closed()) << c.name;
        nav.reset();
    }
    // One check after the loop covers the three cases, because the recorded requests are not
    // cleared between them.
    EXPECT_TRUE(server.requestsFor(AccountRequests::kMoneyChangeCode).isEmpty());
}

// The focus never leaves the field before the preview is read, so the preview still shows the
// stored 100.00 and not 100.01. Confirm nevertheless sends 0.01: the request does not depend on
// the preview having caught up.
TEST_F(VipAccountPagesTest, BalancePreviewWaitsForTheCommitWhileTheRequestTakesTheTypedText)
{
    server.on(AccountRequests::kMoneyChangeCode, [](const LoopbackRequest&) { return LoopbackReply::ok(); });
    open(new VipMoneyChanagePage(member()));
    type(u"vipMoneyAmount"_s, u"0.01abc"_s);
    EXPECT_EQ(find<AppTextField>(u"vipMoneyAmount"_s)->text(), u"0.01"_s) << "money input: no letters";
    EXPECT_EQ(find<FormTextRow>(u"vipMoneyAfter"_s)->value(), u"100.00"_s) << "not committed yet";
    press(u"vipMoneyConfirm"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return closed(); }, kBound));
    EXPECT_EQ(server.requestsFor(AccountRequests::kMoneyChangeCode).at(0).param(u"Money"_s), u"0.01"_s);
}

// Covers the balance and points pages with the same steps. The answer is delayed by 500 ms, so the
// ten clicks fall while the first request is still open, and the delay stays well inside kBound.
TEST_F(VipAccountPagesTest, TenPressesWhileTheAnswerIsPendingSendOneRequest)
{
    server.on(AccountRequests::kMoneyChangeCode, [](const LoopbackRequest&) { return LoopbackReply::ok().after(500); });
    server.on(AccountRequests::kIntegralChangeCode,
              [](const LoopbackRequest&) { return LoopbackReply::ok().after(500); });
    const struct
    {
        const char* name;
        // A factory rather than a page, so that each page is created only when its turn comes to
        // be opened.
        std::function<AppPage*()> make;
        QString field, confirm, code;
    } cases[] = {
        {"balance", [] { return new VipMoneyChanagePage(member()); }, u"vipMoneyAmount"_s, u"vipMoneyConfirm"_s,
         AccountRequests::kMoneyChangeCode},
        {"points", [] { return new VipIntegralChanagePage(member()); }, u"vipIntegralPoints"_s, u"vipIntegralConfirm"_s,
         AccountRequests::kIntegralChangeCode},
    };
    for (const auto& c : cases) {
        open(c.make());
        type(c.field, u"5"_s);
        auto* button = find<QPushButton>(c.confirm);
        // Clicked directly and not through press(), which would settle the window between clicks
        // and spread them out in time.
        for (int i = 0; i < 10; ++i)
            QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return closed(); }, kBound)) << c.name;
        // The two cases use different request codes, so the count for one is not affected by the
        // other and nothing needs clearing.
        EXPECT_EQ(server.requestsFor(c.code).size(), 1) << c.name;
        nav.reset();
    }
}

// The field keeps the text as typed while the request takes its whole part: 2.9 stays 2.9 on
// screen and goes out as 2. A lone minus sign counts as zero and is refused like 0.
TEST_F(VipAccountPagesTest, PointsSendWhatTheFieldShowsAndRefuseZero)
{
    LanguageScope zh(S::Kind::Zh);
    server.on(AccountRequests::kIntegralChangeCode, [](const LoopbackRequest&) { return LoopbackReply::ok(); });
    const struct
    {
        QString typed;
        QString shown; // 2.9 stays as typed and counts by its whole part
        std::optional<QString> sent; // none: refused
    } cases[] = {{u"2.9"_s, u"2.9"_s, u"2"_s},
                 {u"-30"_s, u"-30"_s, u"-30"_s},
                 {u"0"_s, u"0"_s, std::nullopt},
                 {u"-"_s, u"-"_s, std::nullopt}};
    for (const auto& c : cases) {
        // The four cases use the same code. Without this, at(0) would read an earlier case's
        // request and the emptiness check would fail for the refused ones.
        server.clearRequests();
        open(new VipIntegralChanagePage(member()));
        type(u"vipIntegralPoints"_s, c.typed);
        EXPECT_EQ(find<AppTextField>(u"vipIntegralPoints"_s)->text(), c.shown);
        press(u"vipIntegralConfirm"_s);
        if (c.sent) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return closed(); }, kBound)) << c.typed.toStdString();
            EXPECT_EQ(server.requestsFor(AccountRequests::kIntegralChangeCode).at(0).param(u"Integral"_s), *c.sent);
        } else {
            EXPECT_EQ(find<AppTextField>(u"vipIntegralPoints"_s)->errorLabel()->text(), u"调整积分不能为空或为零"_s);
            EXPECT_TRUE(server.requestsFor(AccountRequests::kIntegralChangeCode).isEmpty()) << c.typed.toStdString();
        }
        nav.reset();
    }
}

// The amount of -500 exceeds the 120 points the member holds, yet the page sends it; the refusal
// comes from the server and its message is shown as received. The typed amount stays, so the user
// can correct it and press Confirm again.
TEST_F(VipAccountPagesTest, AFailureKeepsThePageAndEnablesConfirmAgain)
{
    server.on(AccountRequests::kIntegralChangeCode,
              [](const LoopbackRequest&) { return LoopbackReply::fail(u"积分不足"_s); });
    open(new VipIntegralChanagePage(member()));
    type(u"vipIntegralPoints"_s, u"-500"_s);
    press(u"vipIntegralConfirm"_s);
    ASSERT_TRUE(QTest::qWaitFor([] { return Hud::history().contains(u"积分不足"_s); }, kBound));
    auto* button = find<QPushButton>(u"vipIntegralConfirm"_s);
    // Waited for, since the notice may appear before the button is enabled again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return button->isEnabled(); }, kBound));
    EXPECT_FALSE(closed());
    EXPECT_EQ(find<AppTextField>(u"vipIntegralPoints"_s)->text(), u"-500"_s);
}

// The first half opens the page with no card and expects the refusal on the item row. The second
// half opens it with card G1 and follows -8 uses: 5 - 8 gives a preview of -3, which is neither
// cut off at zero nor refused.
TEST_F(VipAccountPagesTest, CountCardWithoutAnItemRefusesAndAHeldCardPreviewsTheSum)
{
    LanguageScope zh(S::Kind::Zh);
    server.on(AccountRequests::kCalcChangeCode, [](const LoopbackRequest&) { return LoopbackReply::ok(); });
    open(new VipCalcChanagePage(member(), std::nullopt));
    EXPECT_EQ(find<FormSelectRow>(u"vipCalcItem"_s)->shownText(), u"请选择服务项目"_s);
    EXPECT_EQ(find<FormTextRow>(u"vipCalcCurrent"_s)->value(), QString());
    press(u"vipCalcConfirm"_s);
    EXPECT_EQ(find<FormSelectRow>(u"vipCalcItem"_s)->errorText(), u"调整项目不能为空。"_s);
    EXPECT_TRUE(server.requestsFor(AccountRequests::kCalcChangeCode).isEmpty());
    nav.reset();

    open(new VipCalcChanagePage(member(), member().calcServicList().at(0)));
    EXPECT_EQ(find<AppTextField>(u"vipCalcPriceField"_s)->text(), u"12.50"_s);
    type(u"vipCalcUses"_s, u"-8"_s);
    // Moving the focus to the remark commits the typed uses; the preview is calculated from the
    // committed value.
    find<AppTextField>(u"vipCalcRemark"_s)->lineEdit()->setFocus();
    NavHarness::settle();
    EXPECT_EQ(find<FormTextRow>(u"vipCalcAfterUses"_s)->value(), u"-3"_s);
    press(u"vipCalcConfirm"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return closed(); }, kBound));
    const LoopbackRequest sent = server.requestsFor(AccountRequests::kCalcChangeCode).at(0);
    EXPECT_EQ(sent.param(u"Qty"_s), u"-8"_s);
    EXPECT_EQ(sent.param(u"GoodsId"_s), u"G1"_s);
    // The end date goes out as the card's INVALIDDATE_DATE number, not as its INVALIDDATE text
    // 2026-12-31.
    EXPECT_EQ(sent.param(u"EndDate"_s), u"1798732799000"_s);
    EXPECT_EQ(sent.param(u"Price"_s), u"12.5"_s) << "sent although the price rows are hidden";
    // The task is already finished here, so this returns at once with the value the page closed
    // with.
    const PageResultValue result = QCoro::waitFor(*task);
    EXPECT_EQ(result.value<VipInfoServiceModel>().GOODSID(), u"G1"_s) << "closes with its card";
}

// Issue 78: uses are counted whole, and a fraction typed stays as typed: 2.5 made negative reads
// -2.5, the remaining uses show 5 - 2 and the request takes the -2 the preview counted.
TEST_F(VipAccountPagesTest, CountCardUsesKeepAFractionTypedAndCountItsWholePart)
{
    LanguageScope zh(S::Kind::Zh);
    server.on(AccountRequests::kCalcChangeCode, [](const LoopbackRequest&) { return LoopbackReply::ok(); });
    open(new VipCalcChanagePage(member(), member().calcServicList().at(0)));
    type(u"vipCalcUses"_s, u"2.5"_s);
    EXPECT_EQ(find<AppTextField>(u"vipCalcUses"_s)->text(), u"2.5"_s);
    // The negative button also commits the value, so the preview below can be read without moving
    // the focus first.
    press(u"vipbNegative"_s);
    EXPECT_EQ(find<AppTextField>(u"vipCalcUses"_s)->text(), u"-2.5"_s);
    EXPECT_EQ(shownRefusal(find<AppTextField>(u"vipCalcUses"_s)), QString());
    EXPECT_EQ(find<FormTextRow>(u"vipCalcAfterUses"_s)->value(), u"3"_s);
    press(u"vipCalcConfirm"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return closed(); }, kBound));
    // The fraction is cut towards zero. Rounding down would turn -2.5 into -3 and leave 2 uses
    // instead of 3.
    EXPECT_EQ(server.requestsFor(AccountRequests::kCalcChangeCode).at(0).param(u"Qty"_s), u"-2"_s);
}

// With no item chosen, the check stops at the item row, and the date row shows no error. No reply
// is registered because the test expects nothing to be sent.
TEST_F(VipAccountPagesTest, TimeCardChecksTheItemBeforeTheDate)
{
    LanguageScope zh(S::Kind::Zh);
    open(new VipTimeChanagePage(member(), std::nullopt));
    press(u"vipTimeConfirm"_s);
    EXPECT_EQ(find<FormSelectRow>(u"vipTimeItem"_s)->errorText(), u"调整项目不能为空。"_s);
    EXPECT_EQ(find<FormSelectRow>(u"vipTimeDate"_s)->errorText(), QString());
    EXPECT_TRUE(server.requestsFor(AccountRequests::kTimeChangeCode).isEmpty());
}

// Checks the label on its own, then the page. English tells 1 time from 5 times; a unit name on
// the card replaces the word and follows the number without a space, as in 5盒.
TEST_F(VipAccountPagesTest, ServiceCardsCountInEachLanguageAndPickReturnsTheTappedCard)
{
    const auto card = [](const char* json) {
        return VipInfoServiceModel(Json::parse(QByteArrayView(json))->mapValue());
    };
    const struct
    {
        S::Kind language;
        const char* json;
        QString text;
    } cases[] = {
        {S::Kind::Zh, R"({"CALCCOUNT":1})", u"1次"_s},
        {S::Kind::En, R"({"CALCCOUNT":1})", u"1 time"_s},
        {S::Kind::En, R"({"CALCCOUNT":5})", u"5 times"_s},
        {S::Kind::En, R"({"CALCCOUNT":5,"UNITNAME":"盒"})", u"5盒"_s},
        {S::Kind::ZhHant, R"({"CALCCOUNT":0})", u"0次"_s},
    };
    for (const auto& c : cases) {
        // Lives for one pass of the loop, so the next case starts with this language scope already
        // ended.
        LanguageScope scope(c.language);
        EXPECT_EQ(VipInfoServicePage::countLabel(card(c.json)), c.text) << c.json;
    }

    open(new VipInfoServicePage(member(), 2, false));
    auto* first = find<QWidget>(u"vipServiceCard-0"_s);
    ASSERT_NE(first, nullptr) << "kind 2 lists the time cards";
    QTest::mouseClick(first, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return closed(); }, kBound));
    // The member has one card of each sort, so the name tells them apart: 健身 is the time card,
    // while 洗车 would mean that the count cards were listed.
    EXPECT_EQ(QCoro::waitFor(*task).value<VipInfoServiceModel>().GOODSNAME(), u"健身"_s);
}

// The status may arrive as text, as a floating-point number or as an integer, and 2 has to mean
// the same in each form. The values 1 and null stand for a card that can still be reported. The
// page is built directly on the stack, as nothing here needs a window or a request.
TEST_F(VipAccountPagesTest, TheLossPageLiftsForStatusTwoInAnyFormAndLimitsTheReason)
{
    for (const Json& status : {Json(u"2"_s), Json(2.0), Json(qint64(2)), Json(qint64(1)), Json()}) {
        VipInfoModel m = member();
        m.set(u"STATUS"_s, status);
        VipLossPage page(m);
        const bool lifts = J::integer(status) == 2;
        EXPECT_EQ(page.lifts(), lifts) << status.encodeText().toStdString();
        // The absence of the reason field must match lifting exactly, so this fails both when the
        // field is missing for a report and when it appears for a lift.
        EXPECT_EQ(page.findChild<AppTextField*>(u"vipLossReason"_s) == nullptr, lifts)
            << "the reason only when reporting";
    }
    EXPECT_EQ(VipLossPage::remainText(QString(50, u'丢')), u"50/50"_s);
    // The first number counts the characters used, not those left: two characters give 2/50.
    EXPECT_EQ(VipLossPage::remainText(u"12"_s), u"2/50"_s);
}

// Reporting sends Type 0 with the typed reason; lifting sends Type 1 with an empty Remark. The
// failure case types the same reason as the successful report and must find it unchanged
// afterwards.
TEST_F(VipAccountPagesTest, LossConfirmClosesOnSuccessKeepsTheReasonOnFailureAndSendsOnce)
{
    LanguageScope zh(S::Kind::Zh);
    const struct
    {
        const char* name;
        bool lost; // already lost: the page lifts the loss
        bool ok;
        QString notice, type, remark;
    } cases[] = {{"report", false, true, u"挂失成功"_s, u"0"_s, u"lost it"_s},
                 {"failure", false, false, u"会员卡已挂失"_s, u"0"_s, u"lost it"_s},
                 {"lift", true, true, u"取消挂失成功"_s, u"1"_s, u""_s}};
    for (const auto& c : cases) {
        server.clearRequests();
        // Copied, so that the handler keeps its own value and holds no reference to the loop's
        // data.
        const bool ok = c.ok;
        server.on(AccountRequests::kLossCode, [ok](const LoopbackRequest&) {
            // The delay keeps the first request open while the second click below arrives.
            return (ok ? LoopbackReply::ok() : LoopbackReply::fail(u"会员卡已挂失"_s)).after(200);
        });
        VipInfoModel m = member();
        // The status alone decides which way the page works: 2 makes it lift the loss, 1 makes it
        // report one.
        m.set(u"STATUS"_s, Json(c.lost ? u"2"_s : u"1"_s));
        open(new VipLossPage(m));
        if (!c.lost) {
            auto* reason = find<AppTextField>(u"vipLossReason"_s);
            ASSERT_NE(reason, nullptr) << c.name;
            // The reason is typed into a text edit, so type(), which works on a line edit, cannot
            // be used.
            reason->textEdit()->setFocus();
            QTest::keyClicks(reason->textEdit(), c.remark);
        }
        auto* button = find<QPushButton>(u"vipLossConfirm"_s);
        QTest::mouseClick(button, Qt::LeftButton);
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return Hud::history().contains(c.notice); }, kBound)) << c.name;
        if (c.ok) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return closed(); }, kBound)) << c.name;
        } else {
            ASSERT_TRUE(QTest::qWaitFor([&] { return button->isEnabled(); }, kBound)) << c.name;
            EXPECT_FALSE(closed()) << c.name;
            EXPECT_EQ(find<AppTextField>(u"vipLossReason"_s)->text(), c.remark) << c.name;
        }
        // Gives a second request, had one been started, the chance to be recorded before the count
        // is taken.
        NavHarness::settle();
        const QList<LoopbackRequest> sent = server.requestsFor(AccountRequests::kLossCode);
        ASSERT_EQ(sent.size(), 1) << c.name << ": the second press sends nothing";
        EXPECT_EQ(sent.at(0).param(u"Type"_s), c.type) << c.name;
        EXPECT_EQ(sent.at(0).param(u"Remark"_s), c.remark) << c.name;
        nav.reset();
    }
}

// Each number field of the points and count-card pages keeps its value when a text it cannot take
// is pasted, says why, and the request sends the value it still shows.
TEST_F(VipAccountPagesTest, HostileNumbersAreRefusedWholeAndTheShownValueIsSent)
{
    LanguageScope zh(S::Kind::Zh);
    server.on(AccountRequests::kIntegralChangeCode, [](const LoopbackRequest&) { return LoopbackReply::ok(); });
    server.on(AccountRequests::kCalcChangeCode, [](const LoopbackRequest&) { return LoopbackReply::ok(); });
    const struct
    {
        const char* page;
        QString field;
        // Must be a value the field accepts, because it is what the field has to show again after
        // a refused paste.
        QString start;
        NumberRule rule;
        QString code;
        QString param;
    } fields[] = {
        {"points", u"vipIntegralPoints"_s, u"7"_s, NumberRule{9, 6, true}, AccountRequests::kIntegralChangeCode,
         u"Integral"_s},
        // Uses keep a fraction typed and send its whole part.
        {"uses", u"vipCalcUses"_s, u"7"_s, NumberRule{9, 6, true}, AccountRequests::kCalcChangeCode, u"Qty"_s},
        {"price per use", u"vipCalcPriceField"_s, u"12.50"_s, NumberInput::money(), AccountRequests::kCalcChangeCode,
         u"Price"_s},
    };
    // Pairs each field with each hostile text on a freshly opened page, so that a refusal or value
    // left by one pair cannot affect the next.
    for (const auto& f : fields) {
        for (const HostileNumber& c : hostileNumbers()) {
            SCOPED_TRACE(std::string(f.page) + ": " + c.name);
            server.clearRequests();
            const bool points = f.code == AccountRequests::kIntegralChangeCode;
            if (points)
                open(new VipIntegralChanagePage(member()));
            else
                open(new VipCalcChanagePage(member(), member().calcServicList().at(0)));
            auto* field = find<AppTextField>(f.field);
            ASSERT_NE(field, nullptr);
            field->setText(f.start);
            pasteInto(field, c.text);
            const QString message = hostileMessage(f.rule, c);
            // An empty message means the rule accepts the text, so the field must show it as
            // pasted. Otherwise the starting value must still be there in full.
            const QString shown = message.isEmpty() ? c.text : f.start;
            EXPECT_EQ(field->text(), shown);
            EXPECT_EQ(shownRefusal(field), message);
            if (!points)
                type(u"vipCalcRemark"_s, u"x"_s); // leaves the field, as a user does
            press(points ? u"vipIntegralConfirm"_s : u"vipCalcConfirm"_s);
            // Only the points page refuses a whole part of zero. The count-card page is expected
            // to close and send its request even then.
            if (points && J::integer(Json(shown)) == 0) {
                // A fraction below one point counts as no points, which the page refuses.
                EXPECT_EQ(shownRefusal(field), u"调整积分不能为空或为零"_s);
                EXPECT_TRUE(server.requestsFor(f.code).isEmpty());
                nav.reset();
                // A refused page does not close, so the wait for closed() below has to be skipped.
                continue;
            }
            ASSERT_TRUE(QTest::qWaitFor([&] { return closed(); }, kBound));
            const QString sent = server.requestsFor(f.code).at(0).param(f.param);
            // Points and uses are expected as the whole part of what is shown. The price is
            // expected as shown, except that the starting 12.50 goes out without its trailing
            // zero, as 12.5.
            const QString expected = f.param != u"Price"_s ? QString::number(J::integer(Json(shown)))
                : shown == u"12.50"_s                      ? u"12.5"_s
                                                           : shown;
            EXPECT_EQ(sent, expected);
            nav.reset();
        }
    }
}

// An adjustment whose answer is lost is told as possibly done and the page stays; the same
// adjustment is sent again only after the user was asked, and a no sends nothing.
TEST_F(VipAccountPagesTest, ALostAdjustmentIsToldAndAskedForBeforeItGoesAgain)
{
    LanguageScope zh(S::Kind::Zh);
    // The record of unanswered writes is a shared instance. An entry left from before could bring
    // up the question on the first press, where this test expects none.
    UnansweredWrites::instance().clear();
    QStringList told;
    // Used as a tap: it notes the texts passed through it and returns them unchanged, so the user
    // sees the same notice.
    Hud::setTextLocalizer([&told](const QString& text) {
        told << text;
        return text;
    });
    bool holdNext = true;
    server.on(AccountRequests::kMoneyChangeCode, [&holdNext](const LoopbackRequest&) {
        // std::exchange yields true once and leaves false behind, so the first request is held
        // without an answer and later ones succeed at once.
        return std::exchange(holdNext, false) ? LoopbackReply::ok().hold() : LoopbackReply::ok();
    });
    const auto sent = [this] { return server.requestsFor(AccountRequests::kMoneyChangeCode).size(); };
    // Waits for the question, reads its text, presses the named button and returns the text. If no
    // question appears the result is empty, so the caller's comparison fails without a null label
    // being read.
    const auto answer = [this](const QString& button) {
        QLabel* asked = nullptr;
        const bool shown = QTest::qWaitFor(
            [&] {
                asked = find<QLabel>(u"dialogMessage"_s);
                return asked && asked->isVisible();
            },
            kBound);
        const QString text = shown ? asked->text() : QString();
        if (auto* b = find<QAbstractButton>(button))
            QTest::mouseClick(b, Qt::LeftButton);
        NavHarness::settle();
        return text;
    };
    open(new VipMoneyChanagePage(member()));
    type(u"vipMoneyAmount"_s, u"12.5"_s);

    press(u"vipMoneyConfirm"_s);
    // The request must have reached the server before it is dropped; only then is it a write that
    // was sent but whose outcome the page cannot know.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.heldCount() == 1; }, kBound));
    server.dropHeld();
    ASSERT_TRUE(QTest::qWaitFor([&] { return told.contains(UnansweredWrites::lostText()); }, kBound));
    NavHarness::settle();
    EXPECT_FALSE(closed()) << "the page stays with its amount";

    // The amount is unchanged, so this press brings up the question instead of a request. After
    // the no, the count is still 1.
    press(u"vipMoneyConfirm"_s);
    EXPECT_EQ(answer(u"dialogCancel"_s), UnansweredWrites::resendQuestion());
    EXPECT_EQ(sent(), 1);
    EXPECT_FALSE(closed());

    // Saying no did not forget the lost request: the same question comes up again. A yes sends the
    // second request, and its amount must equal the first.
    press(u"vipMoneyConfirm"_s);
    EXPECT_EQ(answer(u"dialogConfirm"_s), UnansweredWrites::resendQuestion());
    EXPECT_TRUE(QTest::qWaitFor([&] { return closed(); }, kBound)) << "taken, the page closes";
    EXPECT_EQ(sent(), 2);
    EXPECT_EQ(server.requestsFor(AccountRequests::kMoneyChangeCode).last().param(u"Money"_s),
              server.requestsFor(AccountRequests::kMoneyChangeCode).first().param(u"Money"_s));
    Hud::setTextLocalizer({});
    UnansweredWrites::instance().clear();
}
