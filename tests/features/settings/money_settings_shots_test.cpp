// Pictures of the money master data pages, written only when TESSARO_SHOTS names a folder: each list
// with its editor, each add form and the pay-type picker, compact and large, in both looks and the
// three languages.

#include "features/pickers/choose_pay_type_page.h"
#include "features/pickers/pickers_requests.h"
#include "features/settings/add_calc_count_set_page.h"
#include "features/settings/discount_type_page.h"
#include "features/settings/integral_type_page.h"
#include "features/settings/pay_type_page.h"

#include "settings_fixture.h"
#include "support/language_scope.h"
#include "support/look_scope.h"
#include "support/shots.h"

using namespace Qt::StringLiterals;
namespace R = SettingsRequests;

namespace {

// Each picture is made the same way: a new window, one page put on it, a wait for its rows where
// it has a list, then a grab of the whole window. The loopback server answers the list codes with
// a few fixed rows, so the pictures differ only by look, language and window size. The row names
// clicked in the test are built from the IDs served here, so the two must change together.
class MoneySettingsShotsTest : public SettingsPageTest
{
protected:
    void SetUp() override
    {
        SettingsPageTest::SetUp();
        // One row without a remark, one with a remark, and one system type, which the picker is
        // later told to hide.
        const JsonList pay = {Json(JsonMap{{u"ID"_s, u"1"_s}, {u"NAME"_s, u"现金"_s}, {u"ISSYS"_s, false}}),
                              Json(JsonMap{{u"ID"_s, u"2"_s}, {u"NAME"_s, u"微信"_s}, {u"REMARK"_s, u"公众号收款"_s}}),
                              Json(JsonMap{{u"ID"_s, u"-197"_s}, {u"NAME"_s, u"欠款"_s}, {u"ISSYS"_s, true}})};
        // The settings list and the picker ask under different codes but get the same rows. The
        // handler holds its own copy of them because it answers after SetUp has returned.
        for (const QString& code : {R::kPayTypeListCode, PickersRequests::kPayTypesCode})
            server.on(code, [pay](const LoopbackRequest& r) {
                return LoopbackReply::ok(GoodsQuery::page(pay, r.param(u"PN"_s).toLongLong(), 20));
            });
        // This answer is a plain "List" with no page number read, unlike the paged answers around
        // it.
        server.on(PickersRequests::kDiscountTypesCode, [](const LoopbackRequest&) {
            return LoopbackReply::ok(
                JsonMap{{u"List"_s,
                         JsonList{Json(JsonMap{{u"ID"_s, u"D1"_s}, {u"NAME"_s, u"金卡九折"_s}, {u"RATE"_s, 0.9}})}}});
        });
        // The figures agree with each other: 1 point for 10 of money gives the rate 0.1.
        server.on(PickersRequests::kIntegralTypesCode, [](const LoopbackRequest& r) {
            const JsonList rows = {Json(JsonMap{{u"ID"_s, u"I1"_s},
                                                {u"NAME"_s, u"10元=1积分"_s},
                                                {u"RATE"_s, 0.1},
                                                {u"MONEY"_s, 10},
                                                {u"INTEGRAL"_s, 1},
                                                {u"ISDEF"_s, true}})};
            return LoopbackReply::ok(GoodsQuery::page(rows, r.param(u"PN"_s).toLongLong(), 20));
        });
        server.on(PickersRequests::kCalcCountSetsCode, [](const LoopbackRequest& r) {
            const JsonList rows = {Json(JsonMap{{u"ID"_s, u"R1"_s},
                                                {u"NAME"_s, u"洗剪吹10次卡"_s},
                                                {u"GOODSID"_s, u"S1"_s},
                                                {u"GOODSNAME"_s, u"洗剪吹"_s},
                                                {u"ADDMONEY"_s, 300},
                                                {u"QTY"_s, 10},
                                                {u"DAYCOUNT"_s, 1},
                                                {u"REMARK"_s, u"半年有效"_s}})};
            return LoopbackReply::ok(GoodsQuery::page(rows, r.param(u"PN"_s).toLongLong(), 20));
        });
    }
    void shot(const QString& name)
    {
        // Pending work runs first, so the grab shows the page after its last click or answer. A
        // failed save is an EXPECT, so the remaining pictures are still taken.
        NavHarness::settle();
        EXPECT_TRUE(saveShot(nav->window->grab(), name));
    }
    // The list, then its first row chosen.
    template <typename P> void listWithEditor(const QString& name, const QString& row)
    {
        // P must offer list() with an itemCount(), as the rows arrive only after the page is
        // pushed.
        auto* page = push(new P);
        waitFor([&] { return page->list()->itemCount() > 0; });
        NavHarness::settle();
        if (QWidget* r = shown(row))
            click(r);
        shot(name);
    }
};

} // namespace

TEST_F(MoneySettingsShotsTest, Pictures)
{
    // An unset variable and an empty one both read as empty here, so either skips the test.
    if (qEnvironmentVariable("TESSARO_SHOTS").isEmpty())
        GTEST_SKIP() << "pictures only when TESSARO_SHOTS names a folder";
    for (UiStyle style : {UiStyle::classic, UiStyle::modern}) {
        // Both scopes are set up before any window opens, so every page is built under the look
        // and language its file name gives.
        LookScope look(style);
        for (S::Kind kind : {S::Kind::Zh, S::Kind::ZhHant, S::Kind::En}) {
            LanguageScope language(kind);
            for (const QSize size : {QSize(420, 800), QSize(1300, 800)}) {
                // The suffix keeps file names apart: 2 looks, 3 languages and 2 sizes make 12
                // suffixes, with 9 pictures each, 108 in all. Width 420 is under 600 and gives
                // "_compact"; 1300 gives "_large".
                const QString suffix = QString::fromLatin1(lookName(style)) + u"_"_s + QString::number(int(kind))
                    + (size.width() < 600 ? u"_compact"_s : u"_large"_s);
                openWindow(size);
                listWithEditor<PayTypePage>(u"money_pay_types_"_s + suffix, u"pay-type-row-2"_s);
                openWindow(size);
                listWithEditor<DiscountTypePage>(u"money_discount_types_"_s + suffix, u"discount-type-D1"_s);
                openWindow(size);
                listWithEditor<IntegralTypePage>(u"money_integral_types_"_s + suffix, u"integral-type-row-I1"_s);
                openWindow(size);
                listWithEditor<AddCalcCountSetPage>(u"money_count_rules_"_s + suffix, u"calc-count-set-row-R1"_s);
                openWindow(size);
                push(new AddPayTypePage);
                shot(u"money_add_pay_type_"_s + suffix);
                openWindow(size);
                push(new AddDiscountTypePage);
                shot(u"money_add_discount_type_"_s + suffix);
                openWindow(size);
                push(new AddIntegralTypePage);
                shot(u"money_add_integral_type_"_s + suffix);
                openWindow(size);
                push(new AddAddCalcCountSetPage);
                shot(u"money_add_count_rule_"_s + suffix);
                openWindow(size);
                // With this name hidden, the system row -197 drops out and rows 1 and 2 remain, so
                // waiting for row 1 is enough to know the answer has arrived.
                present(new ChoosePayTypePage(QStringList{u"欠款"_s}));
                waitFor([&] { return shown(u"choose-pay-type-row-1"_s) != nullptr; });
                shot(u"money_choose_pay_type_"_s + suffix);
            }
        }
    }
    nav.reset();
}
