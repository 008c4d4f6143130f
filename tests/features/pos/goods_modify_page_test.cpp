// The line editor: its arithmetic as tables, and the page against the loopback server: what it
// loads and when, what a commit shows, what Confirm writes into the line and what leaving keeps.

#include "features/pos/goods_modify_page.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/session/session.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/form/form_controls.h"
#include "core/ui/nav/frame_scheduler.h"
#include "core/ui/nav/navigator.h"
#include "core/ui/nav/route.h"
#include "features/pos/pos_requests.h"
#include "shared/sale/pos_retail_calc.h"
#include "support/language_scope.h"
#include "support/look_scope.h"
#include "support/loopback_fixture.h"
#include "support/nav_harness.h"
#include "support/shots.h"

#include <QAbstractButton>
#include <QApplication>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Builds a commission rule map as the calculator reads it. The rows get the IDs E0, E1 and so on
// with zero RATE and MONEY, so a figure found there later was written by the code under test. With
// rows at 0 the saleArr key is still present, holding an empty list.
JsonMap rule(qint64 calcType, double value, int rows = 0)
{
    JsonList saleArr;
    for (int i = 0; i < rows; ++i)
        saleArr.append(Json(
            JsonMap{{u"ID"_s, u"E%1"_s.arg(i)}, {u"NAME"_s, u"员工%1"_s.arg(i)}, {u"RATE"_s, 0}, {u"MONEY"_s, 0}}));
    return JsonMap{
        {u"NAME"_s, u"提成"_s}, {u"CALCTYPE"_s, calcType}, {u"CALCVALUE"_s, value}, {u"saleArr"_s, Json(saleArr)}};
}

} // namespace

// Checks both directions of the conversion between sale price and discount, each rounded to two
// decimals. List price zero is the special case: there is no ratio to work with, so one direction
// gives no value and the other gives a plain 1.
TEST(GoodsModifyCalc, PriceAndDiscountConvertThroughTheListPrice)
{
    // 19.9 × 0.85 is 16.915, shown as 16.92. Text that is no number counts as zero and gives 0.00,
    // while a list price of zero gives nullopt, which tells the caller to leave the sale price
    // alone.
    const struct
    {
        double price;
        const char* discount;
        std::optional<QString> sale;
    } toSale[] = {{19.9, "0.85", u"16.92"_s}, {10, "0.8", u"8.00"_s}, {10, "abc", u"0.00"_s}, {0, "0.5", std::nullopt}};
    for (const auto& c : toSale) {
        SCOPED_TRACE(c.discount);
        EXPECT_EQ(GoodsModifyCalc::saleForDiscount(QString::fromLatin1(c.discount), Json(c.price)), c.sale);
    }
    // The way back divides by the list price: 16.92 / 19.9 is about 0.8503, shown as 0.85, so this
    // pair survives the round trip. An empty sale price counts as zero, and list price zero
    // answers "1" without decimals instead of dividing.
    const struct
    {
        double price;
        const char* sale;
        const char* discount;
    } toDiscount[] = {{10, "8", "0.80"}, {0, "5", "1"}, {19.9, "16.92", "0.85"}, {10, "", "0.00"}};
    for (const auto& c : toDiscount) {
        SCOPED_TRACE(c.sale);
        EXPECT_EQ(GoodsModifyCalc::discountForSale(QString::fromLatin1(c.sale), Json(c.price)),
                  QString::fromLatin1(c.discount));
    }
}

// CALCTYPE 1 pays CALCVALUE for each item and ignores the sale price; CALCTYPE 0 pays CALCVALUE
// percent of it. The quantity counts in whole items, so 2.7 gives 2 × 10 = 20, and text that is no
// number counts as zero.
TEST(GoodsModifyCalc, RuleTotalsAndHeaders)
{
    // The header comes from the texts of the current language, and the expected strings below are
    // Chinese, so the language has to be set before the first call.
    LanguageScope zh(S::Kind::Zh);
    const struct
    {
        qint64 calcType;
        double value;
        const char* sale;
        const char* qty;
        double total;
        const char* header;
    } cases[] = {
        {1, 10, "0", "1", 10, "固定支付金额10元给员工提成 计:10元"},
        // the unit commission is rounded to cents before the quantity counts
        {0, 10, "19.99", "3", 6, "客户支付金额10%给员工提成 计:6元"},
        {1, 10, "0", "2.7", 20, "固定支付金额10元给员工提成 计:20元"},
        {1, 10, "0", "0", 0, "固定支付金额10元给员工提成 计:0元"},
        {0, 10, "19.99", "x", 0, "客户支付金额10%给员工提成 计:0元"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.header);
        // The rule has no employee rows here: total and header depend on the rule, the sale price
        // and the quantity alone.
        const JsonMap r = rule(c.calcType, c.value);
        EXPECT_DOUBLE_EQ(GoodsModifyCalc::calcMoney(r, QString::fromLatin1(c.sale), QString::fromLatin1(c.qty)),
                         c.total);
        EXPECT_EQ(GoodsModifyCalc::headerText(r, QString::fromLatin1(c.sale), QString::fromLatin1(c.qty)),
                  QString::fromUtf8(c.header));
    }
    // The percent case once more in English, with the same total of 6: only the wording depends on
    // the language.
    LanguageScope en(S::Kind::En);
    EXPECT_EQ(GoodsModifyCalc::headerText(rule(0, 10), u"19.99"_s, u"3"_s),
              u"Employee commission: 10% of customer payment; total 6 yuan"_s);
}

