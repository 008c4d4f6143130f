/*
 * Drives the discount type picker as a dialog over a root page, with its list answered by a
 * loopback server. The server handler reads the fixture's rows, so a test sets those before open()
 * to decide what gets loaded. From there the tests press the picker's buttons and watch either the
 * stack of page names or the hidden-text labels that report a finished load.
 */
#include "features/pickers/choose_discount_type_page.h"

#include "core/ui/controls/bottom_button_bar.h"
#include "core/ui/nav/nav_scaffold.h"
#include "features/pickers/pickers_requests.h"
#include "support/look_scope.h"
#include "support/loopback_fixture.h"
#include "support/nav_harness.h"
#include "support/shots.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int kBound = 5000;

class ChooseDiscountTypePageTest : public LoopbackTest
{
protected:
    void SetUp() override
    {
        LoopbackTest::SetUp();
        // Captures this and reads rows when a request arrives, so a refresh gets whatever rows
        // holds at that moment.
        server.on(PickersRequests::kDiscountTypesCode, [this](const LoopbackRequest&) {
            JsonMap data;
            data.insert(u"List"_s, rows);
            return LoopbackReply::ok(data);
        });
    }
    void TearDown() override
    {
        // The window and its picker go before the base fixture is torn down, the reverse of the
        // order in which they were set up.
        nav.reset();
        LoopbackTest::TearDown();
    }
    void open(QSize size = QSize(900, 700))
    {
        // Clears the old window before the new one is built. Assigning alone would construct the
        // second harness while the first still existed, and the tests call open() once per case.
        nav.reset();
        nav = std::make_unique<NavHarness>(size);
        nav->setRoot(u"AddVipPage"_s);
        AppNavigator::pushAdaptive(new ChooseDiscountTypePage, PresentKind::dialog);
        NavHarness::settle();
    }
    // Gives each region as name=text, such as choose-discount-loaded-1=2 items loaded. isHidden()
    // asks whether the label itself is hidden, so a label under a parent that is not shown still
    // counts.
    QStringList loadedRegions() const
    {
        QStringList out;
        for (QLabel* l : nav->window->findChildren<QLabel*>())
            if (l->objectName().startsWith(u"choose-discount-loaded-"_s) && !l->isHidden())
                out << l->objectName() + u'=' + l->accessibleName();
        return out;
    }

    JsonList rows = {Json(JsonMap{{u"ID"_s, u"D1"_s}, {u"NAME"_s, u"普通会员"_s}, {u"RATE"_s, 1}}),
                     Json(JsonMap{{u"ID"_s, u"D2"_s}, {u"NAME"_s, u"金卡九折"_s}, {u"RATE"_s, 0.9}})};
    std::unique_ptr<NavHarness> nav;
};

} // namespace

TEST_F(ChooseDiscountTypePageTest, AddAndManageOpenTheirPagesOverThePicker)
{
    const struct
    {
        const char* name;
        std::function<void(QWidget*)> press;
        QString route, title;
    } cases[] = {
        {"add action",
         [](QWidget* w) { qobject_cast<QAbstractButton*>(w->findChild<QWidget*>(u"choose-discount-add"_s))->click(); },
         u"AddDiscountTypePage"_s, u"新增消費折扣"_s},
        {"manage button",
         [](QWidget* w) { w->findChild<BottomButtonBar*>(u"choose-discount-manage"_s)->button(0)->click(); },
         u"DiscountTypePage"_s, u"消費折扣"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LanguageScope language(S::Kind::ZhHant);
        open();
        auto* picker = nav->window->findChild<ChooseDiscountTypePage*>();
        ASSERT_NE(picker, nullptr);
        c.press(picker);
        // Three names mean the root, the picker and the page just opened, so the picker is still
        // underneath.
        ASSERT_TRUE(QTest::qWaitFor([&] { return nav->names().size() == 3; }, kBound));
        EXPECT_EQ(nav->names().last(), c.route);
        NavScaffold* scaffold = nullptr;
        // A scaffold may have no bar, hence the check before its title is read. The titles are in
        // Traditional Chinese to match the language scope.
        for (NavScaffold* s : nav->window->findChildren<NavScaffold*>())
            if (s->bar() && s->bar()->titleLabel()->text() == c.title)
                scaffold = s;
        EXPECT_NE(scaffold, nullptr) << "the page under its own title";
    }
}

TEST_F(ChooseDiscountTypePageTest, EachLoadAnnouncesTheRowsItLoaded)
{
    struct Case
    {
        S::Kind kind;
        int rows;
        QString text;
    };
    const Case cases[] = {
        {S::Kind::Zh, 2, u"已加载 2 条"_s},     {S::Kind::ZhHant, 1, u"已載入 1 筆"_s},
        {S::Kind::En, 0, u"No items loaded"_s}, {S::Kind::En, 1, u"1 item loaded"_s},
        {S::Kind::En, 2, u"2 items loaded"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        LanguageScope language(c.kind);
        // Keeps the full list, because rows is cut to its first entries for this case and the next
        // case may need more of them. With 1 the server sends D1 alone.
        const JsonList all = rows;
        rows = JsonList();
        for (int i = 0; i < c.rows; ++i)
            rows.append(all.at(i));
        open();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !loadedRegions().isEmpty(); }, kBound));
        // The number in the name goes up with each load. Comparing with a list of one also demands
        // that the earlier region is gone or hidden once the second appears.
        EXPECT_EQ(loadedRegions(), QStringList{u"choose-discount-loaded-1="_s + c.text});
        nav->window->findChild<QAbstractButton*>(u"choose-discount-refresh"_s)->click();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return loadedRegions() == QStringList{u"choose-discount-loaded-2="_s + c.text}; }, kBound))
            << "a second load is a new region";
        rows = all;
    }
}

TEST_F(ChooseDiscountTypePageTest, Pictures)
{
    // An unset variable and an empty one both read as empty here, so either skips the test.
    if (qEnvironmentVariable("TESSARO_SHOTS").isEmpty())
        GTEST_SKIP() << "pictures only when TESSARO_SHOTS names a folder";
    for (const UiStyle style : {UiStyle::classic, UiStyle::modern})
        for (const S::Kind kind : {S::Kind::Zh, S::Kind::ZhHant, S::Kind::En}) {
            LookScope look(style);
            LanguageScope language(kind);
            open(QSize(1000, 760));
            EXPECT_TRUE(QTest::qWaitFor([&] { return !loadedRegions().isEmpty(); }, kBound));
            NavHarness::settle();
            // The file name ends in the numeric value of the language kind, so reordering that
            // enum would rename the pictures.
            EXPECT_TRUE(saveShot(
                nav->window->grab(),
                u"discount-picker-%1-%2"_s.arg(style == UiStyle::classic ? u"classic"_s : u"modern"_s).arg(int(kind))));
        }
}
