/*
 * Turns three fixed tables into the sections of entries that the service navigation shows. A row
 * holds an entry id, a permission code, the title in simplified Chinese, traditional Chinese and
 * English, and a page name; navEntriesOf() makes the entries from the rows. The order of rows and
 * sections here is the order of the tiles in the hub.
 */
#include "features/service/service_nav_entries.h"

using namespace Qt::StringLiterals;

QList<NavSection> serviceNavSections()
{
    // The service hub finds its tile keys by these ids, in a table of its own, so a title can
    // change here without renaming a key, but an id cannot change alone.
    static const NavRow customer[] = {
        {u"service.month_add", u"21004030101", u"本月新增", u"本月新增", u"New members this month", u"MonthAddVipPage"},
        {u"service.birthday", u"21004030102", u"本月生日", u"本月生日", u"Members with birthdays this month",
         u"BirthdayVipPage"},
        {u"service.invalid_vip", u"21004030103", u"过期提醒", u"到期提醒", u"Expiry reminders", u"InvalidVipPage"},
    };
    static const NavRow booking[] = {
        {u"service.book_service", u"21004030201", u"预约项目", u"預約項目", u"Bookable services", u"BookServicePage"},
        {u"service.book_manager", u"21004030202", u"预约管理", u"預約管理", u"Appointment management",
         u"BookManagerPage"},
        {u"service.book_customer", u"21004030203", u"客户预约", u"客戶預約", u"Customer appointments",
         u"BookCustomerPage"},
    };
    // The hub adds its complaints tile after this section itself, so that tile does not appear in
    // lists made from this function.
    static const NavRow afterSales[] = {
        {u"service.return_visit", u"21004030301", u"售后回访", u"售後回訪", u"After-sales Follow-up",
         u"ResturnVisitPage"},
    };
    return {
        NavSection{navEntriesOf(customer), u"service.customer"_s,
                   navTitle(u"客户服务"_s, u"客戶服務"_s, u"Customer service"_s)},
        NavSection{navEntriesOf(booking), u"service.booking"_s,
                   navTitle(u"预约服务"_s, u"預約服務"_s, u"Booking services"_s)},
        NavSection{navEntriesOf(afterSales), u"service.after_sales"_s,
                   navTitle(u"售后服务"_s, u"售後服務"_s, u"After-sales service"_s)},
    };
}
