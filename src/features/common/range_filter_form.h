#pragma once

// The body of a custom filter that asks for a period and two choices under it (a shop, an
// account, an item …): one card of rows and the confirm bar, framed by the filter kit. It holds
// the period, which starts from today every time the filter opens.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class FilterValueRow;
class QWidget;

class RangeFilterForm
{
public:
    // A row below the period: its title, what it shows at first, the pick its tap starts.
    struct Choice
    {
        QString title;
        QString value;
        std::function<QCoro::Task<void>()> pick;
        QString name;
    };
    struct Spec
    {
        QString datesName; // the date rows are named datesName + "-begin" / "-end"
        Choice first;
        Choice second;
        std::function<void()> confirm;
        QString confirmName;
    };

    RangeFilterForm();
    RangeFilterForm(const RangeFilterForm&) = delete;
    RangeFilterForm& operator=(const RangeFilterForm&) = delete;

    // Builds the body on `page`, which owns the form; the rows are in Tab order, the period first.
    void mount(QWidget* page, Spec spec);
    QDateTime begin() const { return begin_; }
    QDateTime end() const { return end_; }
    FilterValueRow* first() const { return first_; }
    FilterValueRow* second() const { return second_; }

    // Lets the user choose a payment method but the `hidden` ones and shows its name in `row`.
    // Its ID; none when the picker was left without a choice or the page has gone.
    static QCoro::Task<std::optional<QString>> pickPayType(QWidget* page, QStringList hidden, FilterValueRow* row);

private:
    QCoro::Task<void> pickDate(QWidget* page, bool start);

    QDateTime begin_;
    QDateTime end_;
    FilterValueRow* beginRow_ = nullptr;
    FilterValueRow* endRow_ = nullptr;
    FilterValueRow* first_ = nullptr;
    FilterValueRow* second_ = nullptr;
};
