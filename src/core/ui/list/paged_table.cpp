#include "core/ui/list/paged_table.h"

#include "core/ui/list/grid_cell.h"

#include "core/ui/list/cell_pictures.h"

#include "core/l10n/l10n.h"
#include "core/ui/list/paged_list_view.h"
#include "core/ui/list/paged_scroll.h"
#include "core/ui/text/font_key_memo.h"
#include "core/ui/text/shared_text_layout.h"
#include "core/ui/text/shown_text.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_images.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/theme_manager.h"

#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QShortcut>
#include <QSignalBlocker>
#include <QStaticText>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTextLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

qint64 pictureKey(int row, int column)
{
    return (qint64(row) << 16) | qint64(column);
}

// Places a cell widget over its whole cell. The stock delegate asks the style for the cell's text
// rectangle, which lays the hidden text out again for every cell widget each time the table's
// geometry changes: a thousand rows made appending a page cost several frames. Cells here carry
// no icon or check box, so their text rectangle is the cell.
//
// It also paints the cells itself, as the tables' sheet rule draws them (a hairline under the row,
// 16 free at the sides, one line elided at the end): the sheet's style matched its rules and laid
// the text out again for every cell of every frame. The laid-out texts are kept, so a scroll step
// lays out only the texts it brings into view.
class CellWidgetDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    static constexpr int kPadding = 16;
    // The picture a cell paints before its text, if any, and the pictures fetched so far.
    using PictureOf = std::function<const PagedTableCellPicture*(int row, int column)>;
    void setPictures(PictureOf pictureOf, const CellPictures* store)
    {
        pictureOf_ = std::move(pictureOf);
        store_ = store;
    }

    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        editor->setGeometry(option.rect);
    }

    // What the cell paints: the text on one line within its side room. The style's measure lays
    // the text out in full and leaves less room than the paint does, so fitted columns cut their
    // widest texts.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Only the text and the font count here: reading every role of the cell for them was most of
        // a fitted column's measure. Other values take the stock reading, which formats them.
        const QVariant value = index.data(Qt::DisplayRole);
        if (value.isValid() && value.typeId() != QMetaType::QString) {
            QStyleOptionViewItem opt = option;
            initStyleOption(&opt, index);
            return hintFor(opt.text, opt.font);
        }
        QFont font = option.font;
        const QVariant chosen = index.data(Qt::FontRole);
        if (chosen.isValid() && !chosen.isNull())
            font = qvariant_cast<QFont>(chosen).resolve(option.font);
        // The stock reading shows a line break as a line separator.
        const QSize hint = hintFor(value.toString().replace(u'\n', QChar::LineSeparator), font);
        if (const PagedTableCellPicture* picture = pictureAt(index))
            return hint.expandedTo(picturedHint(*picture, value.toString(), font));
        return hint;
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const AppTheme& t = AppTheme::of(opt.widget);
        painter->save();
        if (opt.backgroundBrush.style() != Qt::NoBrush)
            painter->fillRect(opt.rect, opt.backgroundBrush);
        // Without antialiasing the hairline is the row of pixels a one-pixel pen draws, filled
        // without the stroker's set-up for every cell.
        if (painter->testRenderHint(QPainter::Antialiasing)) {
            painter->setPen(QPen(t.scheme.outlineVariant, 1));
            painter->drawLine(opt.rect.left(), opt.rect.bottom(), opt.rect.right(), opt.rect.bottom());
        } else {
            painter->fillRect(QRect(opt.rect.left(), opt.rect.bottom(), opt.rect.width(), 1), t.scheme.outlineVariant);
        }
        const QColor ink = opt.palette.color(QPalette::Text);
        if (const PagedTableCellPicture* picture = pictureAt(index)) {
            paintPictured(painter, opt, *picture, ink);
            painter->restore();
            return;
        }
        const QRect room = opt.rect.adjusted(kPadding, 0, -kPadding, -1);
        if (ink.alpha() > 0 && !opt.text.isEmpty() && room.width() > 0) {
            const int lines = std::max(1, room.height() / std::max(1, QFontMetrics(opt.font).lineSpacing()));
            const QStaticText& text = laidOut(opt.text, opt.font, room.width(), lines);
            const QSizeF size = text.size();
            double x = room.left();
            if (opt.displayAlignment & Qt::AlignRight)
                x = room.right() + 1 - size.width();
            else if (opt.displayAlignment & Qt::AlignHCenter)
                x = room.left() + (room.width() - size.width()) / 2;
            const double y = room.top() + (room.height() - size.height()) / 2;
            painter->setPen(ink);
            painter->setFont(opt.font);
            painter->setClipRect(room, Qt::IntersectClip);
            painter->drawStaticText(QPointF(x, y), text);
        }
        painter->restore();
    }

