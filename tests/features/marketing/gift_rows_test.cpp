// The gift form rows and the gift logic as tables: quantity steps, typed valid days, the swipe's
// settle rules and delete, the read-only texts, the checks, the line list and the save keys.

#include "features/marketing/marketing_requests.h"
#include "features/marketing/widgets/marketing_b_logic.h"
#include "features/marketing/widgets/mb_gift_rows.h"

#include "core/report/report_segment_bar.h"
#include "core/ui/a11y/reduced_motion.h"
#include "core/ui/controls/segmented_control.h"
#include "core/ui/form/form_controls.h"
#include "core/ui/text/ui_text.h"
#include "support/language_scope.h"
#include "support/look_scope.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
namespace R = MarketingRequests;

namespace {

// A line is a shared map: the rows and the gift logic write through the same pointer, so a test
// sees their edits in the line it passed in.
MbGiftLine line(JsonMap m)
{
    return std::make_shared<JsonMap>(std::move(m));
}

// Quantity and days are taken as Json, so a test can pass a null or a text where a number is
// usual.
MbGiftLine goods(const QString& id, const QString& name, Json qty, Json days)
{
    return line(JsonMap{{u"GOODSID"_s, id}, {u"GOODSNAME"_s, name}, {u"QTY"_s, qty}, {u"DAYCOUNT"_s, days}});
}

// Switches animations off for its lifetime. Its end sets the flag to false whatever it was before,
// so scopes of this kind must not be nested.
struct ReducedMotionScope
{
    ReducedMotionScope() { ReducedMotion::setEnabled(true); }
    ~ReducedMotionScope() { ReducedMotion::setEnabled(false); }
};

} // namespace

TEST(MbGiftRows, QuantityStepsStopAtZeroAndHaveNoUpperLimit)
{
    const struct
    {
        Json value;
        // Null and text that isn't a number count as 0, so up gives 1 and down stays at 0 instead
        // of going to -1. The last case steps past 999999 to show that no cap applies.
        qint64 up, down;
    } cases[] = {
        {Json(0), 1, 0}, {Json(1), 2, 0}, {Json(), 1, 0}, {Json(u"x"_s), 1, 0}, {Json(999999), 1000000, 999998}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.encodeText().toStdString());
        EXPECT_EQ(mbIncreaseQty(c.value), c.up);
        EXPECT_EQ(mbDecreaseQty(c.value), c.down);
    }
}

TEST(MbGiftRows, TheStepperAndTypedValuesWriteTheLineInPlace)
{
    // Starts from a null quantity: minus leaves it at 0, then two presses of plus lead over 1 to
    // 2, in the line as well as in the field.
    const MbGiftLine l = goods(u"S1"_s, u"洗剪吹"_s, Json(), 30);
    MbGiftDetailRow row(l, {});
    row.show();
    EXPECT_EQ(row.qtyField()->text(), u"0"_s) << "a missing quantity shows 0";
    QTest::mouseClick(row.minusButton(), Qt::LeftButton);
    EXPECT_EQ(J::integer(l->value(u"QTY"_s)), 0);
    QTest::mouseClick(row.plusButton(), Qt::LeftButton);
    QTest::mouseClick(row.plusButton(), Qt::LeftButton);
    EXPECT_EQ(l->value(u"QTY"_s).intValue(), 2);
    EXPECT_EQ(row.qtyField()->text(), u"2"_s);

    int changed = 0;
    const MbGiftLine d = goods(u"S2"_s, u"按摩"_s, 1, 30);
    MbGiftDetailRow dayRow(d, {.onDayChanged = [&] { ++changed; }});
    dayRow.show();
    const struct
    {
        QString typed;
        // Letters don't count: 12a is stored as 12, and ab, which has no digits, as 0. An empty
        // field also stores 0 and not null.
        qint64 stored;
    } days[] = {{u"12a"_s, 12}, {u"ab"_s, 0}, {u""_s, 0}, {u"7"_s, 7}};
    for (const auto& c : days) {
        SCOPED_TRACE(c.typed.toStdString());
        QLineEdit* edit = dayRow.dayField()->lineEdit();
        edit->setFocus();
        // Selecting all and deleting empties the field as a user would, so the text of the
        // previous case can't mix with the new one. For the empty case this deletion is the only
        // edit made.
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, c.typed);
        EXPECT_EQ(J::integer(d->value(u"DAYCOUNT"_s)), c.stored);
        EXPECT_TRUE(d->value(u"DAYCOUNT"_s).isInt()) << "stored as an integer";
    }
    // How often the callback runs depends on the number of edits, so the test only asks that it
    // ran at all.
    EXPECT_GT(changed, 0);
    QTest::mouseClick(dayRow.plusButton(), Qt::LeftButton);
    // Starting from 1, one press gives 2, which also shows that typing days left the quantity
    // alone.
    EXPECT_EQ(d->value(u"QTY"_s).intValue(), 2);
}

