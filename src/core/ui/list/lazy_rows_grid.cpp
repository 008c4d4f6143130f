#include "core/ui/list/lazy_rows_grid.h"

#include "core/ui/list/grid_cell.h"

#include "core/ui/text/font_key_memo.h"
#include "core/ui/text/shown_text.h"

#include <QApplication>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTextLayout>

#include <algorithm>
#include <limits>
#include <memory>
#include <qmath.h>

namespace {

// Paints a cell as the stock delegate does, but keeps each text laid out: the style lays a cell's
// text out three times in every paint (its room, its elision, its drawing), most of a scroll step's
// paint in a wide table. The style still draws all but the text (background, selection, grid); a
// text it would draw on one line without eliding is drawn from the kept layout, where the style
// would place it. Any other cell (the focus frame, an icon, a check box, a text to elide, a selected
// cell whose highlight follows its text, a table under the sheet's own item rule) is the style's.
class GridTextDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QWidget* widget = opt.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        const Laid* laid = plainLine(opt, style);
        if (!laid) {
            style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
            return;
        }
        opt.text.clear();
        opt.features &= ~QStyleOptionViewItem::HasDisplay;
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
        QPalette::ColorGroup group = opt.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
        if (group == QPalette::Normal && !(opt.state & QStyle::State_Active))
            group = QPalette::Inactive;
        painter->save();
        painter->setClipRect(opt.rect);
        painter->setPen(
            opt.palette.color(group, opt.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
        laid->layout->draw(painter, QPointF(opt.rect.topLeft()) + laid->offset);
        painter->restore();
    }

private:
    struct Laid
    {
        std::shared_ptr<QTextLayout> layout;
        QPointF offset; // from the cell's corner
        bool plain = false;
    };

    const Laid* plainLine(const QStyleOptionViewItem& opt, const QStyle* style) const
    {
        constexpr auto kOthers = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDecoration;
        const bool selectedText = (opt.state & QStyle::State_Selected) && !opt.showDecorationSelected;
        if (opt.text.isEmpty() || (opt.features & kOthers) || selectedText
            || (opt.state & (QStyle::State_HasFocus | QStyle::State_Editing)) || opt.text.contains(QChar::LineSeparator)
            || opt.rect.isEmpty() || opt.decorationPosition > QStyleOptionViewItem::Right)
            return nullptr;
        if (style != style_ || opt.widget != widget_) {
            style_ = style;
            widget_ = opt.widget;
            margin_ = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, opt.widget) + 1;
            sheetItems_ = opt.widget && opt.widget->property("tessaroTable").toBool();
            laid_.clear();
        }
        if (sheetItems_)
            return nullptr;
        const QString key = fontKeys_.of(opt.font) + QChar(0x1f) + QString::number(opt.rect.width()) + QChar(0x1f)
            + QString::number(opt.rect.height()) + QChar(0x1f) + QString::number(int(opt.displayAlignment))
            + QChar(0x1f) + QString::number(int(opt.direction)) + QChar(0x1f)
            + QString::number(int(opt.showDecorationSelected)) + QChar(0x1f) + opt.text;
        auto it = laid_.find(key);
        if (it == laid_.end()) {
            // A long session of reloads must not keep every text it ever showed.
            if (laid_.size() > 4000)
                laid_.clear();
            it = laid_.insert(key, lay(opt, margin_));
        }
        return it->plain ? &*it : nullptr;
    }

    // The text's room and layout as the style makes them: the cell, or the text's own size aligned
    // in it where the highlight follows the text, less the focus frame's margin at each side; one
    // line of the room's width placed by the cell's alignment.
    static Laid lay(const QStyleOptionViewItem& opt, int margin)
    {
        QTextOption textOption;
        textOption.setWrapMode(QTextOption::ManualWrap);
        textOption.setTextDirection(opt.direction);
        textOption.setAlignment(QStyle::visualAlignment(opt.direction, opt.displayAlignment));
        Laid laid;
        laid.layout = std::make_shared<QTextLayout>(opt.text, opt.font);
        QTextLayout& layout = *laid.layout;
        layout.setTextOption(textOption);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        if (!line.isValid()) {
            layout.endLayout();
            return laid;
        }
        // The style measures the text on a line as wide as its fixed-point numbers reach.
        line.setLineWidth(std::numeric_limits<int>::max() / 256);
        const QRect cell(QPoint(0, 0), opt.rect.size());
        QRect room = cell;
        if (!opt.showDecorationSelected) {
            const QSize text(qCeil(line.naturalTextWidth()) + 2 * margin, qCeil(line.height()));
            room = QStyle::alignedRect(opt.direction, opt.displayAlignment, text.boundedTo(cell.size()), cell);
        }
        room.adjust(margin, 0, -margin, 0);
        line.setLineWidth(room.width());
        line.setPosition(QPointF(0, 0));
        const bool more = layout.createLine().isValid();
        layout.endLayout();
        if (more || line.naturalTextWidth() > room.width())
            return laid;
        const QRect placed = QStyle::alignedRect(Qt::LayoutDirectionAuto, opt.displayAlignment,
                                                 layout.boundingRect().size().toSize(), room);
        laid.offset = QPointF(room.x(), placed.top());
        laid.plain = true;
        return laid;
    }

