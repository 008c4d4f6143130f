/*
 * Two controls for a yes or no value, painted from the theme: a sliding switch and a pair of
 * segments. SevenSwitch uses the button's own check state and reports its toggles through the
 * onChanged option. SegmentSwitch keeps the value in selectedRight_ and treats its buttons as a
 * display of it: applyTheme rewrites their check state, text, icons and sizes, so a change of
 * value has to be followed by that call. Both hear of theme changes in event(), where the first
 * needs a repaint and the second a full applyTheme.
 */
#include "core/ui/switches.h"

#include "core/ui/form/form_controls.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/classic_theme.h"
#include "core/ui/theme/theme_manager.h"
#include "core/ui/theme/theme_palette.h"
#include "core/ui/ui_glyphs.h"
#include "core/ui/ui_text.h"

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

qint64 steadyNow()
{
    // Milliseconds since the first call, shared by the callers in this process. The result is
    // meant for differences and has no relation to the time of day.
    static QElapsedTimer timer;
    if (!timer.isValid())
        timer.start();
    return timer.elapsed();
}

// One segment of a SegmentSwitch, painted from the theme in force at each paint: the classic look
// has a pill on the selected segment inside the primary track, the modern look an outlined pair
// whose outer corners are rounded.
class Segment : public QPushButton
{
public:
    Segment(const QString& text, bool leading, QWidget* parent) : QPushButton(text, parent), leading_(leading)
    {
        // Makes Qt repaint the button when the pointer enters or leaves, which the hover tint in
        // paintEvent depends on.
        setAttribute(Qt::WA_Hover);
    }
    void setPadding(int padding)
    {
        padding_ = padding;
        // The padding is part of sizeHint, so the layout has to ask for it again.
        updateGeometry();
    }
    QSize sizeHint() const override
    {
        const QFontMetrics fm(font());
        const int mark = icon().isNull() ? 0 : iconSize().width() + 4;
        // A 60 wide label with a 16 wide icon and padding 12 asks for 60 + 20 + 24 = 104.
        return {fm.horizontalAdvance(text()) + mark + 2 * padding_, std::max(44, fm.height() + 16)};
    }
    QSize minimumSizeHint() const override { return {48, 44}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppTheme& t = AppTheme::of(this);
        const ColorScheme& s = t.scheme;
        const bool selected = isChecked();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Half a pixel in, a border 1 wide falls on whole pixels and stays inside the widget.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath shape;
        // A colour left invalid means that part is not painted. An unselected classic segment has
        // no fill, so the track painted by the parent shows through.
        QColor fill, text, border;
        if (isClassicUi(t)) {
            const bool dark = isClassicDark(t);
            if (selected) {
                fill = dark ? s.primaryContainer : s.surface;
                border = dark ? s.primary : QColor();
            }
            text = selected ? (dark ? s.onPrimaryContainer : s.onSurface)
                            : (dark ? s.onSurface : ClassicColors::foregroundOn(s.primary));
            const double radius = std::min(18.0, r.height() / 2);
            shape.addRoundedRect(r, radius, radius);
        } else {
            fill = selected ? s.primaryContainer : QColor();
            text = selected ? s.onPrimaryContainer : s.onSurface;
            border = s.outlineVariant;
            shape = outerRounded(r, 10);
        }
        if (fill.isValid())
            p.fillPath(shape, fill);
        // The tint uses the text colour, so it shows on light and dark fills alike; a press is
        // twice as strong as a hover.
        if (isEnabled() && (isDown() || underMouse()))
            p.fillPath(shape, withAlpha(text, isDown() ? 0.16 : 0.08));
        if (border.isValid()) {
            p.setPen(QPen(border, 1));
            p.setBrush(Qt::NoBrush);
            if (isClassicUi(t) || leading_) {
                p.drawPath(shape);
            } else {
                // The trailing segment shares the leading one's right edge.
                QPainterPath open;
                // Runs clockwise from the top left to the bottom left and is not closed, which
                // leaves out the shared edge. The 20 by 20 squares give arcs of radius 10, the
                // same as outerRounded, each turning a quarter circle clockwise.
                open.moveTo(r.topLeft());
                open.lineTo(r.right() - 10, r.top());
                open.arcTo(QRectF(r.right() - 20, r.top(), 20, 20), 90, -90);
                open.lineTo(r.right(), r.bottom() - 10);
                open.arcTo(QRectF(r.right() - 20, r.bottom() - 20, 20, 20), 0, -90);
                open.lineTo(r.bottomLeft());
                p.drawPath(open);
            }
        }
        if (hasFocus()) {
            p.setPen(QPen(s.primary, 2));
            p.setBrush(Qt::NoBrush);
            p.drawPath(shape);
        }
        // The mark and the label centred together.
        const QFontMetrics fm(font());
        const QSize mark = icon().isNull() ? QSize() : iconSize();
        const int gap = mark.isEmpty() ? 0 : 4;
        const int room = width() - 2 * padding_;
        // With a width of 100, padding 12 and a 16 wide mark, the label gets 76 - 16 - 4 = 56
        // before it is elided.
        const QString label = fm.elidedText(this->text(), Qt::ElideRight, std::max(0, room - mark.width() - gap));
        const int contentW = mark.width() + gap + fm.horizontalAdvance(label);
        int x = (width() - contentW) / 2;
        if (!mark.isEmpty()) {
            // Asking for the screen's pixel ratio keeps the mark sharp on scaled displays.
            p.drawPixmap(x, (height() - mark.height()) / 2, icon().pixmap(mark, devicePixelRatioF()));
            x += mark.width() + gap;
        }
        p.setFont(font());
        p.setPen(text);
        p.drawText(QRect(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter, label);
    }

private:
    // Rounded at the switch's outer ends only.
    QPainterPath outerRounded(const QRectF& r, double radius) const
    {
        QPainterPath path;
        path.addRoundedRect(r, radius, radius);
        QPainterPath inner;
        // A plain rectangle over the inner half covers the two rounded corners there: the right
        // half for the leading segment, the left half for the trailing one.
        inner.addRect(leading_ ? r.adjusted(r.width() / 2, 0, 0, 0) : r.adjusted(0, 0, -r.width() / 2, 0));
        return path.united(inner);
    }

    bool leading_;
    int padding_ = 12;
};
} // namespace

