// Every settings page of the registry and every settings picker, opened and closed again: what the
// page held (its list controller, text fields, focus and timers) goes with it. The local
// preference pages join this table when they are built.

#include "core/ui/list/paged_list_controller.h"
#include "features/pickers/choose_add_calc_count_set_page.h"
#include "features/pickers/choose_discount_type_page.h"
#include "features/pickers/choose_integral_type_page.h"
#include "features/pickers/choose_pay_type_page.h"
#include "features/pickers/choose_shop_info_page.h"
#include "features/pickers/pickers_requests.h"
#include "features/settings/add_calc_count_set_page.h"
#include "features/settings/app_settings_page.h"
#include "features/settings/choose_location_page.h"
#include "features/settings/employee_page.h"
#include "features/settings/trade_config_nav_entries.h"
#include "features/settings/trade_config_page.h"
#include "settings_fixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

class SettingsLifeCycleTest : public SettingsPageTest
{
protected:
    void SetUp() override
    {
        SettingsPageTest::SetUp();
        JsonMap m;
        m.insert(u"ShopID"_s, u"900101"_s);
        m.insert(u"TradeType"_s, u"1"_s);
        m.insert(u"IsAdmin"_s, true);
        Session::instance().beginLogin(LoginModel(m), u"sid"_s);
        for (const QString& code : {PickersRequests::kDiscountTypesCode})
            server.on(code, [this](const LoopbackRequest&) {
                return LoopbackReply::ok(JsonMap{{u"List"_s, discounts}});
            });
    }

    struct Held
    {
        QPointer<QObject> page;
        QList<QPointer<QObject>> parts;
    };
    // The page and everything of it that must go when it does; `list` names a controller the
    // page may keep outside its own children.
    static Held hold(AppPage* page, QObject* list)
    {
        Held h{page, {}};
        const auto add = [&h](const auto& objects) {
            for (QObject* o : objects)
                h.parts << QPointer<QObject>(o);
        };
        add(page->findChildren<PagedListNotifier*>());
        add(page->findChildren<QLineEdit*>());
        add(page->findChildren<QPlainTextEdit*>());
        add(page->findChildren<QTimer*>());
        if (list)
            h.parts << QPointer<QObject>(list);
        return h;
    }
    bool gone(const Held& h)
    {
        return waitFor([&] {
            if (h.page)
                return false;
            for (const QPointer<QObject>& p : h.parts)
                if (p)
                    return false;
            return true;
        });
    }
    // Opens, gives one field the focus where there is one, closes, and checks nothing stayed.
    void openAndClose(const QString& name, AppPage* page, PresentKind kind, std::function<QObject*(AppPage*)> list)
    {
        SCOPED_TRACE(name.toStdString());
        if (kind == PresentKind::full)
            push(page);
        else
            present(page, kind);
        waitFor([&] { return false; }, 150); // lets the first loads answer
        if (QLineEdit* field = page->findChild<QLineEdit*>())
            field->setFocus();
        const Held h = hold(page, list ? list(page) : nullptr);
        // The hub and the region picker hold no controller, field or timer of their own.
        const bool holdsNothing = name == u"TradeConfigPage" || name == u"ChooseLocationPage";
        EXPECT_EQ(h.parts.isEmpty(), holdsNothing) << "what the page holds was not found to watch";
        AppNavigator::pop(page);
        NavHarness::settle();
        EXPECT_TRUE(gone(h)) << "the page or a part of it outlived the close";
        Hud::dismiss();
    }
    bool waitFor(const std::function<bool()>& done, int bound = kBound) { return QTest::qWaitFor(done, bound); }

    JsonList discounts = {Json(JsonMap{{u"ID"_s, u"D1"_s}, {u"NAME"_s, u"普通会员"_s}, {u"RATE"_s, 1}})};
};

