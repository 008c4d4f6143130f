// The painted parts of the login page's form, from the theme in force at paint time.
#include "features/auth/login_page_widgets.h"

#include "core/ui/a11y/a11y.h"
#include "core/ui/text/painted_wrapped_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/theme_manager.h"
#include "core/ui/theme/ui_colors.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>

namespace LoginWidgets {

namespace {

// The role a label's text is drawn in on a host of that background, as QWidget::foregroundRole
// works it out for a child that sets neither.
QPalette::ColorRole textRoleOn(QPalette::ColorRole background)
{
    switch (background) {
    case QPalette::Button:
        return QPalette::ButtonText;
    case QPalette::Base:
        return QPalette::Text;
    case QPalette::Dark:
    case QPalette::Shadow:
        return QPalette::Light;
    case QPalette::Highlight:
        return QPalette::HighlightedText;
    case QPalette::ToolTipBase:
        return QPalette::ToolTipText;
    default:
        return QPalette::WindowText;
    }
}

} // namespace

PaintedParts::PaintedParts(QWidget* host) : host_(host), row_(host)
{
    // The screen reader's list is built anew at each call, so a text swapped by replaceText is
    // spoken without registering again. The row's own items come first, then the texts in the
    // order they were added; an empty text is left out. The function holds `this`, so the parts
    // must stay at one address while the host can call it, which holds when they are a member of
    // the host.
    A11y::setPaintedItems(host, [this] {
        QList<A11y::PaintedItem> spoken = row_.spokenItems();
        for (const Text& t : texts_)
            if (const QString text = textOf(t.item); !text.isEmpty())
                spoken.append({.key = t.item->name(), .name = text, .rect = t.item->geometry()});
        return spoken;
    });
}

PaintedItem* PaintedParts::makeText(const QString& text, bool wrap) const
{
    if (wrap)
        return new PaintedWrappedText(QStringLiteral("label"), text, host_, PaintedWrappedText::Wrap::label);
    return new PaintedText(QStringLiteral("label"), text, host_);
}

PaintedItem* PaintedParts::addText(QBoxLayout* layout, const QString& text, bool wrap, bool muted)
{
    PaintedItem* item = makeText(text, wrap);
    // The layout owns the item and deletes it with the host.
    PaintedTextRow::show(item, layout);
    // The entry remembers wrap and muted because replaceText has to make an equal item later. No
    // font is kept yet: fontSet stays false until setFont.
    texts_.push_back({item, wrap, muted});
    return item;
}

PaintedParts::Text* PaintedParts::find(const PaintedItem* item)
{
    // Items are matched by address, not by text, so two equal texts stay apart. The pointer
    // returned points into the vector and is good only until the next addText, which may move the
    // entries.
    for (Text& t : texts_)
        if (t.item == item)
            return &t;
    return nullptr;
}

QString PaintedParts::textOf(const PaintedItem* item)
{
    // The text is asked of the concrete kind of item; one that is neither kind gives an empty
    // string, which the spoken list skips.
    if (const auto* wrapped = dynamic_cast<const PaintedWrappedText*>(item))
        return wrapped->text();
    if (const auto* line = dynamic_cast<const PaintedText*>(item))
        return line->text();
    return {};
}

QList<const PaintedItem*> PaintedParts::texts() const
{
    QList<const PaintedItem*> out;
    for (const Text& t : texts_)
        out.append(t.item);
    return out;
}

PaintedItem* PaintedParts::replaceText(PaintedItem* item, const QString& text)
{
    // An unknown item or an unchanged text gives the same pointer back and nothing is rebuilt.
    // Otherwise the old item is deleted below, so a caller must go on with the pointer returned
    // and drop the one it passed in.
    Text* t = find(item);
    if (!t || textOf(item) == text)
        return item;
    QBoxLayout* layout = item->holder();
    PaintedItem* again = makeText(text, t->wrap);
    // The font goes on before the item is shown, so that the layout measures the new text in the
    // font it will be drawn in.
    if (t->fontSet)
        setFontOf(again, t->font);
    if (layout) {
        // The position is read while the old item still has one; the new item then takes the same
        // place among its neighbours.
        const int index = layout->indexOf(item);
        PaintedTextRow::hide(item);
        PaintedTextRow::show(again, layout, index);
    }
    delete item;
    // The entry itself stays where it is, so the order, the muted colour and the kept font outlive
    // the change of text.
    t->item = again;
    host_->update();
    return again;
}

void PaintedParts::setFontOf(PaintedItem* item, const QFont& font)
{
    if (auto* wrapped = dynamic_cast<PaintedWrappedText*>(item))
        wrapped->setFont(font);
    else if (auto* line = dynamic_cast<PaintedText*>(item))
        line->setFont(font);
}

void PaintedParts::setFont(PaintedItem* item, const QFont& font)
{
    Text* t = find(item);
    if (!t)
        return;
    // A copy stays in the entry: replaceText gives it to the new item, and hostFontChanged sets it
    // again.
    t->font = font;
    t->fontSet = true;
    setFontOf(item, font);
}

void PaintedParts::hostFontChanged()
{
    for (Text& t : texts_) {
        // A wrapped text is told of the change whether or not it has a font of its own. A one-line
        // text is only given its kept font again; without one it gets no call here.
        if (auto* wrapped = dynamic_cast<PaintedWrappedText*>(t.item))
            wrapped->hostFontChanged();
        else if (t.fontSet)
            setFontOf(t.item, t.font);
    }
}

void PaintedParts::paint(QPainter& p)
{
    row_.paint(p);
    if (texts_.empty())
        return;
    // The hint colour is the sheet's, which is made from the application's theme.
    const QColor hint = ThemeManager::instance().current().components.hintColor;
    // The ink is looked up at each paint, so a new palette or background role of the host shows at
    // the next repaint with nothing to invalidate.
    const QColor ink = host_->palette().color(textRoleOn(host_->backgroundRole()));
    for (const Text& t : texts_) {
        // An item with an empty rectangle, such as one not laid out yet, has nowhere to draw.
        if (t.item->geometry().isEmpty())
            continue;
        if (auto* wrapped = dynamic_cast<PaintedWrappedText*>(t.item))
            wrapped->setColor(t.muted ? hint : ink);
        else if (auto* line = dynamic_cast<PaintedText*>(t.item))
            line->setColor(t.muted ? hint : ink);
        // Clipped to its rectangle and with a painter's first state, as the label's own.
        p.save();
        p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform, false);
        // Intersecting keeps whatever clip the host's painter already has, and the restore below
        // gives the host its own state back before the next text.
        p.setClipRect(t.item->geometry(), Qt::IntersectClip);
        t.item->paint(p);
        p.restore();
    }
}

