/*
 * Builds two search inputs that paint their own rounded box around a borderless QLineEdit. In
 * LegacySearchBar, return, the optional search button and emptying the field lead to onSearch
 * through submit() or changed(), and last_ remembers the text handed over so that one emptying is
 * reported once. Its refresh() renews fonts, colours, icons and the clear button's visibility
 * after text, focus or theme changes. AppSearchField passes every text change straight on and
 * redoes its look in applyTheme(). Both share makeBare() and the icon colour, and both must have
 * created field_ and icon_ before that first styling call.
 */
#include "core/ui/controls/search_bar.h"

#include "core/l10n/l10n.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_images.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/theme_manager.h"
#include "core/ui/theme/ui_glyphs.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QToolButton>

#include <algorithm>

using namespace Qt::StringLiterals;

QString searchActionText()
{
    return L10n::text(u"搜索"_s, u"搜尋"_s, u"Search"_s);
}

namespace {
QString clearText()
{
    return L10n::text(u"清空"_s, u"清除"_s, u"Clear"_s);
}
QString scanText()
{
    return L10n::text(u"扫码"_s, u"掃描"_s, u"Scan"_s);
}

// Falls back to onSurface when the scheme leaves onSurfaceVariant unset, since an invalid QColor
// would not give a usable icon tint.
QColor searchIconColor(const AppTheme& t)
{
    return t.scheme.onSurfaceVariant.isValid() ? t.scheme.onSurfaceVariant : t.scheme.onSurface;
}

// The search fields sit bare inside the box they paint; the sheet knows them by this property.
void makeBare(QLineEdit* field, const QMargins& margins, const QColor& text, const QColor& hint)
{
    // A style sheet does not look at a dynamic property again by itself, so the field is
    // unpolished and polished once, when the mark is first set. Later calls, one per refresh or
    // theme change, skip that and only renew margins and colours.
    if (!field->property("tessaroBare").toBool()) {
        field->setProperty("tessaroBare", true);
        field->style()->unpolish(field);
        field->style()->polish(field);
    }
    field->setTextMargins(margins);
    QPalette pal = field->palette();
    pal.setColor(QPalette::Text, text);
    pal.setColor(QPalette::PlaceholderText, hint);
    field->setPalette(pal);
}
} // namespace

