/*
 * Builds the page once, from the constructor: an identity card and a contact card share an
 * adaptive grid, and a card with the two legal documents follows below. The contact texts come
 * from the deployment settings, and the login model of the session decides whether the phone row
 * exists. Free functions build the cards and rows; setupContent arranges them in a scrolling body
 * and mounts it last. Taps that call or open a document start detached tasks, so the tap handler
 * returns without waiting for them.
 */
#include "features/me/us_infoing_page.h"

#include "core/app/deploy_settings.h"
#include "core/l10n/l10n.h"
#include "core/platform/device_info.h"
#include "core/platform/device_services.h"
#include "core/session/session.h"
#include "core/ui/a11y/a11y.h"
#include "core/ui/adaptive/adaptive_grid.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/adaptive/section_card.h"
#include "core/ui/adaptive/window_class.h"
#include "core/ui/form/form_rows.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/ui/text/elided_label.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_images.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/ui_glyphs.h"
#include "core/utils/detached_task.h"
#include "features/me/me_settings.h"
#include "features/privacy/privacy_consent.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int kMinInfoTile = 360;
constexpr int kCallIcon = 20;

// compact changes nothing but the logo's side, 96 instead of 128.
QWidget* identityCard(bool compact)
{
    auto* card = new SectionCard({});
    card->setObjectName(u"us-infoing-brand-card"_s);
    auto* inner = new QWidget;
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(PageLayout::marginsOf(PageLayout::Inset::card, inner));
    column->setSpacing(PageLayout::spacingOf(PageLayout::Gap::item, inner));
    const double side = compact ? 96 : 128;
    QWidget* logo = AppImages::image(u"gLogo3"_s, {.width = side, .height = side});
    logo->setFixedSize(int(side), int(side));
    column->addWidget(logo, 0, Qt::AlignHCenter);
    const AppTheme& t = AppTheme::of(inner);
    auto* name = new QLabel(u"Tessaro"_s);
    name->setObjectName(u"us-infoing-name"_s);
    A11y::heading(name);
    UiText::apply(name, t, UiText::withWeight(t.textTheme.titleLarge, 700), t.scheme.onSurface);
    column->addWidget(name, 0, Qt::AlignHCenter);
    auto* version = new QLabel(UsInfoingPage::versionLine(DeviceInfo::appVersion(), DeviceInfo::buildNumber()));
    version->setObjectName(u"us-infoing-version"_s);
    UiText::apply(version, t, t.textTheme.bodyMedium, t.scheme.onSurfaceVariant);
    column->addWidget(version, 0, Qt::AlignHCenter);
    card->addChild(inner);
    return card;
}

// A title over its value; a tap action adds a trailing icon.
QWidget* infoTile(const QString& key, const QString& title, const QString& value, std::function<void()> onTap = {},
                  std::optional<Glyph> trailing = std::nullopt, bool divider = true)
{
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(QMargins());
    row->setSpacing(PageLayout::spacingOf(PageLayout::Gap::item, content));
    auto* texts = new QWidget;
    auto* column = new QVBoxLayout(texts);
    column->setContentsMargins(QMargins());
    column->setSpacing(PageLayout::spacingOf(PageLayout::Gap::hair, texts));
    const AppTheme& t = AppTheme::of(content);
    auto* titleLabel = new ElidedLabel(title, 2);
    UiText::apply(titleLabel, t, t.textTheme.bodyMedium, t.scheme.onSurfaceVariant);
    auto* valueLabel = new ElidedLabel(value, 3);
    // This name is the same in every tile built here, so a search for one value has to start from
    // the tile, which carries the key.
    valueLabel->setObjectName(u"value"_s);
    UiText::apply(valueLabel, t, t.textTheme.bodyLarge, t.scheme.onSurface);
    column->addWidget(titleLabel);
    column->addWidget(valueLabel);
    row->addWidget(texts, 1);
    // Without a glyph no trailing widget is added and the texts take the full width. The pixmap is
    // drawn for the device pixel ratio found while building.
    if (trailing) {
        auto* icon = new QLabel;
        icon->setPixmap(UiGlyphs::pixmap(*trailing, t.scheme.primary, kCallIcon, content->devicePixelRatioF()));
        row->addWidget(icon);
    }
    auto* tile = new FormRow(content, {.onTap = std::move(onTap), .divider = divider});
    tile->setObjectName(key);
    // Title and value are separate labels, so the row's own name joins them: "A" and "B" are read
    // as "A, B".
    tile->setAccessibleName(title + u", "_s + value);
    return tile;
}

