// The send records: the query's parameters and range rules, the lenient record, the texts of a
// record's status and failure, and the page's filters against the loopback server behind TLS.

#include "core/app/page_routes.h"
#include "core/l10n/s.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/adaptive/section_card.h"
#include "core/ui/form/form_controls.h"
#include "features/sms_records/sms_records_page.h"
#include "features/sms_records/sms_records_requests.h"
#include "features/sms_sign/sms_sign_errors.h"
#include "support/language_scope.h"
#include "support/look_scope.h"
#include "support/loopback_fixture.h"
#include "support/nav_harness.h"
#include "support/shots.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(SmsRecordQueryTest, TheFirstQueryCoversTheLastSevenDaysWithoutFilters)
{
    // Both ends of the range count: 4 June to 10 June is seven days, so the begin is today minus
    // six.
    const SmsRecordQuery q = SmsRecordQuery::initial(QDateTime(QDate(2024, 6, 10), QTime(9, 30)));
    EXPECT_EQ(q.begin, QDate(2024, 6, 4));
    EXPECT_EQ(q.end, QDate(2024, 6, 10));
    EXPECT_EQ(q.days(), 7);
    const JsonMap p = q.toParams(1);
    // The comparison covers the order of the keys as well as their names. A filter left unset is
    // missing from the parameters; it is not sent as an empty value.
    EXPECT_EQ(p.keys(), (QStringList{u"PN"_s, u"PageSize"_s, u"BeginDate"_s, u"EndDate"_s}));
    EXPECT_EQ(p.value(u"PN"_s).intValue(), 1);
    EXPECT_EQ(p.value(u"PageSize"_s).intValue(), 20);
    EXPECT_EQ(p.value(u"BeginDate"_s).stringValue(), u"2024-06-04"_s);

    // The copy keeps the dates and adds the three filters, so their keys must follow the four
    // fixed ones. Asking for page 2 shows that the page number is an argument and no part of the
    // query.
    SmsRecordQuery f = q;
    f.status = u"FAILED"_s;
    f.mobile = u"1234"_s;
    f.kind = u"GROUP"_s;
    EXPECT_EQ(f.toParams(2).keys(),
              (QStringList{u"PN"_s, u"PageSize"_s, u"BeginDate"_s, u"EndDate"_s, u"Status"_s, u"Mobile"_s, u"Kind"_s}));

    // 93 days are accepted, 94 refused.
    SmsRecordQuery r = q;
    r.begin = QDate(2024, 1, 1);
    // Days are counted with both ends: 1 January plus 92 days is 2 April 2024, a range of 93 days.
    // One day more, 3 April, makes 94 and crosses the limit.
    r.end = r.begin.addDays(92);
    EXPECT_FALSE(r.rangeTooLarge());
    r.end = r.begin.addDays(93);
    EXPECT_TRUE(r.rangeTooLarge());
}

TEST(SmsRecordQueryTest, TheFirstSelectableDayOfALeapDayIsAValidDate)
{
    // The first day is two years back. From 29 February 2024 that would be 29 February 2022, which
    // does not exist, so 28 February is expected; the second case is an ordinary day that keeps
    // its day and month.
    const struct
    {
        QDate today, first;
    } cases[] = {
        {QDate(2024, 2, 29), QDate(2022, 2, 28)},
        {QDate(2024, 6, 10), QDate(2022, 6, 10)},
    };
    for (const auto& c : cases) {
        const QDate first = SmsRecordQuery::firstSelectable(c.today);
        EXPECT_TRUE(first.isValid());
        EXPECT_EQ(first, c.first);
    }
}

