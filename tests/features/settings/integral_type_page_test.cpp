/*
 * Checks how a points rule's rate is worked out, shown and sent, then runs the list, add page,
 * editor and picker for such rules against a loopback server. The rate is points divided by money
 * in single precision; the form works it out when a field is left and a save makes sure it is
 * current. A test pushes a page, types or sets the texts, awaits the save and reads the last
 * request and the session's company config. Record flag and session default are two separate
 * sources for the default mark, and several tests set them apart on purpose.
 */
#include "features/pickers/choose_integral_type_page.h"
#include "features/pickers/pickers_requests.h"
#include "features/settings/integral_type_page.h"

#include "core/ui/a11y/reduced_motion.h"
#include "core/ui/controls/switches.h"
#include "core/ui/form/form_controls.h"
#include "core/ui/form/form_rows.h"
#include "core/utils/detached_task.h"
#include "features/settings/widgets/settings_b_integral.h"
#include "settings_fixture.h"
#include "support/language_scope.h"

#include <QApplication>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <cmath>

using namespace Qt::StringLiterals;
namespace R = SettingsRequests;

namespace {

// Builds the name from the amounts, so 10 and 1 give 10元=1积分, the same form the editor works out.
// The rate is passed in rather than computed, so a row can hold an integer or a fraction.
Json points(const QString& id, qint64 money, qint64 integral, const Json& rate, bool isDefault)
{
    return Json(JsonMap{{u"ID"_s, id},
                        {u"NAME"_s, QString::number(money) + u"元="_s + QString::number(integral) + u"积分"_s},
                        {u"MONEY"_s, money},
                        {u"INTEGRAL"_s, integral},
                        {u"RATE"_s, rate},
                        {u"ISDEF"_s, isDefault}});
}

class IntegralTypePageTest : public SettingsPageTest
{
protected:
    void SetUp() override
    {
        SettingsPageTest::SetUp();
        grantEveryPermission();
        server.on(PickersRequests::kIntegralTypesCode, [this](const LoopbackRequest& r) {
            return LoopbackReply::ok(GoodsQuery::page(rows, r.param(u"PN"_s).toLongLong(), 20));
        });
        // I9 is the ID of no row, so an ID taken from the answer can be told from the record's
        // own.
        server.on(R::kSaveIntegralTypeCode, [](const LoopbackRequest&) {
            return LoopbackReply::ok(JsonMap{{u"ID"_s, u"I9"_s}});
        });
        server.on(R::kDeleteIntegralTypeCode, [](const LoopbackRequest&) { return LoopbackReply::ok(); });
        // The window is opened for every test here, since most of them depend on focus or typed
        // keys.
        openWindow(QSize(700, 800));
    }
    // Moving the focus first matters: it leaves the field that had it, and leaving a field works
    // out the multiplier.
    static void type(FormInputRow* row, const QString& text)
    {
        row->field()->editor()->setFocus();
        QTest::keyClicks(row->field()->editor(), text);
    }
    CompanyConfigModel config() const { return Session::instance().loginModelOrEmpty().CompanyConfig(); }
    // Needs at least one recorded save, because last() must not be called on an empty list.
    LoopbackRequest lastSave() const { return server.requestsFor(R::kSaveIntegralTypeCode).last(); }
    // Gives an empty text for a row that is not showing, so a comparison fails instead of reading
    // through null.
    QString titleOf(const QString& name) const
    {
        QWidget* row = shown(name);
        return row ? row->accessibleName() : QString();
    }

    // The second row carries the default flag, while the session starts without a default.
    JsonList rows = {points(u"I1"_s, 1, 1, 1, false), points(u"I2"_s, 10, 1, 0.1, true)};
};

} // namespace

