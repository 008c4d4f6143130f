// The managed list page's reload rules for a list that decides them itself: an add page's result
// instead of its close, an appearance that reloads only while the page allows it, an editor whose
// close reloads nothing, and a list the page brings along.

#include "core/app/app_navigator.h"
#include "core/model/json_model.h"
#include "core/ui/list/managed_list_page.h"
#include "core/ui/nav/frame_scheduler.h"
#include "support/nav_harness.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

using Row = DynamicModel;

// Two records on the first page, none after it; `loads` counts the first pages asked.
QCoro::Task<PageResult<Row>> answer(std::shared_ptr<int> loads, int page)
{
    PageResult<Row> result;
    if (page != 1)
        co_return result;
    ++*loads;
    for (const QString& id : {u"A"_s, u"B"_s})
        result.items.append(Row(JsonMap{{u"ID"_s, Json(id)}}));
    co_return result;
}

class RecordsPage : public ManagedListPage<Row>
{
public:
    explicit RecordsPage(Spec spec) : ManagedListPage(nullptr) { setup(std::move(spec)); }
};

class ManagedListPageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        nav = std::make_unique<NavHarness>(QSize(1300, 800));
        nav->setRoot(u"HomePage"_s);
    }
    void TearDown() override { nav.reset(); }

    // A list beside its editor in place, its add page pushed as a page of its own.
    RecordsPage::Spec spec()
    {
        RecordsPage::Spec s;
        s.route = u"RecordsPage"_s;
        s.title = u"Records"_s;
        s.keyPrefix = u"records"_s;
        s.fetch = [loads = loads](int page) { return answer(loads, page); };
        s.row = [](const Row& r, int, bool, std::function<void()> tap) -> QWidget* {
            auto* button = new QPushButton(r.str(u"ID"_s));
            button->setObjectName(u"row-"_s + r.str(u"ID"_s));
            QObject::connect(button, &QPushButton::clicked, button, tap);
            return button;
        };
        s.identity = [](const Row& r) { return QVariant(r.str(u"ID"_s)); };
        s.edit = [](const Row& r) -> AppPage* { return new ProbePage(u"Editor"_s + r.str(u"ID"_s), nullptr); };
        s.add = []() -> AppPage* { return new ProbePage(u"AddPage"_s, nullptr); };
        s.side = [](ManagedListSide side) { return side.list; };
        s.choose = RecordsPage::Choose::inPlace;
        s.addFallback = RecordsPage::AddFallback::push;
        s.addInPane = false;
        return s;
    }
    RecordsPage* open(RecordsPage::Spec s)
    {
        auto* page = new RecordsPage(std::move(s));
        AppNavigator::push(page);
        FrameScheduler::settle();
        return page;
    }
    AppPage* shown(const QString& name) const { return nav->window->findChild<AppPage*>(name); }
    // Opens the add page through the list's own Ctrl+N and closes it with `result`.
    void addAndClose(RecordsPage* page, const QVariant& result)
    {
        page->setFocus();
        QTest::keyClick(page, Qt::Key_N, Qt::ControlModifier);
        FrameScheduler::settle();
        ASSERT_NE(shown(u"AddPage"_s), nullptr);
        AppNavigator::pop(shown(u"AddPage"_s), result);
        FrameScheduler::settle();
    }

    std::shared_ptr<int> loads = std::make_shared<int>(0);
    std::unique_ptr<NavHarness> nav;
};

} // namespace

TEST_F(ManagedListPageTest, AnAddPageThatHandsItsResultOverReloadsNothingByItself)
{
    struct Case
    {
        const char* name;
        bool hook;
        QVariant result;
        int reloads; // after the add page closed
    };
    const Case cases[] = {
        {"the close reloads without a hook", false, QVariant(), 1},
        {"a hook hears a cancelled add", true, QVariant(), 0},
        {"a hook hears the saved record", true, QVariant(u"C"_s), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        *loads = 0;
        std::optional<QVariant> heard;
        RecordsPage::Spec s = spec();
        if (c.hook)
            s.added = [&heard](const PageResultValue& result) { heard = result; };
        RecordsPage* page = open(std::move(s));
        ASSERT_EQ(*loads, 1) << "the first appearance";
        addAndClose(page, c.result);
        EXPECT_EQ(*loads, 1 + c.reloads);
        EXPECT_EQ(heard.has_value(), c.hook);
        if (heard) {
            EXPECT_EQ(*heard, c.result);
        }
        // One add at a time still holds, and the flag dropped with the close.
        addAndClose(page, QVariant());
        EXPECT_EQ(*loads, 1 + 2 * c.reloads);
        AppNavigator::pop(page);
        FrameScheduler::settle();
    }
}

TEST_F(ManagedListPageTest, AnAppearanceReloadsOnlyWhileThePageAllowsIt)
{
    bool allowed = false;
    RecordsPage::Spec s = spec();
    s.appearAlwaysReloads = true;
    s.appearReloads = [&allowed] { return allowed; };
    s.added = [](const PageResultValue&) {};
    RecordsPage* page = open(std::move(s));
    EXPECT_EQ(*loads, 0) << "the first appearance was not allowed to load";

    addAndClose(page, QVariant());
    EXPECT_EQ(*loads, 0);
    allowed = true;
    addAndClose(page, QVariant());
    EXPECT_EQ(*loads, 1) << "the return from the add page reloads once";
}

TEST_F(ManagedListPageTest, AnEditorThatNeverReloadsLeavesTheListAloneWhenItCloses)
{
    for (const auto reload : {RecordsPage::EditorReload::onClose, RecordsPage::EditorReload::never}) {
        const bool never = reload == RecordsPage::EditorReload::never;
        SCOPED_TRACE(never ? "never" : "on close");
        *loads = 0;
        RecordsPage::Spec s = spec();
        s.editorReload = reload;
        // Only the close is looked at here: the page's return from the pane is no reload.
        bool appearing = true;
        s.appearReloads = [&appearing] { return appearing; };
        RecordsPage* page = open(std::move(s));
        ASSERT_EQ(*loads, 1);
        appearing = false;
        QTest::mouseClick(nav->window->findChild<QPushButton*>(u"row-A"_s), Qt::LeftButton);
        FrameScheduler::settle();
        ASSERT_NE(shown(u"EditorA"_s), nullptr);
        AppNavigator::pop(shown(u"EditorA"_s));
        FrameScheduler::settle();
        EXPECT_EQ(*loads, never ? 1 : 2);
        AppNavigator::pop(page);
        FrameScheduler::settle();
    }
}

TEST_F(ManagedListPageTest, AListThePageBringsIsTheOneShownAndToldOfItsItems)
{
    auto own = std::make_shared<int>(0);
    QObject keeper;
    auto* list = new PagedListController<Row>([own](int page) { return answer(own, page); });
    list->setParent(&keeper);
    int handed = 0;
    RecordsPage::Spec s = spec();
    s.controller = list;
    s.afterItems = [&handed] { ++handed; };
    RecordsPage* page = open(std::move(s));
    EXPECT_EQ(page->list(), list);
    EXPECT_EQ(*own, 1);
    EXPECT_EQ(*loads, 0) << "a page that brings its list does not fetch another";
    EXPECT_NE(nav->window->findChild<QPushButton*>(u"row-B"_s), nullptr);
    EXPECT_GE(handed, 1);
    AppNavigator::pop(page);
    FrameScheduler::settle();
}
