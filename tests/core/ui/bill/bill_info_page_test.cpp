// The bill page against the loopback server: the opener's refusals, the load and its checks, which
// actions a bill offers, the void and reprint with their guards, and the sections' texts.
#include "core/app/app_navigator.h"
#include "core/l10n/s.h"
#include "core/model/j.h"
#include "core/net/answer_parse.h"
#include "core/session/purview.h"
#include "core/session/session.h"
#include "core/ui/a11y/a11y.h"
#include "core/ui/bill/bill_goods_line.h"
#include "core/ui/bill/bill_info_navigation.h"
#include "core/ui/bill/bill_info_page.h"
#include "core/ui/bill/bill_info_photos.h"
#include "core/ui/bill/bill_info_sections.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/list/lazy_row_block.h"
#include "core/ui/nav/frame_scheduler.h"
#include "core/ui/text/elided_label.h"
#include "core/ui/text/ui_text.h"
#include "core/utils/detached_task.h"
#include "core/utils/fmt.h"
#include "support/frame_probe.h"
#include "support/look_scope.h"
#include "support/loopback_fixture.h"
#include "support/nav_harness.h"
#include "support/shots.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QHelpEvent>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QStackedWidget>
#include <QTest>
#include <QToolTip>
#include <QWheelEvent>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// Signs a shop user in by handing a built login straight to the session, with no request to the
// loopback server. SetUp passes true; the permission test calls it again with false before it
// loads a permission list. Other tests sign in as admin and load no such list.
void signIn(bool admin)
{
    JsonMap m;
    m.insert(u"UserID"_s, u"u-7"_s);
    m.insert(u"UserName"_s, u"李收银"_s);
    m.insert(u"CompanyID"_s, u"c-77"_s);
    m.insert(u"ShopID"_s, u"12"_s);
    m.insert(u"ShopName"_s, u"一号店"_s);
    m.insert(u"TradeType"_s, u"2"_s);
    m.insert(u"IsAdmin"_s, admin);
    Session::instance().beginLogin(LoginModel(m), u"3b241101-e2bb-4255-8caf-4136c566a962"_s);
}

// The smallest bill the tests start from: no goods, member, remark or photos, so each test inserts
// the keys it is about. The type is a Json value, not an int, so that a case can pass "2.5", "-1"
// or an empty string as the server might send it. The default id matches the one open() asks for.
JsonMap saleBill(const QString& id = u"B7"_s, Json type = 1)
{
    return JsonMap{{u"BILLID"_s, id},
                   {u"BILLNO"_s, u"XS001"_s},
                   {u"BILLTYPE"_s, type},
                   {u"BILLTYPENAME"_s, u"商品消费"_s},
                   {u"PAYTYPENAME"_s, u"现金"_s},
                   {u"PAYMONEY"_s, 8.0},
                   {u"USERNAME"_s, u"管理员"_s},
                   {u"ISCANCEL"_s, false}};
}

// One label and value pair as the bill shows it, whether it came from two label widgets or from a
// goods line that paints its text. The strings are copies, so a Line stays usable after its
// widgets are deleted.
struct Line
{
    QString label, value;
    bool struck = false;
};

// Gathers the pairs from two sources one after the other: first the label widgets, then the
// painted goods lines. The result is therefore not in screen order. The search covers descendants,
// not the root itself.
QList<Line> linesIn(const QWidget* root)
{
    QList<Line> out;
    for (const QWidget* w : root->findChildren<QWidget*>(u"bill-line"_s)) {
        // Both labels are used without a null check, so a widget named bill-line has to hold a
        // label child and a value child under exactly these names.
        const auto* l = w->findChild<QLabel*>(u"bill-line-label"_s);
        const auto* v = w->findChild<QLabel*>(u"bill-line-value"_s);
        out.append({l->text(), v->text(), v->font().strikeOut()});
    }
    // A goods line paints its pairs: it answers the same questions for each.
    for (const auto* goods : root->findChildren<BillGoodsLine*>())
        for (const BillGoodsLine::Pair& p : goods->pairs())
            out.append({p.label, p.value, p.struck});
    return out;
}

// Returns the first match. With several goods lines the same caption, such as the unit price,
// occurs once a line, and this gives the earliest one in the order linesIn collected them.
std::optional<Line> lineNamed(const QList<Line>& lines, const QString& label)
{
    for (const Line& l : lines)
        if (l.label == label)
            return l;
    return std::nullopt;
}

// Reads the titles from the dynamic property the sections carry, in list order. A section without
// the property would give an empty string here rather than being skipped.
QStringList sectionKeys(const QList<QWidget*>& sections)
{
    QStringList keys;
    for (const QWidget* s : sections)
        keys << s->property("billSectionTitle").toString();
    return keys;
}

// Drives the page through the real opener, navigator and dialogs. A test calls serve() first, then
// open(), which leaves the opener's task in the fixture; that task is ended either by close(),
// when nothing was voided, or by awaiting it in the test, when a void closes the page. A test that
// makes its own page the root uses waitLoaded(page) and leaves the task empty.
class BillInfoPageTest : public LoopbackTest
{
protected:
    void SetUp() override
    {
        LoopbackTest::SetUp();
        signIn(true);
        // What this test showed, apart from what earlier tests left in the message history.
        Hud::setTextLocalizer([this](const QString& text) {
            // The hook records each text and returns it unchanged, so what is shown stays the same
            // and tests can search for the exact message.
            hud << text;
            return text;
        });
        nav = std::make_unique<NavHarness>(QSize(1280, 900));
        root = nav->setRoot(u"ReportPage"_s);
    }
    // The localizer captures this fixture, so it is cleared before the fixture goes away. The
    // navigation harness goes next, and the base fixture is torn down last, so the pages are gone
    // before it.
    void TearDown() override
    {
        Hud::dismiss();
        Hud::setTextLocalizer({});
        nav.reset();
        LoopbackTest::TearDown();
    }

    // Every load answers with the bill as it stands now, so a void shows on the next load.
    void serve(JsonMap obj)
    {
        current = obj;
        // The handler captures the fixture and reads the bill when a request arrives, not when it
        // is registered. A change to the current bill after this call is what the next load
        // returns.
        server.on(BillInfoPage::kLoadCode, [this](const LoopbackRequest&) {
            JsonMap data;
            data.insert(u"obj"_s, current);
            return LoopbackReply::ok(data);
        });
    }
    void serveVoids()
    {
        // These are the codes voidCodeFor gives for the entry types 0, 1 and 2, so any of them
        // marks the current bill voided. The answer itself carries no data; the change is seen
        // through the next load.
        for (const QString& code : {u"210020534_v1"_s, u"210020151_v1"_s, u"210020814_v1"_s})
            server.on(code, [this](const LoopbackRequest&) {
                current.insert(u"ISCANCEL"_s, true);
                return LoopbackReply::ok(JsonMap());
            });
    }

    // Opens the bill from the root page and waits for its first load to end.
    BillInfoPage* open(int entry, const QString& id = u"B7"_s)
    {
        // The opener's coroutine ends only when the dialog closes, so its task is kept in the
        // fixture meanwhile. In a loop, close() must run before the next open(), because emplace
        // replaces the task held here.
        task.emplace(openBillInfo(root, id, entry, [this] { ++changed; }));
        NavHarness::settle();
        return waitLoaded();
    }
    // Without an argument it looks for the page in the window, which suits a page the opener
    // creates; with one it waits for that page, which suits a page set as root. It may return null
    // after the time runs out: an ASSERT cannot be used in a function that returns a value, so
    // callers check the pointer.
    BillInfoPage* waitLoaded(BillInfoPage* given = nullptr)
    {
        BillInfoPage* page = given;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                // The search is repeated at each poll, since the opener may not have put the page
                // into the window on the first ones.
                if (!given)
                    page = nav->window->findChild<BillInfoPage*>();
                // Not loading is also true of a page that has not begun to load, so the generation
                // must have passed 0 as well. Together they mean that a load was started and has
                // ended, with a bill or with an error.
                return page && page->loadGeneration() > 0 && !page->loading();
            },
            5000));
        NavHarness::settle();
        return page;
    }
    // Dismisses the dialog and lets the opener finish: nothing comes back.
    void close(BillInfoPage* page)
    {
        // Popping without a result is what makes the opener's task end with no value. A void ends
        // it with true instead, so a test that voids through the opener awaits the task itself and
        // does not call this.
        AppNavigator::pop(page);
        NavHarness::settle();
        EXPECT_FALSE(awaitTask(std::move(*task)).has_value());
        task.reset();
    }
    // Returns the first visible widget of that name, or null. Hidden ones are passed over because
    // several pages can be in the window at once, and null is how tests prove that a button or a
    // section is not offered.
    template <typename T = QWidget> T* find(const QString& name) const
    {
        for (T* w : nav->window->findChildren<T*>(name))
            if (w->isVisible())
                return w;
        return nullptr;
    }
    // The ASSERT ends this helper only, not the test that called it; the test goes on with the
    // failure recorded. Settling afterwards lets the page or dialog react before the next check.
    void click(const QString& name)
    {
        auto* b = find<QAbstractButton>(name);
        ASSERT_NE(b, nullptr) << name.toStdString();
        QTest::mouseClick(b, Qt::LeftButton);
        NavHarness::settle();
    }
    bool waitDialog() const
    {
        // The question opens from a coroutine, so it may not be there right after the click. A
        // visible confirm button is taken as the sign that it is ready.
        return QTest::qWaitFor([&] { return find<QAbstractButton>(u"dialogConfirm"_s) != nullptr; }, 5000);
    }
    // Gives an empty string when no dialog is open, so a comparison fails with a readable message
    // instead of following a null pointer.
    QString dialogMessage() const
    {
        const auto* l = find<QLabel>(u"dialogMessage"_s);
        return l ? l->text() : QString();
    }

    std::unique_ptr<NavHarness> nav;
    // The page the opener is called from. It is not deleted here, and the tests that set another
    // root do not use it afterwards.
    ProbePage* root = nullptr;
    // The bill that both kinds of handler share: loads return it and voids change it.
    JsonMap current;
    // Counts the calls of the opener's callback, by which the calling page learns that it should
    // reload.
    int changed = 0;
    // The outer optional tells whether an opened dialog is still waited for. The inner one is the
    // opener's result: no value when the dialog was dismissed or refused, true after a void.
    std::optional<QCoro::Task<std::optional<bool>>> task;
    QStringList hud;
};

} // namespace

