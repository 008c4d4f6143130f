/*
 * Draws and arranges a set of segments of which one is selected. A click reaches tap(), which
 * stores the index in selected_, has applyTheme() rewrite each button's check state, and then
 * tells the page. Height follows width: each SegmentButton wraps its label for the room it gets,
 * SegmentedControl combines those heights in heightForWidth(), fitHeight() fixes its own height to
 * the result and arrange() places the buttons. Font, padding and placement therefore have to be
 * set before the height is fitted, and the height before the buttons are arranged.
 */
#include "core/ui/controls/segmented_control.h"

#include "core/ui/a11y/a11y.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/classic_theme.h"
#include "core/ui/theme/theme_palette.h"

#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// A colour left at its default is an invalid QColor, and paintEvent() skips a fill or border that
// is invalid. The text colour is assigned in every branch of colorsFor().
struct SegmentColors
{
    QColor fill, text, border;
};

// An unselected segment gets no fill in either look, so whatever lies behind it shows through. The
// tone matters only for the selected segment.
SegmentColors colorsFor(const AppTheme& t, bool selected, SegmentTone tone)
{
    const ColorScheme& s = t.scheme;
    const bool secondary = tone == SegmentTone::secondary;
    SegmentColors c;
    if (isClassicUi(t)) {
        const bool dark = isClassicDark(t);
        if (selected) {
            if (secondary) {
                c.fill = s.secondaryContainer;
                c.text = s.onSecondaryContainer;
            } else {
                c.fill = dark ? s.primaryContainer : s.surface;
                c.text = dark ? s.onPrimaryContainer : s.onSurface;
                c.border = dark ? s.primary : QColor();
            }
        } else {
            // This label stands directly on the track, which paintClassicSegmentTrack() fills with
            // the primary colour in the light look, so its colour is picked to contrast with
            // primary. Changing the track's colour means changing this too.
            c.text = dark ? s.onSurface : ClassicColors::foregroundOn(s.primary);
        }
    } else {
        if (selected) {
            c.fill = secondary ? s.secondaryContainer : s.primaryContainer;
            c.text = secondary ? s.onSecondaryContainer : s.onPrimaryContainer;
        } else {
            c.text = s.onSurface;
        }
        c.border = s.outlineVariant;
    }
    return c;
}

} // namespace