// The worked values: the rate through single precision, its two decimals and what goes as "Rate".
TEST(IntegralRate, ComputeDisplayAndParamFollowTheWorkedValues)
{
    // The display has two decimals and the parameter up to seven significant digits: 100 / 7 shows
    // 14.29 and goes as 14.28571, and 100000000 goes as 1e+08. Dividing by money 0 gives inf for 5
    // points and nan for 0. Blank points count as 0.
    const struct
    {
        const char16_t *money, *points, *display, *param;
    } cases[] = {{u"10", u"1", u"0.10", u"0.1"},
                 {u"3", u"1", u"0.33", u"0.3333333"},
                 {u"3", u"2", u"0.67", u"0.6666667"},
                 {u"1", u"3", u"3.00", u"3"},
                 {u"7", u"100", u"14.29", u"14.28571"},
                 {u"100", u"0", u"0.00", u"0"},
                 {u"1", u"100000000", u"100000000.00", u"1e+08"},
                 {u"0", u"5", u"inf", u"inf"},
                 {u"0", u"0", u"nan", u"nan"},
                 {u"007", u"", u"0.00", u"0"}};
    for (const auto& c : cases) {
        const IntegralRate rate = IntegralRate::compute(QString::fromUtf16(c.money), QString::fromUtf16(c.points));
        SCOPED_TRACE(QString::fromUtf16(c.money).toStdString() + "/" + QString::fromUtf16(c.points).toStdString());
        EXPECT_TRUE(rate.computed());
        EXPECT_EQ(rate.display(), QString::fromUtf16(c.display));
        EXPECT_EQ(J::str(rate.param()), QString::fromUtf16(c.param));
    }
    // The single-precision third, widened, is about 0.33333334, far enough from the double 1.0 /
    // 3.0 that a calculation in double would fail here.
    EXPECT_DOUBLE_EQ(IntegralRate::compute(u"3"_s, u"1"_s).floatValue(), double(1.0f / 3.0f));
    // A stored rate goes back as it came; an absent one leaves "Rate" out.
    EXPECT_EQ(IntegralRate::fromModel(Json(0.1)).param().realValue(), 0.1);
    // The kind of number survives too: a stored 2 stays an integer and does not become 2.0.
    EXPECT_TRUE(IntegralRate::fromModel(Json(2)).param().isInt());
    EXPECT_TRUE(IntegralRate::fromModel(Json()).param().isNull());
    // A stored rate of zero gets the name for no points, not one made of the amounts.
    EXPECT_EQ(IntegralRate::nameFor(IntegralRate::fromModel(Json(0)), u"10"_s, u"0"_s), u"无积分"_s);
    EXPECT_EQ(IntegralRate::nameFor(IntegralRate::compute(u"10"_s, u"1"_s), u"10"_s, u"1"_s), u"10元=1积分"_s);
    // 0 / 0 is nan, not zero, so this one keeps the ordinary name.
    EXPECT_EQ(IntegralRate::nameFor(IntegralRate::compute(u"0"_s, u"0"_s), u"0"_s, u"0"_s), u"0元=0积分"_s);
    EXPECT_EQ(integralDescription(u"007"_s, u"1"_s), u"消费7元获得1积分"_s);
}

// Saved without leaving the points field, the rate is worked out first: 10 and 1 send 0.1.
TEST_F(IntegralTypePageTest, ASaveWithoutLeavingTheFieldSendsTheRateOfTheTextsTyped)
{
    auto* page = push(new AddIntegralTypePage);
    type(page->form()->moneyRow(), u"10"_s);
    type(page->form()->pointsRow(), u"1"_s);
    // The focus is still in the points field, so the last typed text has not been worked in by
    // leaving it; the save has to do that itself.
    awaitTask(page->save());
    ASSERT_EQ(sent(R::kSaveIntegralTypeCode), 1);
    const LoopbackRequest r = lastSave();
    const struct
    {
        const char* key;
        QString value;
    } expected[] = {{"ID", u""_s}, {"Money", u"10"_s}, {"Integral", u"1"_s}, {"Rate", u"0.1"_s}, {"IsDef", u"false"_s}};
    for (const auto& e : expected)
        EXPECT_EQ(r.param(QString::fromLatin1(e.key)), e.value) << e.key;
    // An add leaves the name out, whereas the editor sends one.
    EXPECT_FALSE(r.hasParam(u"Name"_s));
}

