/*
 * Shows a strip of pictures that slides on by itself and can be dragged, swapping known server
 * addresses for bundled artwork with translated text drawn over it. setup() turns each address
 * into one child view; with two or more it also starts a timer and a slide animation. Timer ticks,
 * drags and the animation all work through position_, a fractional page number, and placePages()
 * turns that number into view geometry. page_ is the page being headed for, so it changes when a
 * slide starts, while position_ follows behind.
 */
#include "features/me/my_page_banner.h"

#include "core/app/deploy_settings.h"
#include "core/l10n/l10n.h"
#include "core/ui/nav/page_lifecycle.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/report_image.h"
#include "core/ui/theme/shape_painter.h"
#include "core/ui/theme/svg_picture.h"

#include <QEasingCurve>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QUrl>
#include <QVariantAnimation>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// A slide has to be shorter than the interval, so that a timed slide has ended when the next tick
// starts another.
constexpr int kIntervalMs = 2000;
constexpr int kSlideMs = 300;
constexpr int kTextInset = 20;
// Total for top and bottom together: the text block is centred, which leaves at least 16 pixels on
// either side of it.
constexpr int kTextPadding = 32;
constexpr int kDot = 6;
constexpr double kAspect = 3.6;

TextStyle titleStyle(const AppTheme& t)
{
    return UiText::withWeight(t.textTheme.titleLarge, 700);
}

TextStyle bodyStyle(const AppTheme& t)
{
    return UiText::withWeight(t.textTheme.bodyMedium, 600);
}

// Wrapped height of a text. bannerHeight() and the painting of the local banner both measure here
// with the same width, so the height reserved fits the text drawn.
int textHeight(const QWidget* context, const TextStyle& style, const QString& text, int width)
{
    const QFontMetrics fm(UiText::font(context, style));
    // The box is about a million pixels tall, so wrapping alone decides the result; a width of
    // zero is raised to 1.
    return fm.boundingRect(QRect(0, 0, std::max(1, width), 1 << 20), Qt::TextWordWrap, text).height();
}

// The origin (scheme, host and port) of the business server, as the stored addresses spell it.
QString serverOrigin()
{
    const QUrl base(DeploySettings::value(DeploySettings::kBusinessServerBase));
    if (!base.isValid() || base.host().isEmpty())
        return {};
    // Path, query, fragment and user info are dropped and no slash is left at the end, because
    // localBannerOf() appends paths that begin with one.
    return base.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo)
        .toString(QUrl::StripTrailingSlash);
}

// A local artwork under a scrim, its title above its body at the left.
class LocalBannerView : public QWidget
{
public:
    LocalBannerView(MyPageLocalBanner banner, QWidget* parent) : QWidget(parent), banner_(banner)
    {
        setObjectName(u"my-page-banner-local"_s);
        // Presses must fall through to the banner underneath, which does the dragging.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        const MyPageBannerCopy copy = MyPageBanner::copyOf(banner);
        art_.load(u":/"_s + copy.asset);
        setAccessibleName(copy.title + u". "_s + copy.body);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppTheme& t = AppTheme::of(this);
        // The texts are fetched again at each paint, so a repaint after a language change draws
        // the new ones.
        const MyPageBannerCopy copy = MyPageBanner::copyOf(banner_);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (art_.isValid()) {
            // Cover: the artwork's aspect kept, cut at the longer side.
            QSizeF s = art_.defaultSize();
            // A 300x100 artwork in a 360x100 box becomes 360x120 and is drawn from y = -10; the
            // clip cuts the 10 pixels over at the top and bottom.
            s.scale(size(), Qt::KeepAspectRatioByExpanding);
            p.setClipRect(rect());
            art_.render(&p, QRectF(QPointF((width() - s.width()) / 2, (height() - s.height()) / 2), s));
        }
        QColor scrim = t.scheme.scrim;
        scrim.setAlphaF(0.28);
        p.fillRect(rect(), scrim);
        const int w = std::max(0, width() - 2 * kTextInset);
        const QFont title = UiText::font(this, titleStyle(t));
        const QFont body = UiText::font(this, bodyStyle(t));
        const int th = textHeight(this, titleStyle(t), copy.title, w);
        const int bh = textHeight(this, bodyStyle(t), copy.body, w);
        // Title and body are centred vertically as one block, the body starting right where the
        // title's measured height ends.
        const int top = (height() - th - bh) / 2;
        QColor shadow = t.scheme.shadow;
        shadow.setAlphaF(0.7);
        // Each text is drawn twice, first in the shadow colour one pixel lower, then in white on
        // top; the order matters.
        const auto draw = [&](const QFont& f, const QRect& r, const QString& text) {
            p.setFont(f);
            p.setPen(shadow);
            p.drawText(r.translated(0, 1), Qt::TextWordWrap | Qt::AlignLeft, text);
            p.setPen(Qt::white);
            p.drawText(r, Qt::TextWordWrap | Qt::AlignLeft, text);
        };
        draw(title, QRect(kTextInset, top, w, th), copy.title);
        draw(body, QRect(kTextInset, top + th, w, bh), copy.body);
    }

private:
    MyPageLocalBanner banner_;
    SvgPicture art_;
};

