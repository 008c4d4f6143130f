#pragma once

// The segment selector of a report page: nothing for no titles, a plain selected label for one,
// a segmented control for more; two titles in the classic look slide as a SegmentSwitch.

#include <QStringList>
#include <QWidget>
#include <algorithm>
#include <functional>

class SegmentedControl;
class SegmentSwitch;

class ReportSegmentBar : public QWidget
{
    Q_OBJECT
public:
    struct Options
    {
        QStringList titles;
        int index = 0;
        std::function<void(int)> onChanged;
        double width = 280;
    };
    explicit ReportSegmentBar(Options options, QWidget* parent = nullptr);

    // Null with fewer than two titles, and for the classic look's two.
    SegmentedControl* control() const { return control_; }
    // The classic look's control for two titles; null otherwise.
    SegmentSwitch* segmentSwitch() const { return switch_; }
    int barHeight() const { return std::max(minimumHeight(), sizeHint().height()); }
    // For a bar whose width follows its surroundings.
    void setBarWidth(double width);
    double barWidth() const { return options_.width; }
    // The control's width: scaled with the text when the text is enlarged.
    static double controlWidth(double width, double textScale) { return textScale > 1 ? width * textScale : width; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Options options_;
    bool classic_ = false;
    SegmentedControl* control_ = nullptr;
    SegmentSwitch* switch_ = nullptr;
};
