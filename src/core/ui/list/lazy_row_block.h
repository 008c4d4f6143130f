#pragma once

// A block of a long list's rows that holds widgets only for the rows near the view. The rows are
// kept in runs of a few; a run is built when it comes near the viewport of the scroll area the
// block sits in and released again once it is far away, keeping the height it had. A run never
// built stands in with the rows' average height, so the scroll range covers every row from the
// start and a 100,000-row answer costs a few runs of widgets, not 100,000.
//
// A widget is at most 16,777,215 px high, and rows may add up to more. A block whose rows do is
// kTallest high and shows a window onto them: a row stands at its place in the whole list plus an
// offset, which follows the view. The scroll bar then stands for the whole list, scaled: a jump
// lands where the thumb points, a step (the wheel, a key, Tab to the next row) moves the rows by
// as much as it moves the bar, and the bar is put back where the rows now are, so its ends are the
// list's ends.

#include "core/utils/queued_once.h"

#include <QList>
#include <QWidget>
#include <array>
#include <functional>
#include <vector>

class QAbstractScrollArea;
class QScrollBar;

class LazyRowBlock : public QWidget
{
    Q_OBJECT
public:
    // Makes the row of that index of the whole list.
    using Builder = std::function<QWidget*(int index)>;

    // Rows per run, and how many rows beyond the view are built too (a run per turn of the event
    // loop, so Tab and a short scroll find them ready). A row under the application's sheet costs a
    // few milliseconds: a wide margin was seconds of building nobody scrolled to, and a run of ten a
    // turn was one long frame after another. A run in view is built only as far as the view shows
    // it and filled in with the margin.
    static constexpr int kRunRows = 5;
    static constexpr int kMarginRows = 40;
    // The highest a block is: well below a widget's limit, which also holds what the page shows
    // around the list.
    static constexpr int kTallest = 15'000'000;

    LazyRowBlock(int first, int count, Builder builder, int spacing, QWidget* parent = nullptr);
    ~LazyRowBlock() override;

    // Whether rows are being built for a block now: a row may put off work that only its being
    // seen needs, as rows are built a screen beyond the view.
    static bool buildingRows();

    int first() const { return first_; }
    int count() const { return count_; }
    // The rows from `count` on leave the list: their widgets are dropped at once.
    void truncate(int count);
    // Further rows join at the end; the rows already built stay as they are.
    void extend(int more);
    // The row widgets built now, in list order.
    QList<QWidget*> builtRows() const;

    bool hasHeightForWidth() const override { return true; }
    // At most kTallest; listHeight is what the rows add up to.
    int heightForWidth(int width) const override;
    int listHeight(int width) const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    struct Run
    {
        QWidget* widget = nullptr;
        // The rows of the run its widget holds, from the run's first: the others stand in at the
        // estimate above and below them.
        int from = 0;
        int to = 0;
        int knownWidth = -1; // the width its height was last measured at
        int knownHeight = -1;
    };
    // The tops of a run's rows and, last, where the run after it starts, for the run at `top`.
    using RowTops = std::array<int, kRunRows + 1>;