private:
    const PagedTableCellPicture* pictureAt(const QModelIndex& index) const
    {
        return pictureOf_ ? pictureOf_(index.row(), index.column()) : nullptr;
    }

    // A picture cell is laid out as a row of the picture and a label: the room before the picture,
    // the picture, the gap, the label's own measure of the text, and the room after it.
    QSize picturedHint(const PagedTableCellPicture& p, const QString& text, const QFont& font) const
    {
        const QSize label = labelSizeOf(text, font);
        return QSize(p.inset + p.size + p.gap + label.width() + p.inset, std::max(p.size, label.height()));
    }

    // What a label of the text measures.
    static QSize labelSizeOf(const QString& text, const QFont& font)
    {
        return SharedTextLayout::boundingSize(font, 2000, Qt::AlignLeft | Qt::TextExpandTabs, text);
    }

    // The hints a painter starts with, which a widget's own paint would have had.
    static QPainter::RenderHints freshHints()
    {
        static const QPainter::RenderHints hints = [] {
            QImage probe(1, 1, QImage::Format_ARGB32_Premultiplied);
            QPainter p(&probe);
            return p.renderHints();
        }();
        return hints;
    }

    // The picture centred on the cell's height after its room, cut to a circle, and the text after
    // it as a label draws it: the photo and name widget a row used to be, without the widgets.
    void paintPictured(QPainter* painter, const QStyleOptionViewItem& opt, const PagedTableCellPicture& p,
                       const QColor& ink) const
    {
        const QRect& cell = opt.rect;
        const QRect box(cell.left() + p.inset, cell.top() + (cell.height() - p.size) / 2, p.size, p.size);
        const QPixmap photo = store_ ? store_->picture(p.address) : QPixmap();
        painter->save();
        painter->setRenderHints(~QPainter::RenderHints(), false);
        painter->setRenderHints(freshHints(), true);
        painter->translate(box.topLeft());
        const QRect local(0, 0, p.size, p.size);
        painter->setClipRegion(p.round ? QRegion(local, QRegion::Ellipse) : QRegion(local), Qt::IntersectClip);
        if (photo.isNull()) {
            AppImages::paint(*painter, p.placeholder, local.size(), opt.widget,
                             {.width = double(p.size), .height = double(p.size)});
        } else {
            painter->setRenderHint(QPainter::SmoothPixmapTransform);
            painter->setRenderHint(QPainter::Antialiasing);
            // Cover fit, as the picture views draw theirs.
            QSizeF shown = photo.size();
            shown.scale(QSizeF(local.size()), Qt::KeepAspectRatioByExpanding);
            painter->drawPixmap(QRectF(QRectF(local).center() - QPointF(shown.width() / 2, shown.height() / 2), shown),
                                photo, QRectF(photo.rect()));
        }
        painter->restore();
        const int left = box.right() + 1 + p.gap;
        const QRect label(left, cell.top(), cell.right() + 1 - p.inset - left, cell.height());
        if (opt.text.isEmpty() || label.width() <= 0 || ink.alpha() == 0)
            return;
        painter->save();
        painter->setRenderHints(~QPainter::RenderHints(), false);
        painter->setRenderHints(freshHints(), true);
        painter->setClipRect(label, Qt::IntersectClip);
        painter->setFont(opt.font);
        painter->setPen(QPen(QBrush(ink), painter->pen().widthF()));
        SharedTextLayout::draw(*painter, label,
                               Qt::AlignLeft | Qt::AlignVCenter | Qt::TextExpandTabs | Qt::TextForceLeftToRight,
                               opt.text);
        painter->restore();
    }

    QSize hintFor(const QString& text, const QFont& font) const
    {
        const QFontMetrics fm(font);
        const int advance = text.isEmpty() ? 0 : advanceOf(text, font, fm) + 1;
        return QSize(advance + 2 * kPadding, fm.height() + kPadding);
    }

    const QString& keyOf(const QFont& font) const { return fontKeys_.of(font); }

    // Columns sized to their cells measure every cell a page brings; many repeat a text (zero
    // amounts, labels, counts), which is shaped once.
    int advanceOf(const QString& text, const QFont& font, const QFontMetrics& fm) const
    {
        const QString key = keyOf(font) + QChar(0x1f) + text;
        auto it = widths_.constFind(key);
        if (it != widths_.cend())
            return *it;
        if (widths_.size() > 8000)
            widths_.clear();
        return *widths_.insert(key, fm.horizontalAdvance(text));
    }

