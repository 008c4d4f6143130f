/*
 * Drives the goods type sidebar against a loopback server and checks what the user, the owner and
 * the server each see of it. A test fills `pages` before calling open(), because the first request
 * goes out while the sidebar is being opened; the handler reads the map again at each request, so
 * pages added later are served too. open() routes the sidebar's change callback into `changes` and
 * waits until the header indicator has settled. Tests then click rows or await loadMore() and
 * refresh(), and compare titles, asked page numbers, reported ids and announcements. Those records
 * add up over a whole test, so many expected lists include the entries made by open() itself.
 */
#include "core/ui/a11y/announcer.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/text/elided_label.h"
#include "core/ui/text/ui_text.h"
#include "shared/widgets/goods_requests.h"
#include "shared/widgets/goods_type_sidebar.h"
#include "support/look_scope.h"
#include "support/loopback_fixture.h"
#include "support/nav_harness.h"
#include "support/shots.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <map>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString kCode = GoodsRequests::kGoodsTypesCode;

// The server's types, page by page; a page it does not hold is empty.
class SidebarTest : public LoopbackTest
{
protected:
    // The base fixture comes first because the handler below is registered on its server. The
    // announcer's history is reached statically and would carry over from an earlier test, while
    // the tests here compare it as a whole.
    void SetUp() override
    {
        LoopbackTest::SetUp();
        Announcer::clearHistory();
        server.on(kCode, [this](const LoopbackRequest& request) {
            JsonList rows;
            // operator[] creates an empty entry for a page nobody filled, so such a request is
            // answered successfully with no rows instead of failing.
            for (const auto& [id, name] : pages[request.param(u"PN"_s).toInt()])
                rows.append(Json(JsonMap{{u"ID"_s, Json(id)}, {u"NAME"_s, Json(name)}}));
            JsonMap envelope{{u"PN"_s, Json(request.param(u"PN"_s).toInt())}, {u"DataArr"_s, Json(rows)}};
            return LoopbackReply::ok(Json(JsonMap{{u"PageData"_s, Json(envelope)}}));
        });
        nav = std::make_unique<NavHarness>(QSize(900, 700));
        root = nav->setRoot(u"GoodsListPage"_s);
        // The layout installs itself on the root page; open() depends on it when it calls
        // root->layout()->addWidget().
        new QVBoxLayout(root);
    }
    void TearDown() override
    {
        nav.reset();
        LoopbackTest::TearDown();
    }

    // Builds the sidebar in the root page and waits for its first answer.
    GoodsTypeSidebar* open(GoodsTypeSidebar::Options options, bool expectAnswer = true)
    {
        // Replaces any callback the caller put into the options. `changes` is not cleared here, so
        // a test that opens several sidebars collects the reports of all of them.
        options.onChanged = [this](const QString& id) { changes.append(id); };
        // Allows repeated calls within a test: the previous sidebar goes first, so that lookups by
        // object name concern the new one. On the first call the pointer is null and the delete
        // does nothing.
        delete sidebar;
        // Counted before construction, so the check below proves that opening costs exactly one
        // request, however many earlier sidebars have made.
        const qsizetype before = server.requestsFor(kCode).size();
        sidebar = new GoodsTypeSidebar(options, root);
        root->layout()->addWidget(sidebar);
        sidebar->show();
        if (expectAnswer) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return idle(); }, 5000));
            EXPECT_EQ(server.requestsFor(kCode).size(), before + 1);
        }
        return sidebar;
    }
    // A failed load counts as settled as well; otherwise open() would run into its 5 second
    // timeout in the tests that provoke a failure.
    bool idle() const
    {
        const RefreshIndicator h = sidebar->refreshController()->header();
        return h == RefreshIndicator::processed || h == RefreshIndicator::failed;
    }
    // The titles of the rows, all-types row first.
    QStringList titles() const
    {
        QStringList out;
        for (QAbstractButton* row : sidebar->findChildren<QAbstractButton*>()) {
            // The refresh and manage buttons are abstract buttons too, so rows are told apart by
            // object name. The order is that of the child tree, not of the positions on screen.
            if (row->objectName() == u"GoodsTypeSidebar.all" || row->objectName().startsWith(u"GoodsTypeSidebar.row."))
                out << row->text();
        }
        return out;
    }
    // Gives null when there is no such button; the tests use that to tell an entry that was never
    // built from one that is merely hidden.
    QAbstractButton* row(const QString& name) const { return sidebar->findChild<QAbstractButton*>(name); }
    QAbstractButton* manage() const { return sidebar->findChild<QAbstractButton*>(u"GoodsTypeSidebar.manage"_s); }
    QAbstractButton* refreshButton() const
    {
        return sidebar->findChild<QAbstractButton*>(u"GoodsTypeSidebar.refresh"_s);
    }
    QList<int> pagesAsked() const
    {
        QList<int> out;
        for (const LoopbackRequest& r : server.requestsFor(kCode))
            out << r.param(u"PN"_s).toInt();
        return out;
    }

    // Page number to the (ID, NAME) pairs on that page, counted from 1 as the sidebar asks for
    // them.
    std::map<int, QList<std::pair<QString, QString>>> pages;
    std::unique_ptr<NavHarness> nav;
    ProbePage* root = nullptr;
    // Guarded, so it turns null when the sidebar is destroyed by a test or along with its parent,
    // and the delete in open() cannot hit a dead object.
    QPointer<GoodsTypeSidebar> sidebar;
    // Ids in the order the sidebar reported them; an empty string stands for all types.
    QStringList changes;
};

} // namespace

