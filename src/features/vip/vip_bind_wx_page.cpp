/*
 * Shows a QR code that a member scans to link WeChat, and lets the user save it to the album. The
 * constructor builds the widgets first and then starts a detached fetch, whose answer fills both
 * the visible code and qrText_, the text the save button uses. Sizes come from the static
 * layoutFor(), which BindContent::arrange() calls both to measure a height and to place the parts,
 * so the two results agree. The request goes through the replaceable httpGet, which
 * resetForTests() restores along with the time-out.
 */
#include "features/vip/vip_bind_wx_page.h"

#include "core/app/deploy_settings.h"
#include "core/l10n/l10n.h"
#include "core/model/j.h"
#include "core/net/api_exception.h"
#include "core/net/plain_get.h"
#include "core/session/session.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/adaptive/window_class.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/theme_manager.h"
#include "core/utils/detached_task.h"
#include "features/vip/vip_qr_album.h"
#include "features/vip/vip_qr_code.h"
#include "features/vip/vip_requests.h"
#include "packages/talvo_ui/primary_action_button.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using PageLayout::Gap;

namespace {

// This page's words for the failures a plain GET tells apart.
QString describe(const PlainGet::Failure& failure)
{
    using Kind = PlainGet::Failure::Kind;
    switch (failure.kind) {
    case Kind::timeout:
        return L10n::text(u"请求超时。"_s, u"請求逾時。"_s, u"Request timed out."_s);
    case Kind::badResponse: {
        // A status of 0 means there is no code to show, so the text ends after the colon; a 404
        // gives "Request failed: 404".
        const QString code = failure.status ? QString::number(failure.status) : QString();
        return L10n::text(u"请求失败: "_s + code, u"請求失敗: "_s + code, u"Request failed: "_s + code);
    }
    case Kind::connection:
        return L10n::text(u"未能连接到服务器。"_s, u"無法連線至伺服器。"_s, u"Could not connect to the server."_s);
    case Kind::other:
        // Leaves the switch for the fallback below, which shows the failure's own message, or a
        // general network text when that is empty.
        break;
    }
    return failure.message.isEmpty() ? L10n::text(u"网络连接失败"_s, u"網路連線失敗"_s, u"Network connection failed"_s)
                                     : failure.message;
}

QCoro::Task<Json> plainGet(QUrl url, JsonMap query)
{
    // With this page's time-out and words.
    QCoro::Task<Json> call = PlainGet::get(std::move(url), std::move(query), VipBindWXPage::timeout, &describe);
    co_return co_await std::move(call);
}

} // namespace

VipBindWXPage::HttpGet VipBindWXPage::httpGet = plainGet;

void VipBindWXPage::resetForTests()
{
    httpGet = plainGet;
    timeout = kTimeout;
}

JsonMap VipBindWXPage::queryOf(const VipInfoModel& member)
{
    return VipRequests::wechatQrcodeQuery(Session::instance().loginModelOrEmpty(), member);
}

VipBindWXPage::VipBindWXPage(VipInfoModel member, QWidget* parent) : AppPage(parent), member_(std::move(member))
{
    setObjectName(u"VipBindWXPage"_s);
    // Has to come before the fetch, because initBarCode() writes to the qr_ widget created here.
    setupContent();
    QPointer<VipBindWXPage> self = this;
    launchDetached([self]() -> QCoro::Task<void> {
        if (!self)
            co_return;
        QCoro::Task<void> fetch = self->initBarCode();
        co_await std::move(fetch);
    });
}

// Works out the inset p, the code's side s and whether the text fits beside it. For the modern
// look in a non-compact window with width 600, p is 24 and s is 320, capped from 552. Side by side
// needs 48 + 320 + 24 + 240 = 632, so 600 stacks the parts and 632 is the first width that can be
// wide.
VipBindWXPage::Layout VipBindWXPage::layoutFor(bool classic, WindowClass windowClass, double width, double windowWidth)
{
    const bool compact = windowClass == WindowClass::compact;
    Layout l;
    l.p = compact ? 16 : 24;
    // Keeps the white square within a very narrow classic page: at width 20 the inset drops to 10
    // and the code to 0, so the square is exactly 20.
    if (classic)
        l.p = std::min(l.p, std::max(0.0, width / 2));
    l.s = std::max(0.0, width - 2 * l.p);
    // Classic compact windows also limit the code by the whole window: with width and windowWidth
    // both 360, s goes from 328 down to 296.
    if (classic && compact)
        l.s = std::min(l.s, std::max(0.0, windowWidth - 64));
    l.s = std::min(l.s, 320.0);
    // The 24 is the gap arrange() leaves between the square and the text, and 240 is the narrowest
    // text column accepted next to it.
    l.wide = windowClass.isWide() && width >= 2 * l.p + l.s + 24 + 240;
    return l;
}

