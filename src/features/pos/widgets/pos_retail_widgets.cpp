/*
 * Lays out and paints the retail cashier's top bar, page frame, tappable rows and receipt photo
 * row, and holds the replaceable functions for picking and uploading that photo. The top bar and
 * the rows compute their children's geometry by hand from the text scale or the measured title,
 * while the frame and photo row use Qt layouts. Colours and fonts are applied in applyTheme, which
 * each setupContent calls last, once the labels exist. In a row, the same routine answers height
 * queries and places the children, so both agree.
 */
#include "features/pos/widgets/pos_retail_widgets.h"

#include "core/l10n/l10n.h"
#include "core/model/j.h"
#include "core/platform/photo_picker.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/controls/painted_button.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_images.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/ui_glyphs.h"
#include "features/pos/pos_requests.h"
#include "features/pos/widgets/pos_retail_bottom_bar.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBoxLayout>
#include <QEvent>
#include <QFontMetricsF>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;
using PageLayout::Inset;

namespace {

constexpr int kItemGap = 8;
constexpr int kIconSide = 30;
constexpr int kChevronSide = 48;
constexpr int kValueMinHeight = 48;

QColor dividerColor(const AppTheme& t)
{
    // A theme may leave the divider colour unset, which shows as an invalid QColor; the scheme's
    // outline variant then stands in.
    return t.components.dividerColor.isValid() ? t.components.dividerColor : t.scheme.outlineVariant;
}

void paintInsetDivider(QWidget* w)
{
    QPainter p(w);
    const AppTheme& t = AppTheme::of(w);
    const double thickness = 1;
    // The line takes the bottom pixel and leaves 16 free at either end: a width of 360 draws 328
    // from x = 16. Below 32 the length is held at 0 instead of going negative.
    p.fillRect(QRectF(16, w->height() - thickness, std::max(0, w->width() - 32), thickness), dividerColor(t));
}

TextStyle rowTitleStyle(const AppTheme& t)
{
    return UiText::withWeight(t.textTheme.bodyLarge, 600);
}

// The photo tile: the chosen photo cut to the tile (cover), else the upload image.
class PhotoTile : public QAbstractButton
{
public:
    PhotoTile(std::optional<QByteArray> photo, QWidget* parent) : QAbstractButton(parent)
    {
        setFixedSize(PosRetailPhotoCell::kTileSide, PosRetailPhotoCell::kTileSide);
        setCursor(Qt::PointingHandCursor);
        if (photo)
            photo_ = QImage::fromData(*photo);
        else {
            QWidget* image = AppImages::image(u"g上传"_s, {.width = double(width()), .height = double(height())}, this);
            // Without this the image would take the presses and the button under it would not be
            // clicked.
            image->setAttribute(Qt::WA_TransparentForMouseEvents);
            image->setGeometry(rect());
        }
    }
    bool showsPhoto() const { return !photo_.isNull(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), 12, 12);
        p.setClipPath(clip);
        if (!photo_.isNull()) {
            // Scaled until both sides are covered, then centred, so the surplus falls outside the
            // clip. On a tile of side 100, a 400 × 200 photo becomes 200 × 100 and is drawn from x
            // = -50.
            const QSize cover = photo_.size().scaled(size(), Qt::KeepAspectRatioByExpanding);
            const QRect target(QPoint((width() - cover.width()) / 2, (height() - cover.height()) / 2), cover);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.drawImage(target, photo_);
        }
        if (hasFocus()) {
            const AppTheme& t = AppTheme::of(this);
            // The ring is not cut by the photo's clip. It is inset by 1 so that its 2 wide pen
            // stays inside the tile, and its radius shrinks from 12 to 11 to follow the corner.
            p.setClipping(false);
            p.setPen(QPen(t.scheme.primary, 2));
            p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 11, 11);
        }
    }

private:
    QImage photo_;
};

} // namespace

// ---- PosRetailTopBar -----------------------------------------------------------------------------

double PosRetailTopBar::scaleFactor()
{
    // The scale is linear here, so 18 pixels scaled over 18 is the factor itself.
    return (kBaseFontSize * UiText::scale()) / kBaseFontSize;
}

double PosRetailTopBar::rowHeight(double scale)
{
    // Text scales below 1 do not shrink the row; larger ones grow it in proportion.
    return std::max(kBaseRowHeight, kBaseRowHeight * scale);
}