SegmentButton::SegmentButton(const QString& text, QWidget* parent) : QPushButton(text, parent)
{
    setAttribute(Qt::WA_Hover);
    setCheckable(true);
    // One of a single choice: a screen reader's press picks it through the control, where a
    // toggle of its own would leave two checked and the choice unchanged.
    A11y::setRole(this, QAccessible::RadioButton);
    setMinimumSize(48, kMinHeight);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

// A count below 1 is raised to 1. With index 0 and count 1 the segment is both first and last and
// keeps all four rounded corners.
void SegmentButton::setPlacement(int index, int count, Qt::Orientation orientation)
{
    index_ = index;
    count_ = std::max(1, count);
    orientation_ = orientation;
    update();
}

void SegmentButton::setTone(SegmentTone tone)
{
    tone_ = tone;
    update();
}

// Padding takes room from the label and can change how many lines it needs, so the layout is told
// that the size hints have changed.
void SegmentButton::setPadding(int padding)
{
    padding_ = padding;
    updateGeometry();
}

void SegmentButton::setMaxLines(int lines)
{
    // labelLines() looks for the line numbered maxLines_ - 1, which has to be at least 0 for the
    // limit to take effect.
    maxLines_ = std::max(1, lines);
    updateGeometry();
}

// Lays the text out line by line in the given width. With maxLines_ at 2 the first line wraps
// normally and the second receives all the remaining text, shortened with an ellipsis if it does
// not fit; with 1 the whole text is elided at once. The result holds at least one entry, so
// heights computed from it count at least one line.
QStringList SegmentButton::labelLines(int width) const
{
    const QFontMetrics fm(font());
    const int room = std::max(1, width);
    QStringList lines;
    QTextLayout layout(text(), font());
    QTextOption option(Qt::AlignHCenter);
    // Breaks between words where possible and inside a word when a single word is wider than the
    // room, so narrow segments still wrap.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // The line has no extent until it is given a width; textLength() below and the start of
        // the next line depend on this call.
        line.setLineWidth(room);
        if (lines.size() == maxLines_ - 1) {
            // The last line allowed takes the rest of the text, elided.
            lines << fm.elidedText(text().mid(line.textStart()).trimmed(), Qt::ElideRight, room);
            break;
        }
        lines << text().mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    if (lines.isEmpty())
        lines << QString();
    return lines;
}

// Measures the label unwrapped on one line. A text 40 wide without icon and with padding 10 asks
// for 60 pixels; the height stays at 44 until the font is taller than 28.
QSize SegmentButton::sizeHint() const
{
    const QFontMetrics fm(font());
    const int mark = icon().isNull() ? 0 : iconSize().width() + 4;
    return {fm.horizontalAdvance(text()) + mark + 2 * padding_, std::max(kMinHeight, fm.height() + 16)};
}

int SegmentButton::heightForWidth(int width) const
{
    const QFontMetrics fm(font());
    const int mark = icon().isNull() ? 0 : iconSize().width() + 4;
    // Takes off the same padding, icon and gap as paintEvent() does, so the lines counted here are
    // the lines drawn there. At a line spacing of 20, two lines need 2 * 20 + 16 = 56, while one
    // needs 36 and is raised to 44.
    const int lines = int(labelLines(width - 2 * padding_ - mark).size());
    // The application sheet may raise a push button's minimum height.
    return std::max({kMinHeight, minimumHeight(), lines * fm.lineSpacing() + 16});
}

QPainterPath SegmentButton::shape(const QRectF& r, bool classic) const
{
    QPainterPath path;
    if (classic) {
        // The radius is at most half the shorter side, which gives a full pill up to a height of
        // 36; taller segments keep 18.
        const double radius = std::min(18.0, std::min(r.height(), r.width()) / 2);
        path.addRoundedRect(r, radius, radius);
        return path;
    }
    path.addRoundedRect(r, kModernRadius, kModernRadius);
    // Square the corners that face a neighbour.
    const bool first = index_ == 0;
    const bool last = index_ == count_ - 1;
    // Each rectangle covers the half of the segment that faces a neighbour, and with it the two
    // rounded corners there. Of three segments in a row, the first squares its right half, the
    // last its left half, and the middle one both, which makes it a plain rectangle.
    QPainterPath square;
    if (orientation_ == Qt::Horizontal) {
        if (!first)
            square.addRect(r.adjusted(0, 0, -r.width() / 2, 0));
        if (!last)
            square.addRect(r.adjusted(r.width() / 2, 0, 0, 0));
    } else {
        if (!first)
            square.addRect(r.adjusted(0, 0, 0, -r.height() / 2));
        if (!last)
            square.addRect(r.adjusted(0, r.height() / 2, 0, 0));
    }
    // Uniting the shapes removes the edges inside them, so stroking the path draws only the outer
    // outline.
    return square.isEmpty() ? path : path.united(square);
}

// Paints everything itself without calling QPushButton, so the style's button frame and label
// never appear. The order counts: fill, hover or press tint, border, focus ring, then icon and
// label on top.
void SegmentButton::paintEvent(QPaintEvent*)
{
    const AppTheme& t = AppTheme::of(this);
    const bool classic = isClassicUi(t);
    const SegmentColors c = colorsFor(t, isChecked(), tone_);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards puts a pen of width 1 exactly on the outermost pixel row instead of
    // across the widget's edge.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath path = shape(r, classic);
    if (c.fill.isValid())
        p.fillPath(path, c.fill);
    // The tint is the text colour at low opacity, so it shows on any fill, and pressing is
    // stronger than hovering. Disabled segments get none.
    if (isEnabled() && (isDown() || underMouse()))
        p.fillPath(path, withAlpha(c.text, isDown() ? 0.16 : 0.08));
    if (c.border.isValid()) {
        p.setPen(QPen(c.border, 1));
        p.setBrush(Qt::NoBrush);
        if (classic || index_ == 0) {
            p.drawPath(path);
        } else {
            // The segment before this one has drawn the shared edge.
            p.save();
            const QRectF clip = orientation_ == Qt::Horizontal ? QRectF(rect()).adjusted(1.5, 0, 0, 0)
                                                               : QRectF(rect()).adjusted(0, 1.5, 0, 0);
            p.setClipRect(clip);
            p.drawPath(path);
            p.restore();
        }
    }
    if (hasFocus()) {
        p.setPen(QPen(t.scheme.primary, 2));
        p.setBrush(Qt::NoBrush);
        // Inset by 1 so the 2 pixel pen stays inside the widget. The border's clip has been
        // restored by now, so the ring closes on the leading side as well.
        p.drawPath(shape(QRectF(rect()).adjusted(1, 1, -1, -1), classic));
    }
    // The mark and the label centred together.
    const QFontMetrics fm(font());
    const QSize mark = icon().isNull() ? QSize() : iconSize();
    const int gap = mark.isEmpty() ? 0 : 4;
    const int room = std::max(0, width() - 2 * padding_ - mark.width() - gap);
    const QStringList lines = labelLines(room);
    int widest = 0;
    for (const QString& line : lines)
        widest = std::max(widest, fm.horizontalAdvance(line));
    // The icon and the widest line form one block. In a width of 100 with an icon of 16, a gap of
    // 4 and a widest line of 40, the block is 60 wide: the icon starts at 20 and the label at 40.
    const int contentW = mark.width() + gap + widest;
    int x = (width() - contentW) / 2;
    if (!mark.isEmpty()) {
        p.drawPixmap(x, (height() - mark.height()) / 2, icon().pixmap(mark, devicePixelRatioF()));
        x += mark.width() + gap;
    }
    p.setFont(font());
    p.setPen(c.text);
    const int blockH = int(lines.size()) * fm.lineSpacing();
    // Centres the lines as a block: two lines of 20 in a height of 56 start at 8 and 28.
    int y = (height() - blockH) / 2;
    for (const QString& line : lines) {
        const QRect lineRect(x, y, widest, fm.lineSpacing());
        p.drawText(lineRect, (lines.size() > 1 ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter, line);
        y += fm.lineSpacing();
    }
}

// Leaves the painter with antialiasing on, no pen and the track's brush, so a caller that goes on
// drawing has to set its own. The radius is capped at 24; a track 48 high has an inset height of
// 47 and gets fully round ends at 23.5.
void paintClassicSegmentTrack(QPainter& p, const QRectF& rect, const AppTheme& t)
{
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect.adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = std::min(24.0, std::min(r.height(), r.width()) / 2);
    p.setPen(Qt::NoPen);
    p.setBrush(isClassicDark(t) ? t.scheme.surfaceContainerLow : t.scheme.primary);
    p.drawRoundedRect(r, radius, radius);
}

SegmentedControl::SegmentedControl(Options options, QWidget* parent)
    : ThemeFollower(parent), options_(std::move(options)), selected_(options_.selected)
{
    setObjectName(u"SegmentedControl"_s);
    A11y::setRole(this, QAccessible::Grouping);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Builds the first buttons through the same path as later label changes. options_ and
    // selected_ must be set by now, as setLabels() and applyTheme() read them.
    setLabels(options_.labels);
}

// Deletes the old buttons and makes new ones, so pointers obtained from segment() earlier are no
// longer valid. selected_ is kept; if it lies beyond the new labels, no segment is checked.
void SegmentedControl::setLabels(const QStringList& labels)
{
    options_.labels = labels;
    qDeleteAll(segments_);
    segments_.clear();
    for (int i = 0; i < labels.size(); ++i) {
        auto* b = new SegmentButton(labels[i], this);
        b->setObjectName(u"segment%1"_s.arg(i));
        b->setPlacement(i, int(labels.size()), options_.orientation);
        b->setTone(options_.tone);
        b->setMaxLines(options_.maxLines);
        // The index is captured by value and stays right because the buttons are never reordered,
        // only replaced as a whole set.
        connect(b, &QPushButton::clicked, this, [this, i] { tap(i); });
        segments_ << b;
        // A child added to a parent that is already visible stays hidden until it is shown
        // explicitly.
        b->show();
    }
    // Tab order follows the segments.
    for (int i = 1; i < segments_.size(); ++i)
        setTabOrder(segments_[i - 1], segments_[i]);
    applyTheme();
}

void SegmentedControl::setOrientation(Qt::Orientation orientation)
{
    if (orientation == options_.orientation)
        return;
    options_.orientation = orientation;
    for (int i = 0; i < segments_.size(); ++i)
        segments_[i]->setPlacement(i, int(segments_.size()), orientation);
    // The two orientations wrap labels at different widths, so the height is fitted anew first.
    // arrange() is still called because an unchanged height brings no resize event.
    updateGeometry();
    fitHeight();
    arrange();
    update();
}

// An index without a segment, such as -1, leaves all of them unchecked.
void SegmentedControl::setSelected(int index)
{
    if (index == selected_)
        return;
    selected_ = index;
    applyTheme();
}

// Tapping the selected segment would leave its button unchecked, so applyTheme() checks it again;
// setChecked() does not emit clicked, so this cannot loop. The callback comes last and may call
// setSelected() to put another value in place.
void SegmentedControl::tap(int index)
{
    selected_ = index;
    applyTheme(); // the button toggled its own check state; show the value that stands
    if (options_.onSelected)
        options_.onSelected(index);
}

// Also serves as the general refresh after a change of selection or labels. Font and padding go in
// before fitHeight(), because both affect where the labels wrap.
void SegmentedControl::applyTheme()
{
    const AppTheme& t = AppTheme::of(this);
    const bool classic = isClassicUi(t);
    const QFont f = UiText::font(t, t.textTheme.labelLarge);
    for (int i = 0; i < segments_.size(); ++i) {
        SegmentButton* b = segments_[i];
        b->setChecked(i == selected_);
        b->setFont(f);
        b->setPadding(classic ? 6 : 10);
    }
    updateGeometry();
    fitHeight();
    arrange();
    update();
}

void SegmentedControl::fitHeight()
{
    // Both orientations take the height their labels need at the width they were given.
    if (width() > 0)
        setFixedHeight(heightForWidth(width()));
}

// Horizontal segments get equal shares, so the widest label sets the width for all. Hints of 60,
// 80 and 70 give 3 * 80 + 4 = 244 in a row; stacked, they give 80 + 4 = 84 in width and the sum of
// their heights.
QSize SegmentedControl::sizeHint() const
{
    int w = 0, h = 0;
    for (SegmentButton* b : segments_) {
        const QSize s = b->sizeHint();
        if (options_.orientation == Qt::Horizontal) {
            w = std::max(w, s.width());
            h = std::max(h, s.height());
        } else {
            w = std::max(w, s.width());
            h += s.height();
        }
    }
    if (options_.orientation == Qt::Horizontal)
        w *= int(segments_.size());
    return {w + 2 * kTrackInset, h + 2 * kTrackInset};
}

// Allows 48 pixels for each segment in a row, so three need 3 * 48 + 4 = 148, and the height is
// what the labels take when wrapped that narrowly.
QSize SegmentedControl::minimumSizeHint() const
{
    const int n = std::max<int>(1, int(segments_.size()));
    if (options_.orientation == Qt::Horizontal)
        return {48 * n + 2 * kTrackInset, heightForWidth(48 * n + 2 * kTrackInset)};
    return {48 + 2 * kTrackInset, SegmentButton::kMinHeight * n + 2 * kTrackInset};
}

int SegmentedControl::heightForWidth(int width) const
{
    if (options_.orientation != Qt::Horizontal) {
        int h = 0;
        for (SegmentButton* b : segments_)
            h += b->heightForWidth(width - 2 * kTrackInset);
        return h + 2 * kTrackInset;
    }
    const int n = std::max<int>(1, int(segments_.size()));
    // The same whole-number share as in arrange(). The last segment may be wider by the remainder
    // but never narrower, so a height that fits this share fits it too.
    const int each = (width - 2 * kTrackInset) / n;
    int h = SegmentButton::kMinHeight;
    for (SegmentButton* b : segments_)
        h = std::max(h, b->heightForWidth(each));
    return h + 2 * kTrackInset;
}

void SegmentedControl::arrange()
{
    const QRect inner = rect().adjusted(kTrackInset, kTrackInset, -kTrackInset, -kTrackInset);
    const int n = int(segments_.size());
    // An empty control must leave here, or the share below would divide by zero.
    if (n == 0 || inner.width() <= 0)
        return;
    if (options_.orientation == Qt::Horizontal) {
        // Equal shares; the rounding remainder goes to the last segment.
        const int each = inner.width() / n;
        for (int i = 0; i < n; ++i) {
            const int x = inner.left() + i * each;
            // QRect::right() is the last pixel inside, hence the + 1. At a width of 200 with three
            // segments the inner width is 196 and each share 65; the last starts at 132 and gets
            // 198 - 132 = 66.
            const int w = i == n - 1 ? inner.right() + 1 - x : each;
            // The application sheet's button width would break the equal shares.
            segments_[i]->setMinimumWidth(0);
            segments_[i]->setGeometry(x, inner.top(), w, inner.height());
        }
    } else {
        int y = inner.top();
        for (SegmentButton* b : segments_) {
            // These are the heights heightForWidth() added up for the same inner width, so the
            // column exactly fills the fitted control.
            const int h = b->heightForWidth(inner.width());
            b->setGeometry(inner.left(), y, inner.width(), h);
            y += h;
        }
    }
}

// The needed height depends on the width alone, so fixing it causes at most one further resize,
// which then finds the height right and arranges.
void SegmentedControl::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int h = heightForWidth(width());
    if (h != height()) {
        setFixedHeight(h);
        return; // the resize to that height arranges
    }
    arrange();
}

// Only the classic look has a track. Children paint after their parent, so the segments lie on top
// of it and leave it visible as a 2 pixel rim and behind unselected labels.
void SegmentedControl::paintEvent(QPaintEvent*)
{
    const AppTheme& t = AppTheme::of(this);
    if (!isClassicUi(t))
        return;
    QPainter p(this);
    paintClassicSegmentTrack(p, rect(), t);
}