TEST(SmsRecordTest, RecordsAndPagesAreReadLeniently)
{
    // Values of an unexpected JSON type do not make the reading fail: the number 7 becomes the
    // text id "7", the text "2" becomes two segments, and a map where the content should be text
    // leaves it empty.
    const SmsRecord r = SmsRecord::fromJson(Json(JsonMap{{u"Id"_s, qint64(7)},
                                                         {u"Segments"_s, u"2"_s},
                                                         {u"Refunded"_s, u"true"_s},
                                                         {u"Kind"_s, u"GROUP"_s},
                                                         {u"Content"_s, JsonMap()}}));
    EXPECT_EQ(r.id, u"7"_s);
    EXPECT_EQ(r.segments, 2);
    EXPECT_FALSE(r.refunded) << "only the JSON value true counts";
    EXPECT_TRUE(r.content.isEmpty());
    EXPECT_TRUE(r.isGroup());
    // A value that is no object at all still gives a record, with an empty id.
    EXPECT_TRUE(SmsRecord::fromJson(Json(u"x"_s)).id.isEmpty());

    // Page 1 of 3 with an item has more to load; page 3 of 3 has not, although it holds an item
    // too.
    const SmsRecordPage more = SmsRecordPage::fromJson(
        Json(JsonMap{{u"Page"_s, qint64(1)}, {u"TotalPages"_s, qint64(3)}, {u"Items"_s, JsonList{JsonMap()}}}));
    EXPECT_TRUE(more.hasMore());
    const SmsRecordPage last = SmsRecordPage::fromJson(
        Json(JsonMap{{u"Page"_s, qint64(3)}, {u"TotalPages"_s, qint64(3)}, {u"Items"_s, JsonList{JsonMap()}}}));
    EXPECT_FALSE(last.hasMore());
    // The Items key is missing here, which reads as an empty page. The page numbers alone, 1 of 3,
    // would promise more, so the items must be looked at as well.
    const SmsRecordPage empty =
        SmsRecordPage::fromJson(Json(JsonMap{{u"Page"_s, qint64(1)}, {u"TotalPages"_s, qint64(3)}}));
    EXPECT_FALSE(empty.hasMore()) << "a page without items ends the list";
}

TEST(SmsRecordTest, MobileFiltersAndTheTextsOfARecord)
{
    // Blank text means no filter and is valid. Otherwise the text must be digits, 4 to 20 of them
    // with both limits included: 3 and 21 fail, and so does "12a4" despite its fitting length.
    for (const auto& [text, ok] : {std::pair{u""_s, true},
                                   {u"  "_s, true},
                                   {u"123"_s, false},
                                   {u"1234"_s, true},
                                   {QString(20, u'1'), true},
                                   {QString(21, u'1'), false},
                                   {u"12a4"_s, false}})
        EXPECT_EQ(smsRecordMobileValid(text), ok) << text.toStdString();

    const std::shared_ptr<const S> zh = TestMessageSet::of(S::Kind::Zh);
    // The reason is looked up in order: a known code gives the local text, an unknown one gives
    // nothing by itself, and then the server's own reason is shown once there is one.
    SmsRecord group;
    group.kind = u"GROUP"_s;
    group.errCode = u"REJECTED:isv.CUSTOMER_REFUSED"_s;
    EXPECT_EQ(SmsRecordTexts::recordFailReason(*zh, group), u"号码已拒收，短信未发送"_s);
    group.errCode = u"SOMETHING_ELSE"_s;
    EXPECT_TRUE(SmsRecordTexts::recordFailReason(*zh, group).isEmpty());
    group.failReason = u"服务端原因"_s;
    EXPECT_EQ(SmsRecordTexts::recordFailReason(*zh, group), u"服务端原因"_s);
    // This record has no kind and no reason from the server, so its bare code must not appear as a
    // text.
    SmsRecord notice;
    notice.errCode = u"UNSUBSCRIBED"_s;
    EXPECT_TRUE(SmsRecordTexts::recordFailReason(*zh, notice).isEmpty());

    // For a campaign record in a known state the local text wins over the server's "WAIT". The
    // other record shows its raw status until the server's status text is set, and then that text.
    group.status = u"WAIT_TEMPLATE"_s;
    group.statusText = u"WAIT"_s;
    EXPECT_EQ(SmsRecordTexts::recordStatus(*zh, group), u"等待模板审核"_s);
    notice.status = u"SUCCESS"_s;
    EXPECT_EQ(SmsRecordTexts::recordStatus(*zh, notice), u"SUCCESS"_s);
    notice.statusText = u"发送成功"_s;
    EXPECT_EQ(SmsRecordTexts::recordStatus(*zh, notice), u"发送成功"_s);
}

