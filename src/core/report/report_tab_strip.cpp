/*
 * Shows a row of tabs in one of two builds: a segmented control for Look::segments, or
 * self-painted labels in a scroll area for the other looks. A tap updates current_ and then calls
 * onTap_. For labels, arrange() decides from look and width whether they scroll or share the
 * width, and colours are taken from the theme at paint time, so a change of look or theme needs a
 * new layout and a repaint but no new widgets.
 */
#include "core/report/report_tab_strip.h"

#include "core/ui/a11y/a11y.h"
#include "core/ui/controls/bottom_button_bar.h"
#include "core/ui/controls/segmented_control.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/app_tokens.h"
#include "core/ui/theme/theme_palette.h"
#include "core/ui/theme/ui_style_probe.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// The indicator's height, also kept free under the label so that text and indicator don't overlap.
constexpr int kIndicator = 3;
constexpr int kLabelGap = 16;
constexpr int kModernHeight = 48;
constexpr double kDimmedLabel = 0.78;

} // namespace

// One classic tab: its label, bold when selected, and the indicator under it, in the bar's
// foreground colour read at paint time.
class ReportTabStrip::ClassicTab : public QAbstractButton
{
public:
    ClassicTab(ReportTabStrip* strip, const QString& text) : strip_(strip)
    {
        setText(text);
        setCheckable(true);
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(text);
        A11y::setRole(this, QAccessible::RadioButton);
    }

    QFont labelFont(bool selected) const
    {
        const AppTheme& t = AppTheme::of(this);
        return UiText::font(t, UiText::withWeight(UiText::withSize(t.textTheme.titleMedium, 16), selected ? 700 : 400));
    }
    QSize sizeHint() const override
    {
        // Measured in the bold font even when not selected, so selecting a tab doesn't change its
        // width. In the bar look the height is 46 at text scale 1 and 50 at 1.25.
        const QFontMetrics fm(labelFont(true));
        const int h = strip_->look() == Look::bar ? int(std::ceil(16 * UiText::scale() + 30)) : kModernHeight;
        return {fm.horizontalAdvance(text()) + 2 * kLabelGap, h};
    }
    // No width of its own, so tabs sharing a narrow strip can shrink below their text, which is
    // then elided.
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor fg = strip_->labelColor(isChecked());
        p.setPen(fg);
        p.setFont(labelFont(isChecked()));
        const QRect label = rect().adjusted(4, 0, -4, -kIndicator);
        p.drawText(label, Qt::AlignCenter, QFontMetrics(p.font()).elidedText(text(), Qt::ElideRight, label.width()));
        if (isChecked()) {
            // As wide as the text but at least 4 from each edge: in a tab 60 wide it is at most
            // 52.
            const int w = std::min(QFontMetrics(p.font()).horizontalAdvance(text()), width() - 8);
            p.fillRect(QRect((width() - w) / 2, height() - kIndicator, w, kIndicator), fg);
        }
        if (hasFocus()) {
            p.setPen(QPen(withAlpha(fg, 0.6), 1, Qt::DotLine));
            p.drawRect(rect().adjusted(1, 1, -2, -2));
        }
    }

private:
    ReportTabStrip* strip_;
};

// The look is taken from the parent's style once, here; setLook() can't move between segments and
// labels later.
ReportTabStrip::ReportTabStrip(QStringList titles, std::function<void(int)> onTap, QWidget* parent)
    : ReportTabStrip(std::move(titles), std::move(onTap), UiStyleProbe::isClassic(parent) ? Look::bar : Look::segments,
                     parent)
{}

ReportTabStrip::ReportTabStrip(QStringList titles, std::function<void(int)> onTap, Look look, QWidget* parent)
    : ThemeFollower(parent), titles_(std::move(titles)), onTap_(std::move(onTap)), look_(look)
{
    setObjectName(u"report-tab-bar"_s);
    auto* box = new QHBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    if (look_ == Look::segments) {
        segments_ = new SegmentedControl({.labels = titles_, .selected = 0, .maxLines = 1, .onSelected = [this](int i) {
                                              // current_ is set before the callback, so code
                                              // called from onTap_ already finds the new index.
                                              current_ = i;
                                              if (onTap_)
                                                  onTap_(i);
                                          }});
        segments_->setObjectName(u"report-tab-segments"_s);
        box->setContentsMargins(8, 0, 8, 0);
        box->addWidget(segments_);
        // 48 at the least; larger text makes the segments taller and they are never cut.
        setMinimumHeight(48);
        return;
    }
    buildLabels();
}

