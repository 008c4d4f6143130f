/*
 * Drives three list pickers as a user would, against a loopback server that replies with lists set
 * up by the tests, and checks what they show, what they request and what they hand back. open()
 * builds a fresh window, pushes the picker as a dialog and keeps the pending result in task. A tap
 * on a row completes that task with the chosen model, and a tap beside the dialog completes it
 * with an invalid value. The fixture's handlers read their lists when a request arrives, so a test
 * replaces a list before it opens the picker.
 */
#include "core/ui/controls/bottom_button_bar.h"
#include "features/pickers/choose_add_calc_count_set_page.h"
#include "features/pickers/choose_discount_type_page.h"
#include "features/pickers/choose_integral_type_page.h"
#include "features/pickers/pickers_requests.h"

#include "core/session/session.h"
#include "core/ui/a11y/announcer.h"
#include "core/ui/controls/search_bar.h"
#include "core/ui/form/form_rows.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/ui/nav/route_view.h"
#include "server/goods_query.h"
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

// A tap on the barrier beside the dialog: the picker goes without a choice.
void tapOutside(const NavHarness& nav)
{
    // The click goes to the route's view, near its top left corner, so the dialog must not reach
    // that corner. A failed ASSERT here leaves this helper but not the calling test.
    auto* view = qobject_cast<RouteView*>(nav.navigator->top()->view());
    ASSERT_NE(view, nullptr);
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(3, 3));
}

// Upper limit in milliseconds for the polled waits. A wait ends as soon as its condition holds, so
// a passing test does not spend this time.
constexpr int kBound = 5000;
const QString kDiscountCode = u"21002060201"_s;
const QString kIntegralCode = u"21002060401_v1"_s;

// Returns a plain map so that callers can wrap it in Json for a list entry; the rate stays a
// number, not text.
JsonMap record(const QString& id, const QString& name, double rate)
{
    return JsonMap{{u"ID"_s, id}, {u"NAME"_s, name}, {u"RATE"_s, rate}};
}

// Both pickers presented as dialogs, as checkout presents them, over a server holding the lists.
class PickersTest : public LoopbackTest
{
protected:
    void SetUp() override
    {
        LoopbackTest::SetUp();
        // The discount list goes out whole in one reply, with no page number read. Capturing this
        // and not a copy lets a test change discounts before opening.
        server.on(kDiscountCode, [this](const LoopbackRequest&) {
            JsonMap data;
            data.insert(u"List"_s, discounts);
            return LoopbackReply::ok(data);
        });
        // The points types go out in pages of 20 chosen by PN: 23 entries give 20 on page 1 and 3
        // on page 2.
        server.on(kIntegralCode, [this](const LoopbackRequest& r) {
            return LoopbackReply::ok(GoodsQuery::page(integrals, r.param(u"PN"_s).toLongLong(), 20));
        });
    }
    void TearDown() override
    {
        // The window goes while the server is still up, so no page outlives the fixture it talks
        // to.
        nav.reset();
        LoopbackTest::TearDown();
    }
    void open(AppPage* picker, QSize size = QSize(900, 700))
    {
        nav.reset(); // one root navigator at a time
        // Assigning without the reset above would build the new harness before the old one is
        // destroyed, and two root navigators would exist for a moment.
        nav = std::make_unique<NavHarness>(size);
        nav->setRoot(u"GoodsSalePage"_s);
        // The task becomes ready when the picker is popped. Keeping it in the fixture lets the
        // test act on the picker first and read the result later; emplace drops the task of an
        // earlier open.
        task.emplace(AppNavigator::pushAdaptive(picker, PresentKind::dialog));
        NavHarness::settle();
    }
    // Matches by the start of the object name, so a full name can catch more than one row: "I2"
    // also finds "I20". Rows hidden by a search are left out, while rows merely scrolled out of
    // view still count. The order is the one findChildren gives, and titles() and the tests
    // compare it as it comes.
    QList<FormSelectRow*> rows(const QString& prefix) const
    {
        QList<FormSelectRow*> out;
        for (FormSelectRow* r : nav->window->findChildren<FormSelectRow*>())
            if (r->objectName().startsWith(prefix) && r->isVisibleTo(nav->window.get()))
                out << r;
        return out;
    }
    QStringList titles(const QString& prefix) const
    {
        QStringList out;
        for (FormSelectRow* r : rows(prefix))
            out << r->labelView()->text();
        return out;
    }
    // Waits for exactly n visible rows, so a list that settles on more rows than expected fails
    // just as one with too few does.
    bool waitForRows(const QString& prefix, int n)
    {
        return QTest::qWaitFor([&] { return rows(prefix).size() == n; }, kBound);
    }
    // Clicks the centre of the row, which therefore has to be in view. The check is an EXPECT
    // because an ASSERT cannot be used in a function that returns a value.
    PageResultValue tapAndWait(QWidget* row)
    {
        QTest::mouseClick(row, Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([&] { return task->isReady(); }, kBound));
        return QCoro::waitFor(*task);
    }