namespace {

// The longest wait for the page, in milliseconds; a wait ends as soon as its condition holds.
constexpr int kBound = 5000;

// Opens the records page over a list of one record. A test starts with the page loaded and one
// list request already counted, so request counts in the tests begin at 1, not 0.
class SmsRecordsPageTest : public LoopbackTest
{
protected:
    void SetUp() override
    {
        // The base comes first because it prepares the server used below. TLS and the list reply
        // must be in place before the page is pushed, since opening the page sends the first
        // request.
        LoopbackTest::SetUp();
        ASSERT_TRUE(useSmsTls()) << "openssl could not make the test certificate";
        server.on(SmsRecordsApi::kListCode, [](const LoopbackRequest& r) {
            JsonList items;
            // The record takes the kind that was asked for, so a filtered list gets a matching
            // record. Without a filter it is a campaign record, which together with its batch id
            // serves the test that opens the batch.
            const QString kind = r.param(u"Kind"_s);
            items.append(JsonMap{{u"Id"_s, u"R1"_s},
                                 {u"Mobile"_s, u"13800001234"_s},
                                 {u"Content"_s, u"周末会员日"_s},
                                 {u"Sign"_s, u"小店"_s},
                                 {u"Status"_s, u"SUCCESS"_s},
                                 {u"Kind"_s, kind.isEmpty() ? u"GROUP"_s : kind},
                                 {u"BatchId"_s, u"B9"_s}});
            return LoopbackReply::ok(JsonMap{{u"Result"_s,
                                              JsonMap{{u"Page"_s, qint64(1)},
                                                      {u"Total"_s, qint64(1)},
                                                      {u"TotalPages"_s, qint64(1)},
                                                      {u"Items"_s, items}}}});
        });
        nav = std::make_unique<NavHarness>(QSize(1000, 800));
        nav->setRoot(u"CompanyAccountPage"_s);
        page = new SmsRecordsPage;
        auto pushed = AppNavigator::push(page);
        Q_UNUSED(pushed);
        NavHarness::settle();
        // Waiting for the end of loading alone could succeed before the load has begun; a
        // non-empty list shows that the reply has arrived. It also makes items().first() valid in
        // the tests.
        ASSERT_TRUE(QTest::qWaitFor([this] { return !page->isLoading() && !page->items().isEmpty(); }, kBound));
        NavHarness::settle();
    }
    void TearDown() override
    {
        // The window goes before the base is torn down, so no page is left when the server's
        // fixture ends. The page pointer does not own its page and must not be used after this.
        nav.reset();
        LoopbackTest::TearDown();
    }
    // Gives null when no widget of that name and type exists, so a test should assert the result
    // where the widget may be missing.
    template <typename W = QWidget> W* find(const QString& name) const { return nav->window->findChild<W*>(name); }
    QList<LoopbackRequest> calls() const { return server.requestsFor(SmsRecordsApi::kListCode); }

    std::unique_ptr<NavHarness> nav;
    SmsRecordsPage* page = nullptr;
};

} // namespace