// Leaving a field works the multiplier out: 3 and 1 show 0.33 and send 0.3333333; 007 is 7.
TEST_F(IntegralTypePageTest, LeavingAFieldShowsTheMultiplierAndLeadingZerosAreWholeNumbers)
{
    auto* page = push(new AddIntegralTypePage);
    type(page->form()->moneyRow(), u"3"_s);
    type(page->form()->pointsRow(), u"1"_s);
    // Going back to the money field leaves the points field, which triggers the calculation with
    // both texts present.
    page->form()->moneyRow()->field()->editor()->setFocus();
    EXPECT_EQ(page->form()->multiplierRow()->value(), u"0.33"_s);
    EXPECT_EQ(page->form()->descriptionRow()->value(), u"消费3元获得1积分"_s);
    awaitTask(page->save());
    // The request carries the full single-precision value, not the 0.33 on display.
    EXPECT_EQ(lastSave().param(u"Rate"_s), u"0.3333333"_s);
    NavHarness::settle();

    auto* second = push(new AddIntegralTypePage);
    type(second->form()->moneyRow(), u"007"_s);
    type(second->form()->pointsRow(), u"1"_s);
    awaitTask(second->save());
    // The text 007 goes out as the whole number 7, without its zeros.
    EXPECT_EQ(lastSave().param(u"Money"_s), u"7"_s);
}

// Blank money is refused first, then money 0 (the rate would be "inf"), then blank points; the
// multiplier may still show "inf" while typing; nothing is sent.
TEST_F(IntegralTypePageTest, BlankOrZeroMoneyAndBlankPointsAreRefusedInOrder)
{
    auto* page = push(new AddIntegralTypePage);
    // The third case has two faults, money 00 and blank points, and reports the money: the zero
    // check comes before the points check and looks at the value, not the text.
    const struct
    {
        const char16_t *money, *points, *error;
        bool onMoney;
    } cases[] = {{u"", u"", u"消费金额不能为空", true},
                 {u"0", u"5", u"消费金额不能为零", true},
                 {u"00", u"", u"消费金额不能为零", true},
                 {u"5", u"", u"获得积分不能为空", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.error).toStdString());
        page->form()->moneyRow()->field()->setText(QString::fromUtf16(c.money));
        page->form()->pointsRow()->field()->setText(QString::fromUtf16(c.points));
        awaitTask(page->save());
        NavHarness::settle();
        FormInputRow* row = c.onMoney ? page->form()->moneyRow() : page->form()->pointsRow();
        EXPECT_EQ(row->field()->errorLabel()->text(), QString::fromUtf16(c.error));
        EXPECT_TRUE(told(QString::fromUtf16(c.error)));
        EXPECT_EQ(QApplication::focusWidget(), row->field()->editor());
        // Both errors are cleared because two rounds in a row expect the same message; one left
        // over would satisfy the next round without a new refusal.
        page->form()->setMoneyError(QString());
        page->form()->setPointsError(QString());
    }
    EXPECT_EQ(sent(R::kSaveIntegralTypeCode), 0);
    page->form()->moneyRow()->field()->setText(u"0"_s);
    page->form()->pointsRow()->field()->setText(u"5"_s);
    // Setting the texts from code leaves no field, so the calculation is called by hand.
    page->form()->recompute();
    // 5 / 0 is shown as inf although a save with these texts is refused; the display and the check
    // are separate.
    EXPECT_EQ(page->form()->multiplierRow()->value(), u"inf"_s);
}