public:
    // A row taller than one line (a picture in another cell) lets a long text wrap instead of
    // cutting it; only the last line that fits is elided.
    static QString fitted(const QString& text, const QFont& font, int width, int lines)
    {
        const QFontMetrics fm(font);
        if (lines <= 1 || fm.horizontalAdvance(text) <= width)
            return fm.elidedText(text, Qt::ElideRight, width);
        QTextLayout layout(text, font);
        layout.beginLayout();
        QStringList shown;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            if (shown.size() == lines - 1) {
                shown << fm.elidedText(text.mid(line.textStart()).trimmed(), Qt::ElideRight, width);
                break;
            }
            shown << text.mid(line.textStart(), line.textLength()).trimmed();
        }
        layout.endLayout();
        return shown.join(QChar::LineSeparator);
    }

private:
    const QStaticText& laidOut(const QString& text, const QFont& font, int width, int lines) const
    {
        const QString key = keyOf(font) + QChar(0x1f) + QString::number(width) + QChar(0x1f) + QString::number(lines)
            + QChar(0x1f) + text;
        auto it = laid_.find(key);
        if (it != laid_.end())
            return *it;
        // A long session of reloads must not keep every text it ever showed.
        if (laid_.size() > 8000)
            laid_.clear();
        // A text well within its room, as its column was fitted to it, is shown whole; its measure
        // is the one its column's fit already took. Nearer the edge the elision decides.
        const QFontMetrics fm(font);
        const QString shown = advanceOf(text, font, fm) + 1 <= width ? text : fitted(text, font, width, lines);
        QStaticText st(shown);
        st.setTextFormat(Qt::PlainText);
        if (shown.contains(QChar::LineSeparator))
            st.setTextWidth(width);
        st.setPerformanceHint(QStaticText::AggressiveCaching);
        st.prepare(QTransform(), font);
        return *laid_.insert(key, st);
    }

    PictureOf pictureOf_;
    const CellPictures* store_ = nullptr;
    mutable QHash<QString, QStaticText> laid_;
    mutable QHash<QString, int> widths_;
    mutable FontKeyMemo fontKeys_;
};

// The heading row. Its own elision measured more room than the sheet's padding leaves, so a
// right-aligned title wider than its column lost its start ("age price"): a title that does not fit
// breaks onto the heading's further lines and is elided only on the last. The title itself stays
// whole for whoever reads the header.
class FittedHeader : public QHeaderView
{
public:
    explicit FittedHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) { setTextElideMode(Qt::ElideNone); }

protected:
    void initStyleOptionForIndex(QStyleOptionHeader* option, int logicalIndex) const override
    {
        QHeaderView::initStyleOptionForIndex(option, logicalIndex);
        const QFontMetrics fm(font());
        const int room = sectionSize(logicalIndex) - 2 * CellWidgetDelegate::kPadding;
        if (room <= 0 || fm.horizontalAdvance(option->text) <= room)
            return;
        const int lines = std::max(1, (height() - 2) / std::max(1, fm.lineSpacing()));
        option->text =
            CellWidgetDelegate::fitted(option->text, font(), room, lines).replace(QChar::LineSeparator, u'\n');
    }
};