// options_ is declared before last_, so it is already filled when last_ reads the initial text
// from it. Starting last_ at that text makes a field that opens with "abc" report its first
// emptying, while one that opens empty has nothing to report.
LegacySearchBar::LegacySearchBar(Options options, QWidget* parent)
    : QWidget(parent), options_(std::move(options)), last_(options_.initialText)
{
    setObjectName(u"LegacySearchBar"_s);
    setAttribute(Qt::WA_Hover);
    const AppTheme& t = AppTheme::of(parent ? parent : this);
    const bool classic = isClassicUi(t);
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(classic ? QMargins(10, 6, 10, 6) : QMargins());
    outer->setSpacing(4);
    box_ = new QWidget(this);
    box_->setObjectName(u"searchBarBox"_s);
    box_->setAttribute(Qt::WA_Hover);
    // The bar paints the box's border itself, so it has to hear of the pointer entering and
    // leaving this child; eventFilter() turns that into hovered_.
    box_->installEventFilter(this);
    auto* row = new QHBoxLayout(box_);
    row->setContentsMargins(classic ? 10 : 16, 0, 4, 0);
    row->setSpacing(0);
    // icon_ holds either a button that submits or a plain label. refresh() tells them apart by
    // cast, so a third kind of widget here would stay without its glyph.
    if (options_.searchButton) {
        auto* button = new QToolButton(box_);
        button->setObjectName(u"searchBarSubmit"_s);
        button->setAutoRaise(true);
        button->setMinimumSize(48, 48);
        button->setToolTip(searchActionText());
        button->setAccessibleName(searchActionText());
        connect(button, &QToolButton::clicked, this, [this] { submit(field_->text()); });
        icon_ = button;
    } else {
        auto* label = new QLabel(box_);
        label->setObjectName(u"searchBarIcon"_s);
        label->setAccessibleName(QString()); // decoration only
        icon_ = label;
    }
    row->addWidget(icon_);
    row->addSpacing(12);
    field_ = new QLineEdit(box_);
    field_->setObjectName(u"searchBarField"_s);
    field_->setPlaceholderText(options_.hint);
    field_->setAccessibleName(options_.hint);
    field_->setMinimumHeight(50);
    // Set before textChanged is connected, so the initial text neither searches nor runs refresh()
    // while the clear button does not exist yet.
    field_->setText(options_.initialText);
    row->addWidget(field_, 1);
    clear_ = new QToolButton(box_);
    clear_->setObjectName(u"searchBarClear"_s);
    clear_->setAutoRaise(true);
    clear_->setMinimumSize(48, 48);
    clear_->setFocusPolicy(Qt::StrongFocus);
    clear_->setToolTip(clearText());
    clear_->setAccessibleName(clearText());
    row->addWidget(clear_);
    // clear() already reaches changed() through textChanged. The direct call after it finds last_
    // empty and returns, so the page still gets a single onSearch.
    connect(clear_, &QToolButton::clicked, this, [this] {
        field_->clear();
        changed(QString());
    });
    if (options_.onScan) {
        // The classic look keeps the scan button outside the painted box, as a child of the bar;
        // the modern look puts it inside, at the end of the box's row.
        scan_ = new QToolButton(classic ? static_cast<QWidget*>(this) : box_);
        scan_->setObjectName(u"searchBarScan"_s);
        scan_->setAutoRaise(true);
        scan_->setMinimumSize(48, 48);
        scan_->setToolTip(scanText());
        scan_->setAccessibleName(scanText());
        ImageOptions image;
        image.width = 30;
        image.height = 30;
        if (!classic)
            image.color = t.scheme.primary;
        QWidget* picture = AppImages::image(u"g扫一扫"_s, image, scan_);
        // The picture covers part of the button and would swallow its clicks; letting mouse events
        // through keeps the whole button active. A 30 pixel picture at offset 9 is centred in 48,
        // as 9 + 30 + 9 = 48.
        picture->setAttribute(Qt::WA_TransparentForMouseEvents);
        picture->setGeometry(9, 9, 30, 30);
        connect(scan_, &QToolButton::clicked, this, &LegacySearchBar::scan);
        if (!classic)
            row->addWidget(scan_);
    }
    outer->addWidget(box_, 1);
    if (scan_ && classic)
        outer->addWidget(scan_);
    connect(field_, &QLineEdit::returnPressed, this, [this] { submit(field_->text()); });
    connect(field_, &QLineEdit::textChanged, this, [this](const QString& text) {
        changed(text);
        refresh();
    });
    // The clear button shows only while the bar has focus, and focus can move between the field
    // and that button. Watching the application's signal covers both widgets with one connection;
    // changes that touch neither are ignored.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        if (old == field_ || old == clear_ || now == field_ || now == clear_)
            refresh();
    });
    refresh();
}

// The field goes before the bar's QObject part does, and its focus loss must not reach a bar
// that is already half gone.
LegacySearchBar::~LegacySearchBar()
{
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
}

QString LegacySearchBar::text() const
{
    return field_->text();
}
// Goes through textChanged like typing does: setting an empty text can trigger a search, while a
// non-empty one only fills the field and leaves last_ alone.
void LegacySearchBar::setText(const QString& text)
{
    field_->setText(text);
}

// Submitting the same text twice searches twice, as there is no comparison with last_. The text is
// stored before the callback runs, so a page that asks lastSearched() from inside it gets the new
// value.
void LegacySearchBar::submit(const QString& text)
{
    last_ = text;
    if (options_.onSearch)
        options_.onSearch(text);
}

void LegacySearchBar::changed(const QString& text)
{
    // Only emptying the field searches: the page goes back to its unfiltered list.
    if (!text.isEmpty() || (last_ && last_->isEmpty()))
        return;
    last_ = QString();
    if (options_.onSearch)
        options_.onSearch(QString());
}

void LegacySearchBar::scan()
{
    // Whatever the scan brings up replaces the list on the page, so the last text no longer
    // describes it. Dropping it before the callback lets a search made from inside onScan store
    // its own text.
    last_.reset();
    if (options_.onScan)
        options_.onScan();
}