TEST_F(SidebarTest, CompanyWithoutTypesStillShowsAllTypesAndManage)
{
    open({.showManage = true});
    EXPECT_NE(refreshButton(), nullptr);
    EXPECT_EQ(titles(), QStringList{u"全部分类"_s});
    EXPECT_TRUE(row(u"GoodsTypeSidebar.all"_s)->isChecked());
    ASSERT_NE(manage(), nullptr);
    EXPECT_TRUE(QTest::qWaitFor([this] { return manage()->isVisible(); }, 5000));
    EXPECT_EQ(changes, QStringList{QString()}) << "all types, reported once";
    // An empty first page is a complete answer: the sidebar does not go on to ask for page 2.
    EXPECT_EQ(pagesAsked(), QList<int>{1});
}

TEST_F(SidebarTest, ManageEntryOnlyWhenAskedFor)
{
    pages[1] = {{u"T1"_s, u"饮料"_s}};
    open({.showManage = false});
    EXPECT_EQ(titles(), (QStringList{u"全部分类"_s, u"饮料"_s}));
    EXPECT_EQ(manage(), nullptr);
}

TEST_F(SidebarTest, FailedFirstLoadShowsOnlyTheRefreshButton)
{
    struct Case
    {
        bool showErrors;
        QString message;
    };
    // The two messages differ because the history of shown messages is not cleared between the
    // cases: with one shared text, the second case would find the entry left by the first.
    for (const Case& c : {Case{true, u"分类加载失败-显示"_s}, Case{false, u"分类加载失败-不显示"_s}}) {
        SCOPED_TRACE(c.showErrors);
        pages[1] = {{u"T1"_s, u"饮料"_s}};
        // The retry at the end of the previous case reported a selection, which would break the
        // check that a failed load reports nothing.
        changes.clear();
        // Queued before open(), since the first load starts there. It replaces a single answer, so
        // the retry below reaches the regular handler and gets page 1.
        server.once(kCode, LoopbackReply::fail(c.message));
        open({.showManage = true, .showErrors = c.showErrors});
        EXPECT_EQ(sidebar->refreshController()->header(), RefreshIndicator::failed);
        EXPECT_NE(refreshButton(), nullptr);
        EXPECT_TRUE(titles().isEmpty());
        EXPECT_EQ(manage(), nullptr);
        EXPECT_TRUE(changes.isEmpty()) << "the owner hears nothing";
        EXPECT_EQ(Hud::history().contains(c.message), c.showErrors);

        QTest::mouseClick(refreshButton(), Qt::LeftButton);
        // Two titles: the all-types row and the one type on page 1.
        EXPECT_TRUE(QTest::qWaitFor([this] { return titles().size() == 2; }, 5000)) << "pressing it retries";
        EXPECT_EQ(changes, QStringList{QString()});
        EXPECT_NE(manage(), nullptr);
    }
}

