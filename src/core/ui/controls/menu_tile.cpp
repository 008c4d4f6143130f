#include "core/ui/controls/menu_tile.h"

#include "core/l10n/l10n.h"
#include "core/l10n/s.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_images.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/theme_palette.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr int kInset = 4;
constexpr int kGap = 8;
constexpr double kInkRadius = 12;
constexpr double kBoxRadius = 16;

// The picture's box: a rounded primary- (or tertiary-) container fill in the modern style, nothing in the classic.
class IconBox : public QWidget
{
public:
    IconBox(bool classic, bool tertiary, QWidget* parent) : QWidget(parent), classic_(classic), tertiary_(tertiary)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (classic_)
            return;
        const ColorScheme& s = AppTheme::of(this).scheme;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), kBoxRadius, kBoxRadius);
        if (tertiary_)
            p.fillPath(path, s.tertiaryContainer.isValid() ? s.tertiaryContainer : s.tertiary);
        else
            p.fillPath(path, s.primaryContainer.isValid() ? s.primaryContainer : s.primary);
    }

private:
    bool classic_;
    bool tertiary_;
};

} // namespace

MenuTile::MenuTile(Options options, QWidget* parent) : ThemeFollower(parent), options_(std::move(options))
{
    setObjectName(u"MenuTile"_s);
    setText(options_.title);
    setToolTip(options_.title);
    setAccessibleName(options_.title);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    box_ = new IconBox(options_.classic, options_.tertiary, this);
    box_->setObjectName(u"MenuTile.box"_s);
    ImageOptions fit;
    const double side = options_.classic ? options_.classicSide : kModernPicture;
    fit.width = side;
    fit.height = side;
    fit.background =
        options_.tertiary ? ThemedGraphicBackground::tertiaryContainer : ThemedGraphicBackground::primaryContainer;
    picture_ = AppImages::image(options_.image, fit, box_);
    picture_->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The title says it all; the picture is decoration.
    picture_->setAccessibleName(QString());
    title_ = new QLabel(options_.title, this);
    title_->setObjectName(u"MenuTile.title"_s);
    title_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    title_->setWordWrap(options_.wrap);
    title_->setTextFormat(Qt::PlainText);
    title_->setAttribute(Qt::WA_TransparentForMouseEvents);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (options_.onTap)
            options_.onTap();
    });
    applyTheme();
}

bool MenuTile::englishInForce()
{
    return L10n::current().localeName() == u"en"_s;
}

double MenuTile::leastWidth(const QStringList& titles, const QFont& font, bool english, double pad, double floor)
{
    static const QRegularExpression blanks(u"\\s+"_s);
    const QFontMetricsF fm(font);
    double widest = 0;
    for (const QString& title : titles) {
        const QStringList pieces = english ? title.split(blanks, Qt::SkipEmptyParts) : QStringList{title};
        for (const QString& piece : pieces)
            widest = std::max(widest, fm.horizontalAdvance(piece));
    }
    return std::max(widest + pad, floor);
}

int MenuTile::boxSide() const
{
    return options_.classic ? int(options_.classicSide) : kModernBox;
}

int MenuTile::heightForWidth(int width) const
{
    const int inner = std::max(1, width - 2 * kInset);
    const int titleHeight = title_->wordWrap() ? title_->heightForWidth(inner) : title_->sizeHint().height();
    return kInset + boxSide() + kGap + std::max(titleHeight, title_->fontMetrics().height()) + kInset;
}

QSize MenuTile::sizeHint() const
{
    const int w =
        std::max(boxSide() + 2 * kInset, title_->fontMetrics().horizontalAdvance(options_.title) + 2 * kInset);
    return {w, heightForWidth(w)};
}

QSize MenuTile::minimumSizeHint() const
{
    return {boxSide() + 2 * kInset, heightForWidth(boxSide() + 2 * kInset)};
}

void MenuTile::applyTheme()
{
    const AppTheme& t = AppTheme::of(this);
    UiText::apply(title_, t, options_.style, t.scheme.onSurface);
    place();
    update();
}

void MenuTile::resizeEvent(QResizeEvent* event)
{
    QAbstractButton::resizeEvent(event);
    place();
}

void MenuTile::place()
{
    const int side = boxSide();
    box_->setGeometry((width() - side) / 2, kInset, side, side);
    const int pic = std::min(side, options_.classic ? int(options_.classicSide) : kModernPicture);
    picture_->setGeometry((side - pic) / 2, (side - pic) / 2, pic, pic);
    const int top = kInset + side + kGap;
    title_->setGeometry(kInset, top, std::max(0, width() - 2 * kInset), std::max(0, height() - top - kInset));
}

// The ink: a light wash while hovered or pressed, rounded in the modern style, and the focus frame.
void MenuTile::paintEvent(QPaintEvent*)
{
    const AppTheme& t = AppTheme::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double radius = options_.classic ? 0 : kInkRadius;
    const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (isDown() || underMouse()) {
        QPainterPath path;
        path.addRoundedRect(area, radius, radius);
        p.fillPath(path, withAlpha(t.scheme.onSurface, isDown() ? 0.12 : 0.06));
    }
    if (hasFocus()) {
        p.setPen(QPen(t.scheme.primary, 2));
        p.drawRoundedRect(area.adjusted(1, 1, -1, -1), radius, radius);
    }
}
