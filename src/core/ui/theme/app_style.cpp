#include "core/ui/theme/app_style.h"

#include "core/ui/text/ui_text.h"
#include "core/ui/theme/color_ops.h"
#include "core/ui/theme/ui_colors.h"
#include "core/ui/theme/ui_glyphs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHash>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QSet>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTemporaryDir>
#include <QTransform>
#include <QtMath>

namespace {

QString css(const QColor& c)
{
    return UiColors::css(c);
}

QString px(double v)
{
    return QString::number(qRound(v)) + QStringLiteral("px");
}

// A style sheet can only draw the combo box arrow from an image file: the chevron in the given
// colour, one file per colour for the life of the process. The sheet names the file at once; the
// file is written when the first combo box is polished, so a start-up without one (the login
// page) does not pay for loading the image writers and encoding a PNG.
struct ComboArrowFiles
{
    QTemporaryDir folder;
    QHash<QRgb, QString> named;
    QSet<QRgb> written;
};

ComboArrowFiles& comboArrowFiles()
{
    static ComboArrowFiles files;
    return files;
}

QString comboArrowFile(const QColor& colour)
{
    ComboArrowFiles& files = comboArrowFiles();
    if (!files.folder.isValid())
        return {};
    auto it = files.named.constFind(colour.rgba());
    if (it == files.named.constEnd())
        it = files.named.insert(
            colour.rgba(),
            files.folder.filePath(QStringLiteral("combo-arrow-%1.png").arg(colour.rgba(), 8, 16, QLatin1Char('0'))));
    return *it;
}

void writeComboArrowFiles()
{
    ComboArrowFiles& files = comboArrowFiles();
    for (auto it = files.named.constBegin(); it != files.named.constEnd(); ++it) {
        if (files.written.contains(it.key()))
            continue;
        files.written.insert(it.key());
        const QImage right = UiGlyphs::pixmap(Glyph::chevronRight, QColor::fromRgba(it.key()), 16, 2.0).toImage();
        right.transformed(QTransform().rotate(90)).save(*it, "PNG");
    }
}

// Text sizes in the sheet follow the user's text scale, as UiText::font does.
QString textPx(double v)
{
    return px(v * UiText::scale());
}

// A flag the widget was given with setProperty. The widget's own dynamic properties are looked at
// first: property() by name walks every class's declared properties before it gets to them, and
// layout and paint ask for these on every indicator.
bool dynamicFlag(const QWidget* w, const char* name)
{
    if (!w)
        return false;
    const QList<QByteArray> names = w->dynamicPropertyNames();
    return names.contains(QByteArrayView(name)) && w->property(name).toBool();
}

bool isSwitch(const QWidget* w)
{
    return dynamicFlag(w, kSwitchProperty);
}

// The check box's box, drawn once per look and state and then copied: an antialiased rounded
// outline costs many times the copy, and a page of boxes draws it on every paint.
void drawCheckIndicator(QPainter* p, const QRect& rect, bool on, const QColor& edge, const QColor& fill,
                        const QColor& mark, double radius)
{
    const auto draw = [&](QPainter* to, const QRectF& box) {
        const QRectF r = box.adjusted(1.5, 1.5, -1.5, -1.5);
        to->setRenderHint(QPainter::Antialiasing);
        to->setPen(on ? Qt::NoPen : QPen(edge, 1.5));
        to->setBrush(on ? fill : Qt::transparent);
        to->drawRoundedRect(r, radius, radius);
        if (on) {
            QPainterPath tick;
            tick.moveTo(r.left() + r.width() * 0.22, r.top() + r.height() * 0.52);
            tick.lineTo(r.left() + r.width() * 0.43, r.top() + r.height() * 0.72);
            tick.lineTo(r.left() + r.width() * 0.78, r.top() + r.height() * 0.3);
            to->setPen(QPen(mark, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            to->setBrush(Qt::NoBrush);
            to->drawPath(tick);
        }
    };
    // The device really drawn on: a widget rendered into a picture of finer pixels names itself
    // as the painter's device.
    const QPaintDevice* target = p->paintEngine() ? p->paintEngine()->paintDevice() : p->device();
    const double dpr = target ? target->devicePixelRatioF() : 1.0;
    // Only a plain move lands the copy on the same pixels the drawing would cover.
    if (rect.isEmpty() || p->transform().type() > QTransform::TxTranslate) {
        p->save();
        draw(p, QRectF(rect));
        p->restore();
        return;
    }
    const QString key = QStringLiteral("tessaro-check-%1x%2@%3-%4-%5-%6-%7-%8")
                            .arg(rect.width())
                            .arg(rect.height())
                            .arg(dpr)
                            .arg(int(on))
                            .arg(edge.rgba(), 0, 16)
                            .arg(on ? fill.rgba() : 0u, 0, 16)
                            .arg(on ? mark.rgba() : 0u, 0, 16)
                            .arg(radius);
    QPixmap box;
    if (!QPixmapCache::find(key, &box)) {
        box = QPixmap(QSize(qCeil(rect.width() * dpr), qCeil(rect.height() * dpr)));
        box.setDevicePixelRatio(dpr);
        box.fill(Qt::transparent);
        QPainter to(&box);
        draw(&to, QRectF(QPointF(0, 0), QSizeF(rect.size())));
        to.end();
        QPixmapCache::insert(key, box);
    }
    p->drawPixmap(rect.topLeft(), box);
}

} // namespace

AppStyle::AppStyle(const AppTheme& theme) : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))), theme_(theme)
{}