// averageSplit gives each row 100 / rows as its rate and pool / rows as its money, both rounded to
// two decimals. The remainder goes to nobody: three rows of 3.33 make 9.99 of a pool of 10.
TEST(GoodsModifyCalc, EvenSplitGivesEveryRowTheSameRoundedShare)
{
    const struct
    {
        qint64 calcType;
        double value;
        const char* sale;
        const char* qty;
        int rows;
        double rate;
        double money;
    } cases[] = {
        {1, 10, "0", "1", 3, 33.33, 3.33},
        {0, 10, "19.99", "3", 1, 100, 6}, // pool 5.997, unrounded unit
        {1, 10, "0", "2", 2, 50, 10},
        {1, 10, "0", "0", 2, 50, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rows);
        // A fresh rule for each case, because the split is written into the rule's own rows.
        const JsonMap r = rule(c.calcType, c.value, c.rows);
        // Nothing is returned. The rule is const, yet its rows change, since the map is a handle
        // to shared data; the loop below reads the result from the same rule.
        GoodsModifyCalc::averageSplit(r, QString::fromLatin1(c.sale), QString::fromLatin1(c.qty));
        for (const JsonMap& row : J::mapList(r.value(u"saleArr"_s))) {
            EXPECT_DOUBLE_EQ(J::dbl(row.value(u"RATE"_s)), c.rate);
            EXPECT_DOUBLE_EQ(J::dbl(row.value(u"MONEY"_s)), c.money);
        }
    }
    // A rule without employees must come through without a division by zero and without gaining a
    // row.
    const JsonMap none = rule(1, 10, 0);
    GoodsModifyCalc::averageSplit(none, u"0"_s, u"1"_s);
    EXPECT_TRUE(J::mapList(none.value(u"saleArr"_s)).isEmpty());
}

// The two fields of a row drive each other through the rule total: a typed amount gives the rate
// and a typed rate gives the amount. With a total of 6, an amount of 3 is 50 % and a rate of 25 %
// is 1.5.
TEST(GoodsModifyCalc, TypedAmountOrRateFollowsTheRuleTotal)
{
    const JsonMap total6 = rule(0, 10, 1); // 19.99 × 3 → 6
    const struct
    {
        bool money;
        const char* typed;
        double outMoney;
        double outRate;
    } cases[] = {
        {true, "3", 3, 50}, {false, "25", 1.5, 25}, {true, "0", 0, 0}, {false, "abc", 0, 0}, {true, "1.5", 1.5, 25}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Both functions return the amount first and the rate second, whichever of them was typed,
        // so one binding serves both.
        const auto [money, rate] = c.money
            ? GoodsModifyCalc::moneyChanged(total6, u"19.99"_s, u"3"_s, QString::fromLatin1(c.typed))
            : GoodsModifyCalc::rateChanged(total6, u"19.99"_s, u"3"_s, QString::fromLatin1(c.typed));
        EXPECT_DOUBLE_EQ(money, c.outMoney);
        EXPECT_DOUBLE_EQ(rate, c.outRate);
    }
    // Without a total there is nothing to take a share of.
    const auto [money, rate] = GoodsModifyCalc::moneyChanged(total6, u"19.99"_s, u"0"_s, u"3"_s);
    // The typed amount is kept as it stands and only the rate falls to zero, as a quantity of 0
    // makes the total 0.
    EXPECT_DOUBLE_EQ(money, 3);
    EXPECT_DOUBLE_EQ(rate, 0);
}

