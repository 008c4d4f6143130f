// Calendar arithmetic of the pickers, the range dialog's normalising and the wheel picker's bounds.

#include "core/ui/dialogs/date_pickers.h"

#include <gtest/gtest.h>

namespace {

TEST(DateMathTest, MonthChangeLimitsTheDay)
{
    struct Case
    {
        int year;
        int expectedDay;
    };
    // A year divisible by 100 is a leap year only if 400 divides it too, so 2100 ends February on
    // the 28th and 2000 on the 29th.
    for (const Case& c : {Case{2024, 29}, Case{2023, 28}, Case{2100, 28}, Case{2000, 29}}) {
        SCOPED_TRACE(c.year);
        EXPECT_EQ(DateMath::changeWheel(QDate(c.year, 1, 31), std::nullopt, 2, std::nullopt),
                  QDate(c.year, 2, c.expectedDay));
    }
    EXPECT_EQ(DateMath::changeWheel(QDate(2026, 3, 31), std::nullopt, 4, std::nullopt), QDate(2026, 4, 30));
    EXPECT_EQ(DateMath::two(5), QStringLiteral("05"));
    EXPECT_EQ(DateMath::two(12), QStringLiteral("12"));
}

TEST(DateRangeStateTest, DatesAreMovedIntoTheOfferedYears)
{
    // The offered years run from 50 before the given year to 49 after it, here 1975 to 2074. 29
    // February 1960 moves to 1975, which has no such day, and so becomes the 28th.
    DateRangeState range(QDate(1960, 2, 29), QDate(2100, 2, 28), 2025);
    EXPECT_EQ(range.begin(), QDate(1975, 2, 28));
    EXPECT_EQ(range.end(), QDate(2074, 2, 28));
    EXPECT_EQ(range.firstDate(), QDate(1975, 1, 1));
    EXPECT_EQ(range.lastDate(), QDate(2074, 12, 31));
}

TEST(DateRangeStateTest, TheEndIsNeverBeforeTheBegin)
{
    DateRangeState range(QDate(2026, 5, 10), QDate(2026, 5, 20), 2026);
    range.setEnd(QDate(2026, 5, 1));
    // The two dates are put in order, not overwritten: with 10 May as begin and 1 May as end, the
    // result runs from 1 to 10 May.
    const auto [begin, end] = range.result();
    EXPECT_EQ(begin, QDate(2026, 5, 1).startOfDay());
    EXPECT_EQ(end, QDate(2026, 5, 10).startOfDay());
    EXPECT_LE(begin, end);
}

TEST(WheelDateStateTest, BoundsAndDayLimits)
{
    const QDateTime first(QDate(1900, 1, 1), QTime(0, 0));
    const QDateTime last(QDate(2099, 12, 31), QTime(23, 59));
    using U = WheelDateState::Unit;

    // A value before the first moment becomes that moment as a whole, so 08:00 is lost as well.
    WheelDateState early(QDateTime(QDate(1899, 12, 31), QTime(8, 0)), first, last);
    EXPECT_EQ(early.value(), first);

    WheelDateState leap(QDateTime(QDate(2024, 1, 31), QTime(10, 5)), first, last);
    // Rows count from zero, so month row 1 is February and day row 27 is the 28th.
    leap.choose(U::month, 1);
    EXPECT_EQ(leap.value(), QDateTime(QDate(2024, 2, 29), QTime(10, 5)));
    WheelDateState plain(QDateTime(QDate(2023, 1, 31), QTime(10, 5)), first, last);
    plain.choose(U::month, 1);
    EXPECT_EQ(plain.value(), QDateTime(QDate(2023, 2, 28), QTime(10, 5)));
    EXPECT_EQ(plain.row(U::day), 27);

    // Seconds are dropped, as the value goes no finer than the minute.
    WheelDateState cut(QDateTime(QDate(2026, 6, 1), QTime(9, 30, 45)), first, last);
    EXPECT_EQ(cut.value(), QDateTime(QDate(2026, 6, 1), QTime(9, 30)));
}

} // namespace