TEST(MbGiftRows, LargeTextOrANarrowRowStacksTheDaysAndTheStepper)
{
    const struct
    {
        double scale;
        int width;
        // The two decisions have separate limits: at width 500 the label still sits beside its
        // field while the stepper has already left the line. At 300 both are stacked, and at text
        // scale 1.5 both are stacked even with a width of 800.
        bool labelAbove, stepperInline;
    } cases[] = {{1, 800, false, true}, {1, 300, true, false}, {1.5, 800, true, false}, {1, 500, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        // The scale is global, so it is set before the row is built and put back to 1 at the end
        // of each round. The checks between are EXPECT and not ASSERT, since an early return would
        // leave the large scale on for later tests.
        UiText::setScale(c.scale);
        MbGiftDetailRow row(goods(u"S1"_s, u"洗剪吹"_s, 1, 30), {});
        row.resize(c.width, 120);
        row.show();
        // Gives the event loop a turn, so the row has taken its size before the arrangement is
        // read.
        QTest::qWait(1);
        EXPECT_EQ(row.isDayLabelAbove(), c.labelAbove);
        EXPECT_EQ(row.isStepperInline(), c.stepperInline);
        UiText::setScale(1);
    }
}

TEST(MbGiftRows, ReadOnlyRowsSayTheValidDaysAndOfferNoEditing)
{
    const struct
    {
        S::Kind language;
        qint64 days;
        // English needs its own form for one day, which is why it appears with both 1 and 2. The
        // Chinese texts keep one form for 1 and 30.
        QString text;
    } cases[] = {{S::Kind::Zh, 1, u"有效天数为1天"_s},
                 {S::Kind::ZhHant, 1, u"有效天數為1天"_s},
                 {S::Kind::En, 1, u"Valid for 1 day"_s},
                 {S::Kind::En, 2, u"Valid for 2 days"_s},
                 {S::Kind::Zh, 30, u"有效天数为30天"_s}};
    for (const auto& c : cases) {
        LanguageScope language(c.language);
        MbGiftDetailRow row(goods(u"S1"_s, u"洗剪吹"_s, 0, c.days), {.readOnly = true});
        // A read-only row has this label in place of the day field. The test stops here if it is
        // null, because the next line reads its text.
        ASSERT_TRUE(row.daysLabel());
        EXPECT_EQ(row.daysLabel()->text(), c.text);
        EXPECT_FALSE(row.dayField());
        EXPECT_FALSE(row.plusButton()->isEnabled());
        EXPECT_FALSE(row.minusButton()->isEnabled());
    }
}

// The row's value runs from 0, closed, to 1, open by the full width of the action. Drags are in
// pixels and negative to the left, and so is the velocity handed over on release.
TEST(MbSwipeDelete, ADragSettlesByDistanceAndAFlingFromAnywhere)
{
    MbSwipeDelete row(new QWidget, [] {});
    row.resize(400, 60);
    row.show();
    // The width of the action is at least 74 but not fixed, so the drags below are fractions of
    // the measured width.
    const double w = row.openDistance();
    EXPECT_GE(w, 74);
    const struct
    {
        double drag; // leftwards, in action widths
        double velocity;
        // Without speed the row opens only past the half: 0.6 opens, 0.4 closes and exactly 0.5
        // closes too. A fling of 301 outweighs the distance, so it opens after a drag of 0.1 and
        // closes after one of 0.9, depending on its direction.
        double settled;
    } cases[] = {
        {0.6, 0, 1}, {0.4, 0, 0}, {0.5, 0, 0}, {0.1, -301, 1}, {0.9, 301, 0},
    };
    // With motion the row travels there in up to 200 ms.
    row.dragBy(-0.6 * w);
    row.endDrag(0);
    // Right after release the row is still on its way, which shows that the travel is animated;
    // the end position has to be awaited.
    EXPECT_LT(row.value(), 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return row.value() == 1; }, 2000));

    // Declared only after the animated part, as it holds until the end of the test and lets the
    // value be compared straight after each release.
    ReducedMotionScope still;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.drag);
        // Deleting closes the row, and the callback here does nothing, so this serves as a reset:
        // every case starts from 0.
        row.deleteNow();
        row.dragBy(-c.drag * w);
        row.endDrag(c.velocity);
        EXPECT_EQ(row.value(), c.settled) << "reduced motion settles at once";
    }
    // Opened, then dragged back 60% of the way: closes.
    row.dragBy(-w);
    row.endDrag(0);
    // From 1 back by 0.6 leaves 0.4, which isn't past the half, so the row closes.
    row.dragBy(0.6 * w);
    row.endDrag(0);
    EXPECT_EQ(row.value(), 0);
}