// The table, whose cell widgets near the view can be placed without painting every cell in view
// again: Qt lays the items out anew for every widget it is given and repaints all it shows.
class PagedGrid : public QTableWidget
{
public:
    using QTableWidget::QTableWidget;

    // Whatever layout was asked for before, with its repaint.
    void layOutNow() { executeDelayedItemsLayout(); }
    // The layout asked for by the widgets placed since layOutNow: their places, and no repaint of the
    // cells beneath, which did not change.
    void placeWidgetsNow()
    {
        quiet_ = true;
        executeDelayedItemsLayout();
        quiet_ = false;
    }

    void doItemsLayout() override
    {
        if (quiet_)
            updateGeometries();
        else
            QTableWidget::doItemsLayout();
    }

    // A column fitted to the rows just built widens before they are painted. The stock table
    // repaints the columns it was told of by a timer, after the paint under way, which painted the
    // whole view a second time after each jump that brought a wider text. A posted call comes
    // before that paint, and one call takes every column resized in the turn.
    void followResizedColumnsAtOnce()
    {
        QHeaderView* header = horizontalHeader();
        // The stock table connects by name, so a disconnection by name undoes it.
        if (!disconnect(header, SIGNAL(sectionResized(int, int, int)), this, SLOT(columnResized(int, int, int))))
            disconnect(header, &QHeaderView::sectionResized, this, &PagedGrid::columnResized);
        connect(header, &QHeaderView::sectionResized, this, [this] {
            if (columnsResized_)
                return;
            columnsResized_ = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    columnsResized_ = false;
                    updateGeometries();
                    viewport()->update();
                },
                Qt::QueuedConnection);
        });
    }

private:
    bool quiet_ = false;
    bool columnsResized_ = false;
};

} // namespace

