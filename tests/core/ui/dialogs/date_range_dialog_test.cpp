// The range dialog's two calendars show all seven days in every language, on the smallest window
// and on a 1366 × 768 screen: side by side only where both fit, else one above the other.

#include "core/l10n/qt_translations.h"
#include "core/ui/dialogs/date_pickers.h"
#include "core/ui/nav/route_view.h"
#include "support/language_scope.h"
#include "support/look_scope.h"
#include "support/nav_harness.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QItemSelectionModel>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct Case
{
    const char* name;
    S::Kind kind;
    Locale locale;
    QSize window;
};

class DateRangeDialogTest : public ::testing::TestWithParam<Case>
{
protected:
    void TearDown() override { QtTranslations::apply(Locale::simplifiedChinese()); }
};

TEST_P(DateRangeDialogTest, NoCalendarIsCutOff)
{
    const Case& c = GetParam();
    LanguageScope language(c.kind);
    QtTranslations::apply(c.locale);
    NavHarness nav(c.window);
    nav.setRoot(u"StatementPage"_s);
    auto task = showDateRangeDialog(nullptr, QDate(2026, 5, 1), QDate(2026, 5, 31));
    NavHarness::settle();
    auto* view = qobject_cast<RouteView*>(nav.navigator->top()->view());
    ASSERT_NE(view, nullptr);
    QWidget* frame = view->frameWidget();
    EXPECT_TRUE(view->rect().contains(frame->geometry()));
    const QList<QCalendarWidget*> calendars = frame->findChildren<QCalendarWidget*>();
    ASSERT_EQ(calendars.size(), 2);
    for (QCalendarWidget* calendar : calendars) {
        SCOPED_TRACE(calendar->objectName().toStdString());
        const QRect inFrame(calendar->mapTo(frame, QPoint(0, 0)), calendar->size());
        EXPECT_TRUE(frame->rect().contains(inFrame))
            << "calendar at " << inFrame.x() << "," << inFrame.y() << " " << inFrame.width() << "x" << inFrame.height()
            << " in a frame of " << frame->width() << "x" << frame->height();
        EXPECT_GE(calendar->width(), calendar->sizeHint().width());
    }
    nav.navigator->pop();
    EXPECT_FALSE(QCoro::waitFor(task).has_value());
}

// The window was made before the language was chosen, so it keeps the locale of the start (the C
// locale begins its weeks on Monday, the chosen ones on Sunday); the marked cell of each calendar
// is still the chosen day.
TEST_P(DateRangeDialogTest, TheMarkedCellIsTheChosenDay)
{
    const Case& c = GetParam();
    LanguageScope language(c.kind);
    QLocale::setDefault(QLocale::c());
    NavHarness nav(c.window);
    nav.setRoot(u"StatementPage"_s);
    QtTranslations::apply(c.locale);
    auto range = showDateRangeDialog(nullptr, QDate(2026, 12, 17), QDate(2026, 12, 24));
    NavHarness::settle();
    for (QCalendarWidget* calendar : nav.window->findChildren<QCalendarWidget*>()) {
        SCOPED_TRACE(calendar->objectName().toStdString());
        auto* days = calendar->findChild<QAbstractItemView*>();
        ASSERT_NE(days, nullptr);
        const QModelIndexList marked = days->selectionModel()->selectedIndexes();
        ASSERT_EQ(marked.size(), 1);
        EXPECT_EQ(marked.first().data().toInt(), calendar->selectedDate().day());
    }
    nav.navigator->pop();
    EXPECT_FALSE(QCoro::waitFor(range).has_value());

    auto sheet = showDateSheet(nullptr, QDateTime(QDate(2026, 12, 17), QTime(9, 0)));
    NavHarness::settle();
    auto* calendar = nav.window->findChild<QCalendarWidget*>(u"dateSheetCalendar"_s);
    if (calendar) { // the classic look shows wheels instead
        auto* days = calendar->findChild<QAbstractItemView*>();
        ASSERT_NE(days, nullptr);
        const QModelIndexList marked = days->selectionModel()->selectedIndexes();
        ASSERT_EQ(marked.size(), 1);
        EXPECT_EQ(marked.first().data().toInt(), 17);
    }
    nav.navigator->pop();
    EXPECT_FALSE(QCoro::waitFor(sheet).has_value());
}

// A calendar opens on its day grid, with the chosen day marked: the arrows walk the days from
// there and Enter takes one, without first hunting for the focus.
TEST(DateSheetKeyboard, TheCalendarsOpenOnTheirDayGrid)
{
    LanguageScope language(S::Kind::Zh);
    LookScope look(UiStyle::modern);
    NavHarness nav(QSize(1366, 738));
    nav.setRoot(u"StatementPage"_s);

    auto sheet = showDateSheet(nullptr, QDateTime(QDate(2026, 12, 17), QTime(9, 0)));
    NavHarness::settle();
    auto* calendar = nav.window->findChild<QCalendarWidget*>(u"dateSheetCalendar"_s);
    ASSERT_NE(calendar, nullptr);
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    EXPECT_EQ(focused, calendar->findChild<QAbstractItemView*>());
    QTest::keyClick(focused, Qt::Key_Right);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    const std::optional<QDateTime> picked = QCoro::waitFor(sheet);
    ASSERT_TRUE(picked.has_value());
    EXPECT_EQ(picked->date(), QDate(2026, 12, 18));

    auto range = showDateRangeDialog(nullptr, QDate(2026, 12, 1), QDate(2026, 12, 24));
    NavHarness::settle();
    const QList<QCalendarWidget*> calendars = nav.window->findChildren<QCalendarWidget*>();
    ASSERT_FALSE(calendars.isEmpty());
    focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    EXPECT_TRUE(qobject_cast<QAbstractItemView*>(focused) && qobject_cast<QCalendarWidget*>(focused->parentWidget()))
        << focused->metaObject()->className();
    nav.navigator->pop();
    EXPECT_FALSE(QCoro::waitFor(range).has_value());
}

INSTANTIATE_TEST_SUITE_P(
    LanguagesAndWindows, DateRangeDialogTest,
    ::testing::Values(Case{"zhScreen", S::Kind::Zh, Locale::simplifiedChinese(), QSize(1366, 738)},
                      Case{"zhHantScreen", S::Kind::ZhHant, Locale::traditionalChinese(), QSize(1366, 738)},
                      Case{"enScreen", S::Kind::En, Locale::english(), QSize(1366, 738)},
                      Case{"zhSmallest", S::Kind::Zh, Locale::simplifiedChinese(), QSize(960, 640)},
                      Case{"enSmallest", S::Kind::En, Locale::english(), QSize(960, 640)}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

} // namespace