TEST(MbSwipeDelete, DeletingCallsOnceAndLeavesTheRowClosed)
{
    // The delete area can be clicked or its action triggered, and both ways must have the same
    // effect.
    for (const bool viaAction : {false, true}) {
        int deleted = 0;
        MbSwipeDelete row(new QWidget, [&] { ++deleted; });
        row.resize(400, 60);
        row.show();
        // A drag by the full width already counts as open while the row is still held, so no
        // release is needed before deleting.
        row.dragBy(-row.openDistance());
        ASSERT_TRUE(row.isOpen());
        if (viaAction)
            row.deleteAction()->trigger();
        else
            QTest::mouseClick(row.deleteArea(), Qt::LeftButton);
        EXPECT_EQ(deleted, 1);
        // Motion isn't reduced in this test, yet the value is 0 at once: closing after a delete is
        // not animated.
        EXPECT_EQ(row.value(), 0);
        EXPECT_EQ(row.deleteAction()->text(), u"删除"_s);
    }
}

TEST(MbGiftLogic, TheRechargeCheckRunsInOrder)
{
    const struct
    {
        QString addMoney, integral, money, title, content;
        // The cases follow the order of the checks: title, content, recharge amount, then the two
        // gifts. The first case has a blank title and a zero amount, and only the title is
        // reported. The flag is true for the two texts and false for the amounts. An empty
        // recharge amount fails like a zero, while empty gifts pass.
        std::optional<MbCheckError> result;
    } cases[] = {
        {u"0"_s, u"0"_s, u"0"_s, u"   "_s, u"x"_s, MbCheckError{u"活动主题不能为空"_s, true}},
        {u"0"_s, u"0"_s, u"0"_s, u"t"_s, u""_s, MbCheckError{u"活动内容不能为空"_s, true}},
        {u"0"_s, u"0"_s, u"0"_s, u"t"_s, u"c"_s, MbCheckError{u"充值金额不能小于等于零"_s, false}},
        {u""_s, u"0"_s, u"0"_s, u"t"_s, u"c"_s, MbCheckError{u"充值金额不能小于等于零"_s, false}},
        {u"100"_s, u"-5"_s, u"0"_s, u"t"_s, u"c"_s, MbCheckError{u"赠送余额不能小于零"_s, false}},
        {u"100"_s, u"0"_s, u"-1"_s, u"t"_s, u"c"_s, MbCheckError{u"赠送余额不能小于零"_s, false}},
        {u"100"_s, u""_s, u""_s, u"t"_s, u"c"_s, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.addMoney + u'|' + c.integral + u'|' + c.money + u'|' + c.title).toStdString());
        EXPECT_EQ(mbCheckAddGift(c.addMoney, c.integral, c.money, c.title, c.content), c.result);
    }
    // The registration check takes no recharge amount, so its first two values are the gifts.
    // Content of a single space counts as empty, just as a blank title does above.
    EXPECT_EQ(mbCheckRegGift(u"-3"_s, u"0"_s, u"t"_s, u"c"_s), (MbCheckError{u"赠送余额不能小于零"_s, false}));
    EXPECT_EQ(mbCheckRegGift(u"0"_s, u"0"_s, u"t"_s, u" "_s), (MbCheckError{u"活动内容不能为空"_s, true}));
    EXPECT_EQ(mbCheckRegGift(u"0"_s, u"0"_s, u"t"_s, u"c"_s), std::nullopt);
}

