/*
 * Runs a loopback server and a signed-in session for each test, and gives helpers that drive the
 * open sheet by its widgets' object names. A test calls nav() first, opens a sheet, waits in
 * loaded(), then clicks through card() and clickNamed(). These helpers look at the route on top at
 * the moment of the call, so the sheet has to be uppermost.
 */
#pragma once

// What the pay-type sheet tests share: the loopback server answering the pay types, a window with
// the root navigator, a signed-in shop, and ways to reach the sheet's widgets.

#include "core/pay/choose_pay_type_sheet.h"
#include "core/pay/pay_requests.h"
#include "core/session/session.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/nav/navigator.h"
#include "core/ui/nav/route.h"
#include "loopback_fixture.h"
#include "support/nav_harness.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTest>

class PaySheetTest : public LoopbackTest
{
protected:
    void SetUp() override
    {
        LoopbackTest::SetUp();
        server.onFixture(PayRequests::kPayTypesCode, fixture(QStringLiteral("pay/pay_types.json")));
        signIn(JsonMap());
    }
    void TearDown() override
    {
        IntegralDeduction::companyConfig = savedConfig_;
        nav_.reset();
        LoopbackTest::TearDown();
    }

    // A shop user with the given company configuration.
    void signIn(const JsonMap& companyConfig)
    {
        JsonMap login{{QStringLiteral("ShopID"), QStringLiteral("12")},
                      {QStringLiteral("UserName"), QStringLiteral("店长")},
                      {QStringLiteral("CompanyConfig"), companyConfig}};
        Session::instance().beginLogin(LoginModel(login), QStringLiteral("3b241101-e2bb-4255-8caf-4136c566a962"));
    }

    // Made on first use, so size counts only in the first call of a test; later calls return the
    // same harness.
    NavHarness& nav(QSize size = QSize(1000, 700))
    {
        if (!nav_) {
            nav_ = std::make_unique<NavHarness>(size);
            nav_->setRoot(QStringLiteral("HomePage"));
        }
        return *nav_;
    }

    Route* top() { return nav_->navigator->top(); }
    // Null when the route on top shows something else. nav_ must exist already, as top() does not
    // create it.
    ChoosePayTypeView* view() { return qobject_cast<ChoosePayTypeView*>(top()->content()); }

    // Waits for the pay types of the open sheet.
    bool loaded()
    {
        // The card 现金 stands for the whole list, so the served fixture must contain it.
        return QTest::qWaitFor(
            [this] {
                NavHarness::settle();
                return view() && view()->findChild<QAbstractButton*>(QStringLiteral("choosePayType.item.现金"));
            },
            5000);
    }

    QStringList shownNames()
    {
        QStringList names;
        for (auto* card : view()->findChildren<QAbstractButton*>())
            if (card->objectName().startsWith(QStringLiteral("choosePayType.item.")))
                names << card->accessibleName();
        return names;
    }

    QAbstractButton* card(const QString& name, int nth = 0)
    {
        // nth counts from 0 among cards of the same name, so card(name, 1) is the second. Too few
        // cards give null, which click() reports.
        int seen = 0;
        for (auto* c : view()->findChildren<QAbstractButton*>(QStringLiteral("choosePayType.item.") + name))
            if (seen++ == nth)
                return c;
        return nullptr;
    }

    void click(QWidget* w)
    {
        ASSERT_NE(w, nullptr);
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(w->width() / 2, w->height() / 2));
        NavHarness::settle();
    }

    void clickNamed(const QString& objectName) { click(view()->findChild<QWidget*>(objectName)); }

    QString labelText(const QString& objectName)
    {
        auto* label = view()->findChild<QLabel*>(objectName);
        return label ? label->text() : QStringLiteral("<missing>");
    }

    // The company configuration the deduction reads, for the test's length.
    void setPointsConfig(const JsonMap& config)
    {
        IntegralDeduction::companyConfig = [config] { return config; };
    }

private:
    std::unique_ptr<NavHarness> nav_;
    // Read when the fixture is built, before SetUp() and the test's own setPointsConfig(), so
    // TearDown() puts back the value from before the test.
    std::function<JsonMap()> savedConfig_ = IntegralDeduction::companyConfig;
};
