// The funding-account book against the loopback server: the balances page, the opening amount and
// transfer forms with their pickers, and the journal's first request and rows.

#include "features/account/account_book_forms.h"
#include "features/account/account_card.h"
#include "features/account/account_page.h"
#include "features/account/account_requests.h"
#include "features/account/input_account_page.h"
#include "features/common/filter_page_kit.h"
#include "features/pickers/pickers_requests.h"

#include "../settings/settings_fixture.h"
#include "core/ui/controls/tap_area.h"
#include "core/ui/form/form_controls.h"
#include "core/ui/form/form_rows.h"
#include "core/ui/text/shown_text.h"
#include "core/ui/text/ui_text.h"
#include "core/utils/detached_task.h"
#include "core/utils/fmt.h"
#include "features/pickers/choose_pay_type_page.h"
#include "features/reports/widgets/hi_text.h"
#include "support/thread_cpu_clock.h"

#include <QAccessible>
#include <QApplication>
#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;
namespace R = AccountRequests;

namespace {

// The system flag alone does not hide a row: account 11 carries it and is still offered by the
// pickers tested below.
Json payType(const QString& id, const QString& name, bool system)
{
    return Json(JsonMap{{u"ID"_s, id}, {u"NAME"_s, name}, {u"ISSYS"_s, system}});
}

// The shared ground of the account tests: canned answers for the requests, and helpers that read
// the window as a user would see it. The balance, pay type and journal handlers read the lists
// below when a request arrives, so a test can replace a list before it opens a page.
class AccountBookTest : public SettingsPageTest
{
protected:
    void SetUp() override
    {
        SettingsPageTest::SetUp();
        grantEveryPermission();
        server.on(R::kBalancesCode, [this](const LoopbackRequest&) {
            return LoopbackReply::ok(JsonMap{{u"List"_s, balances}});
        });
        server.on(PickersRequests::kPayTypesCode, [this](const LoopbackRequest& r) {
            // Only the first page has rows; a request for a further page gets an empty list, so
            // the same accounts cannot come twice.
            const qint64 page = r.param(u"PN"_s).toLongLong();
            const JsonList rows = page == 1 ? payTypes : JsonList();
            return LoopbackReply::ok(
                JsonMap{{u"PageData"_s, JsonMap{{u"PN"_s, page}, {u"PageNumber"_s, 1}, {u"DataArr"_s, rows}}}});
        });
        for (const QString& code : {R::kFirstMoneyCode, R::kMoveMoneyCode})
            server.on(code, [](const LoopbackRequest&) { return LoopbackReply::ok(); });
        server.on(R::kJournalCode, [this](const LoopbackRequest& r) {
            return LoopbackReply::ok(JsonMap{
                {u"SumText"_s, u"合计"_s},
                {u"PageData"_s,
                 JsonMap{{u"PN"_s, r.param(u"PN"_s).toLongLong()}, {u"PageNumber"_s, 1}, {u"DataArr"_s, journal}}}});
        });
    }
    void TearDown() override
    {
        // The scale is set through a static call and outlasts a window. Resetting it here also
        // covers a test that a failed assertion ended early, which would otherwise pass its scale
        // on to the next one.
        UiText::setScale(1.0);
        SettingsPageTest::TearDown();
    }
    QStringList pickerRows() const
    {
        QStringList out;
        // The 20 is the length of the prefix "choose-pay-type-row-" and has to change with it:
        // "choose-pay-type-row-11" gives "11". Only visible rows count, so an empty list also
        // tells that the picker is closed or has not loaded yet.
        for (QWidget* w : nav->window->findChildren<QWidget*>())
            if (w->objectName().startsWith(u"choose-pay-type-row-"_s) && w->isVisibleTo(nav->window.get()))
                out << w->objectName().mid(20);
        return out;
    }
    // Opens the picker through the row's own tap and chooses the pay type.
    void choose(FormSelectRow* row, const QString& id)
    {
        // The last wait, for no rows at all, makes sure that the picker has gone before the caller
        // opens another one. A failed ASSERT here leaves only this helper; the calling test runs
        // on with the failure recorded.
        row->setFocus();
        QTest::keyClick(row, Qt::Key_Return);
        ASSERT_TRUE(waitFor([&] { return pickerRows().contains(id); }));
        click(shown(u"choose-pay-type-row-"_s + id));
        ASSERT_TRUE(waitFor([&] { return pickerRows().isEmpty(); }));
    }
    // The texts of that name the shown tiles paint, and of the text widgets elsewhere.
    QStringList texts(const QString& name) const
    {
        QStringList out;
        // Tiles paint their texts and have no child widgets, so the page is asked for what a tile
        // shows; text elsewhere is read from its SpanText. The two branches exclude each other, so
        // no text is listed twice.
        for (QWidget* w : nav->window->findChildren<QWidget*>()) {
            if (!w->isVisibleTo(nav->window.get()))
                continue;
            if (w->objectName() == u"account-row"_s)
                out << AccountPage::shownTexts(w, name);
            else if (auto* t = qobject_cast<SpanText*>(w); t && t->objectName() == name)
                out << t->text();
        }
        return out;
    }

