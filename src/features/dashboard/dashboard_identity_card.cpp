/*
 * Turns the session's login into a card with up to three captioned items and leaves out the blank
 * ones. Each session change runs rebuild, which discards the card and creates the items anew in
 * the classic or the modern style. Classic rows are laid out once. Modern items are kept in
 * header_ and details_, so that arrange can place the same widgets again when a resize crosses a
 * width limit.
 */
#include "features/dashboard/dashboard_identity_card.h"

#include "core/l10n/l10n.h"
#include "core/session/session.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/text/elided_label.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/color_ops.h"
#include "core/ui/theme/shape_painter.h"
#include "core/ui/theme/ui_glyphs.h"
#include "core/ui/theme/ui_style_probe.h"
#include "features/dashboard/dashboard_card.h"
#include "shared/models/login_model.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>
#include <tuple>

using namespace Qt::StringLiterals;

namespace {

// Widths at text scale 1; rowMinWidth and sideBySideMinWidth enlarge them for bigger text.
constexpr double kRowWidth = 560;
constexpr double kSideBySideWidth = 240;

QString merchantCaption()
{
    return L10n::text(u"商户"_s, u"商戶"_s, u"Merchant"_s);
}

QString shopCaption()
{
    return L10n::text(u"当前门店"_s, u"目前門店"_s, u"Current store"_s);
}

QString userCaption()
{
    return L10n::text(u"登录用户"_s, u"登入使用者"_s, u"Signed-in user"_s);
}

// A filled circle with a glyph or a character in it.
class RoundBadge : public QWidget
{
public:
    RoundBadge(QString text, std::optional<Glyph> glyph, int diameter) : text_(std::move(text)), glyph_(glyph)
    {
        setFixedSize(diameter, diameter);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppTheme& t = AppTheme::of(this);
        ShapePainter p(this);
        const QColor ink = p.fillBadgeDisc(rect(), t.scheme);
        // A glyph takes precedence over the text. At a diameter of 35 it is 17 pixels wide and
        // starts at (35 - 17) / 2 = 9.
        if (glyph_) {
            const int size = width() / 2;
            p.drawPixmap((width() - size) / 2, (height() - size) / 2, UiGlyphs::pixmap(*glyph_, ink, size));
            return;
        }
        p.setPen(ink);
        p.setFont(UiText::font(t, UiText::withWeight(t.textTheme.titleMedium, 600)));
        p.drawText(rect(), Qt::AlignCenter, text_);
    }

private:
    QString text_;
    std::optional<Glyph> glyph_;
};

// A caption over a text beside a round badge; one element for screen readers.
QWidget* badgeItem(const QString& key, QWidget* badge, const QString& caption, const QString& text, const AppTheme& t)
{
    auto* captionLabel = new ElidedLabel(caption, 1);
    captionLabel->setObjectName(key + u".caption"_s);
    UiText::apply(captionLabel, t, t.textTheme.labelMedium,
                  ColorOps::orElse(t.scheme.onSurfaceVariant, t.scheme.onSurface));
    auto* textLabel = new ElidedLabel(text, 2);
    textLabel->setObjectName(key + u".text"_s);
    UiText::apply(textLabel, t, UiText::withWeight(t.textTheme.titleSmall, 600), t.scheme.onSurface);
    QWidget* texts = PageLayout::column({captionLabel, textLabel}, PageLayout::Gap::hair);
    // The badge has stretch 0 and keeps its fixed size; the texts take the remaining width.
    QWidget* item = PageLayout::row({PageLayout::part(badge, 0, Qt::AlignVCenter), PageLayout::part(texts, 1)},
                                    PageLayout::Gap::item);
    item->setObjectName(key);
    item->setAccessibleName(caption);
    item->setAccessibleDescription(text);
    return item;
}

QFrame* rule(QFrame::Shape shape, const AppTheme& t)
{
    auto* line = new QFrame;
    // arrange finds old separators by this name, so a change here must be made there too.
    line->setObjectName(u"dashboard-identity-separator"_s);
    line->setFrameShape(shape);
    line->setFrameShadow(QFrame::Plain);
    QPalette p = line->palette();
    // A plain frame line is drawn in the WindowText colour, so the divider colour is set through
    // the palette.
    p.setColor(QPalette::WindowText, ColorOps::orElse(t.scheme.outlineVariant, t.components.dividerColor));
    line->setPalette(p);
    return line;
}

} // namespace

