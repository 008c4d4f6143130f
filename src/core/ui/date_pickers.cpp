/*
 * Holds the date arithmetic and state behind the pickers and shows a dialog that asks for two
 * dates. The dialog keeps one DateRangeState, shared by both calendars' handlers and the confirm
 * button: a selection writes into it, and confirming pops its ordered pair as the result.
 * WheelDateState keeps row indexes for five units beside the date-time they stand for; choose()
 * updates both and value() reads the latter.
 */
#include "core/ui/date_pickers.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/ui/dialogs.h"
#include "core/ui/navigator.h"

#include <QCalendarWidget>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

// The month is clamped to 1..12, so 0 counts as January and 13 as December. February gives 28 for
// 1900 and 29 for 2000 and 2024.
int DateMath::daysInMonth(int year, int month)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[std::clamp(month, 1, 12) - 1];
}

QString DateMath::two(int n) { return QString::number(n).rightJustified(2, u'0'); }

// An absent part keeps the shown one. From 31 January 2024, asking for month 2 gives min(31, 29),
// so 29 February.
QDate DateMath::changeWheel(const QDate& shown, std::optional<int> year, std::optional<int> month,
                            std::optional<int> day)
{
    const int y = year.value_or(shown.year());
    const int m = month.value_or(shown.month());
    const int d = std::min(day.value_or(shown.day()), daysInMonth(y, m));
    return QDate(y, m, d);
}

DateRangeState::DateRangeState(const QDate& begin, const QDate& end, int currentYear)
    : begin_(normalise(begin, currentYear)), end_(normalise(end, currentYear)), currentYear_(currentYear)
{
}

// The day is limited again after the year moves: with current year 2024, 29 February 2080 becomes
// year 2073 and so 28 February.
QDate DateRangeState::normalise(const QDate& d, int currentYear)
{
    const int year = std::clamp(d.year(), currentYear - 50, currentYear + 49);
    return QDate(year, d.month(), std::min(d.day(), DateMath::daysInMonth(year, d.month())));
}

std::pair<QDateTime, QDateTime> DateRangeState::result() const
{
    // Swaps a reversed choice: begin 9 May with end 3 May yields 3 to 9 May, each at its start of
    // day.
    const QDate a = std::min(begin_, end_);
    const QDate b = std::max(begin_, end_);
    return {a.startOfDay(), b.startOfDay()};
}

WheelDateState::WheelDateState(const QDateTime& initial, const QDateTime& first, const QDateTime& last)
    : first_(first), last_(last)
{
    const QDateTime d = initial < first ? first : initial;
    scrollTo_ = d;
    setFrom(d);
}

// Sets only the row indexes; scrollTo_ is the caller's to set to the same moment.
void WheelDateState::setFrom(const QDateTime& d)
{
    yearIndex_ = std::clamp(d.date().year() - 1900, 0, 199);
    monthIndex_ = d.date().month() - 1;
    dayIndex_ = d.date().day() - 1;
    hour_ = d.time().hour();
    minute_ = d.time().minute();
}

int WheelDateState::rows(Unit unit) const
{
    switch (unit) {
    case Unit::year: return 200;
    case Unit::month: return 12;
    case Unit::day: return DateMath::daysInMonth(1900 + yearIndex_, monthIndex_ + 1);
    case Unit::hour: return 24;
    case Unit::minute: return 60;
    }
    return 0;
}

int WheelDateState::row(Unit unit) const
{
    int r = 0;
    switch (unit) {
    case Unit::year: r = yearIndex_; break;
    case Unit::month: r = monthIndex_; break;
    case Unit::day: r = dayIndex_; break;
    case Unit::hour: r = hour_; break;
    case Unit::minute: r = minute_; break;
    }
    return std::clamp(r, 0, rows(unit) - 1);
}