PosRetailPositioned PosRetailTopBar::scalePositioned(const PosRetailPositioned& p, double scale, double windowWidth)
{
    // An edge that was not given stays empty, because arrange treats a missing edge differently
    // from an edge of 0.
    auto times = [scale](std::optional<double> v) { return v ? std::optional<double>(*v * scale) : std::nullopt; };
    PosRetailPositioned out = p;
    out.left = times(p.left);
    out.top = times(p.top);
    out.right = times(p.right);
    out.bottom = times(p.bottom);
    // Width is capped at 40% of the window, but the floor of 48 wins over the cap. A width of 100
    // at scale 1.5 in a 360 window gives min(144, 150) = 144; in a 100 window the cap of 40 is
    // raised to 48.
    if (p.width)
        out.width = std::max(48.0, std::min(0.4 * windowWidth, *p.width * scale));
    if (p.height)
        out.height = std::max(48.0, *p.height * scale);
    return out;
}

double PosRetailTopBar::titleRightPadding(const std::optional<PosRetailPositioned>& scaled)
{
    const double right = scaled && scaled->right ? *scaled->right : 0;
    const double width = scaled && scaled->width ? *scaled->width : 48;
    // Keeps the title clear of the trailing widget plus a gap of 8: right 12 and width 96 give
    // 116. With no trailing widget 0 + 48 + 8 = 56 is still reserved.
    return right + width + 8;
}

PosRetailTopBar::PosRetailTopBar(Options options, QWidget* parent) : ThemeFollower(parent), options_(std::move(options))
{
    setObjectName(u"posRetail.topBar"_s);
    setupContent();
}

void PosRetailTopBar::setupContent()
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    back_ = new NavBackButton(this);
    back_->setObjectName(u"posRetail.back"_s);
    title_ = new QLabel(options_.title, this);
    title_->setObjectName(u"posRetail.title"_s);
    title_->setAlignment(Qt::AlignCenter);
    title_->setWordWrap(true);
    title_->setAccessibleName(options_.title);
    if (options_.trailing && options_.trailing->child)
        options_.trailing->child->setParent(this);
    if (options_.bottomRow)
        options_.bottomRow->setParent(this);
    // Two equal rows: the title with its side controls above, the optional bottom row below. The
    // second half is kept even when there is no bottom row.
    setFixedHeight(int(std::lround(2 * rowHeight(scaleFactor()))));
    applyTheme();
}

void PosRetailTopBar::applyTheme()
{
    const AppTheme& t = AppTheme::of(this);
    UiText::apply(title_, t, t.textTheme.titleLarge, t.scheme.onPrimary);
    back_->setForeground(t.scheme.onPrimary);
    update();
}

QSize PosRetailTopBar::sizeHint() const
{
    return {360, int(std::lround(2 * rowHeight(scaleFactor())))};
}

double PosRetailTopBar::windowWidth() const
{
    // The trailing widget's cap follows the whole window, not this bar, which may be narrower.
    return window() ? window()->width() : width();
}

void PosRetailTopBar::arrange()
{
    const double s = scaleFactor();
    const double h = rowHeight(s);
    const int row = int(std::lround(h));
    back_->setGeometry(0, 0, 48, row);

    std::optional<PosRetailPositioned> scaled;
    if (options_.trailing)
        scaled = scalePositioned(*options_.trailing, s, windowWidth());
    const int right = int(std::lround(titleRightPadding(scaled)));
    const int left = int(kTitleLeftPadding);
    title_->setGeometry(left, 0, std::max(0, width() - left - right), row);

    if (scaled && scaled->child) {
        QWidget* c = scaled->child;
        const QSize hint = c->sizeHint();
        // The size hint serves only where no explicit size is given, and the hinted height is held
        // to one row.
        double w = scaled->width.value_or(hint.width());
        double hh = scaled->height.value_or(std::min<double>(hint.height(), h));
        // Two opposite edges without a size stretch the child between them: left 50 and right 50
        // in a bar of 400 give a width of 300. An explicit width wins over this.
        if (!scaled->width && scaled->left && scaled->right)
            w = width() - *scaled->left - *scaled->right;
        if (!scaled->height && scaled->top && scaled->bottom)
            hh = h - *scaled->top - *scaled->bottom;
        // When both edges are present the left one decides, and with neither the child starts at
        // 0. The top and bottom edges work the same way, within the upper row's height.
        const double x = scaled->left ? *scaled->left : scaled->right ? width() - *scaled->right - w : 0;
        const double y = scaled->top ? *scaled->top : scaled->bottom ? h - *scaled->bottom - hh : 0;
        c->setGeometry(QRectF(x, y, w, hh).toRect());
    }
    if (options_.bottomRow) {
        const QSize hint = options_.bottomRow->sizeHint();
        const int w = std::min(width(), std::max(hint.width(), 0));
        const int rh = std::min(row, std::max(hint.height(), 0));
        QWidget* b = options_.bottomRow;
        // A widget whose policy can expand gets the full width; another keeps its hinted width,
        // centred. Both are centred vertically in the second row and no taller than it.
        if (b->sizePolicy().horizontalPolicy() & QSizePolicy::ExpandFlag)
            b->setGeometry(0, row + (row - rh) / 2, width(), rh);
        else
            b->setGeometry((width() - w) / 2, row + (row - rh) / 2, w, rh);
    }
}

