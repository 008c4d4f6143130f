// The commission settings page against the loopback server: each rate tap reloads both rates, what
// a confirmed rate sends and leaves in the company configuration, the range check, and the detail
// rows that open the per-item settings.

#include "features/commission/percentage_page.h"

#include "core/app/app_navigator.h"
#include "core/session/session.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/form/form_controls.h"
#include "core/ui/form/form_submit.h"
#include "core/ui/nav/route_view.h"
#include "core/ui/theme/app_tokens.h"
#include "features/commission/commission_requests.h"
#include "support/hostile_numbers.h"
#include "support/language_scope.h"
#include "support/look_scope.h"
#include "support/loopback_fixture.h"
#include "support/nav_harness.h"
#include "support/shots.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Upper limit in milliseconds for each wait in this file. A wait ends as soon as its condition
// holds, so raising this only makes failing tests slower.
constexpr int kBound = 5000;

// Gives each test a logged-in session, a server that answers the three commission requests, and
// the page as navigator root. The usual path is openDialog(), typeRate(), press(), then a look at
// the recorded requests, the row subtitles and the session's configuration.
class PercentagePageTest : public LoopbackTest
{
protected:
    void SetUp() override
    {
        LoopbackTest::SetUp();
        // The session starts with 1 and 2 while the server answers 3 and 4, so a test can tell
        // from the number alone whether a row shows the configuration or a load.
        JsonMap config{{u"ADDMONEYRATE"_s, 1.0}, {u"FASTPAYRATE"_s, 2.0}};
        JsonMap m{
            {u"UserID"_s, u"u-7"_s}, {u"CompanyID"_s, u"c-77"_s}, {u"ShopID"_s, u"12"_s}, {u"CompanyConfig"_s, config}};
        Session::instance().beginLogin(LoginModel(m), u"3b241101-e2bb-4255-8caf-4136c566a962"_s);
        // Both rate handlers read the fixture's members when a request arrives, so a test may
        // change them after SetUp. Saving does not write them back: after a confirmed 5 the next
        // load still answers 3 and 4, which lets looped cases start from the same rates.
        server.on(CommissionRequests::kRatesCode, [this](const LoopbackRequest&) {
            return LoopbackReply::ok(JsonMap{{u"addMoneyRate"_s, serverAdd}, {u"fastPayRate"_s, serverFast}});
        });
        server.on(CommissionRequests::kSaveRatesCode, [this](const LoopbackRequest&) {
            return refuseSave ? LoopbackReply::fail(u"比例保存失败"_s) : LoopbackReply::ok();
        });
        // A successful but empty list is enough for the per-item page, since the tests here look
        // only at what it asks for.
        server.on(CommissionRequests::kItemListCode, [](const LoopbackRequest&) {
            return LoopbackReply::ok(
                JsonMap{{u"PagaData"_s, JsonMap{{u"PN"_s, 1}, {u"PageNumber"_s, 1}, {u"DataArr"_s, JsonList()}}}});
        });
        nav = std::make_unique<NavHarness>(QSize(1280, 800));
        page = new PercentagePage;
        AppNavigator::setRoot(page);
        nav->settle();
        Hud::dismiss();
    }
    // gtest runs this after a failed ASSERT too, so a dialog or detail page may still be open.
    // Pages above the root are popped one at a time, each allowed to settle, before the harness
    // goes, and the server fixture goes last.
    void TearDown() override
    {
        while (nav->navigator->canPop()) {
            nav->navigator->pop();
            nav->settle();
        }
        nav.reset();
        LoopbackTest::TearDown();
    }