TEST(MbGiftLogic, TheLineListLeavesOutQuantityZeroAndStopsAtTheFirstBadDayCount)
{
    // The second line has a day count of 0 but also a quantity of 0, so it is left out before its
    // days could raise an error. The third holds its quantity as text.
    const QList<MbGiftLine> lines{goods(u"A"_s, u"甲"_s, 1, 30), goods(u"B"_s, u"乙"_s, 0, 0),
                                  goods(u"C"_s, u"丙"_s, u"2"_s, 10)};
    const MbCalcList ok = mbBuildCalcList(lines);
    EXPECT_EQ(ok.error, std::nullopt);
    EXPECT_EQ(Json(ok.lines).encodeText(),
              uR"([{"GoodsID":"A","DayCount":30,"Qty":1},{"GoodsID":"C","DayCount":10,"Qty":2}])"_s)
        << "a count sent as text goes as a whole number";
    // The list is const, but its lines are shared maps and can still be changed. The next build
    // keeps the first line, skips the second and stops at the third, so one line remains beside
    // the error.
    lines.at(2)->insert(u"DAYCOUNT"_s, 0);
    const MbCalcList bad = mbBuildCalcList(lines);
    EXPECT_EQ(bad.error, u"丙的有效天数不能小等于零"_s);
    EXPECT_EQ(bad.lines.size(), 1);

    LanguageScope en(S::Kind::En);
    // The logic reports its error in Chinese, and this call turns it into the current language for
    // display, carrying the name of the item over.
    EXPECT_EQ(mbAddGiftCheckText(*bad.error), u"Validity days for 丙 must be greater than zero"_s);
}

TEST(MbGiftLogic, TheSameServiceRaisesItsLineAndANewOneStartsAtAYear)
{
    QList<MbGiftLine> lines;
    const JsonMap wash{{u"ID"_s, 9001}, {u"CODE"_s, u"S01"_s}, {u"NAME"_s, u"洗剪吹"_s}};
    const MbGiftLine first = mbAddGoodsToGift(lines, wash);
    // The ID comes in as a number and is stored as text, and a second add of the same item must
    // still find this line.
    EXPECT_EQ(first->value(u"GOODSID"_s), Json(u"9001"_s));
    EXPECT_EQ(first->value(u"DAYCOUNT"_s).intValue(), 365);
    EXPECT_EQ(first->value(u"QTY"_s).intValue(), 1);
    // Moves the days away from the default of 365, so the second add would be caught if it wrote
    // the default again.
    first->insert(u"DAYCOUNT"_s, 30);
    const MbGiftLine again = mbAddGoodsToGift(lines, wash);
    // Compares pointers: the second add returns the very line already in the list and not an equal
    // copy.
    EXPECT_EQ(again, first);
    EXPECT_EQ(lines.size(), 1);
    EXPECT_EQ(first->value(u"QTY"_s).intValue(), 2);
    EXPECT_EQ(first->value(u"DAYCOUNT"_s).intValue(), 30) << "valid days stay";
    // Both items have the same name and no ID, so each gets a line of its own: one line before,
    // three after. Matching by name or by a null ID would give fewer.
    mbAddGoodsToGift(lines, JsonMap{{u"NAME"_s, u"无编号"_s}});
    mbAddGoodsToGift(lines, JsonMap{{u"NAME"_s, u"无编号"_s}});
    EXPECT_EQ(lines.size(), 3) << "items without an ID never merge";
    EXPECT_TRUE(lines.at(1)->value(u"GOODSID"_s).isNull());
}