    // The search cases depend on these names: D2 and D4 hold "gold" in different case, and D2 and
    // D3 hold 九. Changing a name or the order changes several expected lists.
    JsonList discounts = {Json(record(u"D1"_s, u"普通会员"_s, 1)), Json(record(u"D2"_s, u"Gold 九折"_s, 0.9)),
                          Json(record(u"D3"_s, u"银卡九五折"_s, 0.95)), Json(record(u"D4"_s, u"gold staff"_s, 0.8))};
    JsonList integrals = {Json(record(u"I1"_s, u"一元一分"_s, 1)), Json(record(u"I2"_s, u"十元一分"_s, 0.1))};
    std::unique_ptr<NavHarness> nav;
    // Empty until open() runs, so a test must open a picker before it taps or waits for a result.
    std::optional<QCoro::Task<PageResultValue>> task;
};

// The search field, the empty label and the refresh control have names with this same start, so
// the tests add the "D" of the record IDs to reach the rows alone.
const QString kDiscountRow = u"choose-discount-"_s;
const QString kIntegralRow = u"chooseIntegralType.option."_s;

} // namespace

TEST_F(PickersTest, DiscountTypesLoadOnceAndShowTheirRates)
{
    open(new ChooseDiscountTypePage);
    ASSERT_TRUE(waitForRows(kDiscountRow + u"D"_s, 4));
    EXPECT_EQ(server.requestsFor(kDiscountCode).size(), 1);
    EXPECT_EQ(titles(kDiscountRow + u"D"_s),
              (QStringList{u"普通会员"_s, u"Gold 九折"_s, u"银卡九五折"_s, u"gold staff"_s}));
    // D3 matches one row, so at(0) is that row. Its value is the label, with its inner blanks,
    // followed by the rate 0.95 as sent.
    EXPECT_EQ(rows(kDiscountRow + u"D3"_s).at(0)->value(), u"折  扣  率 0.95"_s);
}

TEST_F(PickersTest, TheDiscountSearchFiltersTheLoadedRowsAsTheUserTypes)
{
    const struct
    {
        const char* name;
        QString typed;
        QStringList ids;
    } cases[] = {
        {"case and surrounding blanks do not matter", u"  GOLD "_s, {u"D2"_s, u"D4"_s}},
        {"Chinese text", u"九"_s, {u"D2"_s, u"D3"_s}},
        {"nothing typed shows all", u""_s, {u"D1"_s, u"D2"_s, u"D3"_s, u"D4"_s}},
        {"no match", u"铂金"_s, {}},
    };
    // The empty label is compared with its English wording, so the language is set before the page
    // is built.
    LanguageScope language(S::Kind::En);
    open(new ChooseDiscountTypePage);
    ASSERT_TRUE(waitForRows(kDiscountRow + u"D"_s, 4));
    // The object name belongs to the search control; field() gives the edit inside it that takes
    // the text.
    auto* field = nav->window->findChild<AppSearchField*>(u"choose-discount-search"_s)->field();
    // The cases share one open page and run in order. The empty text comes after "九", which leaves
    // D2 and D3, so it also proves that hidden rows come back.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        field->setText(c.typed);
        NavHarness::settle();
        QStringList ids;
        // Cutting the prefix off the object name leaves the record ID: "choose-discount-D2"
        // becomes "D2".
        for (FormSelectRow* r : rows(kDiscountRow + u"D"_s))
            ids << r->objectName().mid(kDiscountRow.size());
        EXPECT_EQ(ids, c.ids);
        QStringList shownNone;
        // Collects the visible labels with their text, so one comparison covers both sides: one
        // label with the right words when nothing matches, and none when rows are shown. A label
        // that was never built passes the second side too.
        for (QLabel* l : nav->window->findChildren<QLabel*>(u"choose-discount-none"_s))
            if (l->isVisibleTo(nav->window.get()))
                shownNone << l->text();
        EXPECT_EQ(shownNone, c.ids.isEmpty() ? QStringList{u"No data available"_s} : QStringList());
    }
    EXPECT_EQ(server.requestsFor(kDiscountCode).size(), 1) << "filtering asks the server nothing";
}

