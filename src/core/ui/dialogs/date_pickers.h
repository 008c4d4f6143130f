#pragma once

#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QFrame>
#include <QPointer>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>
#include <utility>

class QWidget;
class QComboBox;
class QLabel;
class QPushButton;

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
// The same within the days from `first` to `last`.
QCoro::Task<std::optional<std::pair<QDateTime, QDateTime>>>
showDateRangeDialog(QWidget* context, const QDate& begin, const QDate& end, QDate first, QDate last);

// One labelled wheel of numbered rows. Reports a row only when the user settles on a row other
// than the one it was built with; given a new row, it follows after the frame without reporting.
class ClassicNumberWheel : public QWidget
{
    Q_OBJECT
public:
    struct Options
    {
        QString label;
        int initialItem = 0;
        int itemCount = 0;
        std::function<QString(int)> labelBuilder;
        std::function<void(int)> onSelected;
        std::optional<QColor> color;
    };
    explicit ClassicNumberWheel(Options options, QWidget* parent = nullptr);
    // The owner's rebuild with a new row and count.
    void rebuild(int initialItem, int itemCount);

    int initialItem() const { return options_.initialItem; }
    int itemCount() const { return options_.itemCount; }
    // The row under the selector.
    int selectedRow() const { return selected_; }
    // Moves the selector as the user would and settles there.
    void settleOn(int row);
    static int rowHeight() { return 40; }
    static constexpr int kWheelHeight = 180;

protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QRect wheelRect() const;
    Options options_;
    QLabel* heading_ = nullptr;
    int selected_ = 0;
    double dragOffset_ = 0;
    std::optional<double> dragStart_;
};

// Year, month and day wheels side by side; a change clamps the day to the month.
class ClassicDateWheel : public QWidget
{
    Q_OBJECT
public:
    ClassicDateWheel(const QDate& date, int firstYear, int lastYear, std::function<void(const QDate&)> onChanged,
                     QWidget* parent = nullptr);
    void setDate(const QDate& date);
    QDate date() const { return date_; }
    ClassicNumberWheel* wheel(int index) const { return wheels_[index]; } // 0 year, 1 month, 2 day

private:
    void change(std::optional<int> year, std::optional<int> month, std::optional<int> day);
    QDate date_;
    int firstYear_, lastYear_;
    std::function<void(const QDate&)> onChanged_;
    ClassicNumberWheel* wheels_[3] = {};
};

// The wheel date-time picker: five wheels (classic) or five drop-down fields (modern) and Done.
class WheelDatePicker : public QFrame
{
    Q_OBJECT
public:
    enum class Style { ymdhm };
    using Unit = WheelDateState::Unit;
    WheelDatePicker(Style style, const QDateTime& initial, const QDateTime& first, const QDateTime& last,
                    std::optional<QColor> accentColor, std::optional<QColor> buttonColor, bool classic,
                    QWidget* parent = nullptr);

    static QString unitName(Unit unit);
    static QString rowText(Unit unit, int row);
    static int fieldWidth(Unit unit);
    const WheelDateState& state() const { return state_; }
    void choose(Unit unit, int row);
    QPushButton* doneButton() const { return done_; }
    QComboBox* field(Unit unit) const;
    ClassicNumberWheel* wheel(Unit unit) const;

private:
    void refresh();
    WheelDateState state_;
    QList<Unit> units_;
    bool classic_;
    QList<ClassicNumberWheel*> wheels_;
    QList<QComboBox*> fields_;
    QPushButton* done_ = nullptr;
};

// The one rule of a begin-to-end range of days: the end is not before the begin.
class DateRangeCheck
{
public:
    static bool isReversed(const QDate& begin, const QDate& end)
    {
        return begin.isValid() && end.isValid() && end < begin;
    }
    static QString message();
};

// One end of a begin-to-end range, asked on the date sheet. A day that would put the end before the
// begin is refused and said, and none is returned, so no page keeps or sends a reversed range.
QCoro::Task<std::optional<QDateTime>> showRangeDateSheet(QWidget* context, bool begin,
                                                         std::optional<QDateTime> beginValue,
                                                         std::optional<QDateTime> endValue);

// The same for a page that holds the range: the picked end is written into `beginValue` or
// `endValue` while `page` stands. Returns that pick; none when refused, cancelled or the page has gone.
QCoro::Task<std::optional<QDateTime>> pickRangeEnd(QWidget* page, bool begin, QDateTime& beginValue,
                                                   QDateTime& endValue);
// The same for a range whose ends may be unset.
QCoro::Task<std::optional<QDateTime>> pickRangeEnd(QWidget* page, bool begin, std::optional<QDateTime>& beginValue,
                                                   std::optional<QDateTime>& endValue);

// One date. Returns the chosen day with the initial value's time of day, or none when cancelled.
QCoro::Task<std::optional<QDateTime>> showDateSheet(QWidget* context, std::optional<QDateTime> initial = std::nullopt);
// A date and a time to the minute between 1900 and 2099, or none when dismissed.
QCoro::Task<std::optional<QDateTime>> showWheelDateTimePicker(QWidget* context, std::optional<QColor> buttonColor,
                                                              const QDateTime& initial,
                                                              std::optional<QColor> accentColor);
