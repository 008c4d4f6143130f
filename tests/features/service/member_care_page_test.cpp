// The member-care lists against the loopback server: the period chips and the custom period, the
// search that asks at every keystroke, select-all over paging, the hand-over, and return visits.

#include "features/common/filter_date_shop_page.h"
#include "features/marketing/add_direct_coupon_page.h"
#include "features/marketing/send_sms_page.h"
#include "features/service/member_care_pages.h"
#include "features/service/resturn_visit_page.h"
#include "features/service/service_requests.h"

#include "core/ui/controls/filter_chip.h"
#include "core/ui/controls/search_bar.h"
#include "core/ui/form/form_controls.h"
#include "service_fixture.h"

#include "core/net/app_network.h"

#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QPlainTextEdit>
#include <QPointer>

using namespace Qt::StringLiterals;
namespace R = ServiceRequests;

namespace {

// Wraps rows in the paged answer the lists read. The total and the number of pages are given apart
// from the rows, so a test can announce more rows than one page carries.
JsonMap pageOf(JsonList rows, qint64 total, qint64 pn, qint64 pages)
{
    return JsonMap{{u"PageData"_s,
                    JsonMap{{u"PN"_s, pn}, {u"PageNumber"_s, pages}, {u"TotalNumber"_s, total}, {u"DataArr"_s, rows}}}};
}

// The identity of a member depends only on its number, so overlapping ranges yield the same member
// again; the select-all test uses this to repeat V0 on page 2.
JsonList members(int from, int count)
{
    JsonList rows;
    for (int i = from; i < from + count; ++i)
        rows.append(JsonMap{{u"ID"_s, u"V"_s + QString::number(i)},
                            {u"NAME"_s, u"会员"_s + QString::number(i)},
                            {u"MOBILENO"_s, u"1380000"_s + QString::number(i)}});
    return rows;
}

// Opens member-care pages on a fixed clock with every permission granted. Tests set their server
// answers before calling open, because a page asks for its list as soon as it is pushed.
class MemberCarePageTest : public ServicePageTest
{
protected:
    void SetUp() override
    {
        ServicePageTest::SetUp();
        grantEveryPermission();
        // The extra 400 ms let the tests see that a period sent to the server is cut to the whole
        // second.
        ServiceVipList::clock = [] { return QDateTime(QDate(2025, 12, 10), QTime(9, 30, 15, 400)); };
        openWindow(QSize(1000, 760));
    }
    void TearDown() override
    {
        // The clock is static and outlives the fixture, so it is emptied here; otherwise later
        // tests would run on the fixed date.
        ServiceVipList::clock = {};
        ServicePageTest::TearDown();
    }
    // Waits until the list holds the expected number of rows; the default of 3 fits members(0, 3).
    // The result of the wait is not returned, so a list that never fills shows up in the caller's
    // own expectations.
    template <typename P> P* open(int rows = 3)
    {
        auto* page = push(new P);
        waitFor([&] { return page->list()->items.size() == rows; });
        return page;
    }
    // Needs at least one earlier request with this code, since it takes the last element of the
    // list.
    LoopbackRequest last(const QString& code) const { return server.requestsFor(code).last(); }
    void click(const QString& name) { QTest::mouseClick(shown<QAbstractButton>(name), Qt::LeftButton); }
};

} // namespace

