#pragma once

#include <QObject>

class QWidget;

// Tells the form rows under a section or card that their parent draws the dividers between them.
class FormRowDividerScope : public QObject
{
    Q_OBJECT
public:
    static FormRowDividerScope& instance();
    // Makes `scope` the nearest scope of its subtree with the value.
    static void set(QWidget* scope, bool parentOwnsDividers);
    static void clear(QWidget* scope);
    // The value of the nearest scope above or at the widget; false outside any scope.
    static bool parentOwnsDividersOf(const QWidget* widget);

signals:
    // Rows under `scope` re-read their value.
    void changed(QWidget* scope);

private:
    FormRowDividerScope() = default;
};