void PosRetailTopBar::resizeEvent(QResizeEvent*)
{
    arrange();
}

void PosRetailTopBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), AppTheme::of(this).scheme.primary);
}

// ---- PosRetailScaffold ---------------------------------------------------------------------------

PosRetailScaffold::PosRetailScaffold(PosRetailTopBar* topBar, QWidget* body, PosRetailBottomBar* bottomBar,
                                     QWidget* parent)
    : QWidget(parent)
{
    setObjectName(u"posRetail.scaffold"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(topBar);
    // The body alone has a stretch factor, so it takes the height that the two bars leave.
    column->addWidget(body, 1);
    if (bottomBar)
        column->addWidget(bottomBar);
}

void PosRetailScaffold::mousePressEvent(QMouseEvent* event)
{
    // Only presses no inner control took arrive here: they end typing, like a tap beside a field.
    if (QWidget* focused = QApplication::focusWidget(); focused && isAncestorOf(focused))
        focused->clearFocus();
    QWidget::mousePressEvent(event);
}

// ---- PosRetailCell -------------------------------------------------------------------------------

PosRetailCell::Arrangement PosRetailCell::arrangementFor(double width, bool hasIcon, bool showArrow, double widestWord)
{
    // The title column must hold its longest word unbroken. With icon and arrow, c + d = 38 + 48 =
    // 86, so an inner width of 300 leaves 214 for the title. If the value does not fit as well, a
    // title column of 200 still shares the head line, while one of 220 moves to its own line.
    const double a = std::max(kMinTitleWidth, widestWord);
    const double c = hasIcon ? kIconSide + kItemGap : 0;
    const double d = showArrow ? kChevronSide : 0;
    if (width >= c + a + kItemGap + kMinValueWidth + d)
        return Arrangement::oneLine;
    return a <= width - c - d ? Arrangement::headRow : Arrangement::titleOwnLine;
}

double PosRetailCell::widestTitleWordWidth(const QString& title, const QFont& font)
{
    // Built once and reused, since this runs on every measuring pass. Only whitespace separates
    // words, so a title without spaces is measured whole.
    static const QRegularExpression space(u"\\s+"_s);
    const QFontMetricsF metrics(font);
    double widest = 0;
    for (const QString& word : title.split(space, Qt::SkipEmptyParts))
        widest = std::max(widest, metrics.horizontalAdvance(word));
    return widest;
}

// The base class receives onTap before options is moved into the member. Bases are initialised
// first, so the callback is still there to be copied.
PosRetailCell::PosRetailCell(Options options, QWidget* parent)
    : ThemeFollower(options.onTap, {.keys = true, .immediate = true}, parent), options_(std::move(options))
{
    setupContent();
}

void PosRetailCell::setupContent()
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Makes layouts call heightForWidth, without which a row whose title wraps or whose value
    // moves below would keep the height of its size hint.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // A row without a callback gets neither the hand cursor nor a place in the tab order.
    if (options_.onTap) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
    }
    if (options_.icon) {
        icon_ = AppImages::image(*options_.icon, {.width = double(kIconSide), .height = double(kIconSide)}, this);
        icon_->setFixedSize(kIconSide, kIconSide);
        icon_->setAttribute(Qt::WA_TransparentForMouseEvents);
        // Decoration only: the title speaks for the row.
        icon_->setAccessibleName(QString());
    }
    title_ = new QLabel(options_.title, this);
    title_->setObjectName(u"posRetailCell.title"_s);
    title_->setWordWrap(true);
    title_->setAccessibleName(options_.title);
    if (options_.value) {
        options_.value->setParent(this);
        // Label values read from the right edge, because placeValue gives a label the whole box
        // rather than moving it.
        if (auto* label = qobject_cast<QLabel*>(options_.value))
            label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    if (options_.showArrow) {
        chevron_ = new QLabel(this);
        chevron_->setFixedSize(kChevronSide, kChevronSide);
        chevron_->setAlignment(Qt::AlignCenter);
        chevron_->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    applyTheme();
}

void PosRetailCell::applyTheme()
{
    const AppTheme& t = AppTheme::of(this);
    UiText::apply(title_, t, rowTitleStyle(t), t.scheme.onSurface);
    if (chevron_)
        chevron_->setPixmap(UiGlyphs::pixmap(Glyph::chevronRight, t.scheme.onSurfaceVariant, 24, devicePixelRatioF()));
    // The new font can change the title's longest word and so the arrangement, so the parent
    // layout has to ask for the height again.
    updateGeometry();
    update();
}

QWidget* PosRetailCell::titleView() const
{
    return title_;
}

// Returns the height needed at this width; with place false it moves nothing and leaves
// arrangement_ alone. Measuring and placing share the branches so that the height promised to the
// layout is the one used.
int PosRetailCell::arrange(int width, bool place)
{
    const int inner = std::max(0, width - 2 * kPadding);
    const double widest = widestTitleWordWidth(options_.title, title_->font());
    const Arrangement arrangement = arrangementFor(inner, icon_, chevron_, widest);
    // Rounded up, because a column even a fraction too narrow would break the longest word.
    const int a = int(std::ceil(std::max(kMinTitleWidth, widest)));
    const int c = icon_ ? kIconSide + kItemGap : 0;
    const int d = chevron_ ? kChevronSide : 0;
    QWidget* value = options_.value;
    // A value takes at least 48 in height, even when its own hint is smaller. A missing value
    // takes 0.
    auto valueHeight = [value](int w) {
        if (!value)
            return 0;
        const int h = value->hasHeightForWidth() ? value->heightForWidth(w) : value->sizeHint().height();
        return std::max(kValueMinHeight, h);
    };
    // In a very narrow row the width left over can be 0 or negative; the label is still asked with
    // at least 1.
    auto titleHeight = [this](int w) { return title_->heightForWidth(std::max(1, w)); };
    // A label fills the box and aligns its text right; any other view keeps its width at the right.
    auto placeValue = [value](int x, int y, int w, int h) {
        if (!value)
            return;
        if (qobject_cast<QLabel*>(value) || (value->sizePolicy().horizontalPolicy() & QSizePolicy::ExpandFlag)) {
            value->setGeometry(x, y, w, h);
            return;
        }
        // Held to the box, so a wide control does not run into the title: in a box of 186, a hint
        // of 100 starts 86 from its left edge.
        const int vw = std::min(w, value->sizeHint().width());
        const int vh = std::min(h, std::max(value->sizeHint().height(), 0));
        value->setGeometry(x + w - vw, y + (h - vh) / 2, vw, vh);
    };

    const int x0 = kPadding;
    int y = 0;
    if (arrangement == Arrangement::oneLine) {
        // The title keeps just its column and the value gets the rest. With inner 400, a title
        // column of 120, an icon and an arrow, that is 400 - 38 - 120 - 8 - 48 = 186.
        const int valueWidth = inner - c - a - kItemGap - d;
        const int h = std::max({kValueMinHeight, titleHeight(a), valueHeight(valueWidth), kIconSide});
        if (place) {
            int x = x0;
            if (icon_) {
                icon_->move(x, (h - kIconSide) / 2);
                x += c;
            }
            title_->setGeometry(x, 0, a, h);
            x += a + kItemGap;
            placeValue(x, 0, valueWidth, h);
            if (chevron_)
                chevron_->move(x0 + inner - d, (h - kChevronSide) / 2);
        }
        y = h;
    } else if (arrangement == Arrangement::headRow) {
        const int titleWidth = inner - c - d;
        // The value goes below and does not count here, so this line can be lower than 48 when
        // there is no arrow.
        const int head = std::max({titleHeight(titleWidth), icon_ ? kIconSide : 0, chevron_ ? kChevronSide : 0});
        if (place) {
            int x = x0;
            if (icon_) {
                icon_->move(x, (head - kIconSide) / 2);
                x += c;
            }
            title_->setGeometry(x, 0, titleWidth, head);
            if (chevron_)
                chevron_->move(x0 + inner - d, (head - kChevronSide) / 2);
        }
        y = head;
    } else {
        // Icon and arrow share a line above the title. With neither, that line is left out and the
        // title starts at 0.
        if (icon_ || chevron_) {
            const int head = std::max(icon_ ? kIconSide : 0, chevron_ ? kChevronSide : 0);
            if (place) {
                if (icon_)
                    icon_->move(x0, (head - kIconSide) / 2);
                // No centring is needed: when the arrow exists, its 48 exceeds the icon's 30 and
                // sets the height of the line.
                if (chevron_)
                    chevron_->move(x0 + inner - d, 0);
            }
            y = head;
        }
        const int th = titleHeight(inner);
        if (place)
            title_->setGeometry(x0, y, inner, th);
        y += th;
    }
    // In one line the value is already placed; in the other two arrangements it gets the full
    // inner width below, after a gap of 8.
    if (arrangement != Arrangement::oneLine && value) {
        y += kItemGap;
        const int vh = valueHeight(inner);
        if (place)
            placeValue(x0, y, inner, vh);
        y += vh;
    }
    if (place)
        arrangement_ = arrangement;
    // One extra pixel at the bottom for the divider, so that it does not run through the content.
    return y + (options_.showDivider ? 1 : 0);
}

int PosRetailCell::heightForWidth(int width) const
{
    // The cast is sound because arrange with place false changes no state of this object.
    return const_cast<PosRetailCell*>(this)->arrange(width, false);
}

QSize PosRetailCell::sizeHint() const
{
    // A nominal width, needed because the height cannot be given without one. The real height
    // comes from heightForWidth.
    const int w = 360;
    return {w, heightForWidth(w)};
}

void PosRetailCell::resizeEvent(QResizeEvent*)
{
    arrange(width(), true);
}

void PosRetailCell::paintEvent(QPaintEvent*)
{
    if (options_.showDivider)
        paintInsetDivider(this);
    // A row reached by the keys shows it: the discount, coupon and points rows had no mark at all.
    if (hasFocus()) {
        const AppTheme& t = AppTheme::of(this);
        // The theme's ring colour is used unless it is invalid or the ring is switched off; then
        // the primary colour is drawn instead. The pen is at least 2 wide, so the focus stays
        // visible under either setting.
        const BorderSide& ring = t.components.buttonFocusRing;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(ring.color.isValid() && !ring.none ? ring.color : t.scheme.primary, std::max(2.0, ring.width)));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 8, 8);
    }
}

