/*
 * Renders the booking item, employee hours, new booking and booking manager pages to image files,
 * once per look and language. The fixture serves fixed sample rows for three request codes, so the
 * pictures have the same content on each run. For each combination the test sets the look and
 * language first, then opens a new window for each page, waits where rows must arrive from the
 * server, and saves a grab. The whole test is skipped unless the environment variable is set.
 */
#include "features/service/add_book_page.h"
#include "features/service/book_manager_page.h"
#include "features/service/book_service_page.h"
#include "features/service/choose_service_employee_page.h"
#include "features/service/service_requests.h"

#include "service_fixture.h"
#include "support/look_scope.h"
#include "support/shots.h"

using namespace Qt::StringLiterals;
namespace R = ServiceRequests;

namespace {

JsonMap pageOf(JsonList rows)
{
    return JsonMap{{u"PageData"_s, JsonMap{{u"PN"_s, 1}, {u"PageNumber"_s, 1}, {u"DataArr"_s, rows}}}};
}

// A fixed moment, 2 April 2025 at 10:00 local time, keeps the dates in the pictures independent of
// the day of the run.
const qint64 kToday = QDateTime(QDate(2025, 4, 2), QTime(10, 0)).toMSecsSinceEpoch();

// Pictures of the booking pages in both looks and the three languages, for a look at them;
// written only when TESSARO_SHOTS names a folder.
class BookingShotsTest : public ServicePageTest
{
protected:
    void SetUp() override
    {
        // The base setup runs before the skip, so the base teardown, which still runs after a
        // skip, has something to undo.
        ServicePageTest::SetUp();
        // GTEST_SKIP returns from SetUp at once, so the handlers below are not registered and the
        // test body does not run.
        if (qEnvironmentVariable("TESSARO_SHOTS").isEmpty())
            GTEST_SKIP() << "pictures only when TESSARO_SHOTS names a folder";
        server.on(R::kBookServicesCode, [](const LoopbackRequest&) {
            JsonList rows;
            const char16_t* names[] = {u"洗剪吹", u"女士造型", u"烫发", u"头皮护理", u"护发精油 100ml"};
            const double prices[] = {48, 128, 298, 158, 89.9};
            // Rows 0 to 3 are services without quantities; row 4 is a goods item with 30 in stock
            // and a limit of 2, so both kinds appear. The end time needs the LL suffix: 30 ×
            // 86,400,000 is 2,592,000,000, too large for a 32-bit int. It lands on 2 May, matching
            // DATESTR.
            for (int i = 0; i < 5; ++i)
                rows.append(JsonMap{{u"BILLID"_s, u"BK%1"_s.arg(i)},
                                    {u"GOODSID"_s, u"G%1"_s.arg(i)},
                                    {u"GOODSNAME"_s, QString::fromUtf16(names[i])},
                                    {u"GOODSMODE"_s, i < 4 ? 1 : 0},
                                    {u"PRICE"_s, prices[i]},
                                    {u"SERVICEQTY"_s, i < 4 ? 0 : 30},
                                    {u"LIMITQTY"_s, i < 4 ? 0 : 2},
                                    {u"BEGINTIME"_s, kToday},
                                    {u"ENDTIME"_s, kToday + 30LL * 86'400'000},
                                    {u"DATESTR"_s, u"2025-04-02至2025-05-02"_s},
                                    {u"REMARK"_s, i == 2 ? u"需提前一天预约"_s : u""_s}});
            return LoopbackReply::ok(pageOf(rows));
        });
        server.on(R::kServiceEmployeesCode, [](const LoopbackRequest&) {
            JsonList rows;
            const char16_t* names[] = {u"李娜", u"王磊", u"张婷", u"陈晨"};
            // The minutes at ten o'clock grow by 30 per employee, giving 45, 75, 105 and 135, and
            // employee 1 has none at fourteen, so the hour grids differ from card to card.
            for (int i = 0; i < 4; ++i)
                rows.append(JsonMap{{u"ID"_s, u"E%1"_s.arg(i)},
                                    {u"NAME"_s, QString::fromUtf16(names[i])},
                                    {u"CODE"_s, u"E0%1"_s.arg(i + 1)},
                                    {u"MOBILENO"_s, u"1399002100%1"_s.arg(i)},
                                    {u"POSITION"_s, i == 0 ? u"首席发型师"_s : u"发型师"_s},
                                    {u"HH10"_s, 45 + i * 30},
                                    {u"HH14"_s, i == 1 ? 0 : 120}});
            return LoopbackReply::ok(pageOf(rows));
        });
        server.on(R::kBookingsCode, [](const LoopbackRequest&) {
            JsonList rows;
            // A full booking with a member code, phone, employee and remark.
            rows.append(JsonMap{{u"ID"_s, u"BO1"_s},
                                {u"NAME"_s, u"吴敏"_s},
                                {u"VIPCODE"_s, u"S0001"_s},
                                {u"PHONENO"_s, u"13990020001"_s},
                                {u"GOODSID"_s, u"G0"_s},
                                {u"GOODSNAME"_s, u"洗剪吹"_s},
                                {u"GOODSMODE"_s, 1},
                                {u"QTY"_s, 1},
                                {u"SERVICETIME"_s, kToday},
                                {u"EMPNAME"_s, u"李娜"_s},
                                {u"REMARK"_s, u"剪短一些"_s}});
            // The sparse counterpart: no member code or employee, an empty phone and remark, and a
            // goods item with quantity 2, one hour after the first booking.
            rows.append(JsonMap{{u"ID"_s, u"BO2"_s},
                                {u"NAME"_s, u"林女士"_s},
                                {u"PHONENO"_s, u""_s},
                                {u"GOODSID"_s, u"G4"_s},
                                {u"GOODSNAME"_s, u"护发精油 100ml"_s},
                                {u"GOODSMODE"_s, 0},
                                {u"QTY"_s, 2},
                                {u"SERVICETIME"_s, kToday + 3'600'000},
                                {u"REMARK"_s, u""_s}});
            return LoopbackReply::ok(pageOf(rows));
        });
    }
    // Settles before grabbing so that pending layout and painting are in the picture. It captures
    // the whole window, not just the page.
    void shoot(const QString& name)
    {
        NavHarness::settle();
        saveShot(nav->window->grab(), name);
    }
};

} // namespace