QPalette AppStyle::paletteFor(const AppTheme& t)
{
    const ColorScheme& s = t.scheme;
    QPalette p;
    p.setColor(QPalette::Window, t.scaffoldBackground);
    p.setColor(QPalette::WindowText, s.onSurface);
    p.setColor(QPalette::Base, t.components.inputFill);
    p.setColor(QPalette::AlternateBase, s.surfaceContainer);
    p.setColor(QPalette::Text, s.onSurface);
    p.setColor(QPalette::PlaceholderText, t.components.hintColor);
    p.setColor(QPalette::Button, s.surfaceContainerHigh);
    p.setColor(QPalette::ButtonText, s.primary);
    p.setColor(QPalette::BrightText, s.error);
    p.setColor(QPalette::Highlight, s.primary);
    p.setColor(QPalette::HighlightedText, s.onPrimary);
    p.setColor(QPalette::ToolTipBase, t.components.tooltipBackground);
    p.setColor(QPalette::ToolTipText, t.components.tooltipText);
    p.setColor(QPalette::Link, s.primary);
    p.setColor(QPalette::Light, s.surfaceBright);
    p.setColor(QPalette::Midlight, s.surfaceContainerHigh);
    p.setColor(QPalette::Mid, s.outlineVariant);
    p.setColor(QPalette::Dark, s.outline);
    p.setColor(QPalette::Shadow, s.shadow);
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, t.disabledColor);
    return p;
}

QFont AppStyle::fontFor(const AppTheme& t)
{
    return UiText::font(t, t.textTheme.bodyMedium);
}