void WheelDateState::choose(Unit unit, int row)
{
    switch (unit) {
    case Unit::year: yearIndex_ = row; break;
    case Unit::month: monthIndex_ = row; break;
    case Unit::day: dayIndex_ = row; break;
    case Unit::hour: hour_ = row; break;
    case Unit::minute: minute_ = row; break;
    }
    // The day is trimmed before the QDate is built, since 31 April would be invalid. The trim
    // lasts: 31 March, then April, then May leaves the 30th.
    const int days = DateMath::daysInMonth(1900 + yearIndex_, monthIndex_ + 1);
    dayIndex_ = std::min(dayIndex_, days - 1);
    const QDateTime c(QDate(1900 + yearIndex_, monthIndex_ + 1, dayIndex_ + 1), QTime(hour_, minute_));
    // Out of bounds, all five rows jump to the bound, not just the one chosen.
    if (c < first_) {
        setFrom(first_);
        scrollTo_ = first_;
    } else if (c > last_) {
        setFrom(last_);
        scrollTo_ = last_;
    } else {
        scrollTo_ = c;
    }
}

QDateTime WheelDateState::value() const
{
    // scrollTo_ may carry seconds from the bounds or the opening value; 14:30:45 comes back as
    // 14:30.
    return QDateTime(scrollTo_.date(), QTime(scrollTo_.time().hour(), scrollTo_.time().minute()));
}

QCoro::Task<std::optional<std::pair<QDateTime, QDateTime>>> showDateRangeDialog(QWidget* context, const QDate& begin,
                                                                                 const QDate& end)
{
    Q_UNUSED(context);
    Navigator* root = AppNavigator::state();
    if (!root)
        co_return std::nullopt;
    // The handlers hold copies of this pointer, so the state lives as long as their connections.
    // begin and end are references and are read only here, before the co_await.
    auto state = std::make_shared<DateRangeState>(begin, end, QDate::currentDate().year());
    auto* content = new QFrame;
    content->setObjectName(u"DateRangeDialog"_s);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 24, 24, 16);
    auto* grid = new QGridLayout;
    const bool sideBySide = root->width() >= 840;
    auto picker = [&](const QString& title, const QDate& date, int index, auto setter) {
        auto* heading = new QLabel(title);
        auto* calendar = new QCalendarWidget;
        calendar->setObjectName(index == 0 ? u"rangeBegin"_s : u"rangeEnd"_s);
        calendar->setDateRange(state->firstDate(), state->lastDate());
        calendar->setSelectedDate(date);
        QObject::connect(calendar, &QCalendarWidget::selectionChanged, calendar,
                         [state, calendar, setter] { ((*state).*setter)(calendar->selectedDate()); });
        // Stacked, the second picker takes rows 2 and 3 under the first one's 0 and 1; side by
        // side, both use rows 0 and 1.
        const int r = sideBySide ? 0 : index * 2;
        const int c = sideBySide ? index : 0;
        grid->addWidget(heading, r, c);
        grid->addWidget(calendar, r + 1, c);
    };
    picker(L10n::text(u"起始日期"_s, u"開始日期"_s, u"Start date"_s), state->begin(), 0, &DateRangeState::setBegin);
    picker(L10n::text(u"截止日期"_s, u"結束日期"_s, u"End date"_s), state->end(), 1, &DateRangeState::setEnd);
    column->addLayout(grid);
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    auto* cancel = new QPushButton(L10n::text(u"取消"_s, u"取消"_s, u"Cancel"_s));
    cancel->setObjectName(u"rangeCancel"_s);
    auto* ok = new QPushButton(L10n::text(u"确定"_s, u"確定"_s, u"Confirm"_s));
    ok->setObjectName(u"rangeConfirm"_s);
    actions->addWidget(cancel);
    actions->addWidget(ok);
    column->addLayout(actions);
    QObject::connect(cancel, &QPushButton::clicked, content, [content] {
        if (Navigator* n = Navigator::of(content))
            n->pop();
    });
    QObject::connect(ok, &QPushButton::clicked, content, [content, state] {
        if (Navigator* n = Navigator::of(content))
            n->pop(QVariant::fromValue(QList<QDateTime>{state->result().first, state->result().second}));
    });
    const PageResultValue result = co_await Dialogs::showDialog(content, false, u"DateRangeDialog"_s);
    // Cancel pops without a value, which arrives here as an invalid result.
    if (!result.isValid())
        co_return std::nullopt;
    const auto pair = result.value<QList<QDateTime>>();
    co_return std::make_pair(pair.value(0), pair.value(1));
}
