#pragma once

#include <QToolButton>

// An outlined bin in the theme's colours, read at paint time; the tip names what it deletes.
class PosBinButton : public QToolButton
{
public:
    explicit PosBinButton(const QString& tip, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
