#pragma once

// The date tabs of a report page. Classic: labels on the top bar's colour with a 3-pixel
// indicator under the selected one, continuing the bar. Modern under the brand header: a
// SegmentedControl, 48 high. Modern in the report's own top bar: the same labels, 48 high and
// scrolling, on the primary colour (wide) or on the surface (narrow).

#include "core/ui/theme/theme_follower.h"

#include <QAbstractButton>
#include <QStringList>
#include <QWidget>
#include <functional>

class QHBoxLayout;
class QScrollArea;
class SegmentedControl;

class ReportTabStrip : public ThemeFollower<QWidget>
{
    Q_OBJECT
public:
    enum class Look { bar, segments, onPrimary, onSurface };

    // onTap runs for every tap, the selected tab's too (the custom tab opens its filter again).
    // Without a look the UI style picks bar (classic) or segments (modern).
    ReportTabStrip(QStringList titles, std::function<void(int)> onTap, QWidget* parent = nullptr);
    ReportTabStrip(QStringList titles, std::function<void(int)> onTap, Look look, QWidget* parent = nullptr);

    int current() const { return current_; }
    // The page's choice; not reported back.
    void setCurrent(int index);
    int count() const { return int(titles_.size()); }
    QString tabText(int index) const { return titles_.value(index); }
    // What a tap lands on: the classic tab or the modern segment.
    QAbstractButton* tab(int index) const;
    bool classic() const { return look_ == Look::bar; }
    Look look() const { return look_; }
    // Between the two labelled looks of the modern top bar; the segments stay segments.
    void setLook(Look look);
    // Whether the tabs scroll at their own widths instead of sharing the width.
    bool scrolls() const { return scrolls_; }
    QColor background() const;
    QColor foreground() const;
    // A label's colour: unselected labels on the primary colour are dimmed.
    QColor labelColor(bool selected) const;

    // The classic tabs scroll when the width is under this.
    static double scrollBelow(int count, double textScale) { return count * 4 * 16 * textScale; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    class ClassicTab;
    void applyTheme() override;
    void arrange();

    QStringList titles_;
    std::function<void(int)> onTap_;
    int current_ = 0;
    void buildLabels();

    Look look_ = Look::bar;
    bool scrolls_ = false;
    QList<ClassicTab*> tabs_;
    QHBoxLayout* row_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    SegmentedControl* segments_ = nullptr;
};
