#include "core/ui/list/lazy_row_block.h"

#include "core/ui/list/row_box_layout.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QEvent>
#include <QScrollBar>
#include <algorithm>
#include <cstdlib>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// Rows of a list that is not shown yet are built up to here, one run; once shown it builds the
// rest of what its view shows before it is painted. Three screens of rows built before the first
// frame were most of the wait for it.
constexpr int kHiddenRows = LazyRowBlock::kRunRows;

int rowsBeingBuilt = 0;

struct BuildingRows
{
    BuildingRows() { ++rowsBeingBuilt; }
    ~BuildingRows() { --rowsBeingBuilt; }
    BuildingRows(const BuildingRows&) = delete;
    BuildingRows& operator=(const BuildingRows&) = delete;
};

int layoutHeight(const QLayout* layout, int width)
{
    return layout->hasHeightForWidth() ? layout->totalHeightForWidth(width) : layout->totalSizeHint().height();
}

} // namespace

LazyRowBlock::LazyRowBlock(int first, int count, Builder builder, int spacing, QWidget* parent)
    : QWidget(parent), first_(first), count_(std::max(0, count)), builder_(std::move(builder)), spacing_(spacing)
{
    setObjectName(u"pagedListBlock"_s);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    runs_.resize(std::size_t(runCount()));
    updateRows(false);
    updateLater();
}

LazyRowBlock::~LazyRowBlock() = default;

bool LazyRowBlock::buildingRows()
{
    return rowsBeingBuilt > 0;
}

int LazyRowBlock::runCount() const
{
    return (count_ + kRunRows - 1) / kRunRows;
}

int LazyRowBlock::rowsIn(int run) const
{
    return std::min(kRunRows, count_ - run * kRunRows);
}

int LazyRowBlock::runHeight(int run, int width) const
{
    const Run& r = runs_[std::size_t(run)];
    if (r.widget && !detached())
        return layoutHeight(r.widget->layout(), width);
    if (r.knownHeight >= 0 && r.knownWidth == width)
        return r.knownHeight;
    return estimatedHeight(run);
}

int LazyRowBlock::estimatedHeight(int run) const
{
    const int rows = rowsIn(run);
    return rows * estimate_ + (rows - 1) * spacing_;
}

std::vector<LazyRowBlock::Measured> LazyRowBlock::measuredRuns(int width) const
{
    std::vector<int> runs = built_;
    runs.insert(runs.end(), remembered_.begin(), remembered_.end());
    std::sort(runs.begin(), runs.end());
    runs.erase(std::unique(runs.begin(), runs.end()), runs.end());
    const bool placed = !detached();
    std::vector<Measured> out;
    out.reserve(runs.size());
    int offset = 0;
    for (const int run : runs) {
        const Run& r = runs_[std::size_t(run)];
        int h = 0;
        if (r.widget && placed)
            h = layoutHeight(r.widget->layout(), width);
        else if (r.knownHeight >= 0 && r.knownWidth == width)
            h = r.knownHeight;
        else
            continue;
        out.push_back({run, h, offset});
        offset += h - estimatedHeight(run);
    }
    return out;
}

int LazyRowBlock::offsetAt(const std::vector<Measured>& measured, std::size_t at) const
{
    if (at < measured.size())
        return measured[at].offsetBefore;
    if (measured.empty())
        return 0;
    const Measured& last = measured.back();
    return last.offsetBefore + last.height - estimatedHeight(last.run);
}

namespace {

// Floor division: a position above the block is a negative number of strides.
int floorDiv(int a, int b)
{
    return a / b - (a % b != 0 && (a < 0) != (b < 0));
}

} // namespace

int LazyRowBlock::runTop(int run, const std::vector<Measured>& measured) const
{
    // Every run but the last has kRunRows rows: runs standing in are all one stride apart.
    const int stride = kRunRows * (estimate_ + spacing_);
    const auto at =
        std::lower_bound(measured.begin(), measured.end(), run, [](const Measured& m, int r) { return m.run < r; });
    return run * stride + offsetAt(measured, std::size_t(at - measured.begin()));
}