void PosRetailCell::changeEvent(QEvent* event)
{
    // Both events can change the text measurements that arrangementFor depends on, so the cached
    // layout height is no longer valid.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        updateGeometry();
    QWidget::changeEvent(event);
}

// ---- PosRetailPhotoCell --------------------------------------------------------------------------

QString PosRetailPhotoCell::labelText()
{
    return L10n::text(u"单据照片"_s, u"單據照片"_s, u"Receipt photo"_s);
}

QString PosRetailPhotoCell::deleteText()
{
    return L10n::text(u"删除"_s, u"刪除"_s, u"Delete"_s);
}

bool PosRetailPhotoCell::stacksAt(int width, double scale16)
{
    // Either condition is enough: a wide row still stacks at a text scale of 1.3, while exactly
    // 1.25 does not trigger it.
    return width < kStackBelowWidth || scale16 > 1.25;
}

PosRetailPhotoCell::PosRetailPhotoCell(Options options, QWidget* parent)
    : ThemeFollower(parent), options_(std::move(options))
{
    setObjectName(u"posRetail.photoCell"_s);
    setupContent();
}

void PosRetailPhotoCell::setupContent()
{
    auto* head = new QHBoxLayout;
    head->setSpacing(kItemGap);
    QWidget* icon = AppImages::image(u"jz单据照片"_s, {.width = double(kIconSide), .height = double(kIconSide)}, this);
    icon->setFixedSize(kIconSide, kIconSide);
    head->addWidget(icon);
    label_ = new QLabel(labelText(), this);
    label_->setObjectName(u"posRetail.photoLabel"_s);
    label_->setWordWrap(true);
    head->addWidget(label_, 1);

    auto* controls = new QHBoxLayout;
    controls->setSpacing(kItemGap);
    controls->addStretch(1);
    auto* tile = new PhotoTile(options_.photo, this);
    tile->setObjectName(u"posRetail.photo"_s);
    tile->setAccessibleName(labelText());
    // The callback is tested at the click, so the tile looks and behaves like a button even when
    // none was given.
    connect(tile, &QAbstractButton::clicked, this, [this] {
        if (options_.onTap)
            options_.onTap();
    });
    controls->addWidget(tile, 0, Qt::AlignRight);
    // The delete button exists only when a photo was passed in. It is decided here at
    // construction, as is the tile's picture.
    if (options_.photo) {
        auto* remove = new PaintedButton(
            deleteText(),
            [](const QWidget* b) {
                // The theme is looked up inside the lambda, from the button handed to it, rather
                // than captured as colours at construction.
                const AppTheme& t = AppTheme::of(b);
                return ButtonLook{.fill = t.scheme.errorContainer,
                                  .text = t.scheme.onErrorContainer,
                                  .radius = t.components.buttonRadius};
            },
            this);
        remove->setObjectName(u"posRetail.photoDelete"_s);
        remove->setMinimumSize(88, 48);
        connect(remove, &QAbstractButton::clicked, this, [this] {
            if (options_.onDelete)
                options_.onDelete();
        });
        controls->addWidget(remove, 0, Qt::AlignRight);
    }

    body_ = new QBoxLayout(QBoxLayout::LeftToRight, this);
    body_->setContentsMargins(PageLayout::marginsOf(Inset::row));
    body_->setSpacing(kItemGap);
    // Item 0 of the body is this head; restack changes its stretch by that index, so it has to
    // stay first.
    body_->addLayout(head, 1);
    body_->addLayout(controls);
    applyTheme();
}