TEST_F(MemberCarePageTest, TodaySendsOneSecondAndACustomPeriodSendsItsShopsAndType)
{
    server.on(R::kBirthdayVipsCode,
              [](const LoopbackRequest&) { return LoopbackReply::ok(pageOf(members(0, 3), 3, 1, 1)); });
    auto* page = open<BirthdayVipPage>();
    // The first load goes out with the session's shop in quotes, type 0 and an empty filter,
    // before any chip is touched.
    const LoopbackRequest first = server.requestsFor(R::kBirthdayVipsCode).first();
    EXPECT_EQ(first.param(u"ShopID"_s), u"'900201'"_s);
    EXPECT_EQ(first.param(u"type"_s), u"0"_s);
    EXPECT_EQ(first.param(u"filter"_s), QString());

    click(u"service-vip-category-0"_s);
    ASSERT_TRUE(waitSent(R::kBirthdayVipsCode, 2));
    // Begin and end are both 9:30:15 exactly: today's preset is a single instant, with the clock's
    // 400 ms cut off.
    const qint64 second = QDateTime(QDate(2025, 12, 10), QTime(9, 30, 15)).toMSecsSinceEpoch();
    EXPECT_EQ(last(R::kBirthdayVipsCode).param(u"BeginDate"_s).toLongLong(), second);
    EXPECT_EQ(last(R::kBirthdayVipsCode).param(u"EndDate"_s).toLongLong(), second);

    // Dismissed: the chip goes back, nothing is asked.
    click(u"service-vip-category-4"_s);
    ASSERT_TRUE(waitFor([&] {
        return shown<FilterDateShopPage>(u"FilterDateShopPage"_s) || nav->window->findChild<FilterDateShopPage*>();
    }));
    // The chip moves to the custom period as soon as it is clicked, before a period is chosen.
    // That is why a dismissed page has to put it back.
    EXPECT_EQ(page->chipIndex(), 4);
    // Popping without a value stands for the user leaving the page.
    AppNavigator::pop(nav->window->findChild<FilterDateShopPage*>());
    ASSERT_TRUE(waitFor([&] { return page->chipIndex() == 0; }));
    // Gives a wrongly sent request time to reach the server; without it the count of 2 could pass
    // too early.
    NavHarness::settle();
    EXPECT_EQ(sent(R::kBirthdayVipsCode), 2);

    click(u"service-vip-category-4"_s);
    ASSERT_TRUE(waitFor([&] { return nav->window->findChild<FilterDateShopPage*>() != nullptr; }));
    // The shops in the result are already quoted and replace the session's shop as they are.
    const FilterDateShopResult chosen{QDateTime(QDate(2025, 1, 1), QTime(0, 0)),
                                      QDateTime(QDate(2025, 1, 31), QTime(23, 59)), u"'1','2'"_s};
    AppNavigator::pop(nav->window->findChild<FilterDateShopPage*>(), QVariant::fromValue(chosen));
    ASSERT_TRUE(waitSent(R::kBirthdayVipsCode, 3));
    EXPECT_EQ(page->chipIndex(), 4);
    // A custom period is marked by type 1, where the presets send 0.
    EXPECT_EQ(last(R::kBirthdayVipsCode).param(u"type"_s), u"1"_s);
    EXPECT_EQ(last(R::kBirthdayVipsCode).param(u"ShopID"_s), u"'1','2'"_s);
    EXPECT_EQ(last(R::kBirthdayVipsCode).param(u"BeginDate"_s).toLongLong(), chosen.begin.toMSecsSinceEpoch());
}

TEST_F(MemberCarePageTest, TypingAsksAtEveryKeystrokeAndOnlyTheFullTextsAnswerShows)
{
    server.on(R::kMonthAddVipsCode, [](const LoopbackRequest& r) {
        // The length of the text picks the members: no text gives V0 to V2, one letter V10 to V12,
        // and ten letters the single V100. An answer shown at the wrong moment can therefore be
        // told by its first ID.
        const QString f = r.param(u"filter"_s);
        // The full text's answer waits for the test, so the shorter texts' answers come first.
        LoopbackReply reply = LoopbackReply::ok(pageOf(members(f.size() * 10, f.size() == 10 ? 1 : 3), 3, 1, 1));
        return f.size() == 10 ? reply.hold() : reply;
    });
    auto* page = open<MonthAddVipPage>();
    EXPECT_FALSE(last(R::kMonthAddVipsCode).paramNames().contains(u"type"_s)) << "the new-member list sends no type";
    // One tick is set beforehand so that the test can see the new search clear it.
    page->toggle(0);
    ASSERT_EQ(page->selected(), 1);
    QLineEdit* field = shown<AppSearchField>(u"service-vip-search"_s)->field();
    const int before = sent(R::kMonthAddVipsCode);
    // Counting starts after the first page has loaded, so only answers to the typed texts are
    // counted.
    int taken = 0;
    const QMetaObject::Connection counting =
        QObject::connect(&AppNetwork::manager(), &QNetworkAccessManager::finished, [&taken] { ++taken; });
    // Ten separate inserts make ten texts, from "a" to ten letters, and each one must send its own
    // request without waiting for a pause in typing.
    for (int i = 0; i < 10; ++i)
        field->insert(u"a"_s);
    ASSERT_TRUE(waitSent(R::kMonthAddVipsCode, before + 10));
    // Exactly one answer is held back: the one for the ten letters.
    ASSERT_EQ(server.heldCount(), 1);
    // All nine shorter texts' answers are in while the full text's waits: none of them may show.
    ASSERT_TRUE(waitFor([&] { return taken == 9; }));
    // The nine answers have arrived, but the page may still have to handle them; settling makes
    // sure that an unwanted update would be visible below.
    NavHarness::settle();
    EXPECT_EQ(page->list()->items.size(), 3);
    EXPECT_EQ(page->list()->items.first().str(u"ID"_s), u"V0"_s) << "an overtaken answer leaves the list alone";
    EXPECT_EQ(page->selected(), 0) << "a first page clears the ticks";

    EXPECT_EQ(server.releaseHeld(), 1);
    ASSERT_TRUE(waitFor([&] { return page->list()->items.size() == 1; }));
    // The connection has no receiver object that would end it, and its slot writes to a local
    // counter, so it is cut before that counter goes out of scope.
    QObject::disconnect(counting);
    EXPECT_EQ(page->list()->items.first().str(u"ID"_s), u"V100"_s);
}