TEST(MbGiftLogic, SaveParametersGoInTheServersOrder)
{
    // The 31st is chosen because February has no such day: one month later must be the 28th at the
    // same time, and not a date in March.
    const QDateTime begin(QDate(2026, 1, 31), QTime(10, 15));
    const JsonMap add = R::addGiftParams({QString(), u"充值送"_s, u"说明"_s, begin, mbAddCalendar(begin, 1),
                                          u"12345678901234.56"_s, u"0"_s, u"5"_s, JsonList{}});
    QStringList keys;
    // The keys are compared as the map yields them, without sorting, so a changed order fails the
    // test.
    for (const auto& [k, v] : add)
        keys << k;
    EXPECT_EQ(keys,
              (QStringList{u"BillID"_s, u"Name"_s, u"Remark"_s, u"BeginDate"_s, u"EndDate"_s, u"AddMoney"_s, u"Money"_s,
                           u"Integral"_s, u"CalcList"_s}));
    // An empty ID stays in the request as an empty text, whereas the registration gift below,
    // built with no ID at all, gets null.
    EXPECT_EQ(add.value(u"BillID"_s), Json(QString()));
    EXPECT_EQ(add.value(u"EndDate"_s).intValue(), QDateTime(QDate(2026, 2, 28), QTime(10, 15)).toMSecsSinceEpoch());
    EXPECT_EQ(add.value(u"AddMoney"_s).decimalValue().toString(), u"12345678901234.56"_s) << "exact to the cent";
    // The lines travel as JSON in a text value, so an empty list is the text [] and not an array.
    EXPECT_EQ(add.value(u"CalcList"_s), Json(u"[]"_s));

    const JsonMap reg = R::regGiftParams({std::nullopt,
                                          u"注册礼"_s,
                                          u"c"_s,
                                          std::nullopt,
                                          begin,
                                          u"0"_s,
                                          u"0"_s,
                                          {Json(u"Q1"_s), Json(), Json(u"Q1"_s)}});
    EXPECT_TRUE(reg.value(u"BillID"_s).isNull()) << "none is left out of the request";
    EXPECT_TRUE(reg.value(u"BeginDate"_s).isNull());
    // Coupons are neither filtered nor merged: the null becomes an empty object and the repeated
    // Q1 appears twice, so three go in and three come out.
    EXPECT_EQ(reg.value(u"ConponList"_s), Json(uR"([{"CouponBillID":"Q1"},{},{"CouponBillID":"Q1"}])"_s));
}

// The period segments take the room they are given less 32, never below 0, and stop at 720 in
// the modern look and 520 in the classic one, centred in their room.
TEST(MbGiftSegments, TheBarFollowsTheRoomUpToTheLooksWidest)
{
    const struct
    {
        UiStyle style;
        // Room 360 less 32 gives 328. Room 752 just reaches the limit of 720, and 1100 stays
        // there. Room 20 would give -12 and is held at 0. In the classic look, 552 is the room
        // that just reaches 520.
        int room, bar;
    } cases[] = {{UiStyle::modern, 360, 328},  {UiStyle::modern, 600, 568}, {UiStyle::modern, 752, 720},
                 {UiStyle::modern, 1100, 720}, {UiStyle::modern, 20, 0},    {UiStyle::classic, 400, 368},
                 {UiStyle::classic, 552, 520}, {UiStyle::classic, 900, 520}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.room) + (c.style == UiStyle::classic ? " classic" : " modern"));
        // The look is set before the segments are built. The calculation is checked first, then
        // the width a real control takes in a host of the same size.
        LookScope look(c.style);
        EXPECT_EQ(MbGiftSegments::barWidth(c.room, c.style == UiStyle::classic), c.bar);
        QWidget host;
        auto* segments = new MbGiftSegments(1, {}, &host);
        segments->setGeometry(0, 0, c.room, 60);
        host.resize(c.room, 60);
        host.show();
        // The layout is applied through events, so these must run before the control's size is
        // read.
        QApplication::processEvents();
        SegmentedControl* control = segments->bar()->control();
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->width(), c.bar);
        if (c.bar > 0) {
            // The tolerance allows for whole pixels: a bar of 328 from 16 ends at 343, and its
            // integer centre is 179 where half the room is 180.
            EXPECT_NEAR(control->geometry().center().x(), c.room / 2, 1) << "centred";
        }
    }
}

