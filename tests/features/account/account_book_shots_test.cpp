// Pictures of the funding-account book for a look at them, in both looks and the three languages;
// written only when TESSARO_SHOTS names a folder.

#include "features/account/account_book_forms.h"
#include "features/account/account_page.h"
#include "features/account/account_requests.h"
#include "features/account/input_account_page.h"

#include "../settings/settings_fixture.h"
#include "core/ui/list/paged_list_controller.h"
#include "support/language_scope.h"
#include "support/look_scope.h"
#include "support/shots.h"

using namespace Qt::StringLiterals;
namespace R = AccountRequests;

namespace {

// Loopback handlers serve fixed balance and journal rows, and one test shows each listed page in a
// window of its own size and saves a grab of it. Set-up first prepares the settings fixture, then
// skips the test when the folder variable is empty, so the handlers are registered only for a real
// picture run. The test nests look, language and page loops: 2 looks, 3 languages and 7 entries
// give 42 pictures. The look and the language are set before a page is built, and the page settles
// before it is grabbed.
class AccountBookShotsTest : public SettingsPageTest
{
protected:
    void SetUp() override
    {
        SettingsPageTest::SetUp();
        // GTEST_SKIP returns from SetUp at once and keeps the test body from running, so an
        // ordinary run opens no windows and writes no files.
        if (qEnvironmentVariable("TESSARO_SHOTS").isEmpty())
            GTEST_SKIP() << "pictures only when TESSARO_SHOTS names a folder";
        // The second row (i = 1) has a balance of -20, so the pictures show a negative amount; the
        // others follow 1234.5 * i, giving 0, 2469 and 3703.5.
        server.on(R::kBalancesCode, [](const LoopbackRequest&) {
            JsonList list;
            const QStringList names = {u"现金"_s, u"微信"_s, u"银行卡"_s, u"支付宝"_s};
            for (int i = 0; i < names.size(); ++i)
                list.append(Json(JsonMap{{u"PAYTYPEID"_s, QString::number(i + 1)},
                                         {u"PAYTYPENAME"_s, names.at(i)},
                                         {u"FIRSTMONEY"_s, 500.0 * i},
                                         {u"CURMONEY"_s, i == 1 ? -20.0 : 1234.5 * i}}));
            return LoopbackReply::ok(JsonMap{{u"List"_s, list}});
        });
        // Rows 0 and 3 are expenses of -12.5, the others income such as 88.5 for row 1. Each row
        // is one hour older than the one before, and only row 2 carries a remark, so lines with
        // and without one are both drawn.
        server.on(R::kJournalCode, [](const LoopbackRequest& r) {
            JsonList rows;
            for (int i = 0; i < 6; ++i)
                rows.append(Json(JsonMap{{u"RN"_s, i + 1},
                                         {u"WRITETIME"_s, qint64(1797400000000) - i * 3600000},
                                         {u"PAYTYPENAME"_s, i % 2 ? u"现金"_s : u"微信"_s},
                                         {u"MONEY"_s, i % 3 ? 88.5 * i : -12.5},
                                         {u"BILLTYPENAME"_s, i % 3 ? u"零售单"_s : u"店铺支出"_s},
                                         {u"USERNAME"_s, u"店长"_s},
                                         {u"DATESTR"_s, u"2026-12-16"_s},
                                         {u"SM"_s, i == 2 ? u"月度"_s : QString()}}));
            // Only page 1 gets the rows. A request for a later page gets its own number back with
            // an empty array, so loading further cannot repeat them.
            const qint64 pn = r.param(u"PN"_s).toLongLong();
            return LoopbackReply::ok(
                JsonMap{{u"SumText"_s, u"收入:¥1327.50  支出:¥25.00"_s},
                        {u"PageData"_s,
                         JsonMap{{u"PN"_s, pn}, {u"PageNumber"_s, 1}, {u"DataArr"_s, pn == 1 ? rows : JsonList()}}}});
        });
    }
};

} // namespace

TEST_F(AccountBookShotsTest, AccountBookPagesInEveryLookAndLanguage)
{
    // Pages are given as factories because each picture needs a fresh page, built only once its
    // look and language are in force. The kind is read only for entries with push false.
    const struct
    {
        const char* name;
        QSize size;
        PresentKind kind;
        bool push;
        std::function<AppPage*()> page;
    } pages[] = {
        {"balances-400", QSize(400, 760), PresentKind::full, true,
         [] { return static_cast<AppPage*>(new AccountPage); }},
        {"balances-1366", QSize(1366, 768), PresentKind::full, true,
         [] { return static_cast<AppPage*>(new AccountPage); }},
        {"opening", QSize(1366, 768), PresentKind::dialog, false,
         [] { return static_cast<AppPage*>(new FirstAccountPage); }},
        {"transfer", QSize(1366, 768), PresentKind::dialog, false,
         [] { return static_cast<AppPage*>(new MoveAccountPage); }},
        {"journal-600", QSize(600, 768), PresentKind::full, true,
         [] { return static_cast<AppPage*>(new InputAccountPage); }},
        {"journal-1366", QSize(1366, 768), PresentKind::full, true,
         [] { return static_cast<AppPage*>(new InputAccountPage); }},
        {"journal-filter", QSize(1366, 768), PresentKind::side, false,
         [] { return static_cast<AppPage*>(new InputAccountFilterPage); }},
    };
    // The position in this array becomes the last part of the file name, so reordering it renames
    // the pictures: 0 is Zh, 1 ZhHant and 2 En. The loop below counts to a fixed 3 and must change
    // along with it.
    const S::Kind kinds[] = {S::Kind::Zh, S::Kind::ZhHant, S::Kind::En};
    for (UiStyle style : {UiStyle::classic, UiStyle::modern}) {
        LookScope look(style);
        for (int k = 0; k < 3; ++k) {
            LanguageScope language(kinds[k]);
            for (const auto& p : pages) {
                openWindow(p.size);
                if (p.push)
                    push(p.page());
                else
                    present(p.page(), p.kind);
                // The wait keeps the event loop running, so the loopback replies can arrive and be
                // drawn before the grab.
                QTest::qWait(150);
                NavHarness::settle();
                // A name reads like account_opening_<look>_2. A failed save is reported without
                // ending the loops, so the remaining pictures are still taken.
                EXPECT_TRUE(saveShot(nav->window->grab(),
                                     u"account_"_s + QString::fromLatin1(p.name) + u"_"_s
                                         + QString::fromLatin1(lookName(style)) + u"_"_s + QString::number(k)));
            }
        }
    }
}