TEST_F(MemberCarePageTest, SelectAllTicksLaterPagesAndHandsEachMemberOverOnce)
{
    server.on(R::kInvalidVipsCode, [](const LoopbackRequest& r) {
        // Page 2 holds a second item of member V0.
        if (r.param(u"PN"_s) == u"1")
            return LoopbackReply::ok(pageOf(members(0, 3), 5, 1, 2));
        // Together the pages hold V0, V1, V2, V0 and V3: five rows but four members.
        JsonList second = members(0, 1);
        second.append(members(3, 1).at(0));
        return LoopbackReply::ok(pageOf(second, 5, 2, 2));
    });
    auto* page = open<InvalidVipPage>();
    NavHarness::settle();
    EXPECT_EQ(shown<QLabel>(u"service-vip-summary"_s)->text(), u"记录总数5，已选0"_s) << "the total follows the answer";
    click(u"service-vip-select-all"_s);
    EXPECT_EQ(page->selected(), 3);
    EXPECT_EQ(shown<QLabel>(u"service-vip-summary"_s)->text(), u"记录总数5，已选3"_s);
    auto more = page->list()->loadMore();
    ASSERT_TRUE(waitFor([&] { return page->list()->items.size() == 5; }));
    // Select-all stays in force for rows that arrive later: the two rows of page 2 are ticked on
    // arrival, 3 + 2 = 5.
    EXPECT_EQ(page->selected(), 5);
    EXPECT_TRUE(page->selectAllOn());
    EXPECT_TRUE(ServiceVipList::isSelected(page->list()->items.last()));
    // Row 4 is V3. Without it the ticked rows are V0, V1, V2 and again V0, which leaves three
    // different members for the hand-over.
    page->toggle(4);
    EXPECT_FALSE(page->selectAllOn()) << "unticking one row turns select-all off";

    // With true the ticked members go to the coupon page.
    page->send(true);
    NavHarness::settle();
    auto* coupon = nav->window->findChild<AddDirectCouponPage*>();
    ASSERT_NE(coupon, nullptr);
    EXPECT_EQ(coupon->recipients().size(), 3) << "V0's second item hands V0 over once";
}

