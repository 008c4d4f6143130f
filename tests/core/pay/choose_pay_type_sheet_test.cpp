// The pay-type sheet as the cashier meets it: what it lists, how it is presented by window width,
// the amounts and points it shows, and what confirming and cancelling hand back.

#include "core/pay/choose_pay_type_sheet.h"

#include "core/ui/controls/switches.h"
#include "core/ui/nav/route_view.h"
#include "pay_sheet_support.h"
#include "support/await_task.h"
#include "support/language_scope.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Drives the sheet through its widgets and checks both what the cashier sees and what the page
// gets. Two tests call the static helpers filter and iconForName without a window; the others open
// the sheet in a window with a test server behind it. Their usual path is to open the sheet, wait
// for the cards, click or press keys and await the task, which ends when the sheet closes; only
// then is it certain what onChoice has collected. Cards are looked up by name plus an index,
// because names occur twice.
PayTypeModel payType(const QString& id, const QString& name, Json isSys)
{
    return PayTypeModel(JsonMap{{u"ID"_s, id}, {u"NAME"_s, name}, {u"ISSYS"_s, isSys}});
}

// System pay types get the suffix (sys), so two entries of one name can be told apart in the
// expected lists.
QStringList namesOf(const QList<PayTypeModel>& payTypes)
{
    QStringList names;
    for (const PayTypeModel& p : payTypes)
        names << p.NAME() + (p.ISSYS() ? u"(sys)"_s : QString());
    return names;
}

// Records what the flow hands to the page.
struct Handed
{
    // The callbacks write here by reference, so a Handed has to be declared before the sheet is
    // opened and outlive its task.
    QList<PayChoice> choices;
    QList<QString> pending;
};

} // namespace

