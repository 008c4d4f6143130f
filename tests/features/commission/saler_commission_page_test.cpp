// The salesperson split against the loopback server: what it loads, how ticks split the pool, what a
// typed amount or rate changes, and what Confirm and Cancel hand back.

#include "features/commission/saler_commission_page.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/session/session.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/form/form_controls.h"
#include "core/ui/nav/frame_scheduler.h"
#include "features/commission/commission_requests.h"
#include "support/language_scope.h"
#include "support/look_scope.h"
#include "support/loopback_fixture.h"
#include "support/nav_harness.h"
#include "support/shots.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The server pairs these with its names by position, so both lists must keep the same length and
// order. E6 comes last, and open() takes its row as the sign that the list is there.
const QStringList kIds = {u"E1"_s, u"E2"_s, u"E3"_s, u"E4"_s, u"E5"_s, u"E6"_s};

// A test calls open(), changes the choice with tick() and commit(), and ends with confirm() or
// press(), which collect the result of the pushed page. The result can be taken once per open(),
// but a test may open a new page afterwards.
class SalerCommissionPageTest : public LoopbackTest
{
protected:
    void SetUp() override
    {
        LoopbackTest::SetUp();
        JsonMap m{{u"UserID"_s, u"u-7"_s},
                  {u"CompanyID"_s, u"c-77"_s},
                  {u"ShopID"_s, u"12"_s},
                  {u"TradeType"_s, u"2"_s},
                  {u"IsAdmin"_s, true}};
        Session::instance().beginLogin(LoginModel(m), u"3b241101-e2bb-4255-8caf-4136c566a962"_s);
        server.on(CommissionRequests::kSalerEmployeesCode, [](const LoopbackRequest&) {
            const char* names[] = {"王小明", "李静", "张伟", "赵敏", "陈晨", "刘洋"};
            JsonList list;
            for (int i = 0; i < kIds.size(); ++i)
                list.append(Json(JsonMap{{u"ID"_s, kIds[i]}, {u"NAME"_s, QString::fromUtf8(names[i])}}));
            return LoopbackReply::ok(JsonMap{{u"List"_s, list}});
        });
        nav = std::make_unique<NavHarness>(QSize(1000, 800));
        nav->window->activateWindow();
        // commit() depends on keyboard focus, which Qt gives only to widgets of the active window,
        // so the test must not start before the window is active.
        EXPECT_TRUE(QTest::qWaitForWindowActive(nav->window.get()));
        nav->setRoot(u"FastSalePage"_s);
    }
    void TearDown() override
    {
        nav.reset();
        LoopbackTest::TearDown();
    }

