// The settings lists beside their editors share one add flow: Ctrl+N opens one add page however
// often it is pressed, the list does not reload while that page is out, and its close reloads the
// list once, on medium and wide windows alike.

#include "core/ui/nav/page_lifecycle.h"
#include "features/pickers/pickers_requests.h"
#include "features/settings/add_calc_count_set_page.h"
#include "features/settings/discount_type_page.h"
#include "features/settings/employee_page.h"
#include "features/settings/integral_type_page.h"
#include "features/settings/pay_type_page.h"
#include "features/settings/user_info_page.h"
#include "settings_fixture.h"

#include <QPointer>

using namespace Qt::StringLiterals;
namespace R = SettingsRequests;

namespace {

struct ManagedList
{
    const char* name;
    QString listCode;
    QString addPage; // the add page's object name
    std::function<AppPage*()> open;
};

QList<ManagedList> managedLists()
{
    return {
        {"pay types", R::kPayTypeListCode, u"AddPayTypePage"_s, [] { return new PayTypePage; }},
        {"points multipliers", PickersRequests::kIntegralTypesCode, u"AddIntegralTypePage"_s,
         [] { return new IntegralTypePage; }},
        {"discount types", PickersRequests::kDiscountTypesCode, u"AddDiscountTypePage"_s,
         [] { return new DiscountTypePage; }},
        {"count-card rules", PickersRequests::kCalcCountSetsCode, u"AddAddCalcCountSetPage"_s,
         [] { return new AddCalcCountSetPage; }},
        {"employees", R::kEmployeesCode, u"AddEmployeePage"_s, [] { return new EmployeePage; }},
        {"users", R::kUsersCode, u"AddUserInfoPage"_s, [] { return new UserInfoPage; }},
    };
}

class ManagedListPagesTest : public SettingsPageTest
{
protected:
    void SetUp() override
    {
        SettingsPageTest::SetUp();
        grantEveryPermission();
        // No rows: what counts here is when the lists ask.
        for (const ManagedList& l : managedLists())
            server.on(l.listCode, [](const LoopbackRequest&) { return LoopbackReply::ok(JsonMap{}); });
    }
    QList<AppPage*> addPages(const QString& name) const { return nav->window->findChildren<AppPage*>(name); }
};

TEST_F(ManagedListPagesTest, OneAddPageAtATimeAndItsCloseReloadsTheListOnce)
{
    for (const ManagedList& l : managedLists()) {
        for (const QSize size : {QSize(700, 800), QSize(1300, 800)}) {
            SCOPED_TRACE(std::string(l.name) + ", " + std::to_string(size.width()) + " wide");
            openWindow(size);
            server.clearRequests();
            QPointer<AppPage> page = push(l.open());
            ASSERT_TRUE(waitSent(l.listCode, 1));
            NavHarness::settle();
            const int loads = sent(l.listCode);

            page->setFocus();
            QTest::keyClick(page, Qt::Key_N, Qt::ControlModifier);
            QTest::keyClick(page, Qt::Key_N, Qt::ControlModifier);
            NavHarness::settle();
            ASSERT_EQ(addPages(l.addPage).size(), 1);

            // Appearing again while its add page is out asks nothing: the close reloads.
            dynamic_cast<PageLifecycle*>(page.data())->viewWillAppear();
            NavHarness::settle();
            EXPECT_EQ(sent(l.listCode), loads);

            AppNavigator::pop(addPages(l.addPage).first());
            NavHarness::settle();
            EXPECT_TRUE(waitSent(l.listCode, loads + 1));
            NavHarness::settle();
            EXPECT_EQ(sent(l.listCode), loads + 1);
            ASSERT_TRUE(page);
            nav.reset();
        }
    }
}

} // namespace
