#pragma once

#include <QDate>
#include <QDateTime>
#include <optional>
#include <qcoro/qcorotask.h>
#include <utility>

class QWidget;

// Calendar arithmetic shared by the date pickers.
class DateMath
{
public:
    static int daysInMonth(int year, int month);
    // The number padded to two digits with "0".
    static QString two(int n);
    // The classic date wheel: a wheel asks for a year, month or day; the day is limited to the
    // resulting month.
    static QDate changeWheel(const QDate& shown, std::optional<int> year, std::optional<int> month,
                             std::optional<int> day);
};

// The begin and end of the range dialog, normalised into the years currentYear - 50 .. + 49.
class DateRangeState
{
public:
    DateRangeState(const QDate& begin, const QDate& end, int currentYear);
    static QDate normalise(const QDate& d, int currentYear);
    QDate begin() const { return begin_; }
    QDate end() const { return end_; }
    void setBegin(const QDate& d) { begin_ = d; }
    void setEnd(const QDate& d) { end_ = d; }
    QDate firstDate() const { return QDate(currentYear_ - 50, 1, 1); }
    QDate lastDate() const { return QDate(currentYear_ + 49, 12, 31); }
    // The pair returned on confirm; an end picked before the begin is returned as the begin of
    // the pair, so the range is never reversed.
    std::pair<QDateTime, QDateTime> result() const;

private:
    QDate begin_, end_;
    int currentYear_;
};

// The five-unit wheel date-time picker's state, kept within first .. last.
class WheelDateState
{
public:
    enum class Unit { year, month, day, hour, minute };
    WheelDateState(const QDateTime& initial, const QDateTime& first, const QDateTime& last);
    int rows(Unit unit) const;
    int row(Unit unit) const;
    void choose(Unit unit, int row);
    // The value returned by Done, cut to the minute.
    QDateTime value() const;

private:
    void setFrom(const QDateTime& d);
    QDateTime first_, last_, scrollTo_;
    int yearIndex_ = 0, monthIndex_ = 0, dayIndex_ = 0, hour_ = 0, minute_ = 0;
};

// Asks for a begin and an end date in one dialog on the root navigator.
QCoro::Task<std::optional<std::pair<QDateTime, QDateTime>>> showDateRangeDialog(QWidget* context, const QDate& begin,
                                                                                 const QDate& end);