int LazyRowBlock::runBelow(int y, const std::vector<Measured>& measured) const
{
    const int stride = kRunRows * (estimate_ + spacing_);
    const int full = stride - spacing_;
    // The first run standing in from `from` on whose bottom is below y. A short last run counts
    // as a full one here, which can only start a walk one run early.
    const auto firstBelow = [&](int from, int offset) {
        return std::max(from, floorDiv(y - offset - full, stride) + 1);
    };
    int offset = 0;
    int from = 0;
    for (const Measured& m : measured) {
        const int r = firstBelow(from, offset);
        if (r < m.run)
            return r;
        if (m.run * stride + offset + m.height > y)
            return m.run;
        offset += m.height - estimatedHeight(m.run);
        from = m.run + 1;
    }
    return std::min(runCount(), firstBelow(from, offset));
}

int LazyRowBlock::heightForWidth(int width) const
{
    return std::min(listHeight(width), kTallest);
}

int LazyRowBlock::listHeight(int width) const
{
    // A block not shown hears of no row that changed its height: it measures every time.
    if (heightWidth_ == width && isVisible())
        return height_;
    const int runs = runCount();
    int total = 0;
    if (runs > 0) {
        const std::vector<Measured> measured = measuredRuns(width);
        total = (runs - 1) * kRunRows * (estimate_ + spacing_) + estimatedHeight(runs - 1)
            + offsetAt(measured, measured.size());
    }
    heightWidth_ = width;
    height_ = total;
    return total;
}

bool LazyRowBlock::detached() const
{
    const QWidget* top = window();
    return !top->isVisible() && !top->parentWidget();
}

int LazyRowBlock::widestRun(bool minimum) const
{
    int w = 0;
    if (detached())
        return w;
    for (const int run : built_) {
        const QWidget* holder = runs_[std::size_t(run)].widget;
        w = std::max(w, minimum ? holder->minimumSizeHint().width() : holder->sizeHint().width());
    }
    return w;
}

QSize LazyRowBlock::sizeHint() const
{
    const int w = widestRun(false);
    return {w, heightForWidth(width() > 0 ? width() : w)};
}

QSize LazyRowBlock::minimumSizeHint() const
{
    const int w = widestRun(true);
    return {w, heightForWidth(width() > 0 ? width() : w)};
}

QList<QWidget*> LazyRowBlock::builtRows() const
{
    QList<QWidget*> out;
    for (const Run& r : runs_) {
        if (!r.widget)
            continue;
        QLayout* rows = r.widget->layout();
        for (int i = 0; i < rows->count(); ++i)
            if (QWidget* w = rows->itemAt(i)->widget())
                out.append(w);
    }
    return out;
}

void LazyRowBlock::build(int run)
{
    Run& r = runs_[std::size_t(run)];
    if (r.widget)
        return;
    // Filled while hidden and shown once: a row shown on its own would lay out the run each time.
    auto* holder = new QWidget(this);
    holder->setObjectName(u"pagedListRun"_s);
    auto* rows = new RowBoxLayout(QBoxLayout::TopToBottom, holder);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(spacing_);
    const int from = run * kRunRows;
    const bool placed = !detached();
    const BuildingRows building;
    for (int i = 0; i < rowsIn(run); ++i) {
        QWidget* row = builder_(first_ + from + i);
        rows->addWidget(row);
        // Rows hidden on purpose stay hidden.
        if (placed && !(row->isHidden() && row->testAttribute(Qt::WA_WState_ExplicitShowHide)))
            row->show();
    }
    r.widget = holder;
    built_.push_back(run);
    chainRun(run);
    forgetHeight();
}

namespace {

// The widgets of a run that take the focus, in the order of the focus chain within each row.
QList<QWidget*> focusablesOf(QWidget* holder)
{
    QList<QWidget*> out;
    QLayout* rows = holder->layout();
    for (int i = 0; i < rows->count(); ++i) {
        QWidget* row = rows->itemAt(i)->widget();
        if (!row)
            continue;
        // A row joined the window whole, so its own chain is one stretch of the window's.
        QWidget* w = row;
        do {
            if (w->focusPolicy() != Qt::NoFocus)
                out.append(w);
            w = w->nextInFocusChain();
        } while (w != row && row->isAncestorOf(w));
    }
    return out;
}

} // namespace