QString AppStyle::styleSheetFor(const AppTheme& t)
{
    const ColorScheme& s = t.scheme;
    const ComponentLooks& c = t.components;
    const QColor fill = t.classicAccent ? t.classicAccent->fill : s.primary;
    const QColor content = t.classicAccent ? t.classicAccent->content : s.onPrimary;
    const QString r = px(c.buttonRadius);
    QString out;
    out += QStringLiteral("QWidget#tessaroPage, QDialog, QMainWindow { background: %1; color: %2; }\n")
               .arg(css(t.scaffoldBackground), css(s.onSurface));
    // No colour for plain labels: they take the palette's window text, so a label coloured
    // through its palette (UiText::apply) keeps its colour.
    out += QStringLiteral("QLabel { background: transparent; }\n");
    out += QStringLiteral("QLabel[tessaroText=\"title\"] { font-size: %1; font-weight: %2; }\n")
               .arg(textPx(t.textTheme.titleLarge.size))
               .arg(t.textTheme.titleLarge.weight);
    out += QStringLiteral("QLabel[tessaroText=\"hint\"] { color: %1; }\n").arg(css(c.hintColor));
    out += QStringLiteral("QLabel[tessaroText=\"error\"] { color: %1; }\n").arg(css(s.error));
    // Buttons: text-style by default, filled when marked. No fill ("none", not "transparent"):
    // a transparent fill is still filled, through the rounded outline's path.
    out += QStringLiteral("QPushButton { min-height: %1; min-width: %2; padding: 0 %3; border-radius: %4;"
                          " border: 1px solid %5; background: none; color: %6; font-size: %7;"
                          " font-weight: %8; }\n")
               .arg(px(c.buttonMinHeight - 2), px(c.buttonMinWidth), px(c.buttonPaddingH), r, css(c.outlinedSide.color),
                    css(s.primary), textPx(t.textTheme.labelLarge.size))
               .arg(t.textTheme.labelLarge.weight);
    out += QStringLiteral("QPushButton[tessaroLargeLabel=\"true\"] { font-size: %1; }\n")
               .arg(textPx(t.textTheme.titleMedium.size));
    out += QStringLiteral("QPushButton:hover { background: %1; border-color: %2; }\n")
               .arg(css(c.buttonOverlayHover), css(c.outlinedHoverSide.color));
    out += QStringLiteral("QPushButton:pressed { background: %1; }\n").arg(css(c.buttonOverlayPressed));
    out += QStringLiteral("QPushButton:focus { border: 2px solid %1; }\n").arg(css(c.buttonFocusRing.color));
    out += QStringLiteral("QPushButton:disabled { color: %1; border-color: %2; }\n")
               .arg(css(t.disabledColor), css(withAlpha(s.onSurface, 0.12)));
    out += QStringLiteral("QPushButton[tessaroFilled=\"true\"] { background: %1; color: %2; border: none; }\n")
               .arg(css(fill), css(content));
    out += QStringLiteral("QPushButton[tessaroFilled=\"true\"]:hover { background: %1; }\n")
               .arg(css(lerpColor(fill, content, 0.08)));
    // The ring in the fill's own colour would vanish: a filled button is ringed in its label's colour then.
    const QColor filledRing = ColorOps::ringOn(c.buttonFocusRing.color, fill, content);
    out += QStringLiteral("QPushButton[tessaroFilled=\"true\"]:focus { border: 2px solid %1; }\n").arg(css(filledRing));
    out += QStringLiteral("QPushButton[tessaroFilled=\"true\"]:disabled { background: %1; color: %2; }\n")
               .arg(css(withAlpha(s.onSurface, 0.12)), css(t.disabledColor));
    // A painted key that the layout sizes (keypads): no minimum width or padding of a text button.
    out += QStringLiteral("QPushButton[tessaroBare=\"true\"] { min-width: 0; padding: 0; }\n");
    // Text inputs: rounded outlines (modern) or an underline (classic).
    const QString inputSel =
        QStringLiteral("QLineEdit, QPlainTextEdit, QTextEdit, QComboBox, QSpinBox, QDoubleSpinBox");
    if (c.inputUnderlined) {
        out += QStringLiteral("%1 { background: %2; border: none; border-bottom: 1px solid %3;"
                              " border-top-left-radius: 4px; border-top-right-radius: 4px; padding: 0 %4;"
                              " min-height: %5; selection-background-color: %6; }\n")
                   .arg(inputSel, css(c.inputFill), css(c.inputBorder), px(c.inputPaddingH), px(c.inputMinHeight - 2),
                        css(c.selectionColor));
        out += QStringLiteral("QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus, QComboBox:focus"
                              " { border-bottom: 2px solid %1; }\n")
                   .arg(css(c.inputFocusBorder));
    } else {
        out += QStringLiteral("%1 { background: %2; border: 1px solid %3; border-radius: %4;"
                              " padding: 0 %5; min-height: %6; selection-background-color: %7; }\n")
                   .arg(inputSel, css(c.inputFill), css(c.inputBorder), px(c.inputRadius), px(c.inputPaddingH),
                        px(c.inputMinHeight - 2), css(withAlpha(s.primary, 0.3)));
        out += QStringLiteral("QLineEdit:hover, QComboBox:hover { border-color: %1; }\n").arg(css(c.inputHoverBorder));
        out += QStringLiteral("QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus, QComboBox:focus"
                              " { border: %1 solid %2; }\n")
                   .arg(px(c.inputFocusWidth), css(c.inputFocusBorder));
    }
    // The form fields (AppTextField): text colour from their palette (inputs take no colour from
    // the sheet), the classic one borderless until focused.
    const QString focus = css(AppInputBorder(s).resolve(int(InteractionState::focused)).side.color);
    out += QStringLiteral(
               "QLineEdit[tessaroField=\"classic\"], QPlainTextEdit[tessaroField=\"classic\"]"
               " { background: transparent; border: 1px solid transparent; border-radius: 4px; padding: 0 %1;"
               " min-height: 24px; }\n"
               "QLineEdit[tessaroField=\"modern\"], QPlainTextEdit[tessaroField=\"modern\"] { padding: 0 %1; }\n"
               "QLineEdit[tessaroField]:focus, QPlainTextEdit[tessaroField]:focus { border: 2px solid %2; }\n")
               .arg(px(c.inputPaddingH), focus);
    // A field drawn inside a box of its own (the search fields): no fill, outline or padding.
    out += QStringLiteral("QLineEdit[tessaroBare=\"true\"], QLineEdit[tessaroBare=\"true\"]:focus,"
                          " QLineEdit[tessaroBare=\"true\"]:hover { background: transparent; border: none; padding: 0;"
                          " min-height: 0; }\n");
    // The arrow sits inside the rounded outline: a drop-down with a frame or fill of its own would
    // cut the corners off.
    out += QStringLiteral("QComboBox::drop-down { subcontrol-origin: padding; subcontrol-position: center right;"
                          " width: %1; border: none; background: transparent; }\n")
               .arg(px(c.inputPaddingH + 12));
    if (const QString arrow = comboArrowFile(s.onSurfaceVariant); !arrow.isEmpty())
        out += QStringLiteral("QComboBox::down-arrow { image: url(%1); width: 16px; height: 16px; }\n").arg(arrow);
    out += QStringLiteral("QComboBox QAbstractItemView { background: %1; color: %2; border: 1px solid %3;"
                          " selection-background-color: %4; selection-color: %2; }\n")
               .arg(css(s.surfaceContainer), css(s.onSurface), css(s.outlineVariant), css(withAlpha(s.primary, 0.12)));
    out += QStringLiteral(
               "QLineEdit[tessaroError=\"true\"], QPlainTextEdit[tessaroError=\"true\"] { border: 1px solid %1; }\n")
               .arg(css(c.inputErrorBorder));
    out += QStringLiteral("QLineEdit:disabled, QPlainTextEdit:disabled { color: %1; border-color: %2; }\n")
               .arg(css(t.disabledColor), css(c.inputDisabledBorder));
    out += QStringLiteral("QCheckBox, QRadioButton { color: %1; spacing: 10px; background: transparent; }\n")
               .arg(css(s.onSurface));
    // Cards and dividers.
    out +=
        QStringLiteral("QFrame[tessaroCard=\"true\"] { background: %1; border-radius: %2; border: %3; }\n")
            .arg(css(c.cardColor), px(c.cardRadius),
                 c.cardOutline.none
                     ? QStringLiteral("none")
                     : QStringLiteral("%1 solid %2").arg(px(qMax(1.0, c.cardOutline.width)), css(c.cardOutline.color)));
    out += QStringLiteral("QFrame[tessaroDivider=\"true\"] { background: %1; border: none; max-height: 1px; }\n")
               .arg(css(c.dividerColor));
    // The paged data tables: rows ruled by a hairline, a tinted heading.
    out +=
        QStringLiteral("QTableWidget[tessaroTable=\"true\"] { background: transparent; border: none; color: %1; }\n"
                       "QTableWidget[tessaroTable=\"true\"]::item { border-bottom: 1px solid %2; padding: 0 16px; }\n"
                       "QTableWidget[tessaroTable=\"true\"] QHeaderView::section { background: %3; color: %4;"
                       " border: none; border-bottom: 1px solid %2; padding: 0 16px; }\n")
            .arg(css(s.onSurface), css(s.outlineVariant), css(s.surfaceContainerLow), css(s.onSurfaceVariant));
    // An icon button drawn inside another control's box.
    out += QStringLiteral("QToolButton[tessaroBare=\"true\"] { border: none; background: transparent; }\n");
    // The classic account fields: an underline only, its colour and weight by focus and error.
    const struct
    {
        const char* state;
        int width;
        QColor color;
    } underlines[] = {
        {"plain", 2, Qt::transparent}, {"focus", 2, s.primary}, {"error", 1, s.error}, {"errorFocus", 2, s.error}};
    for (const auto& u : underlines)
        out +=
            QStringLiteral("QLineEdit[tessaroUnderline=\"%1\"] { border: none; border-bottom: %2 solid %3;"
                           " border-radius: 0; background: transparent; padding: %4 0; color: %5; }\n")
                .arg(QLatin1String(u.state), px(u.width), css(u.color), px(c.underlineFieldPaddingV), css(s.onSurface));
    out += QStringLiteral("QToolTip { background: %1; color: %2; border: none; border-radius: %3; padding: 4px; }\n")
               .arg(css(c.tooltipBackground), css(c.tooltipText), px(c.tooltipRadius));
    // Both directions alike: a sideways bar left to the base style draws its handle lighter than
    // its groove, so the groove reads as the handle and seems to run the wrong way.
    out += QStringLiteral("QScrollBar:vertical { background: transparent; width: 8px; }\n"
                          "QScrollBar::handle:vertical { background: %1; border-radius: %2; min-height: 24px; }\n"
                          "QScrollBar:horizontal { background: transparent; height: 8px; }\n"
                          "QScrollBar::handle:horizontal { background: %1; border-radius: %2; min-width: 24px; }\n"
                          "QScrollBar::add-line, QScrollBar::sub-line { height: 0; width: 0; }\n")
               .arg(css(c.scrollThumb), px(c.scrollRadius));
    return out;
}