TEST_F(BillInfoPageTest, TheOpenerAsksForTheTrimmedIdWithTheEntryType)
{
    // The bill served is B7 without blanks. If the page compared the answer with the untrimmed id,
    // the load would end in the mismatch message and the last check would find no bill.
    serve(saleBill());
    BillInfoPage* page = open(0, u"  B7 "_s);
    ASSERT_NE(page, nullptr);
    const auto requests = server.requestsFor(BillInfoPage::kLoadCode);
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].param(u"BillID"_s), u"B7"_s);
    EXPECT_EQ(requests[0].param(u"Type"_s), u"0"_s);
    EXPECT_TRUE(page->bill().has_value());
}

TEST_F(BillInfoPageTest, TheOpenerRefusesABlankIdOrAnUnknownEntryTypeAndShowsNothing)
{
    serve(saleBill());
    const struct
    {
        // Blank and null ids come with valid entry types, and the entry types 3 and -1, just
        // outside the range 0 to 2, come with a valid id. So each case can be refused for one
        // reason only.
        QString id;
        int entry;
    } cases[] = {{u"   "_s, 0}, {QString(), 1}, {u"B7"_s, 3}, {u"B7"_s, -1}};
    for (const auto& c : cases) {
        // A refusal opens no page, so the task ends by itself and can be awaited at once, without
        // the open() and close() pair.
        const std::optional<bool> result = awaitTask(openBillInfo(root, c.id, c.entry, [this] { ++changed; }));
        NavHarness::settle();
        EXPECT_FALSE(result.has_value()) << c.id.toStdString() << " " << c.entry;
        EXPECT_EQ(nav->names(), QStringList{u"ReportPage"_s});
    }
    EXPECT_TRUE(server.requestsFor(BillInfoPage::kLoadCode).isEmpty());
    EXPECT_EQ(changed, 0);
}

TEST_F(BillInfoPageTest, AFailedLoadShowsItsMessageWithRetryAndNoActions)
{
    const struct
    {
        const char* name;
        // Each case registers its own answer for the same load code, which takes the place of the
        // previous case's one. It has to run before open(), because the page loads as soon as it
        // appears.
        std::function<void(LoopbackServer&)> answer;
        QString message;
    } cases[] = {
        {"empty obj",
         [](LoopbackServer& s) {
             // The request succeeds but the bill object is empty, so the refusal comes from the
             // page's own check and not from the server.
             s.on(BillInfoPage::kLoadCode, [](const LoopbackRequest&) {
                 return LoopbackReply::ok(JsonMap{{u"obj"_s, JsonMap()}});
             });
         },
         u"未找到单据信息，请重试。"_s},
        {"another bill",
         [](LoopbackServer& s) {
             // The page asks for B7 and receives B8. A complete bill with another id must not be
             // shown as the one asked for.
             s.on(BillInfoPage::kLoadCode, [](const LoopbackRequest&) {
                 return LoopbackReply::ok(JsonMap{{u"obj"_s, saleBill(u"B8"_s)}});
             });
         },
         u"返回的单据编号与请求不符。"_s},
        {"server refusal",
         [](LoopbackServer& s) {
             s.on(BillInfoPage::kLoadCode,
                  [](const LoopbackRequest&) { return LoopbackReply::fail(u"单据服务繁忙"_s); });
         },
         u"单据服务繁忙"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.answer(server);
        BillInfoPage* page = open(0);
        ASSERT_NE(page, nullptr);
        const auto* text = find<QLabel>(u"bill-failure-text"_s);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->text(), c.message);
        EXPECT_NE(find<QAbstractButton>(u"bill-retry"_s), nullptr);
        // The message appears both in the page, next to the retry button, and in the passing
        // notice.
        EXPECT_TRUE(hud.contains(c.message));
        EXPECT_EQ(find(u"bill-actions"_s), nullptr);
        close(page);
    }
}

// A remark or a commission note of 10 MB from the server: the page lays out only what it shows,
// so opening and painting it cost no long frame, and the text shown ends in an ellipsis.
TEST_F(BillInfoPageTest, ATenMegabyteServerTextCostsNoLongFrame)
{
    // That is 10,485,760 characters, about 20 MB in memory, since a QString holds two bytes for
    // each.
    const QString huge(10 * 1024 * 1024, u'备');
    const struct
    {
        const char* key;
        const char* label; // the label that shows it
    } cases[] = {{"REMARK", "bill-remark"}, {"COMMISSIONREMARK", "bill-line-value"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        JsonMap bill = saleBill();
        bill.insert(QString::fromLatin1(c.key), huge);
        serve(bill);
        BillInfoPage* page = open(0);
        ASSERT_NE(page, nullptr);
        // The probe starts once the bill is loaded, so the limit of 50 ms applies to the three
        // repaints that follow. Settling between them gives each repaint its own pass through the
        // event loop.
        FrameProbe probe;
        for (int i = 0; i < 3; ++i) {
            nav->window->repaint();
            NavHarness::settle();
        }
        EXPECT_LE(probe.largestGapMs(), 50);
        // Many labels share the name of a value label, so the right one is found by its text.
        // text() still gives the full string, while shownLines gives the cut lines, which is where
        // the ellipsis is.
        ElidedLabel* shown = nullptr;
        for (auto* l : nav->window->findChildren<ElidedLabel*>(QString::fromLatin1(c.label)))
            if (l->text() == huge)
                shown = l;
        ASSERT_NE(shown, nullptr);
        EXPECT_TRUE(shown->isVisible());
        const QStringList lines = shown->shownLines(shown->contentsRect().width());
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_TRUE(lines.last().endsWith(u"\u2026"_s));
        close(page);
    }
}

// A bill of thousands of lines is line widgets only near the view: one a line hung the page.
TEST_F(BillInfoPageTest, ThousandsOfLinesAreAFewWidgets)
{
    // Each line is paid 2, so 5,000 lines must total 10000.00 although most of them have no
    // widget. The bound of 400 leaves room for the screens near the view without tying the test to
    // an exact number.
    JsonMap bill = saleBill();
    JsonList goods;
    for (int i = 0; i < 5'000; ++i)
        goods.append(JsonMap{{u"GOODSNAME"_s, u"商品 %1"_s.arg(i)},
                             {u"GOODSID"_s, u"G%1"_s.arg(i)},
                             {u"PRICE"_s, 2},
                             {u"PAYPRICE"_s, 2},
                             {u"QTY"_s, 1}});
    bill.insert(u"GoodsList"_s, goods);
    serve(bill);
    BillInfoPage* page = open(0);
    ASSERT_NE(page, nullptr);
    const qsizetype details = nav->window->findChildren<QWidget*>(u"bill-detail"_s).size();
    EXPECT_GT(details, 0);
    EXPECT_LE(details, 400) << "5,000 lines, a few screens of them built";
    bool total = false;
    // Both spellings are accepted, with and without a thousands separator, because the test is
    // about the sum and not about its format.
    for (auto* l : nav->window->findChildren<QLabel*>(u"bill-line-value"_s))
        total = total || l->text() == u"¥10000.00"_s || l->text() == u"¥10,000.00"_s;
    EXPECT_TRUE(total) << "the total still counts every line";
    close(page);
}

// A hundred thousand lines are taller than a widget can be: scrolled to its end the bill shows its
// last line, the total under the lines and the section after them, in one column and in two.
TEST_F(BillInfoPageTest, AHundredThousandLinesScrollToTheLastLineAndTheLastSection)
{
    // The total is looked up by its Chinese caption further down, so the language is fixed for the
    // whole test.
    LanguageScope language(S::Kind::Zh);
    constexpr int kLines = 100'000;
    JsonMap bill = saleBill();
    bill.insert(u"GETINTEGRAL"_s, 8);
    JsonList goods;
    for (int i = 0; i < kLines; ++i)
        goods.append(
            JsonMap{{u"GOODSNAME"_s, u"商品 %1"_s.arg(i)}, {u"PRICE"_s, 2}, {u"PAYPRICE"_s, 2}, {u"QTY"_s, 1}});
    bill.insert(u"GoodsList"_s, goods);
    serve(bill);
    for (const int width : {1280, 720}) {
        SCOPED_TRACE(width);
        nav->resize(QSize(width, 900));
        BillInfoPage* page = open(0);
        ASSERT_NE(page, nullptr);
        auto* scroll = find<QScrollArea>(u"bill-scroll"_s);
        auto* block = page->findChild<LazyRowBlock*>();
        ASSERT_TRUE(scroll && block);
        // The case means something only if the whole list is taller than the limit. Were the limit
        // raised above it, this line would stop the test instead of letting it pass for an easier
        // case.
        ASSERT_GT(block->listHeight(block->width()), LazyRowBlock::kTallest) << "the lines must pass the limit";
        QScrollBar* bar = scroll->verticalScrollBar();
        QWidget* viewport = scroll->viewport();
        // Turns a widget's place into viewport coordinates, so that it can be compared with the
        // visible area however deep the widget is nested.
        const auto placeInView = [viewport](const QWidget* w) {
            return QRect(w->mapTo(viewport, QPoint(0, 0)), w->size());
        };
        // Names of the goods lines that can really be seen. Scrolling makes the block build other
        // rows later, so several rounds of events run first. Built rows outside the viewport are
        // left out, since a row is made a little before it comes into view.
        const auto shownNames = [&] {
            for (int i = 0; i < 3; ++i) {
                NavHarness::settle();
                QCoreApplication::processEvents();
            }
            QStringList names;
            for (const BillGoodsLine* line : page->findChildren<BillGoodsLine*>())
                if (line->isVisible() && placeInView(line).intersects(viewport->rect()) && !line->pairs().isEmpty())
                    names << line->pairs().first().value;
            return names;
        };
        // The middle of the bar is the middle of the lines: the sections around them are a few screens.
        bar->setValue(bar->maximum() / 2);
        const QStringList middle = shownNames();
        ASSERT_FALSE(middle.isEmpty());
        // The name is two characters, a blank and the number, so mid(3) leaves the number. It
        // should be about 50,000, give or take 1,000, which allows for the other sections and for
        // whichever visible row comes first in the list.
        EXPECT_NEAR(middle.first().mid(3).toInt(), kLines / 2, kLines / 100) << middle.first().toStdString();
        bar->setValue(bar->maximum());
        const QStringList names = shownNames();
        EXPECT_TRUE(names.contains(u"商品 99999"_s)) << "in view: " << names.join(u", "_s).toStdString();
        const auto total = lineNamed(linesIn(viewport), u"合计"_s);
        ASSERT_TRUE(total);
        // 100,000 lines paid 2 each make 200,000. The expected text goes through the same money
        // format as the page, so the separators agree.
        EXPECT_EQ(total->value, u"¥"_s + Fmt::shownMoney(Json(Decimal(2 * kLines))));
        const QWidget* operations = find(u"bill-section-operations"_s);
        ASSERT_NE(operations, nullptr);
        // The whole section has to lie within the viewport, not just touch it. A scroll range that
        // ends too early would cut it off here.
        EXPECT_TRUE(viewport->rect().contains(placeInView(operations))) << "the last section is out of reach";
        close(page);
    }
}

// From the bound on, a bill's lines become models and their total on the answer readers' thread:
// the window receives them ready, and the total still counts every line, one below the bound alike.
TEST_F(BillInfoPageTest, ALongBillsLinesAreReadOffTheWindowsThread)
{
    LanguageScope language(S::Kind::Zh);
    // Index 0 holds the count for the bill one line below the bound, index 1 for the bill exactly
    // at it.
    int readsOff[2] = {};
    for (const int count : {int(AnswerParse::kOffThreadRows) - 1, int(AnswerParse::kOffThreadRows)}) {
        SCOPED_TRACE(count);
        JsonMap bill = saleBill();
        JsonList goods;
        for (int i = 0; i < count; ++i)
            goods.append(JsonMap{{u"GOODSNAME"_s, u"商品 %1"_s.arg(i)}, {u"PAYPRICE"_s, 0.5}, {u"QTY"_s, 1}});
        bill.insert(u"GoodsList"_s, goods);
        serve(bill);
        // The counter runs on through the whole process, so only its rise while this bill is open
        // is taken.
        const int before = AnswerParse::offThreadCount();
        BillInfoPage* page = open(0);
        ASSERT_NE(page, nullptr);
        readsOff[count == AnswerParse::kOffThreadRows] = AnswerParse::offThreadCount() - before;
        // Each line is paid 0.5, so the total is half the number of lines, worked out in decimals
        // with two places.
        const QString total = Fmt::shownMoney(Json(Decimal::divide(Decimal(count), Decimal(2), 2)));
        const auto shown = lineNamed(linesIn(nav->window.get()), u"合计"_s);
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->value, u"¥"_s + total);
        close(page);
    }
    // The two rises are compared with each other rather than with 0 and 1, so any read that both
    // bills need cancels out.
    EXPECT_EQ(readsOff[1] - readsOff[0], 1) << "only the bill at the bound is read off the window's thread";
}

// Every widget the page ever made for one section, seen as it is put in place.
class SectionsSeen : public QObject
{
public:
    // The filter sits on the application and so sees the events of every widget, whichever parent
    // receives the section. It must be created before the page is opened, or the first build goes
    // unnoticed.
    explicit SectionsSeen(QString name) : name_(std::move(name)) { qApp->installEventFilter(this); }
    ~SectionsSeen() override { qApp->removeEventFilter(this); }
    // A set, so a section moved from one parent to another still counts once. The pointers are
    // only counted and not followed, because a section may have been deleted since.
    QSet<QObject*> seen;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A child made with its parent in the constructor is announced before setObjectName can
        // run, so its name would still be empty here. This sees the sections that are named first
        // and put in place afterwards.
        if (event->type() == QEvent::ChildAdded)
            if (QObject* child = static_cast<QChildEvent*>(event)->child(); child && child->objectName() == name_)
                seen.insert(child);
        return QObject::eventFilter(watched, event);
    }

private:
    QString name_;
};