TEST_F(PickersTest, EachCompletedDiscountLoadIsAnnouncedWithTheLoadedCount)
{
    // The English rows cover the three forms of the sentence: none, one and several.
    const struct
    {
        S::Kind kind;
        int rows;
        const char16_t* text;
    } cases[] = {{S::Kind::Zh, 4, u"已加载 4 条"},
                 {S::Kind::ZhHant, 4, u"已載入 4 筆"},
                 {S::Kind::En, 1, u"1 item loaded"},
                 {S::Kind::En, 4, u"4 items loaded"},
                 {S::Kind::En, 0, u"No items loaded"}};
    // Kept aside because discounts is cut down for every case and the next case needs the full
    // list again.
    const JsonList all = discounts;
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.text).toStdString());
        LanguageScope language(c.kind);
        // The server handler reads discounts at request time, so the shortened list has to be in
        // place before open() sends the first load.
        discounts = JsonList();
        for (int i = 0; i < c.rows; ++i)
            discounts.append(all.at(i));
        // Without this, a text left from an earlier load could satisfy the wait below before the
        // new page has loaded.
        Announcer::clearHistory();
        open(new ChooseDiscountTypePage);
        ASSERT_TRUE(QTest::qWaitFor([&] { return Announcer::history().contains(QString::fromUtf16(c.text)); }, kBound));
        // Taken as the starting count, so the refresh is judged by what it adds: one more
        // announcement, and still one more after the events have settled.
        const qsizetype announced = Announcer::history().count(QString::fromUtf16(c.text));
        QTest::mouseClick(nav->window->findChild<QWidget*>(u"choose-discount-refresh"_s), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return Announcer::history().count(QString::fromUtf16(c.text)) == announced + 1; }, kBound))
            << "the refresh action reloads and announces again";
        // One request from opening the page and one from the refresh.
        EXPECT_EQ(server.requestsFor(kDiscountCode).size(), 2);
        NavHarness::settle();
        EXPECT_EQ(Announcer::history().count(QString::fromUtf16(c.text)), announced + 1) << "once per completed load";
        // The page goes before the language scope ends, and the requests are cleared so that the
        // next case again counts two from zero.
        nav.reset();
        server.clearRequests();
    }
}

TEST_F(PickersTest, ATappedDiscountTypeIsPoppedAndClosingPopsNothing)
{
    open(new ChooseDiscountTypePage);
    ASSERT_TRUE(waitForRows(kDiscountRow + u"D"_s, 4));
    const PageResultValue picked = tapAndWait(rows(kDiscountRow + u"D2"_s).at(0));
    // The type is checked first because value() on a result of another type would give a default
    // model and a misleading failure.
    ASSERT_TRUE(picked.canConvert<DiscountModel>());
    EXPECT_EQ(picked.value<DiscountModel>().NAME(), u"Gold 九折"_s);
    EXPECT_DOUBLE_EQ(picked.value<DiscountModel>().RATE(), 0.9);

    // A second open replaces both the window and the task, so the choice made above cannot be
    // mistaken for this result.
    open(new ChooseDiscountTypePage);
    ASSERT_TRUE(waitForRows(kDiscountRow + u"D"_s, 4));
    tapOutside(*nav);
    ASSERT_TRUE(QTest::qWaitFor([&] { return task->isReady(); }, kBound));
    // An invalid value is what tells the caller that nothing was chosen; the task still completes.
    EXPECT_FALSE(QCoro::waitFor(*task).isValid());
}