TEST_F(SettingsLifeCycleTest, EveryRegistryPageReleasesWhatItHeld)
{
    int opened = 0;
    for (const QList<NavEntry>& section : tradeConfigNavSections())
        for (const NavEntry& entry : section) {
            openAndClose(entry.id, entry.page(), PresentKind::full, {});
            ++opened;
        }
    EXPECT_EQ(opened, 10);
    openAndClose(u"TradeConfigPage"_s, new TradeConfigPage, PresentKind::full, {});
}

TEST_F(SettingsLifeCycleTest, EveryPickerReleasesWhatItHeld)
{
    openAndClose(u"ChoosePayTypePage"_s, new ChoosePayTypePage, PresentKind::dialog,
                 [](AppPage* p) { return static_cast<QObject*>(static_cast<ChoosePayTypePage*>(p)->list()); });
    openAndClose(u"ChooseShopInfoPage"_s, new ChooseShopInfoPage({}, true), PresentKind::dialog,
                 [](AppPage* p) { return static_cast<QObject*>(static_cast<ChooseShopInfoPage*>(p)->list()); });
    openAndClose(u"ChooseEmployeePage"_s, new ChooseEmployeePage, PresentKind::dialog,
                 [](AppPage* p) { return static_cast<QObject*>(static_cast<ChooseEmployeePage*>(p)->list()); });
    openAndClose(u"ChooseIntegralTypePage"_s, new ChooseIntegralTypePage, PresentKind::dialog, {});
    openAndClose(u"ChooseDiscountTypePage"_s, new ChooseDiscountTypePage, PresentKind::dialog, {});
    openAndClose(u"ChooseAddCalcCountSetPage"_s, new ChooseAddCalcCountSetPage, PresentKind::dialog, {});
    openAndClose(u"ChooseLocationPage"_s, new ChooseLocationPage(0, std::nullopt), PresentKind::dialog, {});
}

// The discount picker counts completed loads: a failed one leaves the count, the next one raises it.
TEST_F(SettingsLifeCycleTest, TheDiscountPickerCountsOnlyCompletedLoads)
{
    server.once(PickersRequests::kDiscountTypesCode, LoopbackReply::fail(u"折扣服务暂不可用"_s));
    auto* picker = present(new ChooseDiscountTypePage);
    const auto regions = [&] {
        QStringList out;
        for (QWidget* w : picker->findChildren<QWidget*>())
            if (w->objectName().startsWith(u"choose-discount-loaded-"_s))
                out << w->objectName();
        return out;
    };
    ASSERT_TRUE(waitSent(PickersRequests::kDiscountTypesCode, 1));
    waitFor([&] { return false; }, 200);
    EXPECT_TRUE(regions().isEmpty()) << "a failed load was counted";
    Hud::dismiss();
    nav->window->findChild<QAbstractButton*>(u"choose-discount-refresh"_s)->click();
    ASSERT_TRUE(waitFor([&] { return regions() == QStringList{u"choose-discount-loaded-1"_s}; }));
    nav->window->findChild<QAbstractButton*>(u"choose-discount-refresh"_s)->click();
    EXPECT_TRUE(waitFor([&] { return regions() == QStringList{u"choose-discount-loaded-2"_s}; }));
}

} // namespace

// The local preferences page starts with its flags clear and takes its fields, the style field
// among them, when it closes.
TEST_F(SettingsLifeCycleTest, TheLocalPreferencesPageReleasesItsFields)
{
    auto* page = new AppSettingsPage;
    EXPECT_FALSE(page->hasSkipped());
    push(page);
    Held h{page, {}};
    for (QComboBox* c : page->findChildren<QComboBox*>())
        h.parts << QPointer<QObject>(c);
    QWidget* style = page->findChild<QWidget*>(u"UiStylePreferenceField"_s);
    ASSERT_NE(style, nullptr);
    h.parts << QPointer<QObject>(style);
    EXPECT_GE(h.parts.size(), 4);
    AppNavigator::pop(page);
    NavHarness::settle();
    EXPECT_TRUE(gone(h)) << "the page or one of its fields outlived the close";
}
