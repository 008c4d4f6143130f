#pragma once

#include <QPointer>
#include <QWidget>

#include <utility>

// A stateless split: side by side on expanded and large windows at least minWidth wide, with
// flex shares from the leading fraction, or a fixed trailing width; stacked otherwise.
class TwoPane : public QWidget
{
    Q_OBJECT
public:
    struct Options
    {
        double leadingFraction = 0.5;
        double minWidth = 0;
        // Beside: the trailing pane this wide and the leading one the rest; 0 shares by the fraction.
        int trailingWidth = 0;
        // Between the panes side by side, and stacked.
        int gap = 0;
        int stackedGap = 0;
        // Stacked: the trailing pane at the bottom at its own height, the leading one filling the rest.
        bool stackedFills = false;
        // Beside: the trailing pane stands at the top at its own height on the theme's card.
        bool trailingCard = false;
    };

    TwoPane(QWidget* leading, QWidget* trailing, double leadingFraction, double minWidth, QWidget* parent = nullptr);
    TwoPane(QWidget* leading, QWidget* trailing, Options options, QWidget* parent = nullptr);
    // The leading share in percent: nearest integer of fraction × 100, halves away from zero, 1..99.
    static int leadingFlex(double fraction);
    bool isSideBySide() const;
    // The panes' rectangles for a split of the given size, as they are placed.
    std::pair<QRect, QRect> paneRects(const QSize& size) const;
    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool isSideBySide(int width) const;
    void place();
    QPointer<QWidget> leading_;
    QPointer<QWidget> trailing_;
    Options options_;
};
