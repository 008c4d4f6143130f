#pragma once

#include "features/shell/main_tab.h"

#include <QList>
#include <QWidget>

class QBoxLayout;
class TabDestination;

// Which navigation the shell shows, by UI style and window width class.
enum class ShellNavKind { classicBar, modernBar, rail, sidebar };
ShellNavKind shellNavKindFor(bool classicUi, int windowClass);

// The rail (medium and expanded windows) and the two bottom bars: one destination per visible
// tab; a tap reports the index into the visible items.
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