DashboardIdentityCard::DashboardIdentityCard(QWidget* parent) : QWidget(parent)
{
    setObjectName(u"dashboard-identity-card"_s);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(QMargins());
    outer->setSpacing(0);
    connect(&Session::instance(), &Session::changed, this, &DashboardIdentityCard::rebuild);
    rebuild();
}

DashboardIdentityCard::Identity DashboardIdentityCard::identityOf(const LoginModel& login)
{
    // Trimming makes a name of spaces count as blank, so it gets no item, and three such names
    // leave the identity empty.
    Identity id;
    id.merchant = login.CompanyName().trimmed();
    id.shop = login.ShopName().trimmed();
    const QString name = login.UserName().trimmed();
    id.user = name.isEmpty() ? login.UserCode().trimmed() : name;
    return id;
}

QString DashboardIdentityCard::avatarText(const QString& merchant)
{
    if (merchant.isEmpty())
        return QString();
    // QString counts UTF-16 units, so a character outside the basic plane takes two. "Acme" gives
    // "A", while a leading emoji stored as a surrogate pair is taken with both units instead of
    // being cut in half.
    const bool pair = merchant.size() > 1 && merchant.at(0).isHighSurrogate() && merchant.at(1).isLowSurrogate();
    return merchant.left(pair ? 2 : 1);
}

double DashboardIdentityCard::rowMinWidth(double textScale)
{
    // At scale 1.5 the limit is 840; at 0.8 it stays 560, since smaller text does not lower it.
    return kRowWidth * std::max(1.0, textScale);
}

double DashboardIdentityCard::sideBySideMinWidth(double textScale)
{
    return kSideBySideWidth * std::max(1.0, textScale);
}

DashboardIdentityCard::Arrangement DashboardIdentityCard::arrangementFor(double width, double textScale,
                                                                         int detailItems)
{
    // The row is tested first, whatever the number of details. At scale 1 two details give a row
    // at 600, side by side at 400 and stacked at 200, while one detail at 400 gives single.
    if (width >= rowMinWidth(textScale))
        return Arrangement::row;
    if (detailItems < 2)
        return Arrangement::single;
    return width >= sideBySideMinWidth(textScale) ? Arrangement::sideBySide : Arrangement::stacked;
}

void DashboardIdentityCard::rebuild()
{
    // The old items go with the card, so every pointer to them is cleared here. If the method
    // returns early, arrange finds no body_ and does nothing.
    delete card_;
    card_ = nullptr;
    body_ = header_ = nullptr;
    details_.clear();
    identity_ = identityOf(Session::instance().loginModelOrEmpty());
    if (identity_.isEmpty()) {
        // Nobody to show: the card takes no space at all.
        setFixedSize(0, 0);
        return;
    }
    // Lifts the zero size an empty identity may have set earlier; otherwise the card would stay
    // invisible after the next sign-in.
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    const AppTheme& t = AppTheme::of(parentWidget() ? parentWidget() : this);
    // Settled once per rebuild; arrange and resizeEvent go by the stored value.
    classic_ = UiStyleProbe::isClassic(parentWidget() ? parentWidget() : this);
    body_ = new QWidget;

    // The keys become the object names, and in the modern style they also pick the header and the
    // glyph.
    const QList<std::tuple<QString, QString, QString>> items = {
        {u"dashboard-identity-merchant"_s, merchantCaption(), identity_.merchant},
        {u"dashboard-identity-shop"_s, shopCaption(), identity_.shop},
        {u"dashboard-identity-user"_s, userCaption(), identity_.user},
    };
    if (classic_) {
        auto* column = new QVBoxLayout(body_);
        column->setContentsMargins(QMargins());
        column->setSpacing(t.components.itemSpacing);
        for (const auto& [key, caption, text] : items) {
            if (text.isEmpty())
                continue;
            auto* captionLabel = new QLabel(caption);
            UiText::apply(captionLabel, t, t.textTheme.bodyMedium,
                          ColorOps::orElse(t.scheme.onSurfaceVariant, t.scheme.onSurface));
            auto* textLabel = new QLabel(text);
            textLabel->setObjectName(key + u".text"_s);
            textLabel->setWordWrap(true);
            textLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            UiText::apply(textLabel, t, UiText::withWeight(t.textTheme.bodyMedium, 600), t.scheme.onSurface);
            QWidget* row = PageLayout::row({captionLabel, PageLayout::part(textLabel, 1)}, PageLayout::Gap::item);
            row->setObjectName(key);
            row->setAccessibleName(caption);
            row->setAccessibleDescription(text);
            column->addWidget(row);
        }
        card_ = new DashboardCard({}, body_, this);
    } else {
        // Badges measure two and a half times the font's pixel size, so they grow with the text:
        // 16 gives 40, and 13 gives 32 after integer division.
        const int avatar = UiText::font(t, t.textTheme.titleMedium).pixelSize() * 5 / 2;
        const int badge = UiText::font(t, t.textTheme.labelLarge).pixelSize() * 5 / 2;
        for (const auto& [key, caption, text] : items) {
            if (text.isEmpty())
                continue;
            // The merchant becomes the header, with the first character of its name in the badge.
            // The larger of the two diameters keeps that badge from being smaller than those of
            // the details.
            if (key == u"dashboard-identity-merchant"_s) {
                header_ = badgeItem(key, new RoundBadge(avatarText(text), std::nullopt, std::max(avatar, badge)),
                                    caption, text, t);
            } else {
                const Glyph glyph = key == u"dashboard-identity-shop"_s ? Glyph::shop : Glyph::account;
                details_.append(badgeItem(key, new RoundBadge(QString(), glyph, badge), caption, text, t));
            }
        }
        card_ = new DashboardCard({.inset = t.components.itemSpacing, .headerGap = t.components.sectionSpacing}, body_,
                                  this);
        arrangement_ = arrangementFor(width(), UiText::scale(), int(details_.size()));
        // The width may still change once the card is laid out; resizeEvent then arranges again if
        // the new width calls for another form.
        arrange(width());
    }
    layout()->addWidget(card_);
}