TEST_F(SmsRecordsPageTest, TheFirstRequestAndTheMobileFilter)
{
    // This one request was sent by the page as it opened in SetUp; the test itself has not
    // searched yet.
    ASSERT_EQ(calls().size(), 1);
    const LoopbackRequest first = calls().first();
    EXPECT_EQ(first.param(u"PN"_s), u"1"_s);
    EXPECT_EQ(first.param(u"PageSize"_s), u"20"_s);
    EXPECT_EQ(first.param(u"EndDate"_s), QDate::currentDate().toString(u"yyyy-MM-dd"_s));
    EXPECT_EQ(first.param(u"BeginDate"_s), QDate::currentDate().addDays(-6).toString(u"yyyy-MM-dd"_s));
    for (const QString& absent : {u"Status"_s, u"Mobile"_s, u"Kind"_s})
        EXPECT_FALSE(first.hasParam(absent)) << absent.toStdString();
    EXPECT_TRUE(find<QPushButton>(u"sms-records-range"_s)->text().contains(u" ~ "_s));
    EXPECT_EQ(find<QLabel>(u"sms-records-total"_s)->text(), u"共 1 条"_s);

    auto* mobile = find<AppTextField>(u"sms-records-mobile"_s);
    // Three digits are one short of the minimum. The search is awaited to its end, so an unchanged
    // count proves that the request was held back and is not merely late.
    mobile->setText(u"123"_s);
    QCoro::waitFor(page->search());
    EXPECT_EQ(calls().size(), 1) << "an invalid number sends nothing";
    EXPECT_EQ(mobile->errorLabel()->text(), u"手机号只能输入 4 到 20 位数字"_s);
    // A valid number must do both: send the filter and clear the message left by the refused
    // search.
    mobile->setText(u"1234"_s);
    QCoro::waitFor(page->search());
    ASSERT_EQ(calls().size(), 2);
    EXPECT_EQ(calls().last().param(u"Mobile"_s), u"1234"_s);
    EXPECT_TRUE(mobile->errorLabel()->text().isEmpty());
}

TEST_F(SmsRecordsPageTest, TheCampaignTabReloadsWithItsKindOnce)
{
    find<QPushButton>(u"sms-records-tab-group"_s)->click();
    // The count turns 2 when the request reaches the server, before the page has its reply, so the
    // end of loading is waited for too.
    ASSERT_TRUE(QTest::qWaitFor([this] { return calls().size() == 2 && !page->isLoading(); }, kBound));
    EXPECT_EQ(calls().last().param(u"Kind"_s), u"GROUP"_s);
    // The change is called directly and awaited, so a second request for the same kind would
    // already be counted here.
    QCoro::waitFor(page->changeKind(u"GROUP"_s));
    EXPECT_EQ(calls().size(), 2) << "the selected tab again does nothing";
}

TEST_F(SmsRecordsPageTest, ARangeOfMoreThanNinetyThreeDaysIsRefused)
{
    // The picker is shared by the whole class and handed out by reference. It must be put back
    // before the test ends, because the replacement refers to the local askedFirst and other tests
    // would otherwise get it.
    SmsRecordsPage::RangePicker previous = SmsRecordsPage::rangePicker();
    QDate askedFirst;
    SmsRecordsPage::rangePicker() = [&askedFirst](QWidget*, QDate, QDate, QDate first,
                                                  QDate last) -> QCoro::Task<std::optional<std::pair<QDate, QDate>>> {
        askedFirst = first;
        // From 93 days before the last day up to that day is 94 days with both ends, one above the
        // limit.
        co_return std::pair{last.addDays(-93), last};
    };
    QCoro::waitFor(page->pickRange());
    SmsRecordsPage::rangePicker() = previous;
    EXPECT_EQ(askedFirst, QDate::currentDate().addYears(-2));
    // A refused range sends nothing and leaves the query as it was, still the seven days of the
    // opening.
    EXPECT_EQ(calls().size(), 1);
    EXPECT_EQ(page->query().days(), 7);
}

