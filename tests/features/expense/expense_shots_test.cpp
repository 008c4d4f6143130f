// Pictures of the shop expense pages and the expense items for a look at them, in both looks and
// the three languages; written only when TESSARO_SHOTS names a folder.

#include "features/expense/add_shop_money_out_page.h"
#include "features/expense/edit_shop_money_out_page.h"
#include "features/expense/expense_requests.h"
#include "features/expense/money_item_page.h"
#include "features/expense/money_item_pages.h"
#include "features/expense/shop_money_out_filter_page.h"
#include "features/expense/shop_money_out_page.h"

#include "../settings/settings_fixture.h"
#include "core/ui/list/paged_list_controller.h"
#include "support/language_scope.h"
#include "support/look_scope.h"
#include "support/shots.h"

using namespace Qt::StringLiterals;
namespace R = ExpenseRequests;

namespace {

// Eight list rows that differ by index, so one picture shows every item name, both payment
// methods, and rows with and without a remark (rows 0, 3 and 6 have one). The amounts are 120.5 +
// 33i, which add up to 8 × 120.5 + 33 × 28 = 1888, the total written in the summary text below.
// Changing the row count or the amounts means changing that text too.
JsonList expenseRows()
{
    const QStringList items = {u"房租"_s, u"水电费"_s, u"员工餐"_s, u"办公用品"_s};
    JsonList rows;
    // The day is written as 1 followed by i, giving the 10th to the 17th. More than ten rows would
    // break it: i = 10 gives 2026-12-110.
    for (int i = 0; i < 8; ++i)
        rows.append(Json(JsonMap{{u"RN"_s, i + 1},
                                 {u"BILLID"_s, u"B%1"_s.arg(i)},
                                 {u"SHOPID"_s, u"900101"_s},
                                 {u"SHOPNAME"_s, u"中山路店"_s},
                                 {u"DATESTR"_s, u"2026-12-1%1 09:20:00"_s.arg(i)},
                                 {u"ITEMNAME"_s, items.at(i % items.size())},
                                 {u"EXPENDMONEY"_s, 120.5 + i * 33},
                                 {u"PAYTYPENAME"_s, i % 2 ? u"现金"_s : u"微信"_s},
                                 {u"USERNAME"_s, u"店长"_s},
                                 {u"EMPNAME"_s, u"李静"_s},
                                 {u"REMARK"_s, i % 3 ? QString() : u"月度"_s}}));
    return rows;
}

class ExpenseShotsTest : public SettingsPageTest
{
protected:
    void SetUp() override
    {
        // Comes before the skip because googletest runs TearDown even when SetUp skips, so the
        // base fixture has to be set up either way. The skip returns from here and the test body
        // does not run.
        SettingsPageTest::SetUp();
        if (qEnvironmentVariable("TESSARO_SHOTS").isEmpty())
            GTEST_SKIP() << "pictures only when TESSARO_SHOTS names a folder";
        // Builds a handler that holds its own copy of the rows, so the temporary lists passed in
        // below may go away before a request arrives.
        const auto paged = [](JsonList rows) {
            return [rows](const LoopbackRequest& r) {
                // The asked page number is echoed back, and only page 1 carries rows. A list that
                // asks for page 2 gets an empty page instead of the same rows again.
                const qint64 pn = r.param(u"PN"_s).toLongLong();
                return LoopbackReply::ok(JsonMap{{u"SumText"_s, u"共8笔  合计支出:¥1888.00"_s},
                                                 {u"PageData"_s,
                                                  JsonMap{{u"PN"_s, pn},
                                                          {u"PageNumber"_s, 1},
                                                          {u"TotalNumber"_s, qint64(rows.size())},
                                                          {u"DataArr"_s, pn == 1 ? rows : JsonList()}}}});
            };
        };
        server.on(R::kListCode, paged(expenseRows()));
        // The second item has no remark, so the pictures show a row of each kind.
        server.on(R::kItemListCode,
                  paged({Json(JsonMap{{u"ID"_s, u"1"_s}, {u"NAME"_s, u"房租"_s}, {u"REMARK"_s, u"每月一号交"_s}}),
                         Json(JsonMap{{u"ID"_s, u"2"_s}, {u"NAME"_s, u"水电费"_s}})}));
    }
};

} // namespace