    // The pool to share is amount times rate percent: the defaults 200 and 5 give 10.00. Pass
    // expectRows as false when the load is meant to fail, because the wait for the last employee's
    // row would then run out.
    void open(double amount = 200, double rate = 5, bool expectRows = true)
    {
        page = new SalerCommissionPage(amount, rate);
        // The task finishes only when the page closes, so it is kept here and not awaited; press()
        // collects it later.
        result =
            std::make_unique<QCoro::Task<PageResultValue>>(AppNavigator::pushAdaptive(page, PresentKind::largeDialog));
        FrameScheduler::settle();
        if (expectRows) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return page->findChild<QWidget*>(u"salerCommission.emp.E6"_s); }, 5000));
        }
    }
    // A click toggles the box, so calling this for someone already chosen takes them out again.
    void tick(const QString& id)
    {
        auto* box = page->findChild<QCheckBox*>(u"salerCommission.tick."_s + id);
        ASSERT_NE(box, nullptr) << id.toStdString();
        box->click();
        FrameScheduler::settle();
    }
    // Null when the employee has no such field. The fields exist only for chosen employees, so
    // tests also use this to check that somebody is not chosen.
    QLineEdit* edit(const QString& kind, const QString& id) const
    {
        auto* f = page->findChild<AppTextField*>(u"salerCommission."_s + kind + u"."_s + id);
        return f ? f->lineEdit() : nullptr;
    }
    // The placeholder for a missing field cannot equal any number a test expects, so a comparison
    // fails with a readable message.
    QString text(const QString& kind, const QString& id) const
    {
        QLineEdit* e = edit(kind, id);
        return e ? e->text() : u"<none>"_s;
    }
    // Types a value and leaves the field, which finishes the edit. Focus is waited for first:
    // clearing it on a field that never had it would send no focus-out, and the edit would not be
    // finished.
    void commit(const QString& kind, const QString& id, const QString& value)
    {
        QLineEdit* e = edit(kind, id);
        ASSERT_NE(e, nullptr);
        e->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([e] { return e->hasFocus(); }, 5000));
        e->selectAll();
        QTest::keyClicks(e, value);
        e->clearFocus();
        FrameScheduler::settle();
    }
    // Only for buttons that close the page, as it waits for the page's result and moves the task
    // out. The missing button is an EXPECT because ASSERT cannot be used in a function that
    // returns a value.
    PageResultValue press(const QString& name)
    {
        auto* b = page->findChild<QAbstractButton*>(name);
        EXPECT_NE(b, nullptr) << name.toStdString();
        if (b)
            b->click();
        FrameScheduler::settle();
        return awaitTask(std::move(*result));
    }
    QList<SalerShare> confirm()
    {
        const PageResultValue r = press(u"salerCommission.save"_s);
        // Without this check a cancelled page would pass for one confirmed with nobody, since an
        // invalid value also converts to an empty list.
        EXPECT_TRUE(r.canConvert<QList<SalerShare>>());
        return r.value<QList<SalerShare>>();
    }

    std::unique_ptr<NavHarness> nav;
    SalerCommissionPage* page = nullptr;
    std::unique_ptr<QCoro::Task<PageResultValue>> result;
};

} // namespace

TEST_F(SalerCommissionPageTest, LoadsTheEmployeesWithAnEmptyCondition)
{
    open();
    const QList<LoopbackRequest> calls = server.requestsFor(CommissionRequests::kSalerEmployeesCode);
    ASSERT_EQ(calls.size(), 1);
    // The complete list of names in order, so an added, missing or moved parameter fails. It also
    // shows that Condition is sent although it is empty.
    EXPECT_EQ(calls.first().paramNames(),
              (QStringList{u"Condition"_s, u"InterfaceCode"_s, u"appid"_s, u"timestamp"_s, u"signature"_s}));
    EXPECT_EQ(calls.first().param(u"Condition"_s), QString());
    EXPECT_EQ(page->findChild<QLabel*>(u"salerCommission.amount"_s)->text(), u"支付金额：200.00元"_s);
    // 5 % of 200 is the 10.00 shown.
    EXPECT_EQ(page->findChild<QLabel*>(u"salerCommission.pool"_s)->text(),
              u"按金额的：5.00%提成，员工可获得10.00元提成"_s);
    EXPECT_EQ(edit(u"rate"_s, u"E1"_s), nullptr) << "nobody is chosen at first";
}