// A picture from the network, filling its box; anything but http(s) and a failure leave it empty.
QWidget* networkPicture(const QString& address, QWidget* parent)
{
    QWidget* picture = ReportImage::url(address, QString(), 1);
    picture->setParent(parent);
    // Any size limits on the picture are lifted, since they would override the geometry that
    // placePages() gives it.
    picture->setMinimumSize(0, 0);
    picture->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    picture->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Only the picture's own painting is wanted, so its direct child widgets are hidden.
    for (QWidget* child : picture->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        child->hide();
    return picture;
}

// One round dot per address at the bottom right, the current one white.
class BannerDots : public QWidget
{
public:
    explicit BannerDots(MyPageBanner* banner) : QWidget(banner), banner_(banner)
    {
        setObjectName(u"my-page-banner-dots"_s);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const int n = int(banner_->urls().size());
        if (n < 2)
            return;
        ShapePainter p(this);
        const int gap = kDot;
        // Right-aligned, 10 pixels from the edge. With three dots on a width of 360, x starts at
        // 360 - 10 - 18 - 12 = 320 and the last dot ends at 350.
        int x = width() - kTextInset / 2 - n * kDot - (n - 1) * gap;
        for (int i = 0; i < n; ++i, x += kDot + gap) {
            p.setBrush(i == banner_->currentIndex() ? QColor(Qt::white) : QColor(Qt::lightGray));
            p.drawEllipse(QRect(x, height() - kDot - kTextInset / 2, kDot, kDot));
        }
    }

private:
    MyPageBanner* banner_;
};

} // namespace

MyPageBanner::MyPageBanner(QStringList urls, QWidget* parent) : QWidget(parent), urls_(std::move(urls))
{
    setObjectName(u"my-page-banner"_s);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The dots must exist before setup(), which repaints and raises them.
    dots_ = new BannerDots(this);
    setup();
}

MyPageBanner::~MyPageBanner() = default;

// Finds the bundled banner for an address. The whole string must match, so an added query or a
// different host makes it an ordinary network picture.
std::optional<MyPageLocalBanner> MyPageBanner::localBannerOf(const QString& address)
{
    const QString origin = serverOrigin();
    // Without an origin the bare paths would count as matches.
    if (origin.isEmpty())
        return std::nullopt;
    static const std::pair<const char16_t*, MyPageLocalBanner> kKnown[] = {
        {u"/resources/banner/banner1@2x.png", MyPageLocalBanner::intro},
        {u"/resources/banner/banner2@2x.png", MyPageLocalBanner::marketing},
        {u"/resources/banner/banner3@2x.png", MyPageLocalBanner::reports},
    };
    for (const auto& [path, banner] : kKnown)
        if (address == origin + QString::fromUtf16(path))
            return banner;
    return std::nullopt;
}