    // The first account has no FIRSTMONEY and a negative balance, the second has both amounts with
    // one decimal. Together they cover the missing amount shown as ¥0.00, the sign, and the
    // padding of 12.3 to ¥12.30.
    JsonList balances = {
        Json(JsonMap{{u"PAYTYPEID"_s, u"1"_s}, {u"PAYTYPENAME"_s, u"现金"_s}, {u"CURMONEY"_s, -20}}),
        Json(JsonMap{
            {u"PAYTYPEID"_s, u"2"_s}, {u"PAYTYPENAME"_s, u"微信"_s}, {u"FIRSTMONEY"_s, 100.5}, {u"CURMONEY"_s, 12.3}})};
    // Each picker hides its own part of these: the opening amount form leaves out 8, 9 and 10, the
    // journal filter only 8 and 10. Changing an entry here changes the rows expected in both
    // tests.
    JsonList payTypes = {payType(u"1"_s, u"现金"_s, false),     payType(u"2"_s, u"微信"_s, false),
                         payType(u"8"_s, u"余额支付"_s, true),  payType(u"9"_s, u"欠款"_s, true),
                         payType(u"10"_s, u"扫码支付"_s, true), payType(u"11"_s, u"支付宝"_s, true)};
    // One row below zero and one at zero, so that both direction texts appear in the journal.
    JsonList journal = {Json(JsonMap{{u"RN"_s, 1}, {u"PAYTYPENAME"_s, u"现金"_s}, {u"MONEY"_s, -12.5}}),
                        Json(JsonMap{{u"RN"_s, 2}, {u"PAYTYPENAME"_s, u"微信"_s}, {u"MONEY"_s, 0}, {u"SM"_s, u"x"_s}})};
};

} // namespace

TEST_F(AccountBookTest, BalancesShowOpeningAndBalanceAndReloadOnEveryReturn)
{
    openWindow(QSize(600, 800));
    auto* page = push(new AccountPage);
    ASSERT_TRUE(waitFor([&] { return page->rows().size() == 2; }));
    const LoopbackRequest first = server.requestsFor(R::kBalancesCode).first();
    EXPECT_EQ(first.param(u"ShopId"_s), u"900101"_s);
    EXPECT_EQ(first.param(u"Filter"_s), QString());
    // rows() tells that the records have arrived, while texts() reads visible tiles, so the tiles
    // get a wait of their own.
    ASSERT_TRUE(waitFor([&] { return texts(u"account-opening"_s).size() == 2; }));
    EXPECT_EQ(texts(u"account-opening"_s), (QStringList{u"期初 ¥0.00"_s, u"期初 ¥100.50"_s}));
    EXPECT_EQ(texts(u"account-balance"_s), (QStringList{u"¥-20.00"_s, u"¥12.30"_s}));

    // Counted before the form opens, so that the page's first load cannot be taken for the reload
    // that closing the form must cause.
    const int before = sent(R::kBalancesCode);
    auto* form = present(new MoveAccountPage);
    AppNavigator::pop(form);
    NavHarness::settle();
    EXPECT_TRUE(waitSent(R::kBalancesCode, before + 1)) << "a closed form reloads the balances";
}