TEST_F(PickersTest, PointsTypesMarkTheCompanysDefaultAndShowTheirMultiplier)
{
    // The configured default is I2 while the record I1 carries ISDEF, so the two sources disagree
    // and the title shows which one counts. The session has to be set before the picker opens.
    LoginModel login(JsonMap{{u"ShopID"_s, u"900101"_s}});
    login.setCompanyConfig(CompanyConfigModel(JsonMap{{u"INTEGRALTYPEID"_s, u"I2"_s}}));
    Session::instance().beginLogin(login, u"sid"_s);
    integrals = {Json(JsonMap{{u"ID"_s, u"I1"_s}, {u"NAME"_s, u"一元一分"_s}, {u"RATE"_s, 1}, {u"ISDEF"_s, true}}),
                 Json(record(u"I2"_s, u"十元一分"_s, 0.1)), Json(record(u"I3"_s, u"三元一分"_s, 1.0 / 3.0))};
    LanguageScope language(S::Kind::En);
    open(new ChooseIntegralTypePage);
    ASSERT_TRUE(waitForRows(kIntegralRow, 3));
    EXPECT_EQ(titles(kIntegralRow), (QStringList{u"一元一分"_s, u"十元一分 [Current default]"_s, u"三元一分"_s}))
        << "the company's configured default is marked, not the record's own flag";
    QStringList values;
    for (FormSelectRow* r : rows(kIntegralRow))
        values << r->value();
    EXPECT_EQ(values,
              (QStringList{u"Points multiplier=1"_s, u"Points multiplier=0.1"_s, u"Points multiplier=0.333333"_s}));
}

TEST_F(PickersTest, PointsTypesWithoutAConfiguredDefaultMarkNone)
{
    const struct
    {
        const char* name;
        // An empty optional skips the login altogether; a null Json logs in with a null
        // INTEGRALTYPEID. X9 is an ID that no record in the list has.
        std::optional<Json> configured; // none: nobody signed in
    } cases[] = {{"nobody signed in", std::nullopt},
                 {"no default configured", Json()},
                 {"a default of another company", Json(u"X9"_s)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The session outlives a loop turn, so the login of the case before has to go first.
        Session::instance().clear();
        if (c.configured) {
            LoginModel login(JsonMap{{u"ShopID"_s, u"900101"_s}});
            login.setCompanyConfig(CompanyConfigModel(JsonMap{{u"INTEGRALTYPEID"_s, *c.configured}}));
            Session::instance().beginLogin(login, u"sid"_s);
        }
        LanguageScope language(S::Kind::Zh);
        open(new ChooseIntegralTypePage);
        ASSERT_TRUE(waitForRows(kIntegralRow, 2));
        EXPECT_EQ(titles(kIntegralRow), (QStringList{u"一元一分"_s, u"十元一分"_s}));
        nav.reset();
    }
}

TEST_F(PickersTest, PointsTypesPageOnAndATapPopsThatType)
{
    integrals.clear();
    // 23 records are three more than one page, and each rate equals its number, so I22 must come
    // back with the rate 22.
    for (int i = 1; i <= 23; ++i)
        integrals.append(Json(record(u"I"_s + QString::number(i), u"系数"_s + QString::number(i), i)));
    // The low window makes the 20 rows of the first page taller than the list, which gives it
    // something to scroll.
    open(new ChooseIntegralTypePage, QSize(900, 500));
    ASSERT_TRUE(waitForRows(kIntegralRow, 20));
    auto* list = nav->window->findChild<QScrollArea*>(u"choose-integral-list"_s);
    // The scroll range appears once the rows are laid out. Setting the bar while its maximum is
    // still 0 would move nothing, and the second page would not be asked for.
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->verticalScrollBar()->maximum() > 0; }, kBound));
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
    ASSERT_TRUE(waitForRows(kIntegralRow, 23));
    EXPECT_EQ(server.requestsFor(kIntegralCode).last().param(u"PN"_s), u"2"_s);

    // Taken from the second page, so the tap also covers rows that were added after the first
    // load. "I22" is long enough to match a single row.
    FormSelectRow* target = rows(kIntegralRow + u"I22"_s).at(0);
    // A user taps the row in view.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // Scrolls again on every poll, as the layout may still be moving. The centre is the
            // point tested because tapAndWait clicks there.
            list->ensureWidgetVisible(target);
            return target->visibleRegion().contains(target->rect().center());
        },
        kBound));
    const PageResultValue picked = tapAndWait(target);
    ASSERT_TRUE(picked.canConvert<IntegralTypeModel>());
    EXPECT_EQ(picked.value<IntegralTypeModel>().ID(), u"I22"_s);
    EXPECT_DOUBLE_EQ(picked.value<IntegralTypeModel>().RATE(), 22);
}