// On a window too short for the form, a refused field scrolls into view first, animated unless
// motion is reduced, and takes the focus once it is there, a quarter down the room left around it.
TEST_F(IntegralTypePageTest, ARefusedFieldOutOfViewScrollsInBeforeItTakesTheFocus)
{
    // The rounds cover the money field with and without motion, then the points field with a valid
    // amount of 5.
    const struct
    {
        bool reduced;
        const char16_t *money, *points;
        bool onMoney;
    } cases[] = {{false, u"", u"", true}, {true, u"", u"", true}, {false, u"5", u"", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reduced ? "reduced motion" : "animated");
        // Set before the page is built, so the whole round runs under one setting.
        ReducedMotion::setEnabled(c.reduced);
        openWindow(QSize(700, 240));
        auto* page = push(new AddIntegralTypePage);
        FormInputRow* row = c.onMoney ? page->form()->moneyRow() : page->form()->pointsRow();
        auto* scroll = qobject_cast<QScrollArea*>(page->findChild<QScrollArea*>(u"PageBody.scroll"_s));
        ASSERT_NE(scroll, nullptr);
        QScrollBar* bar = scroll->verticalScrollBar();
        // Without room to scroll, the rest of the round would prove nothing.
        ASSERT_GT(bar->maximum(), 0) << "the form is taller than its view";
        // Starting at the bottom moves the fields near the top of the form out of place, so the
        // save has to scroll back.
        bar->setValue(bar->maximum());
        page->form()->moneyRow()->field()->setText(QString::fromUtf16(c.money));
        page->form()->pointsRow()->field()->setText(QString::fromUtf16(c.points));
        QList<int> steps;
        // Connected after the jump to the bottom, so the list holds just the moves made by the
        // save.
        QObject::connect(bar, &QScrollBar::valueChanged, bar, [&steps](int v) { steps << v; });
        awaitTask(page->save());
        ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() == row->field()->editor(); }));
        // Measured in the scrolled content, so the value does not depend on where the bar stands.
        const int y = row->mapTo(scroll->widget(), QPoint(0, 0)).y();
        const int room = scroll->viewport()->height() - row->height();
        // With a row at 200, a view 160 high and a row height of 60, the room is 100 and the
        // target 200 - 25 = 175. The clamp covers rows so near an end that the bar cannot reach
        // the target.
        EXPECT_EQ(bar->value(), std::clamp(y - int(0.25 * room), 0, bar->maximum()));
        // Stops here if nothing moved, because last() needs an entry.
        ASSERT_FALSE(steps.isEmpty());
        EXPECT_EQ(steps.last(), bar->value()) << "the focus comes once the scroll has ended";
        // Reduced motion makes one jump; the animation must pass through more than two values.
        if (c.reduced)
            EXPECT_EQ(steps.size(), 1);
        else
            EXPECT_GT(steps.size(), 2) << "the scroll moves in steps";
        // Mapped to the view this time, to confirm that part of the row is on screen.
        const QRect inView(row->mapTo(scroll->viewport(), QPoint(0, 0)), row->size());
        EXPECT_TRUE(scroll->viewport()->rect().intersects(inView));
    }
    // The setting is global, so it is put back for the tests that follow.
    ReducedMotion::setEnabled(false);
}

// Untouched, the editor sends the stored rate as it came and the name worked out from the texts;
// saved as default it becomes the session's default, told to every listener.
TEST_F(IntegralTypePageTest, TheEditorSendsTheStoredRateUntouchedAndASavedDefaultReachesTheSession)
{
    QSignalSpy changed(&Session::instance(), &Session::changed);
    // The record says it is the default while the session has none, so the two sources disagree
    // and the switch shows which one counts.
    auto* page = push(new EditIntegralTypePage(IntegralTypeModel(points(u"I2"_s, 10, 1, 0.1, true).mapValue())));
    EXPECT_EQ(page->form()->moneyRow()->field()->text(), u"10"_s);
    EXPECT_FALSE(page->isDefault()) << "the switch follows the session, not the record's flag";
    page->form()->defaultRow()->switchView()->click();
    awaitTask(page->save());
    const LoopbackRequest r = lastSave();
    EXPECT_EQ(r.param(u"ID"_s), u"I2"_s);
    // No field was edited, so the stored 0.1 is sent without a trip through single precision.
    EXPECT_EQ(r.param(u"Rate"_s), u"0.1"_s);
    EXPECT_EQ(r.param(u"Name"_s), u"10元=1积分"_s);
    EXPECT_EQ(r.param(u"IsDef"_s), u"true"_s);
    // Here the ID comes from the answer, I9, and not from the edited record, I2.
    EXPECT_EQ(config().str(u"INTEGRALTYPEID"_s), u"I9"_s) << "the answer's ID";
    EXPECT_EQ(config().str(u"INTEGRALTYPENAME"_s), u"10元=1积分"_s);
    // The session gets about 0.1000000015, the single-precision 0.1 widened; the plain double 0.1
    // would fail this exact comparison.
    EXPECT_EQ(config().dbl(u"INTEGRALTYPERATE"_s), double(0.1f)) << "single precision";
    EXPECT_GE(changed.count(), 1);
}