// Texts and artwork of a local banner, used for measuring as well as painting. The asset path has
// no resource prefix; the view adds it when loading.
MyPageBannerCopy MyPageBanner::copyOf(MyPageLocalBanner banner)
{
    switch (banner) {
    case MyPageLocalBanner::intro:
        return {u"assets/images/banner1-base-no-text.svg"_s, L10n::text(u"Tessaro"_s, u"Tessaro"_s, u"Talvu Mercavo"_s),
                L10n::text(u"管理 + 营销 · 一站式开店服务，做您的店铺帮手"_s,
                           u"管理＋行銷 · 一站式開店服務，做您的店鋪幫手"_s,
                           u"Management + marketing. One-stop support for your shop."_s)};
    case MyPageLocalBanner::marketing:
        return {u"assets/images/banner2-base-no-text.svg"_s,
                L10n::text(u"全能收款 · 优惠卡券 · 优惠商品"_s, u"全能收款 · 優惠卡券 · 優惠商品"_s,
                           u"One-stop payments, coupons & product offers"_s),
                L10n::text(u"营销精准，生意好帮手"_s, u"精準行銷，生意好幫手"_s,
                           u"Precise marketing. Your business partner."_s)};
    case MyPageLocalBanner::reports:
        return {u"assets/images/banner3-base-no-text.svg"_s,
                L10n::text(u"多维度数据统计，盈亏在掌中"_s, u"多維度數據統計，盈虧在掌中"_s,
                           u"Multidimensional data, profit and loss at a glance"_s),
                L10n::text(u"数据报表"_s, u"數據報表"_s, u"Data reports"_s)};
    }
    return {};
}

// The height follows the 3.6 aspect unless a local banner's text needs more. At width 360 the
// aspect gives 100; a title of 30 and a body of 44 need 30 + 44 + 32 = 106, so 106 wins. All
// addresses are measured, which keeps the height steady while pages change.
int MyPageBanner::bannerHeight(int width) const
{
    int height = int(std::ceil(width / kAspect));
    const int textWidth = std::max(0, width - 2 * kTextInset);
    const AppTheme& t = AppTheme::of(this);
    for (const QString& address : urls_) {
        const std::optional<MyPageLocalBanner> local = localBannerOf(address);
        if (!local)
            continue;
        const MyPageBannerCopy copy = copyOf(*local);
        const int needed = textHeight(this, titleStyle(t), copy.title, textWidth)
            + textHeight(this, bodyStyle(t), copy.body, textWidth) + kTextPadding;
        height = std::max(height, needed);
    }
    return height;
}

QSize MyPageBanner::sizeHint() const
{
    // Before the first layout there may be no width yet, so 360 stands in.
    const int w = width() > 0 ? width() : 360;
    return {w, bannerHeight(w)};
}

void MyPageBanner::setUrls(const QStringList& urls)
{
    // An unchanged list returns early, so the carousel keeps its page and timer instead of
    // starting over.
    if (urls == urls_)
        return;
    urls_ = urls;
    setup();
    updateGeometry();
}

// The views are deleted at once and the list emptied with them, so no dangling pointer stays
// behind for placePages().
void MyPageBanner::clearPages()
{
    qDeleteAll(pages_);
    pages_.clear();
}

// Rebuilds everything from urls_. Timer and animation go first, as both act on the pages about to
// be deleted; with fewer than two addresses they stay null.
void MyPageBanner::setup()
{
    delete timer_;
    timer_ = nullptr;
    delete slide_;
    slide_ = nullptr;
    clearPages();
    page_ = 0;
    position_ = 0;
    for (const QString& address : urls_) {
        const std::optional<MyPageLocalBanner> local = localBannerOf(address);
        QWidget* view =
            local ? static_cast<QWidget*>(new LocalBannerView(*local, this)) : networkPicture(address, this);
        pages_.append(view);
    }
    if (urls_.size() >= 2) {
        // Starts 50 rounds in, so that dragging backwards has room. Three addresses give page 150,
        // and 150 % 3 = 0 still shows the first one.
        page_ = int(urls_.size()) * 50;
        position_ = page_;
        timer_ = new QTimer(this);
        timer_->setInterval(kIntervalMs);
        connect(timer_, &QTimer::timeout, this, &MyPageBanner::advance);
        timer_->start();
        slide_ = new QVariantAnimation(this);
        slide_->setDuration(kSlideMs);
        slide_->setEasingCurve(QEasingCurve::InOutCubic);
        connect(slide_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            position_ = v.toDouble();
            placePages();
        });
    }
    placePages();
    dots_->update();
    update();
}

