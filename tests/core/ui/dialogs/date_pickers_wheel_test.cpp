/*
 * Drives the date sheet and the date-and-time picker through a navigator, and two of the wheels on
 * a bare host widget. The navigator tests share one path: choose the look, set a root page, start
 * the picker's task, let it settle, work the controls, close it, and only then await the result.
 * They run once per look, since the classic look shows wheels in a bottom sheet and the modern one
 * a calendar or combo boxes in a popup. Wheel rows count from zero, and a rebuilt wheel moves to
 * its row only after the frame, hence the settling between steps.
 */
#include "support/nav_harness.h"

#include "core/storage/prefs.h"
#include "core/ui/dialogs/date_pickers.h"
#include "core/ui/nav/route_view.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/theme_controllers.h"
#include "core/ui/theme/theme_manager.h"
#include "support/await_task.h"
#include "support/language_scope.h"
#include "support/look_scope.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QWidget* topContent(Navigator* n)
{
    return n->top()->content();
}

// Searches only the content of the top route, so a widget of the same name on the page below is
// not found. The result is null if the current look does not build that widget.
template <typename T> T* find(Navigator* n, const QString& name)
{
    return topContent(n)->findChild<T*>(name);
}

class DateSheetStyles : public ::testing::TestWithParam<UiStyle>
{};

TEST_P(DateSheetStyles, KeepsTheInitialTimeOfDay)
{
    // The look is set before anything is shown, because it decides both the kind of route and the
    // controls inside it. Being declared first, it also outlives the harness.
    LookScope look(GetParam());
    NavHarness nav(QSize(1000, 800));
    nav.setRoot(QStringLiteral("HomePage"));
    // The seconds and milliseconds are there on purpose: the sheet picks only a day, and the final
    // check shows that the whole time of day is carried over to it.
    const QDateTime initial(QDate(2026, 3, 1), QTime(14, 30, 15, 250));
    // The task is kept, not awaited here, because it ends only once a button of the sheet has been
    // pressed further down.
    auto task = showDateSheet(nav.navigator, initial);
    NavHarness::settle();
    ASSERT_EQ(nav.navigator->routes().size(), 2);
    if (GetParam() == UiStyle::classic) {
        EXPECT_EQ(nav.navigator->top()->kind(), RouteKind::bottomSheet);
        auto* wheel = find<ClassicDateWheel>(nav.navigator, QStringLiteral("ClassicDateWheel"));
        ASSERT_NE(wheel, nullptr);
        EXPECT_EQ(wheel->wheel(0)->itemCount(), 9999) << "years 1 to 9999";
        // The month is settled before the day is chosen, since a change of month can rebuild the
        // day wheel. Row 3 turns 1 March into 1 April, then row 4 makes it 5 April.
        wheel->wheel(1)->settleOn(3); // April
        NavHarness::settle();
        wheel->wheel(2)->settleOn(4); // the 5th
        NavHarness::settle();
        EXPECT_EQ(wheel->date(), QDate(2026, 4, 5));
    } else {
        EXPECT_EQ(nav.navigator->top()->kind(), RouteKind::popup);
        auto* calendar = find<QCalendarWidget>(nav.navigator, QStringLiteral("dateSheetCalendar"));
        ASSERT_NE(calendar, nullptr);
        EXPECT_EQ(calendar->minimumDate(), QDate(1, 1, 1));
        EXPECT_EQ(calendar->maximumDate(), QDate(9999, 12, 31));
        EXPECT_EQ(calendar->selectedDate(), QDate(2026, 3, 1));
        // Both looks arrive at 5 April 2026, so the confirmation and the check of the result below
        // serve either one.
        calendar->setSelectedDate(QDate(2026, 4, 5));
    }
    find<QPushButton>(nav.navigator, QStringLiteral("dateSheetConfirm"))->click();
    const std::optional<QDateTime> picked = awaitTask(std::move(task));
    ASSERT_TRUE(picked.has_value());
    EXPECT_EQ(*picked, QDateTime(QDate(2026, 4, 5), QTime(14, 30, 15, 250)));
}

TEST_P(DateSheetStyles, CancelReturnsNothing)
{
    LookScope look(GetParam());
    NavHarness nav(QSize(1000, 800));
    nav.setRoot(QStringLiteral("HomePage"));
    auto task = showDateSheet(nav.navigator);
    NavHarness::settle();
    find<QPushButton>(nav.navigator, QStringLiteral("dateSheetCancel"))->click();
    EXPECT_FALSE(awaitTask(std::move(task)).has_value());
    // Only the root page is left, so cancelling has also removed the sheet's route.
    EXPECT_EQ(nav.navigator->routes().size(), 1);
}