TEST_F(SalerCommissionPageTest, EveryTickSplitsThePoolEvenly)
{
    open();
    const struct
    {
        int chosen;
        const char *rate, *money;
        // Each share is 100 / n and pool / n, rounded to two decimals. For six, 16.67 times 6 is
        // 100.02, so the last gets 16.65, and 1.67 times 6 is 10.02, so the last gets 1.65. For
        // three, 33.33 times 3 is 99.99; nothing is overpaid and the missing 0.01 is not handed
        // out.
        const char *lastRate, *lastMoney; // the last one ticked gives up what rounding would overpay
    } steps[] = {{1, "100", "10", "100", "10"}, {2, "50", "5", "50", "5"}, {3, "33.33", "3.33", "33.33", "3.33"},
                 {4, "25", "2.5", "25", "2.5"}, {5, "20", "2", "20", "2"}, {6, "16.67", "1.67", "16.65", "1.65"}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.chosen);
        // The ticks add up over the steps, and each step checks everyone chosen so far, because
        // one more person changes all the earlier shares.
        tick(kIds[s.chosen - 1]);
        for (int i = 0; i < s.chosen; ++i) {
            const bool last = i == s.chosen - 1;
            EXPECT_EQ(text(u"rate"_s, kIds[i]), QString::fromLatin1(last ? s.lastRate : s.rate));
            EXPECT_EQ(text(u"money"_s, kIds[i]), QString::fromLatin1(last ? s.lastMoney : s.money));
        }
    }
    const QList<SalerShare> shares = confirm();
    ASSERT_EQ(shares.size(), 6);
    // The values stand in the order id, money, name, rate.
    EXPECT_EQ(shares.first(), (SalerShare{u"E1"_s, 1.67, u"王小明"_s, 16.67}));
    EXPECT_EQ(shares.last(), (SalerShare{u"E6"_s, 1.65, u"刘洋"_s, 16.65}));
}

TEST_F(SalerCommissionPageTest, TypedMoneyChangesOnlyThatShare)
{
    open();
    tick(u"E1"_s);
    tick(u"E2"_s);
    commit(u"money"_s, u"E1"_s, u"4"_s);
    // 4 of the pool of 10 is 40 %. The second person keeps 50 % and 5, so the unused 1 is not
    // passed on.
    EXPECT_EQ(text(u"rate"_s, u"E1"_s), u"40"_s);
    EXPECT_EQ(text(u"rate"_s, u"E2"_s), u"50"_s);
    EXPECT_EQ(text(u"money"_s, u"E2"_s), u"5"_s);
    commit(u"money"_s, u"E1"_s, u"3.456"_s);
    EXPECT_EQ(text(u"money"_s, u"E1"_s), u"3.456"_s) << "the typed text stays";
    // The rate comes from the typed 3.456, not from the rounded 3.46, which would give 34.6. Only
    // the money handed back on Confirm is rounded.
    EXPECT_EQ(text(u"rate"_s, u"E1"_s), u"34.56"_s);
    commit(u"rate"_s, u"E2"_s, u"25"_s);
    EXPECT_EQ(text(u"money"_s, u"E2"_s), u"2.5"_s);
    EXPECT_EQ(text(u"rate"_s, u"E2"_s), u"25"_s);
    const QList<SalerShare> shares = confirm();
    EXPECT_EQ(shares, (QList<SalerShare>{{u"E1"_s, 3.46, u"王小明"_s, 34.56}, {u"E2"_s, 2.5, u"李静"_s, 25}}));
}

TEST_F(SalerCommissionPageTest, AFieldStillBeingTypedCountsOnConfirm)
{
    open();
    tick(u"E1"_s);
    QLineEdit* e = edit(u"money"_s, u"E1"_s);
    e->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([e] { return e->hasFocus(); }, 5000));
    e->selectAll();
    // The field keeps the focus here, unlike in commit(), and a click made by code does not move
    // it. Confirm itself has to take in the 7.5, which is 75 % of the pool.
    QTest::keyClicks(e, u"7.5"_s);
    const QList<SalerShare> shares = confirm();
    EXPECT_EQ(shares, (QList<SalerShare>{{u"E1"_s, 7.5, u"王小明"_s, 75}}));
}

