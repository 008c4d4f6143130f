// A page that holds a scan payment without its bill: it refuses further payments until the
// order is synchronised, and the updater does not install meanwhile.

#include "core/pay/pending_scan_pay_guard.h"

#include "core/app/app_events.h"
#include "core/pay/choose_pay_type_sheet.h"
#include "core/pay/pay_biz_order.h"
#include "core/platform/windows_update_adapter.h"
#include "pay_sheet_support.h"
#include "support/await_task.h"
#include "support/language_scope.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class GuardedPage : public AppPage, public PendingScanPayGuard
{
public:
    // AppPage comes first in the base list, so the page part is already built when the guard is
    // handed this.
    GuardedPage() : PendingScanPayGuard(this) { setObjectName(u"GuardedPage"_s); }
    QString routeName() const override { return u"GuardedPage"_s; }
};

// Lets the application bus deliver what has been posted.
void deliver()
{
    NavHarness::settle();
    QCoreApplication::processEvents();
    NavHarness::settle();
}

class PendingScanPayGuardTest : public PaySheetTest
{
protected:
    void SetUp() override
    {
        PaySheetTest::SetUp();
        nav();
        // page is a plain pointer and does not keep the page alive once the navigator lets it go.
        page = new GuardedPage;
        AppNavigator::setRoot(page);
        NavHarness::settle();
    }

    // The alert on top, or "" when none.
    QString alertShown()
    {
        // Events are settled first, since an alert raised just before may not be the top route
        // yet. Any other route on top counts as no alert.
        NavHarness::settle();
        if (top()->name() != u"AlertDialog"_s)
            return QString();
        return top()->content()->findChild<QLabel*>(u"dialogMessage"_s)->text();
    }
    // Needs an alert on top: without one the button is not found and click() fails the test.
    void closeAlert() { click(top()->content()->findChild<QWidget*>(u"dialogConfirm"_s)); }

    GuardedPage* page = nullptr;
};

} // namespace

TEST(PendingScanPayGuardTexts, InThreeLanguages)
{
    const struct
    {
        S::Kind kind;
        QString pending, hint;
    } cases[] = {
        {S::Kind::Zh, u"上次扫码支付已成功但业务单据未生成，请前往支付补单点击同步订单"_s,
         u"库存不足，请前往支付补单点击同步订单"_s},
        {S::Kind::ZhHant, u"上次掃描付款已成功，但業務單據尚未建立，請前往付款補單點擊同步訂單"_s,
         u"库存不足，請前往付款補單點擊同步訂單"_s},
        {S::Kind::En,
         u"The previous scan payment succeeded, but its business order was not created. Open Payment recovery and "
         u"sync the order."_s,
         u"库存不足. Open Payment recovery and sync the order."_s},
    };
    for (const auto& c : cases) {
        LanguageScope language(c.kind);
        EXPECT_EQ(PendingScanPayGuard::pendingMessage(), c.pending);
        // The reason is passed through untranslated, so 库存不足 opens the English hint too; only the
        // advice behind it follows the language.
        EXPECT_EQ(PendingScanPayGuard::syncHint(u"库存不足"_s), c.hint);
    }
}

TEST_F(PendingScanPayGuardTest, AnEmptySerialMarksNothing)
{
    // The map names client_sn as well, but an empty serial must not block the page: no later sync
    // event could be matched with it to lift the block.
    page->markPendingScanPay(QString(), JsonMap{{u"client_sn"_s, QString()}});
    EXPECT_FALSE(page->hasPendingScanPay());
    EXPECT_FALSE(page->property("hasPendingScanPay").toBool());
    EXPECT_TRUE(page->ensureNoPendingScanPay());
    EXPECT_EQ(alertShown(), QString()) << "allowed silently";
}

TEST_F(PendingScanPayGuardTest, APendingPaymentRefusesWithTheMessageUntilItsOwnOrderSyncs)
{
    page->markPendingScanPay(u"SN-1"_s);
    EXPECT_TRUE(page->hasPendingScanPay());
    EXPECT_TRUE(page->property("hasPendingScanPay").toBool());
    EXPECT_FALSE(page->ensureNoPendingScanPay());
    EXPECT_EQ(alertShown(), PendingScanPayGuard::pendingMessage());
    closeAlert();

    PayBizOrder::notifyDidSync(u"SN-OTHER"_s);
    deliver();
    EXPECT_TRUE(page->hasPendingScanPay()) << "another order's sync leaves the page blocked";
    // The refusal is not used up by the first alert; a second attempt while the payment is pending
    // raises it again.
    EXPECT_FALSE(page->ensureNoPendingScanPay());
    EXPECT_EQ(alertShown(), PendingScanPayGuard::pendingMessage());
    closeAlert();

    PayBizOrder::notifyDidSync(u"SN-1"_s);
    deliver();
    EXPECT_FALSE(page->hasPendingScanPay());
    EXPECT_FALSE(page->property("hasPendingScanPay").toBool());
    EXPECT_TRUE(page->ensureNoPendingScanPay());
    EXPECT_EQ(alertShown(), QString());
}