void LazyRowBlock::chainRun(int run)
{
    // A widget joins the focus chain at the window's end: a run built after others (scrolled
    // back to, or built again) would come after everything that follows the list, and Tab would
    // leave the list in the middle. Only the widgets Tab stops at need their place.
    QWidget* holder = runs_[std::size_t(run)].widget;
    if (!holder || detached())
        return;
    const QList<QWidget*> own = focusablesOf(holder);
    if (own.isEmpty())
        return;
    QWidget* anchor = nullptr;
    int before = -1;
    for (const int r : built_)
        if (r < run && r > before)
            before = r;
    while (before >= 0 && !anchor) {
        if (QWidget* h = runs_[std::size_t(before)].widget) {
            const QList<QWidget*> earlier = focusablesOf(h);
            if (!earlier.isEmpty())
                anchor = earlier.last();
        }
        int next = -1;
        for (const int r : built_)
            if (r < before && r > next)
                next = r;
        before = next;
    }
    // No built row before it: the run follows what stands before the list.
    for (QWidget* w = previousInFocusChain(); !anchor && w && w != window(); w = w->previousInFocusChain())
        if (w->focusPolicy() != Qt::NoFocus && !isAncestorOf(w))
            anchor = w;
    // Nothing before the list takes the focus: its first row stays first and the others follow it.
    if (!anchor)
        anchor = own.first();
    if (anchor->window() != own.first()->window())
        return;
    for (QWidget* w : own) {
        if (w == anchor)
            continue;
        if (anchor->nextInFocusChain() != w)
            QWidget::setTabOrder(anchor, w);
        anchor = w;
    }
}

void LazyRowBlock::release(int run)
{
    Run& r = runs_[std::size_t(run)];
    if (!r.widget)
        return;
    r.knownWidth = width();
    r.knownHeight = layoutHeight(r.widget->layout(), width());
    const auto at = std::lower_bound(remembered_.begin(), remembered_.end(), run);
    if (at == remembered_.end() || *at != run)
        remembered_.insert(at, run);
    QWidget* holder = std::exchange(r.widget, nullptr);
    built_.erase(std::remove(built_.begin(), built_.end(), run), built_.end());
    forgetHeight();
    // Hidden at once and deleted later (a row may be the one whose tap got here). It stays where
    // it is meanwhile: a subtree taken out of the window is styled again under the application's
    // sheet, every widget of it, only to be deleted.
    holder->hide();
    holder->setObjectName(u"pagedListRunGone"_s);
    holder->deleteLater();
}

void LazyRowBlock::truncate(int count)
{
    count = std::clamp(count, 0, count_);
    if (count == count_)
        return;
    const int keptRuns = (count + kRunRows - 1) / kRunRows;
    const int runs = runCount();
    // The count shrinks before any row goes: hiding the row that holds the focus moves the focus
    // on and may scroll the list, and the pass over the rows that the scroll runs must then build
    // only rows the model still has.
    count_ = count;
    const int firstGone = count / kRunRows;
    for (const int run : std::vector<int>(built_))
        if (run >= firstGone)
            release(run);
    for (int run = firstGone; run < runs; ++run)
        runs_[std::size_t(run)] = Run();
    remembered_.erase(std::lower_bound(remembered_.begin(), remembered_.end(), firstGone), remembered_.end());
    runs_.resize(std::size_t(keptRuns));
    forgetHeight();
    placeRuns();
    updateGeometry();
    updateLater();
}