PagedDataTable::PagedDataTable(PagedListNotifier* controller, QList<PagedTableColumn> columns, RowBuilder rowBuilder,
                               QWidget* emptyView, TableWrapper wrapper, QWidget* parent)
    : QScrollArea(parent), controller_(controller), columns_(std::move(columns)), rowBuilder_(std::move(rowBuilder)),
      empty_(emptyView), wrapper_(std::move(wrapper))
{
    setObjectName(u"PagedDataTable"_s);
    // The table inside takes the keys; the scroll area around it only follows them.
    setFocusPolicy(Qt::NoFocus);
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    body_ = new QWidget;
    body_->setObjectName(u"pagedTableBody"_s);
    auto* column = new QVBoxLayout(body_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    buildHeaderAndEmpty(column);
    buildTable();
    column->addWidget(wrapped_ ? wrapped_ : static_cast<QWidget*>(table_));
    followScrolling();
    buildSummaryAndFooter(column);
    setWidget(body_);
    bindController(controller);
    applyTheme();
    rebuild(true);
}

void PagedDataTable::buildHeaderAndEmpty(QVBoxLayout* column)
{
    header_ = new QLabel(body_);
    header_->setObjectName(u"pagedTableHeader"_s);
    header_->setAlignment(Qt::AlignCenter);
    header_->setMinimumHeight(40);
    header_->hide();
    column->addWidget(header_);

    emptyBox_ = new QWidget(body_);
    emptyBox_->setObjectName(u"pagedTableEmpty"_s);
    auto* emptyColumn = new QVBoxLayout(emptyBox_);
    if (!empty_) {
        defaultEmpty_ = new QLabel(EmptyView::heading({}, {}), emptyBox_);
        defaultEmpty_->setObjectName(u"pagedTableEmptyText"_s);
        defaultEmpty_->setAlignment(Qt::AlignCenter);
        emptyColumn->addWidget(defaultEmpty_);
    } else {
        empty_->setParent(emptyBox_);
        emptyColumn->addWidget(empty_);
    }
    emptyBox_->hide();
    column->addWidget(emptyBox_);
}

// The grid with its titles and column widths, one Tab stop, and its wrapper when the page gave one.
void PagedDataTable::buildTable()
{
    table_ = new PagedGrid(0, int(columns_.size()), body_);
    table_->setHorizontalHeader(new FittedHeader(table_));
    static_cast<PagedGrid*>(table_)->followResizedColumnsAtOnce();
    table_->setObjectName(u"pagedTable"_s);
    table_->setProperty("tessaroTable", true);
    QStringList titles;
    for (const PagedTableColumn& c : columns_)
        titles << c.title;
    table_->setHorizontalHeaderLabels(titles);
    table_->verticalHeader()->hide();
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionMode(QAbstractItemView::NoSelection);
    // One Tab stop; the arrow keys walk it cell by cell, each cell told to a screen reader as the
    // current one, and the page scrolls to keep it in view.
    table_->setFocusPolicy(Qt::StrongFocus);
    table_->setTabKeyNavigation(false);
    table_->setAccessibleName(L10n::text(u"表格"_s, u"表格"_s, u"Table"_s));
    keepCurrentCellInView();
    table_->setShowGrid(false);
    table_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    table_->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    table_->horizontalHeader()->setHighlightSections(false);
    auto* delegate = new CellWidgetDelegate(table_);
    pictureStore_ = new CellPictures(this);
    delegate->setPictures(
        [this](int row, int column) -> const PagedTableCellPicture* {
            const auto it = pictures_.constFind(pictureKey(row, column));
            return it == pictures_.cend() ? nullptr : &*it;
        },
        pictureStore_);
    // A picture that comes is painted where its cells stand.
    connect(pictureStore_, &CellPictures::settled, table_->viewport(), qOverload<>(&QWidget::update));
    table_->setItemDelegate(delegate);
    // A table that grows paints only what it uncovers; a change of its rows or columns asks for
    // the repaint of what it changed.
    table_->viewport()->setAttribute(Qt::WA_StaticContents);
    sizeColumns();
    if (wrapper_)
        wrapped_ = wrapper_(table_);
}

void PagedDataTable::keepCurrentCellInView()
{
    connect(table_, &QTableWidget::currentCellChanged, this, [this](int row, int column) {
        if (row < 0 || column < 0)
            return;
        const QRect cell = table_->visualRect(table_->model()->index(row, column));
        const QPoint at = table_->viewport()->mapTo(body_, cell.center());
        ensureVisible(at.x(), at.y(), cell.width() / 2, cell.height());
    });
}

void PagedDataTable::sizeColumns()
{
    for (int i = 0; i < columns_.size(); ++i) {
        if (columns_[i].width > 0) {
            table_->horizontalHeader()->setSectionResizeMode(i, QHeaderView::Fixed);
            table_->setColumnWidth(i, columns_[i].width);
        } else {
            table_->horizontalHeader()->setSectionResizeMode(i, QHeaderView::Stretch);
        }
        if (QTableWidgetItem* h = table_->horizontalHeaderItem(i))
            h->setTextAlignment(columns_[i].alignment);
    }
}

void PagedDataTable::followScrolling()
{
    // What the area shows moves with its scrolling, and with the table's place in it and its size.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { placeRows(true); });
    // A table that scrolls its rows itself follows its own bar, and its end asks for the next page.
    connect(table_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (!scrollsRows_)
            return;
        placeRows(true);
        const QScrollBar* bar = table_->verticalScrollBar();
        if (controller_ && bar->maximum() - value <= PagedScroll::kTriggerOffset && !controller_->loading()
            && !controller_->isLastPage())
            controller_->loadMore();
    });
    table_->installEventFilter(this);
    if (wrapped_)
        wrapped_->installEventFilter(this);
    viewport()->installEventFilter(this);
}

void PagedDataTable::buildSummaryAndFooter(QVBoxLayout* column)
{
    summary_ = new QLabel(body_);
    summary_->setObjectName(u"pagedTableSummary"_s);
    summary_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    summary_->setContentsMargins(16, 12, 16, 16);
    column->addWidget(summary_);
    footer_ = new QLabel(body_);
    footer_->setObjectName(u"pagedTableFooter"_s);
    footer_->setAlignment(Qt::AlignCenter);
    footer_->setMinimumHeight(40);
    column->addWidget(footer_);
    column->addStretch(1);
}

