#include "core/report/report_table_row.h"

#include "core/ui/a11y/a11y.h"
#include "core/ui/text/shared_text_layout.h"
#include "core/ui/theme/ui_colors.h"

#include <QEvent>
#include <QPainter>

#include <algorithm>

namespace {

// A word-wrapped label keeps the wrap among its alignment flags, and so does the painted text.
const Qt::Alignment kWrapped = Qt::AlignLeft | Qt::AlignVCenter | Qt::Alignment::fromInt(Qt::TextWordWrap);

// The texts of a column sit two pixels apart, as in a column of labels.
constexpr int kTextSpacing = 2;

} // namespace

ReportTableRow::ReportTableRow(const QList<Cell>& cells, QList<int> emphasizedColumns, QList<int> widths, int gap,
                               int minimumHeight, QWidget* parent)
    : QWidget(parent), widths_(std::move(widths)), gap_(gap), minimumHeight_(minimumHeight)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    for (int c = 0; c < cells.size(); ++c) {
        Column column;
        column.emphasized = emphasizedColumns.contains(c);
        const QString first = cells.at(c).first.trimmed();
        const QString second = cells.at(c).second.trimmed();
        if (!first.isEmpty())
            column.first = painted_.text(QStringLiteral("report-simple-text"), first);
        if (!second.isEmpty())
            column.second = painted_.text(QStringLiteral("report-simple-text"), second);
        for (PaintedText* text : {column.first, column.second})
            if (text)
                text->setTextAlignment(kWrapped);
        columns_ << column;
    }
    A11y::setPaintedItems(this, [this] { return painted().spokenItems(); });
}

void ReportTableRow::setWidths(const QList<int>& widths)
{
    if (widths == widths_)
        return;
    widths_ = widths;
    dirty_ = true;
    updateGeometry();
    update();
}

int ReportTableRow::textHeight(const PaintedText* text, int width)
{
    if (!text)
        return 0;
    // What a word-wrapped label asks at that width: its text's box without the centring flags. The
    // lines laid out here are the ones the row paints.
    const int flags = int(kWrapped & ~(Qt::AlignVCenter | Qt::AlignHCenter)) | Qt::TextExpandTabs;
    bool wrapped = true;
    const int atWidth = SharedTextLayout::boundingSize(text->font(), width, flags, text->text(), &wrapped).height();
    // No line broken short: these are the text's own lines, whatever its natural width.
    if (!wrapped && width <= 2000)
        return atWidth;
    // A text whose lines all fit keeps them at any width up to its own.
    const QSize natural = text->sizeHint();
    return natural.width() <= width ? natural.height() : atWidth;
}

void ReportTableRow::ensurePlaced() const
{
    if (!dirty_)
        return;
    auto* self = const_cast<ReportTableRow*>(this);
    self->dirty_ = false;
    self->applyLook();
    self->place();
}

void ReportTableRow::place()
{
    // Each text is measured once for its column's width.
    QList<int> heights;
    heights.reserve(2 * columns_.size());
    QList<int> cellHeights;
    int tallest = 0;
    for (int c = 0; c < columns_.size(); ++c) {
        const Column& column = columns_.at(c);
        const int width = widths_.value(c, 0);
        const int h1 = textHeight(column.first, width);
        const int h2 = textHeight(column.second, width);
        heights << h1 << h2;
        const int h = h1 + h2 + (column.first && column.second ? kTextSpacing : 0);
        cellHeights << h;
        tallest = std::max(tallest, h);
    }
    height_ = std::max(minimumHeight_, tallest);
    int x = 0;
    for (int c = 0; c < columns_.size(); ++c) {
        const Column& column = columns_.at(c);
        const int width = widths_.value(c, 0);
        // Centred in the row as a layout centres a widget: the odd pixel goes below.
        int y = (height_ - cellHeights.at(c)) / 2;
        for (int i = 0; i < 2; ++i) {
            PaintedText* text = i == 0 ? column.first : column.second;
            if (!text)
                continue;
            const int h = heights.at(2 * c + i);
            PaintedTextRow::place(text, QRect(x, y, width, h));
            y += h + kTextSpacing;
        }
        x += width + gap_;
    }
}

bool ReportTableRow::applyLook()
{
    const QColor plain = palette().color(QPalette::WindowText);
    const QColor emphasis = UiColors::error(this);
    if (looked_ && font() == lookFont_ && plain == lookPlain_ && emphasis == lookEmphasis_)
        return false;
    looked_ = true;
    lookFont_ = font();
    lookPlain_ = plain;
    lookEmphasis_ = emphasis;
    QFont strong = font();
    strong.setWeight(QFont::DemiBold);
    for (const Column& column : std::as_const(columns_)) {
        if (column.first) {
            column.first->setFont(font());
            column.first->setColor(plain);
        }
        if (column.second) {
            column.second->setFont(column.emphasized ? strong : font());
            column.second->setColor(column.emphasized ? emphasis : plain);
        }
    }
    return true;
}

const PaintedTextRow& ReportTableRow::painted() const
{
    ensurePlaced();
    return painted_;
}

QRect ReportTableRow::cellRect(int column) const
{
    if (column < 0 || column >= columns_.size())
        return {};
    ensurePlaced();
    QRect out;
    for (const PaintedText* text : {columns_.at(column).first, columns_.at(column).second})
        if (text)
            out |= text->geometry();
    return out;
}

QSize ReportTableRow::sizeHint() const
{
    ensurePlaced();
    int width = 0;
    for (int c = 0; c < columns_.size(); ++c)
        width += widths_.value(c, 0) + (c > 0 ? gap_ : 0);
    return {width, height_};
}

void ReportTableRow::paintEvent(QPaintEvent*)
{
    ensurePlaced();
    QPainter p(this);
    painted_.paint(p);
}

void ReportTableRow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    const QEvent::Type type = event->type();
    if (type == QEvent::FontChange || type == QEvent::PaletteChange || type == QEvent::StyleChange) {
        // Measured again only when the look really changed (see ensurePlaced).
        const bool wasDirty = dirty_;
        if (applyLook() || wasDirty) {
            dirty_ = true;
            updateGeometry();
            update();
        }
    }
}