TEST_F(SidebarTest, PickingATypeAndRefreshingAgain)
{
    pages[1] = {{u"T1"_s, u"饮料"_s}, {u"T2"_s, u"零食"_s}};
    open({});
    QTest::mouseClick(row(u"GoodsTypeSidebar.row.T2"_s), Qt::LeftButton);
    // The first entry is the empty id reported when the list loaded, so the click makes it two.
    EXPECT_TRUE(QTest::qWaitFor([this] { return changes.size() == 2; }, 5000));
    EXPECT_EQ(changes.last(), u"T2"_s);
    EXPECT_TRUE(row(u"GoodsTypeSidebar.row.T2"_s)->isChecked());
    EXPECT_FALSE(row(u"GoodsTypeSidebar.all"_s)->isChecked());

    QTest::mouseClick(row(u"GoodsTypeSidebar.row.T2"_s), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([this] { return changes.size() == 3; }, 5000));
    EXPECT_EQ(changes.last(), u"T2"_s) << "a tap on the chosen row reports it again";
    EXPECT_TRUE(row(u"GoodsTypeSidebar.row.T2"_s)->isChecked());

    // A refresh drops the choice of T2: the all-types row is checked again and the owner is told
    // so with an empty id. The rows are looked up by name again afterwards, so the test does not
    // care whether a refresh keeps or rebuilds them.
    QTest::mouseClick(refreshButton(), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([this] { return changes.size() == 4; }, 5000));
    EXPECT_EQ(changes.last(), QString());
    EXPECT_TRUE(row(u"GoodsTypeSidebar.all"_s)->isChecked());
    EXPECT_FALSE(row(u"GoodsTypeSidebar.row.T2"_s)->isChecked());

    QTest::mouseClick(row(u"GoodsTypeSidebar.all"_s), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([this] { return changes.size() == 5; }, 5000));
    EXPECT_EQ(changes.last(), QString()) << "the all-types row reports the empty text";
}

// An empty page appends nothing and is asked for again next time, so a page the server gains
// later is not skipped; each step announces the loaded count.
TEST_F(SidebarTest, LoadMorePastTheEndAsksForTheSamePageAgain)
{
    pages[1] = {{u"T1"_s, u"饮料"_s}, {u"T2"_s, u"零食"_s}};
    pages[2] = {{u"T3"_s, u"日用"_s}};
    open({});
    PullRefreshController* indicator = sidebar->refreshController();

    awaitTask(sidebar->loadMore());
    EXPECT_EQ(titles(), (QStringList{u"全部分类"_s, u"饮料"_s, u"零食"_s, u"日用"_s}));
    EXPECT_EQ(indicator->footer(), RefreshIndicator::processed);

    // Page 3 is still empty. Both rounds ask for it, keep the four titles and leave the footer at
    // noMore, which must not block the next attempt.
    for (int i = 0; i < 2; ++i) {
        awaitTask(sidebar->loadMore());
        EXPECT_EQ(titles().size(), 4);
        EXPECT_EQ(indicator->footer(), RefreshIndicator::noMore);
    }
    pages[3] = {{u"T4"_s, u"文具"_s}};
    awaitTask(sidebar->loadMore());
    EXPECT_EQ(titles().last(), u"文具"_s);
    // Page 1 comes from open(), page 2 from the first loadMore(), then page 3 twice while empty
    // and once after it was filled.
    EXPECT_EQ(pagesAsked(), (QList<int>{1, 2, 3, 3, 3}));
    // One announcement for each of the four loadMore() calls and none for open(). The count leaves
    // out the all-types row: 2 + 1 = 3 types, then 4 once page 3 has its row.
    EXPECT_EQ(Announcer::history(),
              (QStringList{u"已加载 3 条"_s, u"已加载 3 条"_s, u"已加载 3 条"_s, u"已加载 4 条"_s}));
    EXPECT_EQ(changes, QStringList{QString()}) << "loading more changes no selection";

    // A refresh starts from page 1 again; the next load asks for page 2.
    awaitTask(sidebar->refresh());
    awaitTask(sidebar->loadMore());
    // Skips the five requests checked above, leaving the refresh and the load after it.
    EXPECT_EQ(pagesAsked().mid(5), (QList<int>{1, 2}));
}