void PosRetailPhotoCell::applyTheme()
{
    const AppTheme& t = AppTheme::of(this);
    UiText::apply(label_, t, rowTitleStyle(t), t.scheme.onSurface);
    update();
}

void PosRetailPhotoCell::restack(int width)
{
    const bool stacked = stacksAt(width, UiText::scale());
    // Returns early when flag and direction both match, so ordinary resizes do not disturb the
    // layout. The direction is compared as well because the flag alone does not prove what the
    // layout was last set to.
    if (stacked == stacked_ && body_->direction() == (stacked ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight))
        return;
    stacked_ = stacked;
    body_->setDirection(stacked ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    // Side by side, the head takes the spare width and pushes the controls right. Stacked, the
    // same factor would act on height and pull the two parts apart.
    body_->setStretch(0, stacked ? 0 : 1);
}

void PosRetailPhotoCell::resizeEvent(QResizeEvent* event)
{
    // Uses the widget's new width, which Qt has already set when the resize event arrives.
    restack(width());
    QWidget::resizeEvent(event);
}

void PosRetailPhotoCell::paintEvent(QPaintEvent*)
{
    paintInsetDivider(this);
}

// ---- PosRetailKeepAlive --------------------------------------------------------------------------

PosRetailKeepAlive::PosRetailKeepAlive(QWidget* child, QWidget* parent) : QWidget(parent), child_(child)
{
    // A dynamic property serves as the mark, so isKeptAlive can find it on a plain QWidget without
    // a cast. The two must use the same name.
    setProperty("tessaroKeepAlive", true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (child)
        layout->addWidget(child);
}

bool PosRetailKeepAlive::isKeptAlive(const QWidget* widget)
{
    // Starts at the widget itself and climbs through its parents, so the wrapper and everything
    // nested in it answer true. Null answers false.
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (w->property("tessaroKeepAlive").toBool())
            return true;
    return false;
}

// ---- PosRetailPhoto ------------------------------------------------------------------------------

namespace {

QCoro::Task<std::optional<QByteArray>> defaultPick(QWidget* context)
{
    // The context widget is passed as a raw pointer across a suspension, so the caller has to keep
    // it alive until the pick finishes.
    co_return co_await PhotoPicker::pick(context);
}

void defaultUpload(QByteArray bytes, QString billId)
{
    // Both arguments arrive by value and are moved on, which spares a second copy of the photo's
    // bytes.
    PosRequests::uploadBillPhoto(std::move(bytes), std::move(billId));
}

} // namespace

// Callers go through these two variables, so a test can put its own functions in place of the
// picker and the server request.
PosRetailPhoto::Pick PosRetailPhoto::pick = defaultPick;
PosRetailPhoto::Upload PosRetailPhoto::upload = defaultUpload;

void PosRetailPhoto::resetForTests()
{
    // The replacements are shared by the whole process; a test that sets them has to call this, or
    // they carry over into the next one.
    pick = defaultPick;
    upload = defaultUpload;
}