namespace {

// The white square around the code, corners of 16, the inset on every side.
class QrSurface : public QWidget
{
public:
    explicit QrSurface(VipQrCode* qr) : qr_(qr)
    {
        setObjectName(u"vip-bind.qr-surface"_s);
        qr_->setParent(this);
    }
    void place(int p, int s)
    {
        // The code widget is told its side as well as given its geometry, and the surface then
        // fixes its own size around it: p 24 and s 320 make a square of 368.
        qr_->setSide(s);
        qr_->setGeometry(p, p, s, s);
        setFixedSize(s + 2 * p, s + 2 * p);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 16, 16);
        painter.fillPath(path, Qt::white);
    }

private:
    VipQrCode* qr_;
};

// The surface, the description and the save button, side by side or one above the other; in the
// modern look they sit on one card with the inset on every side.
class BindContent : public QWidget
{
public:
    BindContent(QrSurface* surface, QLabel* description, QWidget* save)
        : surface_(surface), description_(description), save_(save)
    {
        setObjectName(u"vip-bind.brand-card"_s);
        for (QWidget* w : {static_cast<QWidget*>(surface_), static_cast<QWidget*>(description_), save_})
            w->setParent(this);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    }
    bool hasHeightForWidth() const override { return true; }
    // The cast is needed because arrange() is not const; with apply false it only computes and
    // moves no child.
    int heightForWidth(int w) const override { return const_cast<BindContent*>(this)->arrange(w, false); }
    QSize sizeHint() const override { return {480, heightForWidth(480)}; }

protected:
    void resizeEvent(QResizeEvent* e) override
    {
        QWidget::resizeEvent(e);
        // Only the children are moved here, never this widget itself, so placing them does not
        // start another resize of it.
        arrange(e->size().width(), true);
    }
    void paintEvent(QPaintEvent*) override
    {
        const AppTheme& t = AppTheme::of(this);
        if (isClassicUi(t))
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
        painter.fillPath(path, t.scheme.surfaceContainerLow);
    }

private:
    // Lays the parts out for a width (or only measures) and returns the height they need.
    int arrange(int width, bool apply)
    {
        // Look, window class and window width are read afresh on each call, so the height for one
        // width can differ after any of them changes.
        const bool classic = isClassicUi(AppTheme::of(this));
        const WindowClass wc = WindowClass::of(this);
        const int windowWidth = window() ? window()->width() : width;
        const int inset = classic ? 0 : (wc == WindowClass::compact ? 16 : 24);
        // layoutFor() gets the width inside the card. A modern, wide card of 720 has inset 24 and
        // W 672, giving side 368, x 416 and a text column of 280.
        const int W = std::max(0, width - 2 * inset);
        const VipBindWXPage::Layout l = VipBindWXPage::layoutFor(classic, wc, W, windowWidth);
        // Truncating to whole pixels rounds down, so fractions cannot push the square past the
        // width it was computed for.
        const int p = int(l.p), s = int(l.s), side = s + 2 * p;
        const int saveH = std::max(48, save_->sizeHint().height());
        int h = 0;
        if (l.wide) {
            const int x = inset + side + 24;
            const int cw = std::max(0, inset + W - x);
            const int dh = description_->heightForWidth(cw);
            if (apply) {
                setProperty("layoutKey", u"vip-bind-wide-layout"_s);
                surface_->place(p, s);
                surface_->move(inset, inset);
                description_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
                description_->setGeometry(x, inset, cw, dh);
                // The button follows the text column up to 320 but has a minimum width, so a
                // column of 280 gives a button of 280.
                save_->setGeometry(x, inset + dh + 24, std::max(classic ? 48 : 120, std::min(cw, 320)), saveH);
            }
            // The taller column decides: a 368 square next to a 24 high text and a 48 high button
            // (24 + 24 + 48 = 96) gives 368, plus both insets.
            h = std::max(side, dh + 24 + saveH);
        } else {
            // The text is measured at full width since it sits below the square. For a modern
            // compact card of 375, W is 343 and the square 343; with a 48 high button the total is
            // 343 + 24 + dh + 24 + 48 + 32, or 471 + dh.
            const int dh = description_->heightForWidth(W);
            // The classic button is as wide as the white square and centred under it, while the
            // modern one spans the card's inner width.
            const int saveW = classic ? std::max(48, side) : W;
            if (apply) {
                setProperty("layoutKey", u"vip-bind-vertical-layout"_s);
                surface_->place(p, s);
                surface_->move(inset + (W - side) / 2, inset);
                description_->setAlignment(Qt::AlignCenter);
                description_->setGeometry(inset, inset + side + 24, W, dh);
                save_->setGeometry(inset + (W - saveW) / 2, inset + side + 24 + dh + 24, saveW, saveH);
            }
            h = side + 24 + dh + 24 + saveH;
        }
        return h + 2 * inset;
    }