TEST_F(MemberCarePageTest, ReturnVisitsFilterByStateAndTheRecordRefusesAnEmptyRemark)
{
    server.on(R::kReturnVisitsCode, [](const LoopbackRequest&) {
        JsonList rows{JsonMap{{u"ID"_s, u"RV1"_s}, {u"VIPNAME"_s, u"吴敏"_s}, {u"RETURNVISITDATE"_s, u"2025-12-09"_s}}};
        return LoopbackReply::ok(pageOf(rows, 1, 1, 1));
    });
    // The answer depends on the id asked for: "DONE" comes back as completed, any other id as
    // still open. The one-digit phone serves the refused call further down.
    server.on(R::kReturnVisitRecordCode, [](const LoopbackRequest& r) {
        const bool done = r.param(u"DetailID"_s) == u"DONE";
        return LoopbackReply::ok(JsonMap{
            {u"VipData"_s, JsonMap{{u"NAME"_s, u"吴敏"_s}, {u"MOBILENO"_s, u"1"_s}, {u"ISRETURNVISIT"_s, done}}},
            {u"List"_s, JsonList()}});
    });
    auto* page = push(new ResturnVisitPage);
    ASSERT_TRUE(waitFor([&] { return page->list()->items.size() == 1; }));
    const LoopbackRequest first = server.requestsFor(R::kReturnVisitsCode).first();
    // The list starts at filterIndex -1 and, unlike the member lists, sends its shop id without
    // quotes.
    EXPECT_EQ(first.param(u"filterIndex"_s), u"-1"_s);
    EXPECT_EQ(first.param(u"ShopID"_s), u"900201"_s);

    auto done = page->chooseStatus();
    ASSERT_TRUE(waitFor([&] { return shown<QAbstractButton>(u"selectOption2"_s) != nullptr; }));
    // Option 2 becomes filterIndex 1, one less than its number, which fits the starting value of
    // -1.
    QTest::mouseClick(shown<QAbstractButton>(u"selectOption2"_s), Qt::LeftButton); // "已完成"
    QTest::mouseClick(shown<QAbstractButton>(u"selectConfirm"_s), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return page->filterIndex() == 1; }));
    // The index changes before the new request reaches the server, so the request is awaited on
    // its own.
    ASSERT_TRUE(waitFor([&] { return last(R::kReturnVisitsCode).param(u"filterIndex"_s) == u"1"_s; }));

    auto* record = push(new ResturnVisitLogPage(u"RV1"_s));
    ASSERT_TRUE(waitFor([&] { return record->loaded(); }));
    NavHarness::settle();
    ASSERT_NE(shown(u"visit-form"_s), nullptr);
    QTest::mouseClick(shown<QAbstractButton>(u"visit-save"_s), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return told(u"回访内容不能为空"_s); }));
    // The empty remark is refused on the page itself, before anything is sent.
    EXPECT_EQ(sent(R::kSaveReturnVisitCode), 0);
    auto calling = record->call();
    EXPECT_EQ(answer(u"dialogConfirm"_s), u"电话号码有误"_s) << "a one-digit phone is refused";

    server.on(R::kSaveReturnVisitCode, [](const LoopbackRequest&) { return LoopbackReply::ok(); });
    // Only a truly empty remark is refused. A single space passes and is sent untrimmed, so adding
    // a trim to the check would change what can be saved.
    shown<AppTextField>(u"visit-remark"_s)->textEdit()->setPlainText(u" "_s);
    QTest::mouseClick(shown<QAbstractButton>(u"visit-save"_s), Qt::LeftButton);
    ASSERT_TRUE(waitSent(R::kSaveReturnVisitCode, 1));
    EXPECT_EQ(last(R::kSaveReturnVisitCode).param(u"Remark"_s), u" "_s) << "a blank is saved";
    EXPECT_EQ(last(R::kSaveReturnVisitCode).param(u"IsReturnVisit"_s), u"false"_s);

    // The page closes itself after saving and may be deleted, so the raw pointer must not be used
    // while waiting. QPointer turns null on deletion, and a page that is merely hidden counts as
    // closed too.
    QPointer<ResturnVisitLogPage> saved = record;
    ASSERT_TRUE(waitFor([&] { return saved.isNull() || !saved->isVisible(); })) << "a saved record closes";
    auto* completed = push(new ResturnVisitLogPage(u"DONE"_s));
    ASSERT_TRUE(waitFor([&] { return completed->loaded(); }));
    NavHarness::settle();
    // Searching the children, not just what is shown, proves that the form was never built and is
    // not simply hidden.
    EXPECT_EQ(completed->findChild<QWidget*>(u"visit-form"_s), nullptr) << "a completed row opens without the form";
}
