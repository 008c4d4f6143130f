#pragma once

#include <QString>
#include <QWidget>

// A page that the navigator can show. Its route name is fixed per page type: the presence page
// name and AppNavigator::popTo match on it, so it must not change when classes are renamed.
class AppPage : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;
    virtual QString routeName() const = 0;
};
