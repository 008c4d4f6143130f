/*
 * Runs the booking list and the customer page that leads to a new booking against a loopback
 * server. In the list tests byStatus plays the server's stored state: the list answer reads it and
 * a status change removes the booking from state 0, so a reload shows the effect. Tests find cards
 * by object name, click their buttons, answer the question that follows, then check the requests
 * and the cards left. Answers queued with server.once take the place of these handlers to refuse
 * or delay a request.
 */
#include "features/service/book_manager_page.h"

#include "core/ui/controls/painted_button.h"
#include "core/ui/controls/search_bar.h"
#include "features/service/service_requests.h"
#include "features/service/widgets/service_book_card.h"
#include "features/vip/vip_list_cell.h"
#include "service_fixture.h"

using namespace Qt::StringLiterals;
namespace R = ServiceRequests;

namespace {

// Wraps the rows as page 1 of 1 in the form the list answers use.
JsonMap pageOf(JsonList rows)
{
    return JsonMap{{u"PageData"_s, JsonMap{{u"PN"_s, 1}, {u"PageNumber"_s, 1}, {u"DataArr"_s, rows}}}};
}

Json bookingRow(const QString& id, const QString& name)
{
    return Json(JsonMap{
        {u"ID"_s, id}, {u"NAME"_s, name}, {u"GOODSNAME"_s, u"洗剪吹"_s}, {u"QTY"_s, 1}, {u"EMPNAME"_s, u"李娜"_s}});
}

class BookManagerPageTest : public ServicePageTest
{
protected:
    void SetUp() override
    {
        ServicePageTest::SetUp();
        // byStatus is read at each request, so a reload sees earlier changes. A state without an
        // entry gives an empty list.
        server.on(R::kBookingsCode, [this](const LoopbackRequest& r) {
            const int status = r.param(u"Status"_s).toInt();
            JsonList rows;
            for (const Json& b : byStatus.value(status))
                rows.append(b);
            return LoopbackReply::ok(pageOf(rows));
        });
        // Only the list of state 0 is rewritten, whatever new state is asked for; the booking is
        // not added to another list. The remaining rows are gathered first and then replace the
        // old list in one go.
        server.on(R::kBookingStatusCode, [this](const LoopbackRequest& r) {
            // The booking moves to its new state.
            JsonList left;
            for (const Json& b : byStatus.value(0))
                if (J::str(b.mapValue().value(u"ID"_s)) != r.param(u"ID"_s))
                    left.append(b);
            byStatus.insert(0, left);
            return LoopbackReply::ok();
        });
        // The third booking has no ID, so its card is named just "serviceBookCard-" and can be
        // looked up by that.
        byStatus.insert(0,
                        JsonList{bookingRow(u"BO1"_s, u"吴敏"_s), bookingRow(u"BO2"_s, u"林女士"_s),
                                 bookingRow(QString(), u"无号"_s)});
        byStatus.insert(1, JsonList{bookingRow(u"BO9"_s, u"黄军"_s)});
        openWindow();
    }
    // Waits for BO1's card, so it suits tests whose state 0 still holds BO1; the switching test
    // pushes the page itself.
    BookManagerPage* open()
    {
        auto* page = push(new BookManagerPage);
        waitFor([&] { return shown(u"serviceBookCard-BO1"_s) != nullptr; });
        return page;
    }
    // Looks the card up anew on each call, so no test keeps a pointer across a reload. It gives
    // null when no such card is shown, which tests use to see that a booking has gone.
    ServiceBookCard* card(const QString& id) const { return shown<ServiceBookCard>(u"serviceBookCard-"_s + id); }

    QHash<int, JsonList> byStatus;
};

} // namespace

TEST_F(BookManagerPageTest, TheListAsksByShopFilterPageAndState)
{
    open();
    ASSERT_GE(sent(R::kBookingsCode), 1);
    const LoopbackRequest r = server.requestsFor(R::kBookingsCode).first();
    EXPECT_EQ(keysOf(r), sorted(QStringList{u"ShopID"_s, u"Filter"_s, u"PN"_s, u"Status"_s}));
    EXPECT_EQ(r.param(u"ShopID"_s), u"900201"_s);
    EXPECT_EQ(r.param(u"Status"_s), u"0"_s);
    EXPECT_TRUE(card(u"BO1"_s)->arriveButton()->isEnabled());
    ASSERT_NE(shown(u"serviceBookCard-"_s), nullptr);
    auto* noId = shown<ServiceBookCard>(u"serviceBookCard-"_s);
    EXPECT_FALSE(noId->arriveButton()->isEnabled()) << "no request without an identifier";
    EXPECT_FALSE(noId->cancelButton()->isEnabled());
}