// An answer builds the bill once: built while still loading and then again loaded, every line of
// a long bill was styled and laid out twice.
TEST_F(BillInfoPageTest, AnAnswerBuildsTheBillOnce)
{
    serve(saleBill());
    SectionsSeen sections(u"bill-section-document"_s);
    BillInfoPage* page = open(0);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(sections.seen.size(), 1);
    EXPECT_NE(find(u"bill-section-document"_s), nullptr);
    EXPECT_EQ(find(u"bill-progress"_s), nullptr) << "the loaded bill shows no progress";
    close(page);
}

TEST_F(BillInfoPageTest, RetryAfterAFailureLoadsTheBill)
{
    // The reply queued with once answers the first load, and the standing handler from serve()
    // answers the ones after it. This holds whichever of the two is registered first; the later
    // overlap tests queue theirs after serve().
    server.once(BillInfoPage::kLoadCode, LoopbackReply::fail(u"网络不稳定"_s));
    serve(saleBill());
    BillInfoPage* page = open(0);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(page->error().has_value());
    click(u"bill-retry"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page->loading() && !page->error(); }, 5000));
    NavHarness::settle();
    EXPECT_EQ(server.requestsFor(BillInfoPage::kLoadCode).size(), 2);
    EXPECT_NE(find(u"bill-actions"_s), nullptr) << "a bill loaded again offers its actions again";
}

// Only the bill types of the entry type, when they are whole numbers, offer actions; print only
// where a receipt mode exists.
TEST_F(BillInfoPageTest, TheBottomBarFollowsTheEntryTypeAndTheBillType)
{
    // The type must suit the entry type: 6 offers nothing under entry 0. The string "5" counts
    // like the number, while "2.5", "-1", "11" and an empty string offer nothing. Types 9 and 10
    // can be voided but have no receipt mode, hence no print button. A voided bill and an answer
    // without an id offer neither.
    const struct
    {
        int entry;
        Json type;
        bool voided;
        QString id;
        bool cancel, print;
    } cases[] = {
        {0, 9, false, u"B7"_s, true, false},         {2, 10, false, u"B7"_s, true, false},
        {1, 7, false, u"B7"_s, true, true},          {0, 1, false, u"B7"_s, true, true},
        {0, u"5"_s, false, u"B7"_s, true, true},     {0, 6, false, u"B7"_s, false, false},
        {0, u"2.5"_s, false, u"B7"_s, false, false}, {0, u"-1"_s, false, u"B7"_s, false, false},
        {0, u"11"_s, false, u"B7"_s, false, false},  {0, u""_s, false, u"B7"_s, false, false},
        {0, 1, true, u"B7"_s, false, false},         {0, 1, false, QString(), false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "entry " << c.entry << " type " << J::str(c.type).toStdString()
                                        << (c.voided ? " voided" : "") << " id '" << c.id.toStdString() << "'");
        // The id of the case goes only into the answer; the page still asks for B7. An empty id in
        // the answer is thus not treated as a mismatch: the bill is shown, without actions.
        JsonMap bill = saleBill(c.id, c.type);
        bill.insert(u"ISCANCEL"_s, c.voided);
        serve(bill);
        BillInfoPage* page = open(c.entry);
        ASSERT_NE(page, nullptr);
        EXPECT_TRUE(page->bill().has_value()) << "the bill is shown in every case";
        EXPECT_EQ(find<QAbstractButton>(u"bill-cancel"_s) != nullptr, c.cancel);
        EXPECT_EQ(find<QAbstractButton>(u"bill-print"_s) != nullptr, c.print);
        close(page);
    }
}

// Modern buttons share the row: two of them in at most 560 with 12 between.
TEST_F(BillInfoPageTest, ModernActionsShareTheirRowEqually)
{
    // Type 7 under entry 1 is a pair that offers both buttons.
    serve(saleBill(u"B7"_s, 7));
    open(1);
    const auto* cancel = find<QAbstractButton>(u"bill-cancel"_s);
    const auto* print = find<QAbstractButton>(u"bill-print"_s);
    ASSERT_NE(cancel, nullptr);
    ASSERT_NE(print, nullptr);
    EXPECT_EQ(cancel->width(), print->width());
    // Half of what is left after the gap: (560 - 12) / 2 = 274 for each button.
    EXPECT_EQ(cancel->width(), (560 - 12) / 2);
    // QRect::right() is the last pixel inside the button, x + width - 1, so one more has to be
    // taken off to get the true gap.
    EXPECT_EQ(print->x() - cancel->geometry().right() - 1, 12);
}