    // Clicks near the row's top left corner; without a position QTest would click the centre. A
    // failed ASSERT leaves only this function, not the calling test.
    void tap(const QString& row)
    {
        auto* w = page->findChild<QWidget*>(row);
        ASSERT_NE(w, nullptr) << row.toStdString();
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(20, 20));
        nav->settle();
    }
    // Searches the whole window because the dialog is not part of the page, and searches anew at
    // each call. A null result means the dialog is closed, which is what the waits poll for, so
    // don't keep the pointer past a close.
    AppTextField* rateInput() const { return nav->window->findChild<AppTextField*>(u"percentage.rateInput"_s); }
    // True only if the dialog appeared and the tap caused exactly one rates request. The count is
    // compared with the one before the tap, so it works whether or not the test cleared the
    // requests.
    bool openDialog(const QString& row)
    {
        const qsizetype before = server.requestsFor(CommissionRequests::kRatesCode).size();
        tap(row);
        return QTest::qWaitFor([&] { return rateInput() != nullptr; }, kBound)
            && server.requestsFor(CommissionRequests::kRatesCode).size() == before + 1;
    }
    // Needs an open dialog. The loaded rate is removed first and the text then arrives key by key,
    // as from a keyboard; an empty text leaves the field blank.
    void typeRate(const QString& text)
    {
        QLineEdit* e = rateInput()->lineEdit();
        e->selectAll();
        e->del();
        QTest::keyClicks(e, text);
    }
    void press(const QString& name)
    {
        auto* b = nav->window->findChild<QAbstractButton*>(name);
        ASSERT_NE(b, nullptr) << name.toStdString();
        b->click();
        nav->settle();
    }
    // A missing label gives an empty string, so the comparison in the test fails instead of
    // crashing.
    QString subtitle(const QString& row) const
    {
        auto* l = page->findChild<QLabel*>(row + u".subtitle"_s);
        return l ? l->text() : QString();
    }
    // Reads the session at each call, so a wait that calls it notices when the page stores a new
    // rate.
    CompanyConfigModel config() const { return Session::instance().loginModelOrEmpty().CompanyConfig(); }
    // Waits for exactly n saves since the requests were last cleared. If more than n have arrived
    // the condition can no longer hold and the wait runs out.
    bool waitSaves(qsizetype n)
    {
        return QTest::qWaitFor([&] { return server.requestsFor(CommissionRequests::kSaveRatesCode).size() == n; },
                               kBound);
    }

    std::unique_ptr<NavHarness> nav;
    PercentagePage* page = nullptr;
    double serverAdd = 3;
    double serverFast = 4;
    bool refuseSave = false;
};

} // namespace

// Nothing is tapped here, so the rows must show the session's 1 and 2 with two decimals, not the
// server's 3 and 4.
TEST_F(PercentagePageTest, RowsStartFromTheCompanyConfiguration)
{
    LanguageScope zh(S::Kind::Zh);
    EXPECT_EQ(subtitle(u"percentage.rechargeRate"_s), u"储值、计次、包时段卡充值按照1.00%提成给员工"_s);
    EXPECT_EQ(subtitle(u"percentage.quickSaleRate"_s), u"按照快速消费金额的2.00%提成给员工"_s);
}