// The walk's count card: 38.00 a use, a 10 % rule, split 150 % / 50 % at 11 uses (62.7 + 20.9 of a
// 41.8 pool), then sold at 2 uses: the shares follow the uses, and the split is refused.
TEST(GoodsModifyCalc, SharesFollowTheUsesAndASplitBeyondTheWholeIsRefused)
{
    // Builds a 10 % rule whose rows already carry the given rates and amounts, as a line split
    // earlier would. The list replaces the empty saleArr that rule() put in.
    const auto split = [](const QList<std::pair<double, double>>& rateMoney) {
        JsonMap r = rule(0, 10);
        JsonList rows;
        for (const auto& [rate, money] : rateMoney)
            rows.append(Json(JsonMap{{u"ID"_s, rows.size()}, {u"RATE"_s, rate}, {u"MONEY"_s, money}}));
        r.insert(u"saleArr"_s, Json(rows));
        return r;
    };
    // These amounts belong to 11 uses: 38.00 × 10 % × 11 is 41.8, and half of it 20.9. Rescaling
    // to 2 uses makes the pool 7.60, and each row's amount is worked out again from its rate.
    const JsonMap fair = split({{50, 20.9}, {50, 20.9}});
    GoodsModifyCalc::rescale(fair, u"38.00"_s, u"2"_s);
    const QList<JsonMap> rows = J::mapList(fair.value(u"saleArr"_s));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_DOUBLE_EQ(J::dbl(rows[0].value(u"MONEY"_s)), 3.8) << "half of 7.60";
    EXPECT_DOUBLE_EQ(J::dbl(rows[1].value(u"RATE"_s)), 50) << "the rate stays";

    // At 2 uses the pool is 7.60. A split is refused when its rates pass 100 % together, when a
    // single rate is negative even though the sum is only 40 %, or when the amounts exceed the
    // pool although the rates add up to 100 %. The last case shows that amounts too large for 2
    // uses are fine for 11.
    const struct
    {
        const char* name;
        JsonMap rule;
        const char* qty;
        bool refused;
    } cases[] = {
        {"halves of the pool", split({{50, 3.8}, {50, 3.8}}), "2", false},
        {"150 % and 50 %", split({{150, 11.4}, {50, 3.8}}), "2", true},
        {"one rate below zero", split({{-10, 0}, {50, 3.8}}), "2", true},
        {"rates of 60 % and 50 %", split({{60, 4.56}, {50, 3.8}}), "2", true},
        {"money beyond the pool", split({{50, 62.7}, {50, 20.9}}), "2", true},
        {"the same money at 11 uses", split({{50, 20.9}, {50, 20.9}}), "11", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The answer is a text for the user, and an empty one means that the split is accepted.
        // The function takes a list of rules, here with a single entry.
        const QString problem = GoodsModifyCalc::splitProblem({c.rule}, u"38.00"_s, QString::fromLatin1(c.qty));
        EXPECT_EQ(!problem.isEmpty(), c.refused) << problem.toStdString();
    }
}

namespace {

// A signed-in shop with three employees and one fixed rule of 10 per item, the editor over a line
// of list price 10, presented as a dialog as checkout does.
class GoodsModifyPageTest : public LoopbackTest
{
protected:
    // Both handlers are registered before any editor opens, since the page sends its calls while
    // opening. Signing in as admin makes the price fields editable, which most tests depend on.
    void SetUp() override
    {
        LoopbackTest::SetUp();
        signIn(true);
        server.on(PosRequests::kEmployeesCode, [](const LoopbackRequest&) {
            JsonList list;
            for (const auto& [id, name] : {std::pair{"E1", "王小明"}, {"E2", "李静"}, {"E3", "张伟"}})
                list.append(Json(JsonMap{{u"ID"_s, QString::fromUtf8(id)}, {u"NAME"_s, QString::fromUtf8(name)}}));
            return LoopbackReply::ok(JsonMap{{u"List"_s, list}});
        });
        // One fixed rule: CALCTYPE 1 with 10 per item. Its NAME becomes part of the employee
        // buttons' object names, such as emp_导购_0, so renaming it here breaks the lookups in the
        // tests.
        server.on(PosRequests::kCommissionRulesCode, [](const LoopbackRequest&) {
            JsonList list{Json(JsonMap{{u"NAME"_s, u"导购"_s},
                                       {u"CALCTYPE"_s, 1},
                                       {u"CALCVALUE"_s, 10},
                                       {u"GOODSMODE"_s, 0},
                                       {u"SORTINDEX"_s, 3}})};
            return LoopbackReply::ok(JsonMap{{u"List"_s, list}});
        });
        nav = std::make_unique<NavHarness>(QSize(1000, 800));
        // Keyboard focus is only given inside an active window, and commit() works through gaining
        // and losing focus.
        nav->window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(nav->window.get()));
        nav->setRoot(u"GoodsSalePage"_s);
    }
    void TearDown() override
    {
        // The window goes first, with the pages on it, while the loopback server and the rest of
        // the base fixture still exist.
        nav.reset();
        LoopbackTest::TearDown();
    }

    // Signing in again replaces the session's login, which lets a test switch between admin and
    // ordinary user. It has to happen before the editor is opened. ShopID 12 is the value expected
    // later in the employee request.
    static void signIn(bool admin)
    {
        JsonMap m{{u"UserID"_s, u"u-7"_s},
                  {u"CompanyID"_s, u"c-77"_s},
                  {u"ShopID"_s, u"12"_s},
                  {u"TradeType"_s, u"2"_s},
                  {u"IsAdmin"_s, admin}};
        Session::instance().beginLogin(LoginModel(m), u"3b241101-e2bb-4255-8caf-4136c566a962"_s);
    }

    // An undiscounted line: list price and sale price are equal, the rate is 1 and the quantity 1.
    // Each call builds its own map, while copies of the returned model share that map, so a test
    // can pass the line to the editor and read the outcome from its own variable.
    static GoodsModel line(double price = 10)
    {
        return GoodsModel(JsonMap{{u"ID"_s, 501},
                                  {u"GOODSMODE"_s, u"0"_s},
                                  {u"NAME"_s, u"可口可乐 330ml"_s},
                                  {u"CODE"_s, u"6900001000372"_s},
                                  {u"SPECS"_s, u"330ml"_s},
                                  {u"PRICE"_s, price},
                                  {u"DISCOUNTPRICE"_s, price},
                                  {u"DISCOUNTRATE"_s, 1},
                                  {u"SALEQTY"_s, 1}});
    }

    // Opens the editor and waits until its loads (when it makes any) have been answered.
    void open(const GoodsModel& goods, bool expectLoad = true)
    {
        // Overwrites the page and the task of the previous opening, so a test that opens
        // repeatedly has to end each editor with confirm() or leave() first.
        page = new GoodsModifyPage(goods);
        // A QCoro task starts running when it is created, so the page is pushed here without being
        // awaited. The task stays pending while the editor is open and delivers its result on
        // closing.
        result = std::make_unique<QCoro::Task<PageResultValue>>(AppNavigator::pushAdaptive(page, PresentKind::dialog));
        FrameScheduler::settle();
        // The card of the first rule appears once the employees and then the rules have been
        // answered, so waiting for it covers both loads. Pass false where no card will come or no
        // call is expected, otherwise the wait runs into its timeout.
        if (expectLoad) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return page->findChild<QWidget*>(u"goodsModifyCommission_0"_s); }, 5000));
        }
    }
    // The field name belongs to the surrounding widget and the line edit sits inside it. Gives
    // null when the field is absent, as after its row was removed.
    QLineEdit* edit(const QString& field) const
    {
        auto* box = page->findChild<QWidget*>(field);
        return box ? box->findChild<QLineEdit*>() : nullptr;
    }
    // Does not check for null, so the field must exist; tests for a missing field look up the
    // widget itself.
    QString text(const QString& field) const { return edit(field)->text(); }
    // Types into a field and leaves it, which commits the edit.
    void commit(const QString& field, const QString& value)
    {
        QLineEdit* e = edit(field);
        ASSERT_NE(e, nullptr) << field.toStdString();
        // The focus must really have arrived before typing: a line edit reports the end of editing
        // when it loses focus, and one that never had it would commit nothing.
        e->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([e] { return e->hasFocus(); }, 5000));
        // The typed text replaces the old one. If the field refuses every character, nothing
        // replaces the selection and the old text stays, which is why typing "abc" into the
        // quantity leaves "1".
        e->selectAll();
        // Key events carry Latin-1 only; other text arrives the way an input method commits it.
        bool latin1 = std::all_of(value.begin(), value.end(), [](QChar c) { return c.unicode() < 0x100; });
        if (latin1) {
            QTest::keyClicks(e, value);
        } else {
            QInputMethodEvent commit;
            commit.setCommitString(value);
            QApplication::sendEvent(e, &commit);
        }
        // Losing the focus ends the edit; the page then recalculates the dependent fields, and
        // settle() lets it finish before the test reads them.
        e->clearFocus();
        FrameScheduler::settle();
    }
    // Triggers the button directly and not through the mouse, so the focus is not moved by a
    // press. A field still being edited keeps its pending text until the page itself takes it.
    void click(const QString& name)
    {
        auto* b = page->findChild<QAbstractButton*>(name);
        ASSERT_NE(b, nullptr) << name.toStdString();
        b->click();
        FrameScheduler::settle();
    }
    // Leaves the edit pending with the focus in the field, to test what a button does with text
    // not yet committed.
    void typeWithoutLeaving(const QString& field, const QString& value)
    {
        QLineEdit* e = edit(field);
        e->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([e] { return e->hasFocus(); }, 5000));
        e->selectAll();
        QTest::keyClicks(e, value);
    }
    // Waits until the editor has closed, so use it only when Confirm is expected to succeed; tests
    // of a refusal click the button and check that the task is not ready. The task is moved out,
    // which allows one call for each opening.
    PageResultValue confirm()
    {
        click(u"goodsModifyConfirm"_s);
        return awaitTask(std::move(*result));
    }
    void leave()
    {
        // Popping the page without Confirm still completes the task, but with an invalid value.
        // That is how the caller tells leaving from confirming.
        AppNavigator::pop(page);
        FrameScheduler::settle();
        EXPECT_FALSE(awaitTask(std::move(*result)).isValid());
    }
    int calls(const QString& code) const { return int(server.requestsFor(code).size()); }
    // The business calls, without the picture fetches of the summary and the avatars.
    QStringList businessCalls() const
    {
        // Requests without an interface code are dropped and the order of arrival is kept, so
        // tests can compare the sequence of calls as well as their presence.
        QStringList codes;
        for (const LoopbackRequest& r : server.requests())
            if (!r.interfaceCode.isEmpty())
                codes << r.interfaceCode;
        return codes;
    }

    std::unique_ptr<NavHarness> nav;
    // Set anew by every opening and usable only while that editor is open. The fixture does not
    // delete it.
    GoodsModifyPage* page = nullptr;
    // Pending while the editor is open. It is consumed by confirm() or leave() and replaced by the
    // next opening.
    std::unique_ptr<QCoro::Task<PageResultValue>> result;
};

} // namespace

