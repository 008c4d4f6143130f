// Pictures of the top-up pages in the three languages, both looks, compact and wide; written only
// when TESSARO_SHOTS names a folder.

#include "features/vip_recharge/vip_add_count_page.h"
#include "features/vip_recharge/vip_add_info_page.h"
#include "features/vip_recharge/vip_add_money_page.h"
#include "features/vip_recharge/vip_add_page.h"
#include "features/vip_recharge/vip_add_time_page.h"

#include "recharge_fixture.h"
#include "server/goods_query.h"
#include "support/language_scope.h"
#include "support/look_scope.h"
#include "support/shots.h"

using namespace Qt::StringLiterals;
using namespace recharge_fixture;

namespace {

// Adds nothing to the shared fixture; the separate suite name lets a test filter pick the pictures
// alone.
class RechargeShotsTest : public RechargeTest
{};

} // namespace

// One run makes 60 pictures: five pages, two looks, three languages and two window sizes.
TEST_F(RechargeShotsTest, Pages)
{
    // An unset variable and one set to nothing both read as empty here, and the skip returns
    // before a page is built.
    if (qEnvironmentVariable("TESSARO_SHOTS").isEmpty())
        GTEST_SKIP() << "pictures only when TESSARO_SHOTS names a folder";
    // Six copies of the fixture's member, told apart by ID and NAME; the row V1 is the one tapped
    // further down.
    server.on(VipRechargeRequests::kMemberPageCode, [](const LoopbackRequest& r) {
        JsonList rows;
        for (int i = 1; i <= 6; ++i) {
            VipInfoModel m = member();
            m.set(u"ID"_s, u"V%1"_s.arg(i));
            m.set(u"NAME"_s, u"会员%1"_s.arg(i));
            rows.append(Json(m.values()));
        }
        return LoopbackReply::ok(GoodsQuery::page(rows, r.param(u"PN"_s).toLongLong(), 20));
    });
    VipInfoModel withCards = member();
    withCards.set(u"timeServicList"_s,
                  JsonList{Json(JsonMap{{u"GOODSID"_s, u"S1"_s},
                                        {u"GOODSNAME"_s, u"瑜伽"_s},
                                        {u"BEGINDATE"_s, u"2026-01-01"_s},
                                        {u"INVALIDDATE"_s, u"2026-12-31"_s}})});
    // Factories rather than finished pages, because a page has to be built anew inside the look
    // and language scopes it is pictured in.
    const std::pair<QString, std::function<AppPage*()>> pages[] = {
        {u"entry"_s, [] { return static_cast<AppPage*>(new VipAddPage); }},
        {u"chooser"_s, [] { return static_cast<AppPage*>(new VipAddInfoPage(member())); }},
        {u"money"_s, [] { return static_cast<AppPage*>(new VipAddMoneyPage(member())); }},
        {u"count"_s, [] { return static_cast<AppPage*>(new VipAddCountPage(member())); }},
        {u"time"_s, [withCards] { return static_cast<AppPage*>(new VipAddTimePage(withCards)); }},
    };
    for (UiStyle style : {UiStyle::classic, UiStyle::modern}) {
        LookScope look(style);
        for (S::Kind kind : {S::Kind::Zh, S::Kind::ZhHant, S::Kind::En}) {
            LanguageScope language(kind);
            for (QSize size : {QSize(400, 860), QSize(1280, 800)}) {
                for (const auto& [name, make] : pages) {
                    show(make(), size);
                    // The entry page is pictured after a member is chosen. The row must exist
                    // before the tap, so its absence ends the test, while a missing money page
                    // still lets the picture be taken.
                    if (name == u"entry"_s) {
                        ASSERT_TRUE(QTest::qWaitFor([&] { return inPage(u"vipAdd.row.V1"_s) != nullptr; }, 5000));
                        tap(inPage(u"vipAdd.row.V1"_s));
                        EXPECT_TRUE(QTest::qWaitFor([&] { return find(u"VipAddMoneyPage"_s) != nullptr; }, 5000));
                    }
                    NavHarness::settle();
                    const QString lang = kind == S::Kind::Zh ? u"zh"_s : kind == S::Kind::ZhHant ? u"hant"_s : u"en"_s;
                    // The width alone tells the sizes apart, 400 or 1280, so no two combinations
                    // share a file name.
                    const QString file = u"recharge-%1-%2-%3-%4"_s.arg(name, QString::fromLatin1(lookName(style)), lang)
                                             .arg(size.width());
                    EXPECT_TRUE(saveShot(nav->window->grab(), file)) << file.toStdString();
                }
            }
        }
    }
}