TEST_F(PercentagePageTest, ConfirmedRatesAreSentAsTwoDecimalTextsAndKeptAsReals)
{
    // A third decimal or a second point stays as typed and keeps the dialog open: the rate sent is
    // the one shown, never the typed one rounded or joined.
    const struct
    {
        const char* typed;
        const char* refused; // nullptr: sent
        bool recharge;
        // A save carries both rates: the edited one and the other as loaded. Typing 5 for recharge
        // sends 5.00 and 4.00. In a refused row this, the next text and the stored value are not
        // read.
        const char* add;
        const char* fast;
        // The value expected in the configuration under the edited key. 12.34f widened to double
        // is not the double 12.34, so that row expects a rate kept with float precision.
        double stored;
    } cases[] = {
        {"5", nullptr, true, "5.00", "4.00", 5},
        {"12.345", "最多2位小数", false, "3.00", "12.35", 0},
        {"", nullptr, true, "0.00", "4.00", 0},
        {"1.2.3", "只能输入数字和小数点", false, "3.00", "1.23", 0},
        {"12.34", nullptr, false, "3.00", "12.34", 12.34f},
        {"100", nullptr, true, "100.00", "4.00", 100},
    };
    LanguageScope zh(S::Kind::Zh);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Earlier cases have sent saves of their own; without clearing, waitSaves(1) and the check
        // for no saves would count those too.
        server.clearRequests();
        ASSERT_TRUE(openDialog(c.recharge ? u"percentage.rechargeRate"_s : u"percentage.quickSaleRate"_s));
        EXPECT_EQ(rateInput()->text(), c.recharge ? u"3.00"_s : u"4.00"_s) << "the dialog starts from the loaded rate";
        typeRate(QString::fromUtf8(c.typed));
        EXPECT_EQ(rateInput()->text(), QString::fromUtf8(c.typed));
        press(u"percentage.rateConfirm"_s);
        if (c.refused) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return Hud::history().contains(QString::fromUtf8(c.refused)); }, kBound));
            EXPECT_EQ(shownRefusal(rateInput()), QString::fromUtf8(c.refused));
            EXPECT_TRUE(server.requestsFor(CommissionRequests::kSaveRatesCode).isEmpty());
            // A refused rate leaves the dialog up. It has to be gone before the next case, or
            // openDialog() would find the old field.
            press(u"percentage.rateCancel"_s);
            ASSERT_TRUE(QTest::qWaitFor([&] { return rateInput() == nullptr; }, kBound));
            continue;
        }
        ASSERT_TRUE(waitSaves(1));
        const LoopbackRequest save = server.requestsFor(CommissionRequests::kSaveRatesCode).first();
        EXPECT_EQ(save.param(u"addMoneyRate"_s), QString::fromUtf8(c.add));
        EXPECT_EQ(save.param(u"fastPayRate"_s), QString::fromUtf8(c.fast));
        // The save request being recorded does not mean the page has handled the reply, so the
        // stored value is waited for and not read at once.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return config().raw(c.recharge ? u"ADDMONEYRATE"_s : u"FASTPAYRATE"_s) == Json(double(c.stored)); },
            kBound));
        EXPECT_TRUE(config().raw(u"ADDMONEYRATE"_s).isReal()) << "a real, not a text";
    }
}

// The rate field keeps the loaded rate when a text it cannot take is pasted, says why, and the
// save sends the rate still shown.
TEST_F(PercentagePageTest, HostileNumbersAreRefusedWholeAndTheShownRateIsSent)
{
    LanguageScope zh(S::Kind::Zh);
    for (const HostileNumber& c : hostileNumbers()) {
        SCOPED_TRACE(c.name);
        server.clearRequests();
        ASSERT_TRUE(openDialog(u"percentage.rechargeRate"_s));
        // Pasting offers the field the whole text at once, unlike typeRate(), so it has to be
        // refused as a whole and the loaded 3.00 stays.
        pasteInto(rateInput(), c.text);
        EXPECT_EQ(rateInput()->text(), u"3.00"_s);
        EXPECT_EQ(shownRefusal(rateInput()), hostileMessage(NumberRule{3, 2, false}, c));
        // The refusal concerns the pasted text, not the 3.00 still shown, so Confirm goes through
        // and closes the dialog.
        press(u"percentage.rateConfirm"_s);
        ASSERT_TRUE(waitSaves(1));
        EXPECT_EQ(server.requestsFor(CommissionRequests::kSaveRatesCode).first().param(u"addMoneyRate"_s), u"3.00"_s);
        ASSERT_TRUE(QTest::qWaitFor([&] { return rateInput() == nullptr; }, kBound));
    }
}