void AppStyle::drawPrimitive(PrimitiveElement pe, const QStyleOption* opt, QPainter* p, const QWidget* w) const
{
    const ComponentLooks& c = theme_.components;
    if (pe == PE_FrameFocusRect && c.buttonFocusRing.color.isValid() && !c.buttonFocusRing.none) {
        // The keyboard's place must be plain to see: the dotted outline of the base style is not.
        const double width = std::max(2.0, c.buttonFocusRing.width);
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        p->setPen(QPen(c.buttonFocusRing.color, width));
        p->setBrush(Qt::NoBrush);
        p->drawRoundedRect(QRectF(opt->rect).adjusted(width / 2, width / 2, -width / 2, -width / 2), 4, 4);
        p->restore();
        return;
    }
    if (pe == PE_IndicatorCheckBox && isSwitch(w)) {
        const bool on = opt->state & State_On;
        const bool enabled = opt->state & State_Enabled;
        const QRectF r = QRectF(opt->rect).adjusted(1, 1, -1, -1);
        const double h = r.height();
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        QColor track = on ? c.switchTrackOn : c.switchTrackOff;
        QColor thumb = on ? c.switchThumbOn : c.switchThumbOff;
        if (!enabled) {
            track = withAlpha(on ? theme_.scheme.onSurface : c.switchTrackOff, 0.12);
            thumb = withAlpha(theme_.scheme.onSurface, on ? 1.0 : 0.38);
        }
        p->setPen(on ? Qt::NoPen : QPen(enabled ? c.switchOutlineOff : withAlpha(theme_.scheme.onSurface, 0.12), 2));
        p->setBrush(track);
        p->drawRoundedRect(r, h / 2, h / 2);
        const double d = on ? h - 8 : h - 12;
        const double cx = on ? r.right() - h / 2 : r.left() + h / 2;
        p->setPen(Qt::NoPen);
        p->setBrush(thumb);
        p->drawEllipse(QPointF(cx, r.center().y()), d / 2, d / 2);
        p->restore();
        return;
    }
    if (pe == PE_IndicatorCheckBox) {
        // A box whose tick is asked for (property "tessaroError") draws its edge in the error colour.
        const bool error = dynamicFlag(w, "tessaroError");
        drawCheckIndicator(p, opt->rect, opt->state & State_On, error ? theme_.scheme.error : c.checkOutline,
                           c.checkFill, c.checkMark, c.checkRadius);
        return;
    }
    if (pe == PE_IndicatorRadioButton) {
        const bool on = opt->state & State_On;
        const QRectF r = QRectF(opt->rect).adjusted(1.5, 1.5, -1.5, -1.5);
        const QColor col = on ? c.radioOn : c.radioOff;
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        p->setPen(QPen(col, 2));
        p->setBrush(Qt::NoBrush);
        p->drawEllipse(r);
        if (on) {
            p->setPen(Qt::NoPen);
            p->setBrush(col);
            p->drawEllipse(r.center(), r.width() / 4, r.height() / 4);
        }
        p->restore();
        return;
    }
    QProxyStyle::drawPrimitive(pe, opt, p, w);
}

