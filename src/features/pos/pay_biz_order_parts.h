#pragma once

// What the payment recovery page's files share: the filter and action texts, the two button
// looks, and the repaint-on-hover and restyle-on-theme-change bases of its painted widgets.

#include "core/ui/theme/theme_manager.h"

#include <QEvent>
#include <QString>

class QEnterEvent;
class QPushButton;

namespace PayBizOrderParts {

QString searchText();
QString merchantLabel();
QString fromLabel();
QString toLabel();
QString payStatusLabel();
QString syncStatusLabel();
QString queryText();
QString syncText();

// The page's two button looks: the leading action filled, the other outlined.
QPushButton* filledButton(const QString& text, const QString& name);
QPushButton* outlinedButton(const QString& text, const QString& name);

// Repaints on entering and leaving: the hover look is painted from underMouse().
template <class Base> class HoverRepaint : public Base
{
public:
    using Base::Base;

protected:
    void enterEvent(QEnterEvent* e) override
    {
        this->update();
        Base::enterEvent(e);
    }
    void leaveEvent(QEvent* e) override
    {
        this->update();
        Base::leaveEvent(e);
    }
};

// Restyles itself through applyTheme() when the theme changes.
template <class Base = QWidget> class Themed : public Base
{
public:
    using Base::Base;

protected:
    virtual void applyTheme() = 0;
    bool event(QEvent* e) override
    {
        if (isThemeChange(e))
            applyTheme();
        return Base::event(e);
    }
};
using ThemedWidget = Themed<>;

} // namespace PayBizOrderParts
