/*
 * Opens the help address in the external browser as soon as the page is created and shows a card
 * that tells how it went. The constructor builds a first frame and then calls openInBrowser(),
 * which records the outcome in unavailable_ and has setupContent() build the frame anew. The
 * card's button goes through openInBrowser() again, so each attempt ends with a fresh frame that
 * matches its result.
 */
#include "features/me/help_page.h"

#include "core/app/deploy_settings.h"
#include "core/l10n/l10n.h"
#include "core/platform/external_launch_guard.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/adaptive/section_card.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/ui_style_probe.h"
#include "features/me/me_settings.h"
#include "packages/talvo_ui/primary_action_button.h"

#include <QDebug>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <exception>

using namespace Qt::StringLiterals;

namespace {

// Limits the card itself and, in the classic style, also the width of the scrolling body.
constexpr int kCardWidth = 560;
constexpr int kIcon = 48;

// A globe (no web view here) or a box with an arrow leaving its corner (opened outside), drawn on
// a 24-unit grid.
QPixmap browserIcon(bool globe, const QColor& colour, int size, qreal dpr)
{
    // The pixmap is sized in device pixels: 48 at a ratio of 2 gives 96 by 96. Setting the ratio
    // on it lets the painter go on working in the logical 48.
    QPixmap pm(QSize(size, size) * dpr);
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // Maps the 24-unit grid onto the size asked for, pen included: at 48 the factor is 2 and the
    // 1.6 pen draws 3.2 wide.
    p.scale(size / 24.0, size / 24.0);
    p.setPen(QPen(colour, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    if (globe) {
        // The radius of 8.5 around 12 reaches from 3.5 to 20.5, the same ends as the middle line.
        // The two shorter lines stop at 5 and 19, just inside the circle at their height.
        p.drawEllipse(QPointF(12, 12), 8.5, 8.5);
        p.drawEllipse(QPointF(12, 12), 3.5, 8.5);
        p.drawLine(QPointF(3.5, 12), QPointF(20.5, 12));
        p.drawLine(QPointF(5, 7.5), QPointF(19, 7.5));
        p.drawLine(QPointF(5, 16.5), QPointF(19, 16.5));
    } else {
        // The outline is left open between (11, 4.5) and (19.5, 13), which frees the top right
        // corner for the arrow.
        p.drawPolyline(QPolygonF(
            {QPointF(11, 4.5), QPointF(4.5, 4.5), QPointF(4.5, 19.5), QPointF(19.5, 19.5), QPointF(19.5, 13)}));
        p.drawLine(QPointF(11, 13), QPointF(19.5, 4.5));
        p.drawPolyline(QPolygonF({QPointF(14, 4.5), QPointF(19.5, 4.5), QPointF(19.5, 10)}));
    }
    return pm;
}

} // namespace

HelpPage::HelpPage(QWidget* parent) : AppPage(parent)
{
    setObjectName(u"HelpPage"_s);
    // Has to be installed first, because setupContent() adds its frame to this layout.
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(QMargins());
    box->setSpacing(0);
    // A desktop has no in-app web view: the help always opens in the browser, at once.
    externalBrowser_ = true;
    setupContent();
    openInBrowser();
}

// Also run by the button on the card, so it must work any number of times on a living page.
void HelpPage::openInBrowser()
{
    bool opened = false;
    try {
        const QString address = DeploySettings::value(MeSettings::kHelpPageUrl);
        // An empty address ends the test early and no launch is tried; it counts as a failure just
        // like a refused launch.
        opened = !address.isEmpty() && ExternalLaunchGuard::launchWithoutPrompt(address);
    } catch (const std::exception& e) {
        qDebug().noquote() << u"HelpPage external browser launch failed: "_s + QString::fromUtf8(e.what());
        opened = false;
    }
    unavailable_ = !opened;
    // The icon, the heading and the extra text all depend on unavailable_, so the whole frame is
    // built again instead of being patched.
    setupContent();
}

void HelpPage::setupContent()
{
    // The rebuild can start from the button inside this very frame, so deleting it on the spot
    // would destroy the button while its handler is still running. Hiding takes the old frame out
    // of view at once, and deleteLater() frees it afterwards.
    if (frame_) {
        frame_->hide();
        frame_->deleteLater();
    }
    // The constructor sets externalBrowser_ before the first build, so in practice the style probe
    // decides. The result picks the icon's colour here and the header further down.
    const bool modern = externalBrowser_ && !UiStyleProbe::isClassic(this);
    const AppTheme& t = AppTheme::of(this);

    auto* card = new SectionCard({});
    card->setObjectName(u"help-browser-card"_s);
    card->setMaximumWidth(kCardWidth);
    auto* inner = new QWidget;
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(PageLayout::marginsOf(PageLayout::Inset::card, inner));
    column->setSpacing(PageLayout::spacingOf(PageLayout::Gap::item, inner));
    auto* icon = new QLabel;
    icon->setObjectName(u"help-browser-icon"_s);
    icon->setAlignment(Qt::AlignCenter);
    icon->setPixmap(
        browserIcon(unavailable_, modern ? t.scheme.onPrimaryContainer : t.scheme.primary, kIcon, devicePixelRatioF()));
    // Names the drawn picture in a readable property, since the pixmap itself does not tell which
    // one it is; keep it in step with the flag passed to browserIcon().
    icon->setProperty("glyph", unavailable_ ? u"globe"_s : u"openInBrowser"_s);
    column->addWidget(icon, 0, Qt::AlignHCenter);
    auto* heading =
        new QLabel(unavailable_ ? L10n::text(u"当前环境无法显示网页内容"_s, u"目前環境無法顯示網頁內容"_s,
                                             u"Web content is unavailable here"_s)
                                : L10n::text(u"已在浏览器中打开"_s, u"已在瀏覽器中開啟"_s, u"Opened in browser"_s));
    heading->setObjectName(u"help-browser-heading"_s);
    heading->setAlignment(Qt::AlignCenter);
    heading->setWordWrap(true);
    UiText::apply(heading, t, UiText::withWeight(t.textTheme.titleMedium, 700), t.scheme.onSurface);
    column->addWidget(heading);
    if (unavailable_) {
        auto* text = new QLabel(L10n::text(u"此平台尚未提供应用内网页显示。"_s, u"此平台尚未提供應用程式內網頁顯示。"_s,
                                           u"An in-app web view is not available on this platform."_s));
        text->setObjectName(u"help-browser-text"_s);
        text->setAlignment(Qt::AlignCenter);
        text->setWordWrap(true);
        UiText::apply(text, t, t.textTheme.bodyMedium, t.scheme.onSurfaceVariant);
        column->addWidget(text);
    }
    // Uses the arrow picture whatever the last outcome was, because pressing it tries the browser
    // again.
    auto* again = new PrimaryActionButton(QIcon(browserIcon(false, t.scheme.onPrimary, 20, devicePixelRatioF())),
                                          L10n::text(u"重新打开"_s, u"重新開啟"_s, u"Open again"_s));
    again->setObjectName(u"help-open-again"_s);
    again->setOnPressed([this] { openInBrowser(); });
    column->addWidget(again, 0, Qt::AlignHCenter);
    card->addChild(inner);

    auto* holder = new QWidget;
    auto* centred = new QVBoxLayout(holder);
    centred->setContentsMargins(QMargins());
    // Equal stretches above and below hold the card in the vertical middle.
    centred->addStretch(1);
    centred->addWidget(card, 0, Qt::AlignHCenter);
    centred->addStretch(1);

    NavScaffoldOptions o;
    o.title = L10n::text(u"帮助说明"_s, u"幫助說明"_s, u"Help"_s);
    if (modern) {
        o.brandHeader = true;
        o.subtitle = L10n::text(u"专业服务 · 始终在您身边"_s, u"專業服務 · 始終在您身邊"_s,
                                u"Professional support by your side"_s);
        o.artwork = u"assets/support_ambient.png"_s;
        o.headerHeight = 224;
        o.body = holder;
    } else {
        auto* body = PageBody::scrolling(holder, kCardWidth);
        // Lets the scroll area stretch the holder to the viewport; at its own size the stretches
        // around the card would have no spare height to share.
        body->setWidgetResizable(true);
        o.body = body;
    }
    frame_ = new NavScaffold(o);
    // The cast relies on the constructor having installed a QVBoxLayout. Adding the frame also
    // makes it a child of the page, which then owns it.
    static_cast<QVBoxLayout*>(layout())->addWidget(frame_);
}