// Opening makes one employee call and then one rule call, and the rule call carries the ID and the
// mode of the line being edited.
TEST_F(GoodsModifyPageTest, LoadsEmployeesThenRulesWithTheLineAsReceived)
{
    open(line());
    ASSERT_EQ(calls(PosRequests::kEmployeesCode), 1);
    ASSERT_EQ(calls(PosRequests::kCommissionRulesCode), 1);
    EXPECT_EQ(businessCalls(), (QStringList{PosRequests::kEmployeesCode, PosRequests::kCommissionRulesCode}))
        << "employees come first";
    const LoopbackRequest emp = server.requestsFor(PosRequests::kEmployeesCode).first();
    // An empty string compares equal to a null one, so the comparison of the value does not
    // replace this check that the parameter is sent at all.
    EXPECT_TRUE(emp.hasParam(u"Condition"_s));
    EXPECT_EQ(emp.param(u"Condition"_s), QString());
    EXPECT_EQ(emp.param(u"ShopID"_s), u"12"_s);
    const LoopbackRequest rules = server.requestsFor(PosRequests::kCommissionRulesCode).first();
    EXPECT_EQ(rules.param(u"GoodsID"_s), u"501"_s);
    EXPECT_EQ(rules.param(u"GoodsMode"_s), u"0"_s);
    EXPECT_EQ(server.rejectedSignatures(), 0);
    // The card of the rule with its employees, none chosen yet.
    EXPECT_NE(page->findChild<QAbstractButton*>(u"emp_导购_2"_s), nullptr);
    // The header shows the total of the rule for the line, 10 × 1, even before an employee is
    // chosen.
    EXPECT_EQ(page->findChild<QLabel*>(u"goodsModifyHeader_0"_s)->text(), u"固定支付金额10元给员工提成 计:10元"_s);
}

