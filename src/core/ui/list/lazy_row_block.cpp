#include "core/ui/list/lazy_row_block.h"

#include "core/ui/list/row_box_layout.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QEvent>
#include <QScopedValueRollback>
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
// The margin is built this many rows a turn, and this many runs far from the view are let go in a
// turn that builds none: a turn that built ten rows of goods or members and dropped the runs a jump
// left behind was a frame too long.
constexpr int kPieceRows = LazyRowBlock::kRunRows;
constexpr int kReleaseRuns = 4;
// Rows held far from the view beyond which they are let go even in a turn that builds: a scroll
// that never rests builds in every turn, and would hold every row it passed.
constexpr int kFarRows = 2 * LazyRowBlock::kMarginRows;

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
        return layoutHeight(r.widget->layout(), width) + (r.from + rowsIn(run) - r.to) * (estimate_ + spacing_);
    if (r.knownHeight >= 0 && r.knownWidth == width)
        return r.knownHeight;
    return estimatedHeight(run);
}

bool LazyRowBlock::whole(int run) const
{
    const Run& r = runs_[std::size_t(run)];
    return r.widget && r.from == 0 && r.to == rowsIn(run);
}

LazyRowBlock::RowTops LazyRowBlock::rowTops(int run, int top, int width) const
{
    RowTops tops{};
    const int n = rowsIn(run);
    const Run& r = runs_[std::size_t(run)];
    if (!r.widget || detached()) {
        // A run measured before it went keeps one height: its rows share it evenly.
        const qint64 span = runHeight(run, width) + spacing_;
        for (int k = 0; k <= n; ++k)
            tops[std::size_t(k)] = top + int(k * span / n);
        return tops;
    }
    const int stride = estimate_ + spacing_;
    for (int k = 0; k < r.from; ++k)
        tops[std::size_t(k)] = top + k * stride;
    // As the box lays them out: an empty row (hidden on purpose) takes neither height nor spacing.
    const QLayout* rows = r.widget->layout();
    int y = top + r.from * stride;
    for (int k = r.from; k < r.to; ++k) {
        tops[std::size_t(k)] = y;
        const QLayoutItem* item = rows->itemAt(k - r.from);
        if (item && !item->isEmpty())
            y += (item->hasHeightForWidth() ? item->heightForWidth(width) : item->sizeHint().height()) + spacing_;
    }
    const int below = top + r.from * stride + layoutHeight(rows, width) + spacing_;
    for (int k = r.to; k <= n; ++k)
        tops[std::size_t(k)] = below + (k - r.to) * stride;
    return tops;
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
            h = runHeight(run, width);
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

int LazyRowBlock::rowTop(int row, const std::vector<Measured>& measured) const
{
    const int run = row / kRunRows;
    return rowTops(run, runTop(run, measured), width())[std::size_t(row % kRunRows)];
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

void LazyRowBlock::build(int run, int from, int to)
{
    Run& r = runs_[std::size_t(run)];
    from = std::max(0, from);
    to = std::min(rowsIn(run), to);
    if (r.widget) {
        // The rows a run holds are one stretch: those between it and the new ones come too.
        from = std::min(from, r.from);
        to = std::max(to, r.to);
        if (from == r.from && to == r.to)
            return;
    } else if (from >= to) {
        return;
    }
    const bool fresh = !r.widget;
    if (fresh) {
        // Filled while hidden and shown once: a row shown on its own would lay out the run each time.
        auto* holder = new QWidget(this);
        holder->setObjectName(u"pagedListRun"_s);
        auto* rows = new RowBoxLayout(QBoxLayout::TopToBottom, holder);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(spacing_);
        r.widget = holder;
        r.from = r.to = from;
    }
    auto* rows = static_cast<QBoxLayout*>(r.widget->layout());
    const int base = first_ + run * kRunRows;
    const bool placed = !detached();
    const BuildingRows building;
    const auto add = [&](int at, int k) {
        QWidget* row = builder_(base + k);
        rows->insertWidget(at, row);
        // Rows hidden on purpose stay hidden.
        if (placed && !(row->isHidden() && row->testAttribute(Qt::WA_WState_ExplicitShowHide)))
            row->show();
    };
    for (int k = from; k < r.from; ++k)
        add(k - from, k);
    for (int k = r.to; k < to; ++k)
        add(rows->count(), k);
    r.from = from;
    r.to = to;
    if (fresh)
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
    // Only a whole run's height is worth keeping: one built in part stands in at the estimate.
    if (whole(run)) {
        r.knownWidth = width();
        r.knownHeight = layoutHeight(r.widget->layout(), width());
        const auto at = std::lower_bound(remembered_.begin(), remembered_.end(), run);
        if (at == remembered_.end() || *at != run)
            remembered_.insert(at, run);
    }
    r.from = r.to = 0;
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
        Run& r = runs_[std::size_t(lastRun)];
        if (r.widget && r.to == oldCount - lastRun * kRunRows) {
            build(lastRun, r.from, kRunRows);
        } else if (!r.widget) {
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
    // The anchor's own moves: the bar may pass places on its way (held at the end of a range
    // that grows a turn later), and the rows there would be built for nothing. The view's rows
    // are built once it is where the anchor wants it.
    if (keeping_) {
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
    if (!shown) {
        // Not shown yet, nothing is known of the view: the first rows of the list are, a run a turn.
        bool changed = false;
        int next = -1;
        for (int run = 0; run < runs && first_ + run * kRunRows < kMarginRows; ++run) {
            if (whole(run))
                continue;
            if (first_ + run * kRunRows < kHiddenRows) {
                build(run, 0, kRunRows);
                changed = true;
            } else if (next < 0) {
                next = run;
            }
        }
        if (next >= 0) {
            if (buildMargin) {
                build(next, 0, kRunRows);
                changed = true;
            }
            updateLater();
        }
        if (changed) {
            if (!detached())
                placeRuns();
            updateGeometry();
        }
        return;
    }
    // In block coordinates: the rows the view shows are built at once; the margin beyond, a piece
    // a turn, nearest first; the runs past twice the margin are let go in the turns that build
    // nothing (a pass while the layout settles may see the block anywhere), unless they hold the
    // keyboard focus. Only the runs near the view and those built are looked at.
    bool changed = buildInView();
    if (buildMargin) {
        const int top = viewTop() - offset_;
        const int bottom = top + a->viewport()->height();
        const int margin = kMarginRows * (estimate_ + spacing_);
        const int w = width();
        const std::vector<Measured> measured = measuredRuns(w);
        int next = -1;
        int nextDistance = 0;
        bool above = false;
        bool below = false;
        const int first = runBelow(top - margin - 1, measured);
        int y = first < runs ? runTop(first, measured) : 0;
        for (int run = first; run < runs && y <= bottom + margin; ++run) {
            const int h = runHeight(run, w);
            const int distance = y + h <= top ? top - (y + h) : y >= bottom ? y - bottom : 0;
            if (!whole(run) && distance <= margin && (next < 0 || distance < nextDistance)) {
                next = run;
                nextDistance = distance;
                above = y + h <= top;
                below = y >= bottom;
            }
            y += h + spacing_;
        }
        // Beyond the bound at once; else a turn lets a few far runs go or builds a piece, by turns
        // while both are wanted, so the rows a jump left behind go soon and the margin still comes.
        bool farLeft = releaseFar(false);
        const bool releaseNow = farLeft && (next < 0 || releaseTurn_);
        releaseTurn_ = !releaseNow;
        if (releaseNow) {
            farLeft = releaseFar(true);
        } else if (next >= 0) {
            // The piece nearest the view: the run's last rows above it, its first below it; of a
            // run in view, the rows below the view first.
            const Run& r = runs_[std::size_t(next)];
            const int rows = rowsIn(next);
            if (!r.widget)
                build(next, above ? rows - kPieceRows : 0, above ? rows : kPieceRows);
            else if (below ? r.from > 0 : r.to >= rows)
                build(next, r.from - kPieceRows, r.from);
            else
                build(next, r.to, r.to + kPieceRows);
            changed = true;
        }
        if (next >= 0 || farLeft)
            updateLater();
    }
    if (changed) {
        placeRuns();
        updateGeometry();
    }
}

bool LazyRowBlock::buildInView()
{
    // Placing the rows built here keeps the anchor, which comes back here once it moved the view;
    // while it moves it (a resize on the way lands here too), the view is not where it will stay.
    if (buildingView_ || keeping_ || !watched_ || !watched_->isVisible() || !isVisible() || width() <= 0 || detached())
        return false;
    const QScopedValueRollback building(buildingView_, true);
    const int w = width();
    const int viewHeight = watched_->viewport()->height();
    struct Missing
    {
        int run = -1;
        int k = 0;
        int height = 0; // what it stood in with
    };
    // The first row in view that is not built: row by row from the top, so a row taller than the
    // estimate makes room for fewer after it and none is built below the view. The view is where
    // the anchor puts it, or where it is.
    const auto firstMissing = [&](bool anchored) {
        const std::vector<Measured> measured = measuredRuns(w);
        const bool anchor = anchored && anchorRow_ >= 0 && anchorRow_ < count_;
        const int top = anchor ? rowTop(anchorRow_, measured) + anchorInto_ : viewTop() - offset_;
        const int bottom = top + viewHeight;
        const int runs = runCount();
        int run = runBelow(top, measured);
        int y = run < runs ? runTop(run, measured) : 0;
        for (; run < runs && y < bottom; ++run) {
            const RowTops tops = rowTops(run, y, w);
            const Run& r = runs_[std::size_t(run)];
            for (int k = 0; k < rowsIn(run) && tops[std::size_t(k)] < bottom; ++k) {
                const bool built = r.widget && r.from <= k && k < r.to;
                const int next = tops[std::size_t(k + 1)];
                if (!built && next - spacing_ > top)
                    return Missing{run, k, next - tops[std::size_t(k)] - spacing_};
            }
            y = tops[std::size_t(rowsIn(run))];
        }
        return Missing{};
    };
    // Rows built below the anchor leave it where it is, so its place holds until they are placed;
    // the anchor's own row keeps the share of it the view's top was at. Placed, the estimate takes
    // them in, and where the anchor cannot hold (at the end of the list) the view shows rows
    // above it: those are built one at a time and placed each.
    bool builtAny = false;
    for (int pass = 0; pass < 2; ++pass) {
        bool builtNow = false;
        for (int guard = 0; guard < 512; ++guard) {
            const Missing m = firstMissing(pass == 0);
            if (m.run < 0)
                break;
            build(m.run, m.k, m.k + 1);
            builtNow = true;
            if (m.run * kRunRows + m.k == anchorRow_ && m.height > 0) {
                const RowTops tops = rowTops(m.run, 0, w);
                const int real = tops[std::size_t(m.k + 1)] - tops[std::size_t(m.k)] - spacing_;
                anchorInto_ = std::clamp(int(qint64(anchorInto_) * real / m.height), 0, std::max(0, real - 1));
            }
            if (pass > 0)
                placeRuns();
        }
        if (!builtNow)
            break;
        builtAny = true;
        placeRuns();
        updateGeometry();
    }
    return builtAny;
}

bool LazyRowBlock::releaseFar(bool few)
{
    const int top = viewTop() - offset_;
    const int bottom = top + watched_->viewport()->height();
    const int margin = kMarginRows * (estimate_ + spacing_);
    const int w = width();
    const std::vector<Measured> measured = measuredRuns(w);
    QWidget* focus = QApplication::focusWidget();
    std::vector<std::pair<int, int>> far; // distance, run
    int farRows = 0;
    for (const int run : built_) {
        const Run& r = runs_[std::size_t(run)];
        if (focus && r.widget->isAncestorOf(focus))
            continue;
        const int y = runTop(run, measured);
        const int h = runHeight(run, w);
        const int distance = y + h <= top ? top - (y + h) : y >= bottom ? y - bottom : 0;
        if (distance > 2 * margin) {
            far.emplace_back(distance, run);
            farRows += r.to - r.from;
        }
    }
    std::sort(far.begin(), far.end(), std::greater<>());
    std::size_t gone = 0;
    for (; gone < far.size(); ++gone) {
        if (few ? gone >= std::size_t(kReleaseRuns) : farRows <= kFarRows)
            break;
        const Run& r = runs_[std::size_t(far[gone].second)];
        farRows -= r.to - r.from;
        release(far[gone].second);
    }
    if (gone > 0) {
        placeRuns();
        updateGeometry();
    }
    return gone < far.size();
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
        const Run& r = runs_[std::size_t(run)];
        measuredHeight += layoutHeight(r.widget->layout(), w) - qint64(spacing_) * (r.to - r.from - 1);
        rows += r.to - r.from;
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
        const Run& r = runs_[std::size_t(run)];
        QWidget* holder = r.widget;
        const QRect place(0, runTop(run, measured) + r.from * (estimate_ + spacing_) + offset_, w,
                          layoutHeight(holder->layout(), w));
        if (holder->geometry() != place)
            holder->setGeometry(place);
        holder->show();
        // Rows added to a run already shown stand at its corner until its layout runs, a turn later
        // than the frame that would paint them there.
        holder->layout()->activate();
    }
}

void LazyRowBlock::takeAnchor()
{
    anchorRow_ = -1;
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
    const RowTops tops = rowTops(run, runTop(run, measured), width());
    int k = 0;
    while (k + 1 < rowsIn(run) && tops[std::size_t(k + 1)] <= listTop)
        ++k;
    anchorRow_ = run * kRunRows + k;
    anchorInto_ = listTop - tops[std::size_t(k)];
}

void LazyRowBlock::keepAnchor()
{
    if (keeping_ || !watched_ || detached())
        return;
    if (anchorRow_ >= count_)
        anchorRow_ = -1;
    if (windowed()) {
        keepWindow();
        return;
    }
    if (anchorRow_ < 0)
        return;
    QScrollBar* bar = watched_->verticalScrollBar();
    QWidget* viewport = watched_->viewport();
    keeping_ = true;
    // Scrolling builds the rows the view comes to, which may move the anchor again as the estimate
    // takes them in: a few rounds at most, each on rows already built.
    bool moved = false;
    for (int round = 0; round < 4; ++round) {
        const int want = rowTop(anchorRow_, measuredRuns(width())) + anchorInto_;
        const int shift = want - mapFrom(viewport, QPoint(0, 0)).y();
        anchorPending_ = shift != 0;
        if (shift == 0)
            break;
        if (!shiftBar(bar, shift))
            break;
        moved = true;
    }
    keeping_ = false;
    if (moved)
        buildInView();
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
    bool moved = false;
    // As in keepAnchor: the rows the bar comes to may change the estimate, and with it the scale.
    for (int round = 0; round < 4; ++round) {
        const int top = viewTop();
        // Off the block the bar stays, and the offset is what its place on the bar says.
        if (anchorRow_ < 0) {
            const int offset = top - listPlace(top);
            anchorPending_ = false;
            if (offset != offset_) {
                offset_ = offset;
                placeBuilt();
                moved = true;
            }
            break;
        }
        const int listTop = rowTop(anchorRow_, measuredRuns(width())) + anchorInto_;
        const int want = blockPlace(listTop);
        if (want - listTop != offset_) {
            offset_ = want - listTop;
            placeBuilt();
            moved = true;
        }
        const int shift = want - top;
        anchorPending_ = shift != 0;
        if (shift == 0)
            break;
        if (!shiftBar(bar, shift))
            break;
        moved = true;
    }
    keeping_ = false;
    if (moved)
        buildInView();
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
