// Return visits against the loopback server: the record beside the list on wide windows and over
// it on narrow ones, the open row marked, and the next page asked for at the end of the list.

#include "features/service/resturn_visit_page.h"
#include "features/service/service_requests.h"

#include "core/ui/adaptive/list_detail_layout.h"
#include "service_fixture.h"
#include "support/language_scope.h"

#include <QScrollArea>
#include <QScrollBar>

#include <optional>

using namespace Qt::StringLiterals;
namespace R = ServiceRequests;

namespace {

// Numbers the visits from the given start and puts them all on one day, so pages can continue each
// other's ids and a page of two days is joined from two calls.
JsonList visits(int from, int count, const QString& day)
{
    JsonList rows;
    for (int i = from; i < from + count; ++i)
        rows.append(JsonMap{{u"ID"_s, u"RV"_s + QString::number(i)},
                            {u"VIPNAME"_s, u"会员"_s + QString::number(i)},
                            {u"MOBILENO"_s, u"1380000"_s + QString::number(i)},
                            {u"GOODSNAME"_s, u"洗剪吹"_s},
                            {u"RETURNVISITDATE"_s, day}});
    return rows;
}

// Page number and number of pages are set by the caller; the list judges from them whether another
// page is to be asked for.
JsonMap pageOf(JsonList rows, qint64 total, qint64 pn, qint64 pages)
{
    return JsonMap{{u"PageData"_s,
                    JsonMap{{u"PN"_s, pn}, {u"PageNumber"_s, pages}, {u"TotalNumber"_s, total}, {u"DataArr"_s, rows}}}};
}

// Runs the visit list with its record page at window sizes chosen by each test. The helpers look
// widgets up afresh on each call, because rows and records are replaced while a test runs.
class ReturnVisitPageTest : public ServicePageTest
{
protected:
    void SetUp() override
    {
        ServicePageTest::SetUp();
        // Every record gets the same answer, so a test learns which visit was opened from the
        // DetailID asked for, not from the content.
        server.on(R::kReturnVisitRecordCode, [](const LoopbackRequest&) {
            return LoopbackReply::ok(JsonMap{
                {u"VipData"_s,
                 JsonMap{{u"NAME"_s, u"吴敏"_s}, {u"MOBILENO"_s, u"13800000001"_s}, {u"ISRETURNVISIT"_s, false}}},
                {u"List"_s, JsonList()}});
        });
    }
    // Page 1 holds 12 rows of 9 December, page 2 four more of that day and two of the 8th.
    void twoPages()
    {
        // The counts are 12 on page 1 and 4 + 2 on page 2, 18 in all. The day of 9 December runs
        // across the page boundary, so the second page has to extend an existing group and also
        // start a new one.
        server.on(R::kReturnVisitsCode, [](const LoopbackRequest& r) {
            if (r.param(u"PN"_s) == u"1")
                return LoopbackReply::ok(pageOf(visits(0, 12, u"2025-12-09"_s), 18, 1, 2));
            JsonList rows = visits(12, 4, u"2025-12-09"_s);
            for (const Json& row : visits(16, 2, u"2025-12-08"_s))
                rows.append(row);
            return LoopbackReply::ok(pageOf(rows, 18, 2, 2));
        });
    }
    // The window size comes first because it decides whether the record will stand beside the list
    // or over it. Settling after the rows arrive lets the layout finish before a test measures or
    // clicks.
    ResturnVisitPage* open(QSize window, int rows)
    {
        openWindow(window);
        auto* page = push(new ResturnVisitPage);
        waitFor([&] { return page->list()->items.size() == rows; });
        NavHarness::settle();
        return page;
    }
    void tap(const QString& row)
    {
        QWidget* w = shown(row);
        // A failed ASSERT leaves only this helper, not the calling test, so the row's name is
        // printed to show which tap went wrong.
        ASSERT_NE(w, nullptr) << row.toStdString();
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(8, 8));
        NavHarness::settle();
    }
    // Counts only the record pages not hidden within the window. A replaced page that still exists
    // but is hidden is left out, so a size of 1 means that one record is on view.
    QList<ResturnVisitLogPage*> records() const
    {
        QList<ResturnVisitLogPage*> out;
        for (auto* p : nav->window->findChildren<ResturnVisitLogPage*>())
            if (p->isVisibleTo(nav->window.get()))
                out << p;
        return out;
    }
    // Returns the day headings as displayed, skipping hidden labels, so that one comparison covers
    // the text, the counts and the order of the groups.
    QStringList dayHeaders() const
    {
        QStringList out;
        for (auto* l : nav->window->findChildren<QLabel*>(u"visit-day"_s))
            if (l->isVisibleTo(nav->window.get()))
                out << l->text();
        return out;
    }
    // Whether the row is shown and marked as the open one (rows are built again on each change).
    std::optional<bool> marked(const QString& row) const
    {
        QWidget* w = shown(row);
        // A missing row is kept apart from an unmarked one: nullopt equals neither true nor false,
        // so a check for false also proves that the row is on view.
        if (!w)
            return std::nullopt;
        return w->property("selected").toBool();
    }
    // Counts from 0 in the order the records were asked for; that many requests must already have
    // arrived.
    QString askedRecord(int i) const
    {
        return server.requestsFor(R::kReturnVisitRecordCode).at(i).param(u"DetailID"_s);
    }
};

} // namespace