TEST_F(PickersTest, ClosingThePointsPickerPopsNothing)
{
    open(new ChooseIntegralTypePage);
    ASSERT_TRUE(waitForRows(kIntegralRow, 2));
    tapOutside(*nav);
    ASSERT_TRUE(QTest::qWaitFor([&] { return task->isReady(); }, kBound));
    EXPECT_FALSE(QCoro::waitFor(*task).isValid());
}

TEST_F(PickersTest, PointsPickerAddAndEditModeOpenTheirPagesOverThePicker)
{
    const struct
    {
        const char* name;
        // Receives the picker page and finds its own control in it, as the two actions use
        // different kinds of button.
        std::function<void(QWidget*)> press;
        QString route;
    } cases[] = {
        {"add action",
         [](QWidget* w) {
             qobject_cast<QAbstractButton*>(w->findChild<QWidget*>(u"chooseIntegralType.add"_s))->click();
         },
         u"AddIntegralTypePage"_s},
        {"edit mode",
         [](QWidget* w) { w->findChild<BottomButtonBar*>(u"chooseIntegralType.manage"_s)->button(0)->click(); },
         u"IntegralTypePage"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open(new ChooseIntegralTypePage);
        ASSERT_TRUE(waitForRows(kIntegralRow, 2));
        c.press(nav->window->findChild<ChooseIntegralTypePage*>());
        // Three names are the root page, the picker and the page just opened.
        ASSERT_TRUE(QTest::qWaitFor([&] { return nav->names().size() == 3; }, kBound));
        EXPECT_EQ(nav->names().last(), c.route);
        EXPECT_FALSE(task->isReady()) << "the picker stays open under the page";
    }
}

TEST_F(PickersTest, CountRulesShowTheirTermsAndATapPopsThatRule)
{
    // The fixture has no handler for this request, so it is set here before the page opens.
    server.on(PickersRequests::kCalcCountSetsCode, [](const LoopbackRequest& r) {
        JsonList rules{JsonMap{{u"ID"_s, u"R1"_s},
                               {u"NAME"_s, u"洗剪吹10次卡"_s},
                               {u"GOODSID"_s, u"S1"_s},
                               {u"GOODSNAME"_s, u"洗剪吹"_s},
                               {u"ADDMONEY"_s, 300},
                               {u"QTY"_s, 10},
                               {u"DAYCOUNT"_s, 180},
                               {u"REMARK"_s, u"半年有效"_s}},
                       JsonMap{{u"ID"_s, u"R2"_s},
                               {u"NAME"_s, u"体验卡"_s},
                               {u"GOODSNAME"_s, u"按摩"_s},
                               {u"ADDMONEY"_s, 9.9},
                               {u"QTY"_s, 1},
                               {u"DAYCOUNT"_s, 1}}};
        return LoopbackReply::ok(GoodsQuery::page(rules, r.param(u"PN"_s).toLongLong(), 20));
    });
    struct Case
    {
        S::Kind language;
        QString detail;
    };
    const Case details[] = {
        {S::Kind::Zh, u"充值次数:1 有效天数:1天"_s},
        {S::Kind::ZhHant, u"儲值次數:1 有效天數:1天"_s},
        {S::Kind::En, u"Recharge count: 1; valid for 1 day"_s},
    };
    // One use and one day pick the singular wording in English; the block below covers the plural
    // with 180 days.
    const AddCalcCountSetModel oneDay(JsonMap{{u"QTY"_s, 1}, {u"DAYCOUNT"_s, 1}});
    for (const Case& c : details) {
        LanguageScope language(c.language);
        EXPECT_EQ(PickersRequests::calcCountSetDetail(oneDay), c.detail);
    }
    {
        // The scope ends before the page opens, since the row's detail is checked further down in
        // Chinese.
        LanguageScope language(S::Kind::En);
        EXPECT_EQ(
            PickersRequests::calcCountSetDetail(AddCalcCountSetModel(JsonMap{{u"QTY"_s, 10}, {u"DAYCOUNT"_s, 180}})),
            u"Recharge count: 10; valid for 180 days"_s);
    }

    open(new ChooseAddCalcCountSetPage);
    const QString rowName = u"choose-add-calc-count-set-row-"_s;
    // R2 is the last rule in the reply, so once its row exists the row of R1 can be looked up
    // without another wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return nav->window->findChild<QWidget*>(rowName + u"R2"_s); }, kBound));
    EXPECT_EQ(server.requestsFor(PickersRequests::kCalcCountSetsCode).first().param(u"PN"_s), u"1"_s);
    QWidget* row = nav->window->findChild<QWidget*>(rowName + u"R1"_s);
    QStringList texts;
    // The labels are gathered by type, not by name, so the checks below hold wherever in the row
    // the price and the terms stand.
    for (QLabel* l : row->findChildren<QLabel*>())
        texts << l->text();
    EXPECT_TRUE(texts.contains(u"¥300.00"_s)) << texts.join(u'|').toStdString();
    EXPECT_TRUE(texts.contains(u"充值次数:10 有效天数:180天"_s)) << texts.join(u'|').toStdString();
    const PageResultValue picked = tapAndWait(row);
    ASSERT_TRUE(picked.canConvert<AddCalcCountSetModel>());
    EXPECT_EQ(picked.value<AddCalcCountSetModel>().GOODSNAME(), u"洗剪吹"_s);
}

TEST_F(PickersTest, TheCountRuleSearchNarrowsTheLoadedRulesByNameOrService)
{
    // "Massage" stands in the service name of R2 and in the rule name of R3, so one search has to
    // look at both fields to find the two.
    server.on(PickersRequests::kCalcCountSetsCode, [](const LoopbackRequest& r) {
        JsonList rules{JsonMap{{u"ID"_s, u"R1"_s}, {u"NAME"_s, u"Wash 10x"_s}, {u"GOODSNAME"_s, u"洗剪吹"_s}},
                       JsonMap{{u"ID"_s, u"R2"_s}, {u"NAME"_s, u"体验卡"_s}, {u"GOODSNAME"_s, u"Thai Massage"_s}},
                       JsonMap{{u"ID"_s, u"R3"_s}, {u"NAME"_s, u"Massage Gold"_s}, {u"GOODSNAME"_s, u"按摩"_s}}};
        return LoopbackReply::ok(GoodsQuery::page(rules, r.param(u"PN"_s).toLongLong(), 20));
    });
    const struct
    {
        const char* name;
        QString typed;
        QStringList ids;
    } cases[] = {
        {"blanks and case do not matter, name or service", u"  MASSAGE "_s, {u"R2"_s, u"R3"_s}},
        {"only the service name holds it", u"剪吹"_s, {u"R1"_s}},
        {"only the rule name holds it", u"wash"_s, {u"R1"_s}},
        {"no match", u"美甲"_s, {}},
        {"cleared again shows every loaded rule", u""_s, {u"R1"_s, u"R2"_s, u"R3"_s}},
    };
    const QString rowName = u"choose-add-calc-count-set-row-"_s;
    LanguageScope language(S::Kind::En);
    open(new ChooseAddCalcCountSetPage);
    ASSERT_TRUE(QTest::qWaitFor([&] { return nav->window->findChild<QWidget*>(rowName + u"R3"_s); }, kBound));
    auto* field = nav->window->findChild<AppSearchField*>(u"choose-add-calc-count-set-search"_s)->field();
    EXPECT_EQ(field->placeholderText(), u"Search"_s);
    // The IDs are sorted because rows built again by a reload may be found in another order. The
    // expected lists must therefore be written in sorted order.
    auto shownIds = [&] {
        QStringList ids;
        for (QWidget* w : nav->window->findChildren<QWidget*>())
            if (w->objectName().startsWith(rowName) && w->isVisibleTo(nav->window.get()))
                ids << w->objectName().mid(rowName.size());
        ids.sort();
        return ids;
    };
    // Counts a view that does not exist the same as one that is hidden.
    auto noneShown = [&] {
        QWidget* none = nav->window->findChild<QWidget*>(u"choose-add-calc-count-set-none"_s);
        return none && none->isVisibleTo(nav->window.get());
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        field->setText(c.typed);
        NavHarness::settle();
        EXPECT_EQ(shownIds(), c.ids);
        EXPECT_EQ(noneShown(), c.ids.isEmpty()) << "the empty view stands for a search that keeps nothing";
    }
    EXPECT_EQ(server.requestsFor(PickersRequests::kCalcCountSetsCode).size(), 1) << "filtering asks the server nothing";

    // Rows built again by a reload follow the search still in the field.
    field->setText(u"massage"_s);
    // F5 is sent to the search field, which still holds "massage", so the reload starts with the
    // filter in place.
    field->setFocus();
    QTest::keyClick(field, Qt::Key_F5);
    // The second request shows that the reload has begun; the settle after it lets the answer
    // arrive and the rows be rebuilt before they are read.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return server.requestsFor(PickersRequests::kCalcCountSetsCode).size() == 2; }, kBound));
    NavHarness::settle();
    EXPECT_EQ(shownIds(), (QStringList{u"R2"_s, u"R3"_s}));
    EXPECT_FALSE(noneShown());
}

TEST_F(PickersTest, ClosingTheCountRulePickerPopsNothing)
{
    // An empty rule list builds no row to wait for, so the test waits for the request itself
    // before it taps outside.
    server.on(PickersRequests::kCalcCountSetsCode, [](const LoopbackRequest&) {
        return LoopbackReply::ok(JsonMap{{u"DataArr"_s, JsonList()}});
    });
    open(new ChooseAddCalcCountSetPage);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !server.requestsFor(PickersRequests::kCalcCountSetsCode).isEmpty(); }, kBound));
    tapOutside(*nav);
    ASSERT_TRUE(QTest::qWaitFor([&] { return task->isReady(); }, kBound));
    EXPECT_FALSE(QCoro::waitFor(*task).isValid());
}