void LazyRowBlock::extend(int more)
{
    if (more <= 0)
        return;
    const int oldCount = count_;
    count_ += more;
    runs_.resize(std::size_t(runCount()));
    // A built last run that was short takes its share of the new rows at once: it is in view or
    // near it.
    const int lastRun = oldCount > 0 ? (oldCount - 1) / kRunRows : -1;
    if (lastRun >= 0 && oldCount % kRunRows != 0) {
        if (QWidget* holder = runs_[std::size_t(lastRun)].widget) {
            auto* rows = static_cast<QBoxLayout*>(holder->layout());
            const int end = std::min(count_, (lastRun + 1) * kRunRows);
            const BuildingRows building;
            for (int i = oldCount; i < end; ++i) {
                QWidget* row = builder_(first_ + i);
                rows->addWidget(row);
                if (!(row->isHidden() && row->testAttribute(Qt::WA_WState_ExplicitShowHide)))
                    row->show();
            }
            chainRun(lastRun);
        } else {
            runs_[std::size_t(lastRun)].knownHeight = -1;
        }
    }
    forgetHeight();
    // A windowed block keeps its height: the new rows only change the bar's scale.
    if (windowed() && !detached())
        placeRuns();
    updateGeometry();
    updateLater();
}

QAbstractScrollArea* LazyRowBlock::area() const
{
    // The area that scrolls the rows up and down: one that only scrolls sideways (a wide table's
    // card) shows all of its height, so every row would be in its view.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* a = qobject_cast<QAbstractScrollArea*>(w))
            if (a->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
                return a;
    return nullptr;
}

void LazyRowBlock::watchArea()
{
    QAbstractScrollArea* a = area();
    if (!a || a == watched_)
        return;
    watched_ = a;
    // Scrolling builds what comes into view before it is painted.
    barValue_ = a->verticalScrollBar()->value();
    connect(a->verticalScrollBar(), &QScrollBar::valueChanged, this, &LazyRowBlock::followBar);
    connect(a->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] {
        if (anchorPending_)
            keepAnchor();
    });
    a->viewport()->installEventFilter(this);
}

bool LazyRowBlock::eventFilter(QObject* watched, QEvent* event)
{
    if (watched_ && watched == watched_->viewport() && event->type() == QEvent::Resize) {
        // The bar's scale follows the view's height.
        if (windowed() && !detached())
            placeRuns();
        updateLater();
    }
    return QWidget::eventFilter(watched, event);
}

void LazyRowBlock::followBar()
{
    QScrollBar* bar = watched_->verticalScrollBar();
    const int value = bar->value();
    const int moved = value - barValue_;
    barValue_ = value;
    if (keeping_) {
        updateRows(false);
        updateLater();
        return;
    }
    const bool window = windowed() && isVisible() && !detached();
    if (window) {
        const int top = viewTop();
        // A jump lands where the thumb points: a drag, the bar's ends, a far value. Anything else
        // moves the rows by as much as the bar, a row that took the focus included, however tall.
        bool jump = bar->isSliderDown() || value == bar->minimum() || value == bar->maximum();
        if (!jump && std::abs(moved) > bar->pageStep()) {
            QWidget* focus = QApplication::focusWidget();
            QWidget* viewport = watched_->viewport();
            jump = !(focus && isAncestorOf(focus)
                     && QRect(focus->mapTo(viewport, QPoint(0, 0)), focus->size()).intersects(viewport->rect()));
        }
        offset_ = top - (jump ? listPlace(top) : top - offset_);
    }
    takeAnchor();
    updateRows(false);
    // Placed at the new offset, and the bar put where the rows now are.
    if (window)
        placeRuns();
    updateLater();
}

void LazyRowBlock::updateLater()
{
    later_.ask(this, [this] { updateRows(true); });
}

