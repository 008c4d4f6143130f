/*
 * Builds the row once in the constructor, where either view may be null, then caps the end view's
 * width again on each resize.
 */
#include "features/reports/widgets/card_line.h"

#include <QHBoxLayout>
#include <QResizeEvent>

CardLine::CardLine(Options o, QWidget* parent) : QWidget(parent), start_(o.start), end_(o.end)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, o.top, 0, 0);
    row->setSpacing(5);
    // Without a start view, the stretch still holds the end view at the right.
    if (start_)
        row->addWidget(start_, 1, Qt::AlignLeft | (o.crossAxisAlignment & Qt::AlignVertical_Mask));
    else
        row->addStretch(1);
    if (end_)
        row->addWidget(end_, 0, Qt::AlignRight | (o.crossAxisAlignment & Qt::AlignVertical_Mask));
}

// The cap is rounded down: a row 101 wide allows 65.
void CardLine::resizeEvent(QResizeEvent* event)
{
    // The value never crowds the label out: it gets at most 65 % of the row.
    if (end_)
        end_->setMaximumWidth(std::max(0, int(event->size().width() * kEndShare)));
    QWidget::resizeEvent(event);
}