TEST_F(PickersTest, Screenshots)
{
    if (qEnvironmentVariable("TESSARO_SHOTS").isEmpty())
        GTEST_SKIP() << "pictures only when TESSARO_SHOTS names a folder";
    for (UiStyle style : {UiStyle::classic, UiStyle::modern}) {
        LookScope look(style);
        for (S::Kind kind : {S::Kind::Zh, S::Kind::ZhHant, S::Kind::En}) {
            LanguageScope language(kind);
            // Look name and language number go into the file name, so the six runs do not
            // overwrite each other's pictures.
            const QString suffix = QString::fromLatin1(lookName(style)) + u"_"_s + QString::number(int(kind));
            open(new ChooseDiscountTypePage);
            ASSERT_TRUE(waitForRows(kDiscountRow + u"D"_s, 4));
            NavHarness::settle();
            EXPECT_TRUE(saveShot(nav->window->grab(), u"choose_discount_type_"_s + suffix));
            open(new ChooseIntegralTypePage);
            ASSERT_TRUE(waitForRows(kIntegralRow, 2));
            NavHarness::settle();
            EXPECT_TRUE(saveShot(nav->window->grab(), u"choose_integral_type_"_s + suffix));
            // The window goes while its language and look are still set.
            nav.reset();
        }
    }
}