// The rate line is the dialog's whole content: it shows whole, its end not cut under a scroll bar.
TEST_F(PercentagePageTest, TheRateLineShowsWholeInEachLanguage)
{
    for (const S::Kind kind : {S::Kind::Zh, S::Kind::ZhHant, S::Kind::En}) {
        LanguageScope language(kind);
        SCOPED_TRACE(int(kind));
        ASSERT_TRUE(openDialog(u"percentage.rechargeRate"_s));
        // The sizes below mean something only once the layout has come to rest.
        nav->settle();
        auto* scroll = nav->window->findChild<QScrollArea*>(u"dialogContentScroll"_s);
        ASSERT_NE(scroll, nullptr);
        QWidget* line = scroll->widget();
        EXPECT_FALSE(scroll->verticalScrollBar()->isVisible()) << "no scrolling";
        // A maximum of 0 means there is nothing to scroll, which a merely hidden bar would not
        // prove.
        EXPECT_EQ(scroll->verticalScrollBar()->maximum(), 0);
        EXPECT_GE(scroll->viewport()->width(), line->minimumWidth());
        EXPECT_GE(scroll->viewport()->height(), line->minimumHeight());
        // Each direct part of the line is mapped into the viewport's coordinates and must lie
        // wholly inside it; the class name in the message tells which part was cut.
        for (const QWidget* part : line->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            const QRect at(part->mapTo(scroll->viewport(), QPoint()), part->size());
            EXPECT_TRUE(scroll->viewport()->rect().contains(at)) << part->metaObject()->className();
        }
        press(u"percentage.rateCancel"_s);
        ASSERT_TRUE(QTest::qWaitFor([&] { return rateInput() == nullptr; }, kBound));
    }
}

TEST_F(PercentagePageTest, OutOfRangeKeepsTheDialogOpenAndCancelOrATapOutsideSendsNothing)
{
    LanguageScope zh(S::Kind::Zh);
    ASSERT_TRUE(openDialog(u"percentage.rechargeRate"_s));
    // The smallest two-decimal rate above the limit; 100 itself is accepted in the table of
    // confirmed rates.
    typeRate(u"100.01"_s);
    press(u"percentage.rateConfirm"_s);
    ASSERT_TRUE(QTest::qWaitFor([] { return Hud::history().contains(u"提成比例不能大于100%"_s); }, kBound));
    EXPECT_NE(rateInput(), nullptr);
    EXPECT_EQ(rateInput()->text(), u"100.01"_s);
    press(u"percentage.rateCancel"_s);
    EXPECT_TRUE(QTest::qWaitFor([&] { return rateInput() == nullptr; }, kBound));

    ASSERT_TRUE(openDialog(u"percentage.quickSaleRate"_s));
    auto* view = qobject_cast<RouteView*>(nav->navigator->top()->view());
    ASSERT_NE(view, nullptr);
    // Clicks the dialog route's own view near its corner, outside the dialog box, which must close
    // it just as Cancel does.
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(3, 3));
    nav->settle();
    EXPECT_TRUE(QTest::qWaitFor([&] { return rateInput() == nullptr; }, kBound));
    // The requests are not cleared between the two halves, so this covers the refused 100.01, the
    // cancel and the tap outside.
    EXPECT_EQ(server.requestsFor(CommissionRequests::kSaveRatesCode).size(), 0);
    // Opening the dialog already put the loaded 4 in place of the configured 2, in the rows and in
    // the session, although nothing was saved.
    EXPECT_EQ(subtitle(u"percentage.quickSaleRate"_s), u"按照快速消费金额的4.00%提成给员工"_s)
        << "the rows show what the load returned";
    EXPECT_EQ(config().raw(u"FASTPAYRATE"_s), Json(4.0));
}

TEST_F(PercentagePageTest, AFailedLoadOpensNoDialogAndAFailedSavePutsTheRowsBack)
{
    LanguageScope zh(S::Kind::Zh);
    // Replaces the answer for one request only, so the openDialog() further down gets the normal
    // rates again.
    server.once(CommissionRequests::kRatesCode, LoopbackReply::fail(u"网络繁忙"_s));
    tap(u"percentage.rechargeRate"_s);
    ASSERT_TRUE(QTest::qWaitFor([] { return Hud::history().contains(u"网络繁忙"_s); }, kBound));
    EXPECT_EQ(rateInput(), nullptr);

    refuseSave = true;
    ASSERT_TRUE(openDialog(u"percentage.rechargeRate"_s));
    typeRate(u"9"_s);
    press(u"percentage.rateConfirm"_s);
    ASSERT_TRUE(QTest::qWaitFor([] { return Hud::history().contains(u"比例保存失败"_s); }, kBound));
    // The rows go back to the loaded 3, neither the refused 9 nor the 1 from login, and the
    // session's configuration agrees with them.
    EXPECT_EQ(subtitle(u"percentage.rechargeRate"_s), u"储值、计次、包时段卡充值按照3.00%提成给员工"_s);
    EXPECT_EQ(config().raw(u"ADDMONEYRATE"_s), Json(3.0));
}

