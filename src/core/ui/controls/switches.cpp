/*
 * Draws and drives two kinds of two-state control. SevenSwitch leaves its state to the checkable
 * button it derives from, paints from that state and passes each toggle to its callback.
 * SegmentSwitch keeps the value itself and treats its two buttons as a display: applyTheme writes
 * the value, fonts and sizes into them, and runs again after a change of value, size or theme. In
 * both, a value set by code does not reach the callback, while a user's change does.
 */
#include "core/ui/controls/switches.h"

#include "core/ui/a11y/a11y.h"
#include "core/ui/controls/segmented_control.h"
#include "core/ui/form/form_controls.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/classic_theme.h"
#include "core/ui/theme/theme_manager.h"
#include "core/ui/theme/theme_palette.h"
#include "core/ui/theme/ui_glyphs.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {
// The iOS switch's own colours: the classic look keeps them whatever the theme.
constexpr QRgb kIosOnTrack = 0xFF34C759;
constexpr QRgb kIosOffTrack = 0xFFE9E9EA;
// The classic switch: the track around the segments, and the room each label keeps either side.
constexpr int kTrack = 2;
constexpr int kClassicPadding = 8;

// Milliseconds since the first call, on one timer shared by all callers. Changes to the system
// clock do not affect it, so they cannot stretch or cut the tap lock.
qint64 steadyNow()
{
    static QElapsedTimer timer;
    if (!timer.isValid())
        timer.start();
    return timer.elapsed();
}

} // namespace

SevenSwitch::SevenSwitch(Options options, QWidget* parent) : QAbstractButton(parent), options_(std::move(options))
{
    setObjectName(u"SevenSwitch"_s);
    setCheckable(true);
    // Set before the signal is connected, so the starting value is not reported as a change.
    setChecked(options_.value);
    setEnabled(bool(options_.onChanged));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::toggled, this, [this](bool on) {
        if (options_.onChanged)
            options_.onChanged(on);
    });
}

void SevenSwitch::setValue(bool on)
{
    // Blocks the toggled signal, so a value set by code does not come back through the callback.
    const QSignalBlocker block(this);
    setChecked(on);
    update();
}

// The default 60 by 30 track asks for 60 by 48; paintEvent centres the track in the spare height.
QSize SevenSwitch::sizeHint() const
{
    return QSize(int(std::max(options_.width, 48.0)), int(std::max(options_.height, 48.0)));
}

QString SevenSwitch::accessibleLabel() const
{
    if (!options_.semanticLabel.isEmpty())
        return options_.semanticLabel;
    const auto scope = FormFieldLabelScope::maybeOf(this);
    return scope ? scope->label : QString();
}

bool SevenSwitch::event(QEvent* event)
{
    if (isThemeChange(event))
        update();
    // The label can come from a surrounding form row, which may not be there yet at construction,
    // so the name is looked up again when the parent changes or the switch is shown.
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show)
        setAccessibleName(accessibleLabel());
    return QAbstractButton::event(event);
}