void PagedDataTable::bindController(PagedListNotifier* controller)
{
    bindPagedListRefresh(this, controller);
    connect(controller, &PagedListNotifier::changed, this, [this] { rebuild(); });
    if (auto* r = controller->refreshController()) {
        // The indicators change no row.
        connect(r, &PullRefreshController::headerChanged, this, &PagedDataTable::updateChrome);
        connect(r, &PullRefreshController::footerChanged, this, &PagedDataTable::updateChrome);
    }
    PagedScroll::bind(this, controller);
}

void PagedDataTable::setCellWidgets(CellWidgetBuilder builder, CellWidgetRows rows)
{
    for (int r = liveFirst_; r <= liveLast_; ++r)
        dropCellWidgets(r);
    cellWidgets_ = std::move(builder);
    widgetRows_ = rows;
    rebuild(true);
}

void PagedDataTable::setCellPictures(CellPictureBuilder builder)
{
    pictureBuilder_ = std::move(builder);
    rebuild(true);
}

std::optional<PagedDataTable::ShownPicture> PagedDataTable::shownPicture(int row, int column) const
{
    const auto it = pictures_.constFind(pictureKey(row, column));
    if (it == pictures_.cend())
        return std::nullopt;
    const bool asked = pictureStore_->requested(it->address);
    return ShownPicture{asked ? it->address : QString(), !pictureStore_->picture(it->address).isNull()};
}

int PagedDataTable::pictureFetches() const
{
    return pictureStore_->fetches();
}

void PagedDataTable::setRowDecorator(RowDecorator decorator)
{
    decorator_ = std::move(decorator);
    rebuild(true);
}

bool PagedDataTable::showsEmpty() const
{
    return controller_ && controller_->pageData().has_value() && controller_->itemCount() == 0;
}

void PagedDataTable::applyTheme()
{
    const AppTheme& t = AppTheme::of(this);
    const ColorScheme& s = t.scheme;
    const int rowHeight = int(t.components.dataRowHeight > 0 ? t.components.dataRowHeight : 56);
    const int headingHeight = int(t.components.headingRowHeight > 0 ? t.components.headingRowHeight : 56);
    table_->verticalHeader()->setDefaultSectionSize(rowHeight);
    table_->horizontalHeader()->setFixedHeight(headingHeight);
    table_->horizontalHeader()->setFont(UiText::font(t, t.textTheme.labelLarge));
    table_->setFont(UiText::font(t, t.textTheme.bodyMedium));
    UiText::apply(summary_, t, t.textTheme.bodySmall, s.onSurface);
    UiText::apply(header_, t, t.textTheme.bodySmall, s.onSurfaceVariant);
    UiText::apply(footer_, t, t.textTheme.bodySmall, s.onSurfaceVariant);
    if (defaultEmpty_)
        UiText::apply(defaultEmpty_, t, t.textTheme.bodyMedium, s.onSurfaceVariant);
    viewport()->setAutoFillBackground(false);
    body_->setAutoFillBackground(false);
}

void PagedDataTable::rebuild(bool all)
{
    if (!controller_)
        return;
    const int count = controller_->itemCount();
    const bool empty = showsEmpty();
    emptyBox_->setVisible(empty);
    if (defaultEmpty_)
        defaultEmpty_->setText(EmptyView::heading({}, {}));
    if (empty) {
        // Unbounded heights do not occur here; the box takes 0.6 of the visible height.
        emptyBox_->setMinimumHeight(int(0.6 * viewport()->height()));
    }
    QWidget* tableView = wrapped_ ? wrapped_ : static_cast<QWidget*>(table_);
    tableView->setVisible(!empty);
    // A further page of the same load only adds rows (an empty one none); a reload, an edit in place
    // or a page's own notification may have changed any row, so the rows built are built again.
    const bool appended = !all && !empty && controller_->page() > 1 && controller_->generation() == builtGeneration_
        && controller_->loadCount() != builtLoadCount_ && count >= builtRows_ && table_->rowCount() == builtRows_;
    if (!appended) {
        // Cell widgets and texts of the rows that stay would otherwise stand for rows of another list.
        for (int r = liveFirst_; r <= liveLast_ && r < table_->rowCount(); ++r) {
            dropCellWidgets(r);
            dropRow(r);
        }
        liveFirst_ = 0;
        liveLast_ = -1;
    }
    table_->setRowCount(empty ? 0 : count);
    liveLast_ = std::min(liveLast_, table_->rowCount() - 1);
    builtRows_ = empty ? 0 : count;
    builtGeneration_ = controller_->generation();
    builtLoadCount_ = controller_->loadCount();
    updateChrome();
    // A further page settles the table's new height and its rows' layout now. Left to the event
    // loop, the layouts of the page around it and the table's own came a turn after one another,
    // and each turn painted the rows in view again: five times for a page added below them.
    if (appended)
        settleLayout();
    placeRows();
}