TEST_F(SmsRecordsPageTest, ViewBatchOpensTheBatchDetailWithTheSendingWindow)
{
    JsonMap opened;
    PageRoutes::add(u"SmsGroupBatchDetailPage"_s, [&opened](const JsonMap& argument) -> AppPage* {
        opened = argument;
        return new PlainPage(u"SmsGroupBatchDetailPage"_s);
    });
    // The task is kept and not awaited here: it lasts as long as the detail, and the test still
    // has to press the button. It is awaited at the end, after the batch page is popped.
    auto detail = page->showDetail(page->items().first());
    NavHarness::settle();
    ASSERT_TRUE(find(u"sms-record-detail"_s));
    auto* content = find<QLabel>(u"sms-record-detail-content"_s);
    ASSERT_TRUE(content);
    // The sign is put before the content in its brackets, although the reply gives the two
    // separately.
    EXPECT_EQ(content->text(), u"【小店】周末会员日"_s);
    find<QPushButton>(u"sms-record-view-batch"_s)->click();
    ASSERT_TRUE(QTest::qWaitFor([&opened] { return !opened.isEmpty(); }, kBound));
    EXPECT_EQ(opened.value(u"BatchId"_s).stringValue(), u"B9"_s);
    // The list reply holds no sending window, so 08:00 and 19:50 are not read from the record.
    EXPECT_EQ(opened.value(u"SubmitStart"_s).stringValue(), u"08:00"_s);
    EXPECT_EQ(opened.value(u"SubmitEnd"_s).stringValue(), u"19:50"_s);
    NavHarness::settle();
    AppNavigator::pop(find(u"SmsGroupBatchDetailPage"_s));
    QCoro::waitFor(detail);
}

// The filter card, the kind tabs, the total line and the records card share the body's edges, 8
// apart below the filters and 16 before the content, in both looks.
TEST_F(SmsRecordsPageTest, TheFiltersTabsAndRecordsShareTheirEdgesAndTheGaps)
{
    for (UiStyle style : {UiStyle::modern, UiStyle::classic}) {
        LookScope look(style);
        // SetUp's page was built in another look, so a new one is pushed for this look. The member
        // must follow it, because the wait and the spacing below ask this pointer.
        nav->setRoot(u"CompanyAccountPage"_s);
        page = new SmsRecordsPage;
        auto pushed = AppNavigator::push(page);
        Q_UNUSED(pushed);
        NavHarness::settle();
        ASSERT_TRUE(QTest::qWaitFor([this] { return !page->isLoading() && !page->items().isEmpty(); }, kBound));
        NavHarness::settle();
        // Gives the visible rectangle in window coordinates, so widgets with different parents can
        // be compared. A card's widget is larger than the card seen by its margin, which is taken
        // off first. A missing widget fails the test and gives an empty rectangle instead of a
        // crash.
        auto at = [this](const QString& name) {
            QWidget* w = find(name);
            EXPECT_TRUE(w) << name.toStdString();
            if (!w)
                return QRect();
            QRect r = w->rect();
            if (auto* card = qobject_cast<SectionCard*>(w))
                r = r.marginsRemoved(card->effectiveMargin());
            return QRect(w->mapTo(nav->window.get(), r.topLeft()), r.size());
        };
        const QRect filters = at(u"sms-records-filters"_s);
        const QRect tabs = at(u"sms-records-tabs"_s);
        const QRect total = at(u"sms-records-total"_s);
        const QRect records = at(u"sms-records-card"_s);
        SCOPED_TRACE(lookName(style));
        EXPECT_EQ(tabs.left(), filters.left());
        EXPECT_EQ(tabs.right(), filters.right());
        EXPECT_EQ(total.left(), filters.left());
        EXPECT_EQ(records.left(), filters.left());
        EXPECT_EQ(records.right(), filters.right());
        // QRect's bottom is the last row inside the rectangle, hence the extra 1: with filters
        // ending at row 99 and tabs starting at 108, the gap is 108 - 99 - 1 = 8.
        EXPECT_EQ(tabs.top() - filters.bottom() - 1, PageLayout::spacingOf(PageLayout::Gap::item, page));
        EXPECT_EQ(total.top() - tabs.bottom() - 1, PageLayout::spacingOf(PageLayout::Gap::section, page));
    }
}