    QrSurface* surface_;
    QLabel* description_;
    QWidget* save_;
};

} // namespace

QString VipBindWXPage::layoutKey() const
{
    const QWidget* content = findChild<QWidget*>(u"vip-bind.brand-card"_s);
    // arrange() stores the key only when it applies a layout, so this is empty until the content
    // has had its first resize.
    return content ? content->property("layoutKey").toString() : QString();
}

void VipBindWXPage::setupContent()
{
    const AppTheme& t = AppTheme::of(this);
    const bool classic = isClassicUi(t);
    // Starts without a text; initBarCode() sets it later. The 320 holds only until
    // QrSurface::place() gives the real side.
    qr_ = new VipQrCode(std::nullopt, 320);
    auto* description = new QLabel(L10n::text(u"让会员扫描二维码可以绑定微信"_s, u"讓會員掃描 QR Code 綁定微信"_s,
                                              u"Ask the member to scan this QR code to link WeChat"_s));
    description->setObjectName(u"vip-bind.description"_s);
    description->setWordWrap(true);
    UiText::apply(description, t, t.textTheme.bodyLarge, t.scheme.onSurfaceVariant);
    const QString saveText = L10n::text(u"保存到系统相册"_s, u"儲存到系統相簿"_s, u"Save to album"_s);
    const auto saveCode = [this] {
        // Read at the moment of the press, so a code that arrived after the page was built is the
        // one saved. The copy lets the detached save go on without the page.
        const std::optional<QString> text = qrText_;
        launchDetached([text] { return VipQrAlbum::save(text); });
    };
    QWidget* save = nullptr;
    if (classic) {
        auto* b = new QPushButton(saveText);
        b->setProperty("tessaroFilled", true);
        b->setMinimumSize(48, 48);
        connect(b, &QPushButton::clicked, this, saveCode);
        save = b;
    } else {
        auto* b = new PrimaryActionButton(saveText);
        // The minimum height of 48 matches the floor arrange() uses for the button, and 120
        // matches its least width in the modern wide layout.
        b->setMinimumSize(120, 48);
        b->setOnPressed(saveCode);
        save = b;
    }
    save->setObjectName(u"vip-bind.save"_s);
    auto* content = new BindContent(new QrSurface(qr_), description, save);

    auto* column = new QWidget;
    auto* v = new QVBoxLayout(column);
    v->setContentsMargins(PageLayout::inset(Gap::none, Gap::loose));
    v->addWidget(content);
    // Takes up spare height, so the content stays at the top instead of being stretched.
    v->addStretch(1);

    NavScaffoldOptions o;
    o.title = L10n::text(u"扫码绑定微信会员"_s, u"掃碼綁定微信會員"_s, u"Scan to link a WeChat member"_s);
    if (classic) {
        o.body = PageBody::scrolling(column, AppTheme::of(this).components.bodyWidth);
    } else {
        o.brandHeader = true;
        o.headerHeight = 88;
        o.scrollContent = {new PageBody(column, 960)};
    }
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(new NavScaffold(o, this));
}

QCoro::Task<void> VipBindWXPage::initBarCode()
{
    QPointer<VipBindWXPage> self = this;
    Json answer;
    try {
        // The address and query are built inside the try, so an exception from either is reported
        // the same way as a failed request. member_ is read before the wait, while the page still
        // exists.
        const QUrl url(DeploySettings::require(DeploySettings::kWechatQrCallbackBase)
                       + VipRequests::kWechatBindingPath);
        QCoro::Task<Json> call = httpGet(url, queryOf(member_));
        answer = co_await std::move(call);
    } catch (const std::exception& e) {
        QString text = QString::fromUtf8(e.what());
        // An ApiException carries its own message, which is preferred to what(). The prefix cut
        // off below is 11 characters long, so "Exception: no route" becomes "no route".
        if (const auto* api = dynamic_cast<const ApiException*>(&e))
            text = api->message();
        if (text.startsWith(u"Exception: "_s))
            text = text.mid(11);
        Hud::error(text);
        co_return;
    }
    // The page may have closed during the wait, so its members are touched only after this check
    // and through self.
    if (!self)
        co_return;
    if (std::optional<QString> code = VipRequests::wechatQrFrom(answer)) {
        // Text and widget are set together, so the saved code matches the one on screen; an answer
        // without a code leaves both as they were.
        self->qrText_ = code;
        self->qr_->setText(code);
    }
}