TEST_F(BookingShotsTest, TheBookingPagesInBothLooksAndThreeLanguages)
{
    const auto& looks = kShotLooks;
    const auto& langs = kShotLanguages;
    for (const auto& l : looks) {
        // The look and language guards last for their loop bodies, and each window is opened
        // inside both so that its widgets are built under the right settings.
        LookScope look(l.style);
        for (const auto& g : langs) {
            LanguageScope language(g.kind);
            // The tag joins look and language with a hyphen, which keeps the files of different
            // combinations from overwriting each other.
            const QString tag = QString::fromLatin1(l.look) + u'-' + QString::fromLatin1(g.lang);
            openWindow(QSize(1366, 768));
            auto* list = push(new BookServicePage);
            ASSERT_TRUE(waitFor([&] { return shown(u"book-service-row-BK2"_s) != nullptr; }));
            // All five rows come in one reply, so once BK2 is shown BK4 can be clicked as well. It
            // is the goods item, so the edit form has quantities to show.
            QTest::mouseClick(shown(u"book-service-row-BK4"_s), Qt::LeftButton);
            waitFor([&] { return nav->window->findChild<EditBookServicePage*>() != nullptr; });
            shoot(u"booking-items-"_s + tag);
            Q_UNUSED(list);

            openWindow(QSize(1366, 768));
            push(new ChooseServiceEmployeePage(QDateTime::fromMSecsSinceEpoch(kToday)));
            // E3 is the last employee in the reply, so waiting for it means the whole list is in
            // place.
            ASSERT_TRUE(waitFor([&] { return shown(u"service-employee-E3"_s) != nullptr; }));
            shoot(u"booking-hours-"_s + tag);

            openWindow(QSize(1366, 768));
            // The member is passed in directly, so there is no row to wait for and the settle in
            // shoot() is enough.
            push(new AddBookPage(VipInfoModel(JsonMap{{u"ID"_s, u"V1"_s},
                                                      {u"NAME"_s, u"吴敏"_s},
                                                      {u"MOBILENO"_s, u"13990020001"_s},
                                                      {u"CODE"_s, u"S0001"_s},
                                                      {u"MONEY"_s, 120.5},
                                                      {u"INTEGRAL"_s, 30}})));
            shoot(u"booking-new-"_s + tag);

            openWindow(QSize(1366, 768));
            push(new BookManagerPage);
            ASSERT_TRUE(waitFor([&] { return shown(u"serviceBookCard-BO2"_s) != nullptr; }));
            shoot(u"booking-manager-"_s + tag);
        }
    }
}
