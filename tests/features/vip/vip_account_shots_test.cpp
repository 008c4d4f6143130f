// Pictures of the account pages in the three languages, classic and modern, written only when
// TESSARO_SHOTS names a folder; each picture must show its page's title.

#include "features/account/account_requests.h"
#include "features/vip/vip_calc_change_page.h"
#include "features/vip/vip_info_detail_integral_page.h"
#include "features/vip/vip_info_detail_money_page.h"
#include "features/vip/vip_info_service_page.h"
#include "features/vip/vip_integral_change_page.h"
#include "features/vip/vip_loss_page.h"
#include "features/vip/vip_money_change_page.h"
#include "features/vip/vip_owe_money_page.h"
#include "features/vip/vip_time_change_page.h"

#include "core/session/session.h"
#include "support/language_scope.h"
#include "support/look_scope.h"
#include "support/loopback_fixture.h"
#include "support/nav_harness.h"
#include "support/shots.h"

#include <QLabel>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Both helpers are static, which lets the captureless lambdas in the page table and the server
// handlers call them without a fixture object.
class VipAccountShotsTest : public LoopbackTest
{
protected:
    // Holds one count card and one time card because the page table takes element 0 of each list.
    // Removing either entry would break the page built from it. The name also appears in the
    // expected titles of the balance and points pages.
    static VipInfoModel member()
    {
        const std::optional<Json> parsed = Json::parse(QByteArrayView(R"({"ID":"V7","NAME":"王小明","MONEY":1234.5,
            "INTEGRAL":320,"OWEMONEY":327.3,"MOBILENO":"13800000000","CODE":"V0007",
            "calcServicList":[{"GOODSID":"G1","GOODSNAME":"精洗","CALCCOUNT":5,"CALCPRICE":12.5,
            "INVALIDDATE":"2026-12-31","INVALIDDATE_DATE":1798732799000}],
            "timeServicList":[{"GOODSID":"G2","GOODSNAME":"健身月卡","BEGINDATE":"2026-01-01","INVALIDDATE":"2026-06-30",
            "INVALIDDATE_DATE":1782835199000}]})"));
        return VipInfoModel(parsed->mapValue());
    }
    // One record set answers both the history and the debt interface, so each row carries the
    // fields of all those pages together. The middle row is negative, -12.5 in money and -30 in
    // points, so that both signs appear in the pictures.
    static Json records()
    {
        JsonList rows;
        for (int i = 0; i < 3; ++i)
            rows.append(Json(JsonMap{{u"RN"_s, i + 1},
                                     {u"DATESTR"_s, u"2026-12-01 13:45:10"_s},
                                     {u"CAPTION"_s, u"会员充值"_s},
                                     {u"CAPTION1"_s, u"现金"_s},
                                     {u"SM"_s, u"充值"_s},
                                     {u"MONEY"_s, i == 1 ? -12.5 : 100.0},
                                     {u"CURRMONEY"_s, 1234.5},
                                     {u"GETINTEGRAL"_s, i == 1 ? -30 : 12},
                                     {u"CURRINTEGRAL"_s, 300},
                                     {u"BILLDATESTR"_s, u"2026-12-01 13:45:10"_s},
                                     {u"BILLTYPE"_s, u"销售欠款"_s},
                                     {u"CURROWEMONEY"_s, 327.3},
                                     {u"USERNAME"_s, u"管理员"_s}}));
        // The total of 3 matches the rows built above and stays below the page size of 20, so one
        // answer is the whole list.
        return Json(JsonMap{
            {u"PN"_s, 1}, {u"PageNumber"_s, 1}, {u"PageSize"_s, 20}, {u"TotalNumber"_s, 3}, {u"DataArr"_s, rows}});
    }
};

// The rows are in once the operator of the held records shows, in a card or a table cell.
bool showsOperator(QWidget* window)
{
    // Runs on each poll of the caller's wait, so pending layout and answers are worked off before
    // the widgets are searched.
    NavHarness::settle();
    for (QLabel* l : window->findChildren<QLabel*>())
        if (l->text().contains(u"管理员"_s))
            return true;
    // Table cells are items and not widgets, so the label search above cannot find them. A cell
    // that was never filled has a null item, hence the check before its text is read.
    for (QTableWidget* t : window->findChildren<QTableWidget*>())
        for (int r = 0; r < t->rowCount(); ++r)
            for (int c = 0; c < t->columnCount(); ++c)
                if (t->item(r, c) && t->item(r, c)->text().contains(u"管理员"_s))
                    return true;
    return false;
}

} // namespace

