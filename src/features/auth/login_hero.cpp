#include "features/auth/login_hero.h"

#include "core/ui/a11y/a11y.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/theme/svg_picture.h"
#include "core/utils/detached_task.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/l10n/locale_controller.h"
#include "core/ui/adaptive/adaptive_dialog.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_images.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/brand_painters.h"
#include "core/ui/theme/paint_cache.h"
#include "core/ui/theme/preference_fields.h"
#include "core/ui/theme/theme_controllers.h"
#include "core/ui/theme/theme_manager.h"
#include "core/ui/theme/ui_glyphs.h"
#include "features/auth/login_intro.h"
#include "features/auth/login_page_widgets.h"

#include <QComboBox>
#include <QEvent>
#include <QFile>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <cmath>

using namespace Qt::StringLiterals;
using PageLayout::Gap;
using PageLayout::Inset;

namespace {

LoginTextEnvironment& environment()
{
    static LoginTextEnvironment e;
    return e;
}

// The style's font through the shared text helper, with the bold-text setting and the package
// prefix of the brand fonts taken off their family.
QFont fontFor(const AppTheme& theme, TextStyle style)
{
    if (style.family)
        style.family->remove(u"packages/talvo_ui/"_s);
    if (LoginTextEnvironment::current().boldText)
        style.weight = 700;
    return UiText::font(theme, style);
}

QLinearGradient toGradient(const LinearGradientSpec& g, const QRectF& r)
{
    const auto at = [&](QPointF a) {
        return QPointF(r.center().x() + a.x() * r.width() / 2, r.center().y() + a.y() * r.height() / 2);
    };
    QLinearGradient q(at(g.begin), at(g.end));
    for (qsizetype i = 0; i < g.colors.size(); ++i) {
        const double stop = g.stops.size() == g.colors.size()
            ? g.stops[i]
            : (g.colors.size() == 1 ? 0.0 : double(i) / double(g.colors.size() - 1));
        q.setColorAt(stop, g.colors[i]);
    }
    return q;
}

// A bitmap from the resources, null when there is none. Asked for a name it cannot open, QImage
// tries every image plugin's suffix on it, loading each plugin from disk, so absent names are
// settled here first.
QImage bitmapResource(const QString& resource)
{
    return QFile::exists(resource) ? QImage(resource) : QImage();
}

// A bitmap asset, else its vector drawing rendered at the given size; null when neither loads.
QImage loadArtwork(const QString& pngAsset, const QString& svgAsset, QSize size)
{
    QImage image = bitmapResource(AppImages::resource(pngAsset));
    if (!image.isNull())
        return image;
    SvgPicture svg(AppImages::resource(svgAsset));
    if (!svg.isValid())
        return {};
    image = QImage(size * 2, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    svg.render(&p);
    return image;
}

QString localeName(const QWidget* context)
{
    return S::of(context).localeName();
}

QStringList mottoLines()
{
    return LoginHero::motto().split(u'\n');
}

// The two-line motto in the brand motto font, underlined and tilted by -0.1 radian.
// The reveal of the tagline and the motto, which paints the tagline itself: a label there was
// one more widget to style and lay out at every start.
class HeroTexts : public LoginIntroReveal
{
public:
    explicit HeroTexts(QWidget* parent)
        : LoginIntroReveal(LoginIntroTimeline::kHeroText, 12, nullptr, parent), parts_(this)
    {}
    LoginWidgets::PaintedParts& parts() { return parts_; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        parts_.paint(p);
    }
    void changeEvent(QEvent* e) override
    {
        if (e->type() == QEvent::FontChange)
            parts_.hostFontChanged();
        LoginIntroReveal::changeEvent(e);
    }

private:
    LoginWidgets::PaintedParts parts_;
};

class MottoView : public QWidget
{
public:
    MottoView(bool stacked, QWidget* parent) : QWidget(parent), stacked_(stacked)
    {
        setObjectName(stacked ? u"LoginHero.compactMotto"_s : u"LoginHero.motto"_s);
        setAccessibleName(LoginHero::motto());
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override
    {
        const QFontMetricsF fm(font());
        double w = 0;
        const QStringList lines = mottoLines();
        for (int i = 0; i < lines.size(); ++i)
            w = std::max(w, fm.horizontalAdvance(lines[i]) + (stacked_ && i == 1 ? 16 : 0));
        return QSize(int(std::ceil(w)) + 8, int(std::ceil(fm.lineSpacing() * lines.size() + lift(w) + kUnderlineRoom)));
    }
    // The tilt raises the end of the first line by this much; the box makes room for it above.
    static double lift(double textWidth) { return std::ceil(textWidth * std::sin(kTilt)); }
    void refresh()
    {
        const AppTheme& t = AppTheme::of(this);
        setFont(fontFor(t, brandMottoTextStyle(t, localeName(this))));
        setAccessibleName(LoginHero::motto());
        updateGeometry();
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppTheme& t = AppTheme::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        const QFontMetricsF fm(font());
        const QStringList lines = mottoLines();
        double widest = 0;
        for (const QString& line : lines)
            widest = std::max(widest, fm.horizontalAdvance(line) + 16);
        // Rotated about the left-centre of the text below the room the tilt needs.
        const double top = lift(widest);
        const double centre = top + (height() - top) / 2.0;
        p.translate(0, centre);
        p.rotate(-kTilt * 180.0 / M_PI);
        p.translate(0, -centre + top);
        p.setFont(font());
        p.setPen(t.scheme.primary);
        double y = fm.ascent();
        double right = 0;
        for (int i = 0; i < lines.size(); ++i) {
            const double x = stacked_ && i == 1 ? 16 : 0;
            p.drawText(QPointF(x, y), lines[i]);
            right = std::max(right, x + fm.horizontalAdvance(lines[i]));
            y += fm.lineSpacing();
        }
        // The brand's curved underline across the text's box and the room below it.
        BrandMottoUnderlinePainter(t.scheme.primary).paint(&p, QSizeF(right, y - fm.ascent() + kUnderlineRoom));
    }

private:
    static constexpr double kTilt = 0.1;
    static constexpr double kUnderlineRoom = 10;
    bool stacked_;
};

constexpr int kButtonSide = 48;

QToolButton* heroButton(const QString& key, Glyph glyph, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(key);
    b->setAutoRaise(true);
    b->setFixedSize(kButtonSide, kButtonSide);
    b->setIconSize(QSize(24, 24));
    b->setIcon(UiGlyphs::icon(glyph, AppTheme::of(parent).scheme.onSurfaceVariant, 24));
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

} // namespace

const LoginTextEnvironment& LoginTextEnvironment::current()
{
    return environment();
}

void LoginTextEnvironment::setCurrent(const LoginTextEnvironment& e)
{
    environment() = e;
}

QString LoginHero::displayName()
{
    return L10n::text(u"Tessaro"_s, u"Tessaro"_s, u"Talvu Mercavo"_s);
}

QString LoginHero::tagline()
{
    return L10n::text(u"专注店铺 · 让经营更简单"_s, u"專注店鋪 · 讓經營更簡單"_s,
                      u"Focused on shops · Simpler business"_s);
}

QString LoginHero::motto()
{
    return L10n::text(u"让每一次经营\n都更简单"_s, u"讓每一次經營\n都更簡單"_s,
                      u"Make every day\nof business simpler"_s);
}

double LoginHero::textHeight(const QWidget* context, const QString& text, const TextStyle& style, double maxWidth)
{
    const QFontMetricsF fm(fontFor(AppTheme::of(context), style));
    return fm.boundingRect(QRectF(0, 0, maxWidth, 1e6), Qt::TextWordWrap, text).height();
}

double LoginHero::heightFor(const QWidget* context, bool adaptHeight, bool compact, double height, double width)
{
    if (!adaptHeight)
        return height;
    const LoginTextEnvironment& env = LoginTextEnvironment::current();
    if (compact) {
        const AppTheme& t = AppTheme::of(context);
        const double content = width - 48;
        const double mottoWidth = std::max(content, 1.0);
        const double nameWidth = std::max(content - 96 - 16, 1.0);
        const TextStyle motto = brandMottoTextStyle(t, localeName(context));
        double sum = textHeight(context, displayName(), t.textTheme.headlineSmall, nameWidth) + 8
            + textHeight(context, tagline(), t.textTheme.bodySmall, mottoWidth) + 16;
        const QStringList lines = mottoLines();
        for (int i = 0; i < lines.size(); ++i)
            sum += textHeight(context, lines[i], motto, i == 1 ? std::max(mottoWidth - 16, 1.0) : mottoWidth);
        sum += 10 + 40;
        return std::max(height, sum) + env.topInset;
    }
    const double english = S::of(context).kind() == S::Kind::En ? 60 : 0;
    return height + env.topInset + std::clamp(UiText::scale() - 1, 0.0, 1.5) * 260 + english;
}

LoginHero::LoginHero(double height, double width, bool compact, bool adaptHeight, QWidget* parent)
    : QWidget(parent), height_(height), width_(width), compact_(compact), adaptHeight_(adaptHeight)
{
    setObjectName(u"LoginHero"_s);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    build();
}

bool LoginHero::event(QEvent* event)
{
    if (isThemeChange(event))
        applyTheme();
    return QWidget::event(event);
}

void LoginHero::setGeometryInputs(double height, double width, bool compact, bool adaptHeight)
{
    const bool rebuild = compact != compact_;
    height_ = height;
    width_ = width;
    compact_ = compact;
    adaptHeight_ = adaptHeight;
    if (rebuild) {
        qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
        build();
    }
    updateGeometry();
    update();
}

QSize LoginHero::sizeHint() const
{
    return QSize(int(width_), int(std::ceil(heightFor(this, adaptHeight_, compact_, height_, width_))));
}

int LoginHero::heightForWidth(int width) const
{
    return int(std::ceil(heightFor(this, adaptHeight_, compact_, height_, compact_ ? width : width_)));
}

void LoginHero::build()
{
    const AppTheme& t = AppTheme::of(this);
    // The content lives in a child filling the hero, so the height rule alone sizes the hero.
    content_ = new QWidget(this);
    content_->setAttribute(Qt::WA_TranslucentBackground);
    buildButtons();

    auto* title = new LoginBrandTitle(this);
    // The tagline and the motto come in together, in one reveal made around them.
    auto* textsReveal = new HeroTexts(this);
    texts_ = textsReveal;
    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(0);
    tagline_ = textsReveal->parts().addText(texts, tagline(), true, true);
    textsReveal->parts().setFont(tagline_, fontFor(t, t.textTheme.bodySmall));
    auto* mottoView = new MottoView(compact_, textsReveal);
    motto_ = mottoView;
    mottoView->refresh();

    using PageLayout::part;
    using PageLayout::space;
    using PageLayout::stretch;
    if (compact_) {
        // Buttons float at the top end; the brand column fills the hero, 20 above and below it.
        const int side = PageLayout::spacingOf(Gap::loose);
        const int buttons = 2 * kButtonSide;
        title->setMaximumWidth(int(std::max(width_ - 2 * side - buttons - PageLayout::spacingOf(Gap::section), 1.0)));
        title->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        texts->addSpacing(PageLayout::spacingOf(Gap::section));
        texts->addWidget(motto_, 0, Qt::AlignLeft);
        textsReveal->setChildLayout(texts);
        QBoxLayout* brand = PageLayout::columnLayout({title, space(Gap::item), textsReveal});
        QBoxLayout* column = PageLayout::columnLayout({stretch(), brand, stretch()});
        column->setContentsMargins(side, 20, side, 20);
        content_->setLayout(column);
        buttons_->setParent(this);
        buttons_->raise();
    } else {
        auto* badge = new LoginBadge(std::nullopt, this);
        badge->setObjectName(u"LoginHero.badge"_s);
        QBoxLayout* top = PageLayout::rowLayout({stretch(), buttons_});
        top->setContentsMargins(PageLayout::inset(Gap::item, Gap::tight));
        // The motto stands 14 below the tagline, a gap of its own.
        texts->addSpacing(14);
        texts->addWidget(motto_, 0, Qt::AlignLeft);
        textsReveal->setChildLayout(texts);
        QBoxLayout* brand = PageLayout::columnLayout({part(badge, 0, Qt::AlignLeft), space(Gap::card),
                                                      part(title, 0, Qt::AlignLeft), space(Gap::item), textsReveal});
        QBoxLayout* inset = PageLayout::rowLayout({brand});
        inset->setContentsMargins(PageLayout::inset(Gap::loose, Gap::none));
        PageLayout::column({top, stretch(), inset, stretch()}, Gap::none, Inset::none, content_);
    }
    retranslate();
    applyTheme();
    layoutButtons();
}

// The language and theme buttons, each opening its preference panel.
void LoginHero::buildButtons()
{
    // The reveal lays the two buttons out itself: a holder widget between them was one more
    // widget styled at every start.
    auto* buttonsReveal = new LoginIntroReveal(LoginIntroTimeline::kHeroButtons, 8, nullptr, this);
    buttonsReveal->setObjectName(u"LoginHero.buttons"_s);
    language_ = heroButton(u"LoginHero.language"_s, Glyph::translate, buttonsReveal);
    theme_ = heroButton(u"LoginHero.theme"_s, Glyph::palette, buttonsReveal);
    buttonsReveal->setChildLayout(PageLayout::rowLayout({language_, theme_}));
    buttons_ = buttonsReveal;

    connect(language_, &QToolButton::clicked, this, [this] {
        launchDetached([this] {
            return PreferenceFields::showPanel(
                this, [](QWidget* p) { return QList<QWidget*>{PreferenceFields::language(p)}; },
                [] { return L10n::text(u"语言"_s, u"語言"_s, u"Language"_s); });
        });
    });
    connect(theme_, &QToolButton::clicked, this, [this] {
        launchDetached([this] {
            return PreferenceFields::showPanel(
                this,
                [](QWidget* p) {
                    return QList<QWidget*>{PreferenceFields::uiStyle(p), PreferenceFields::themeMode(p),
                                           PreferenceFields::themePalette(p)};
                },
                [] { return L10n::text(u"主题"_s, u"主題"_s, u"Theme"_s); });
        });
    });
}

void LoginHero::applyTheme()
{
    const QColor ink = AppTheme::of(this).scheme.onSurfaceVariant;
    language_->setIcon(UiGlyphs::icon(Glyph::translate, ink, 24));
    theme_->setIcon(UiGlyphs::icon(Glyph::palette, ink, 24));
    static_cast<MottoView*>(motto_)->refresh();
    update();
}

void LoginHero::layoutButtons()
{
    if (content_)
        content_->setGeometry(rect());
    if (!compact_ || !buttons_)
        return;
    buttons_->adjustSize();
    buttons_->move(width() - buttons_->width() - 8, 4);
}

void LoginHero::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The compact height follows the width the texts wrap in.
    if (compact_ && width() != int(width_)) {
        width_ = width();
        updateGeometry();
    }
    layoutButtons();
}

void LoginHero::retranslate()
{
    language_->setToolTip(L10n::text(u"切换语言"_s, u"切換語言"_s, u"Change language"_s));
    language_->setAccessibleName(language_->toolTip());
    theme_->setToolTip(L10n::text(u"主题设置"_s, u"主題設定"_s, u"Theme settings"_s));
    theme_->setAccessibleName(theme_->toolTip());
    if (LoginWidgets::PaintedParts::textOf(tagline_) != tagline())
        tagline_ = static_cast<HeroTexts*>(texts_)->parts().replaceText(tagline_, tagline());
    static_cast<MottoView*>(motto_)->refresh();
    updateGeometry();
}

void LoginHero::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

namespace {

// The backdrop's layers: the hero gradient, the artwork and the fade over it.
void drawBackdrop(QPainter& p, const AmbientBackground& ambient, double progress, const QRectF& r)
{
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.fillRect(r, toGradient(ambient.hero, r));
    if (ambient.artworkOpacity > 0) {
        static const QImage artwork = bitmapResource(u":/packages/talvo_ui/assets/store_reception_ambient.png"_s);
        if (!artwork.isNull()) {
            const double scale = 1 + 0.06 * (1 - LoginIntroTimeline::kenBurns(progress));
            const QSizeF cover = QSizeF(artwork.size()).scaled(r.size(), Qt::KeepAspectRatioByExpanding) * scale;
            const QRectF target(r.right() - cover.width(), r.center().y() - cover.height() / 2, cover.width(),
                                cover.height());
            p.save();
            p.setOpacity(p.opacity() * ambient.artworkOpacity);
            p.drawImage(target, artwork);
            p.restore();
        }
    }
    p.fillRect(r, toGradient(ambient.artworkFade, r));
}

void describe(QString& key, const LinearGradientSpec& g)
{
    key += QStringLiteral("/%1,%2,%3,%4:").arg(g.begin.x()).arg(g.begin.y()).arg(g.end.x()).arg(g.end.y());
    for (const QColor& c : g.colors)
        key += QString::number(c.rgba(), 16) + u',';
    key += u':';
    for (double stop : g.stops)
        key += QString::number(stop, 'g', 17) + u',';
}

// Everything drawBackdrop() depends on besides the size; the first part is its version: change it
// when the drawing changes.
QString backdropKey(const AmbientBackground& ambient, double progress)
{
    QString key =
        QStringLiteral("login-backdrop-1/%1/%2").arg(ambient.artworkOpacity, 0, 'g', 17).arg(progress, 0, 'g', 17);
    describe(key, ambient.hero);
    describe(key, ambient.artworkFade);
    return key;
}

bool opaque(const LinearGradientSpec& g)
{
    return !g.colors.isEmpty()
        && std::all_of(g.colors.begin(), g.colors.end(), [](const QColor& c) { return c.alpha() == 255; });
}

} // namespace

bool LoginHero::paintsOpaque() const
{
    const double dpr = devicePixelRatioF();
    return LoginIntroTimeline::waves(LoginIntroScope::progressOf(this)) >= 1
        && opaque(ambientOf(AppTheme::of(this)).hero) && dpr == std::round(dpr);
}

void LoginHero::paintEvent(QPaintEvent*)
{
    const AmbientBackground ambient = ambientOf(AppTheme::of(this));
    const double progress = LoginIntroScope::progressOf(this);
    QPainter p(this);
    // Drawn in full over an opaque first layer, the backdrop covers what lies beneath: its
    // gradients and scaled artwork are most of the page's painting, and are kept as a picture.
    // Translucent or at a fractional scale it is drawn as it goes. The page leaves what lies
    // beneath undrawn when paintsOpaque() says so: the two agree.
    if (!paintsOpaque()) {
        backdrop_.forget();
        p.setOpacity(LoginIntroTimeline::waves(progress));
        drawBackdrop(p, ambient, progress, rect());
        return;
    }
    // A start finds the backdrop it drew last time in the paint cache.
    backdrop_.paint(
        p, this, Backdrop{ambient, progress}, [&](QPainter& to) { drawBackdrop(to, ambient, progress, rect()); }, {},
        u"login-backdrop"_s, backdropKey(ambient, progress));
}

LoginBadge::LoginBadge(std::optional<QColor> color, QWidget* parent) : QWidget(parent), color_(color)
{
    setFixedSize(72, 72);
    setAccessibleName(QString());
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QImage LoginBadge::colorize(const QImage& image, const QColor& color)
{
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    const QColor hsl = color.toHsl();
    const double hue = hsl.hslHueF() < 0 ? 0 : hsl.hslHueF();
    // A pixel's HSL lightness is (max + min) / 2 of its channels, so its new colour depends on that
    // sum alone: one table of the 511 sums instead of a colour conversion per pixel.
    std::array<QRgb, 511> bySum{};
    for (int sum = 0; sum <= 510; ++sum)
        bySum[size_t(sum)] = QColor::fromHslF(hue, hsl.hslSaturationF(), sum / 510.0).rgb() & RGB_MASK;
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const QRgb px = line[x];
            const int r = qRed(px), g = qGreen(px), b = qBlue(px);
            const int sum = std::max({r, g, b}) + std::min({r, g, b});
            line[x] = bySum[size_t(sum)] | (QRgb(qAlpha(px)) << 24);
        }
    }
    return out;
}

void LoginBadge::paintEvent(QPaintEvent*)
{
    const QColor color = color_.value_or(AppTheme::of(this).scheme.primary);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(rect(), 16, 16);
    p.setClipPath(clip);
    const auto artwork = [] {
        static const QImage badge =
            loadArtwork(u"assets/brand/login_badge.png"_s, u"assets/brand/login_badge.svg"_s, QSize(72, 72));
        return badge;
    };
    // Each rebuild of the page makes a new badge; the tint of a colour is made once.
    const auto tinted = [&artwork](const QColor& color) {
        static QHash<QRgb, QImage> tintedByColor;
        auto found = tintedByColor.find(color.rgba());
        if (found == tintedByColor.end())
            found = tintedByColor.insert(color.rgba(), colorize(artwork(), color));
        return *found;
    };
    const auto drawTinted = [this](QPainter& to, const QImage& tint) {
        const QSizeF cover = QSizeF(tint.size()).scaled(size(), Qt::KeepAspectRatioByExpanding);
        to.drawImage(
            QRectF((width() - cover.width()) / 2, (height() - cover.height()) / 2, cover.width(), cover.height()),
            tint);
    };
    const double dpr = devicePixelRatioF();
    if (dpr != std::round(dpr)) {
        const QImage badge = artwork();
        if (badge.isNull()) {
            // Without the artwork the badge is a plain tile of the colour.
            p.fillRect(rect(), color);
            return;
        }
        drawTinted(p, tinted(color));
        return;
    }
    // At a whole pixel ratio the scaled tint falls on whole pixels: it is kept at the badge's size,
    // across starts too, and copied through the clip (the same pixels as drawing it scaled here).
    // The key's first part is the version of this drawing: change it when the drawing changes.
    const QSize pixels = (QSizeF(size()) * dpr).toSize();
    const QString key =
        u"login-badge-1/%1/%2x%3@%4"_s.arg(color.rgba(), 8, 16).arg(pixels.width()).arg(pixels.height()).arg(dpr);
    const QImage kept = PaintCache::image(key, [&] {
        const QImage badge = artwork();
        if (badge.isNull())
            return QImage();
        QImage scaled(pixels, QImage::Format_ARGB32_Premultiplied);
        scaled.setDevicePixelRatio(dpr);
        scaled.fill(Qt::transparent);
        QPainter sp(&scaled);
        sp.setRenderHint(QPainter::SmoothPixmapTransform);
        sp.setCompositionMode(QPainter::CompositionMode_Source);
        drawTinted(sp, tinted(color));
        return scaled;
    });
    if (kept.isNull() || kept.size() != pixels) {
        // Without the artwork the badge is a plain tile of the colour.
        p.fillRect(rect(), color);
        return;
    }
    p.drawImage(QRectF(rect()), kept, QRectF(QPointF(0, 0), QSizeF(pixels)));
}

LoginBrandTitle::LoginBrandTitle(QWidget* parent) : MeasuredLabel(parent)
{
    setObjectName(u"LoginBrandTitle"_s);
    setAlignment(Qt::AlignCenter);
    setWordWrap(true);
    A11y::heading(this);
    const AppTheme& t = AppTheme::of(parent);
    setFont(fontFor(t, t.textTheme.headlineSmall));
    setText(LoginHero::displayName());
}

void LoginBrandTitle::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        setText(LoginHero::displayName());
    MeasuredLabel::changeEvent(event);
}