void DashboardIdentityCard::arrange(int width)
{
    // The classic body keeps the column made in rebuild, and an empty identity has no body to
    // arrange.
    if (classic_ || !body_)
        return;
    arrangement_ = arrangementFor(width, UiText::scale(), int(details_.size()));
    // A widget holds one layout at a time, so the old one must go before a new one is set.
    // Deleting it also removes the nested pair layout but leaves the items, which stay children of
    // body_.
    delete body_->layout();
    // Separators are widgets and outlive the layout, so without this each new arrangement would
    // add more of them. The search covers direct children only and does not reach into the items.
    for (QFrame* line : body_->findChildren<QFrame*>(u"dashboard-identity-separator"_s, Qt::FindDirectChildrenOnly))
        delete line;
    const int gap = AppTheme::of(this).components.sectionSpacing;
    if (arrangement_ == Arrangement::row) {
        auto* row = new QHBoxLayout(body_);
        row->setContentsMargins(QMargins());
        row->setSpacing(gap);
        // Stretch 2 against 1 for each detail gives the header about half the row when both
        // details are present.
        if (header_)
            row->addWidget(header_, 2);
        for (int i = 0; i < details_.size(); ++i) {
            // No separator opens a row that has no header.
            if (header_ || i > 0)
                row->addWidget(rule(QFrame::VLine, AppTheme::of(this)));
            row->addWidget(details_.at(i), 1);
        }
        return;
    }
    auto* column = new QVBoxLayout(body_);
    column->setContentsMargins(QMargins());
    column->setSpacing(gap);
    if (header_)
        column->addWidget(header_);
    // The line needs something on both sides, so a header alone or details alone get none.
    if (header_ && !details_.isEmpty())
        column->addWidget(rule(QFrame::HLine, AppTheme::of(this)));
    if (arrangement_ == Arrangement::sideBySide) {
        auto* pair = new QHBoxLayout;
        pair->setSpacing(gap);
        for (QWidget* d : details_)
            pair->addWidget(d, 1);
        column->addLayout(pair);
    } else {
        // Single ends here as well as stacked; it has one detail at most, so the column simply
        // holds whatever there is.
        for (QWidget* d : details_)
            column->addWidget(d);
    }
}

void DashboardIdentityCard::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Only a change of form lays the items out again; between the limits the current layout just
    // stretches. With two details at scale 1, going from 500 to 580 turns side by side into a row,
    // while 580 to 700 changes nothing.
    if (!classic_ && body_
        && arrangementFor(event->size().width(), UiText::scale(), int(details_.size())) != arrangement_)
        arrange(event->size().width());
}