// Ten pages in two looks and three languages make 60 pictures.
TEST_F(ExpenseShotsTest, ExpensePagesInEveryLookAndLanguage)
{
    const ShopMoneyOutModel row(expenseRows().at(0).mapValue());
    const struct
    {
        const char* name;
        QSize size;
        PresentKind kind;
        // Chooses how the page is opened: true pushes it and leaves the kind unread, false
        // presents it with that kind.
        bool push;
        // A factory and not a finished page, because every picture needs a new page built after
        // its look, language and window are in place.
        std::function<AppPage*()> page;
    } pages[] = {
        {"list-cards-800", QSize(800, 768), PresentKind::full, true,
         [] { return static_cast<AppPage*>(new ShopMoneyOutPage); }},
        {"list-table-1366", QSize(1366, 768), PresentKind::full, true,
         [] { return static_cast<AppPage*>(new ShopMoneyOutPage); }},
        {"list-400", QSize(400, 760), PresentKind::full, true,
         [] { return static_cast<AppPage*>(new ShopMoneyOutPage); }},
        {"add", QSize(1366, 768), PresentKind::dialog, false,
         [] { return static_cast<AppPage*>(new AddShopMoneyOutPage); }},
        {"detail", QSize(1366, 768), PresentKind::dialog, false,
         [row] { return static_cast<AppPage*>(new EditShopMoneyOutPage(row)); }},
        {"filter", QSize(1366, 768), PresentKind::side, false,
         [] { return static_cast<AppPage*>(new ShopMoneyOutFilterPage); }},
        {"item-picker", QSize(1366, 768), PresentKind::dialog, false,
         [] { return static_cast<AppPage*>(new ChooseMoneyItemPage); }},
        {"items-1366", QSize(1366, 768), PresentKind::full, true,
         [] { return static_cast<AppPage*>(new MoneyItemPage); }},
        {"items-400", QSize(400, 760), PresentKind::full, true,
         [] { return static_cast<AppPage*>(new MoneyItemPage); }},
        {"item-edit-1366", QSize(1366, 768), PresentKind::full, true,
         [] {
             return static_cast<AppPage*>(
                 new MoneyItemFormPage(MoneyItemModel(JsonMap{{u"ID"_s, u"1"_s}, {u"NAME"_s, u"房租"_s}})));
         }},
    };
    const S::Kind kinds[] = {S::Kind::Zh, S::Kind::ZhHant, S::Kind::En};
    for (UiStyle style : {UiStyle::classic, UiStyle::modern}) {
        LookScope look(style);
        // The index also ends the file name: 0 is Zh, 1 is ZhHant and 2 is En, in the order of the
        // array above.
        for (int k = 0; k < 3; ++k) {
            LanguageScope language(kinds[k]);
            for (const auto& p : pages) {
                openWindow(p.size);
                if (p.push)
                    push(p.page());
                else
                    present(p.page(), p.kind);
                // Gives the page time to start its requests. A list that has not begun to load is
                // not loading either, so the check below could pass too early.
                QTest::qWait(150);
                // Ends at once on a window without lists. The result is not checked, so a list
                // still loading when the wait gives up is pictured as it stands.
                waitFor([&] {
                    for (const auto* list : nav->window->findChildren<PagedListNotifier*>())
                        if (list->loading())
                            return false;
                    return true;
                });
                NavHarness::settle();
                // The name joins page, look and language index, so no picture overwrites another
                // within a run. EXPECT and not ASSERT lets the remaining pictures be written after
                // one fails.
                EXPECT_TRUE(saveShot(nav->window->grab(),
                                     u"expense_"_s + QString::fromLatin1(p.name) + u"_"_s
                                         + QString::fromLatin1(lookName(style)) + u"_"_s + QString::number(k)));
            }
        }
    }
}