TEST_F(ReturnVisitPageTest, OnAWideWindowTheRecordStandsBesideTheListAndTheOpenRowIsMarked)
{
    server.on(R::kReturnVisitsCode,
              [](const LoopbackRequest&) { return LoopbackReply::ok(pageOf(visits(0, 2, u"2025-12-09"_s), 2, 1, 1)); });
    auto* page = open(QSize(1366, 760), 2);
    tap(u"visit-row-RV0"_s);
    ASSERT_TRUE(waitFor([&] { return records().size() == 1 && records().first()->loaded(); }));
    EXPECT_EQ(askedRecord(0), u"RV0"_s);
    ResturnVisitLogPage* record = records().first();
    // Both positions are taken in window coordinates, since the record and the list have different
    // parents and their own x values could not be compared.
    const QPoint at = record->mapTo(nav->window.get(), QPoint(0, 0));
    QWidget* list = shown(u"visit-list"_s);
    ASSERT_NE(list, nullptr) << "the list stays in view";
    EXPECT_GE(at.x(), list->mapTo(nav->window.get(), QPoint(list->width(), 0)).x()) << "the record stands at its right";
    // The mark is awaited, not read at once, because the rows are rebuilt after the tap and a
    // widget fetched earlier may be gone.
    ASSERT_TRUE(waitFor([&] { return marked(u"visit-row-RV0"_s) == true; }));
    EXPECT_EQ(marked(u"visit-row-RV1"_s), false);

    // Tapping the row that is already open must not load its record a second time; the count stays
    // at 1.
    tap(u"visit-row-RV0"_s);
    EXPECT_EQ(server.requestsFor(R::kReturnVisitRecordCode).size(), 1) << "the open row opens nothing new";

    tap(u"visit-row-RV1"_s);
    // The request is awaited before the record is: until the new page takes over, the old record
    // alone would already satisfy the next condition.
    ASSERT_TRUE(waitFor([&] { return server.requestsFor(R::kReturnVisitRecordCode).size() == 2; }));
    EXPECT_EQ(askedRecord(1), u"RV1"_s);
    ASSERT_TRUE(waitFor([&] { return records().size() == 1 && records().first()->loaded(); }))
        << "another row replaces the record";
    ASSERT_TRUE(waitFor([&] { return marked(u"visit-row-RV1"_s) == true; }));
    EXPECT_EQ(marked(u"visit-row-RV0"_s), false);
    EXPECT_TRUE(page->layout()->isWide());

    // Closing the record from its own side has to reach the list too, or RV1 would stay marked
    // with nothing open.
    AppNavigator::pop(records().first());
    ASSERT_TRUE(waitFor([&] { return records().isEmpty(); }));
    ASSERT_TRUE(waitFor([&] { return marked(u"visit-row-RV1"_s) == false; })) << "a closed record leaves no row marked";
}