void AppStyle::polish(QWidget* w)
{
    // Before the sheet's rules for the box are worked out, which load its arrow image.
    if (qobject_cast<QComboBox*>(w))
        writeComboArrowFiles();
    QProxyStyle::polish(w);
}

int AppStyle::pixelMetric(PixelMetric m, const QStyleOption* opt, const QWidget* w) const
{
    // Layout asks for metrics all the time; only the indicator's size reads the widget's property.
    if ((m == PM_IndicatorWidth || m == PM_IndicatorHeight) && isSwitch(w))
        return m == PM_IndicatorWidth ? 52 : 32;
    if (m == PM_IndicatorWidth || m == PM_IndicatorHeight || m == PM_ExclusiveIndicatorWidth
        || m == PM_ExclusiveIndicatorHeight)
        return 20;
    return QProxyStyle::pixelMetric(m, opt, w);
}

int AppStyle::styleHint(StyleHint hint, const QStyleOption* opt, const QWidget* w, QStyleHintReturn* ret) const
{
    if (hint == SH_ToolTip_WakeUpDelay)
        return 500;
    // A light bullet, not the base style's heavy circle.
    if (hint == SH_LineEdit_PasswordCharacter)
        return 0x2022;
    return QProxyStyle::styleHint(hint, opt, w, ret);
}