// Builds each of the twelve pages anew for three languages and two styles, 72 windows in all. The
// checks on rows and titles run even when no picture is written.
TEST_F(VipAccountShotsTest, EveryPageInEveryLanguageAndStyle)
{
    // The session is filled before the first page is made, so every page in the loops is built
    // with the same shop and company settings.
    Session::instance().beginLogin(
        LoginModel(JsonMap{{u"ShopID"_s, u"S1"_s}, {u"CompanyConfig"_s, JsonMap{{u"ISCALCCOUNTPRICE"_s, true}}}}),
        u"sid"_s);
    server.on(AccountRequests::kIntegralMoneyCode, [](const LoopbackRequest&) { return LoopbackReply::ok(records()); });
    server.on(AccountRequests::kOweMoneyListCode, [](const LoopbackRequest&) { return LoopbackReply::ok(records()); });
    const struct
    {
        const char* name;
        // A factory and not a page, because every combination of style and language needs its own
        // new instance to push.
        std::function<AppPage*()> make;
        QSize size;
        // Compared with the whole label text, so titles that include the member must contain the
        // name from member().
        QString zhTitle;
        // Set for the pages whose rows come from the server. The others leave it out, and the
        // false default keeps them from waiting for an operator name that would not appear.
        bool loads = false;
    } pages[] = {
        {"money", [] { return new VipMoneyChanagePage(member()); }, {900, 760}, u"余额调整"_s},
        {"points", [] { return new VipIntegralChanagePage(member()); }, {900, 760}, u"积分调整"_s},
        {"count-card",
         [] { return new VipCalcChanagePage(member(), member().calcServicList().at(0)); },
         {900, 900},
         u"计次卡调整"_s},
        {"time-card",
         [] { return new VipTimeChanagePage(member(), member().timeServicList().at(0)); },
         {900, 760},
         u"时段卡调整"_s},
        {"loss", [] { return new VipLossPage(member()); }, {900, 900}, u"会员挂失"_s},
        {"debt-stacked", [] { return new VipOweMoneyPage(member()); }, {700, 900}, u"会员欠款"_s, true},
        {"debt-wide", [] { return new VipOweMoneyPage(member()); }, {1200, 800}, u"会员欠款"_s, true},
        {"balance-cards",
         [] { return new VipInfoDetailMoneyPage(member()); },
         {600, 900},
         u"会员余额 - 王小明"_s,
         true},
        {"balance-table",
         [] { return new VipInfoDetailMoneyPage(member()); },
         {1280, 800},
         u"会员余额 - 王小明"_s,
         true},
        {"points-cards",
         [] { return new VipInfoDetailIntergralPage(member()); },
         {600, 900},
         u"会员积分 - 王小明"_s,
         true},
        {"points-table",
         [] { return new VipInfoDetailIntergralPage(member()); },
         {1280, 800},
         u"会员积分 - 王小明"_s,
         true},
        {"service-cards", [] { return new VipInfoServicePage(member(), 0, true); }, {900, 700}, u"会员计次卡"_s},
    };
    const std::pair<S::Kind, const char*> languages[] = {
        {S::Kind::Zh, "zh"}, {S::Kind::ZhHant, "zht"}, {S::Kind::En, "en"}};
    const std::pair<UiStyle, const char*> styles[] = {{UiStyle::classic, "classic"}, {UiStyle::modern, "modern"}};
    for (const auto& [style, styleName] : styles) {
        // The style is set outside the language loop and both are in place before a window is
        // made, so each page is built in the look and language that its picture is named after.
        LookScope look(style);
        for (const auto& [kind, language] : languages) {
            LanguageScope scope(kind);
            for (const auto& p : pages) {
                // Local to the innermost loop, so each window is gone before the next is built and
                // before the language or style changes.
                NavHarness nav(p.size);
                nav.setRoot(u"VipDetail"_s);
                AppNavigator::push(p.make());
                NavHarness::settle();
                if (p.loads) {
                    // An expectation and not an assertion: a page that never shows its rows is
                    // reported by name, still gets its picture, and does not stop the remaining
                    // combinations.
                    EXPECT_TRUE(QTest::qWaitFor([&] { return showsOperator(nav.window.get()); }, 5000)) << p.name;
                }
                // Only the Chinese titles are listed in the table, so the other two languages are
                // pictured without a title check.
                if (kind == S::Kind::Zh) {
                    bool titled = false;
                    // The title may be any label in the window, but it must match exactly and not
                    // be hidden; a label that merely contains the words does not count.
                    for (QLabel* l : nav.window->findChildren<QLabel*>())
                        titled = titled || (l->text() == p.zhTitle && l->isVisibleTo(nav.window.get()));
                    EXPECT_TRUE(titled) << p.name << " " << styleName;
                }
                // Page, language and style all go into the name, for example
                // vip-account-debt-wide-zht-modern. Dropping one would give several pictures the
                // same name.
                saveShot(nav.window->grab(),
                         u"vip-account-%1-%2-%3"_s.arg(QLatin1String(p.name), QLatin1String(language),
                                                       QLatin1String(styleName)));
            }
        }
    }
}