TEST_F(PercentagePageTest, DetailRowsOpenThePerItemPageInItsMode)
{
    const struct
    {
        const char* row;
        const char* goodsMode;
    } cases[] = {{"percentage.productCommission", "0"}, {"percentage.serviceCommission", "1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        // Makes first() below the request caused by this tap and not by the previous row's.
        server.clearRequests();
        tap(QString::fromUtf8(c.row));
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return !server.requestsFor(CommissionRequests::kItemListCode).isEmpty(); }, kBound));
        EXPECT_EQ(server.requestsFor(CommissionRequests::kItemListCode).first().param(u"GoodsMode"_s),
                  QString::fromUtf8(c.goodsMode));
        // The tapped row stays marked as selected while its detail is open. The second row is then
        // tapped without going back first.
        EXPECT_TRUE(page->findChild<QWidget*>(QString::fromUtf8(c.row))->property("selected").toBool());
    }
}

// The rate field keeps its short width beside a prefix of any length, and the whole line stays
// inside the dialog.
TEST_F(PercentagePageTest, TheRateFieldKeepsItsWidthInEveryLanguage)
{
    for (S::Kind kind : {S::Kind::Zh, S::Kind::ZhHant, S::Kind::En}) {
        SCOPED_TRACE(int(kind));
        LanguageScope language(kind);
        ASSERT_TRUE(openDialog(u"percentage.rechargeRate"_s));
        AppTextField* field = rateInput();
        EXPECT_EQ(field->width(), AppTokens::shortFieldWidth());
        const QWidget* line = field->parentWidget();
        EXPECT_GE(field->x(), 0);
        // QRect::right() is x plus width minus one, so a field ending exactly at the line's edge
        // gives width() - 1 and still passes.
        EXPECT_LE(field->geometry().right(), line->width() - 1);
        const QRect shown(field->mapTo(field->window(), QPoint()), field->size());
        // The line could itself reach past the window, so the field is checked against the window
        // as well.
        EXPECT_TRUE(field->window()->rect().contains(shown));
        press(u"percentage.rateCancel"_s);
        ASSERT_TRUE(QTest::qWaitFor([&] { return rateInput() == nullptr; }, kBound));
    }
}

TEST_F(PercentagePageTest, Pictures)
{
    if (qEnvironmentVariable("TESSARO_SHOTS").isEmpty())
        GTEST_SKIP() << "pictures only when TESSARO_SHOTS is set";
    for (UiStyle style : {UiStyle::classic, UiStyle::modern})
        for (S::Kind kind : {S::Kind::Zh, S::Kind::ZhHant, S::Kind::En}) {
            LookScope look(style);
            LanguageScope language(kind);
            // Each combination gets a page built inside its look and language scopes. The
            // fixture's pointer must follow it, because tap() searches in that page.
            auto* p = new PercentagePage;
            AppNavigator::setRoot(p);
            page = p;
            nav->settle();
            const QString tag = uiStyleName(style) + u"_"_s + QString::number(int(kind));
            tap(u"percentage.productCommission"_s);
            nav->settle();
            saveShot(nav->window->grab(), u"percentage_goods_"_s + tag);
            tap(u"percentage.serviceCommission"_s);
            nav->settle();
            saveShot(nav->window->grab(), u"percentage_services_"_s + tag);
            ASSERT_TRUE(openDialog(u"percentage.rechargeRate"_s));
            saveShot(nav->window->grab(), u"percentage_rate_"_s + tag);
            // Closes the dialog before the next round replaces the root page.
            press(u"percentage.rateCancel"_s);
        }
}
