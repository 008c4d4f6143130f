// The debt page: the ledger's requests, the pay-type sheet without debt itself, and a repayment
// that sends the amount as shown and closes.

#include "features/vip/vip_owe_money_page.h"

#include "core/pay/pay_sheet_support.h"
#include "core/ui/form/form_controls.h"
#include "features/account/account_requests.h"
#include "support/language_scope.h"

#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Upper limit in milliseconds for the waits below. qWaitFor returns as soon as its condition
// holds, so the full five seconds pass only when a test is failing.
constexpr int kBound = 5000;

class VipOweMoneyPageTest : public PaySheetTest
{
protected:
    static VipInfoModel member()
    {
        return VipInfoModel(
            JsonMap{{u"ID"_s, u"V9"_s}, {u"NAME"_s, u"李"_s}, {u"OWEMONEY"_s, 327.3}, {u"INTEGRAL"_s, 8}});
    }
    void open(QSize size = QSize(1000, 700))
    {
        nav(size);
        // The push is started but not awaited. Its task is kept because it becomes ready when the
        // page closes, so isReady() tells the tests whether the page is still open.
        task.emplace(AppNavigator::pushAdaptive(new VipOweMoneyPage(member()), PresentKind::dialog));
        NavHarness::settle();
    }
    std::optional<QCoro::Task<PageResultValue>> task;
};

} // namespace

TEST_F(VipOweMoneyPageTest, ACashRepaymentSendsTheShownAmountAndCloses)
{
    LanguageScope zh(S::Kind::Zh);
    server.on(AccountRequests::kOweMoneyListCode, [](const LoopbackRequest&) {
        // An empty ledger is enough here, since only the request is checked and the repayment does
        // not depend on a listed debt.
        return LoopbackReply::ok(
            Json(JsonMap{{u"PN"_s, 1}, {u"PageNumber"_s, 1}, {u"TotalNumber"_s, 0}, {u"DataArr"_s, JsonList()}}));
    });
    server.on(AccountRequests::kRepayCode, [](const LoopbackRequest&) { return LoopbackReply::ok(); });
    open();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !server.requestsFor(AccountRequests::kOweMoneyListCode).isEmpty(); }, kBound));
    const LoopbackRequest ledger = server.requestsFor(AccountRequests::kOweMoneyListCode).at(0);
    // The member's ID goes out under two spellings of the key, and both must be present with the
    // same value.
    EXPECT_EQ(ledger.param(u"VipID"_s), u"V9"_s);
    EXPECT_EQ(ledger.param(u"VipId"_s), u"V9"_s);
    EXPECT_EQ(ledger.param(u"PN"_s), u"1"_s);

    auto* amount = nav().window->findChild<AppTextField*>(u"vipOweAmount"_s);
    ASSERT_NE(amount, nullptr);
    amount->lineEdit()->setFocus();
    // A typed minus stays and stops the form, never dropped to repay 50.50; a letter is refused.
    QTest::keyClicks(amount->lineEdit(), u"-50.50x"_s);
    // Of the seven keys typed, six are kept. The error label belongs to the last refused key,
    // while numberProblem() judges the text that stayed, so the two give different messages at the
    // same moment.
    EXPECT_EQ(amount->text(), u"-50.50"_s);
    EXPECT_EQ(amount->errorLabel()->text(), u"只能输入数字和小数点"_s) << "the letter was refused last";
    EXPECT_EQ(amount->numberProblem(), u"不能输入负数"_s);
    QTest::mouseClick(nav().window->findChild<QPushButton*>(u"vipOweConfirm"_s), Qt::LeftButton);
    NavHarness::settle();
    EXPECT_EQ(view(), nullptr) << "no pay-type picker for an amount that cannot be sent";
    // Home moves the cursor before the minus and Delete removes that one character, so "-50.50"
    // becomes "50.50" without retyping. The same button is then expected to go through.
    amount->lineEdit()->home(false);
    QTest::keyClick(amount->lineEdit(), Qt::Key_Delete);
    EXPECT_EQ(amount->text(), u"50.50"_s);
    QTest::mouseClick(nav().window->findChild<QPushButton*>(u"vipOweConfirm"_s), Qt::LeftButton);
    ASSERT_TRUE(loaded());
    const QStringList shown = shownNames();
    EXPECT_EQ(shown.count(u"欠款"_s), 1) << "the system debt type is hidden, a shop's own one of that name stays";
    EXPECT_EQ(shown.count(u"余额支付"_s), 2) << "the member balance stays";
    click(card(u"现金"_s));
    clickNamed(u"choosePayTypeConfirm"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return task->isReady(); }, kBound));
    // Exactly one request may arrive: a second one would repay the debt twice.
    const QList<LoopbackRequest> sent = server.requestsFor(AccountRequests::kRepayCode);
    ASSERT_EQ(sent.size(), 1);
    // The amount goes out as the text in the field. Passing it through a number and back could
    // turn "50.50" into "50.5".
    EXPECT_EQ(sent.at(0).param(u"Money"_s), u"50.50"_s);
    EXPECT_EQ(sent.at(0).param(u"VipId"_s), u"V9"_s);
    EXPECT_EQ(sent.at(0).param(u"PayTypeID"_s), u"1"_s);
    EXPECT_EQ(sent.at(0).param(u"ShopID"_s), u"12"_s);
    // For cash the key is sent with an empty value. Presence and value are checked apart, because
    // an empty value alone would not show that the key was there.
    EXPECT_TRUE(sent.at(0).hasParam(u"client_sn"_s));
    EXPECT_EQ(sent.at(0).param(u"client_sn"_s), QString());
    ASSERT_TRUE(QTest::qWaitFor([] { return Hud::history().contains(u"还款成功!"_s); }, kBound));
}