TEST_F(ReturnVisitPageTest, OnANarrowWindowTheRecordCoversTheList)
{
    server.on(R::kReturnVisitsCode,
              [](const LoopbackRequest&) { return LoopbackReply::ok(pageOf(visits(0, 2, u"2025-12-09"_s), 2, 1, 1)); });
    // At 500 pixels the window is too narrow for two panes.
    open(QSize(500, 760), 2);
    tap(u"visit-row-RV0"_s);
    ASSERT_TRUE(waitFor([&] { return records().size() == 1 && records().first()->loaded(); }));
    EXPECT_EQ(records().first()->width(), 500) << "the record takes the whole window";
    EXPECT_EQ(shown(u"visit-list"_s), nullptr) << "the list is covered";
}

TEST_F(ReturnVisitPageTest, ScrollingToTheEndLoadsTheNextPageIntoItsDays)
{
    twoPages();
    auto* page = open(QSize(1000, 560), 12);
    NavHarness::settle();
    // Twelve rows must be taller than the view at this window size. If they were not, the end of
    // the list would be in sight from the start and this test could not tell scrolling from
    // loading.
    ASSERT_EQ(server.requestsFor(R::kReturnVisitsCode).size(), 1) << "a first page that fills the view asks no more";
    EXPECT_EQ(dayHeaders(), QStringList{u"2025-12-09 星期二 12条"_s});

    auto* scroll = shown<QScrollArea>(u"visit-list"_s);
    ASSERT_NE(scroll, nullptr);
    // Without a scroll range the setValue below would change nothing and no scrolling would take
    // place.
    ASSERT_GT(scroll->verticalScrollBar()->maximum(), 0);
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    ASSERT_TRUE(waitFor([&] { return page->list()->items.size() == 18; }));
    EXPECT_EQ(server.requestsFor(R::kReturnVisitsCode).last().param(u"PN"_s), u"2"_s);
    NavHarness::settle();
    // Page 2 brings four more rows for the first day, 12 + 4 = 16, and opens the second day with
    // its two. The first heading must not appear twice.
    EXPECT_EQ(dayHeaders(), (QStringList{u"2025-12-09 星期二 16条"_s, u"2025-12-08 星期一 2条"_s}))
        << "the new rows join their day";

    // The maximum has grown with the new rows, so it is read again to reach the real end. Page 2
    // of 2 is loaded, and the request count must stay at 2.
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    NavHarness::settle();
    EXPECT_EQ(server.requestsFor(R::kReturnVisitsCode).size(), 2) << "the last page asks for nothing more";
}

TEST_F(ReturnVisitPageTest, BesideARecordTheListKeepsToItsPaneInEveryLanguage)
{
    server.on(R::kReturnVisitsCode,
              [](const LoopbackRequest&) { return LoopbackReply::ok(pageOf(visits(0, 2, u"2025-12-17"_s), 2, 1, 1)); });
    for (const S::Kind kind : {S::Kind::Zh, S::Kind::ZhHant, S::Kind::En}) {
        // The language is set before the window opens, so the page is built in it, and it ends
        // with each round of the loop.
        LanguageScope language(kind);
        // Adds the language's number to any failure message, since the same checks run three
        // times.
        SCOPED_TRACE(int(kind));
        // Each round opens its own window and page, so no text laid out in the previous language
        // is measured.
        open(QSize(1366, 760), 2);
        tap(u"visit-row-RV0"_s);
        ASSERT_TRUE(waitFor([&] { return records().size() == 1; }));
        auto* scroll = shown<QScrollArea>(u"visit-list"_s);
        ASSERT_NE(scroll, nullptr);
        NavHarness::settle();
        // "Follow-ups for Wednesday, December 17, 2025: 2" is wider than the pane: it wraps.
        EXPECT_LE(scroll->widget()->width(), scroll->viewport()->width()) << "nothing scrolls sideways";
        // A maximum of 0 means that the list has no sideways scroll range at all.
        EXPECT_EQ(scroll->horizontalScrollBar()->maximum(), 0);
    }
}