void ReportTabStrip::buildLabels()
{
    auto* inner = new QWidget;
    row_ = new QHBoxLayout(inner);
    row_->setContentsMargins(0, 0, 0, 0);
    row_->setSpacing(0);
    for (int i = 0; i < titles_.size(); ++i) {
        auto* tab = new ClassicTab(this, titles_.at(i));
        tab->setObjectName(u"report-tab-"_s + QString::number(i));
        tab->setChecked(i == current_);
        // The tabs are checkable but in no exclusive group, so a click on the checked tab unchecks
        // it first; setCurrent() checks it again. clicked, unlike toggled, stays silent when
        // setChecked() is called from code, so setCurrent() alone doesn't run onTap_.
        connect(tab, &QAbstractButton::clicked, this, [this, i] {
            setCurrent(i);
            if (onTap_)
                onTap_(i);
        });
        tabs_ << tab;
        row_->addWidget(tab);
    }
    // Scrolling tabs stand at the start; the stretch takes what they leave.
    row_->addStretch(0);
    scroll_ = new QScrollArea;
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->viewport()->setAutoFillBackground(false);
    scroll_->setWidget(inner);
    // The strip paints the bar colour; setWidget would fill the tabs' row over it.
    inner->setAutoFillBackground(false);
    layout()->addWidget(scroll_);
    // 46 is the bar look's height at text scale 1, used when there are no titles.
    setFixedHeight(tabs_.isEmpty() ? 46 : tabs_.first()->sizeHint().height());
    arrange();
}

void ReportTabStrip::setLook(Look look)
{
    // Only the label looks can replace one another; a strip built with segments has no labels to
    // restyle.
    if (look == look_ || segments_ || look == Look::segments)
        return;
    // Must come first: size hints, arrange() and the colours below all read look_.
    look_ = look;
    for (ClassicTab* tab : tabs_)
        tab->updateGeometry();
    setFixedHeight(tabs_.isEmpty() ? 46 : tabs_.first()->sizeHint().height());
    arrange();
    update();
}

QAbstractButton* ReportTabStrip::tab(int index) const
{
    if (segments_)
        return segments_->segment(index);
    // value() gives null for an index out of range, where at() would assert.
    return tabs_.value(index);
}

void ReportTabStrip::setCurrent(int index)
{
    if (index < 0 || index >= count())
        return;
    current_ = index;
    if (segments_) {
        segments_->setSelected(index);
        return;
    }
    for (int i = 0; i < tabs_.size(); ++i)
        tabs_.at(i)->setChecked(i == index);
    // Only needed while the tabs scroll; when they share the width they are all in view.
    if (scrolls_)
        scroll_->ensureWidgetVisible(tabs_.at(index), 0, 0);
}

QColor ReportTabStrip::background() const
{
    const AppTheme& t = AppTheme::of(this);
    switch (look_) {
    case Look::bar: {
        const QColor bar = t.components.topBarBackground;
        // A theme without a valid bar colour falls back to the legacy orange, and foreground()
        // then derives its colour from that same background.
        return bar.isValid() ? bar : QColor::fromRgba(BottomButtonBar::kLegacyOrange);
    }
    case Look::onPrimary:
        return Qt::transparent; // the top bar paints the primary colour under it
    case Look::segments:
    case Look::onSurface:
        break;
    }
    return t.scheme.surface;
}

QColor ReportTabStrip::foreground() const
{
    const AppTheme& t = AppTheme::of(this);
    switch (look_) {
    case Look::bar: {
        const QColor fg = t.components.topBarForeground;
        return fg.isValid() ? fg : foregroundOn(background());
    }
    case Look::onPrimary:
        return t.scheme.onPrimary;
    case Look::onSurface:
        return t.scheme.primary;
    case Look::segments:
        break;
    }
    return t.scheme.onSurface;
}

QColor ReportTabStrip::labelColor(bool selected) const
{
    if (selected)
        return foreground();
    if (look_ == Look::onPrimary)
        return withAlpha(foreground(), kDimmedLabel);
    if (look_ == Look::onSurface)
        return AppTheme::of(this).scheme.onSurfaceVariant;
    // In the bar look both states share one colour; the bold label and the indicator alone mark
    // the selection.
    return foreground();
}

// Narrow: the tabs keep their own widths (16 beside each label) and scroll, aligned to the
// start; wide enough: they share the width evenly.
void ReportTabStrip::arrange()
{
    // The segments build never creates the row, yet resizeEvent() calls this for it too.
    if (!row_)
        return;
    // The modern top bar's tabs always scroll.
    scrolls_ = look_ != Look::bar || width() < scrollBelow(count(), UiText::scale());
    for (ClassicTab* tab : tabs_) {
        row_->setStretchFactor(tab, scrolls_ ? 0 : 1);
        // The hint as minimum makes the row wider than the viewport when the tabs don't fit, which
        // is what lets the area scroll; 0 removes that limit for sharing.
        tab->setMinimumWidth(scrolls_ ? tab->sizeHint().width() : 0);
    }
    // The last item is the stretch added by buildLabels(). It takes the spare width when scrolling
    // and gives it to the tabs otherwise, so nothing may be added after it.
    row_->setStretch(row_->count() - 1, scrolls_ ? 1 : 0);
}

void ReportTabStrip::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const bool before = scrolls_;
    arrange();
    // Within one mode the layout moves the tabs by itself; a repaint of the strip is asked for
    // only when the mode flips.
    if (before != scrolls_)
        update();
}

void ReportTabStrip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), background());
}

void ReportTabStrip::applyTheme()
{
    // The size hints depend on the theme's font, so the layout has to ask for them again.
    for (ClassicTab* tab : tabs_)
        tab->updateGeometry();
    update();
}