    // Whether the block stands in a tree of its own that is put in place later. A widget shown or
    // measured there is styled under the application's sheet, and again at every level the tree
    // is put into, every widget of it: its rows are neither shown nor measured until then.
    bool detached() const;
    int runCount() const;
    int rowsIn(int run) const;
    int runHeight(int run, int width) const;
    // Whether the run's widget holds all of its rows.
    bool whole(int run) const;
    RowTops rowTops(int run, int top, int width) const;
    // The height a run stands in with while it is neither built nor measured at the width.
    int estimatedHeight(int run) const;
    // The runs whose height may differ from the estimate at the width (built, or measured there
    // before they went), in list order, with their heights and how much the runs before each add
    // beyond their estimates. A pass over the block walks these, not thousands of runs.
    struct Measured
    {
        int run;
        int height;
        int offsetBefore;
    };
    std::vector<Measured> measuredRuns(int width) const;
    // What the measured runs before the one at `at` add beyond their estimates.
    int offsetAt(const std::vector<Measured>& measured, std::size_t at) const;
    // The top of a run, given the measured runs at the width.
    int runTop(int run, const std::vector<Measured>& measured) const;
    // The top of a row of the block, given the measured runs at the width.
    int rowTop(int row, const std::vector<Measured>& measured) const;
    // The first run whose bottom lies below y (runCount() when none).
    int runBelow(int y, const std::vector<Measured>& measured) const;
    // The widest of the built runs' hints (or minimum hints).
    int widestRun(bool minimum) const;
    // Builds the run's rows from `from` to `to` (within the run), and those between them and the
    // rows it holds already.
    void build(int run, int from, int to);
    void release(int run);
    // Puts the run's rows in the window's focus chain after the rows before them.
    void chainRun(int run);
    // Builds the rows the view shows now; with buildMargin, a piece of the margin or a few of the
    // runs far away are let go, and the next turn is queued while either is left.
    void updateRows(bool buildMargin);
    // Builds the rows in view of the runs in view; false when they were all there.
    bool buildInView();
    // Lets go of the runs far from the view: with `few`, a few of the farthest, else only as many
    // as keep what is held far away bounded. True when some are left.
    bool releaseFar(bool few);
    void updateLater();
    void placeRuns();
    // Puts the built runs at their places, at the offset.
    void placeBuilt();
    // The row under the top of the view when it was scrolled there, and how far into it the top
    // was: rows built afterwards change the estimate of the rows above it, and the view follows
    // the row instead of showing the stand-ins that move into its place.
    void takeAnchor();
    void keepAnchor();
    // Moves the area's bar by shift, growing the area first where the block outgrew it; false
    // when the bar could not move.
    bool shiftBar(QScrollBar* bar, int shift);
    // Whether the rows add up to more than the block is high, at its width.
    bool windowed() const;
    // The top of the view in block coordinates.
    int viewTop() const;
    // Where the bar puts a place of the whole list in the block, and back: one to one above the
    // block and below it, scaled in between, so the ends of both meet.
    int blockPlace(int listY) const;
    int listPlace(int blockY) const;
    // The bar moved: the offset follows a step and is taken afresh after a jump.
    void followBar();
    // Keeps the view on the anchor (or where it is) and puts the bar where that place belongs.
    void keepWindow();
    QAbstractScrollArea* area() const;
    void watchArea();

    // The whole height is asked for again and again at one width while a page lays out: it is
    // kept until anything it depends on changes.
    void forgetHeight() { heightWidth_ = -1; }

    int first_ = 0;
    int count_ = 0;
    Builder builder_;
    int spacing_ = 0;
    std::vector<Run> runs_;
    // The runs that hold widgets now: a few of the thousands a long list has.
    std::vector<int> built_;
    // The runs let go with the height they had, in list order.
    std::vector<int> remembered_;
    mutable int heightWidth_ = -1;
    mutable int height_ = 0;
    // The height a row not built stands in with: the average of those built, at first about one
    // line of a list row with its padding.
    int estimate_ = 48;
    QueuedOnce later_;
    bool placing_ = false;
    int anchorRow_ = -1;
    int anchorInto_ = 0;
    // The scroll bar could not reach the anchor yet: its range grows once the layout has the new height.
    bool anchorPending_ = false;
    bool keeping_ = false;
    bool buildingView_ = false;
    // The next turn lets far runs go rather than build, while both are wanted.
    bool releaseTurn_ = false;
    QAbstractScrollArea* watched_ = nullptr;
    // A row's place in the block is its place in the whole list plus this (0 but for a windowed
    // block).
    int offset_ = 0;
    // The bar's value when it was last seen, to tell a step from a jump.
    int barValue_ = 0;
};