// Classic buttons keep their natural widths in a centred row that wraps, 8 between the rows.
TEST_F(BillInfoPageTest, ClassicActionsWrapOntoASecondRowWhenNarrow)
{
    // The look must be in force before the page is built, and it stays so until the end of the
    // test.
    LookScope look(UiStyle::classic);
    serve(saleBill(u"B7"_s, 7));
    open(1);
    auto* row = find<QWidget>(u"bill-actions-row"_s);
    const auto* cancel = find<QAbstractButton>(u"bill-cancel"_s);
    const auto* print = find<QAbstractButton>(u"bill-print"_s);
    ASSERT_TRUE(row && cancel && print);
    EXPECT_EQ(cancel->width(), cancel->sizeHint().width());
    const int both = cancel->sizeHint().width() + 12 + print->sizeHint().width();
    // The width that holds both buttons and their gap exactly must still keep one row; one pixel
    // less must wrap.
    const struct
    {
        int width;
        bool wrapped;
    } cases[] = {{both + 40, false}, {both, false}, {both - 1, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        // The layout is given its rectangle directly, which tries exact widths without resizing
        // the window. The height comes from heightForWidth, so a wrapped row gets the room for its
        // second line.
        row->layout()->setGeometry(QRect(0, 0, c.width, row->layout()->heightForWidth(c.width)));
        EXPECT_EQ(print->y() > cancel->y(), c.wrapped);
        if (c.wrapped) {
            EXPECT_EQ(print->y() - cancel->geometry().bottom() - 1, 8);
        } else {
            EXPECT_EQ(print->x() - cancel->geometry().right() - 1, 12);
            // Centred: as much room before the first as after the last.
            EXPECT_NEAR(cancel->x(), c.width - print->geometry().right() - 1, 1);
        }
    }
}

// The successful way through: the question, one void request for this bill, then the page closes
// itself with true. The task is awaited here and close() is not used, since that expects a dialog
// dismissed without a result.
TEST_F(BillInfoPageTest, AConfirmedVoidClosesTheDialogWithTrueAndReloadsTheCaller)
{
    serve(saleBill());
    serveVoids();
    open(0);
    click(u"bill-cancel"_s);
    ASSERT_TRUE(waitDialog());
    EXPECT_EQ(dialogMessage(), u"您是否要作废单据？"_s);
    click(u"dialogConfirm"_s);
    const std::optional<bool> result = awaitTask(std::move(*task));
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(*result);
    EXPECT_EQ(changed, 1);
    const auto voids = server.requestsFor(u"210020534_v1"_s);
    ASSERT_EQ(voids.size(), 1);
    EXPECT_EQ(voids[0].param(u"BillId"_s), u"B7"_s);
    EXPECT_TRUE(hud.contains(u"单据已作废。"_s));
}

TEST_F(BillInfoPageTest, AVoidOnAPageThatCannotPopReloadsAndShowsTheBillVoided)
{
    // Type 10 belongs to entry 2, so the void goes to the third interface.
    JsonMap expense = saleBill(u"B7"_s, 10);
    serve(expense);
    serveVoids();
    auto* page = new BillInfoPage(2, u"B7"_s);
    // A page set as root has nothing below it to return to. Since it cannot close with a result,
    // it has to load the bill again to show the void.
    AppNavigator::setRoot(page);
    waitLoaded(page);
    click(u"bill-cancel"_s);
    ASSERT_TRUE(waitDialog());
    click(u"dialogConfirm"_s);
    // The number of requests alone is not enough: the second load is counted when it reaches the
    // server, before its answer is read. The page must also be idle before its bill is looked at.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return server.requestsFor(BillInfoPage::kLoadCode).size() == 2 && !page->busy() && !page->loading(); },
        5000));
    NavHarness::settle();
    EXPECT_EQ(server.requestsFor(u"210020814_v1"_s).size(), 1);
    ASSERT_TRUE(page->bill().has_value());
    EXPECT_TRUE(page->bill()->ISCANCEL());
    EXPECT_EQ(find(u"bill-actions"_s), nullptr) << "a voided bill offers nothing";
}

TEST_F(BillInfoPageTest, CancellingEitherQuestionSendsNothingAndClearsBusy)
{
    serve(saleBill());
    serveVoids();
    BillInfoPage* page = open(0);
    // Both actions follow one pattern: busy while the question is open, free again after a
    // refusal. The second round also proves that the first left the page usable.
    for (const QString& button : {u"bill-cancel"_s, u"bill-print"_s}) {
        SCOPED_TRACE(button.toStdString());
        click(button);
        ASSERT_TRUE(waitDialog());
        EXPECT_TRUE(page->busy());
        click(u"dialogCancel"_s);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !page->busy(); }, 5000));
    }
    EXPECT_TRUE(server.requestsFor(u"210020534_v1"_s).isEmpty());
    EXPECT_TRUE(server.requestsFor(u"210020531_v1"_s).isEmpty());
    EXPECT_EQ(nav->names().last(), u"BillInfoPage"_s);
}

TEST_F(BillInfoPageTest, ALoadStartedWhileTheQuestionIsOpenAbandonsTheVoid)
{
    serve(saleBill());
    serveVoids();
    BillInfoPage* page = open(0);
    click(u"bill-cancel"_s);
    ASSERT_TRUE(waitDialog());
    // This load finishes while the question is still open, so the confirmation comes for a bill
    // that has been read again since. The page then drops the void silently: no request, no
    // notice, and the dialog stays.
    awaitTask(page->load());
    click(u"dialogConfirm"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page->busy(); }, 5000));
    EXPECT_TRUE(server.requestsFor(u"210020534_v1"_s).isEmpty());
    EXPECT_FALSE(hud.contains(u"单据已作废。"_s));
    EXPECT_EQ(nav->names().last(), u"BillInfoPage"_s);
}

TEST_F(BillInfoPageTest, TwentyPressesWhileBusyOpenOneQuestionAndSendOneVoid)
{
    serve(saleBill());
    serveVoids();
    BillInfoPage* page = open(0);
    // cancel() is called directly and not through the button. It is thus the method's own guard
    // that is tested, since a disabled or covered button would hide repeated presses.
    for (int i = 0; i < 20; ++i)
        launchDetached([page]() -> QCoro::Task<void> { co_await page->cancel(); });
    NavHarness::settle();
    ASSERT_TRUE(waitDialog());
    // All confirm buttons are counted here, hidden ones too, so a second question lying under the
    // first would be noticed.
    EXPECT_EQ(nav->window->findChildren<QAbstractButton*>(u"dialogConfirm"_s).size(), 1);
    click(u"dialogConfirm"_s);
    awaitTask(std::move(*task));
    EXPECT_EQ(server.requestsFor(u"210020534_v1"_s).size(), 1);
}

TEST_F(BillInfoPageTest, AFailedVoidIsShownAndThePageStays)
{
    serve(saleBill());
    // Only the void fails; the bill itself still loads. The server's own words must reach the
    // user, the caller must not be told to reload, and the page must stay open.
    server.on(u"210020534_v1"_s,
              [](const LoopbackRequest&) { return LoopbackReply::fail(u"该单据已结账，不能作废"_s); });
    BillInfoPage* page = open(0);
    click(u"bill-cancel"_s);
    ASSERT_TRUE(waitDialog());
    click(u"dialogConfirm"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page->busy(); }, 5000));
    EXPECT_TRUE(hud.contains(u"该单据已结账，不能作废"_s));
    EXPECT_EQ(nav->names().last(), u"BillInfoPage"_s);
    EXPECT_EQ(changed, 0);
}

TEST_F(BillInfoPageTest, AReprintThatDidNotPrintSaysSo)
{
    // Type 7 under entry 1 is a recharge bill, for which the print button is offered. Confirming
    // sends one request for the receipt, and when that gives nothing to print the user is told so
    // instead of seeing nothing happen.
    JsonMap bill = saleBill(u"B7"_s, 7);
    serve(bill);
    BillInfoPage* page = open(1);
    click(u"bill-print"_s);
    ASSERT_TRUE(waitDialog());
    EXPECT_EQ(dialogMessage(), u"您是否要重新打印小票？"_s);
    click(u"dialogConfirm"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page->busy(); }, 5000));
    // Recharge receipts are fetched from the recharge print interface; the loopback has none.
    const auto prints = server.requestsFor(u"210020150_v1"_s);
    ASSERT_EQ(prints.size(), 1);
    EXPECT_EQ(prints[0].param(u"BillId"_s), u"B7"_s);
    EXPECT_TRUE(hud.contains(u"小票未打印，请检查打印机设置后重试。"_s));
}

// Without the permission neither action asks or sends anything.
TEST_F(BillInfoPageTest, AMissingPermissionStopsBothActionsBeforeTheQuestion)
{
    signIn(false);
    QStringList notices;
    Purview::instance().setNoticeHandler([&](Purview::NoticeKind, const QString& t) { notices << t; });
    server.on(Purview::kLoadCode, [](const LoopbackRequest&) {
        JsonList list;
        // Both permissions are listed with the value 0, which refuses them. The list is loaded
        // before the page opens, so the answer is known when the buttons are pressed.
        list.append(JsonMap{{u"MODULECODE"_s, BillInfoPage::kVoidPermission}, {u"ISPURVIEW"_s, 0}});
        list.append(JsonMap{{u"MODULECODE"_s, BillInfoPage::kPrintPermission}, {u"ISPURVIEW"_s, 0}});
        return LoopbackReply::ok(JsonMap{{u"List"_s, list}});
    });
    awaitTask(Purview::instance().load());
    serve(saleBill());
    serveVoids();
    BillInfoPage* page = open(0);
    for (const QString& button : {u"bill-cancel"_s, u"bill-print"_s}) {
        click(button);
        // Checked right after the click with no waiting: the refusal comes before the page turns
        // busy or opens a dialog. Each press gives one notice, which makes two in all.
        EXPECT_FALSE(page->busy());
        EXPECT_EQ(find<QAbstractButton>(u"dialogConfirm"_s), nullptr) << button.toStdString();
    }
    EXPECT_EQ(notices.size(), 2);
    EXPECT_TRUE(server.requestsFor(u"210020534_v1"_s).isEmpty());
    EXPECT_TRUE(server.requestsFor(u"210020531_v1"_s).isEmpty());
}