TEST_F(BookManagerPageTest, AnArrivalAsksSendsTextAndReloadsWithoutTheBooking)
{
    open();
    // Counted before the click, so that the reload after the change shows as a higher number.
    const int loads = sent(R::kBookingsCode);
    QTest::mouseClick(card(u"BO1"_s)->arriveButton(), Qt::LeftButton);
    EXPECT_EQ(answer(u"dialogConfirm"_s), u"您是否要进行到店确认?"_s);
    ASSERT_TRUE(waitSent(R::kBookingStatusCode, 1));
    const LoopbackRequest r = server.requestsFor(R::kBookingStatusCode).first();
    EXPECT_EQ(keysOf(r), sorted(QStringList{u"ID"_s, u"Status"_s}));
    EXPECT_EQ(r.param(u"ID"_s), u"BO1"_s);
    EXPECT_EQ(r.param(u"Status"_s), u"1"_s);
    ASSERT_TRUE(waitFor([&] { return told(u"已经到店确认"_s); }));
    // Both conditions are needed: the higher count proves that the list was asked again, the
    // missing card that the new answer was taken over.
    ASSERT_TRUE(waitFor([&] { return sent(R::kBookingsCode) > loads && card(u"BO1"_s) == nullptr; }));
    EXPECT_NE(card(u"BO2"_s), nullptr);
}

TEST_F(BookManagerPageTest, ADeclinedQuestionSendsNothing)
{
    open();
    QTest::mouseClick(card(u"BO2"_s)->cancelButton(), Qt::LeftButton);
    EXPECT_EQ(answer(u"dialogCancel"_s), u"您是否要取消预约?"_s);
    // Gives a wrongly sent request the chance to go out before the zero is checked.
    NavHarness::settle();
    EXPECT_EQ(sent(R::kBookingStatusCode), 0);
}

TEST_F(BookManagerPageTest, WhileAnArrivalIsOnItsWayTheCardOffersNoCancel)
{
    open();
    // The two seconds keep the change open while both cards are checked and the disabled button is
    // clicked.
    server.once(R::kBookingStatusCode, LoopbackReply::ok().after(2000));
    QTest::mouseClick(card(u"BO1"_s)->arriveButton(), Qt::LeftButton);
    answer(u"dialogConfirm"_s);
    // The card is tested for null first, as it may not be there at each moment of the wait.
    ASSERT_TRUE(waitFor([&] { return card(u"BO1"_s) && !card(u"BO1"_s)->arriveButton()->isEnabled(); }));
    EXPECT_FALSE(card(u"BO1"_s)->cancelButton()->isEnabled()) << "one status change per booking at a time";
    EXPECT_TRUE(card(u"BO2"_s)->cancelButton()->isEnabled()) << "the other bookings stay usable";
    QTest::mouseClick(card(u"BO1"_s)->cancelButton(), Qt::LeftButton);
    NavHarness::settle();
    EXPECT_EQ(question(), nullptr);
    // Waiting for the message means the delayed answer has arrived, so the single request counted
    // next covers the whole exchange.
    ASSERT_TRUE(waitFor([&] { return told(u"已经到店确认"_s); }));
    EXPECT_EQ(sent(R::kBookingStatusCode), 1);
}

// The queued refusal is answered instead of the handler, so byStatus stays as it was and BO2
// remains in the list. The load count must not move, because nothing changed that a reload could
// show.
TEST_F(BookManagerPageTest, ARefusedChangeMakesTheButtonsUsableAgainWithoutAReload)
{
    open();
    const int loads = sent(R::kBookingsCode);
    server.once(R::kBookingStatusCode, LoopbackReply::fail(u"该预约已处理"_s));
    QTest::mouseClick(card(u"BO2"_s)->cancelButton(), Qt::LeftButton);
    answer(u"dialogConfirm"_s);
    ASSERT_TRUE(waitFor([&] { return told(u"该预约已处理"_s); }));
    ASSERT_TRUE(waitFor([&] { return card(u"BO2"_s) && card(u"BO2"_s)->cancelButton()->isEnabled(); }));
    EXPECT_EQ(sent(R::kBookingsCode), loads);
}