TEST_F(SidebarTest, FailedLoadMoreKeepsThePage)
{
    pages[1] = {{u"T1"_s, u"饮料"_s}};
    pages[2] = {{u"T2"_s, u"零食"_s}};
    open({.showErrors = true});
    // Queued only after open() has had its answer, so the failure falls on page 2 and shows in the
    // footer instead of the header.
    server.once(kCode, LoopbackReply::fail(u"第二页失败"_s));
    awaitTask(sidebar->loadMore());
    EXPECT_EQ(sidebar->refreshController()->footer(), RefreshIndicator::failed);
    EXPECT_EQ(titles().size(), 2);
    EXPECT_EQ(Hud::history().last(), u"第二页失败"_s);
    EXPECT_TRUE(Announcer::history().isEmpty()) << "a failure announces no count";
    awaitTask(sidebar->loadMore());
    // The failed page counts as not loaded: the second attempt asks for page 2 again rather than
    // going on to page 3.
    EXPECT_EQ(pagesAsked(), (QList<int>{1, 2, 2}));
    EXPECT_EQ(titles().last(), u"零食"_s);
}

TEST_F(SidebarTest, AnswerAfterTheSidebarIsGoneChangesNothing)
{
    pages[1] = {{u"T1"_s, u"饮料"_s}};
    // Does not wait, so the request is still unanswered when the sidebar is deleted.
    open({}, false);
    // Gone before the event loop could deliver the answer.
    delete sidebar;
    ASSERT_TRUE(QTest::qWaitFor([this] { return server.requestsFor(kCode).size() == 1; }, 5000));
    // A later call answered later still: by its end the sidebar's answer has come in.
    server.once(kCode, LoopbackReply::ok(Json(JsonMap{{u"DataArr"_s, Json(JsonList{})}})).after(300));
    awaitTask(GoodsRequests::goodsTypes(1));
    // One request from the deleted sidebar and one from the direct call, which shows that the
    // sidebar's request really reached the server.
    EXPECT_EQ(server.requestsFor(kCode).size(), 2);
    // Not even the initial all-types report may arrive, as the callback would be reaching an owner
    // on behalf of a widget that is gone.
    EXPECT_TRUE(changes.isEmpty());
}

// The manage entry is an icon while the sidebar is narrower than 192 times the text scale, and
// always text in the horizontal bar.
TEST_F(SidebarTest, ManageEntryIconOrText)
{
    struct Case
    {
        GoodsTypeSidebar::Axis axis;
        double width;
        double scale;
        bool icon;
    };
    // The limit is 192 times the scale, itself excluded: at 1.0 a width of 192 already gives text,
    // while at 1.1 the limit is 211.2 and a width of 200 falls back to the icon.
    const Case cases[] = {
        {GoodsTypeSidebar::Axis::vertical, 100, 1.0, true},    {GoodsTypeSidebar::Axis::vertical, 200, 1.0, false},
        {GoodsTypeSidebar::Axis::vertical, 200, 1.1, true},    {GoodsTypeSidebar::Axis::vertical, 192, 1.0, false},
        {GoodsTypeSidebar::Axis::horizontal, 100, 1.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " at " << c.scale);
        // Set before open(), so the sidebar is built at this scale, and put back at the end of the
        // round because the setting is global.
        UiText::setScale(c.scale);
        open({.showManage = true, .width = c.width, .axis = c.axis});
        ASSERT_NE(manage(), nullptr);
        ASSERT_TRUE(QTest::qWaitFor([this] { return manage()->isVisible(); }, 5000));
        EXPECT_EQ(manage()->text().isEmpty(), c.icon);
        EXPECT_EQ(!manage()->icon().isNull(), c.icon);
        EXPECT_EQ(manage()->text(), c.icon ? QString() : u"管理分类"_s);
        // An icon has no text for a screen reader to read, so the title moves into the accessible
        // name; with visible text the name stays empty.
        EXPECT_EQ(manage()->accessibleName(), c.icon ? u"管理分类"_s : QString());
        EXPECT_GE(manage()->height(), 48);
        if (c.icon) {
            EXPECT_GE(manage()->width(), 48);
            // For the 100 wide column this leaves 84, so the button has to be between 48 and 84
            // wide.
            EXPECT_LE(manage()->width(), int(c.width) - 16) << "inside the sidebar and its inset";
        }
        UiText::setScale(1.0);
    }
}