TEST(ChoosePayTypeViewFilter, HidesOnlySystemPayTypesOfTheHiddenNames)
{
    // ISSYS comes in several JSON forms on purpose: true and the string 1 count as system, while
    // false, the string 0 and the number 0 do not.
    const QList<PayTypeModel> all = {payType(u"1"_s, u"现金"_s, false),   payType(u"-199"_s, u"余额支付"_s, true),
                                     payType(u"9"_s, u"余额支付"_s, "0"), payType(u"-197"_s, u"欠款"_s, "1"),
                                     payType(u"10"_s, u"欠款"_s, 0),      payType(u"-198"_s, u"扫码支付"_s, true)};
    const struct
    {
        const char* name;
        std::optional<QStringList> hidden;
        // In the walk-in case the hidden names are 余额支付 and 欠款. That removes the system entries
        // -199 and -197, while 9 and 10 keep their places under the same names, so four of the six
        // remain.
        QStringList shown;
    } cases[] = {
        {"nothing hidden",
         std::nullopt,
         {u"现金"_s, u"余额支付(sys)"_s, u"余额支付"_s, u"欠款(sys)"_s, u"欠款"_s, u"扫码支付(sys)"_s}},
        {"empty list",
         QStringList{},
         {u"现金"_s, u"余额支付(sys)"_s, u"余额支付"_s, u"欠款(sys)"_s, u"欠款"_s, u"扫码支付(sys)"_s}},
        {"walk-in", QStringList{u"余额支付"_s, u"欠款"_s}, {u"现金"_s, u"余额支付"_s, u"欠款"_s, u"扫码支付(sys)"_s}},
        {"a non-system name is never hidden", QStringList{u"现金"_s}, namesOf(all)},
        {"names match exactly", QStringList{u"余额"_s, u"欠款 "_s}, namesOf(all)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(namesOf(ChoosePayTypeView::filter(all, c.hidden)), c.shown);
    }
}

TEST(ChoosePayTypeViewIcons, ClassicIconsByExactName)
{
    const struct
    {
        QString name;
        // nullopt means the name has no icon of its own. Part of a name is not enough: 微信 has one,
        // 微信支付 and 现金 with a trailing space do not.
        std::optional<PayTypeIcon> icon;
    } cases[] = {
        {u"现金"_s, PayTypeIcon::banknotes},
        {u"刷卡"_s, PayTypeIcon::creditCard},
        {u"银行卡"_s, PayTypeIcon::creditCard},
        {u"银联"_s, PayTypeIcon::creditCard},
        {u"银行卡支付"_s, PayTypeIcon::creditCard},
        {u"余额"_s, PayTypeIcon::wallet},
        {u"余额支付"_s, PayTypeIcon::wallet},
        {u"支付宝"_s, PayTypeIcon::wallet},
        {u"扫码"_s, PayTypeIcon::qrScanner},
        {u"扫码支付"_s, PayTypeIcon::qrScanner},
        {u"微信"_s, PayTypeIcon::chatBubble},
        {u"时段卡"_s, PayTypeIcon::ticket},
        {u"计次卡"_s, PayTypeIcon::ticket},
        {u"欠款"_s, PayTypeIcon::quoteRequest},
        {u"积分"_s, PayTypeIcon::stars},
        {u"其它"_s, PayTypeIcon::cardPayment},
        {u"会员余额"_s, std::nullopt},
        {u"现金 "_s, std::nullopt},
        {u"微信支付"_s, std::nullopt},
        {QString(), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(ChoosePayTypeView::iconForName(c.name), c.icon);
    }
}

// From 600 up a dialog min(560, width - 48) wide and 80 % of the height; below, a bottom sheet.
TEST_F(PaySheetTest, PresentationFollowsTheWindowWidth)
{
    const struct
    {
        // 599 and 600 are the two sides of the limit. At 600 the width is 600 - 48 = 552 and at
        // 602 it is 554; at 700 it would be 652, so the cap of 560 applies.
        int width;
        RouteKind kind;
        int frameWidth;
    } cases[] = {{599, RouteKind::bottomSheet, 599},
                 {600, RouteKind::popup, 552},
                 {602, RouteKind::popup, 554},
                 {700, RouteKind::popup, 560},
                 {1000, RouteKind::popup, 560}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        // Each width needs a window of its own, so the fixture's shared one is not used here.
        NavHarness harness(QSize(c.width, 700));
        harness.setRoot(u"HomePage"_s);
        auto task = ChoosePayTypeSheet::show({.amount = Decimal(10)});
        NavHarness::settle();
        Route* route = harness.navigator->top();
        ASSERT_TRUE(qobject_cast<ChoosePayTypeView*>(route->content()));
        EXPECT_EQ(route->kind(), c.kind);
        EXPECT_FALSE(route->barrierDismissible()) << "a tap outside never closes it";
        const QRect frame = qobject_cast<RouteView*>(route->view())->frameWidget()->geometry();
        EXPECT_EQ(frame.width(), c.frameWidth);
        if (c.kind == RouteKind::popup) {
            // 80 % of 700 is 560; that this equals the largest width is a coincidence of the
            // numbers.
            EXPECT_EQ(frame.height(), 560) << "80 % of the window";
        } else {
            // QRect::bottom is top + height - 1, so the last row of a window 700 high is 699.
            EXPECT_EQ(frame.bottom(), 699) << "a sheet sits on the bottom edge";
        }
        // For a dialog this corner lies outside the frame, which leaves at least 48 of the width
        // free.
        QTest::mouseClick(route->view(), Qt::LeftButton, {}, QPoint(2, 2));
        NavHarness::settle();
        EXPECT_EQ(harness.navigator->top(), route);
        QTest::keyClick(route->content(), Qt::Key_Escape);
        NavHarness::settle();
        awaitTask(std::move(task));
        EXPECT_NE(harness.navigator->top(), route) << "Escape cancels";
    }
}

TEST_F(PaySheetTest, LoadsThePayTypesOnceWithAnEmptyName)
{
    nav();
    auto task = ChoosePayTypeSheet::show({.amount = Decimal(10)});
    ASSERT_TRUE(loaded());
    // Pay types of equal name each get a card of their own; nothing is merged.
    EXPECT_EQ(shownNames(),
              (QStringList{u"现金"_s, u"微信"_s, u"会员余额"_s, u"扫码支付"_s, u"欠款"_s, u"余额支付"_s, u"余额支付"_s,
                           u"欠款"_s}));
    const QList<LoopbackRequest> sent = server.requestsFor(PayRequests::kPayTypesCode);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_TRUE(sent[0].signatureValid);
    // Checked apart from the value, because an empty text alone would not prove that the parameter
    // was sent.
    EXPECT_TRUE(sent[0].hasParam(u"Name"_s));
    EXPECT_EQ(sent[0].param(u"Name"_s), QString());
    clickNamed(u"choosePayTypeCancel"_s);
    awaitTask(std::move(task));
}

TEST_F(PaySheetTest, AFailedLoadShowsTheMessageAndLeavesOnlyCancel)
{
    // Has to be in place before the sheet is opened, since opening it starts the load.
    server.once(PayRequests::kPayTypesCode, LoopbackReply::fail(u"支付方式加载失败"_s));
    nav();
    auto task = ChoosePayTypeSheet::show({.amount = Decimal(10)});
    // The history is searched, so the message counts even when it is no longer on show.
    ASSERT_TRUE(QTest::qWaitFor(
        [] {
            NavHarness::settle();
            return Hud::history().contains(u"支付方式加载失败"_s);
        },
        5000));
    EXPECT_TRUE(shownNames().isEmpty());
    clickNamed(u"choosePayTypeCancel"_s);
    awaitTask(std::move(task));
}

TEST_F(PaySheetTest, ConfirmWithoutAChoiceAlertsAndStaysUsable)
{
    for (const auto& [kind, alert] :
         {std::pair{S::Kind::Zh, u"请选择支付方式"_s}, std::pair{S::Kind::ZhHant, u"請選擇付款方式"_s},
          std::pair{S::Kind::En, u"Select a payment method."_s}}) {
        SCOPED_TRACE(alert.toStdString());
        // Set before the sheet is opened and kept until its task has ended, so sheet and alert
        // speak one language.
        LanguageScope language(kind);
        nav();
        Handed handed;
        auto task = ChoosePayTypeSheet::show(
            {.amount = Decimal(10), .onChoice = [&](const PayChoice& c) { handed.choices.append(c); }});
        ASSERT_TRUE(loaded());
        // Kept to show further down that the very same view, not a new one, is on top after the
        // alert.
        ChoosePayTypeView* sheet = view();
        clickNamed(u"choosePayTypeConfirm"_s);
        ASSERT_TRUE(QTest::qWaitFor(
            [this] {
                NavHarness::settle();
                return top()->name() == u"AlertDialog"_s;
            },
            5000));
        QWidget* message = top()->content()->findChild<QLabel*>(u"dialogMessage"_s);
        ASSERT_NE(message, nullptr);
        EXPECT_EQ(qobject_cast<QLabel*>(message)->text(), alert);
        // The attempt that ended in the alert must give up its busy state, or the cashier could
        // not confirm again.
        EXPECT_FALSE(sheet->isSubmitting());
        EXPECT_TRUE(sheet->findChild<QWidget*>(u"choosePayTypeConfirm"_s)->isEnabled());
        click(top()->content()->findChild<QWidget*>(u"dialogConfirm"_s));
        ASSERT_EQ(view(), sheet) << "the sheet stays open";

        // Choosing now goes through.
        click(card(u"微信"_s));
        clickNamed(u"choosePayTypeConfirm"_s);
        awaitTask(std::move(task));
        // Exactly one, so the first attempt, made without a choice, has handed nothing over.
        ASSERT_EQ(handed.choices.size(), 1);
        EXPECT_EQ(handed.choices[0].payType.NAME(), u"微信"_s);
    }
}

// Two pay types of one name are told apart by identity: the one tapped is the one handed over.
TEST_F(PaySheetTest, AnOrdinaryPayTypeIsHandedOverWithTheWholeAmount)
{
    nav();
    Handed handed;
    bool built = false;
    auto task = ChoosePayTypeSheet::show(
        {.buildParams =
             [&](const PayTypeModel&, const Decimal&, qint64, const Decimal&) {
                 built = true;
                 return std::optional<JsonMap>();
             },
         .amount = PayMoney::parse(u"12.345"_s),
         .onChoice = [&](const PayChoice& c) { handed.choices.append(c); },
         .onPendingScanPay = [&](const QString& sn, const std::optional<JsonMap>&) { handed.pending << sn; }});
    ASSERT_TRUE(loaded());
    // Rounded for display only: 12.345 shows as 12.35, while the choice further down still carries
    // 12.345.
    EXPECT_EQ(labelText(u"choosePayTypeAmount"_s), u"￥12.35"_s);
    // Index 1 is the second card of this name. Its ID 9, checked below, shows that the choice was
    // not looked up again by name, which could have given the first one.
    click(card(u"余额支付"_s, 1));
    EXPECT_TRUE(card(u"余额支付"_s, 1)->isChecked());
    EXPECT_FALSE(card(u"余额支付"_s, 0)->isChecked());
    clickNamed(u"choosePayTypeConfirm"_s);
    awaitTask(std::move(task));
    ASSERT_EQ(handed.choices.size(), 1);
    const PayChoice& choice = handed.choices[0];
    EXPECT_EQ(choice.payType.ID(), u"9"_s);
    EXPECT_EQ(choice.amount.toString(), u"12.345"_s) << "handed over unrounded";
    EXPECT_EQ(choice.payIntegral, 0);
    EXPECT_TRUE(choice.integralMoney.isZero());
    EXPECT_EQ(choice.clientSn, QString());
    EXPECT_FALSE(choice.params.has_value());
    EXPECT_FALSE(built) << "only the scan branch builds parameters";
    EXPECT_TRUE(handed.pending.isEmpty());
}

// The points row: the member's points on the first line, the points used and their money once on.
TEST_F(PaySheetTest, PointsRowsShowWhatTheDeductionUses)
{
    const struct
    {
        const char* name;
        S::Kind language;
        qint64 points;
        // All but the last case have 1234 points at 0.01, worth 12.34. MAXINTEGRALMONEY 500 limits
        // the points and not the money, so 500 points give 5.00. ISPAYINTEGRALZERO cuts 12.34 down
        // to 12 whole yuan and so uses 1200 points.
        JsonMap config;
        // The texts differ by language in more than words: English says point for one and points
        // for more, and ZhHant has a full-width colon in the caption.
        QString caption, use, money, after;
        qint64 usedPoints;
        // The plain decimal text without trailing zeros: 50.00 less 5.00 is 45 here, while the
        // label shows 45.00.
        QString toPay;
    } cases[] = {
        {"no cap", S::Kind::Zh, 1234, JsonMap{{u"INTEGRALRATE"_s, 0.01}}, u"积分:1234"_s, u"使用1234积分抵现"_s,
         u"12.34元"_s, u"抵现后需收款37.66元"_s, 1234, u"37.66"_s},
        {"capped at 500", S::Kind::ZhHant, 1234, JsonMap{{u"INTEGRALRATE"_s, 0.01}, {u"MAXINTEGRALMONEY"_s, 500}},
         u"積分：1234"_s, u"使用500積分抵現"_s, u"5.00元"_s, u"抵現後需收款45.00元"_s, 500, u"45"_s},
        {"whole yuan", S::Kind::En, 1234, JsonMap{{u"INTEGRALRATE"_s, 0.01}, {u"ISPAYINTEGRALZERO"_s, true}},
         u"Points:1234"_s, u"Use 1200 points"_s, u"12.00yuan"_s, u"Amount due after points:38.00yuan"_s, 1200, u"38"_s},
        {"one point", S::Kind::En, 1, JsonMap{{u"INTEGRALRATE"_s, 0.5}}, u"Points:1"_s, u"Use 1 point"_s, u"0.50yuan"_s,
         u"Amount due after points:49.50yuan"_s, 1, u"49.5"_s},
    };
    nav();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LanguageScope language(c.language);
        // Each case has its own rules for points, in place before the sheet that uses them is
        // opened.
        setPointsConfig(c.config);
        Handed handed;
        auto task = ChoosePayTypeSheet::show({.memberPoints = c.points,
                                              .allowPoints = true,
                                              .amount = PayMoney::parse(u"50.00"_s),
                                              .onChoice = [&](const PayChoice& p) { handed.choices.append(p); }});
        ASSERT_TRUE(loaded());
        EXPECT_EQ(labelText(u"choosePayTypePointsCaption"_s), c.caption);
        // With points allowed these widgets exist from the start and are merely hidden, so their
        // visibility is tested and not whether they can be found.
        EXPECT_FALSE(view()->findChild<QWidget*>(u"choosePayTypeAfterPoints"_s)->isVisible());
        EXPECT_FALSE(view()->findChild<QWidget*>(u"choosePayTypePointsUse"_s)->isVisible());
        click(view()->findChild<SevenSwitch*>(u"choosePayTypePointsSwitch"_s));
        EXPECT_TRUE(view()->usePoints());
        EXPECT_TRUE(view()->findChild<QWidget*>(u"choosePayTypePointsUse"_s)->isVisible());
        EXPECT_EQ(labelText(u"choosePayTypePointsUse"_s), c.use);
        EXPECT_EQ(labelText(u"choosePayTypePointsMoney"_s), c.money);
        EXPECT_EQ(labelText(u"choosePayTypeAfterPoints"_s), c.after);
        EXPECT_EQ(labelText(u"choosePayTypeAmount"_s), u"￥50.00"_s) << "the amount before points stays";
        click(card(u"现金"_s));
        clickNamed(u"choosePayTypeConfirm"_s);
        awaitTask(std::move(task));
        ASSERT_EQ(handed.choices.size(), 1);
        EXPECT_EQ(handed.choices[0].payIntegral, c.usedPoints);
        EXPECT_EQ(handed.choices[0].amount.toString(), c.toPay);
    }
}

TEST_F(PaySheetTest, WithoutPointsAllowedThereIsNoPointsRowAndTheWholeAmountIsDue)
{
    // A valid rate is set on purpose: the points must stay out because allowPoints is false, not
    // because there is no rule to value them.
    setPointsConfig(JsonMap{{u"INTEGRALRATE"_s, 0.01}});
    nav();
    Handed handed;
    auto task = ChoosePayTypeSheet::show(
        {.memberPoints = 1234, .allowPoints = false, .amount = Decimal(50), .onChoice = [&](const PayChoice& p) {
             handed.choices.append(p);
         }});
    ASSERT_TRUE(loaded());
    // Here the row is not built at all, unlike the rows that are only hidden until the switch is
    // on.
    EXPECT_EQ(view()->findChild<QWidget*>(u"choosePayTypePoints"_s), nullptr);
    click(card(u"现金"_s));
    clickNamed(u"choosePayTypeConfirm"_s);
    awaitTask(std::move(task));
    ASSERT_EQ(handed.choices.size(), 1);
    EXPECT_EQ(handed.choices[0].payIntegral, 0);
    EXPECT_TRUE(handed.choices[0].integralMoney.isZero());
    EXPECT_EQ(handed.choices[0].amount, Decimal(50));
}

TEST_F(PaySheetTest, CancelHandsNothingOver)
{
    nav();
    Handed handed;
    auto task = ChoosePayTypeSheet::show(
        {.amount = Decimal(10), .onChoice = [&](const PayChoice& c) { handed.choices.append(c); }});
    ASSERT_TRUE(loaded());
    // A card is chosen first, so that Cancel has something it must not hand over.
    click(card(u"现金"_s));
    clickNamed(u"choosePayTypeCancel"_s);
    awaitTask(std::move(task));
    EXPECT_TRUE(handed.choices.isEmpty());
    EXPECT_EQ(nav().names(), QStringList{u"HomePage"_s});
}

// Tab reaches the cards and Confirm, the arrows move between the cards as in any group of
// exclusive choices; Space chooses the focused card, Enter chooses it and confirms, and Enter on
// Confirm confirms what was chosen.
TEST_F(PaySheetTest, WorksFromTheKeyboard)
{
    nav();
    // Asks again on each call, because a key press may have moved the focus.
    auto focused = [] { return QApplication::focusWidget(); };
    // Opens the sheet and leaves the focus on the second card with nothing chosen yet. Both parts
    // below start from there. The Handed passed in must outlive the returned task, since the
    // callback refers to it.
    auto open = [&](Handed& handed) {
        auto task = ChoosePayTypeSheet::show(
            {.amount = Decimal(10), .onChoice = [&](const PayChoice& c) { handed.choices.append(c); }});
        EXPECT_TRUE(loaded());
        nav().window->activateWindow();
        // Without an active window there may be no focus widget to send the keys to.
        EXPECT_TRUE(QTest::qWaitForWindowActive(nav().window.get()));
        view()->findChild<QWidget*>(u"choosePayTypeCancel"_s)->setFocus(Qt::TabFocusReason);
        QTest::keyClick(focused(), Qt::Key_Tab);
        EXPECT_EQ(focused(), card(u"现金"_s)) << "the first card follows Cancel";
        QTest::keyClick(focused(), Qt::Key_Down);
        EXPECT_EQ(focused(), card(u"微信"_s));
        return task;
    };
    {
        SCOPED_TRACE("Space chooses, Enter on Confirm confirms");
        Handed handed;
        auto task = open(handed);
        QTest::keyClick(focused(), Qt::Key_Space);
        NavHarness::settle();
        EXPECT_TRUE(card(u"微信"_s)->isChecked());
        // Two routes, home and sheet, mean that the sheet is still open.
        EXPECT_EQ(nav().names().size(), 2) << "Space on a card only chooses it";
        QTest::keyClick(focused(), Qt::Key_Down);
        QTest::keyClick(focused(), Qt::Key_Space);
        NavHarness::settle();
        EXPECT_TRUE(card(u"会员余额"_s)->isChecked()) << "Space chooses the focused card";
        // One Tab leaves the whole group of cards: from the third card it goes to Confirm and not
        // to the fourth card.
        QTest::keyClick(focused(), Qt::Key_Tab);
        EXPECT_EQ(focused(), view()->findChild<QWidget*>(u"choosePayTypeConfirm"_s));
        QTest::keyClick(focused(), Qt::Key_Enter);
        awaitTask(std::move(task));
        ASSERT_EQ(handed.choices.size(), 1);
        // The last choice counts. ID -199 belongs to 会员余额 and replaces 微信, which was chosen before
        // it.
        EXPECT_EQ(handed.choices[0].payType.ID(), u"-199"_s);
    }
    {
        SCOPED_TRACE("Enter on a card chooses it and confirms");
        Handed handed;
        auto task = open(handed);
        // No Space comes first: Enter alone has to choose the focused card 微信, ID 2, and close the
        // sheet.
        QTest::keyClick(focused(), Qt::Key_Return);
        awaitTask(std::move(task));
        ASSERT_EQ(handed.choices.size(), 1);
        EXPECT_EQ(handed.choices[0].payType.ID(), u"2"_s);
        EXPECT_EQ(nav().names(), QStringList{u"HomePage"_s});
    }
}

// While the sheet is open the updater must not install: it finds the view by its class name.
TEST_F(PaySheetTest, TheViewKeepsTheClassNameTheUpdaterLooksFor)
{
    nav();
    auto task = ChoosePayTypeSheet::show({.amount = Decimal(10)});
    // No wait for the cards is needed, as the view is already on top while its pay types are
    // loading.
    NavHarness::settle();
    // The updater's lookup goes by this string, so renaming the class or moving it into a
    // namespace would still compile and yet break it. This comparison is what makes such a change
    // show.
    EXPECT_STREQ(top()->content()->metaObject()->className(), "ChoosePayTypeView");
    clickNamed(u"choosePayTypeCancel"_s);
    awaitTask(std::move(task));
}