// Of two overlapping loads only the newer one changes the page, its older failure included.
TEST_F(BillInfoPageTest, AnOlderLoadsLateFailureShowsNothing)
{
    serve(saleBill());
    BillInfoPage* page = open(0);
    // The delayed failure is taken by the load started first, so its answer comes 150 ms later,
    // after the newer load has already shown the bill.
    server.once(BillInfoPage::kLoadCode, LoopbackReply::fail(u"迟到的失败"_s).after(150));
    auto older = page->load();
    auto newer = page->load();
    // The newer one is awaited first and the older one after it, so that the late failure has
    // really arrived before the checks run. Without the second wait they would pass too early.
    awaitTask(std::move(newer));
    awaitTask(std::move(older));
    NavHarness::settle();
    EXPECT_FALSE(page->error().has_value());
    EXPECT_FALSE(page->loading());
    EXPECT_TRUE(page->bill().has_value());
    EXPECT_FALSE(hud.contains(u"迟到的失败"_s));
}

// Each way of asking again starts one more load; scrolling down or inside the bill does not.
TEST_F(BillInfoPageTest, APullAtTheTopF5AndCtrlRLoadAgain)
{
    serve(saleBill());
    BillInfoPage* page = open(0);
    ASSERT_NE(page, nullptr);
    page->window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(page->window(), 5000)) << "shortcuts need the active window";
    page->setFocus();
    // Sends one wheel step to the viewport, as a mouse would; 120 is one notch, positive for up.
    // The bill stands at its top at that moment, which is what makes an upward step a request to
    // load.
    const auto wheel = [&](int dy) {
        auto* scroll = find<QScrollArea>(u"bill-scroll"_s);
        ASSERT_NE(scroll, nullptr);
        const QPointF at(10, 10);
        QWheelEvent e(at, scroll->viewport()->mapToGlobal(at), QPoint(), QPoint(0, dy), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(scroll->viewport(), &e);
    };
    const struct
    {
        const char* what;
        std::function<void()> act;
        int loads;
    } cases[] = {{"wheel up at the top", [&] { wheel(120); }, 1},
                 {"wheel down", [&] { wheel(-120); }, 0},
                 {"F5", [&] { QTest::keyClick(page, Qt::Key_F5); }, 1},
                 {"Ctrl+R", [&] { QTest::keyClick(page, Qt::Key_R, Qt::ControlModifier); }, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int before = page->loadGeneration();
        c.act();
        // The generation is read right after the action, before any waiting, so the load has to
        // start within the handling of the key or wheel event.
        EXPECT_EQ(page->loadGeneration(), before + c.loads);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !page->loading(); }, 5000));
        NavHarness::settle();
    }
    // One load from opening the page and one each from the pull, F5 and Ctrl+R. The wheel down
    // adds none.
    EXPECT_EQ(server.requestsFor(BillInfoPage::kLoadCode).size(), 4);
}

// An appearance, then Retry, then a pull: the two older answers come last and change nothing.
TEST_F(BillInfoPageTest, OnlyTheNewestOfOverlappingLoadsChangesThePage)
{
    JsonMap bill = saleBill();
    bill.insert(u"REMARK"_s, u"newest"_s);
    serve(bill);
    BillInfoPage* page = open(0);
    ASSERT_NE(page, nullptr);
    JsonMap stale = saleBill();
    stale.insert(u"REMARK"_s, u"stale"_s);
    JsonMap staleData;
    staleData.insert(u"obj"_s, stale);
    // The two queued answers go to the next two loads in order: the old remark after 300 ms to the
    // first, the failure after 200 ms to the second. The third load then gets the standing answer
    // at once.
    server.once(BillInfoPage::kLoadCode, LoopbackReply::ok(staleData).after(300));
    server.once(BillInfoPage::kLoadCode, LoopbackReply::fail(u"迟到的失败"_s).after(200));
    auto appearance = page->load();
    auto retry = page->load();
    // Lets the first two requests go out before the pull. If the pull reached the server earlier,
    // it would take one of the delayed answers and the order under test would be another.
    QCoreApplication::processEvents();
    auto* scroll = find<QScrollArea>(u"bill-scroll"_s);
    ASSERT_NE(scroll, nullptr);
    const QPointF at(10, 10);
    QWheelEvent pull(at, scroll->viewport()->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(scroll->viewport(), &pull);
    // The slowest answer is awaited as well, so both outdated ones have come in when the bill, the
    // error and the notices are checked.
    awaitTask(std::move(appearance));
    awaitTask(std::move(retry));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page->loading(); }, 5000));
    NavHarness::settle();
    EXPECT_EQ(server.requestsFor(BillInfoPage::kLoadCode).size(), 4);
    ASSERT_TRUE(page->bill().has_value());
    EXPECT_EQ(page->bill()->str(u"REMARK"_s), u"newest"_s);
    EXPECT_FALSE(page->error().has_value());
    EXPECT_FALSE(hud.contains(u"迟到的失败"_s));
    EXPECT_NE(find(u"bill-actions"_s), nullptr);
}

TEST_F(BillInfoPageTest, APhotoTapOpensThePagerAtThatPhoto)
{
    JsonMap bill = saleBill();
    bill.insert(u"IMAGECOUNT"_s, 3);
    serve(bill);
    open(0);
    // The number in the widget's name counts from 0, the spoken text from 1: bill-photo-1 is the
    // second photo of three.
    auto* thumb = find(u"bill-photo-1"_s);
    ASSERT_NE(thumb, nullptr);
    EXPECT_EQ(thumb->accessibleName(), u"第 2 张图片，共 3 张"_s);
    QTest::mouseClick(thumb, Qt::LeftButton);
    NavHarness::settle();
    auto* pager = nav->window->findChild<BillPhotosPage*>();
    ASSERT_NE(pager, nullptr);
    EXPECT_EQ(pager->index(), 1);
    // From index 1 the first press leads to 2, the last of the three photos. The second press must
    // leave it there and not wrap round to the first.
    QTest::mouseClick(pager->findChild<QAbstractButton*>(u"bill-photo-next"_s), Qt::LeftButton);
    QTest::mouseClick(pager->findChild<QAbstractButton*>(u"bill-photo-next"_s), Qt::LeftButton);
    EXPECT_EQ(pager->index(), 2) << "the pager stops at the last photo";
}

