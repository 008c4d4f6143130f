// The rows of the journal and expense filters: the title over the value, the icon at the end, one
// element for screen readers that reads a date in words, the keyboard taps it, and each end of the
// period is picked into the answer.

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/utils/a11y_format.h"
#include "features/account/input_account_page.h"
#include "features/common/filter_page_kit.h"
#include "features/expense/shop_money_out_filter_page.h"
#include "nav_harness.h"

#include <QAbstractButton>
#include <QCalendarWidget>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// Describes one filter page, so that the same tests run on pages with different classes and result
// types: how to build it, how its rows are named and how to read its answer.
struct FilterCase
{
    const char* label;
    std::function<AppPage*()> make;
    // Joined with "begin" or "end" to give a row's object name, for example
    // input-account-filter-begin.
    QString prefix;
    // The period the filter answers with.
    std::function<std::pair<QDateTime, QDateTime>(AppPage*)> range;
};

class FilterValueRowTest : public ::testing::TestWithParam<FilterCase>
{
protected:
    NavHarness nav{QSize(700, 800)};
};

// Null when no child has that name or when it is not a FilterValueRow, so callers check the result
// before using it.
FilterValueRow* rowOf(QWidget* page, const QString& name)
{
    return page->findChild<FilterValueRow*>(name);
}

TEST_P(FilterValueRowTest, DatesReadInWordsBelowTheirTitleAndTheKeyboardOpensTheSheet)
{
    nav.setRoot(u"Home"_s);
    AppPage* page = GetParam().make();
    AppNavigator::push(page);
    NavHarness::settle();
    FilterValueRow* begin = rowOf(page, GetParam().prefix + u"begin"_s);
    ASSERT_NE(begin, nullptr);
    const QDate today = QDate::currentDate();

    // The title stands over the value, the icon after both.
    const QRect title = begin->titleView()->geometry();
    const QRect value = begin->valueView()->geometry();
    const auto* icon = begin->findChild<QLabel*>(u"filterValueRowIcon"_s);
    ASSERT_NE(icon, nullptr);
    // QRect::bottom() is top + height - 1, so a title at 0 with height 20 has its bottom at 19,
    // and a value starting at 19 or lower on the page passes.
    EXPECT_GE(value.top(), title.bottom()) << "the value below the title";
    EXPECT_GT(icon->geometry().left(), qMax(title.right(), value.right())) << "the icon at the end";
    EXPECT_FALSE(icon->pixmap().isNull());

    // Nothing has been picked yet, so the period starts out at today.
    EXPECT_EQ(begin->value(), today.toString(u"yyyy-MM-dd"_s));
    EXPECT_EQ(begin->accessibleName(),
              begin->titleView()->text() + u" "_s + A11yFormat::date(today.startOfDay(), L10n::current()));
    EXPECT_FALSE(begin->accessibleName().contains(today.toString(u"yyyy-MM-dd"_s))) << "read in words";

    begin->setFocus();
    QTest::keyClick(begin, Qt::Key_Space);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return nav.window->findChild<QCalendarWidget*>(u"dateSheetCalendar"_s) != nullptr; }, 5000));
    auto* calendar = nav.window->findChild<QCalendarWidget*>(u"dateSheetCalendar"_s);
    calendar->setSelectedDate(today.addDays(-3));
    // Selecting a date only moves the calendar's selection. activated is the signal Qt sends for a
    // double click or Enter on a day; emitting it here picks the day without the sheet's confirm
    // button.
    emit calendar->activated(today.addDays(-3));
    ASSERT_TRUE(QTest::qWaitFor([&] { return begin->value() == today.addDays(-3).toString(u"yyyy-MM-dd"_s); }, 5000));
    EXPECT_EQ(begin->accessibleName(),
              begin->titleView()->text() + u" "_s + A11yFormat::date(today.addDays(-3).startOfDay(), L10n::current()));
}

// Each end of the period goes into the answer and its own row only.
TEST_P(FilterValueRowTest, EachPickedEndGoesIntoTheAnswerAndItsOwnRow)
{
    nav.setRoot(u"Home"_s);
    AppPage* page = GetParam().make();
    AppNavigator::push(page);
    NavHarness::settle();
    const QDate today = QDate::currentDate();
    // The assertions inside leave only this lambda when they fail. The test then goes on, and the
    // checks on the answer fail as well.
    const auto pick = [&](const QString& end, const QDate& day) {
        FilterValueRow* row = rowOf(page, GetParam().prefix + end);
        ASSERT_NE(row, nullptr);
        QTest::mouseClick(row, Qt::LeftButton);
        QCalendarWidget* calendar = nullptr;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return (calendar = nav.window->findChild<QCalendarWidget*>(u"dateSheetCalendar"_s)) != nullptr; },
            5000));
        calendar->setSelectedDate(day);
        QTest::mouseClick(nav.window->findChild<QAbstractButton*>(u"dateSheetConfirm"_s), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return row->value() == day.toString(u"yyyy-MM-dd"_s); }, 5000));
    };
    // The two days differ from each other and from today, so swapped ends or an end that was not
    // stored would show.
    pick(u"begin"_s, today.addDays(-5));
    pick(u"end"_s, today.addDays(-2));
    // The answer is read from the page while it is still open; nothing is confirmed or popped.
    const auto [begin, end] = GetParam().range(page);
    EXPECT_EQ(begin.date(), today.addDays(-5));
    EXPECT_EQ(end.date(), today.addDays(-2));
    // Read again after the end was picked, to show that the second pick did not overwrite the
    // first row.
    EXPECT_EQ(rowOf(page, GetParam().prefix + u"begin"_s)->value(), today.addDays(-5).toString(u"yyyy-MM-dd"_s));
}

// The labels become part of the test names, so each has to be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(
    Filters, FilterValueRowTest,
    ::testing::Values(FilterCase{"journal", [] { return static_cast<AppPage*>(new InputAccountFilterPage); },
                                 u"input-account-filter-"_s,
                                 [](AppPage* page) {
                                     // The cast is valid because the same case's make function
                                     // built an InputAccountFilterPage; the two functions have to
                                     // be changed together.
                                     const auto r = static_cast<InputAccountFilterPage*>(page)->result();
                                     return std::pair{r.beginDate, r.endDate};
                                 }},
                      FilterCase{"expenses", [] { return static_cast<AppPage*>(new ShopMoneyOutFilterPage); },
                                 u"shop-money-out-filter-"_s,
                                 [](AppPage* page) {
                                     const auto r = static_cast<ShopMoneyOutFilterPage*>(page)->result();
                                     return std::pair{r.beginDate, r.endDate};
                                 }}),
    [](const ::testing::TestParamInfo<FilterCase>& info) { return std::string(info.param.label); });

} // namespace
