// The retail payment step: which pay types a walk-in or a member sees, the balance password
// before the sale, and that the step ends only when the page's sale has.

#include "core/pay/pos_retail_pay.h"

#include "core/net/api_sign.h"
#include "core/ui/dialogs/dialogs.h"
#include "core/utils/completion.h"
#include "pay_sheet_support.h"
#include "support/await_task.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A cashier page as checkout and quick sale are: the payment step mixed in.
class CashierPage : public AppPage, public PosRetailPay
{
public:
    CashierPage() : PosRetailPay(this, u"商品销售"_s) { setObjectName(u"CashierPage"_s); }
    QString routeName() const override { return u"CashierPage"_s; }
};

VipInfoModel member(bool usePassword, const Json& points = 1234)
{
    // PASSWORD holds the MD5 hex of 123456, so typing 123456 is right and 654321 wrong. The
    // default 1234 points appear in the sheet as 积分:1234.
    return VipInfoModel(JsonMap{{u"ID"_s, u"v1"_s},
                                {u"NAME"_s, u"林小姐"_s},
                                {u"INTEGRAL"_s, points},
                                {u"ISUSEPASSWD"_s, usePassword},
                                {u"PASSWORD"_s, ApiSign::md5Hex(u"123456"_s)}});
}

// What the page's two callbacks saw.
struct Sale
{
    // Optional, so that a serial passed as empty text can be told from none at all.
    QList<std::optional<QString>> builtWithSerial;
    QList<JsonMap> paidParams;
    QList<PayChoice> paidChoices;
};

class PosRetailPayTest : public PaySheetTest
{
protected:
    void SetUp() override
    {
        PaySheetTest::SetUp();
        // pause is static and shared beyond this fixture, so the real one is kept here and put
        // back in TearDown().
        savedPause_ = PosRetailPay::pause;
        // The pause after a right password is held until the test lets it go.
        PosRetailPay::pause = [this](std::chrono::milliseconds delay) -> QCoro::Task<void> {
            // The delay is noted before the wait, so a test can see the pause begin. The wait
            // takes the pauseRelease of that moment, and the step hangs until finish() is called
            // on it.
            pauses.append(delay);
            co_await Completion::wait(pauseRelease);
        };
        nav();
        page = new CashierPage;
        AppNavigator::push(page);
        NavHarness::settle();
    }
    void TearDown() override
    {
        PosRetailPay::pause = savedPause_;
        PaySheetTest::TearDown();
    }

    // Starts the step with callbacks that only record. The paying callback returns at once, so the
    // step ends right after it; who left empty means a walk-in. The default 12.345 has three
    // decimals, which shows where the amount is rounded and where it is not.
    QCoro::Task<void> pay(std::optional<VipInfoModel> who, const QString& money = u"12.345"_s)
    {
        return page->showPosRetailPay(
            u"210020505_v5"_s,
            [this](const PayTypeModel& payType, const Decimal& amount, qint64, const Decimal&,
                   const std::optional<QString>& serial) {
                sale.builtWithSerial.append(serial);
                return JsonMap{{u"PayTypeID"_s, payType.ID()}, {u"PayMoney"_s, amount}};
            },
            money,
            [this](JsonMap params, PayChoice choice) -> QCoro::Task<void> {
                sale.paidParams.append(params);
                sale.paidChoices.append(choice);
                co_return;
            },
            std::move(who));
    }

    void choose(const QString& name, int nth = 0)
    {
        // A failed ASSERT leaves only this helper, and the test goes on after the call.
        ASSERT_TRUE(loaded());
        click(card(name, nth));
        clickNamed(u"choosePayTypeConfirm"_s);
    }

    bool passwordAsked()
    {
        return QTest::qWaitFor(
            [this] {
                NavHarness::settle();
                return top()->content()->findChild<QLineEdit*>(u"payPasswordField"_s) != nullptr;
            },
            5000);
    }

    void typePassword(const QString& digits)
    {
        // No confirm button is pressed: the sixth digit alone carries the step on.
        QTest::keyClicks(top()->content()->findChild<QLineEdit*>(u"payPasswordField"_s), digits);
        NavHarness::settle();
    }