// A tile's picture is told to a screen reader by its account's name, as the image widget was, and
// drawn inside the tile where the image stood.
TEST_F(AccountBookTest, ATilesPictureIsNamedAfterItsAccount)
{
    openWindow(QSize(600, 800));
    auto* page = push(new AccountPage);
    ASSERT_TRUE(waitFor([&] { return page->rows().size() == 2; }));
    ASSERT_TRUE(waitFor([&] { return texts(u"account-balance"_s).size() == 2; }));
    NavHarness::settle();
    const QMap<QString, QString> nameOf{{u"1"_s, u"现金"_s}, {u"2"_s, u"微信"_s}};
    const QList<TapArea*> tiles = nav->window->findChildren<TapArea*>(u"account-row"_s);
    ASSERT_EQ(tiles.size(), 2);
    // The account is found by the tile's own id property, so the check does not depend on the
    // order in which the tiles are found.
    for (TapArea* tile : tiles) {
        const QString name = nameOf.value(tile->property("accountId").toString());
        SCOPED_TRACE(name.toStdString());
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(tile);
        ASSERT_TRUE(iface);
        QAccessibleInterface* picture = nullptr;
        // The name is told twice, first by the text and last by the picture. The loop does not
        // stop at a match, so the later one, the picture, is what remains.
        for (int i = 0; i < iface->childCount(); ++i)
            if (QAccessibleInterface* child = iface->child(i); child && child->text(QAccessible::Name) == name)
                picture = child;
        ASSERT_TRUE(picture) << "a part named after the account";
        // Accessible rectangles are in screen coordinates; they are brought into the tile's own
        // before they are compared with its rect or used to grab it.
        const QRect box(tile->mapFromGlobal(picture->rect().topLeft()), picture->rect().size());
        EXPECT_EQ(box.size(), QSize(50, 50));
        EXPECT_TRUE(tile->rect().contains(box));
        // Drawn: the box holds more than the one colour of the tile's ground.
        const QImage shot = tile->grab(box).toImage();
        QSet<QRgb> colours;
        // Every fifth pixel in both directions is enough: a box of 50 by 50 gives 100 samples at a
        // pixel ratio of 1.
        for (int y = 0; y < shot.height(); y += 5)
            for (int x = 0; x < shot.width(); x += 5)
                colours.insert(shot.pixel(x, y));
        EXPECT_GT(colours.size(), 1);
    }
}

// A tile is one widget that paints its texts; a screen reader meets its parts as it met the text
// widgets and the picture: the name, the opening amount and the balance in words, then the picture.
TEST_F(AccountBookTest, ATileIsOneWidgetWhosePartsAreToldInOrder)
{
    openWindow(QSize(600, 800));
    auto* page = push(new AccountPage);
    ASSERT_TRUE(waitFor([&] { return texts(u"account-balance"_s).size() == 2; }));
    NavHarness::settle();
    const QList<TapArea*> tiles = page->findChildren<TapArea*>(u"account-row"_s);
    ASSERT_EQ(tiles.size(), 2);
    // The spoken amounts are not the painted ones: ¥-20.00 is told as "负 20 元", ¥100.50 as "100.5
    // 元", and the missing opening amount as 0. The account's name stands twice, told apart by its
    // role.
    const QMap<QString, QList<QPair<QString, QAccessible::Role>>> partsOf{{u"1"_s,
                                                                           {{u"现金"_s, QAccessible::Client},
                                                                            {u"期初 0 元"_s, QAccessible::Client},
                                                                            {u"余额 负 20 元"_s, QAccessible::Client},
                                                                            {u"现金"_s, QAccessible::Graphic}}},
                                                                          {u"2"_s,
                                                                           {{u"微信"_s, QAccessible::Client},
                                                                            {u"期初 100.5 元"_s, QAccessible::Client},
                                                                            {u"余额 12.3 元"_s, QAccessible::Client},
                                                                            {u"微信"_s, QAccessible::Graphic}}}};
    for (TapArea* tile : tiles) {
        const QString id = tile->property("accountId").toString();
        SCOPED_TRACE(id.toStdString());
        EXPECT_TRUE(tile->findChildren<QWidget*>().isEmpty()) << "no widget inside a tile";
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(tile);
        ASSERT_TRUE(iface);
        EXPECT_EQ(iface->role(), QAccessible::Button);
        QList<QPair<QString, QAccessible::Role>> parts;
        for (int i = 0; i < iface->childCount(); ++i) {
            QAccessibleInterface* child = iface->child(i);
            ASSERT_TRUE(child);
            parts.append({child->text(QAccessible::Name), child->role()});
            EXPECT_TRUE(
                tile->rect().contains(QRect(tile->mapFromGlobal(child->rect().topLeft()), child->rect().size())));
        }
        // Comparing whole lists checks the order and the number of the parts along with their
        // names and roles.
        EXPECT_EQ(parts, partsOf.value(id));
    }
}

