#pragma once

// The two colours of account figures, read from the theme in force: money and gains in the red
// role, losses in the amber role.

#include <QColor>

class QWidget;

class AccountTones
{
public:
    // The semantic money red, else the theme's error colour.
    static QColor red(const QWidget* context);
    // The semantic warning amber, else the theme's tertiary colour, else its secondary colour.
    static QColor amber(const QWidget* context);
};