// The suffix names the look in the test's name instead of a bare index; gtest accepts only
// letters, digits and underscores there.
INSTANTIATE_TEST_SUITE_P(Looks, DateSheetStyles, ::testing::Values(UiStyle::classic, UiStyle::modern),
                         [](const auto& info) { return info.param == UiStyle::classic ? "classic" : "modern"; });

TEST(ClassicDateWheel, FebruaryAfterTheThirtyFirstClampsTheDay)
{
    struct Case
    {
        int year;
        int expectedDay;
    } cases[] = {{2024, 29}, {2023, 28}, {2100, 28}, {2000, 29}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.year);
        QWidget host;
        QList<QDate> reported;
        // Declared before it is built because the callback captures it by reference. The callback
        // may therefore run only after the assignment; during the constructor the pointer would
        // still be null.
        ClassicDateWheel* wheel = nullptr;
        wheel = new ClassicDateWheel(
            QDate(c.year, 1, 31), 1900, 2199,
            [&](const QDate& d) {
                reported.append(d);
                // The owner hands the reported date back to the wheel, as a page holding the date
                // would do.
                wheel->setDate(d);
            },
            &host);
        host.resize(400, 260);
        host.show();
        wheel->wheel(1)->settleOn(1);
        FrameScheduler::settle();
        // 31 January stands on day row 30, which February lacks: in 2023 the rows end at 27. The
        // day wheel has to move, yet only the choice of the month may reach the callback. The
        // assertion also guards the access to the first entry below.
        ASSERT_EQ(reported.size(), 1) << "the day wheel's jump reports nothing";
        EXPECT_EQ(reported[0], QDate(c.year, 2, c.expectedDay));
        EXPECT_EQ(wheel->wheel(2)->itemCount(), c.expectedDay);
        EXPECT_EQ(wheel->wheel(2)->selectedRow(), c.expectedDay - 1);
    }
}

TEST(ClassicNumberWheel, ReportsOnlyRowsOtherThanItsOwnAndFollowsARebuild)
{
    QWidget host;
    QList<int> chosen;
    auto* wheel = new ClassicNumberWheel({QStringLiteral("Hour"), 5, 24, [](int i) { return DateMath::two(i); },
                                          [&chosen](int i) { chosen.append(i); }, std::nullopt},
                                         &host);
    host.resize(120, 240);
    host.show();
    // Row 5 is where the wheel starts, so settling there is no choice and must not reach the
    // callback.
    wheel->settleOn(5);
    EXPECT_TRUE(chosen.isEmpty());
    QTest::keyClick(wheel, Qt::Key_Down);
    EXPECT_EQ(chosen, QList<int>{6});
    // With 24 rows the last one is 23, and that is the row reported, not the 99 asked for.
    wheel->settleOn(99);
    EXPECT_EQ(chosen.last(), 23) << "clamped to the last row";

    // The owner rebuilds it with another row; it jumps there after the frame, quietly.
    wheel->rebuild(2, 24);
    EXPECT_EQ(wheel->selectedRow(), 23);
    FrameScheduler::settle();
    EXPECT_EQ(wheel->selectedRow(), 2);
    // The two entries are 6 and 23; the jump to row 2 came from the owner and is not reported back
    // to it.
    EXPECT_EQ(chosen.size(), 2);
}

class WheelPickerStyles : public ::testing::TestWithParam<UiStyle>
{};

TEST_P(WheelPickerStyles, StartsNoEarlierThan1900AndReturnsToTheMinute)
{
    LookScope look(GetParam());
    NavHarness nav(QSize(1000, 800));
    nav.setRoot(QStringLiteral("HomePage"));
    // Without a lower bound of its own the picker starts at 1900. The year alone is not raised: 1
    // June 1850, 09:00 becomes 1 January 1900, 00:00, as the last check shows.
    auto task = showWheelDateTimePicker(nav.navigator, QColor(Qt::darkGreen), QDateTime(QDate(1850, 6, 1), QTime(9, 0)),
                                        std::nullopt);
    NavHarness::settle();
    Route* route = nav.navigator->top();
    EXPECT_DOUBLE_EQ(route->barrierAlpha(), 0.4);
    EXPECT_TRUE(route->barrierDismissible());
    auto* picker = qobject_cast<WheelDatePicker*>(route->content());
    ASSERT_NE(picker, nullptr);
    using U = WheelDatePicker::Unit;
    if (GetParam() == UiStyle::classic) {
        EXPECT_EQ(route->kind(), RouteKind::bottomSheet);
        ASSERT_NE(picker->wheel(U::year), nullptr);
        EXPECT_EQ(picker->wheel(U::year)->selectedRow(), 0);
        EXPECT_EQ(picker->wheel(U::minute)->itemCount(), 60);
    } else {
        EXPECT_EQ(route->kind(), RouteKind::popup);
        EXPECT_EQ(route->view()->accessibleName(), QStringLiteral("关闭"));
        QComboBox* year = picker->field(U::year);
        ASSERT_NE(year, nullptr);
        // The years 1900 to 2099 make 200 entries, the first of them being 1900.
        EXPECT_EQ(year->count(), 200);
        EXPECT_EQ(year->currentText(), QStringLiteral("1900"));
        EXPECT_EQ(year->width(), 132);
    }
    picker->doneButton()->click();
    const auto picked = awaitTask(std::move(task));
    ASSERT_TRUE(picked.has_value());
    EXPECT_EQ(*picked, QDateTime(QDate(1900, 1, 1), QTime(0, 0)));
}