void addGlyphBadge(PaintedParts& parts, const QWidget* host, QBoxLayout* layout, Glyph glyph, int diameter,
                   int glyphSize, Qt::Alignment alignment)
{
    // The picture is painted later, so the glyph and its size are copied in, while the host is
    // held by pointer and must outlive the badge. The theme is read inside the function, which
    // lets a theme change recolour the badge without making it again.
    PaintedPicture* badge = parts.row().picture(
        QStringLiteral("glyphBadge"), QSize(diameter, diameter),
        [host, glyph, glyphSize](QPainter& p, const QRect& box) {
            const QColor primary = AppTheme::of(host).scheme.primary;
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(withAlpha(primary, 0.12));
            p.drawEllipse(box);
            const QPixmap mark = UiGlyphs::pixmap(glyph, primary, glyphSize, host->devicePixelRatioF());
            // The glyph is centred in the circle: with a diameter of 40 and a glyph of 20 it
            // starts 10 from the left and the top. Dividing by 2.0 keeps the half pixel when the
            // difference is odd.
            p.drawPixmap(QPointF(box.x() + (box.width() - glyphSize) / 2.0, box.y() + (box.height() - glyphSize) / 2.0),
                         mark);
        },
        alignment);
    PaintedTextRow::show(badge, layout);
}

void FormCard::addRuleLine(QBoxLayout* layout)
{
    PaintedPicture* rule = parts_.row().picture(
        QStringLiteral("ruleLine"), QSize(24, 1),
        [this](QPainter& p, const QRect& box) { p.fillRect(box, AppTheme::of(this).scheme.outlineVariant); },
        Qt::AlignVCenter);
    PaintedTextRow::show(rule, layout);
}

void FormCard::changeEvent(QEvent* e)
{
    if (e->type() == QEvent::FontChange)
        parts_.hostFontChanged();
    QFrame::changeEvent(e);
}

void FormCard::paintEvent(QPaintEvent*)
{
    const AppTheme& t = AppTheme::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (classic_) {
        p.setPen(QPen(t.scheme.outlineVariant, 1));
        p.setBrush(t.scheme.surface);
        // A pen 1 wide is drawn half on each side of its path. Moved in by 0.5, the path of a card
        // 100 wide runs from 0.5 to 99.5 and the line fills 0 to 100, uncut at the edge.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    } else {
        p.setPen(Qt::NoPen);
        // A theme that leaves the lowest container colour unset falls back to the plain surface.
        p.setBrush(t.scheme.surfaceContainerLowest.isValid() ? t.scheme.surfaceContainerLowest : t.scheme.surface);
        p.drawRoundedRect(rect(), 20, 20);
    }
    // The texts and pictures come last, since the card's fill would cover them.
    parts_.paint(p);
}

FieldBox::FieldBox(bool classic, QWidget* parent) : QFrame(parent), classic_(classic)
{
    // The focus goes to a widget inside the box, which brings the box no focus event of its own,
    // so it watches the whole application and repaints when the focus enters or leaves its
    // descendants. With `this` as context the connection ends with the box.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* from, QWidget* to) {
        if (isAncestorOf(from) || isAncestorOf(to))
            update();
    });
}

void FieldBox::changeEvent(QEvent* e)
{
    if (e->type() == QEvent::FontChange)
        parts_.hostFontChanged();
    QFrame::changeEvent(e);
}