void PagedDataTable::settleLayout()
{
    for (QWidget* w = table_; w; w = w->parentWidget()) {
        QCoreApplication::sendPostedEvents(w, QEvent::LayoutRequest);
        if (w == this)
            break;
    }
    // Only rows were added: those shown are as they were, and what the table's growth uncovers is
    // painted as it comes into view. Repainting the rows in view was most of a page's cost.
    static_cast<PagedGrid*>(table_)->placeWidgetsNow();
}

void PagedDataTable::buildRow(int r)
{
    const QStringList cells = rowBuilder_(r);
    for (int c = 0; c < columns_.size(); ++c) {
        // A table whose cells carry widgets or pictures has never named its blank cells.
        auto* item = gridCell(cells.value(c), columns_[c].alignment, !cellWidgets_ && !pictureBuilder_);
        if (columns_[c].ink.isValid())
            item->setForeground(columns_[c].ink);
        table_->setItem(r, c, item);
    }
    if (pictureBuilder_) {
        for (int c = 0; c < columns_.size(); ++c) {
            if (std::optional<PagedTableCellPicture> picture = pictureBuilder_(r, c)) {
                pictureStore_->want(picture->address);
                if (QTableWidgetItem* item = table_->item(r, c))
                    item->setData(kGridCellOwnMeasureRole, true);
                pictures_.insert(pictureKey(r, c), std::move(*picture));
            }
        }
    }
    if (decorator_)
        decorator_(table_, r);
    ++builtTotal_;
}

void PagedDataTable::dropRow(int r)
{
    for (int c = 0; c < columns_.size(); ++c) {
        delete table_->takeItem(r, c);
        if (!pictures_.isEmpty())
            pictures_.remove(pictureKey(r, c));
    }
}

void PagedDataTable::addCellWidgets(int r)
{
    if (!cellWidgets_)
        return;
    for (int c = 0; c < columns_.size(); ++c) {
        if (QWidget* w = cellWidgets_(r, c)) {
            table_->setCellWidget(r, c, w);
            // The widget stands for the text, which stays the cell's for reading aloud and tests. Told
            // after the widget stands, so that a column sized to its cells measures the widget.
            if (QTableWidgetItem* item = table_->item(r, c))
                item->setForeground(Qt::transparent);
        }
    }
}

void PagedDataTable::dropCellWidgets(int r)
{
    for (int c = 0; c < columns_.size(); ++c)
        if (table_->cellWidget(r, c))
            table_->removeCellWidget(r, c);
}

std::pair<int, int> PagedDataTable::rowsNearView() const
{
    const int rows = table_->rowCount();
    if (rows == 0)
        return {0, -1};
    // Not shown yet, nothing is known of the view: the first rows are, as a shown table would have them.
    if (!isVisible() || !table_->isVisibleTo(this))
        return {0, std::min(rows, kHiddenRows) - 1};
    const QHeaderView* heading = table_->verticalHeader();
    // The row at a height of the table's rows, the first or last one beyond them.
    const auto rowAt = [this, heading, rows](int y) {
        const int start = -heading->offset();
        if (y < start)
            return 0;
        if (y >= start + heading->length())
            return rows - 1;
        const int r = table_->rowAt(y);
        return r < 0 ? rows - 1 : r;
    };
    // What the area shows, in the coordinates of the table's rows, and a screen above and below.
    const int screen = std::max(viewport()->height(), 1);
    const int top = verticalScrollBar()->value() - table_->viewport()->mapTo(body_, QPoint(0, 0)).y();
    return {rowAt(top - screen), rowAt(top + 2 * screen)};
}