TEST_F(SidebarTest, BarHeightFollowsTheTextScale)
{
    // The bar does not grow in proportion to the text: 56 at 1.0 would make 84 at 1.5, but 68 is
    // expected there and 84 only at 2.0. The refresh button keeps its 48 by 48 throughout.
    const std::pair<double, int> cases[] = {{1.0, 56}, {1.5, 68}, {2.0, 84}};
    for (const auto& [scale, height] : cases) {
        UiText::setScale(scale);
        open({.axis = GoodsTypeSidebar::Axis::horizontal});
        EXPECT_EQ(sidebar->height(), height) << scale;
        EXPECT_EQ(refreshButton()->size(), QSize(48, 48));
        UiText::setScale(1.0);
    }
    open({.width = 160});
    EXPECT_EQ(sidebar->width(), 160);
}

TEST_F(SidebarTest, ManageOpensTheTypeManagement)
{
    open({.showManage = true});
    QTest::mouseClick(manage(), Qt::LeftButton);
    NavHarness::settle();
    // The root page and the one pushed on top of it.
    EXPECT_EQ(nav->names().size(), 2);
    EXPECT_EQ(nav->names().last(), u"GoodsTypePage"_s);
}

TEST_F(SidebarTest, RowTitlesFollowTheLanguage)
{
    pages[1] = {{u"T1"_s, u"饮料"_s}};
    // Wide enough for the manage entry to show text; below 192 it would be an icon and its text()
    // empty.
    open({.showManage = true, .width = 240});
    const std::pair<S::Kind, QStringList> cases[] = {
        {S::Kind::ZhHant, {u"全部分類"_s, u"管理分類"_s, u"重新整理"_s}},
        {S::Kind::En, {u"All categories"_s, u"Manage categories"_s, u"Refresh"_s}},
        {S::Kind::Zh, {u"全部分类"_s, u"管理分类"_s, u"刷新"_s}},
    };
    for (const auto& [language, texts] : cases) {
        LanguageScope scope(language);
        QEvent change(QEvent::LanguageChange);
        // Delivered directly to the open sidebar, so it has to retitle its existing content before
        // the checks below, without a new load. The type name comes from the server and stays the
        // same in every language.
        QApplication::sendEvent(sidebar, &change);
        EXPECT_EQ(titles(), (QStringList{texts.at(0), u"饮料"_s}));
        EXPECT_EQ(manage()->text(), texts.at(1));
        EXPECT_EQ(refreshButton()->toolTip(), texts.at(2));
    }
}