void LazyRowBlock::updateRows(bool buildMargin)
{
    const int runs = runCount();
    if (runs == 0)
        return;
    watchArea();
    QAbstractScrollArea* a = watched_;
    const bool shown = a && a->isVisible() && isVisible() && width() > 0;
    // In block coordinates: the runs the view shows are built at once; those within the margin
    // beyond, one run per turn, nearest first, once the view has been painted; those past twice the
    // margin are let go in a later turn (a pass while the layout settles may see the block anywhere),
    // unless they hold the keyboard focus. Only the runs near the view and those built are looked at.
    bool changed = false;
    int next = -1;
    int nextDistance = 0;
    const auto consider = [&](int run, int distance, bool now, bool wanted) {
        if (runs_[std::size_t(run)].widget)
            return;
        if (now) {
            build(run);
            changed = true;
        } else if (wanted && (next < 0 || distance < nextDistance)) {
            next = run;
            nextDistance = distance;
        }
    };
    if (shown) {
        QWidget* viewport = a->viewport();
        const int top = viewTop() - offset_;
        const int bottom = top + viewport->height();
        const int margin = kMarginRows * (estimate_ + spacing_);
        const int w = width();
        const std::vector<Measured> measured = measuredRuns(w);
        const auto distanceOf = [&](int y, int h) {
            return y + h <= top ? top - (y + h) : y >= bottom ? y - bottom : 0;
        };
        const std::vector<int> before = built_;
        const int first = runBelow(top - margin - 1, measured);
        int y = first < runs ? runTop(first, measured) : 0;
        for (int run = first; run < runs && y <= bottom + margin; ++run) {
            const int h = runHeight(run, w);
            const int distance = distanceOf(y, h);
            consider(run, distance, distance == 0, distance <= margin);
            y += h + spacing_;
        }
        if (buildMargin) {
            QWidget* focus = QApplication::focusWidget();
            for (const int run : before) {
                const Run& r = runs_[std::size_t(run)];
                if (!r.widget || (focus && r.widget->isAncestorOf(focus)))
                    continue;
                if (distanceOf(runTop(run, measured), runHeight(run, w)) > 2 * margin) {
                    release(run);
                    changed = true;
                }
            }
        }
    } else {
        // Not shown yet, nothing is known of the view: the first rows of the list are.
        for (int run = 0; run < runs && first_ + run * kRunRows < kMarginRows; ++run) {
            const int firstRow = first_ + run * kRunRows;
            consider(run, firstRow, firstRow < kHiddenRows, true);
        }
    }
    if (next >= 0) {
        if (buildMargin) {
            build(next);
            changed = true;
        }
        updateLater();
    }
    if (changed) {
        if (!detached())
            placeRuns();
        updateGeometry();
    }
}

void LazyRowBlock::placeRuns()
{
    if (placing_)
        return;
    placing_ = true;
    const int w = width();
    // Rows not built stand in at the average height of those built at this width.
    qint64 measuredHeight = 0;
    int rows = 0;
    for (const int run : built_) {
        measuredHeight +=
            layoutHeight(runs_[std::size_t(run)].widget->layout(), w) - qint64(spacing_) * (rowsIn(run) - 1);
        rows += rowsIn(run);
    }
    if (rows > 0)
        estimate_ = std::max(1, int(measuredHeight / rows));
    // The built runs' heights are measured anew here: a row in them may have changed its own.
    forgetHeight();
    if (!windowed())
        offset_ = 0;
    placeBuilt();
    placing_ = false;
    keepAnchor();
}

void LazyRowBlock::placeBuilt()
{
    const int w = width();
    const std::vector<Measured> measured = measuredRuns(w);
    for (const int run : built_) {
        QWidget* holder = runs_[std::size_t(run)].widget;
        const QRect place(0, runTop(run, measured) + offset_, w, runHeight(run, w));
        if (holder->geometry() != place)
            holder->setGeometry(place);
        holder->show();
    }
}

void LazyRowBlock::takeAnchor()
{
    anchorRun_ = -1;
    anchorPending_ = false;
    if (!watched_ || !isVisible() || width() <= 0 || detached())
        return;
    // Only the block under the top of the view: what changes in it moves nothing above it.
    const int top = viewTop();
    if (top < 0 || top >= height())
        return;
    const int listTop = top - offset_;
    const std::vector<Measured> measured = measuredRuns(width());
    const int run = runBelow(listTop, measured);
    if (run >= runCount())
        return;
    anchorRun_ = run;
    anchorInto_ = listTop - runTop(run, measured);
}