// The four kinds of bill in each language and look, narrow and wide; pictures when asked for.
// The photo zooms from 1 to 5 times about the pointer and pans only as far as its edges.
TEST(BillPhotoZoomView, ZoomAndPanStayWithinThePhoto)
{
    auto* photo = new QWidget;
    BillPhotoZoomView view(photo);
    view.resize(400, 300);
    view.show();
    QCoreApplication::processEvents();
    // At scale 1 the photo fills the view exactly; the positions below are all measured from this
    // rectangle.
    EXPECT_EQ(photo->geometry(), QRect(0, 0, 400, 300));

    // Twice about the centre keeps the centre where it was.
    view.zoomAt(2, QPointF(200, 150));
    EXPECT_DOUBLE_EQ(view.scale(), 2);
    // Doubling 400 x 300 gives 800 x 600, and the centre must stay put: 200 - 2 * 200 = -200 and
    // 150 - 2 * 150 = -150.
    EXPECT_EQ(photo->geometry(), QRect(-200, -150, 800, 600));

    // Each drag starts where the one before ended. The left edge may lie between -400 and 0, the
    // top between -300 and 0. So -200 + 500 stops at 0, -150 - 900 stops at -300, and the last
    // moves freely to 0 - 50 = -50 and -300 + 40 = -260.
    const struct
    {
        const char* name;
        QPointF delta;
        QPoint topLeft;
    } pans[] = {{"right past the left edge stops at it", {500, 0}, {0, -150}},
                {"up past the bottom stops at it", {0, -900}, {0, -300}},
                {"within the photo moves by the drag", {-50, 40}, {-50, -260}}};
    for (const auto& p : pans) {
        SCOPED_TRACE(p.name);
        view.panBy(p.delta);
        EXPECT_EQ(photo->geometry().topLeft(), p.topLeft);
        EXPECT_EQ(photo->size(), QSize(800, 600));
    }

    view.zoomAt(100, QPointF(0, 0));
    EXPECT_DOUBLE_EQ(view.scale(), BillPhotoZoomView::kMaxScale);
    view.zoomAt(0.001, QPointF(0, 0));
    EXPECT_DOUBLE_EQ(view.scale(), 1) << "never smaller than fitted";
    EXPECT_EQ(photo->geometry(), QRect(0, 0, 400, 300));

    // The wheel zooms in; a double click fits the photo again.
    QWheelEvent wheel(QPointF(100, 100), view.mapToGlobal(QPointF(100, 100)), QPoint(), QPoint(0, 480), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    // 480 is four usual wheel notches, and together they double the scale from 1 to 2.
    QCoreApplication::sendEvent(&view, &wheel);
    EXPECT_DOUBLE_EQ(view.scale(), 2);
    QTest::mouseDClick(&view, Qt::LeftButton, {}, QPoint(100, 100));
    EXPECT_DOUBLE_EQ(view.scale(), 1);
    EXPECT_EQ(photo->geometry(), QRect(0, 0, 400, 300));
}

// Turning the page fits the photo left behind again.
TEST_F(BillInfoPageTest, TurningThePagerFitsThePhotoLeftBehind)
{
    BillPhotosPage pager({u"B7"_s, u"B7D0"_s}, 0);
    pager.resize(600, 500);
    pager.show();
    QCoreApplication::processEvents();
    auto* stack = pager.findChild<QStackedWidget*>(u"bill-photo-pager"_s);
    ASSERT_NE(stack, nullptr);
    ASSERT_EQ(stack->count(), 2);
    auto* first = qobject_cast<BillPhotoZoomView*>(stack->widget(0));
    ASSERT_NE(first, nullptr);
    first->zoomAt(3, QPointF(10, 10));
    // Makes sure the first photo really was enlarged. Otherwise the check for scale 1 after the
    // turn would prove nothing.
    ASSERT_DOUBLE_EQ(first->scale(), 3);
    pager.showIndex(1);
    EXPECT_DOUBLE_EQ(first->scale(), 1);
    EXPECT_EQ(pager.index(), 1);
}

// The bill scrolls to its last section and its margin, no further, in one column or two: sections
// first arranged in one column for a width they never had left the page that column's height.
TEST_F(BillInfoPageTest, TheScrollRangeEndsAtTheLastSection)
{
    // The points give the bill one more section after the goods, and two goods lines keep it short
    // enough to compare heights exactly.
    JsonMap bill = saleBill();
    bill.insert(u"GETINTEGRAL"_s, 8);
    JsonList goods;
    for (int i = 0; i < 2; ++i)
        goods.append(
            JsonMap{{u"GOODSNAME"_s, u"矿泉水 %1"_s.arg(i)}, {u"PRICE"_s, 2}, {u"PAYPRICE"_s, 2}, {u"QTY"_s, 1}});
    bill.insert(u"GoodsList"_s, goods);
    const struct
    {
        UiStyle style;
        int width;
        int columns;
        int margin; // under the last section
    } cases[] = {{UiStyle::modern, 1280, 2, 24}, {UiStyle::modern, 720, 1, 24}, {UiStyle::classic, 1280, 1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << (c.style == UiStyle::classic ? " classic" : " modern"));
        LookScope look(c.style);
        nav->resize(QSize(c.width, 900));
        serve(bill);
        // Each case gets a new page, built after the look and the window width are set, so that
        // the arrangement made for an earlier case is not reused.
        auto* page = new BillInfoPage(0, u"B7"_s);
        AppNavigator::setRoot(page);
        waitLoaded(page);
        auto* scroll = page->findChild<QScrollArea*>(u"bill-scroll"_s);
        auto* view = page->findChild<BillSectionsView*>();
        ASSERT_TRUE(scroll && view);
        EXPECT_EQ(view->columnCount(), c.columns);
        // The lowest edge over all visible sections, since with two columns either one may be the
        // longer. Sections are recognised by their title property, and mapping the point at the
        // section's full height gives the first row of pixels below it.
        int bottom = 0;
        for (const QWidget* section : view->findChildren<QWidget*>())
            if (section->property("billSectionTitle").isValid() && section->isVisible())
                bottom = std::max(bottom, section->mapTo(scroll->widget(), QPoint(0, section->height())).y());
        EXPECT_EQ(scroll->widget()->height(), bottom + c.margin);
    }
}

// Goes through 3 languages, 2 looks, 4 bills and 2 widths, which is 48 pages, and then the photo
// pager once for each language and look. The checks are light, the first section title and the
// photo title; the rest is for the pictures.
TEST_F(BillInfoPageTest, BillsReadInEveryLanguageAndLook)
{
    const struct
    {
        const char* name;
        int entry;
        JsonMap bill;
    } bills[] = {
        {"goods-sale", 0,
         [] {
             // The figures agree with each other: 2.0 * 2 * 0.9 = 3.6 for the water and 4.4 for
             // the milk make the 8.0 that saleBill states as paid.
             JsonMap b = saleBill(u"B7"_s, 1);
             b.insert(u"VIPID"_s, u"V1"_s);
             b.insert(u"VIPCODE"_s, u"13800000001"_s);
             b.insert(u"VIPNAME"_s, u"王小明"_s);
             b.insert(u"FAVORMONEY"_s, 2);
             b.insert(u"GETINTEGRAL"_s, 8);
             b.insert(u"IMAGECOUNT"_s, 2);
             b.insert(u"REMARK"_s, u"顾客要求开发票"_s);
             JsonList goods;
             goods.append(JsonMap{{u"GOODSNAME"_s, u"矿泉水 550ml"_s},
                                  {u"GOODSCODE"_s, u"6901234567890"_s},
                                  {u"PRICE"_s, 2.0},
                                  {u"PAYPRICE"_s, 3.6},
                                  {u"QTY"_s, 2},
                                  {u"DISCOUNT"_s, 0.9}});
             goods.append(JsonMap{{u"GOODSNAME"_s, u"牛奶 1L"_s},
                                  {u"GOODSCODE"_s, u"6909876543210"_s},
                                  {u"PRICE"_s, 4.4},
                                  {u"PAYPRICE"_s, 4.4},
                                  {u"QTY"_s, 1},
                                  {u"DISCOUNT"_s, 1}});
             b.insert(u"GoodsList"_s, goods);
             return b;
         }()},
        {"count-card-use", 0,
         [] {
             JsonMap b = saleBill(u"B7"_s, 3);
             JsonList goods;
             goods.append(
                 JsonMap{{u"GOODSNAME"_s, u"洗车"_s}, {u"GOODSMODE"_s, 1}, {u"CURCOUNT"_s, 10}, {u"QTY"_s, 3}});
             b.insert(u"GoodsList"_s, goods);
             return b;
         }()},
        {"recharge", 1,
         [] {
             JsonMap b = saleBill(u"B7"_s, 6);
             b.insert(u"ADDMONEY"_s, 100);
             b.insert(u"GIFTMONEY"_s, 20);
             b.insert(u"CURRMONEY"_s, 50);
             return b;
         }()},
        {"expense", 2,
         [] {
             JsonMap b = saleBill(u"B7"_s, 10);
             b.insert(u"EXPENDMONEY"_s, 260);
             b.insert(u"ITEMNAME"_s, u"水电费"_s);
             b.insert(u"EMPNAME"_s, u"张店长"_s);
             return b;
         }()},
    };
    const struct
    {
        S::Kind kind;
        const char* tag;
        QString document;
    } languages[] = {{S::Kind::Zh, "zh", u"单据信息"_s},
                     {S::Kind::ZhHant, "zh_Hant", u"單據信息"_s},
                     {S::Kind::En, "en", u"Document details"_s}};
    for (const auto& lang : languages) {
        // The language and the look are set before the page is made, because its texts and widgets
        // are created under them. Both go back to what they were at the end of their block.
        LanguageScope language(lang.kind);
        for (const UiStyle style : {UiStyle::modern, UiStyle::classic}) {
            LookScope look(style);
            for (const auto& b : bills) {
                for (const int width : {720, 1280}) {
                    SCOPED_TRACE(testing::Message() << lang.tag << " " << b.name << " " << width);
                    nav->resize(QSize(width, 900));
                    serve(b.bill);
                    auto* page = new BillInfoPage(b.entry, u"B7"_s);
                    AppNavigator::setRoot(page);
                    waitLoaded(page);
                    QStringList titles;
                    for (const QWidget* w : page->findChildren<QWidget*>())
                        if (w->property("billSectionTitle").isValid())
                            titles << w->property("billSectionTitle").toString();
                    // value(0) gives an empty string when no section was found, so the check fails
                    // without an index out of range.
                    EXPECT_EQ(titles.value(0), lang.document);
                    saveShot(nav->window->grab(),
                             u"bill-%1-%2-%3-%4"_s
                                 .arg(QString::fromLatin1(b.name), QString::fromLatin1(lang.tag),
                                      style == UiStyle::classic ? u"classic"_s : u"modern"_s)
                                 .arg(width));
                }
            }
            // The first bill has an image count of 2, so its second thumbnail exists and can be
            // tapped.
            serve(bills[0].bill);
            auto* page = new BillInfoPage(0, u"B7"_s);
            AppNavigator::setRoot(page);
            waitLoaded(page);
            QTest::mouseClick(find(u"bill-photo-1"_s), Qt::LeftButton);
            NavHarness::settle();
            auto* pager = nav->window->findChild<BillPhotosPage*>();
            ASSERT_NE(pager, nullptr);
            // The index counts from 0 and the title from 1, so index 1 of 2 reads as the second
            // photo.
            EXPECT_EQ(BillPhotosPage::photoTitle(1, 2),
                      lang.kind == S::Kind::En
                          ? u"Photo 2 of 2"_s
                          : (lang.kind == S::Kind::Zh ? u"第 2 张图片，共 2 张"_s : u"第 2 張圖片，共 2 張"_s));
            saveShot(nav->window->grab(),
                     u"bill-photos-%1-%2"_s.arg(QString::fromLatin1(lang.tag),
                                                style == UiStyle::classic ? u"classic"_s : u"modern"_s));
        }
    }
}

// ---- rules without a server ------------------------------------------------------------------

TEST(BillRules, ParseBillTypeTakesOnlyNonNegativeWholeNumbers)
{
    // A whole number counts in any spelling: 3, 3.0, "3" and "4.0" are all taken. Fractions,
    // negative numbers, other text, an empty string, a null value, infinity and NaN give no type
    // at all rather than a rounded one.
    const struct
    {
        Json value;
        std::optional<qint64> expected;
    } cases[] = {{3, 3},
                 {3.0, 3},
                 {u"3"_s, 3},
                 {u"4.0"_s, 4},
                 {4.5, {}},
                 {u"3.5"_s, {}},
                 {u"-1"_s, {}},
                 {-2, {}},
                 {u"abc"_s, {}},
                 {u""_s, {}},
                 {Json(), {}},
                 {std::numeric_limits<double>::infinity(), {}},
                 {std::nan(""), {}}};
    for (const auto& c : cases)
        EXPECT_EQ(parseBillType(c.value), c.expected) << J::str(c.value).toStdString();
}

TEST(BillRules, ReceiptModesAndVoidInterfacesFollowTheTypes)
{
    // The position in the list is the bill type. Type 5 has mode 0, which is a real mode and
    // differs from none; types 9 and 10 have none, and so do types below 0.
    const std::optional<int> modes[] = {1, 2, 2, 3, 4, 0, 5, 6, 7, std::nullopt, std::nullopt};
    for (int t = 0; t <= 10; ++t)
        EXPECT_EQ(BillInfoPage::receiptModeFor(t), modes[t]) << t;
    EXPECT_EQ(BillInfoPage::receiptModeFor(-1), std::nullopt);
    EXPECT_EQ(BillInfoPage::voidCodeFor(0), u"210020534_v1"_s);
    EXPECT_EQ(BillInfoPage::voidCodeFor(1), u"210020151_v1"_s);
    EXPECT_EQ(BillInfoPage::voidCodeFor(2), u"210020814_v1"_s);
    EXPECT_EQ(BillInfoPage::voidCodeFor(3), std::nullopt);
    // The blanks around the id are kept here. Trimming is left to the opener, so code that builds
    // the parameters directly has to pass the id already trimmed.
    const JsonMap params = BillInfoPage::readParams(1, u" B7 "_s);
    EXPECT_EQ(params.keys(), (QStringList{u"BillID"_s, u"Type"_s}));
    EXPECT_EQ(J::str(params.value(u"BillID"_s)), u" B7 "_s);
    EXPECT_TRUE(params.value(u"Type"_s).isInt());
}

TEST(BillRules, PhotoNamesAreTheIdThenItsNumberedExtrasUpToSix)
{
    // A count of 3 means the id itself and two extras, numbered from 0. With 9 the list stops at
    // six names, the id and D0 to D4. Zero and negative counts give no names.
    EXPECT_EQ(BillInfoPage::photoNames(u"B7"_s, 3), (QStringList{u"B7"_s, u"B7D0"_s, u"B7D1"_s}));
    EXPECT_EQ(BillInfoPage::photoNames(u"B7"_s, 9).size(), 6);
    EXPECT_EQ(BillInfoPage::photoNames(u"B7"_s, 9).last(), u"B7D4"_s);
    EXPECT_TRUE(BillInfoPage::photoNames(u"B7"_s, 0).isEmpty());
    EXPECT_TRUE(BillInfoPage::photoNames(u"B7"_s, -2).isEmpty());
}

// ---- the sections ----------------------------------------------------------------------------

class BillSectionsTest : public ::testing::Test
{
protected:
    // Builds the sections without a page or a server and keeps them in the holder, which owns them
    // once they are its children. The next call replaces the holder and deletes the earlier
    // widgets; lists returned before stay valid because they hold copied strings.
    QList<Line> linesOf(const JsonMap& bill)
    {
        holder = std::make_unique<QWidget>();
        for (QWidget* s : billSections(BillInfoModel(bill), u"B7"_s, false))
            s->setParent(holder.get());
        return linesIn(holder.get());
    }
    // These sections get no parent, so they are deleted here once their titles have been copied.
    QStringList titlesOf(const JsonMap& bill)
    {
        const QList<QWidget*> sections = billSections(BillInfoModel(bill), u"B7"_s, false);
        const QStringList titles = sectionKeys(sections);
        qDeleteAll(sections);
        return titles;
    }
    // Puts a single goods line into a bill of the given type; what the line means, a sale, a count
    // card or an exchange, depends on that type.
    static JsonMap withGoods(Json type, JsonMap goods)
    {
        JsonMap bill = saleBill(u"B7"_s, type);
        JsonList list;
        list.append(goods);
        bill.insert(u"GoodsList"_s, list);
        return bill;
    }
    std::unique_ptr<QWidget> holder;
    // A member, so the Chinese captions the tests search for are in force from before the test
    // body until its end.
    LanguageScope language{S::Kind::Zh};
};

TEST_F(BillSectionsTest, ASaleLineShowsTheStruckPriceAndTheDiscountedOne)
{
    // The discounted price is the paid amount divided by the quantity: 8 / 1 = 8 is below 10, so
    // the old price is struck. 20 / 2 = 10 equals the price, so there is no such line. With a
    // quantity of 0 nothing can be divided: the line shows a dash and the price is not struck.
    const struct
    {
        double price, paid, qty;
        bool struck;
        std::optional<QString> discounted;
    } cases[] = {{10, 8, 1, true, u"¥8.00"_s},
                 {10, 10, 1, false, std::nullopt},
                 {10, 8, 0, false, u"—"_s},
                 {10, 20, 2, false, std::nullopt}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.price << " " << c.paid << " " << c.qty);
        const QList<Line> lines = linesOf(withGoods(1,
                                                    JsonMap{{u"GOODSNAME"_s, u"矿泉水"_s},
                                                            {u"PRICE"_s, c.price},
                                                            {u"PAYPRICE"_s, c.paid},
                                                            {u"QTY"_s, c.qty},
                                                            {u"DISCOUNT"_s, 0.85}}));
        const auto unit = lineNamed(lines, u"单价"_s);
        ASSERT_TRUE(unit);
        EXPECT_EQ(unit->value, u"¥10.00"_s);
        EXPECT_EQ(unit->struck, c.struck);
        const auto discounted = lineNamed(lines, u"折扣价"_s);
        EXPECT_EQ(discounted ? std::optional<QString>(discounted->value) : std::nullopt, c.discounted);
        // The rate is taken from the discount field, not from the two prices, so it reads 85% in
        // every case.
        EXPECT_EQ(lineNamed(lines, u"折扣率"_s)->value, u"85.00%"_s);
    }
}

