#pragma once

// A row (or column) of segments with one selected: the segment painting shared with SegmentSwitch
// and the n-segment control of tab strips.

#include "core/ui/theme/theme_follower.h"

#include <QPushButton>
#include <QStringList>
#include <QWidget>

#include <functional>

class QPainter;
class QPainterPath;
struct AppTheme;

// Which container colours a selected segment takes.
enum class SegmentTone { primary, secondary };

// One segment, painted from the theme in force at each paint: in the classic look a pill inside
// the control's track, in the modern look an outlined run whose outer corners are rounded.
// Labels wrap onto at most maxLines lines, the last one elided.
class SegmentButton : public QPushButton
{
    Q_OBJECT
public:
    SegmentButton(const QString& text, QWidget* parent = nullptr);

    // Where the segment stands in its control: it rounds only the control's outer corners and,
    // after the first, leaves its leading edge to the segment before it.
    void setPlacement(int index, int count, Qt::Orientation orientation);
    void setTone(SegmentTone tone);
    void setPadding(int padding);
    void setMaxLines(int lines);
    int maxLines() const { return maxLines_; }

    // The label's lines in a width (at most maxLines, the last elided).
    QStringList labelLines(int width) const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {48, 44}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

    static constexpr int kMinHeight = 44;
    static constexpr double kModernRadius = 10;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPainterPath shape(const QRectF& r, bool classic) const;

    int index_ = 0;
    int count_ = 1;
    Qt::Orientation orientation_ = Qt::Horizontal;
    SegmentTone tone_ = SegmentTone::primary;
    int padding_ = 12;
    int maxLines_ = 1;
};

// The classic look's track behind a segment control's segments.
void paintClassicSegmentTrack(QPainter& painter, const QRectF& rect, const AppTheme& theme);

// n labelled segments, one selected, no check mark; horizontal segments share the width equally,
// vertical ones stack at their own heights.
class SegmentedControl : public ThemeFollower<QWidget>
{
    Q_OBJECT
public:
    struct Options
    {
        QStringList labels;
        int selected = 0;
        Qt::Orientation orientation = Qt::Horizontal;
        int maxLines = 2;
        SegmentTone tone = SegmentTone::secondary;
        // A tap on a segment, also on the selected one; the control shows the tapped one selected.
        std::function<void(int)> onSelected;
    };
    explicit SegmentedControl(Options options, QWidget* parent = nullptr);

    int selected() const { return selected_; }
    // The page's value; not reported back.
    void setSelected(int index);
    void setLabels(const QStringList& labels);
    // A row or a column of segments; pages pick it by the width they have.
    void setOrientation(Qt::Orientation orientation);
    Qt::Orientation orientation() const { return options_.orientation; }
    int count() const { return int(segments_.size()); }
    SegmentButton* segment(int index) const { return segments_.value(index); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

    static constexpr int kTrackInset = 2;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void applyTheme() override;
    void arrange();
    void fitHeight();
    void tap(int index);

    Options options_;
    QList<SegmentButton*> segments_;
    int selected_ = 0;
};