// A refused default save leaves the session as it was; a plain save keeps its default too.
TEST_F(IntegralTypePageTest, TheSessionsDefaultChangesOnlyAfterASuccessfulDefaultSave)
{
    auto* page = push(new EditIntegralTypePage(IntegralTypeModel(rows.at(0).mapValue())));
    page->form()->defaultRow()->switchView()->click();
    server.once(R::kSaveIntegralTypeCode, LoopbackReply::fail(u"系数重复"_s));
    awaitTask(page->save());
    EXPECT_TRUE(told(u"系数重复"_s));
    EXPECT_FALSE(config().has(u"INTEGRALTYPEID"_s));
    // The refused save left the page open with its switch on, so this click turns it off.
    page->form()->defaultRow()->switchView()->click();
    awaitTask(page->save());
    EXPECT_EQ(lastSave().param(u"IsDef"_s), u"false"_s);
    // This save was accepted, so it is the switch that keeps the session unchanged.
    EXPECT_FALSE(config().has(u"INTEGRALTYPEID"_s));
    NavHarness::settle();
    auto* add = push(new AddIntegralTypePage);
    add->form()->moneyRow()->field()->setText(u"2"_s);
    add->form()->pointsRow()->field()->setText(u"1"_s);
    add->form()->defaultRow()->switchView()->click();
    awaitTask(add->save());
    EXPECT_EQ(lastSave().param(u"IsDef"_s), u"true"_s);
    EXPECT_FALSE(config().has(u"INTEGRALTYPEID"_s)) << "an added default waits for the next sign-in";
}

// The list marks the record's own ISDEF; the picker the session's INTEGRALTYPEID.
TEST_F(IntegralTypePageTest, TheListMarksTheRecordsFlagAndThePickerTheSessionsDefault)
{
    CompanyConfigModel c = config();
    // The change reaches the session through the local model. I1 is the session's default while I2
    // carries the flag, so the two marks must fall on different rows.
    c.set(u"INTEGRALTYPEID"_s, u"I1"_s);
    auto* page = push(new IntegralTypePage);
    ASSERT_TRUE(waitFor([&] { return page->list()->itemCount() == 2; }));
    EXPECT_EQ(titleOf(u"integral-type-row-I2"_s), u"10元=1积分 [当前默认]"_s);
    EXPECT_EQ(titleOf(u"integral-type-row-I1"_s), u"1元=1积分"_s);

    [[maybe_unused]] auto picked = AppNavigator::pushAdaptive(new ChooseIntegralTypePage, PresentKind::dialog);
    NavHarness::settle();
    // Returns an empty text until the option is showing, which lets the wait below poll it without
    // touching a null row.
    const auto pickerTitle = [&](const QString& id) {
        auto* row = shown<FormSelectRow>(u"chooseIntegralType.option."_s + id);
        return row ? row->labelView()->text() : QString();
    };
    ASSERT_TRUE(waitFor([&] { return !pickerTitle(u"I1"_s).isEmpty(); }));
    EXPECT_EQ(pickerTitle(u"I1"_s), u"1元=1积分 [当前默认]"_s);
    EXPECT_EQ(pickerTitle(u"I2"_s), u"10元=1积分"_s);
}

// Without an ID there is no delete; with one the delete asks first and sends the ID.
TEST_F(IntegralTypePageTest, TheEditorDeletesOnlyARecordWithAnId)
{
    auto* noId = push(new EditIntegralTypePage(IntegralTypeModel(JsonMap{{u"MONEY"_s, 1}, {u"INTEGRAL"_s, 1}})));
    EXPECT_FALSE(noId->canDelete());
    // Called directly although the page offers no delete; it must end without a dialog and without
    // a request.
    awaitTask(noId->remove());
    EXPECT_EQ(sent(R::kDeleteIntegralTypeCode), 0);
    // The declined delete leaves the page open, so it is closed by hand before the next editor
    // opens.
    AppNavigator::pop(noId);
    NavHarness::settle();
    auto* page = push(new EditIntegralTypePage(IntegralTypeModel(rows.at(0).mapValue())));
    // Runs detached because the delete stays suspended until the test answers its question.
    launchDetached([page]() -> QCoro::Task<void> { co_await page->remove(); });
    EXPECT_EQ(answer(u"dialogConfirm"_s), u"您是否要删除?"_s);
    ASSERT_TRUE(waitSent(R::kDeleteIntegralTypeCode, 1));
    EXPECT_EQ(server.requestsFor(R::kDeleteIntegralTypeCode).first().param(u"ID"_s), u"I1"_s);
}