// policy chooses the document: false is passed for the terms of service, true for the privacy
// policy. It is captured by value because the tap comes after this function has returned.
QWidget* linkTile(const QString& key, const QString& title, bool policy)
{
    auto* row = new FormSelectRow(
        title, QString(), {.onTap = [policy] {
            launchDetached([policy]() -> QCoro::Task<void> { co_await PrivacyConsent::openDocument(policy); });
        }});
    row->setObjectName(key);
    return row;
}

} // namespace

UsInfoingPage::UsInfoingPage(QWidget* parent) : AppPage(parent)
{
    setObjectName(u"UsInfoingPage"_s);
    setupContent();
}

QString UsInfoingPage::versionLine(const QString& version, const QString& build)
{
    // The texts differ in more than the word: the first has an ASCII colon and brackets, the
    // second full-width ones, and the third adds spaces after the colon and before the bracket.
    // One pattern with a translated label would not cover them.
    return L10n::text(u"版本:"_s + version + u"("_s + build + u")"_s, u"版本："_s + version + u"（"_s + build + u"）"_s,
                      u"Version: "_s + version + u" ("_s + build + u")"_s);
}

void UsInfoingPage::setupContent()
{
    // Read once while the page is built. The logo gets a fixed size from it, so a later change of
    // the window's width does not resize the logo.
    const bool compact = WindowClass::of(this) == WindowClass::compact;
    auto* contact = new SectionCard({});
    contact->setObjectName(u"us-infoing-contact-card"_s);
    contact->addChild(infoTile(u"us-infoing-official-account"_s,
                               L10n::text(u"微信公众号"_s, u"微信公眾號"_s, u"WeChat official account"_s),
                               DeploySettings::value(MeSettings::kOfficialAccountName)));
    // Used twice: it decides whether the phone tile exists and whether the WeChat tile above it
    // draws a divider. When the phone is hidden the WeChat tile is the last one and must end the
    // card without a line.
    const bool phoneShown = Session::instance().loginModelOrEmpty().isShowPhoneNo();
    contact->addChild(infoTile(u"us-infoing-customer-wechat"_s,
                               L10n::text(u"客服微信"_s, u"客服微信"_s, u"Customer service WeChat ID"_s),
                               DeploySettings::value(MeSettings::kServiceWechatId), {}, std::nullopt, phoneShown));
    if (phoneShown) {
        // Captured by value, so the number dialled is the one the tile shows.
        const QString phone = DeploySettings::value(MeSettings::kServicePhone);
        contact->addChild(infoTile(
            u"us-infoing-service-phone"_s, L10n::text(u"客服手机"_s, u"客服手機"_s, u"Customer service phone"_s), phone,
            [phone] { launchDetached([phone] { return Phone::call(phone); }); }, Glyph::phone));
    }
    auto* grid = new AdaptiveGrid({.minTileWidth = kMinInfoTile});
    grid->addTile(identityCard(compact));
    grid->addTile(contact);

    auto* legal = new SectionCard({});
    legal->setObjectName(u"us-infoing-legal-card"_s);
    legal->addChild(linkTile(u"us-infoing-service-agreement"_s,
                             L10n::text(u"服务协议"_s, u"服務協議"_s, u"Terms of Service"_s), false));
    legal->addChild(
        linkTile(u"us-infoing-privacy-policy"_s, L10n::text(u"隐私政策"_s, u"隱私政策"_s, u"Privacy Policy"_s), true));

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(QMargins());
    column->setSpacing(PageLayout::spacingOf(PageLayout::Gap::card, content));
    column->addWidget(grid);
    column->addWidget(legal);
    // Takes up the spare height, so the cards stay at the top of a tall window.
    column->addStretch(1);
    auto* body = PageBody::scrolling(content, AppTheme::of(this).components.wideBodyWidth);
    body->setObjectName(u"us-infoing-page-scroll"_s);
    NavScaffoldOptions o;
    o.title = L10n::text(u"关于我们"_s, u"關於我們"_s, u"About us"_s);
    o.body = body;
    NavScaffold::mount(this, o);
}