namespace {

// Every object a screen reader can reach from the interface, itself included.
QList<QObject*> reachable(QAccessibleInterface* a)
{
    // Lists the element first and then each child with everything below it, depth first.
    QList<QObject*> out{a->object()};
    for (int i = 0; i < a->childCount(); ++i)
        out << reachable(a->child(i));
    return out;
}

} // namespace

// The icon rows and the add row each read as one element: a tap row is one button with its
// title (and value) and presses like a tap; a row around an input leaves only the input, named by
// the title. Neither the picture nor the title label is read apart.
TEST(MbGiftRows, IconAndAddRowsReadAsOneElement)
{
    int taps = 0;
    const auto tap = [&taps] { ++taps; };
    const struct
    {
        const char* how;
        // Rows are built inside the loop, one per case, and each is deleted at the end of its
        // round.
        std::function<FormRow*()> make;
        QAccessible::Role role;
        // A row with a value is named by title and value joined with a comma, one without a value
        // by its title alone.
        const char16_t* name; // of the row, or of the input it keeps
        bool keepsInput;
    } cases[] = {
        {"date row", [&] { return new MbIconTextRow(u"da开始日期"_s, u"开始日期"_s, u"2026-03-01"_s, tap); },
         QAccessible::Button, u"开始日期, 2026-03-01", false},
        {"add row", [&] { return new MbAddItemRow(u"添加赠送项目"_s, tap); }, QAccessible::Button, u"添加赠送项目",
         false},
        {"input row",
         [] {
             return new MbIconRow(
                 {.icon = u"da活动主题"_s,
                  .title = u"活动主题"_s,
                  .trailing = new AppTextField({.hint = u"请输入活动主题"_s, .semanticLabel = u"活动主题"_s})});
         },
         QAccessible::Grouping, u"活动主题", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        std::unique_ptr<FormRow> row(c.make());
        row->resize(480, 56);
        row->show();
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(row.get());
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->role(), c.role);
        const QList<QObject*> seen = reachable(a);
        for (QLabel* label : row->findChildren<QLabel*>()) {
            // The cast is only valid for the case that keeps an input, where the row is an
            // MbIconRow; the flag is tested first so the other rows never reach it. Labels inside
            // the input belong to it and are exempt.
            const bool insideInput =
                c.keepsInput && static_cast<MbIconRow*>(row.get())->trailing()->isAncestorOf(label);
            if (!insideInput) {
                EXPECT_FALSE(seen.contains(label)) << label->objectName().toStdString() << " is read apart";
            }
        }
        if (c.keepsInput) {
            // The input must be the only child, and the row around it stays a nameless group, or
            // the title would be announced twice.
            ASSERT_EQ(a->childCount(), 1);
            QWidget* input = static_cast<MbIconRow*>(row.get())->trailing();
            EXPECT_EQ(a->child(0)->object(), input);
            EXPECT_TRUE(a->text(QAccessible::Name).isEmpty()) << "the title is read once, by the input";
            // The name may sit on the input or on a widget within it, so the whole subtree is
            // searched and one match is enough.
            bool named = false;
            for (QObject* o : reachable(a->child(0)))
                named = named
                    || QAccessible::queryAccessibleInterface(o)->text(QAccessible::Name) == QString::fromUtf16(c.name);
            EXPECT_TRUE(named);
            continue;
        }
        EXPECT_EQ(a->childCount(), 0);
        EXPECT_EQ(a->text(QAccessible::Name), QString::fromUtf16(c.name));
        // The counter is shared by both tap rows, so each press is measured against the count just
        // before it.
        const int before = taps;
        ASSERT_NE(a->actionInterface(), nullptr);
        // Presses through the accessibility interface and not with the mouse, and must run the
        // same callback exactly once.
        a->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        EXPECT_EQ(taps, before + 1);
    }
}