    CashierPage* page = nullptr;
    Sale sale;
    QList<std::chrono::milliseconds> pauses;
    std::shared_ptr<Completion> pauseRelease = std::make_shared<Completion>();

private:
    std::function<QCoro::Task<void>(std::chrono::milliseconds)> savedPause_;
};

} // namespace

TEST_F(PosRetailPayTest, AWalkInSeesNeitherTheSystemBalanceNorCredit)
{
    // A member sees eight pay types, a walk-in six. The walk-in loses one 欠款 and one 余额支付 while
    // another of each name stays, so the filter cannot go by name alone. The points row needs both
    // a member and ISPAYINTEGRAL: the walk-in has none even with it on.
    const struct
    {
        const char* name;
        std::optional<VipInfoModel> who;
        bool pointsOn;
        QStringList shown;
        bool pointsRow;
    } cases[] = {
        {"walk-in",
         std::nullopt,
         true,
         {u"现金"_s, u"微信"_s, u"会员余额"_s, u"扫码支付"_s, u"余额支付"_s, u"欠款"_s},
         false},
        {"member, points off",
         member(false),
         false,
         {u"现金"_s, u"微信"_s, u"会员余额"_s, u"扫码支付"_s, u"欠款"_s, u"余额支付"_s, u"余额支付"_s, u"欠款"_s},
         false},
        {"member, points on",
         member(false),
         true,
         {u"现金"_s, u"微信"_s, u"会员余额"_s, u"扫码支付"_s, u"欠款"_s, u"余额支付"_s, u"余额支付"_s, u"欠款"_s},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Signing in again replaces the company configuration, and it must come before pay(),
        // which opens the sheet.
        signIn(JsonMap{{u"ISPAYINTEGRAL"_s, c.pointsOn}});
        auto task = pay(c.who);
        ASSERT_TRUE(loaded());
        EXPECT_EQ(shownNames(), c.shown);
        EXPECT_EQ(view()->findChild<QWidget*>(u"choosePayTypePoints"_s) != nullptr, c.pointsRow);
        if (c.pointsRow) {
            EXPECT_EQ(labelText(u"choosePayTypePointsCaption"_s), u"积分:1234"_s);
        }
        clickNamed(u"choosePayTypeCancel"_s);
        // The cancelled step is run to its end so that the next case starts without this sheet on
        // top.
        awaitTask(std::move(task));
        EXPECT_TRUE(sale.paidChoices.isEmpty());
    }
}

TEST_F(PosRetailPayTest, ACashSaleIsBuiltWithAnEmptySerialAndMarksNothing)
{
    auto task = pay(std::nullopt, u"30"_s);
    choose(u"现金"_s);
    awaitTask(std::move(task));
    ASSERT_EQ(sale.paidChoices.size(), 1);
    // The list holds one engaged optional with empty text; a std::nullopt would not compare equal.
    EXPECT_EQ(sale.builtWithSerial, (QList<std::optional<QString>>{QString()}));
    EXPECT_EQ(sale.paidParams[0].value(u"PayTypeID"_s).stringValue(), u"1"_s);
    EXPECT_FALSE(page->hasPendingScanPay());
    EXPECT_FALSE(page->property("hasPendingScanPay").toBool());
    EXPECT_TRUE(pauses.isEmpty());
}

// The balance password is asked for the balance by its identifier or its name, only when the
// member uses one.
TEST_F(PosRetailPayTest, TheBalancePasswordIsAskedByIdentifierOrName)
{
    // nth picks between the two cards named 余额支付: 0 is the system one, 1 the other, and both ask.
    // 会员余额 asks because of its identifier -199, but only when ISUSEPASSWD is set.
    const struct
    {
        const char* name;
        QString payType;
        int nth;
        bool usePassword;
        bool asked;
    } cases[] = {
        {"-199 under another name", u"会员余额"_s, 0, true, true},
        {"system balance by name", u"余额支付"_s, 0, true, true},
        {"non-system of that name", u"余额支付"_s, 1, true, true},
        {"cash", u"现金"_s, 0, true, false},
        {"member without password", u"会员余额"_s, 0, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one fixture, so the record is emptied for the count of one below.
        sale = {};
        auto task = pay(member(c.usePassword));
        choose(c.payType, c.nth);
        if (c.asked) {
            ASSERT_TRUE(passwordAsked());
            typePassword(u"123456"_s);
            ASSERT_TRUE(QTest::qWaitFor([this] { return pauses.size() == 1; }, 5000));
            pauses.clear();
            // The order matters: the suspended step waits on the old Completion, so that one is
            // finished before a new one takes its place. A finished one left in place would let
            // the next case's pause pass at once.
            pauseRelease->finish();
            pauseRelease = std::make_shared<Completion>();
        }
        awaitTask(std::move(task));
        EXPECT_EQ(sale.paidChoices.size(), 1);
    }
}

TEST_F(PosRetailPayTest, AWrongPasswordStopsBeforeTheSale)
{
    auto task = pay(member(true));
    choose(u"会员余额"_s);
    ASSERT_TRUE(passwordAsked());
    // The nearest single to 12.345 is about 12.34500027, so rounding to two decimals goes up to
    // 12.35.
    EXPECT_EQ(top()->content()->findChild<QLabel*>(u"payPasswordAmount"_s)->text(), u"￥12.35"_s)
        << "12.345 as a single lies just above 12.345";
    typePassword(u"654321"_s);
    awaitTask(std::move(task));
    EXPECT_TRUE(Hud::history().contains(u"密码不正确"_s));
    EXPECT_TRUE(sale.paidChoices.isEmpty());
    EXPECT_TRUE(pauses.isEmpty());
}

TEST_F(PosRetailPayTest, ARightPasswordPausesOneSecondBeforeTheSale)
{
    auto task = pay(member(true));
    choose(u"会员余额"_s);
    ASSERT_TRUE(passwordAsked());
    typePassword(u"123456"_s);
    ASSERT_TRUE(QTest::qWaitFor([this] { return pauses.size() == 1; }, 5000));
    EXPECT_EQ(pauses[0], std::chrono::milliseconds(1000));
    // Gives a sale that did not wait the chance to run, so the check below can catch it.
    NavHarness::settle();
    EXPECT_TRUE(sale.paidChoices.isEmpty()) << "the sale waits for the pause";
    pauseRelease->finish();
    awaitTask(std::move(task));
    ASSERT_EQ(sale.paidChoices.size(), 1);
    EXPECT_EQ(sale.paidChoices[0].payType.ID(), u"-199"_s);
    // The password dialog rounds for display only; the built parameters keep 12.345.
    EXPECT_EQ(sale.paidParams[0].value(u"PayMoney"_s).decimalValue().toString(), u"12.345"_s);
}

TEST_F(PosRetailPayTest, CancellingThePasswordLeavesNoSaleAndNothingPending)
{
    auto task = pay(member(true));
    choose(u"会员余额"_s);
    ASSERT_TRUE(passwordAsked());
    click(top()->content()->findChild<QWidget*>(u"payPasswordClose"_s));
    awaitTask(std::move(task));
    EXPECT_TRUE(sale.paidChoices.isEmpty());
    EXPECT_FALSE(page->hasPendingScanPay());
}

// The page keeps its checkout button disabled until the step ends; it ends with the sale.
TEST_F(PosRetailPayTest, TheStepEndsWhenThePagesSaleHasEnded)
{
    // Stands for a sale still under way: the paying callback sets started and then hangs here
    // until the test finishes it.
    auto saleDone = std::make_shared<Completion>();
    bool started = false;
    auto task = page->showPosRetailPay(
        u"210020502_v4"_s,
        [](const PayTypeModel&, const Decimal&, qint64, const Decimal&, const std::optional<QString>&) {
            return JsonMap();
        },
        u"10"_s,
        [&](JsonMap, PayChoice) -> QCoro::Task<void> {
            started = true;
            co_await Completion::wait(saleDone);
        },
        std::nullopt);
    bool ended = false;
    // Named, so the coroutine's captures outlive its first suspension.
    auto watcher = [&]() -> QCoro::Task<void> {
        // Awaited inside a coroutine because the test has to go on while the step is still open,
        // which awaitTask() would not allow.
        co_await std::move(task);
        ended = true;
    };
    auto watch = watcher();
    choose(u"现金"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return started; }, 5000));
    // Settling lets a step that finished too early set ended before the check.
    NavHarness::settle();
    EXPECT_FALSE(ended);
    saleDone->finish();
    ASSERT_TRUE(QTest::qWaitFor([&] { return ended; }, 5000));
}
