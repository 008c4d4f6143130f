#pragma once

#include "features/shell/main_tab.h"

#include <QList>
#include <QWidget>

class QBoxLayout;
class QScrollArea;
class TabDestination;

// Widths of the side navigation: the rail, and the sidebar it extends into.
namespace ShellRail {
inline constexpr int kWidth = 80;
inline constexpr int kExtendedWidth = 240;
// The width at an extension between 0 (the rail) and 1 (the sidebar).
inline int widthAt(double extension)
{
    return int(kWidth + (kExtendedWidth - kWidth) * extension + 0.5);
}
} // namespace ShellRail

// Keeps the vertical scroll bar's strip out of the rows of the sidebar: they are as wide
// with the bar as without it, so nothing shifts when it comes and the bar never covers them.
// Follows the bar from then on; call fitScrollBarStrip again after replacing the area's widget.
void reserveScrollBarStrip(QScrollArea* area);
void fitScrollBarStrip(QScrollArea* area);

// Which navigation the shell shows, by UI style and window width class.
enum class ShellNavKind { classicBar, modernBar, rail, sidebar };
ShellNavKind shellNavKindFor(bool classicUi, int windowClass);

// The rail (medium and expanded windows) and the two bottom bars: one destination per visible
// tab; a tap reports the index into the visible items. The bottom bars end with the Me button,
// which asks for the account sheet.
class ShellBar : public QWidget
{
    Q_OBJECT
public:
    ShellBar(ShellNavKind kind, const QList<MainTabItem>& items, int selectedIndex, QWidget* parent = nullptr);

    ShellNavKind kind() const { return kind_; }
    void setSelectedIndex(int index);
    int selectedIndex() const { return selected_; }
    void retranslate();

signals:
    void selected(int index);

protected:
    void paintEvent(QPaintEvent*) override;
    void changeEvent(QEvent* event) override;

private:
    ShellNavKind kind_;
    QList<MainTabItem> items_;
    QList<TabDestination*> destinations_;
    int selected_;
};