// The painted texts follow the text scale on the tiles already built: taller text, taller tiles,
// and back.
TEST_F(AccountBookTest, BuiltTilesFollowTheTextScale)
{
    openWindow(QSize(600, 800));
    auto* page = push(new AccountPage);
    ASSERT_TRUE(waitFor([&] { return texts(u"account-balance"_s).size() == 2; }));
    NavHarness::settle();
    // The pointer turns null if the scale change destroys the tile. A raw pointer would not show
    // that a rebuilt tile had taken its place, and would dangle.
    const QPointer<TapArea> tile = page->findChild<TapArea*>(u"account-row"_s);
    ASSERT_TRUE(tile);
    const int height = tile->height();
    UiText::setScale(1.6);
    NavHarness::settle();
    ASSERT_TRUE(tile) << "the same tile, measured again";
    EXPECT_GT(tile->height(), height);
    EXPECT_EQ(texts(u"account-balance"_s), (QStringList{u"¥-20.00"_s, u"¥12.30"_s}));
    UiText::setScale(1.0);
    NavHarness::settle();
    EXPECT_EQ(tile->height(), height);
}

// An answer of thousands of accounts is tiles only near the view: a tile each hung the page.
TEST_F(AccountBookTest, ThousandsOfAccountsAreAFewTiles)
{
    balances.clear();
    // The balance equals the index, so account 0 shows ¥0.00, which the last check looks for as
    // proof that the list starts at its top.
    for (int i = 0; i < 5'000; ++i)
        balances.append(Json(JsonMap{
            {u"PAYTYPEID"_s, QString::number(i)}, {u"PAYTYPENAME"_s, u"账户 %1"_s.arg(i)}, {u"CURMONEY"_s, i}}));
    openWindow(QSize(600, 800));
    auto* page = push(new AccountPage);
    ASSERT_TRUE(waitFor([&] { return page->rows().size() == 5'000; }));
    NavHarness::settle();
    // Hidden tiles are counted as well, since findChildren does not ask for visibility: the limit
    // is on what has been built, not on what is seen.
    const qsizetype tiles = nav->window->findChildren<TapArea*>(u"account-row"_s).size();
    EXPECT_GT(tiles, 0);
    EXPECT_LE(tiles, 400) << "5,000 accounts, a few screens of them built";
    EXPECT_TRUE(texts(u"account-balance"_s).contains(u"¥0.00"_s)) << "the first account shows";
}

// A first load that fails shows why with a retry where the tiles would stand; the retry loads
// again and the tiles take its place. A later failure keeps the tiles it has.
TEST_F(AccountBookTest, AFailedFirstLoadShowsWhyAndARetryInPlaceOfTheTiles)
{
    // The failure is set before the page is pushed, because the push starts the first load. It
    // serves one request only, so the retry below meets the fixture's normal answer.
    server.once(R::kBalancesCode, LoopbackReply::fail(u"余额查询失败"_s));
    openWindow(QSize(600, 800));
    auto* page = push(new AccountPage);
    ASSERT_TRUE(waitFor([&] { return shown<QLabel>(u"pagedListFailureText"_s) != nullptr; }));
    EXPECT_EQ(shown<QLabel>(u"pagedListFailureText"_s)->text(), u"余额查询失败"_s);
    EXPECT_TRUE(told(u"余额查询失败"_s));
    EXPECT_TRUE(page->rows().isEmpty());

    click(shown(u"pagedListRetry"_s));
    ASSERT_TRUE(waitFor([&] { return texts(u"account-balance"_s).size() == 2; }));
    EXPECT_EQ(shown(u"pagedListFailure"_s), nullptr) << "the tiles replace the failure";

    server.once(R::kBalancesCode, LoopbackReply::fail(u"余额查询失败"_s));
    const int before = sent(R::kBalancesCode);
    // Called by hand, this stands for a return to the page and starts a reload with the tiles
    // still in place.
    page->viewWillAppear();
    ASSERT_TRUE(waitSent(R::kBalancesCode, before + 1));
    // A request that was sent has not yet been answered; settling lets the failure reach the page
    // before the tiles are checked.
    NavHarness::settle();
    EXPECT_EQ(texts(u"account-balance"_s).size(), 2) << "a failed reload keeps the tiles";
    EXPECT_EQ(shown(u"pagedListFailure"_s), nullptr);
}

TEST_F(AccountBookTest, CompactBottomButtonsStackOnlyAboveScaleOnePointFour)
{
    openWindow(QSize(400, 800));
    // The two scales stand on either side of the limit: 1.4 must still keep the buttons side by
    // side, 1.5 must stack them.
    const struct
    {
        double scale;
        bool stacked;
    } cases[] = {{1.4, false}, {1.5, true}};
    for (const auto& c : cases) {
        UiText::setScale(c.scale);
        // A new page for each scale, built after the scale is set, so that its first layout is the
        // one measured.
        auto* page = push(new AccountPage);
        EXPECT_EQ(page->stacksButtons(), c.stacked) << c.scale;
        auto* first = page->bottomBar()->findChild<QPushButton*>(u"account-first"_s);
        auto* move = page->bottomBar()->findChild<QPushButton*>(u"account-move"_s);
        ASSERT_TRUE(first && move);
        // The page's own answer is checked against the real layout: a smaller top for the first
        // button means stacked, equal tops mean one row. geometry() is relative to the parent, so
        // this holds only while both buttons share one.
        EXPECT_EQ(first->geometry().top() < move->geometry().top(), c.stacked) << c.scale;
        EXPECT_EQ(first->geometry().top() == move->geometry().top(), !c.stacked) << c.scale;
        AppNavigator::pop(page);
        NavHarness::settle();
    }
}

TEST_F(AccountBookTest, OpeningAmountRefusesAMissingAccountThenSendsZeroForAnEmptyAmount)
{
    openWindow(QSize(700, 800));
    auto* page = present(new FirstAccountPage);
    // A refused save ends without a request, so it can simply be awaited. The later save that
    // passes is launched detached, and the test follows it by the request it sends.
    awaitTask(page->save());
    EXPECT_EQ(page->accountRow()->errorText(), u"资金账户不能为空"_s);
    EXPECT_TRUE(told(u"资金账户不能为空"_s));
    EXPECT_EQ(QApplication::focusWidget(), page->accountRow());
    EXPECT_EQ(sent(R::kFirstMoneyCode), 0);

    page->accountRow()->setFocus();
    // Space opens the picker here and Return does in choose(), so between them the tests cover
    // both keys.
    QTest::keyClick(page->accountRow(), Qt::Key_Space);
    ASSERT_TRUE(waitFor([&] { return !pickerRows().isEmpty(); }));
    EXPECT_EQ(pickerRows(), (QStringList{u"1"_s, u"2"_s, u"11"_s})) << "the three system names are hidden";
    click(shown(u"choose-pay-type-row-2"_s));
    // The row shows the account's name, while the request further down must carry its id: 微信 on
    // the row, 2 in PayTypeId.
    ASSERT_TRUE(waitFor([&] { return page->accountRow()->value() == u"微信"_s; }));
    EXPECT_TRUE(page->accountRow()->errorText().isEmpty());

    QPointer<FirstAccountPage> alive = page;
    launchDetached([alive]() -> QCoro::Task<void> { co_await alive->save(); });
    ASSERT_TRUE(waitSent(R::kFirstMoneyCode, 1));
    const LoopbackRequest r = server.requestsFor(R::kFirstMoneyCode).first();
    EXPECT_EQ(r.param(u"PayTypeId"_s), u"2"_s);
    EXPECT_EQ(r.param(u"ShopId"_s), u"900101"_s);
    // No amount was typed. The parameter is compared as a number, so the check does not depend on
    // how zero is written.
    EXPECT_EQ(J::dbl(Json(r.param(u"FirstMoney"_s))), 0.0);
}

// Issue 78: the transfer takes as many decimals as are typed and sends that number; it was cut to
// four places and then refused as zero.
TEST_F(AccountBookTest, TransferTakesEveryDecimalTypedAndSendsIt)
{
    openWindow(QSize(700, 800));
    auto* page = present(new MoveAccountPage);
    // Both accounts are chosen first because save() stops at the first field that fails, and the
    // amount comes after them.
    choose(page->outRow(), u"1"_s);
    choose(page->inRow(), u"2"_s);
    page->amountField()->lineEdit()->setFocus();
    // Typed key by key, the text passes through "0.", "0.0" and further forms that are still zero
    // before the last digit makes it a real amount. No error may be showing once it is complete.
    QTest::keyClicks(page->amountField()->lineEdit(), u"0.00000001"_s);
    EXPECT_EQ(page->amountField()->text(), u"0.00000001"_s);
    EXPECT_TRUE(page->amountField()->errorLabel()->isHidden())
        << page->amountField()->errorLabel()->text().toStdString();
    QPointer<MoveAccountPage> alive = page;
    launchDetached([alive]() -> QCoro::Task<void> { co_await alive->save(); });
    ASSERT_TRUE(waitSent(R::kMoveMoneyCode, 1));
    EXPECT_EQ(J::dbl(Json(server.requestsFor(R::kMoveMoneyCode).first().param(u"Money"_s))), 0.00000001);
}

TEST_F(AccountBookTest, TransferReportsFieldsInOrderAndSendsTheRealAmount)
{
    openWindow(QSize(700, 800));
    auto* page = present(new MoveAccountPage);
    // Each save() reports one field, in the order out account, in account, amount. The test mends
    // them one at a time and saves again to bring up the next error.
    awaitTask(page->save());
    EXPECT_EQ(page->outRow()->errorText(), u"请选择转出账户"_s);
    EXPECT_TRUE(page->inRow()->errorText().isEmpty()) << "only the first failing field";
    EXPECT_EQ(sent(R::kMoveMoneyCode), 0);

    // Tab passes a focused row on without opening its picker.
    page->outRow()->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    NavHarness::settle();
    EXPECT_TRUE(pickerRows().isEmpty());

    choose(page->outRow(), u"1"_s);
    EXPECT_TRUE(page->outRow()->errorText().isEmpty());
    awaitTask(page->save());
    EXPECT_EQ(page->inRow()->errorText(), u"请选择转入账户"_s);
    choose(page->inRow(), u"2"_s);

    // Three ways to write nothing: a zero with an open point, a point alone, and zeros only. Each
    // has to be refused before a request is made, which the count after the loop confirms.
    for (const QString& zero : {u"0."_s, u"."_s, u"000"_s}) {
        page->amountField()->setText(zero);
        awaitTask(page->save());
        EXPECT_EQ(page->amountField()->errorLabel()->text(), u"转账金额不能为零"_s) << zero.toStdString();
    }
    EXPECT_EQ(sent(R::kMoveMoneyCode), 0);
    // The field is emptied first so that 12.5 is not joined to the "000" left by the loop. The new
    // text then goes into the inner line edit, where typed text arrives, rather than through the
    // field's setText().
    page->amountField()->setText(QString());
    page->amountField()->lineEdit()->insert(u"12.5"_s);
    EXPECT_TRUE(page->amountField()->errorLabel()->text().isEmpty()) << "typing takes the error away";

    QPointer<MoveAccountPage> alive = page;
    // Two saves in a row, as from a double press: the second starts while the first still waits
    // for its answer, and must not send the transfer again.
    launchDetached([alive]() -> QCoro::Task<void> { co_await alive->save(); });
    launchDetached([alive]() -> QCoro::Task<void> { co_await alive->save(); });
    ASSERT_TRUE(waitSent(R::kMoveMoneyCode, 1));
    // Waiting until the page is deleted or hidden gives a second request time to show up before
    // the count is taken; counting right after the first one could miss it.
    ASSERT_TRUE(waitFor([&] { return alive.isNull() || !alive->isVisible(); }));
    ASSERT_EQ(sent(R::kMoveMoneyCode), 1);
    const LoopbackRequest r = server.requestsFor(R::kMoveMoneyCode).first();
    EXPECT_EQ(r.param(u"ShopId"_s), u"900101"_s);
    EXPECT_EQ(J::dbl(Json(r.param(u"Money"_s))), 12.5);
    EXPECT_EQ(r.param(u"OutPaytypeId"_s), u"1"_s);
    EXPECT_EQ(r.param(u"InPaytypeId"_s), u"2"_s);
    EXPECT_EQ(r.param(u"Remark"_s), QString());
}

TEST_F(AccountBookTest, JournalOfAllAccountsAsksForTodayAndShowsDirections)
{
    openWindow(QSize(600, 800));
    push(new InputAccountPage);
    ASSERT_TRUE(waitSent(R::kJournalCode, 1));
    const LoopbackRequest r = server.requestsFor(R::kJournalCode).first();
    const QString today = Fmt::dateToDateStr(QDateTime::currentDateTime());
    EXPECT_EQ(r.param(u"ShopId"_s), u"900101"_s);
    // An empty account id asks for all accounts, and the same date at both ends limits the journal
    // to one day.
    EXPECT_EQ(r.param(u"PayTypeId"_s), QString());
    EXPECT_EQ(r.param(u"BeginDate"_s), today);
    EXPECT_EQ(r.param(u"EndDate"_s), today);
    EXPECT_EQ(r.param(u"PN"_s), u"1"_s);

    // Only an amount below zero is told as spending; zero and a missing amount both fall to
    // income.
    EXPECT_EQ(InputAccountPage::directionText(Json(-12.5)), u"支出"_s);
    EXPECT_EQ(InputAccountPage::directionText(Json(0)), u"收入"_s);
    EXPECT_EQ(InputAccountPage::directionText(Json()), u"收入"_s);
    ASSERT_TRUE(waitFor([&] { return nav->window->findChildren<QWidget*>(u"input-account-row"_s).size() == 2; }));
    QStringList shownTexts;
    // All SpanTexts of the window are gathered, whatever their names. The first row gives ¥-12.50
    // and 支出, the second, with its zero amount, gives 收入.
    for (SpanText* t : nav->window->findChildren<SpanText*>())
        shownTexts << t->text();
    EXPECT_TRUE(shownTexts.contains(u"¥-12.50"_s));
    EXPECT_TRUE(shownTexts.contains(u"支出"_s));
    EXPECT_TRUE(shownTexts.contains(u"收入"_s));
}

// On a wide window the chosen account's journal stands beside the list: its row is drawn marked,
// another choice moves the mark, and the page's own actions stay in the app bar meanwhile.
TEST_F(AccountBookTest, AWideWindowMarksTheAccountWhoseJournalIsShown)
{
    openWindow(QSize(1300, 800));
    auto* page = push(new AccountPage);
    // Looked up afresh on each call, so the test keeps no tile pointer across a choice that might
    // rebuild the list.
    const auto rows = [&] {
        QList<TapArea*> out;
        for (auto* w : nav->window->findChildren<TapArea*>(u"account-row"_s))
            if (w->isVisibleTo(nav->window.get()))
                out << w;
        return out;
    };
    // One flag for each visible tile, in the order of rows(), so a mark left behind on the earlier
    // account shows up as a second true.
    const auto marked = [&] {
        QList<bool> out;
        for (TapArea* w : rows())
            out << w->property("selectedLook").toBool();
        return out;
    };
    ASSERT_TRUE(waitFor([&] { return rows().size() == 2; })) << rows().size();
    click(rows().at(1));
    ASSERT_TRUE(waitSent(R::kJournalCode, 1));
    EXPECT_EQ(server.requestsFor(R::kJournalCode).last().param(u"PayTypeId"_s), u"2"_s);
    EXPECT_EQ(marked(), (QList<bool>{false, true}));
    // Choosing the other account has to send a journal request of its own, which is why the next
    // wait is for a count of 2.
    click(rows().at(0));
    ASSERT_TRUE(waitSent(R::kJournalCode, 2));
    EXPECT_EQ(marked(), (QList<bool>{true, false}));
    EXPECT_NE(shown(u"account-first-bar"_s), nullptr) << "the app bar keeps its actions beside the journal";
    EXPECT_EQ(shown(u"account-actions"_s), nullptr);
    EXPECT_TRUE(page->isVisible());
}

// Owed money moves money too: the journal filter's account picker hides only stored value and
// scan payment, and a chosen account goes into the custom tab's query.
TEST_F(AccountBookTest, TheJournalFilterHidesOnlyStoredValueAndScanPayment)
{
    openWindow(QSize(700, 800));
    auto* filter = present(new InputAccountFilterPage, PresentKind::side);
    // Before a choice the filter already holds the shop and an empty account id, the same values
    // the journal's first request sends.
    EXPECT_EQ(filter->result().shopID, u"900101"_s);
    EXPECT_EQ(filter->result().payTypeID, QString());
    auto* account = shown<FilterValueRow>(u"input-account-filter-account"_s);
    ASSERT_NE(account, nullptr);
    account->setFocus();
    QTest::keyClick(account, Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return !pickerRows().isEmpty(); }));
    EXPECT_EQ(pickerRows(), (QStringList{u"1"_s, u"2"_s, u"9"_s, u"11"_s}));
    click(shown(u"choose-pay-type-row-9"_s));
    // The result carries the id and the row shows the name, so both are checked: 9 in the query,
    // 欠款 on the screen.
    ASSERT_TRUE(waitFor([&] { return filter->result().payTypeID == u"9"_s; }));
    EXPECT_EQ(account->value(), u"欠款"_s);
}

// An account's name or remark of 10 MB: the card's wrapped label keeps a screenful and an ellipsis,
// so measuring it costs no long frame.
TEST(AccountLabel, ATenMegabyteTextIsCutBeforeLayout)
{
    // One repeat is 3 UTF-16 units and 7 bytes in UTF-8; 1,572,864 repeats make about 4.7 million
    // units and 11 million bytes.
    const QString huge = QString(u"账户 "_s).repeated(1536 * 1024); // 10 MB as UTF-8
    QWidget window;
    window.resize(400, 600);
    // Started after the text is built, so the budget covers only making, measuring and painting
    // the label. It counts this thread's processor time, which other busy programs do not use up.
    const ThreadCpuClock cpu;
    auto* label = new AccountLabel(huge, AccountLabel::titleMedium(), {}, &window);
    (void)label->sizeHint();
    (void)label->heightForWidth(380);
    window.show();
    window.repaint();
    EXPECT_LE(cpu.elapsedMs(), 500) << "ms";
    // The one character beyond the limit is the ellipsis. With it chopped off, the rest must be an
    // unchanged beginning of the original text.
    EXPECT_EQ(label->text().size(), ShownText::kMaxChars + 1);
    EXPECT_TRUE(huge.startsWith(label->text().chopped(1)));
}