SevenSwitch::SevenSwitch(Options options, QWidget* parent) : QAbstractButton(parent), options_(std::move(options))
{
    setObjectName(u"SevenSwitch"_s);
    setCheckable(true);
    // Set before the connection below, so the initial value is not reported as a change.
    setChecked(options_.value);
    // A switch that nobody listens to is shown disabled.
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
    // Holds back toggled, so a value set from code does not come back through onChanged.
    const QSignalBlocker block(this);
    setChecked(on);
    update();
}

QSize SevenSwitch::sizeHint() const
{
    // The widget takes at least 48 by 48 to be easy to hit, while the track keeps the size from
    // the options and is centred in it by paintEvent.
    return QSize(int(std::max(options_.width, 48.0)), int(std::max(options_.height, 48.0)));
}

QString SevenSwitch::accessibleLabel() const
{
    // An explicit label wins over the one of the form field around the switch; with neither, the
    // name is empty.
    if (!options_.semanticLabel.isEmpty())
        return options_.semanticLabel;
    const auto scope = FormFieldLabelScope::maybeOf(this);
    return scope ? scope->label : QString();
}

bool SevenSwitch::event(QEvent* event)
{
    if (isThemeChange(event))
        update();
    // The label may come from an enclosing form field, which can differ after a move to another
    // parent, so the name is looked up again.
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
        // Multiplying keeps a colour that is already translucent in proportion instead of making
        // it stronger.
        trackColor.setAlphaF(trackColor.alphaF() * 0.5f);
        thumbColor.setAlphaF(thumbColor.alphaF() * 0.6f);
    }
    p.setPen(outline.isValid() && outline.alpha() ? QPen(outline, 2) : Qt::NoPen);
    p.setBrush(trackColor);
    // One pixel in, with the radius reduced to match, so that the outline 2 wide stays within the
    // track.
    p.drawRoundedRect(r.adjusted(1, 1, -1, -1), radius - 1, radius - 1);
    // The modern thumb is larger when on: in a track 32 high it is 24 across when on and 18 when
    // off, and 28 in the classic look. Its centre lies half the track's height from the end in all
    // three cases, here 16.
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

// selectedRight_ is the value shown, configured_ the last one handed in from outside; both start
// the same. An empty clock falls back to steadyNow, and a supplied one must count in milliseconds
// as well, since tap adds its lock time to it.
SegmentSwitch::SegmentSwitch(QString leftLabel, QString rightLabel, bool selectedRight,
                             std::function<void(bool)> onChanged, QWidget* parent, Clock clock)
    : QWidget(parent), leftLabel_(std::move(leftLabel)), rightLabel_(std::move(rightLabel)),
      selectedRight_(selectedRight), configured_(selectedRight), onChanged_(std::move(onChanged)),
      clock_(clock ? std::move(clock) : Clock(steadyNow))
{
    setObjectName(u"SegmentSwitch"_s);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(0);
    left_ = new Segment(leftLabel_, true, this);
    right_ = new Segment(rightLabel_, false, this);
    left_->setObjectName(u"segmentLeft"_s);
    right_->setObjectName(u"segmentRight"_s);
    for (QPushButton* b : {left_, right_}) {
        b->setCheckable(true);
        b->setMinimumSize(48, 44);
        // clicked is not emitted by setChecked, so applyTheme can rewrite the check states without
        // setting off another tap.
        connect(b, &QPushButton::clicked, this, &SegmentSwitch::tap);
        row->addWidget(b, 1);
    }
    applyTheme();
}