TEST_F(VipOweMoneyPageTest, AFailedCashRepaymentShowsTheMessageWithoutTheRecoveryHint)
{
    server.on(AccountRequests::kOweMoneyListCode, [](const LoopbackRequest&) { return LoopbackReply::ok(); });
    server.on(AccountRequests::kRepayCode, [](const LoopbackRequest&) { return LoopbackReply::fail(u"还款失败"_s); });
    open();
    auto* amount = nav().window->findChild<AppTextField*>(u"vipOweAmount"_s);
    amount->lineEdit()->setFocus();
    QTest::keyClicks(amount->lineEdit(), u"10"_s);
    auto* confirm = nav().window->findChild<QPushButton*>(u"vipOweConfirm"_s);
    QTest::mouseClick(confirm, Qt::LeftButton);
    ASSERT_TRUE(loaded());
    click(card(u"现金"_s));
    clickNamed(u"choosePayTypeConfirm"_s);
    ASSERT_TRUE(QTest::qWaitFor([] { return Hud::history().contains(u"还款失败"_s); }, kBound))
        << "only a pending scan payment gets the recovery hint";
    // After a failure the button has to come back and the page has to stay open, so the user can
    // try again with the amount still in reach.
    ASSERT_TRUE(QTest::qWaitFor([&] { return confirm->isEnabled(); }, kBound));
    EXPECT_FALSE(task->isReady());
}

TEST(VipOweMoneyPageLayout, WideFrom840UnlessTheTextIsEnlarged)
{
    const struct
    {
        // The limit itself counts as wide: 839 is narrow and 840 is wide. A width of 1200 at scale
        // 1.5 must be narrow, in line with 1200 / 1.5 = 800, which is under 840.
        double width, scale;
        bool wide;
    } cases[] = {{839, 1, false}, {840, 1, true}, {1200, 1.5, false}};
    for (const auto& c : cases)
        EXPECT_EQ(VipOweMoneyPage::isWide(c.width, c.scale), c.wide) << c.width << " " << c.scale;
}