    mutable QHash<QString, Laid> laid_;
    mutable const QStyle* style_ = nullptr;
    mutable const QWidget* widget_ = nullptr;
    mutable int margin_ = 0;
    mutable bool sheetItems_ = false;
    mutable FontKeyMemo fontKeys_;
};

} // namespace

LazyRowsGrid::LazyRowsGrid(QList<Qt::Alignment> alignments, QWidget* parent)
    : QTableWidget(parent), alignments_(std::move(alignments))
{
    // The arrows walk the cells; Tab goes on past the table rather than through each of its cells.
    setTabKeyNavigation(false);
    setItemDelegate(new GridTextDelegate(this));
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { placeRows(); });
}

void LazyRowsGrid::setCellWidgets(CellWidgets make)
{
    for (int r = first_; r <= last_; ++r)
        for (int c = 0; c < columnCount(); ++c)
            if (cellWidget(r, c))
                removeCellWidget(r, c);
    cellWidgets_ = std::move(make);
    for (int r = first_; r <= last_; ++r)
        for (int c = 0; c < columnCount() && cellWidgets_; ++c)
            if (QWidget* w = cellWidgets_(r, c))
                setCellWidget(r, c, w);
}

void LazyRowsGrid::clearRows()
{
    for (int r = first_; r <= last_; ++r)
        dropRow(r);
    first_ = 0;
    last_ = -1;
    setRowCount(0);
}

void LazyRowsGrid::resizeEvent(QResizeEvent* event)
{
    QTableWidget::resizeEvent(event);
    placeRows();
}

void LazyRowsGrid::showEvent(QShowEvent* event)
{
    QTableWidget::showEvent(event);
    placeRows();
}

void LazyRowsGrid::keyPressEvent(QKeyEvent* event)
{
    // Space opens the current row as Enter does, as it presses every other row of the program.
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier && currentIndex().isValid()
        && state() != EditingState) {
        emit activated(currentIndex());
        event->accept();
        return;
    }
    QTableWidget::keyPressEvent(event);
}

void LazyRowsGrid::buildRow(int r)
{
    const QStringList line = rowTexts(r);
    for (int c = 0; c < columnCount(); ++c) {
        setItem(r, c, gridCell(line.value(c), alignments_.value(c, Qt::AlignLeft | Qt::AlignVCenter), !cellWidgets_));
    }
    ++written_;
}

void LazyRowsGrid::dropRow(int r)
{
    for (int c = 0; c < columnCount(); ++c) {
        if (cellWidget(r, c))
            removeCellWidget(r, c);
        delete takeItem(r, c);
    }
}

void LazyRowsGrid::placeRows()
{
    const int rows = std::min(rowCount(), rowsWithTexts());
    int first = 0;
    int last = std::min(rows, kHiddenRows) - 1;
    // A view of no height yet (not laid out) knows no rows in view: it holds the first ones too.
    const int height = viewport()->height();
    if (isVisible() && rows > 0 && height > 0) {
        // The rows in view and a screen of rows above and below them.
        const int screen = height / std::max(1, verticalHeader()->defaultSectionSize()) + 1;
        const int top = rowAt(0);
        const int bottom = rowAt(height - 1);
        first = std::max(0, (top < 0 ? 0 : top) - screen);
        last = std::min(rows - 1, (bottom < 0 ? rows - 1 : bottom) + screen);
    }
    for (int r = first_; r <= last_; ++r)
        if (r < first || r > last)
            dropRow(r);
    int builtFrom = -1;
    int builtTo = -1;
    {
        // Told once for the range: a table fitted to its texts measures what it is told of.
        const QSignalBlocker quiet(model());
        for (int r = first; r <= last; ++r)
            if (r < first_ || r > last_) {
                buildRow(r);
                builtFrom = builtFrom < 0 ? r : builtFrom;
                builtTo = r;
            }
    }
    const int oldFirst = first_;
    const int oldLast = last_;
    first_ = first;
    last_ = last;
    if (builtFrom >= 0)
        emit model()->dataChanged(model()->index(builtFrom, 0), model()->index(builtTo, columnCount() - 1));
    for (int r = first; r <= last && cellWidgets_; ++r)
        if (r < oldFirst || r > oldLast)
            for (int c = 0; c < columnCount(); ++c)
                if (QWidget* w = cellWidgets_(r, c))
                    setCellWidget(r, c, w);
}
