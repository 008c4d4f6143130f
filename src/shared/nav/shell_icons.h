#pragma once

#include <QColor>
#include <QPixmap>
#include <QWidget>

// The line icons of the shell's bars, sidebar and footer, drawn in one colour.
enum class ShellIcon {
    store,
    dashboard,
    headset,
    inventory,
    barChart,
    person,
    campaign,
    settings,
    business,
    palette,
    translate,
    logout,
    chevronRight,
    expandMore,
    hourglass
};

class ShellIcons
{
public:
    // filled: the selected form (solid); otherwise the outlined form.
    static QPixmap pixmap(ShellIcon icon, bool filled, const QColor& color, int size, qreal dpr = 1);
    static QByteArray svg(ShellIcon icon, bool filled, const QColor& color);
};

// A fixed-size icon that can change its glyph, form and colour.
class ShellIconView : public QWidget
{
    Q_OBJECT
public:
    ShellIconView(ShellIcon icon, int size, QWidget* parent = nullptr);
    void set(ShellIcon icon, bool filled, const QColor& color);
    void setColor(const QColor& color);
    QSize sizeHint() const override { return {size_, size_}; }
    ShellIcon icon() const { return icon_; }
    bool filled() const { return filled_; }
    QColor color() const { return color_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    ShellIcon icon_;
    int size_;
    bool filled_ = false;
    QColor color_;
};
