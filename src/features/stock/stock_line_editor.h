#pragma once

// The frame every goods line editor of the stock bills shares: its cards in one scrolling column
// at most 720 wide under the title, with the editor's own Confirm bar at the bottom.

#include <QList>
#include <QString>

class QWidget;

class StockLineEditor
{
public:
    static constexpr int kMaxWidth = 720;

    static void compose(QWidget* page, const QString& title, const QList<QWidget*>& cards, QWidget* bottomBar);
};
