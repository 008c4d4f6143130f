/*
 * Turns a ShellIcon into a picture: glyph() picks the SVG markup of the outlined or solid form,
 * svg() puts the colour in and wraps it into a document, and pixmap() renders that at a given size
 * and pixel ratio. ShellIconView keeps a glyph, form and colour and goes through the same path at
 * each paint. No pixmap is kept between calls, so a change of colour or screen needs no
 * invalidation beyond a repaint.
 */
#include "shared/nav/shell_icons.h"
#include "core/ui/theme/svg_picture.h"

#include <QPainter>

namespace {

// Each glyph on a 24 grid: what both forms share, then what only the outline or the solid adds.
struct ShellGlyph
{
    // Holds the complete drawing of its form: svg() takes this string or the solid one and does
    // not join them, so a shape wanted in both has to be written in both.
    const char* outline;
    const char* solid;
};

// Colours are written as the quoted placeholders "C" and "W", which svg() replaces together with
// their quotes. A new glyph has to use exactly that spelling, and coordinates that fit the 24 by
// 24 view box.
ShellGlyph glyph(ShellIcon icon)
{
    switch (icon) {
    // The doorway of the solid shop is a gap in the path itself: the body runs from 4.5 to 19.5
    // and leaves 9.5 to 14.5 open from 15 down.
    case ShellIcon::store:
        return {
            R"(<path d="M4 9l1.5-5h13L20 9M4 9v11h16V9M4 9h16" fill="none" stroke="C" stroke-width="1.8" stroke-linejoin="round"/><path d="M10 20v-6h4v6" fill="none" stroke="C" stroke-width="1.8"/>)",
            R"(<path d="M3.5 9.5L5.2 3.5h13.6l1.7 6z" fill="C"/><path d="M4.5 11h15v10h-5v-6h-5v6h-5z" fill="C"/>)"};
    // A stroke is centred on its edge, so the outlined box at 3.5, 7 wide with a 1.8 stroke,
    // covers 2.6 to 11.4. The solid box is drawn 8 wide from 3, which keeps the two forms close in
    // size when an item is selected.
    case ShellIcon::dashboard:
        return {
            R"(<g fill="none" stroke="C" stroke-width="1.8"><rect x="3.5" y="3.5" width="7" height="9" rx="1"/><rect x="13.5" y="3.5" width="7" height="5" rx="1"/><rect x="13.5" y="11.5" width="7" height="9" rx="1"/><rect x="3.5" y="15.5" width="7" height="5" rx="1"/></g>)",
            R"(<g fill="C"><rect x="3" y="3" width="8" height="10" rx="1"/><rect x="13" y="3" width="8" height="6" rx="1"/><rect x="13" y="11" width="8" height="10" rx="1"/><rect x="3" y="15" width="8" height="6" rx="1"/></g>)"};
    // The band and the microphone arm stay strokes in the solid form, only thicker; just the ear
    // pieces are filled.
    case ShellIcon::headset:
        return {
            R"(<path d="M4 15v-3a8 8 0 0 1 16 0v3" fill="none" stroke="C" stroke-width="1.8"/><rect x="3.5" y="13" width="4" height="6" rx="1.5" fill="none" stroke="C" stroke-width="1.8"/><rect x="16.5" y="13" width="4" height="6" rx="1.5" fill="none" stroke="C" stroke-width="1.8"/><path d="M18.5 19c0 2-2 2.5-5 2.5" fill="none" stroke="C" stroke-width="1.8" stroke-linecap="round"/>)",
            R"(<path d="M4 15v-3a8 8 0 0 1 16 0v3" fill="none" stroke="C" stroke-width="2"/><rect x="3" y="12.5" width="5" height="7" rx="1.8" fill="C"/><rect x="16" y="12.5" width="5" height="7" rx="1.8" fill="C"/><path d="M18.5 19c0 2-2 2.5-5 2.5" fill="none" stroke="C" stroke-width="2" stroke-linecap="round"/>)"};
    case ShellIcon::inventory:
        return {
            R"(<g fill="none" stroke="C" stroke-width="1.8" stroke-linejoin="round"><rect x="3.5" y="4" width="17" height="4.5" rx="1"/><path d="M5 8.5V20h14V8.5"/><path d="M10 12h4" stroke-linecap="round"/></g>)",
            R"(<rect x="3" y="3.5" width="18" height="5.5" rx="1" fill="C"/><path d="M4.5 10.5h15V20.5h-15z" fill="C"/><path d="M10 13h4" stroke="W" stroke-width="1.8" stroke-linecap="round"/>)"};
    // The same stroke allowance as in the dashboard: an outlined bar 4 wide at 4 covers 3.1 to
    // 8.9, the solid one 3.5 to 8.5.
    case ShellIcon::barChart:
        return {
            R"(<g fill="none" stroke="C" stroke-width="1.8"><rect x="4" y="12" width="4" height="8" rx="0.8"/><rect x="10" y="5" width="4" height="15" rx="0.8"/><rect x="16" y="9" width="4" height="11" rx="0.8"/></g>)",
            R"(<g fill="C"><rect x="3.5" y="11.5" width="5" height="9" rx="0.8"/><rect x="9.5" y="4.5" width="5" height="16" rx="0.8"/><rect x="15.5" y="8.5" width="5" height="12" rx="0.8"/></g>)"};
    case ShellIcon::person:
        return {
            R"(<circle cx="12" cy="8" r="4" fill="none" stroke="C" stroke-width="1.8"/><path d="M4.5 20c0-3.5 3.4-6 7.5-6s7.5 2.5 7.5 6z" fill="none" stroke="C" stroke-width="1.8" stroke-linejoin="round"/>)",
            R"(<circle cx="12" cy="8" r="4.5" fill="C"/><path d="M4 20.5c0-4 3.6-6.5 8-6.5s8 2.5 8 6.5z" fill="C"/>)"};
    // The horn is filled in the solid form, while the sound waves are open curves and remain
    // strokes of width 2.
    case ShellIcon::campaign:
        return {
            R"(<path d="M4 10v4h3l6 4V6L7 10z" fill="none" stroke="C" stroke-width="1.8" stroke-linejoin="round"/><path d="M16.5 9.5a3.5 3.5 0 0 1 0 5M19 7l2-1.5M19 17l2 1.5" fill="none" stroke="C" stroke-width="1.8" stroke-linecap="round"/>)",
            R"(<path d="M3.5 9.5v5h3.5l6.5 4.5v-14L7 9.5z" fill="C"/><path d="M16.5 9.5a3.5 3.5 0 0 1 0 5M19 7l2-1.5M19 17l2 1.5" fill="none" stroke="C" stroke-width="2" stroke-linecap="round"/>)"};
    case ShellIcon::settings:
        return {
            R"(<path d="M12 3l2 2.2 3-.4.6 3 2.6 1.5-1.2 2.7 1.2 2.7-2.6 1.5-.6 3-3-.4L12 21l-2-2.2-3 .4-.6-3-2.6-1.5L5 12 3.8 9.3l2.6-1.5.6-3 3 .4z" fill="none" stroke="C" stroke-width="1.7" stroke-linejoin="round"/><circle cx="12" cy="12" r="3" fill="none" stroke="C" stroke-width="1.7"/>)",
            R"(<path d="M12 2.5l2.2 2.3 3.2-.4.6 3.2 2.8 1.6L19.5 12l1.3 2.8-2.8 1.6-.6 3.2-3.2-.4L12 21.5l-2.2-2.3-3.2.4-.6-3.2-2.8-1.6L4.5 12 3.2 9.2 6 7.6l.6-3.2 3.2.4z" fill="C"/><circle cx="12" cy="12" r="3" fill="W"/>)"};
    case ShellIcon::business:
        return {
            R"(<g fill="none" stroke="C" stroke-width="1.8" stroke-linejoin="round"><path d="M3.5 20.5V4h9v16.5M12.5 9h8v11.5M2 20.5h20"/><path d="M6.5 8h3M6.5 12h3M6.5 16h3M15.5 13h2M15.5 16.5h2" stroke-linecap="round"/></g>)",
            R"(<path d="M3 21V3.5h10V21zM14 8.5h7.5V21H14z" fill="C"/><path d="M6 8h4M6 12h4M6 16h4M16 13h3M16 16.5h3" stroke="W" stroke-width="1.6" stroke-linecap="round"/>)"};
    case ShellIcon::palette:
        return {
            R"(<path d="M12 3.5a8.5 8.5 0 1 0 0 17c1.3 0 1.8-.8 1.8-1.6 0-1.4-1.3-1.6-1.3-2.9 0-1 .8-1.6 1.8-1.6h2.2a4 4 0 0 0 4-4c0-3.8-3.8-6.9-8.5-6.9z" fill="none" stroke="C" stroke-width="1.8"/><circle cx="7.5" cy="11" r="1.3" fill="C"/><circle cx="10" cy="7.3" r="1.3" fill="C"/><circle cx="14.5" cy="7.3" r="1.3" fill="C"/>)",
            R"(<path d="M12 3a9 9 0 1 0 0 18c1.4 0 2-.9 2-1.8 0-1.4-1.3-1.7-1.3-2.8 0-1 .8-1.6 1.8-1.6h2.3A4.2 4.2 0 0 0 21 10.5C21 6.4 17 3 12 3z" fill="C"/>)"};
    // Both forms use the same paths, as open lines have no inside to fill; the solid form differs
    // by its stroke of 2.1 against 1.8. A change to one path has to be repeated in the other.
    case ShellIcon::translate:
        return {
            R"(<g fill="none" stroke="C" stroke-width="1.8" stroke-linecap="round" stroke-linejoin="round"><path d="M3 6h10M8 4v2M5.5 6c1 3.5 3.5 6 6.5 7.5M10.5 6c-1 3.5-3.5 6.5-7 8"/><path d="M12.5 20l4-10 4 10M14 16.5h5"/></g>)",
            R"(<g fill="none" stroke="C" stroke-width="2.1" stroke-linecap="round" stroke-linejoin="round"><path d="M3 6h10M8 4v2M5.5 6c1 3.5 3.5 6 6.5 7.5M10.5 6c-1 3.5-3.5 6.5-7 8"/><path d="M12.5 20l4-10 4 10M14 16.5h5"/></g>)"};
    case ShellIcon::logout:
        return {
            R"(<path d="M10 4H5v16h5" fill="none" stroke="C" stroke-width="1.8" stroke-linejoin="round"/><path d="M9.5 12H20M16 8l4 4-4 4" fill="none" stroke="C" stroke-width="1.8" stroke-linecap="round" stroke-linejoin="round"/>)",
            R"(<path d="M10 4H5v16h5" fill="none" stroke="C" stroke-width="2.2" stroke-linejoin="round"/><path d="M9.5 12H20M16 8l4 4-4 4" fill="none" stroke="C" stroke-width="2.2" stroke-linecap="round" stroke-linejoin="round"/>)"};
    // Selected and plain differ only in weight here too, 2.6 against 2, and the same holds for
    // expandMore.
    case ShellIcon::chevronRight:
        return {
            R"(<path d="M9.5 6l6 6-6 6" fill="none" stroke="C" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"/>)",
            R"(<path d="M9.5 6l6 6-6 6" fill="none" stroke="C" stroke-width="2.6" stroke-linecap="round" stroke-linejoin="round"/>)"};
    case ShellIcon::expandMore:
        return {
            R"(<path d="M6 9.5l6 6 6-6" fill="none" stroke="C" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"/>)",
            R"(<path d="M6 9.5l6 6 6-6" fill="none" stroke="C" stroke-width="2.6" stroke-linecap="round" stroke-linejoin="round"/>)"};
    case ShellIcon::hourglass:
        return {
            R"(<path d="M6 3.5h12M6 20.5h12M7.5 3.5c0 5 9 5.5 9 8.5s-9 3.5-9 8.5M16.5 3.5c0 5-9 5.5-9 8.5s9 3.5 9 8.5" fill="none" stroke="C" stroke-width="1.6" stroke-linecap="round"/>)",
            R"(<path d="M6 3.5h12M6 20.5h12" stroke="C" stroke-width="2" stroke-linecap="round"/><path d="M7.5 3.5h9c0 5-4.5 6-4.5 8.5s4.5 3.5 4.5 8.5h-9c0-5 4.5-6 4.5-8.5S7.5 8.5 7.5 3.5z" fill="C"/>)"};
    }
    // Reached only with a value outside the listed cases, such as a new enumerator without a case;
    // the icon then comes out blank instead of failing.
    return {"", ""};
}

} // namespace