// Between them the salespeople never get more than the pool: Confirm refuses, says why and keeps
// the page open for the cashier to correct.
TEST_F(SalerCommissionPageTest, ConfirmRefusesSharesBeyondTheWhole)
{
    const struct
    {
        const char* name;
        double amount, rate;
        const char *kind1, *typed1, *kind2, *typed2;
        // The limit named is the pool itself, such as 5 % of 88.8 = 4.44. With a pool of nothing
        // every share is 0 and no sum of money can exceed it, so there the rates are held to 100 %
        // instead.
        QString refusal;
    } cases[] = {
        {"150 % and 50 %", 88.8, 5, "rate", "150", "rate", "50", u"提成金额合计不能大于4.44元"_s},
        {"150 % and 50 % of nothing", 0, 5, "rate", "150", "rate", "50", u"提成比例合计不能大于100%"_s},
        {"money beyond the pool", 200, 5, "money", "12", "money", "5", u"提成金额合计不能大于10.00元"_s},
        {"a cent beyond the pool", 200, 5, "money", "5", "money", "5.01", u"提成金额合计不能大于10.00元"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Two cases expect the same message, and the history keeps the earlier one. Only a growing
        // count proves that this case was refused.
        const qsizetype seen = Hud::history().count(c.refusal);
        open(c.amount, c.rate);
        tick(u"E1"_s);
        tick(u"E2"_s);
        commit(QString::fromLatin1(c.kind1), u"E1"_s, QString::fromLatin1(c.typed1));
        commit(QString::fromLatin1(c.kind2), u"E2"_s, QString::fromLatin1(c.typed2));
        // Clicked directly and not through press(), which would wait for a result that a refused
        // Confirm does not give.
        page->findChild<QAbstractButton*>(u"salerCommission.save"_s)->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return Hud::history().count(c.refusal) > seen; }, 5000));
        EXPECT_FALSE(result->isReady()) << "the page stays open";
        // Lowering the first share to 1 brings each case within its limit, for example 1 + 5.01 in
        // the last.
        commit(QString::fromLatin1(c.kind1), u"E1"_s, u"1"_s);
        EXPECT_EQ(confirm().size(), 2) << "once corrected, Confirm closes";
    }
}

// Reopening shows who was chosen and their shares as they were left, not a fresh page.
TEST_F(SalerCommissionPageTest, ReopeningShowsTheCurrentChoice)
{
    // Deliberately not in the employees' order, so the result shows whether the order of choosing
    // survives.
    const QList<SalerShare> before = {{u"E3"_s, 6, u"张伟"_s, 60}, {u"E1"_s, 4, u"王小明"_s, 40}};
    // E9 is not among the employees the server returns, so it must be missing from the result. The
    // page is built here because open() has no way to pass an earlier choice.
    page = new SalerCommissionPage(200, 5, before + QList<SalerShare>{{u"E9"_s, 1, u"已离职"_s, 10}});
    result = std::make_unique<QCoro::Task<PageResultValue>>(AppNavigator::pushAdaptive(page, PresentKind::largeDialog));
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->findChild<QWidget*>(u"salerCommission.emp.E6"_s); }, 5000));
    for (const QString& id : kIds)
        EXPECT_EQ(page->findChild<QCheckBox*>(u"salerCommission.tick."_s + id)->isChecked(),
                  id == u"E1"_s || id == u"E3"_s)
            << id.toStdString();
    EXPECT_EQ(text(u"rate"_s, u"E3"_s), u"60"_s);
    EXPECT_EQ(text(u"money"_s, u"E3"_s), u"6"_s);
    EXPECT_EQ(text(u"rate"_s, u"E1"_s), u"40"_s);
    EXPECT_EQ(text(u"money"_s, u"E1"_s), u"4"_s);
    EXPECT_EQ(confirm(), before) << "in the order chosen; one who is no longer an employee is gone";

    page = new SalerCommissionPage(200, 5, before);
    result = std::make_unique<QCoro::Task<PageResultValue>>(AppNavigator::pushAdaptive(page, PresentKind::largeDialog));
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->findChild<QWidget*>(u"salerCommission.emp.E6"_s); }, 5000));
    // One more tick discards the restored 60 and 40: all three get 33.33 % and 3.33 of the pool of
    // 10.
    tick(u"E2"_s);
    EXPECT_EQ(confirm(),
              (QList<SalerShare>{{u"E3"_s, 3.33, u"张伟"_s, 33.33},
                                 {u"E1"_s, 3.33, u"王小明"_s, 33.33},
                                 {u"E2"_s, 3.33, u"李静"_s, 33.33}}))
        << "a tick splits evenly among all chosen";
}