TEST_F(BookManagerPageTest, SwitchingStateWhileTheFirstAnswerIsOnItsWayDropsThatAnswer)
{
    // The pending answer comes first, the arrived one after it: once the arrived rows show, the
    // pending answer has come and gone.
    server.once(R::kBookingsCode, LoopbackReply::ok(pageOf({bookingRow(u"BO1"_s, u"吴敏"_s)})).after(300));
    server.once(R::kBookingsCode, LoopbackReply::ok(pageOf({bookingRow(u"BO9"_s, u"黄军"_s)})).after(900));
    auto* page = push(new BookManagerPage);
    // The first request must be out before the state is switched, or the two queued answers would
    // not meet the requests they are meant for.
    ASSERT_TRUE(waitSent(R::kBookingsCode, 1));
    page->setStatus(R::BookingStatus::arrived);
    ASSERT_TRUE(waitFor([&] { return card(u"BO9"_s) != nullptr; }));
    EXPECT_EQ(card(u"BO1"_s), nullptr);
    ASSERT_NE(card(u"BO9"_s), nullptr);
    EXPECT_EQ(card(u"BO9"_s)->arriveButton(), nullptr) << "arrived bookings have no buttons";
    EXPECT_EQ(server.requestsFor(R::kBookingsCode).last().param(u"Status"_s), u"1"_s);
}

TEST_F(BookManagerPageTest, AScannedCodeFiltersWhileTheSearchFieldKeepsItsText)
{
    auto* page = open();
    // The scanner is static, so it is emptied again right after the scan. QCoro::waitFor runs an
    // event loop until the scan's coroutine has finished.
    BookManagerPage::scanner = [](QWidget*) -> QCoro::Task<std::optional<QString>> { co_return u"S0001"_s; };
    QCoro::waitFor(page->scan());
    BookManagerPage::scanner = {};
    EXPECT_EQ(server.requestsFor(R::kBookingsCode).last().param(u"Filter"_s), u"S0001"_s);
    EXPECT_EQ(shown<LegacySearchBar>(u"book-manager-search"_s)->text(), u""_s);
}

namespace {

// Answers with a single member, V1, whose ID ends the name of the cell the test waits for.
class BookCustomerPageTest : public ServicePageTest
{
protected:
    void SetUp() override
    {
        ServicePageTest::SetUp();
        server.on(R::kBookMembersCode, [](const LoopbackRequest&) {
            return LoopbackReply::ok(pageOf({Json(JsonMap{{u"ID"_s, u"V1"_s},
                                                          {u"NAME"_s, u"吴敏"_s},
                                                          {u"CODE"_s, u"S0001"_s},
                                                          {u"MONEY"_s, 0.5},
                                                          {u"INTEGRAL"_s, 0}})}));
        });
        openWindow();
    }
};

} // namespace

// Filters that are not in use are still sent, five of them as -1 and VipFlag as empty text; the
// key check fails if one is left out.
TEST_F(BookCustomerPageTest, TheMemberListAsksWithoutFiltersAndOpensTheNewBooking)
{
    push(new BookCustomerPage);
    ASSERT_TRUE(waitSent(R::kBookMembersCode, 1));
    const LoopbackRequest r = server.requestsFor(R::kBookMembersCode).first();
    EXPECT_EQ(keysOf(r),
              sorted(QStringList{u"Name"_s, u"ShopId"_s, u"VipFlag"_s, u"DiscountTypeName"_s, u"birthday"_s,
                                 u"PayCount"_s, u"LossVip"_s, u"wxVip"_s, u"Status"_s, u"PN"_s}));
    for (const QString& k : {u"birthday"_s, u"PayCount"_s, u"LossVip"_s, u"wxVip"_s, u"Status"_s})
        EXPECT_EQ(r.param(k), u"-1"_s) << k.toStdString();
    EXPECT_EQ(r.param(u"VipFlag"_s), u""_s);
    ASSERT_TRUE(waitFor([&] { return shown(u"book-customer-member-V1"_s) != nullptr; }));
    // Checks the badges on a model built here, apart from the page, with the same balance of 0.5
    // as the listed member.
    EXPECT_FALSE(VipListCell::localizedBadges(VipInfoModel(JsonMap{{u"MONEY"_s, 0.5}})).contains(u"余额"_s))
        << "half a yuan is no balance chip";
    // The walk-in entry opens the booking page without choosing a member.
    QTest::mouseClick(shown(u"book-customer-walk-in"_s), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return nav->names().last() == u"AddBookPage"_s; }));
}