// The detail's lines are 420 wide and show whole on a tall window; a narrow one still holds them.
TEST_F(SmsRecordsPageTest, TheDetailIs420WideAndShowsEveryLineOnATallWindow)
{
    nav->resize(QSize(1366, 768));
    auto detail = page->showDetail(page->items().first());
    NavHarness::settle();
    auto* dialog = find<QWidget>(u"sms-record-detail"_s);
    ASSERT_TRUE(dialog);
    auto* scroll = dialog->findChild<QScrollArea*>(u"dialogContentScroll"_s);
    // The width is measured at the viewport, the part really seen; the widget inside could be
    // wider and cut off.
    ASSERT_TRUE(scroll && scroll->widget());
    EXPECT_EQ(scroll->viewport()->width(), 420) << "the lines are seen 420 wide, not cut";
    EXPECT_EQ(scroll->verticalScrollBar()->maximum(), 0) << "nothing hidden below the fold";
    // The first detail is closed and its task finished before the second opens, so that the lookup
    // by name below cannot return the old dialog.
    find<QPushButton>(u"sms-record-detail-close"_s)->click();
    QCoro::waitFor(detail);

    nav->resize(QSize(400, 700));
    auto narrow = page->showDetail(page->items().first());
    NavHarness::settle();
    dialog = find<QWidget>(u"sms-record-detail"_s);
    ASSERT_TRUE(dialog);
    // The dialog leaves at least 32 of the window's width free, so it may be 368 wide at most, and
    // its lines must then be narrower than 420.
    EXPECT_LE(dialog->width(), 400 - 32);
    EXPECT_LT(dialog->findChild<QScrollArea*>(u"dialogContentScroll"_s)->viewport()->width(), 420);
    find<QPushButton>(u"sms-record-detail-close"_s)->click();
    QCoro::waitFor(narrow);
}

// Pictures of the records and a record's detail, in the three languages and both looks; written
// only when TESSARO_SHOTS names a folder.
TEST_F(SmsRecordsPageTest, ShotsOfTheRecordsAndTheDetail)
{
    for (UiStyle style : {UiStyle::modern, UiStyle::classic}) {
        LookScope look(style);
        for (S::Kind kind : {S::Kind::Zh, S::Kind::ZhHant, S::Kind::En}) {
            LanguageScope language(kind);
            const QString suffix = QString::fromLatin1(lookName(style)) + u'-'
                + (kind == S::Kind::Zh           ? u"zh"_s
                       : kind == S::Kind::ZhHant ? u"zh-Hant"_s
                                                 : u"en"_s);
            // A new page is made for every pass, since the one from SetUp was built before this
            // look and language were set.
            nav->setRoot(u"RootPage"_s);
            page = new SmsRecordsPage;
            auto pushed = AppNavigator::push(page);
            Q_UNUSED(pushed);
            NavHarness::settle();
            ASSERT_TRUE(QTest::qWaitFor([this] { return !page->isLoading() && !page->items().isEmpty(); }, kBound));
            NavHarness::settle();
            ASSERT_TRUE(find(u"sms-record-R1"_s));
            saveShot(nav->window->grab(), u"sms-records-"_s + suffix);
            auto detail = page->showDetail(page->items().first());
            NavHarness::settle();
            ASSERT_TRUE(find(u"sms-record-detail"_s));
            saveShot(nav->window->grab(), u"sms-record-detail-"_s + suffix);
            // The detail must be gone before the next pass, or it would still be open when the
            // next look and language are set.
            find<QPushButton>(u"sms-record-detail-close"_s)->click();
            QCoro::waitFor(detail);
        }
    }
}