bool FieldBox::focused() const
{
    const QWidget* f = QApplication::focusWidget();
    // Only a descendant counts; the box itself having the focus does not.
    return f && isAncestorOf(f);
}

void FieldBox::paintEvent(QPaintEvent*)
{
    const AppTheme& t = AppTheme::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool focus = focused();
    if (classic_) {
        const double w = focus ? 2 : 1;
        // The underline grows upwards from the bottom edge: in a box 48 high it fills 47 to 48,
        // and 46 to 48 with the focus.
        p.fillRect(QRectF(0, height() - w, width(), w), focus ? t.scheme.primary : t.scheme.outline);
        return;
    }
    QColor enabled = t.components.inputBorder;
    if (ambientOf(t).artworkOpacity > 0)
        enabled = withAlpha(t.scheme.primary, 0.16);
    const double w = focus ? 2 : 1;
    p.setPen(QPen(focus ? t.scheme.primary : enabled, w));
    p.setBrush(t.scheme.surfaceContainerLow);
    // The inset follows the pen, 0.5 for a width of 1 and 1 for a width of 2, so the outer edge of
    // the line meets the widget's edge in both states.
    p.drawRoundedRect(QRectF(rect()).adjusted(w / 2, w / 2, -w / 2, -w / 2), 14, 14);
    parts_.paint(p);
}

void OptionButton::changeEvent(QEvent* e)
{
    if (e->type() == QEvent::FontChange)
        parts_.hostFontChanged();
    QPushButton::changeEvent(e);
}

void OptionButton::paintEvent(QPaintEvent*)
{
    const AppTheme& t = AppTheme::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool lit = isEnabled() && (underMouse() || isDown());
    p.setPen(hasFocus() ? QPen(t.scheme.primary, 2) : QPen(t.scheme.outlineVariant, 1));
    p.setBrush(lit ? t.scheme.surfaceContainer : t.scheme.surfaceContainerLow);
    // The inset of 1 suits the wider focus pen and is kept for the thin one, so the tile's shape
    // does not shift when the focus comes or goes.
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 14, 14);
    parts_.paint(p);
}

RememberRow::RememberRow(QWidget* parent) : QWidget(parent)
{
    // The height is not to be stretched by the layout; it comes from heightForWidth.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void RememberRow::setParts(QCheckBox* tick, QAbstractButton* link)
{
    tick_ = tick;
    link_ = link;
    updateGeometry();
}

bool RememberRow::fitsOnOneLine(double tickWidth, double linkWidth, double available)
{
    // The fixed parts add up to 104. Texts of 120 and 90 need 314 and fit in 320; with 130 and 90
    // they need 324 and the link goes below.
    return tickWidth + 64 + 8 + linkWidth + 24 + 8 <= available;
}

int RememberRow::heightForWidth(int w) const
{
    if (!tick_ || !link_)
        return 40;
    const int rowH = std::max(tick_->sizeHint().height(), link_->sizeHint().height());
    // This is the same test stacked() makes, so the height asked for and the arrangement agree at
    // a given width. With a tick 24 high and a link 32 high, one line takes 40 and two take 40 +
    // 32 = 72.
    return fitsOnOneLine(textWidth(tick_), textWidth(link_), w)
        ? std::max(rowH, 40)
        : std::max(tick_->sizeHint().height(), 40) + link_->sizeHint().height();
}

bool RememberRow::event(QEvent* e)
{
    // New text in a button can change the arrangement while the row keeps its size, and then no
    // resize event would come to run arrange.
    if (e->type() == QEvent::LayoutRequest) {
        arrange();
        updateGeometry();
    }
    return QWidget::event(e);
}

void RememberRow::arrange()
{
    if (!tick_ || !link_)
        return;
    const int tickH = std::max(tick_->sizeHint().height(), 40);
    const int linkW = link_->sizeHint().width();
    const int linkH = link_->sizeHint().height();
    if (!stacked()) {
        tick_->setGeometry(0, 0, width() - linkW, tickH);
        // On one line the link is centred on the tick's height: 20 high beside 40, it starts at
        // 10.
        link_->setGeometry(width() - linkW, (tickH - linkH) / 2, linkW, linkH);
    } else {
        tick_->setGeometry(0, 0, width(), tickH);
        link_->setGeometry(width() - linkW, tickH, linkW, linkH);
    }
    // Asked only when the height is wrong for this width. arrange runs at each resize, and asking
    // every time would start another layout pass for nothing.
    if (heightForWidth(width()) != height())
        updateGeometry();
}

double RememberRow::textWidth(const QAbstractButton* b) const
{
    TextWidth& kept = b == tick_ ? tickWidth_ : linkWidth_;
    const QString font = b->font().key();
    // Text and font key are both compared, since either one changes the width. The kept values are
    // mutable because the const size queries fill them.
    if (kept.text != b->text() || kept.font != font)
        kept = {b->text(), font, QFontMetricsF(b->font()).horizontalAdvance(b->text())};
    return kept.width;
}

} // namespace LoginWidgets
