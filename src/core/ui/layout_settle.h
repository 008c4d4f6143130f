#pragma once

#include <QPointer>
#include <QWidget>

// Brings a rebuilt part of a shown window to its final geometry before the window paints again.
// A rebuild that changes sizes makes its layouts post their requests one level at a time, and the
// window's paint, queued before them, would draw the part once per level. While a scope stands the
// rebuild goes on as before; the outermost scope lays the part out as it ends, so the next paint
// draws it once.
class LayoutSettleScope
{
public:
    explicit LayoutSettleScope(QWidget* root);
    ~LayoutSettleScope();
    LayoutSettleScope(const LayoutSettleScope&) = delete;
    LayoutSettleScope& operator=(const LayoutSettleScope&) = delete;

    // Delivers the layout requests posted so far and those they post in turn, until none is left.
    static void settle(QWidget* root);

private:
    QPointer<QWidget> root_;
};
