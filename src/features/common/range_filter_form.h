#pragma once

// The body of a custom filter that asks for a period and two choices under it (a shop, an
// account, an item …): one card of rows and the confirm bar, framed by the filter kit.

#include "core/ui/theme/ui_glyphs.h"

#include <QDateTime>
#include <QString>
#include <functional>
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
        QDateTime begin;
        QDateTime end;
        std::function<QCoro::Task<void>(bool start)> pickDate;
        QString datesName; // the date rows are named datesName + "-begin" / "-end"
        Choice first;
        Choice second;
        std::function<void()> confirm;
        QString confirmName;
    };
    struct Rows
    {
        FilterValueRow* begin = nullptr;
        FilterValueRow* end = nullptr;
        FilterValueRow* first = nullptr;
        FilterValueRow* second = nullptr;
    };
    // Builds the body on `page`; the rows are in Tab order, the period first.
    static Rows mount(QWidget* page, Spec spec);
};
