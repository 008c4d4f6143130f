// The pay-type and shop pickers open the settings pages they choose from by name: the add form and
// the list to manage, each over the picker and under its own title.

#include "features/pickers/choose_pay_type_page.h"
#include "features/pickers/choose_shop_info_page.h"

#include "core/ui/adaptive/adaptive_actions.h"
#include "core/ui/controls/bottom_button_bar.h"
#include "core/ui/nav/nav_scaffold.h"
#include "features/pickers/pickers_requests.h"
#include "support/language_scope.h"
#include "support/loopback_fixture.h"
#include "support/nav_harness.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int kBound = 5000;

// Gives both pickers an empty list, because these tests use the buttons around the list and need
// no rows. The window is made inside the test, once per case.
class PickersOpenSettingsTest : public LoopbackTest
{
protected:
    void SetUp() override
    {
        LoopbackTest::SetUp();
        // One reply serves both interfaces: a first page with no records.
        const auto empty = [](const LoopbackRequest&) {
            return LoopbackReply::ok(JsonMap{{u"PN"_s, 1}, {u"PageNumber"_s, 1}, {u"DataArr"_s, JsonList()}});
        };
        server.on(PickersRequests::kPayTypesCode, empty);
        server.on(PickersRequests::kShopsCode, empty);
    }
    void TearDown() override
    {
        // The pages go before the base fixture, which was set up first.
        nav.reset();
        LoopbackTest::TearDown();
    }
    // Finds a visible scaffold by its exact title, or gives null. The visibility check passes over
    // pages that are in the window but not shown, and a scaffold without a bar is skipped.
    NavScaffold* scaffoldTitled(const QString& title) const
    {
        for (NavScaffold* s : nav->window->findChildren<NavScaffold*>())
            if (s->isVisible() && s->bar() && s->bar()->titleLabel()->text() == title)
                return s;
        return nullptr;
    }

    std::unique_ptr<NavHarness> nav;
};

// Looks the widget up by name first and casts afterwards. The result is null when the name is
// missing or belongs to something that is not a button, so callers must name a real one.
QAbstractButton* buttonNamed(QWidget* w, const QString& name)
{
    return qobject_cast<QAbstractButton*>(w->findChild<QWidget*>(name));
}

} // namespace

TEST_F(PickersOpenSettingsTest, AddAndManageOpenTheSettingsPagesOverThePicker)
{
    const struct
    {
        const char* name;
        // A function rather than a page, so that each picker is built inside the loop, after its
        // language and window are in place.
        std::function<AppPage*()> picker;
        std::function<void(QWidget*)> press;
        QString route, title;
    } cases[] = {
        {"pay type: add", [] { return new ChoosePayTypePage(std::nullopt); },
         [](QWidget* w) { buttonNamed(w, u"choose-pay-type-add"_s)->click(); }, u"AddPayTypePage"_s,
         u"Add payment method"_s},
        {"pay type: edit mode", [] { return new ChoosePayTypePage(std::nullopt); },
         [](QWidget* w) { w->findChild<BottomButtonBar*>(u"choose-pay-type-manage"_s)->button(0)->click(); },
         u"PayTypePage"_s, u"Payment method"_s},
        {"shop: add", [] { return new ChooseShopInfoPage({}, false); },
         [](QWidget* w) { buttonNamed(w, u"choose-shop-add"_s)->click(); }, u"AddShopInfoPage"_s, u"Add store"_s},
        {"shop: edit mode", [] { return new ChooseShopInfoPage({}, false); },
         [](QWidget* w) { w->findChild<AdaptiveActions*>(u"choose-shop-actions"_s)->primaryButton()->click(); },
         u"ShopInfoPage"_s, u"Store profiles"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LanguageScope language(S::Kind::En);
        // Destroys the previous case's window before the next is constructed, so two harnesses
        // never overlap.
        nav.reset();
        nav = std::make_unique<NavHarness>(QSize(900, 700));
        nav->setRoot(u"AddVipPage"_s);
        AppPage* picker = c.picker();
        AppNavigator::pushAdaptive(picker, PresentKind::dialog);
        NavHarness::settle();
        // Root and picker. Fixing the count at two before the press shows that the third name
        // comes from the press itself.
        ASSERT_EQ(nav->names().size(), 2);
        c.press(picker);
        ASSERT_TRUE(QTest::qWaitFor([&] { return nav->names().size() == 3; }, kBound))
            << nav->names().join(u',').toStdString();
        // The last name must be the opened page; the picker stays below it as the second entry.
        EXPECT_EQ(nav->names().last(), c.route);
        EXPECT_NE(scaffoldTitled(c.title), nullptr) << "the page under its own title";
    }
}