TEST_F(SalerCommissionPageTest, UntickingAndDeletingResetEverybodyToTheEvenSplit)
{
    open();
    for (const QString& id : {u"E1"_s, u"E2"_s, u"E3"_s})
        tick(id);
    commit(u"money"_s, u"E1"_s, u"9"_s);
    // Unticking leaves two, and both go back to 5, so the 9 typed for E1 is lost.
    tick(u"E2"_s);
    EXPECT_EQ(edit(u"rate"_s, u"E2"_s), nullptr);
    EXPECT_EQ(text(u"money"_s, u"E1"_s), u"5"_s);
    EXPECT_EQ(text(u"money"_s, u"E3"_s), u"5"_s);
    // The delete button does the same as unticking: the fields go, the box is cleared, and E1
    // alone gets the whole 10.
    page->findChild<QAbstractButton*>(u"salerCommission.del.E3"_s)->click();
    FrameScheduler::settle();
    EXPECT_EQ(edit(u"money"_s, u"E3"_s), nullptr);
    EXPECT_FALSE(page->findChild<QCheckBox*>(u"salerCommission.tick.E3"_s)->isChecked());
    EXPECT_EQ(text(u"money"_s, u"E1"_s), u"10"_s);
    // Ticking E2 again puts it after E1 as a new choice; its earlier place is not remembered.
    tick(u"E2"_s);
    EXPECT_EQ(confirm(), (QList<SalerShare>{{u"E1"_s, 5, u"王小明"_s, 50}, {u"E2"_s, 5, u"李静"_s, 50}}))
        << "in the order of ticking";
}

TEST_F(SalerCommissionPageTest, ConfirmWithNobodyIsAnEmptyListAndCancelIsNothing)
{
    open();
    const PageResultValue empty = press(u"salerCommission.save"_s);
    // A valid but empty list says that nobody gets a share. Cancel below gives an invalid value
    // even with E1 ticked, so the caller can tell the two apart.
    ASSERT_TRUE(empty.canConvert<QList<SalerShare>>());
    EXPECT_TRUE(empty.value<QList<SalerShare>>().isEmpty());

    open();
    tick(u"E1"_s);
    EXPECT_FALSE(press(u"salerCommission.cancel"_s).isValid());
}

TEST_F(SalerCommissionPageTest, AZeroPoolGivesNoMoney)
{
    open(0, 5);
    tick(u"E1"_s);
    tick(u"E2"_s);
    EXPECT_EQ(text(u"money"_s, u"E1"_s), u"0"_s);
    commit(u"money"_s, u"E1"_s, u"3"_s);
    // 3 out of a pool of 0 has no meaningful rate, so 0 is shown instead of the result of a
    // division by zero.
    EXPECT_EQ(text(u"rate"_s, u"E1"_s), u"0"_s);
    commit(u"rate"_s, u"E2"_s, u"30"_s);
    // The other way round, 30 % of nothing is 0.
    EXPECT_EQ(text(u"money"_s, u"E2"_s), u"0"_s);
}

TEST_F(SalerCommissionPageTest, AFailedLoadIsShownAndLeavesOnlyCancelAndConfirm)
{
    server.once(CommissionRequests::kSalerEmployeesCode, LoopbackReply::fail(u"员工暂不可用"_s));
    // No rows will come, so open() must not wait for them; the wait for the message below takes
    // its place.
    open(200, 5, false);
    ASSERT_TRUE(QTest::qWaitFor([] { return Hud::history().contains(u"员工暂不可用"_s); }, 5000));
    EXPECT_EQ(page->findChild<QWidget*>(u"salerCommission.emp.E1"_s), nullptr);
    EXPECT_TRUE(press(u"salerCommission.save"_s).value<QList<SalerShare>>().isEmpty());
}

