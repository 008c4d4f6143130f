/*
 * Builds one of four contents from the number of titles and the look: nothing, a label, a sliding
 * switch or a segmented control. The choice is made once in the constructor, and at most one of
 * control_ and switch_ is set. A user's choice goes straight to onChanged as a title index.
 */
#include "core/report/report_segment_bar.h"

#include "core/ui/a11y/a11y.h"
#include "core/ui/controls/segmented_control.h"
#include "core/ui/controls/switches.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/ui_style_probe.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

using namespace Qt::StringLiterals;

ReportSegmentBar::ReportSegmentBar(Options o, QWidget* parent) : QWidget(parent), options_(std::move(o))
{
    setObjectName(u"reportSegmentBar"_s);
    // The look is read once, since the margins, the kind of control and the painted background all
    // depend on it.
    classic_ = UiStyleProbe::isClassic(this);
    auto* row = new QHBoxLayout(this);
    // Classic adds 4 above and below, so its 48 leaves the same 40 for the control.
    row->setContentsMargins(0, classic_ ? 4 : 0, 0, classic_ ? 4 : 0);
    // At least the bar's height; the segments' own minimum wins so they are never clipped.
    setMinimumHeight(classic_ ? 48 : 40);
    if (options_.titles.isEmpty())
        return;
    if (options_.titles.size() == 1) {
        auto* only = new QLabel(options_.titles.first());
        only->setObjectName(u"segmentOnly"_s);
        only->setAlignment(Qt::AlignCenter);
        only->setContentsMargins(8, 8, 8, 8);
        only->setAccessibleName(options_.titles.first());
        A11y::setSelected(only, true);
        const AppTheme& t = AppTheme::of(this);
        UiText::apply(only, t, UiText::withSize(t.textTheme.bodyMedium, 13), t.scheme.onSurface);
        row->addWidget(only, 1, Qt::AlignCenter);
        return;
    }
    // The handlers hold their own copy of the callback and so need no pointer to the bar. An empty
    // callback is allowed, hence the test before each call.
    auto onChanged = options_.onChanged;
    row->addStretch(1);
    if (classic_ && options_.titles.size() == 2) {
        switch_ = new SegmentSwitch(options_.titles.at(0), options_.titles.at(1), options_.index == 1,
                                    [onChanged](bool right) {
                                        if (onChanged)
                                            onChanged(right ? 1 : 0);
                                    });
        switch_->setObjectName(u"reportSegments"_s);
        switch_->setLeastWidth(int(controlWidth(options_.width, UiText::scale())));
        row->addWidget(switch_, 0, Qt::AlignCenter);
        row->addStretch(1);
        return;
    }
    control_ = new SegmentedControl(
        {.labels = options_.titles, .selected = options_.index, .maxLines = 1, .onSelected = [onChanged](int i) {
             if (onChanged)
                 onChanged(i);
         }});
    control_->setObjectName(u"reportSegments"_s);
    control_->setFixedWidth(int(controlWidth(options_.width, UiText::scale())));
    row->addWidget(control_, 0, Qt::AlignCenter);
    row->addStretch(1);
}

// options_.width keeps the unscaled width, so repeated calls do not multiply the text scale. A
// width of 280 at scale 1.5 gives 420, and at scale 0.9 stays 280. The switch takes it as a least
// width, the segmented control as a fixed one.
void ReportSegmentBar::setBarWidth(double width)
{
    options_.width = width;
    const int w = int(controlWidth(width, UiText::scale()));
    if (control_)
        control_->setFixedWidth(w);
    if (switch_)
        switch_->setLeastWidth(w);
}

void ReportSegmentBar::paintEvent(QPaintEvent*)
{
    const AppTheme& t = AppTheme::of(this);
    QPainter p(this);
    p.fillRect(rect(), classic_ ? t.scaffoldBackground : t.scheme.surface);
}