void PagedDataTable::placeRows(bool scrolled)
{
    auto* grid = static_cast<PagedGrid*>(table_);
    if (scrolled)
        grid->layOutNow();
    const auto [first, last] = rowsNearView();
    // Only the rows near the view hold items and widgets: a table of 100,000 rows held an item per
    // cell of every row.
    for (int r = liveFirst_; r <= liveLast_; ++r)
        if (r < first || r > last) {
            dropCellWidgets(r);
            dropRow(r);
        }
    int builtFrom = -1;
    int builtTo = -1;
    {
        // Told cell by cell, a table sized to its contents would measure its columns again for
        // every cell: once for the range instead.
        const QSignalBlocker quiet(table_->model());
        for (int r = first; r <= last; ++r)
            if (r < liveFirst_ || r > liveLast_) {
                buildRow(r);
                builtFrom = builtFrom < 0 ? r : builtFrom;
                builtTo = r;
            }
    }
    if (builtFrom >= 0) {
        QAbstractItemModel* model = table_->model();
        emit model->dataChanged(model->index(builtFrom, 0), model->index(builtTo, int(columns_.size()) - 1));
    }
    for (int r = first; r <= last; ++r)
        if (r < liveFirst_ || r > liveLast_)
            addCellWidgets(r);
    liveFirst_ = first;
    liveLast_ = last;
    // A scroll changes no cell beyond those it brought: only their widgets need places.
    if (scrolled)
        grid->placeWidgetsNow();
}

void PagedDataTable::updateChrome()
{
    if (!controller_)
        return;
    const int count = controller_->itemCount();
    const int rowsHeight = table_->verticalHeader()->length();
    const int scrollBar = table_->horizontalScrollBar()->isVisible() ? table_->horizontalScrollBar()->height() : 0;
    if ((rowsHeight > kMostRowsHeight) != scrollsRows_) {
        scrollsRows_ = !scrollsRows_;
        // The rows shown stay shown: where the area had scrolled into them, the table scrolls to.
        const QWidget* tableView = wrapped_ ? wrapped_ : static_cast<QWidget*>(table_);
        const int into = std::max(0, verticalScrollBar()->value() - tableView->y());
        table_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        table_->setVerticalScrollBarPolicy(scrollsRows_ ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        if (scrollsRows_)
            QMetaObject::invokeMethod(
                this,
                [self = QPointer<PagedDataTable>(this), into] {
                    if (self)
                        self->table_->verticalScrollBar()->setValue(into);
                },
                Qt::QueuedConnection);
    }
    const int rowsShown = scrollsRows_
        ? std::max(viewport()->height(), 4 * table_->verticalHeader()->defaultSectionSize())
        : rowsHeight + scrollBar + 2;
    table_->setFixedHeight(table_->horizontalHeader()->height() + rowsShown);

    const auto& page = controller_->pageData();
    summary_->setVisible(page.has_value());
    if (page)
        summary_->setText(page->label());
    auto* r = controller_->refreshController();
    const RefreshIndicator head = r ? r->header() : RefreshIndicator::idle;
    const bool firstLoad = controller_->loading() && count == 0;
    header_->setVisible(head == RefreshIndicator::processing || head == RefreshIndicator::failed || firstLoad);
    header_->setText(RefreshTexts::header(firstLoad ? RefreshIndicator::processing : head));
    footer_->setVisible(count > 0);
    footer_->setText(RefreshTexts::footer(r ? r->footer() : RefreshIndicator::idle, controller_->isLastPage()));
}

void PagedDataTable::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    if (scrollsRows_)
        updateChrome();
    if (showsEmpty())
        emptyBox_->setMinimumHeight(int(0.6 * viewport()->height()));
}

bool PagedDataTable::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if ((type == QEvent::Move || type == QEvent::Resize || type == QEvent::Show)
        && (watched == table_ || watched == wrapped_ || watched == viewport()))
        placeRows();
    return QScrollArea::eventFilter(watched, event);
}

bool PagedDataTable::event(QEvent* event)
{
    if (isThemeChange(event))
        applyTheme();
    return QScrollArea::event(event);
}