TEST_F(SalerCommissionPageTest, SummaryInEveryLanguage)
{
    const struct
    {
        S::Kind kind;
        QString amount, pool;
    } cases[] = {
        {S::Kind::ZhHant, u"支付金額：99.90元"_s, u"按金額的：3.00%抽成，員工可獲得3.00元抽成"_s},
        {S::Kind::En, u"Payment amount: 99.90 yuan"_s,
         u"At 3.00% of the payment amount, employees earn 3.00 yuan commission"_s},
    };
    for (const auto& c : cases) {
        LanguageScope language(c.kind);
        // 3 % of 99.9 is 2.997, shown as 3.00, and two people get 1.5 each. The page is built
        // inside the language scope so that its texts are in that language.
        open(99.9, 3);
        EXPECT_EQ(page->findChild<QLabel*>(u"salerCommission.amount"_s)->text(), c.amount);
        EXPECT_EQ(page->findChild<QLabel*>(u"salerCommission.pool"_s)->text(), c.pool);
        tick(u"E1"_s);
        tick(u"E2"_s);
        EXPECT_EQ(text(u"money"_s, u"E2"_s), u"1.5"_s);
        press(u"salerCommission.cancel"_s);
    }
}

TEST_F(SalerCommissionPageTest, ChosenRowsAreOneLineOnlyWhenWide)
{
    const struct
    {
        QSize window;
        bool oneLine;
        const char* shot;
    } sizes[] = {{QSize(1280, 800), true, "wide"}, {QSize(420, 800), false, "narrow"}};
    const struct
    {
        S::Kind kind;
        const char* name;
    } languages[] = {{S::Kind::Zh, "zh"}, {S::Kind::ZhHant, "zh-Hant"}, {S::Kind::En, "en"}};
    for (UiStyle style : {UiStyle::classic, UiStyle::modern})
        for (const auto& lang : languages)
            for (const auto& s : sizes) {
                SCOPED_TRACE(testing::Message() << lookName(style) << " " << lang.name << " " << s.shot);
                LookScope look(style);
                LanguageScope language(lang.kind);
                // The window gets its size before the page is opened, so the page is laid out for
                // that width from the start.
                nav->resize(s.window);
                open();
                tick(u"E1"_s);
                tick(u"E2"_s);
                QWidget* row = page->findChild<QWidget*>(u"salerCommission.emp.E2"_s);
                ASSERT_NE(row, nullptr);
                // The row may get its new height only after the tick has been handled, so the
                // height is waited for before positions are measured.
                EXPECT_TRUE(QTest::qWaitFor([&] { return row->height() >= row->minimumSizeHint().height(); }, 5000))
                    << "a chosen row gets the height its fields need";
                QWidget* rate = page->findChild<QWidget*>(u"salerCommission.rate.E1"_s);
                QWidget* name = page->findChild<QWidget*>(u"salerCommission.emp.E1"_s)->findChild<QLabel*>();
                ASSERT_TRUE(rate && name);
                const int rateY = rate->mapTo(page, QPoint(0, 0)).y();
                const int nameBottom = name->mapTo(page, QPoint(0, name->height())).y();
                // Both heights are in page coordinates. If the field starts above the bottom of
                // the name, the two share a line; in the narrow window the field must start at or
                // below it.
                EXPECT_EQ(rateY < nameBottom, s.oneLine) << "the fields stand beside the name only when wide";
                saveShot(nav->window->grab(),
                         u"saler-commission-%1-%2-%3"_s.arg(QLatin1String(lookName(style)), QLatin1String(lang.name),
                                                            QLatin1String(s.shot)));
                // Closes the page so that the next combination opens its own in the new size, look
                // and language.
                press(u"salerCommission.cancel"_s);
            }
}