bool LegacySearchBar::barFocused() const
{
    return field_->hasFocus() || clear_->hasFocus();
}

// Focus wins over hover, and only the field's own focus counts: with the clear button focused the
// border falls back to the hover or resting colour.
QColor LegacySearchBar::borderColor() const
{
    const AppTheme& t = AppTheme::of(this);
    if (field_->hasFocus())
        return t.scheme.primary;
    if (hovered_)
        return t.scheme.outline.isValid() ? t.scheme.outline : t.scheme.onSurface;
    return AppTokens::inputBorder(t.scheme);
}

int LegacySearchBar::borderWidth() const
{
    return field_->hasFocus() ? 2 : 1;
}

void LegacySearchBar::refresh()
{
    const AppTheme& t = AppTheme::of(this);
    // Moving focus from the field to the clear button must not hide that button, which is why
    // barFocused() accepts either of them.
    clear_->setVisible(!field_->text().isEmpty() && barFocused());
    clear_->setIcon(UiGlyphs::icon(Glyph::clear, searchIconColor(t), 20));
    const QPixmap glyph = UiGlyphs::pixmap(Glyph::search, searchIconColor(t), 22);
    if (auto* b = qobject_cast<QToolButton*>(icon_)) {
        b->setIcon(QIcon(glyph));
        b->setIconSize(QSize(22, 22));
    } else if (auto* l = qobject_cast<QLabel*>(icon_)) {
        l->setPixmap(glyph);
    }
    const QFont font = UiText::font(t, t.textTheme.bodyLarge);
    field_->setFont(font);
    const QMargins margins(0, 13, 0, 13);
    makeBare(field_, margins, t.scheme.onSurface, t.scheme.onSurfaceVariant);
    // One height, the one the field asks for (its line, the text margins and a pixel above and
    // below): the layout took the minimum until a focus change had it ask again, and the list below
    // moved by 2 pixels.
    field_->setFixedHeight(std::max(24, QFontMetrics(font).height()) + margins.top() + margins.bottom() + 2);
    update();
}

// box_ is a direct child, so its geometry is already in the coordinates paintEvent() draws in.
QRect LegacySearchBar::boxRect() const
{
    return box_->geometry();
}

bool LegacySearchBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == box_) {
        if (event->type() == QEvent::HoverEnter || event->type() == QEvent::Enter) {
            hovered_ = true;
            update();
        } else if (event->type() == QEvent::HoverLeave || event->type() == QEvent::Leave) {
            hovered_ = false;
            update();
        }
    }
    // The event is passed on rather than consumed, so the box still handles its own hover.
    return QWidget::eventFilter(watched, event);
}

void LegacySearchBar::paintEvent(QPaintEvent*)
{
    const AppTheme& t = AppTheme::of(this);
    const double radius = isClassicUi(t) ? 5 : 10;
    const QColor fill = t.components.inputFill.isValid() ? t.components.inputFill : t.scheme.surface;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int w = borderWidth();
    // The pen is centred on the path, so half its width would fall outside the box. Pulling the
    // rectangle in by 0.5 for a width of 1, or by 1 for 2, keeps the whole border inside.
    const QRectF r = QRectF(boxRect()).adjusted(w / 2.0, w / 2.0, -w / 2.0, -w / 2.0);
    p.setPen(QPen(borderColor(), w));
    p.setBrush(fill);
    p.drawRoundedRect(r, radius, radius);
}