TEST_P(WheelPickerStyles, ChangingTheYearClampsTheDayInEveryView)
{
    LookScope look(GetParam());
    NavHarness nav(QSize(1000, 800));
    nav.setRoot(QStringLiteral("HomePage"));
    // The 30 seconds do not come back: the result below ends at 08:45.
    auto task = showWheelDateTimePicker(nav.navigator, std::nullopt, QDateTime(QDate(2024, 2, 29), QTime(8, 45, 30)),
                                        std::nullopt);
    NavHarness::settle();
    auto* picker = qobject_cast<WheelDatePicker*>(nav.navigator->top()->content());
    ASSERT_NE(picker, nullptr);
    using U = WheelDatePicker::Unit;
    if (GetParam() == UiStyle::classic) {
        // A year's row is its distance from 1900, so 2023 is row 123. Leaving the leap year cuts
        // the day wheel to 28 rows, with row 27, the 28th, selected.
        picker->wheel(U::year)->settleOn(2023 - 1900);
        FrameScheduler::settle();
        EXPECT_EQ(picker->wheel(U::day)->itemCount(), 28);
        EXPECT_EQ(picker->wheel(U::day)->selectedRow(), 27);
    } else {
        QComboBox* year = picker->field(U::year);
        year->setCurrentIndex(2023 - 1900);
        // QComboBox emits activated only when a user picks an entry, not on setCurrentIndex, so
        // the test sends the signal itself after moving the index.
        emit year->activated(2023 - 1900);
        EXPECT_EQ(picker->field(U::day)->count(), 28);
        EXPECT_EQ(picker->field(U::day)->currentText(), QStringLiteral("28"));
    }
    picker->doneButton()->click();
    EXPECT_EQ(awaitTask(std::move(task)), QDateTime(QDate(2023, 2, 28), QTime(8, 45)));
}

TEST_P(WheelPickerStyles, BarrierTapReturnsNothing)
{
    LookScope look(GetParam());
    NavHarness nav(QSize(1000, 800));
    nav.setRoot(QStringLiteral("HomePage"));
    auto task =
        showWheelDateTimePicker(nav.navigator, std::nullopt, QDateTime(QDate(2026, 5, 1), QTime(10, 0)), std::nullopt);
    NavHarness::settle();
    auto* view = qobject_cast<RouteView*>(nav.navigator->top()->view());
    ASSERT_NE(view, nullptr);
    // The point lies in the corner of the view, away from the picker, so the click lands on the
    // barrier.
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(awaitTask(std::move(task)).has_value());
}

INSTANTIATE_TEST_SUITE_P(Looks, WheelPickerStyles, ::testing::Values(UiStyle::classic, UiStyle::modern),
                         [](const auto& info) { return info.param == UiStyle::classic ? "classic" : "modern"; });

TEST(WheelDatePicker, UnitTextsInEveryLanguage)
{
    using U = WheelDatePicker::Unit;
    struct Case
    {
        S::Kind kind;
        const char* hour;
        const char* minute;
    } cases[] = {{S::Kind::Zh, "时", "分"}, {S::Kind::ZhHant, "時", "分"}, {S::Kind::En, "Hour", "Minute"}};
    for (const Case& c : cases) {
        LanguageScope language(c.kind);
        EXPECT_EQ(WheelDatePicker::unitName(U::hour), QString::fromUtf8(c.hour));
        EXPECT_EQ(WheelDatePicker::unitName(U::minute), QString::fromUtf8(c.minute));
    }
    // Row 124 is 1900 + 124 = 2024. Months start at 1, so row 0 reads 01, while hours and minutes
    // start at 0 and show the row itself; all three are padded to two digits.
    EXPECT_EQ(WheelDatePicker::rowText(U::year, 124), QStringLiteral("2024"));
    EXPECT_EQ(WheelDatePicker::rowText(U::month, 0), QStringLiteral("01"));
    EXPECT_EQ(WheelDatePicker::rowText(U::hour, 0), QStringLiteral("00"));
    EXPECT_EQ(WheelDatePicker::rowText(U::minute, 59), QStringLiteral("59"));
}

} // namespace