// A sale's total adds every line's paid amount exactly, and there is none once one line's amount
// is none, wherever it stands.
TEST_F(BillSectionsTest, ASalesTotalAddsEveryLineExactlyOrNoneAtAll)
{
    // The amounts are added before they are rounded: 0.125 + 0.125 + 10 = 10.25, whereas rounding
    // each line to cents first would miss it by one cent. 1e300 is no amount that can be shown,
    // and one such line makes the total none even from the middle of the list.
    const struct
    {
        QList<double> paid;
        QString total;
    } cases[] = {{{0.1, 0.2}, u"¥0.30"_s},
                 {{0.125, 0.125, 10}, u"¥10.25"_s},
                 {{5, 1e300, 5}, u"¥"_s + Fmt::kNoAmount},
                 {{1e300}, u"¥"_s + Fmt::kNoAmount},
                 {{-3.5, 10}, u"¥6.50"_s}};
    for (const auto& c : cases) {
        JsonMap bill = saleBill(u"B7"_s, 1);
        JsonList goods;
        for (double paid : c.paid)
            goods.append(
                JsonMap{{u"GOODSNAME"_s, u"矿泉水"_s}, {u"PRICE"_s, 10}, {u"PAYPRICE"_s, paid}, {u"QTY"_s, 1}});
        bill.insert(u"GoodsList"_s, goods);
        const auto total = lineNamed(linesOf(bill), u"合计"_s);
        ASSERT_TRUE(total);
        EXPECT_EQ(total->value, c.total) << c.paid.size() << " lines";
    }
}

TEST_F(BillSectionsTest, CountsPointsAndRechargeAmountsAddUp)
{
    // The remainder is worked out, 10 - 3 = 7, while the total counts the uses of this bill, 3,
    // and not money.
    const QList<Line> count =
        linesOf(withGoods(3, JsonMap{{u"GOODSNAME"_s, u"洗车"_s}, {u"CURCOUNT"_s, 10}, {u"QTY"_s, 3}}));
    EXPECT_EQ(lineNamed(count, u"原有次数"_s)->value, u"10次"_s);
    EXPECT_EQ(lineNamed(count, u"消费次数"_s)->value, u"3次"_s);
    EXPECT_EQ(lineNamed(count, u"剩余次数"_s)->value, u"7次"_s);
    EXPECT_EQ(lineNamed(count, u"合计"_s)->value, u"3次"_s);

    JsonMap recharge = saleBill(u"B7"_s, 6);
    recharge.insert(u"ADDMONEY"_s, 100);
    recharge.insert(u"PAYMONEY1"_s, 0);
    recharge.insert(u"GIFTMONEY"_s, 20);
    recharge.insert(u"CURRMONEY"_s, 50);
    const QList<Line> r = linesOf(recharge);
    // The gift counts as part of the increase, 100 + 20 = 120, and the balance shown is the
    // earlier one plus that, 50 + 120 = 170.
    EXPECT_EQ(lineNamed(r, u"增加金额"_s)->value, u"¥120.00"_s);
    EXPECT_EQ(lineNamed(r, u"当前余额"_s)->value, u"¥170.00"_s);

    const QList<Line> exchange =
        linesOf(withGoods(5, JsonMap{{u"GOODSNAME"_s, u"保温杯"_s}, {u"PAYINTEGRAL"_s, 150}, {u"QTY"_s, 2}}));
    // The points are per piece, so two pieces at 150 make 300.
    EXPECT_EQ(lineNamed(exchange, u"合计"_s)->value, u"300积分"_s);
}