ClassicLoginBrand::ClassicLoginBrand(QString imageName, QWidget* parent)
    : QWidget(parent), imageName_(std::move(imageName))
{
    setFixedSize(80, 80);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

bool ClassicLoginBrand::event(QEvent* event)
{
    if (isThemeChange(event))
        applyTheme();
    return QWidget::event(event);
}

void ClassicLoginBrand::applyTheme()
{
    update();
}

QImage ClassicLoginBrand::darkRecolor(const QImage& image)
{
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const QRgb px = line[x];
            const int v = std::clamp(int(std::lround(-0.75 * qRed(px) + 1.65 * qBlue(px) + 12)), 0, 255);
            line[x] = qRgba(v, v, v, qAlpha(px));
        }
    }
    return out;
}

void ClassicLoginBrand::paintEvent(QPaintEvent*)
{
    const QImage image = loadArtwork(AppImages::path(imageName_), AppImages::modernPath(imageName_), size());
    if (image.isNull())
        return; // an empty box of the mark's size
    const bool dark = AppTheme::of(this).brightness() == Brightness::dark;
    const QImage shown = dark ? darkRecolor(image) : image;
    setObjectName(dark ? u"LoginPage.classicDarkBrand"_s : u"ClassicLoginBrand"_s);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(rect(), 16, 16);
    p.setClipPath(clip);
    const QSizeF fit = QSizeF(shown.size()).scaled(size(), Qt::KeepAspectRatio);
    p.drawImage(QRectF((width() - fit.width()) / 2, (height() - fit.height()) / 2, fit.width(), fit.height()), shown);
}