// A type that is not chosen reads in the body colour; only the chosen one is marked.
// "All categories" is one word wider than a 100-wide column can hold: it breaks inside the word
// rather than being cut at the column's edge.
TEST_F(SidebarTest, ALongTitleWrapsInsideTheColumn)
{
    LanguageScope english(S::Kind::En);
    pages[1] = {{u"T1"_s, u"Householdessentials"_s}};
    open({.showManage = true, .width = 100});
    sidebar->resize(100, 400);
    // Lets the pending layout work run; the geometry read below would otherwise still be that of
    // the size before the resize.
    QApplication::processEvents();
    for (QAbstractButton* row : sidebar->findChildren<QAbstractButton*>()) {
        auto* title = row->findChild<QLabel*>(u"goodsTypeTitle"_s);
        // Buttons without a title label have nothing to wrap.
        if (!title)
            continue;
        SCOPED_TRACE(title->text().toStdString());
        // A label's geometry is relative to its row, so it is moved by the row's offset to be
        // compared with the sidebar's width.
        const QRect shown = title->geometry().translated(row->mapTo(sidebar.data(), QPoint(0, 0)));
        EXPECT_LE(shown.right(), sidebar->width());
        auto* lines = qobject_cast<ElidedLabel*>(title);
        ASSERT_NE(lines, nullptr);
        EXPECT_FALSE(lines->isElided());
        // Measures each line as the label breaks it at its present width, which catches a line
        // that is cut at the edge even though the label does not count as elided.
        for (const QString& line : lines->shownLines(title->width()))
            EXPECT_LE(QFontMetrics(title->font()).horizontalAdvance(line), title->width()) << line.toStdString();
        // Every line inside its row, none above or below it.
        EXPECT_TRUE(QTest::qWaitFor([&] { return title->height() >= title->heightForWidth(title->width()); }, 2000))
            << title->height() << " < " << title->heightForWidth(title->width());
        EXPECT_TRUE(row->rect().contains(title->geometry()));
    }
}

TEST_F(SidebarTest, TypeTitlesAreDrawnInTheBodyColour)
{
    pages[1] = {{u"T1"_s, u"饮料"_s}};
    for (UiStyle style : {UiStyle::classic, UiStyle::modern}) {
        LookScope look(style);
        open({.showManage = true, .width = 100});
        sidebar->resize(100, 400);
        QLabel* title = nullptr;
        // T1 is not the chosen row here, as a fresh load selects all types.
        for (QAbstractButton* row : sidebar->findChildren<QAbstractButton*>())
            if (row->objectName() == u"GoodsTypeSidebar.row.T1")
                title = row->findChild<QLabel*>(u"goodsTypeTitle"_s);
        ASSERT_NE(title, nullptr);
        const QColor body = AppTheme::of(sidebar.data()).scheme.onSurface;
        // Compared by name, which holds red, green and blue but not alpha.
        EXPECT_EQ(title->palette().color(title->foregroundRole()).name(), body.name());
        const QImage shot = title->grab().toImage();
        int bodyInk = 0, primaryInk = 0;
        const QColor primary = AppTheme::of(sidebar.data()).scheme.primary;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) {
                const QColor px = shot.pixelColor(x, y);
                // Only exact matches count. Smoothed glyph edges are blends and match neither
                // colour, so some body pixels are enough, whereas a single primary pixel fails the
                // test.
                bodyInk += px == body;
                primaryInk += px == primary;
            }
        EXPECT_GT(bodyInk, 0);
        EXPECT_EQ(primaryInk, 0);
    }
}

// Saves one picture for each combination of 2 looks, 3 languages and 2 axes, 12 in all. The file
// name carries all three parts, so no picture overwrites another.
TEST_F(SidebarTest, Shots)
{
    pages[1] = {{u"T1"_s, u"饮料"_s}, {u"T2"_s, u"休闲零食"_s}, {u"T3"_s, u"日用百货"_s}};
    for (UiStyle style : {UiStyle::classic, UiStyle::modern}) {
        LookScope look(style);
        for (S::Kind language : {S::Kind::Zh, S::Kind::ZhHant, S::Kind::En}) {
            LanguageScope scope(language);
            for (auto axis : {GoodsTypeSidebar::Axis::vertical, GoodsTypeSidebar::Axis::horizontal}) {
                open({.showManage = true, .width = 100, .axis = axis});
                EXPECT_EQ(titles().size(), 4);
                if (axis == GoodsTypeSidebar::Axis::vertical)
                    sidebar->resize(100, 400);
                else
                    sidebar->resize(600, sidebar->height());
                saveShot(sidebar->grab(),
                         u"sidebar_%1_%2_%3"_s.arg(lookName(style))
                             .arg(int(language))
                             .arg(axis == GoodsTypeSidebar::Axis::vertical ? u"v"_s : u"h"_s));
            }
        }
    }
}