QByteArray ShellIcons::svg(ShellIcon icon, bool filled, const QColor& color)
{
    const ShellGlyph g = glyph(icon);
    // A copy of the literal, so the replacements below leave the glyph's own text untouched for
    // the next colour.
    QByteArray body(filled ? g.solid : g.outline);
    // "C" is the icon colour; "W" cuts a detail out of a solid form.
    body.replace("\"C\"", "\"" + color.name(QColor::HexRgb).toLatin1() + "\"");
    body.replace("\"W\"", "\"#ffffff\" opacity=\"0\"");
    // The HexRgb name carries no alpha, so it goes into the root element's opacity instead: an
    // alpha of 128 out of 255 becomes 0.502. QByteArray::number writes a point whatever the
    // locale, as SVG requires.
    const QByteArray alpha = QByteArray::number(color.alphaF(), 'f', 3);
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\" opacity=\"" + alpha + "\">" + body
        + "</svg>";
}

QPixmap ShellIcons::pixmap(ShellIcon icon, bool filled, const QColor& color, int size, qreal dpr)
{
    // The size is in logical pixels and the buffer in device pixels: 24 at a ratio of 1.5
    // allocates 36 by 36.
    QPixmap out(QSize(size, size) * dpr);
    // Set before the painter opens, so that the painter works in logical units and the square of
    // `size` below fills the whole buffer.
    out.setDevicePixelRatio(dpr);
    // A new pixmap starts with undefined content; without this the area around the glyph could
    // show garbage.
    out.fill(Qt::transparent);
    SvgPicture renderer(svg(icon, filled, color));
    QPainter p(&out);
    renderer.render(&p, QRectF(0, 0, size, size));
    return out;
}

// Starts outlined and with a default QColor, which draws as opaque black, until set() or
// setColor() is called.
ShellIconView::ShellIconView(ShellIcon icon, int size, QWidget* parent) : QWidget(parent), icon_(icon), size_(size)
{
    setFixedSize(size, size);
    // Clicks and hover pass through to the widget underneath, so an icon lying on a button or a
    // row does not swallow them.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

// Changes all three together and asks for one repaint; the size stays as the constructor fixed it.
void ShellIconView::set(ShellIcon icon, bool filled, const QColor& color)
{
    icon_ = icon;
    filled_ = filled;
    color_ = color;
    update();
}

void ShellIconView::setColor(const QColor& color)
{
    color_ = color;
    update();
}

void ShellIconView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The ratio is read at each paint, so the icon stays sharp after its window moves to a screen
    // with another scale. The markup is rendered anew each time.
    p.drawPixmap(0, 0, ShellIcons::pixmap(icon_, filled_, color_, size_, devicePixelRatioF()));
}