TEST_F(PendingScanPayGuardTest, ItsOwnOrderPostedAsAMapUnblocksToo)
{
    page->markPendingScanPay(u"SN-1"_s);
    // Posts the event by hand instead of through notifyDidSync(). A map is matched by its
    // client_sn, so SN-OTHER leaves the page blocked and SN-1 frees it.
    AppEvents::post(PayBizOrder::kDidSyncEvent, JsonMap{{u"client_sn"_s, u"SN-OTHER"_s}});
    deliver();
    EXPECT_TRUE(page->hasPendingScanPay());
    AppEvents::post(PayBizOrder::kDidSyncEvent, JsonMap{{u"client_sn"_s, u"SN-1"_s}});
    deliver();
    EXPECT_FALSE(page->hasPendingScanPay());
}

TEST_F(PendingScanPayGuardTest, ALaterSerialReplacesTheEarlierOne)
{
    page->markPendingScanPay(u"SN-1"_s);
    page->markPendingScanPay(u"SN-2"_s);
    // Only one serial is held. After SN-2 has replaced SN-1, the sync of SN-1 matches nothing and
    // must not free the page.
    PayBizOrder::notifyDidSync(u"SN-1"_s);
    deliver();
    EXPECT_EQ(page->pendingScanPayClientSn(), std::optional<QString>(u"SN-2"_s));
    PayBizOrder::notifyDidSync(u"SN-2"_s);
    deliver();
    EXPECT_FALSE(page->hasPendingScanPay());
}

TEST_F(PendingScanPayGuardTest, TheHostClearsItWhenItsBusinessCallWentThrough)
{
    page->markPendingScanPay(u"SN-1"_s);
    page->clearPendingScanPay();
    EXPECT_FALSE(page->hasPendingScanPay());
    EXPECT_FALSE(page->property("hasPendingScanPay").toBool());
}

TEST_F(PendingScanPayGuardTest, AfterDisposeNoSyncEventReachesIt)
{
    page->markPendingScanPay(u"SN-1"_s);
    page->dispose();
    PayBizOrder::notifyDidSync(u"SN-1"_s);
    deliver();
    // The page object still lives as root, so its flag can be read; dispose() ends the listening
    // but does not clear what was pending.
    EXPECT_TRUE(page->hasPendingScanPay());
}

TEST_F(PendingScanPayGuardTest, AFreshPageStartsUnblocked)
{
    page->markPendingScanPay(u"SN-1"_s);
    // The block belongs to the page object and not to its route name: a second GuardedPage has the
    // same name and starts free.
    auto* reopened = new GuardedPage;
    AppNavigator::setRoot(reopened);
    NavHarness::settle();
    EXPECT_FALSE(reopened->hasPendingScanPay());
    EXPECT_TRUE(reopened->ensureNoPendingScanPay());
    // The old page's subscription went with it: a sync event reaches only the living page.
    PayBizOrder::notifyDidSync(u"SN-1"_s);
    deliver();
    EXPECT_FALSE(reopened->hasPendingScanPay());
}

TEST_F(PendingScanPayGuardTest, TheUpdaterWaitsWhileAPaymentIsPendingOrTheSheetIsOpen)
{
    ASSERT_TRUE(WindowsUpdateSafety::canInstall()) << "an idle guarded page may install";
    page->markPendingScanPay(u"SN-1"_s);
    EXPECT_FALSE(WindowsUpdateSafety::canInstall());
    page->clearPendingScanPay();
    EXPECT_TRUE(WindowsUpdateSafety::canInstall());

    // Kept as a task and not awaited yet: it ends only once the sheet is closed, which happens
    // further down with the cancel button.
    auto sheet = ChoosePayTypeSheet::show({.context = page, .amount = Decimal(10)});
    NavHarness::settle();
    EXPECT_FALSE(WindowsUpdateSafety::canInstall());
    // Even kept inside a page, the view alone holds the install back.
    auto* embedded = new ChoosePayTypeView(std::nullopt, Decimal(1), 0, false, IntegralDeduction(1, 0, 0, 1), page);
    EXPECT_FALSE(WindowsUpdateSafety::inspect(false, false, nav().navigator, 1));
    delete embedded;
    // Inspecting from page leaves the still open sheet out of account, so with the embedded view
    // deleted nothing holds the install back.
    EXPECT_TRUE(WindowsUpdateSafety::inspect(false, false, page, 1));
    clickNamed(u"choosePayTypeCancel"_s);
    // The cancelled sheet's task is run to its end before the last check, so the sheet no longer
    // counts as open there.
    awaitTask(std::move(sheet));
    EXPECT_TRUE(WindowsUpdateSafety::canInstall());
}