void SevenSwitch::paintEvent(QPaintEvent*)
{
    const AppTheme& t = AppTheme::of(this);
    const bool classic = isClassicUi(t);
    const bool on = isChecked();
    const QSizeF track(options_.width, options_.height);
    const QRectF r(QPointF((width() - track.width()) / 2, (height() - track.height()) / 2), track);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double radius = r.height() / 2;
    QColor trackColor, thumbColor, outline;
    if (classic) {
        trackColor = QColor::fromRgba(on ? kIosOnTrack : kIosOffTrack);
        thumbColor = Qt::white;
    } else {
        const ComponentLooks& c = t.components;
        trackColor = on ? c.switchTrackOn : c.switchTrackOff;
        thumbColor = on ? c.switchThumbOn : c.switchThumbOff;
        outline = on ? QColor(Qt::transparent) : c.switchOutlineOff;
    }
    if (!isEnabled()) {
        // Multiplies the alpha, so a theme colour that is already translucent fades further
        // instead of becoming more solid.
        trackColor.setAlphaF(trackColor.alphaF() * 0.5f);
        thumbColor.setAlphaF(thumbColor.alphaF() * 0.6f);
    }
    p.setPen(outline.isValid() && outline.alpha() ? QPen(outline, 2) : Qt::NoPen);
    p.setBrush(trackColor);
    // Pulled in by 1 pixel, half the outline's width, so the outline stays within the track.
    p.drawRoundedRect(r.adjusted(1, 1, -1, -1), radius - 1, radius - 1);
    // The inset sets both the thumb's size and its distance from the end. In a track 30 high the
    // classic thumb is 26 across; the modern one is 22 when on and 16 when off. In a classic track
    // 60 wide whose left edge is 0, its centre moves from 15 to 45.
    const double inset = classic ? 2 : (on ? 4 : 7);
    const double d = r.height() - 2 * inset;
    const double cx = on ? r.right() - inset - d / 2 : r.left() + inset + d / 2;
    if (classic) {
        p.setPen(QPen(QColor(0, 0, 0, 40), 0.5));
    } else {
        p.setPen(Qt::NoPen);
    }
    p.setBrush(thumbColor);
    p.drawEllipse(QPointF(cx, r.center().y()), d / 2, d / 2);
    if (hasFocus()) {
        p.setPen(QPen(t.scheme.primary, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(r.adjusted(-2, -2, 2, 2), radius + 2, radius + 2);
    }
}

SegmentSwitch::SegmentSwitch(QString leftLabel, QString rightLabel, bool selectedRight,
                             std::function<void(bool)> onChanged, QWidget* parent, Clock clock)
    : QWidget(parent), leftLabel_(std::move(leftLabel)), rightLabel_(std::move(rightLabel)),
      selectedRight_(selectedRight), configured_(selectedRight), onChanged_(std::move(onChanged)),
      clock_(clock ? std::move(clock) : Clock(steadyNow))
{
    setObjectName(u"SegmentSwitch"_s);
    A11y::setRole(this, QAccessible::Grouping);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(kTrack, kTrack, kTrack, kTrack);
    row->setSpacing(0);
    auto* left = new SegmentButton(leftLabel_, this);
    auto* right = new SegmentButton(rightLabel_, this);
    left->setPlacement(0, 2, Qt::Horizontal);
    right->setPlacement(1, 2, Qt::Horizontal);
    left_ = left;
    right_ = right;
    left_->setObjectName(u"segmentLeft"_s);
    right_->setObjectName(u"segmentRight"_s);
    for (QPushButton* b : {left_, right_}) {
        b->setCheckable(true);
        // The height of 44 and the 2 pixel margins above and below make the control 48 high.
        b->setMinimumSize(48, 44);
        // Connected to clicked rather than toggled: applyTheme calls setChecked on both buttons,
        // which would otherwise run tap again.
        connect(b, &QPushButton::clicked, this, &SegmentSwitch::tap);
        row->addWidget(b, 1);
    }
    applyTheme();
}

// Compares with the last value passed in, not the one shown. If the page passed false and the user
// then chose the right side, a rebuild that passes false again leaves the user's choice in place.
// Neither the callback nor the tap lock is touched.
void SegmentSwitch::setSelectedRight(bool selectedRight)
{
    if (selectedRight == configured_)
        return;
    configured_ = selectedRight;
    if (selectedRight != selectedRight_) {
        selectedRight_ = selectedRight;
        applyTheme();
    }
}

void SegmentSwitch::tap()
{
    const qint64 now = clock_();
    if (lockedUntil_ >= 0 && now < lockedUntil_) {
        applyTheme(); // the button toggled its own check state; show the value that stands
        return;
    }
    // With two segments every tap lands on the other value: the unselected one is chosen, the
    // selected one leaves nothing chosen, which means the opposite.
    selectedRight_ = !selectedRight_;
    // A tap at 1000 locks until 1500: one at 1499 is ignored and does not extend the lock, one at
    // 1500 counts. Value, lock and buttons are all up to date before the callback runs, so it can
    // read the new value.
    lockedUntil_ = now + 500;
    applyTheme();
    if (onChanged_)
        onChanged_(selectedRight_);
}

// The modern look depends on the width: below 120 pixels it drops the check mark and narrows the
// padding.
void SegmentSwitch::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    applyTheme();
}

void SegmentSwitch::setLeastWidth(int width)
{
    leastWidth_ = width;
    applyTheme();
}

// Safe to repeat, and needed after anything it reads has changed. In the classic look the widths
// come from the labels, the font and the least width, not from the current width, so a resize
// caused here computes the same numbers and goes no further.
void SegmentSwitch::applyTheme()
{
    const AppTheme& t = AppTheme::of(this);
    const ColorScheme& s = t.scheme;
    const bool classic = isClassicUi(t);
    left_->setChecked(!selectedRight_);
    right_->setChecked(selectedRight_);
    const QFont f = UiText::font(t, t.textTheme.labelLarge);
    left_->setFont(f);
    right_->setFont(f);
    if (classic) {
        // Each segment as wide as its own label, so a longer label on one side never runs under
        // the other side's pill; the least width filled, the spare room shared.
        int widths[2] = {};
        int i = 0;
        for (QPushButton* b : {left_, right_}) {
            b->setText(b == left_ ? leftLabel_ : rightLabel_);
            b->setIcon(QIcon());
            static_cast<SegmentButton*>(b)->setPadding(kClassicPadding);
            // The button's own font: the application sheet may set its size.
            widths[i++] = std::max(48, QFontMetrics(b->font()).horizontalAdvance(b->text()) + 2 * kClassicPadding + 2);
        }
        // With two segments of 48 and a least width of 151 the spare room is 51: the left gets 25
        // and the right, which takes the odd pixel, 26. Labels that already fill the least width
        // leave 0.
        const int spare = std::max(0, leastWidth_ - 2 * kTrack - widths[0] - widths[1]);
        widths[0] += spare / 2;
        widths[1] += spare - spare / 2;
        left_->setFixedWidth(widths[0]);
        right_->setFixedWidth(widths[1]);
        setFixedWidth(widths[0] + widths[1] + 2 * kTrack);
        setMinimumHeight(48);
    } else {
        // Lifts the fixed widths the classic branch sets, which would otherwise survive a change
        // of theme at run time. Each button's own minimum is replaced in the loop below.
        setMinimumWidth(0);
        setMaximumWidth(QWIDGETSIZE_MAX);
        for (QPushButton* b : {left_, right_})
            b->setMaximumWidth(QWIDGETSIZE_MAX);
        const bool narrow = width() < 120;
        // The check mark sits on the selected segment; room for it is kept on both so the
        // segments do not change size when the value flips.
        const int markWidth = narrow ? 0 : 20;
        const QFontMetrics fm(f);
        for (QPushButton* b : {left_, right_}) {
            const bool selected = b == (selectedRight_ ? right_ : left_);
            b->setText(b == left_ ? leftLabel_ : rightLabel_);
            b->setIcon(selected && !narrow ? UiGlyphs::icon(Glyph::check, s.onPrimaryContainer, 16) : QIcon());
            b->setIconSize(QSize(16, 16));
            static_cast<SegmentButton*>(b)->setPadding(narrow ? 4 : 12);
            // Label, room for the mark and the padding on both sides: a 50 pixel label needs 98
            // normally and 62 when narrow.
            b->setMinimumWidth(fm.horizontalAdvance(b->text()) + markWidth + (narrow ? 8 : 24) + 4);
        }
    }
}

void SegmentSwitch::paintEvent(QPaintEvent*)
{
    const AppTheme& t = AppTheme::of(this);
    if (!isClassicUi(t))
        return;
    QPainter p(this);
    paintClassicSegmentTrack(p, rect(), t);
}

bool SegmentSwitch::event(QEvent* event)
{
    // A repaint alone would not do, because the icon colour, fonts and widths are stored in the
    // buttons.
    if (isThemeChange(event))
        applyTheme();
    return QWidget::event(event);
}