void SegmentSwitch::setSelectedRight(bool selectedRight)
{
    // Compared with the last value handed in, not with the one shown, so an owner that repeats its
    // old value does not undo a tap. After starting at false and a tap to true, passing false
    // changes nothing; passing true and later false does switch back.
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
    // An accepted tap at 1000 locks the switch until 1500: a tap at 1499 is dropped, one at 1500
    // counts. Dropped taps do not extend the lock.
    if (lockedUntil_ >= 0 && now < lockedUntil_) {
        applyTheme(); // the button toggled its own check state; show the value that stands
        return;
    }
    // With two segments every tap lands on the other value: the unselected one is chosen, the
    // selected one leaves nothing chosen, which means the opposite.
    selectedRight_ = !selectedRight_;
    lockedUntil_ = now + 500;
    applyTheme();
    // Called last, when the value, the lock and the buttons are already up to date, so the
    // callback may set the value again.
    if (onChanged_)
        onChanged_(selectedRight_);
}

void SegmentSwitch::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The modern look depends on the width. In the classic look the fixed width comes from the
    // labels and font, so a resize caused by setting it leads to the same width again and settles.
    applyTheme();
}

void SegmentSwitch::applyTheme()
{
    const AppTheme& t = AppTheme::of(this);
    const ColorScheme& s = t.scheme;
    const bool classic = isClassicUi(t);
    // A click has already flipped one button by itself, so both are set from the value.
    left_->setChecked(!selectedRight_);
    right_->setChecked(selectedRight_);
    left_->setAccessibleDescription(!selectedRight_ ? u"selected"_s : QString());
    right_->setAccessibleDescription(selectedRight_ ? u"selected"_s : QString());
    const QFont f = UiText::font(t, t.textTheme.labelLarge);
    left_->setFont(f);
    right_->setFont(f);
    if (classic) {
        // 100 wide as designed; longer labels (English) widen it rather than being cut.
        const QFontMetrics fm(f);
        // Each half gets the longer label plus 12, and the 4 are the row's left and right margins.
        // A longest label of 60 needs 2 * 72 + 4 = 148, while one of 30 needs 88 and gets 100.
        const int needed = 2 * (std::max(fm.horizontalAdvance(leftLabel_), fm.horizontalAdvance(rightLabel_)) + 12) + 4;
        setFixedWidth(std::max(100, needed));
        setMinimumHeight(48);
        left_->setText(leftLabel_);
        right_->setText(rightLabel_);
        left_->setIcon(QIcon());
        right_->setIcon(QIcon());
        for (QPushButton* b : {left_, right_})
            static_cast<Segment*>(b)->setPadding(4);
    } else {
        // Lifts the fixed width that the classic branch may have set; without this the control
        // would keep that width after a change of theme.
        setMinimumWidth(0);
        setMaximumWidth(QWIDGETSIZE_MAX);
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
            static_cast<Segment*>(b)->setPadding(narrow ? 4 : 12);
            // The mark's 16 and its gap of 4, both paddings and 4 spare: a label of 50 needs 50 +
            // 20 + 24 + 4 = 98, or 50 + 8 + 4 = 62 when narrow.
            b->setMinimumWidth(fm.horizontalAdvance(b->text()) + markWidth + (narrow ? 8 : 24) + 4);
        }
    }
}

void SegmentSwitch::paintEvent(QPaintEvent*)
{
    const AppTheme& t = AppTheme::of(this);
    // The modern segments paint their own outline and need no track.
    if (!isClassicUi(t))
        return;
    // The classic track behind both segments.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // At a height of 48 the radius is 23.5, which makes the ends full half circles; taller tracks
    // stop at 24.
    const double radius = std::min(24.0, r.height() / 2);
    p.setPen(Qt::NoPen);
    p.setBrush(isClassicDark(t) ? t.scheme.surfaceContainerLow : t.scheme.primary);
    p.drawRoundedRect(r, radius, radius);
}

bool SegmentSwitch::event(QEvent* event)
{
    // The fonts, icons and sizes are stored on the buttons, so a repaint alone would keep the old
    // theme's.
    if (isThemeChange(event))
        applyTheme();
    return QWidget::event(event);
}