// Committing one price field refreshes the other on screen only; rate and sale price reach the
// line on Confirm. Price 10 sold at 8 stores a rate of 0.8, and 19.9 at a typed 0.85 stores 16.92.
TEST_F(GoodsModifyPageTest, CommittedPriceShowsTheOtherSideButTheLineChangesOnlyOnConfirm)
{
    const struct
    {
        double price;
        const char* field;
        const char* typed;
        const char* other;
        const char* otherText;
        double rate;
        double salePrice;
    } cases[] = {
        {10, "goodsModifySale", "8", "goodsModifyDiscount", "0.80", 0.8, 8},
        {19.9, "goodsModifyDiscount", "0.85", "goodsModifySale", "16.92", 0.85, 16.92},
        {0, "goodsModifySale", "5", "goodsModifyDiscount", "1", 1, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Kept in a variable because the editor works with the same underlying data: the test
        // watches the line through it before and after Confirm.
        GoodsModel goods = line(c.price);
        open(goods);
        commit(QString::fromLatin1(c.field), QString::fromLatin1(c.typed));
        EXPECT_EQ(text(QString::fromLatin1(c.other)), QString::fromLatin1(c.otherText));
        EXPECT_EQ(J::dbl(goods.DISCOUNTRATE()), 1) << "the line is untouched before Confirm";
        const PageResultValue r = confirm();
        ASSERT_TRUE(r.isValid());
        // The result is the caller's own line and not a copy, so whoever holds the line sees the
        // change without taking over the returned value.
        EXPECT_TRUE(r.value<GoodsModel>().values().isSameObject(goods.values()));
        EXPECT_DOUBLE_EQ(J::dbl(goods.DISCOUNTRATE()), c.rate);
        EXPECT_DOUBLE_EQ(goods.DISCOUNTPRICE(), c.salePrice);
    }
}

// With list price zero a discount cannot be turned into a price. The typed 0.5 leaves the sale
// price at 5 and is itself dropped: the stored rate is 1.
TEST_F(GoodsModifyPageTest, ADiscountAtListPriceZeroLeavesTheSalePrice)
{
    GoodsModel goods = line(0);
    open(goods);
    commit(u"goodsModifySale"_s, u"5"_s);
    commit(u"goodsModifyDiscount"_s, u"0.5"_s);
    EXPECT_EQ(text(u"goodsModifySale"_s), u"5"_s);
    confirm();
    EXPECT_DOUBLE_EQ(J::dbl(goods.DISCOUNTRATE()), 1);
    EXPECT_DOUBLE_EQ(goods.DISCOUNTPRICE(), 5);
}

TEST_F(GoodsModifyPageTest, QuantityNeverGoesBelowOne)
{
    // Zero is raised to 1 when the field is left, and the minus button stops at 1. Since 1 is the
    // lowest valid quantity, 0 is free to mark the cases that are not confirmed.
    const struct
    {
        const char* typed; // none: press minus twice
        const char* shown;
        qint64 stored; // 0: not confirmed, the editor stays open
    } cases[] = {{nullptr, "1", 1},
                 {"0", "1", 1},
                 // Letters are refused as they are typed; a sign, a point or a tenth digit stays as
                 // typed and keeps the editor open, never joined into another count (3, 27, 922337203).
                 {"-3", "-3", 0},
                 {"2.7", "2.7", 0},
                 {"abc", "1", 1},
                 {"9223372036854775807", "9223372036854775807", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed ? c.typed : "minus twice");
        GoodsModel goods = line();
        open(goods);
        if (c.typed) {
            commit(u"goodsModifyNum"_s, QString::fromLatin1(c.typed));
        } else {
            click(u"goodsModifyLess"_s);
            click(u"goodsModifyLess"_s);
        }
        EXPECT_EQ(text(u"goodsModifyNum"_s), QString::fromLatin1(c.shown));
        if (c.stored == 0) {
            const double before = goods.SALEQTY();
            // Clicked directly, because confirm() would wait for a result that a refused Confirm
            // does not deliver.
            click(u"goodsModifyConfirm"_s);
            EXPECT_FALSE(result->isReady()) << "the editor stays open";
            EXPECT_EQ(goods.SALEQTY(), before);
            leave();
            continue;
        }
        confirm();
        EXPECT_EQ(goods.SALEQTY(), c.stored);
    }
}

// Characters that cannot belong to a price are refused while typing, so "1e9" loses its e and
// becomes 19. Text made of allowed characters but not a valid price stays visible and blocks
// Confirm, leaving the line at 10.
TEST_F(GoodsModifyPageTest, ThePriceTakesPlainMoneyOnly)
{
    const struct
    {
        const char* typed;
        const char* shown;
        double stored; // -1: not confirmed, the editor stays open
    } cases[] = {{"abc", "10.00", 10},
                 {"😀", "10.00", 10},
                 // A minus, a third decimal or a tenth digit stays as typed and is never sold as
                 // 10, 12.34 or 123456789.
                 {"-10", "-10", -1},
                 {"1e9", "19", 19},
                 {"12.345", "12.345", -1},
                 {"1234567890", "1234567890", -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        GoodsModel goods = line(10);
        open(goods);
        // Read as UTF-8 because of the emoji, which commit() then delivers as an input method
        // would.
        commit(u"goodsModifySale"_s, QString::fromUtf8(c.typed));
        EXPECT_EQ(text(u"goodsModifySale"_s), QString::fromUtf8(c.shown));
        if (c.stored < 0) {
            click(u"goodsModifyConfirm"_s);
            EXPECT_FALSE(result->isReady()) << "the editor stays open";
            EXPECT_DOUBLE_EQ(goods.DISCOUNTPRICE(), 10);
            leave();
            continue;
        }
        confirm();
        EXPECT_DOUBLE_EQ(goods.DISCOUNTPRICE(), c.stored);
    }
}

// The check on Confirm also covers a price that came with the line and was never typed. 1e12 has
// 13 integer digits where the field allows 9, so the field shows its error and the line keeps its
// price.
TEST_F(GoodsModifyPageTest, ALinePriceNoFieldCouldTakeIsNotConfirmed)
{
    GoodsModel goods = line(10);
    // Set before opening, as the fields are filled from the line when the editor is built.
    goods.setDISCOUNTPRICE(1e12);
    open(goods);
    click(u"goodsModifyConfirm"_s);
    EXPECT_FALSE(result->isReady()) << "the editor stays open";
    auto* sale = page->findChild<QWidget*>(u"goodsModifySale"_s)->findChild<AppTextField*>();
    ASSERT_NE(sale, nullptr);
    EXPECT_EQ(sale->errorLabel()->text(), u"整数部分最多9位"_s);
    EXPECT_EQ(goods.DISCOUNTPRICE(), 1e12);
    // Typing a price the field takes lets the line be confirmed.
    commit(u"goodsModifySale"_s, u"8"_s);
    ASSERT_TRUE(confirm().isValid());
    EXPECT_DOUBLE_EQ(goods.DISCOUNTPRICE(), 8);
}

// Each change of the chosen employees splits the rule evenly again: three share 10 as 3.33 each,
// two as 5 each. The rows stay inside the editor until Confirm stores them with the line.
TEST_F(GoodsModifyPageTest, EmployeesShareTheRuleEvenlyAndConfirmStoresTheRows)
{
    GoodsModel goods = line();
    open(goods);
    // The number in the button name is the employee's position in the loaded list, while the row
    // fields are named by the rule's index and the employee's ID, as in rate_0_E1.
    for (int e = 0; e < 3; ++e)
        click(u"emp_导购_%1"_s.arg(e));
    for (const char* id : {"E1", "E2", "E3"}) {
        EXPECT_EQ(text(u"rate_0_"_s + QLatin1String(id)), u"33.33"_s);
        EXPECT_EQ(text(u"money_0_"_s + QLatin1String(id)), u"3.33"_s);
    }
    // Tapping a chosen employee takes the row away and splits the rest again.
    click(u"emp_导购_1"_s);
    EXPECT_EQ(page->findChild<QWidget*>(u"rate_0_E2"_s), nullptr);
    EXPECT_EQ(text(u"money_0_E1"_s), u"5"_s);
    click(u"emp_导购_1"_s);
    EXPECT_EQ(text(u"money_0_E2"_s), u"3.33"_s);
    // The row's delete button is the second way to remove an employee. It must also uncheck the
    // employee's button, or the next tap there would act on a stale state.
    click(u"del_0_E3"_s);
    EXPECT_EQ(text(u"rate_0_E1"_s), u"50"_s);
    EXPECT_FALSE(page->findChild<QAbstractButton*>(u"emp_导购_2"_s)->isChecked());
    EXPECT_FALSE(xgxzGoodsDataArr(goods).has_value()) << "the side store waits for Confirm";
    confirm();
    const auto stored = xgxzGoodsDataArr(goods);
    ASSERT_TRUE(stored.has_value());
    ASSERT_EQ(stored->size(), 1);
    const QList<JsonMap> rows = J::mapList(stored->first().value(u"saleArr"_s));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(J::str(rows.at(0).value(u"ID"_s)), u"E1"_s);
    EXPECT_EQ(J::str(rows.at(1).value(u"ID"_s)), u"E2"_s);
    EXPECT_DOUBLE_EQ(J::dbl(rows.at(1).value(u"MONEY"_s)), 5);
    // The cart's arithmetic reads the stored rows.
    EXPECT_EQ(PosRetailCalc::saleArr(goods).size(), 2);
}

// Changing the quantity splits evenly again and overrides typed amounts: the 3 and 7 for one item
// become 10 and 10 of the new total of 20.
TEST_F(GoodsModifyPageTest, TypedAmountCountsBeforeAQuantityStep)
{
    GoodsModel goods = line();
    open(goods);
    click(u"emp_导购_0"_s);
    click(u"emp_导购_1"_s);
    commit(u"money_0_E1"_s, u"3"_s);
    EXPECT_EQ(text(u"rate_0_E1"_s), u"30"_s);
    // The focus is still in this field when plus is clicked, so the page has to take the pending 7
    // itself before it changes the quantity.
    typeWithoutLeaving(u"money_0_E2"_s, u"7"_s);
    click(u"goodsModifyPlus"_s);
    // The typed amount was taken first, then the new quantity split the rule evenly again.
    EXPECT_EQ(text(u"goodsModifyNum"_s), u"2"_s);
    EXPECT_EQ(text(u"money_0_E1"_s), u"10"_s);
    EXPECT_EQ(text(u"money_0_E2"_s), u"10"_s);
    EXPECT_EQ(page->findChild<QLabel*>(u"goodsModifyHeader_0"_s)->text(), u"固定支付金额10元给员工提成 计:20元"_s);
}

// A line that already has stored rows is shown from them, without asking the server again and
// without a new split: the typed 4 stays, where an even split would give the only employee 10.
TEST_F(GoodsModifyPageTest, ReopeningAConfirmedLineCallsNothingAndShowsTheSplit)
{
    GoodsModel goods = line();
    open(goods);
    click(u"emp_导购_0"_s);
    commit(u"money_0_E1"_s, u"4"_s);
    confirm();
    // Forgets the calls of the first opening, so the check below sees those of the second one
    // only.
    server.clearRequests();

    open(goods, false);
    FrameScheduler::settle();
    EXPECT_TRUE(businessCalls().isEmpty());
    EXPECT_EQ(text(u"money_0_E1"_s), u"4"_s);
    EXPECT_TRUE(page->findChild<QAbstractButton*>(u"emp_导购_0"_s)->isChecked());
    // Leaving without Confirm keeps the rows the line had.
    click(u"emp_导购_1"_s);
    // The editor has to work on its own copy of the rows. If it shared them with the line, the
    // second employee just tapped would show up in the stored rows, and the count below would be
    // 2.
    leave();
    EXPECT_EQ(J::mapList(xgxzGoodsDataArr(goods)->first().value(u"saleArr"_s)).size(), 1);
}

// Price, quantity and employees are all edited and then abandoned. None of it may reach the line,
// and no commission rows may be stored, since stored rows would make the next opening skip its
// loads.
TEST_F(GoodsModifyPageTest, LeavingWithoutConfirmChangesNothingOnTheLine)
{
    GoodsModel goods = line();
    open(goods);
    commit(u"goodsModifySale"_s, u"8"_s);
    commit(u"goodsModifyNum"_s, u"4"_s);
    click(u"emp_导购_0"_s);
    leave();
    EXPECT_EQ(J::dbl(goods.DISCOUNTRATE()), 1);
    EXPECT_EQ(goods.DISCOUNTPRICE(), 10);
    EXPECT_EQ(goods.SALEQTY(), 1);
    EXPECT_FALSE(xgxzGoodsDataArr(goods).has_value());
}

TEST_F(GoodsModifyPageTest, AFailedLoadIsShownAndTheNextOpeningLoadsAgain)
{
    // Only the first employee call fails; later ones get the normal answer registered in SetUp.
    server.once(PosRequests::kEmployeesCode, LoopbackReply::fail(u"员工列表暂不可用"_s));
    GoodsModel goods = line();
    open(goods, false);
    // The message is looked up in the history, so the check does not depend on catching it while
    // it is on screen.
    ASSERT_TRUE(QTest::qWaitFor([] { return Hud::history().contains(u"员工列表暂不可用"_s); }, 5000));
    FrameScheduler::settle();
    EXPECT_EQ(calls(PosRequests::kCommissionRulesCode), 0) << "no rule call after a failed employee call";
    EXPECT_EQ(page->findChild<QWidget*>(u"goodsModifyCommission_0"_s), nullptr);
    // A failed load disables only the commissions: the quantity can still be edited and confirmed.
    commit(u"goodsModifyNum"_s, u"3"_s);
    ASSERT_TRUE(confirm().isValid());
    EXPECT_EQ(goods.SALEQTY(), 3);
    EXPECT_FALSE(xgxzGoodsDataArr(goods).has_value()) << "no rules arrived, so none are stored";

    // As nothing was stored, the next opening loads again. The employee count of 2 includes the
    // failed call, and the rules are requested for the first time.
    open(goods);
    EXPECT_EQ(calls(PosRequests::kEmployeesCode), 2);
    EXPECT_EQ(calls(PosRequests::kCommissionRulesCode), 1);
}

// The permission locks the sale price and the discount together. Quantity and employees stay
// editable for both kinds of user.
TEST_F(GoodsModifyPageTest, WithoutThePricePermissionOnlyQuantityAndCommissionsEdit)
{
    for (bool admin : {false, true}) {
        SCOPED_TRACE(admin);
        signIn(admin);
        open(line());
        EXPECT_EQ(edit(u"goodsModifySale"_s)->isEnabled(), admin);
        EXPECT_EQ(edit(u"goodsModifyDiscount"_s)->isEnabled(), admin);
        EXPECT_TRUE(edit(u"goodsModifyNum"_s)->isEnabled());
        EXPECT_TRUE(page->findChild<QAbstractButton*>(u"emp_导购_0"_s)->isEnabled());
        leave();
    }
}

TEST_F(GoodsModifyPageTest, SummaryShowsTheLineAndTheCountPriceLabelWhenAsked)
{
    // The count price label needs both the flag given to the page and the company setting; either
    // one alone leaves the retail label.
    const struct
    {
        bool countCard;
        bool companyCountPrice;
        const char* label;
    } cases[] = {{false, true, "零售价:"}, {true, false, "零售价:"}, {true, true, "计次价:"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The copy is not handed back to the session. The setting reaches the page because the
        // copy shares its data with the session's own login.
        LoginModel login = *Session::instance().loginModel();
        CompanyConfigModel config;
        config.setISCALCCOUNTPRICE(c.companyCountPrice);
        login.setCompanyConfig(config);
        GoodsModel goods = line(19.9);
        goods.set(u"REMARK"_s, u"冷藏"_s);
        // Built here and not through open(), which has no parameter for the count card flag. The
        // loads are not awaited, as the summary comes from the line itself.
        page = new GoodsModifyPage(goods, c.countCard);
        result = std::make_unique<QCoro::Task<PageResultValue>>(AppNavigator::pushAdaptive(page, PresentKind::dialog));
        FrameScheduler::settle();
        EXPECT_EQ(page->findChild<QLabel*>(u"goodsModifyPriceLabel"_s)->text(), QString::fromUtf8(c.label));
        EXPECT_EQ(page->findChild<QLabel*>(u"goodsModifyPrice"_s)->text(), u"¥19.90"_s);
        EXPECT_EQ(page->findChild<QLabel*>(u"goodsModifyName"_s)->text(), u"可口可乐 330ml[6900001000372]"_s);
        EXPECT_EQ(page->findChild<QLabel*>(u"goodsModifyRemark"_s)->text(), u"冷藏"_s);
        leave();
    }
}

TEST_F(GoodsModifyPageTest, TheImageButtonBrowsesTheMainAndTheExtraPictures)
{
    GoodsModel goods = line();
    // A count of 2 means the pictures 501D0 and 501D1, with indexes starting at zero.
    goods.set(u"IMAGECOUNT"_s, 2);
    open(goods);
    // Compares only the end of the path, so the check does not depend on the folders in front of
    // it.
    auto fetched = [&](const QString& name) {
        return std::any_of(server.requests().cbegin(), server.requests().cend(), [&](const LoopbackRequest& r) {
            return r.path.endsWith(u"/goodsimage/"_s + name + u".png"_s);
        });
    };
    click(u"goodsModifyImages"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return nav->names().contains(u"PhotoBrowserPage"_s); }, 5000));
    // The browser shows the extra pictures, named by the ID, "D" and their index.
    EXPECT_TRUE(QTest::qWaitFor([&] { return fetched(u"501D0"_s) && fetched(u"501D1"_s); }, 5000));
    // Checked after both expected pictures were requested, to show that the browser stops at the
    // line's image count.
    EXPECT_FALSE(fetched(u"501D2"_s));
}

// Takes two pictures for each combination of look and language, the opened editor and its
// commission rows. Besides the header text nothing is compared; the images are saved for viewing.
TEST_F(GoodsModifyPageTest, Screenshots)
{
    const struct
    {
        S::Kind kind;
        const char* name;
    } languages[] = {{S::Kind::Zh, "zh"}, {S::Kind::ZhHant, "zh-Hant"}, {S::Kind::En, "en"}};
    for (UiStyle style : {UiStyle::classic, UiStyle::modern})
        for (const auto& lang : languages) {
            SCOPED_TRACE(testing::Message() << lookName(style) << " " << lang.name);
            // Look and language are set before the root and the editor are created, so both are
            // built with them from the start.
            LookScope look(style);
            LanguageScope language(lang.kind);
            nav->resize(QSize(1000, 1200)); // tall enough for the commission card
            nav->setRoot(u"GoodsSalePage"_s);
            open(line(19.9));
            click(u"emp_导购_0"_s);
            click(u"emp_导购_2"_s);
            // The expected text is taken from the current language's own table, because the loop
            // runs through three languages. Both values are 10: the amount per item and the total
            // for one item, which do not depend on the price of 19.9.
            EXPECT_EQ(page->findChild<QLabel*>(u"goodsModifyHeader_0"_s)->text(),
                      L10n::current().p5PosServiceCommissionFixedSummary(u"10"_s, u"10"_s));
            saveShot(nav->window->grab(),
                     u"goods-modify-%1-%2"_s.arg(QLatin1String(lookName(style)), QLatin1String(lang.name)));
            // The commission rows, scrolled into view.
            PageBody::reveal(page->findChild<QWidget*>(u"money_0_E3"_s));
            // Lets the scrolling take effect before the window is grabbed; otherwise the picture
            // could still show the old position.
            FrameScheduler::settle();
            saveShot(nav->window->grab(),
                     u"goods-modify-rows-%1-%2"_s.arg(QLatin1String(lookName(style)), QLatin1String(lang.name)));
            // Closes the editor before the next round replaces the root, the page pointer and the
            // task.
            leave();
        }
}