void LazyRowBlock::keepAnchor()
{
    if (keeping_ || !watched_ || detached())
        return;
    if (anchorRun_ >= runCount())
        anchorRun_ = -1;
    if (windowed()) {
        keepWindow();
        return;
    }
    if (anchorRun_ < 0)
        return;
    QScrollBar* bar = watched_->verticalScrollBar();
    QWidget* viewport = watched_->viewport();
    keeping_ = true;
    // Scrolling builds the rows the view comes to, which may move the anchor again as the estimate
    // takes them in: a few rounds at most, each on rows already built.
    for (int round = 0; round < 4; ++round) {
        const int want = runTop(anchorRun_, measuredRuns(width())) + anchorInto_;
        const int shift = want - mapFrom(viewport, QPoint(0, 0)).y();
        anchorPending_ = shift != 0;
        if (shift == 0)
            break;
        if (!shiftBar(bar, shift))
            break;
    }
    keeping_ = false;
}

bool LazyRowBlock::shiftBar(QScrollBar* bar, int shift)
{
    if (bar->value() + shift > bar->maximum()) {
        // The estimate grew the block: the area takes its new height now, not in a later turn
        // that would paint the stand-ins first.
        updateGeometry();
        QEvent request(QEvent::LayoutRequest);
        QCoreApplication::sendEvent(watched_, &request);
    }
    const int before = bar->value();
    bar->setValue(before + shift);
    return bar->value() != before;
}

bool LazyRowBlock::windowed() const
{
    return listHeight(width()) > kTallest;
}

int LazyRowBlock::viewTop() const
{
    return watched_ ? mapFrom(watched_->viewport(), QPoint(0, 0)).y() : 0;
}

int LazyRowBlock::blockPlace(int listY) const
{
    const int whole = listHeight(width());
    const int high = height();
    const int view = watched_ ? watched_->viewport()->height() : 0;
    if (whole <= high || high <= view || listY <= 0)
        return listY;
    if (listY >= whole - view)
        return listY - (whole - high);
    return int(qint64(listY) * (high - view) / (whole - view));
}

int LazyRowBlock::listPlace(int blockY) const
{
    const int whole = listHeight(width());
    const int high = height();
    const int view = watched_ ? watched_->viewport()->height() : 0;
    if (whole <= high || high <= view || blockY <= 0)
        return blockY;
    if (blockY >= high - view)
        return blockY + (whole - high);
    return int(qint64(blockY) * (whole - view) / (high - view));
}

void LazyRowBlock::keepWindow()
{
    QScrollBar* bar = watched_->verticalScrollBar();
    keeping_ = true;
    // As in keepAnchor: the rows the bar comes to may change the estimate, and with it the scale.
    for (int round = 0; round < 4; ++round) {
        const int top = viewTop();
        // Off the block the bar stays, and the offset is what its place on the bar says.
        if (anchorRun_ < 0) {
            const int offset = top - listPlace(top);
            anchorPending_ = false;
            if (offset != offset_) {
                offset_ = offset;
                placeBuilt();
            }
            break;
        }
        const int listTop = runTop(anchorRun_, measuredRuns(width())) + anchorInto_;
        const int want = blockPlace(listTop);
        if (want - listTop != offset_) {
            offset_ = want - listTop;
            placeBuilt();
        }
        const int shift = want - top;
        anchorPending_ = shift != 0;
        if (shift == 0)
            break;
        if (!shiftBar(bar, shift))
            break;
    }
    keeping_ = false;
}

bool LazyRowBlock::event(QEvent* event)
{
    // A row that changed its size asks its run to lay out again, and the run asks the block.
    if (event->type() == QEvent::LayoutRequest) {
        forgetHeight();
        placeRuns();
        updateGeometry();
    }
    return QWidget::event(event);
}

void LazyRowBlock::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeRuns();
    updateRows(false);
    updateLater();
}

void LazyRowBlock::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    updateLater();
}

void LazyRowBlock::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    forgetHeight();
    // Runs built while the block stood on its own were not placed yet.
    placeRuns();
    watchArea();
    updateRows(false);
    updateLater();
}