TEST_F(BillSectionsTest, SectionsFollowTheBillType)
{
    JsonMap earnedLittle = saleBill(u"B7"_s, 1);
    earnedLittle.insert(u"GETINTEGRAL"_s, 0.6);
    EXPECT_FALSE(titlesOf(earnedLittle).contains(u"获得积分"_s)) << "0.6 points truncate to none";
    JsonMap earned = saleBill(u"B7"_s, 1);
    earned.insert(u"GETINTEGRAL"_s, 12.9);
    // Points are cut and not rounded: 12.9 reads as 12, and 0.6 above leaves nothing to show, so
    // that section is dropped.
    EXPECT_EQ(lineNamed(linesOf(earned), u"获得积分"_s)->value, u"12分"_s);

    // A bill whose type cannot be read keeps the sections that do not depend on it: member,
    // remark, photos and operations. The goods and payment sections are left out although a goods
    // line is present.
    JsonMap invalid = withGoods(u"2.5"_s, JsonMap{{u"GOODSNAME"_s, u"x"_s}});
    invalid.insert(u"VIPID"_s, u"V1"_s);
    invalid.insert(u"REMARK"_s, u"备注"_s);
    invalid.insert(u"IMAGECOUNT"_s, 1);
    EXPECT_EQ(titlesOf(invalid),
              (QStringList{u"单据信息"_s, u"会员信息"_s, u"备注说明"_s, u"单据图片"_s, u"操作信息"_s}));

    JsonMap expense = saleBill(u"B7"_s, 10);
    expense.insert(u"EXPENDMONEY"_s, 260);
    expense.insert(u"ITEMNAME"_s, u"水电费"_s);
    EXPECT_EQ(titlesOf(expense), (QStringList{u"单据信息"_s, u"支付信息"_s, u"支出信息"_s, u"操作信息"_s}));
    // The amount of an expense comes from its own field, 260, and not from the 8.0 that saleBill
    // puts into the general paid amount.
    EXPECT_EQ(lineNamed(linesOf(expense), u"现金"_s)->value, u"¥260.00"_s);
}

TEST_F(BillSectionsTest, OperationTimesReadAsDates)
{
    // The time is built and shown in local time, so converting it to milliseconds and back gives
    // the same text in whatever zone the test runs.
    const QDateTime at(QDate(2026, 12, 16), QTime(9, 30, 5));
    const QString shown = u"2026-12-16 09:30:05"_s;
    // Milliseconds are read both as a number and as digits in a string. Text that is no date is
    // shown as it came, and an empty value becomes a dash.
    const struct
    {
        Json raw;
        QString expected;
    } cases[] = {{at.toMSecsSinceEpoch(), shown},
                 {QString::number(at.toMSecsSinceEpoch()), shown},
                 {u"2026-12-16 09:30:05"_s, shown},
                 {u"昨天"_s, u"昨天"_s},
                 {u""_s, u"-"_s}};
    for (const auto& c : cases) {
        JsonMap bill = saleBill();
        bill.insert(u"WRITETIME"_s, c.raw);
        EXPECT_EQ(lineNamed(linesOf(bill), u"操作时间"_s)->value, c.expected) << J::str(c.raw).toStdString();
    }
}

// A line's picture stands beside its texts from 280 wide, above them when narrower or with large
// text; a picture to fetch is its own view, one without a goods id the placeholder in its place.
TEST_F(BillSectionsTest, ALinesPictureStandsBesideItsTextsFrom280)
{
    const struct
    {
        int width;
        double scale;
        bool beside;
    } cases[] = {{280, 1.0, true}, {279, 1.0, false}, {600, 1.0, true}, {600, 1.5, false}};
    // The text scale is global. The destructor puts it back to 1.0 even when an ASSERT leaves the
    // test early, so later tests are not laid out with large text.
    struct ScaleBack
    {
        ~ScaleBack() { UiText::setScale(1.0); }
    } scaleBack;
    for (const bool fetched : {true, false}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.width << " at " << c.scale << (fetched ? " fetched" : " placeholder"));
            UiText::setScale(c.scale);
            JsonMap goods{{u"GOODSNAME"_s, u"矿泉水"_s}, {u"PRICE"_s, 2}, {u"PAYPRICE"_s, 2}, {u"QTY"_s, 1}};
            if (fetched)
                goods.insert(u"GOODSID"_s, u"G1"_s);
            // Called for its effect: it fills the holder with the sections, from which the goods
            // line is then taken.
            linesOf(withGoods(1, goods));
            // On its own, at the width a section would give it.
            std::unique_ptr<BillGoodsLine> detail(holder->findChild<BillGoodsLine*>(u"bill-detail"_s));
            ASSERT_NE(detail, nullptr);
            // The smart pointer now owns the line, so it has to leave its parent, or the holder
            // would delete it a second time.
            detail->setParent(nullptr);
            auto* image = detail->findChild<QWidget*>(u"bill-detail-image"_s);
            EXPECT_EQ(image != nullptr, fetched);
            ASSERT_FALSE(detail->pairs().isEmpty());
            detail->resize(c.width, 600);
            detail->show();
            QCoreApplication::processEvents();
            detail->layout()->activate();
            // Without a goods id there is no picture widget, so the place is asked of the line
            // itself, which answers in both cases. Where a widget exists, the two must agree.
            const QRect img = detail->pictureRect();
            if (image) {
                EXPECT_EQ(img, image->geometry());
            }
            EXPECT_EQ(img.size(), QSize(60, 60));
            const QRect text = detail->textsRect();
            if (c.beside) {
                // right() is the last pixel inside the picture, hence the 1 before the gap of 12.
                EXPECT_EQ(text.left(), img.right() + 1 + 12);
                EXPECT_EQ(text.top(), img.top());
            } else {
                EXPECT_GE(text.top(), img.bottom() + 1 + 12);
                EXPECT_EQ(img.left(), 0);
            }
        }
    }
}

// A goods line keeps a server's megabytes of a name whole, shows a few lines of it ending in an
// ellipsis and tells the start of it on hover over the value only, as the section's labels do.
TEST_F(BillSectionsTest, AGoodsNameOfMegabytesIsCutAndToldOnHover)
{
    const QString huge(10 * 1024 * 1024, u'货');
    linesOf(withGoods(1, JsonMap{{u"GOODSNAME"_s, huge}, {u"PRICE"_s, 2}, {u"PAYPRICE"_s, 2}, {u"QTY"_s, 1}}));
    std::unique_ptr<BillGoodsLine> detail(holder->findChild<BillGoodsLine*>(u"bill-detail"_s));
    ASSERT_NE(detail, nullptr);
    detail->setParent(nullptr);
    ASSERT_FALSE(detail->pairs().isEmpty());
    EXPECT_EQ(detail->pairs().first().value, huge) << "the whole name is kept";
    // The line gets the height it asks for at this width, so the value's place is the real one and
    // not stretched by spare room.
    detail->resize(600, detail->heightForWidth(600));
    detail->show();
    QCoreApplication::processEvents();

    // Where the screen reader is told the caption and the name stand.
    A11y::install();
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(detail.get());
    ASSERT_TRUE(iface);
    QRect value;
    QRect label;
    // The line paints its texts and has no widget for them, so their places are taken from its
    // accessible children. Those give screen coordinates, which are turned into the line's own,
    // and the captions are told apart by name.
    for (int i = 0; i < iface->childCount(); ++i) {
        QAccessibleInterface* child = iface->child(i);
        ASSERT_TRUE(child);
        const QRect local(detail->mapFromGlobal(child->rect().topLeft()), child->rect().size());
        if (child->text(QAccessible::Name) == huge)
            value = local;
        else if (child->text(QAccessible::Name) == u"商品/服务"_s)
            label = local;
    }
    ASSERT_FALSE(value.isNull());
    ASSERT_FALSE(label.isNull());
    EXPECT_LT(value.height(), detail->height()) << "a few lines of it, not ten megabytes";

    // The help event is sent directly, with no wait for the hover delay. The caption goes first,
    // while no tip is showing, so an empty text really means that it offered none.
    QHelpEvent overLabel(QEvent::ToolTip, label.center(), detail->mapToGlobal(label.center()));
    QCoreApplication::sendEvent(detail.get(), &overLabel);
    EXPECT_TRUE(QToolTip::text().isEmpty()) << "a caption that fits tells nothing more";
    QHelpEvent overValue(QEvent::ToolTip, value.center(), detail->mapToGlobal(value.center()));
    QCoreApplication::sendEvent(detail.get(), &overValue);
    // Even the tip holds only the first part of the name, up to the fixed limit, and an ellipsis.
    EXPECT_EQ(QToolTip::text(), huge.first(ElidedLabel::kMaxTipChars) + u"\u2026"_s);
    QToolTip::hideText();
}

TEST_F(BillSectionsTest, TheModernLayoutSplitsIntoTwoColumnsFrom1200)
{
    // The last width with one column and the first with two. The view is shown and its events are
    // run, so that the resize has reached it before the columns are counted.
    for (const auto& [width, columns] : {std::pair{1199, 1}, std::pair{1200, 2}}) {
        BillSectionsView view(billSections(BillInfoModel(saleBill()), u"B7"_s, false), true);
        view.resize(width, 800);
        view.show();
        QCoreApplication::processEvents();
        EXPECT_EQ(view.columnCount(), columns) << width;
        // The container for the columns exists only in the arrangement with two.
        EXPECT_EQ(view.findChild<QWidget*>(u"bill-brand-columns"_s) != nullptr, columns == 2);
    }
    // The classic view is wider than 1200 here and must still keep one column; the style flags are
    // passed both to the sections and to the view.
    BillSectionsView classic(billSections(BillInfoModel(saleBill()), u"B7"_s, true), false);
    classic.resize(1400, 800);
    EXPECT_EQ(classic.columnCount(), 1);
}