AppSearchField::AppSearchField(Options options, QWidget* parent) : ThemeFollower(parent), options_(std::move(options))
{
    setObjectName(u"AppSearchField"_s);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 0, 4, 0);
    row->setSpacing(8);
    auto* icon = new QLabel(this);
    icon->setObjectName(u"searchFieldIcon"_s);
    icon_ = icon;
    row->addWidget(icon);
    field_ = new QLineEdit(this);
    field_->setObjectName(u"searchFieldEditor"_s);
    field_->setPlaceholderText(options_.hint);
    row->addWidget(field_, 1);
    // Adding a widget to this row makes the field its parent, so the page's trailing widgets are
    // deleted together with the field.
    for (QWidget* w : options_.trailing)
        row->addWidget(w);
    if (options_.onScan) {
        const QString tip = options_.scanTip.isEmpty() ? scanText() : options_.scanTip;
        scan_ = new QToolButton(this);
        scan_->setObjectName(options_.scanName);
        scan_->setAutoRaise(true);
        scan_->setMinimumSize(40, 40);
        scan_->setToolTip(tip);
        scan_->setAccessibleName(tip);
        QWidget* picture = AppImages::image(u"g扫一扫"_s, ImageOptions{.width = 24, .height = 24}, scan_);
        picture->setAttribute(Qt::WA_TransparentForMouseEvents);
        picture->setGeometry(8, 8, 24, 24);
        // Needs no check for an empty callback, because the button exists only when onScan was
        // given.
        connect(scan_, &QToolButton::clicked, this, [this] { options_.onScan(); });
        row->addWidget(scan_);
    }
    setMinimumHeight(int(options_.minHeight));
    setAccessibleName(options_.hint);
    field_->setAccessibleName(options_.hint);
    // textChanged also fires for changes made by code, so a page that sets the text through
    // field() gets onChanged as well.
    connect(field_, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (options_.onChanged)
            options_.onChanged(t);
    });
    connect(field_, &QLineEdit::returnPressed, this, [this] {
        if (options_.onSubmitted)
            options_.onSubmitted(field_->text());
    });
    applyTheme();
}

// A fully transparent border counts as none, so such a theme gets the filled look instead of an
// invisible outline. Fill, radius and painting all ask this one method and therefore switch
// together.
bool AppSearchField::usesThemeBorder(const AppTheme& theme)
{
    const QColor border = theme.components.inputBorder;
    return border.isValid() && border.alpha() > 0;
}

QColor AppSearchField::fillColor() const
{
    const AppTheme& t = AppTheme::of(this);
    if (usesThemeBorder(t))
        return t.components.inputFill.isValid() ? t.components.inputFill : t.scheme.surface;
    return t.scheme.surfaceContainerHigh.isValid() ? t.scheme.surfaceContainerHigh : t.scheme.surface;
}

double AppSearchField::cornerRadius() const
{
    const AppTheme& t = AppTheme::of(this);
    return usesThemeBorder(t) ? t.components.inputRadius : 10;
}

bool AppSearchField::drawsOutline() const
{
    return usesThemeBorder(AppTheme::of(this));
}

void AppSearchField::applyTheme()
{
    const AppTheme& t = AppTheme::of(this);
    // The cast holds because the constructor always stores a QLabel in icon_.
    static_cast<QLabel*>(icon_)->setPixmap(UiGlyphs::pixmap(Glyph::search, searchIconColor(t), 22));
    field_->setFont(UiText::font(t, t.textTheme.bodyLarge));
    const QMargins& m = options_.contentPadding;
    makeBare(field_, m, t.scheme.onSurface,
             t.components.hintColor.isValid() ? t.components.hintColor : t.scheme.onSurfaceVariant);
    update();
}

void AppSearchField::paintEvent(QPaintEvent*)
{
    const AppTheme& t = AppTheme::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double radius = cornerRadius();
    if (drawsOutline()) {
        const bool focused = field_->hasFocus();
        const int w = focused ? int(t.components.inputFocusWidth) : 1;
        p.setPen(QPen(focused ? t.components.inputFocusBorder : t.components.inputBorder, w));
        p.setBrush(fillColor());
        p.drawRoundedRect(QRectF(rect()).adjusted(w / 2.0, w / 2.0, -w / 2.0, -w / 2.0), radius, radius);
    } else {
        p.setPen(Qt::NoPen);
        p.setBrush(fillColor());
        p.drawRoundedRect(QRectF(rect()), radius, radius);
    }
}

// This bar is a plain QWidget, not a ThemeFollower, so it catches theme changes here and restyles
// itself. The event still goes to the base class.
bool LegacySearchBar::event(QEvent* event)
{
    if (isThemeChange(event))
        refresh();
    return QWidget::event(event);
}
