#pragma once

// The card margin that a list or grid asks of the cards inside it; cards outside any scope keep
// their own. A dashboard scope gives a vertical margin above and below and none at the sides.

#include <QMargins>
#include <optional>

class QWidget;

class DashboardCardScope
{
public:
    // Every card below the widget takes this margin.
    static void set(QWidget* scope, QMargins margin);
    // The dashboard's form: `verticalMargin` above and below, none at the sides.
    static void setVerticalMargin(QWidget* scope, int verticalMargin);
    // A plain host around `child` that is such a scope.
    static QWidget* wrap(QWidget* child, int verticalMargin);
    // The margin of the nearest scope around the widget, or none.
    static std::optional<QMargins> of(const QWidget* widget);
};