// Where no page lifecycle gives an answer, the widget's own visibility decides.
bool MyPageBanner::onScreen() const
{
    // A hidden tab (or drawer) and a hidden window stop the carousel.
    return isVisible() && LifecycleVisibility::of(this).value_or(true);
}

// The timer keeps running while the banner is hidden or held; its ticks are simply dropped here.
void MyPageBanner::advance()
{
    if (!slide_ || !onScreen() || dragFrom_)
        return;
    goToPage(page_ + 1);
}

// Slides to a page, held within the page range without wrapping. It starts from wherever position_
// is, so a drag or an unfinished slide continues smoothly.
void MyPageBanner::goToPage(int page)
{
    if (pageCount() == 0)
        return;
    page = std::clamp(page, 0, pageCount() - 1);
    // Both must agree: after a drag the page may be unchanged while position_ is off it, and the
    // slide back is still needed.
    if (page == page_ && position_ == page)
        return;
    const int before = currentIndex();
    page_ = page;
    slide_->stop();
    slide_->setStartValue(position_);
    // Start and end must both be doubles, as the animation interpolates only between values of one
    // type.
    slide_->setEndValue(double(page));
    slide_->start();
    if (currentIndex() != before)
        dots_->update();
    emit pageChanged(page_);
}

// At most two views show at a time. At position 150.25 and width 400, page 150 sits at x = -100
// and page 151 at x = 300; at a whole position the second lands at x = 400 and is skipped.
void MyPageBanner::placePages()
{
    const int n = int(pages_.size());
    for (QWidget* p : pages_)
        p->hide();
    if (n == 0)
        return;
    if (n == 1) {
        pages_.first()->setGeometry(rect());
        pages_.first()->show();
        pages_.first()->lower();
        return;
    }
    const int base = int(std::floor(position_));
    for (int page : {base, base + 1}) {
        // Adding n before the second modulo keeps the index valid below zero: page -1 of 3 gives
        // view 2.
        QWidget* view = pages_.at(((page % n) + n) % n);
        const int x = int(std::lround((page - position_) * width()));
        if (x >= width() || x <= -width())
            continue;
        view->setGeometry(x, 0, width(), height());
        view->show();
        view->lower();
    }
    dots_->raise();
}

void MyPageBanner::resizeEvent(QResizeEvent*)
{
    dots_->setGeometry(rect());
    dots_->raise();
    // Offsets are multiples of the width, so a resize in mid-slide has to place the pages again.
    placePages();
}

void MyPageBanner::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Both changes can alter how the texts wrap, and with that the height.
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::StyleChange)
        updateGeometry();
}

void MyPageBanner::paintEvent(QPaintEvent*)
{
    const AppTheme& t = AppTheme::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (pages_.isEmpty()) {
        p.fillRect(rect(), t.scheme.surface);
        return;
    }
    // Shows through wherever a network picture is still empty.
    p.fillRect(rect(), t.scheme.surfaceContainerHighest);
}

void MyPageBanner::mousePressEvent(QMouseEvent* event)
{
    if (pageCount() == 0 || event->button() != Qt::LeftButton)
        return;
    // A set dragFrom_ marks the drag as running: it holds back the timer and is the page the
    // movement counts from.
    dragFrom_ = page_;
    dragStart_ = event->position().x();
    slide_->stop();
}

void MyPageBanner::mouseMoveEvent(QMouseEvent* event)
{
    if (!dragFrom_ || width() <= 0)
        return;
    // Dragging left raises the position: 100 pixels left on a width of 400 moves page 150 to
    // 150.25.
    position_ = *dragFrom_ - (event->position().x() - dragStart_) / width();
    placePages();
}

void MyPageBanner::mouseReleaseEvent(QMouseEvent* event)
{
    if (!dragFrom_)
        return;
    const double moved = (event->position().x() - dragStart_) / std::max(1, width());
    const int from = *dragFrom_;
    dragFrom_.reset();
    // More than a fifth of the width turns one page, however far the drag went.
    if (moved < -0.2)
        goToPage(from + 1);
    else if (moved > 0.2)
        goToPage(from - 1);
    else {
        // Too short a drag slides back. A plain click needs this too, since the press may have
        // stopped a slide halfway.
        page_ = from;
        slide_->setStartValue(position_);
        slide_->setEndValue(double(from));
        slide_->start();
    }
}
