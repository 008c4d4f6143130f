// The WeChat notification page: the packaged QR code of the official account and its save.
#include "features/notify/wechat_page.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/platform/photo_picker.h"
#include "core/ui/a11y/announcer.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/controls/painted_button.h"
#include "core/ui/dialogs/host_cover.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/color_ops.h"
#include "core/ui/theme/theme_manager.h"
#include "core/ui/theme/theme_palette.h"
#include "core/utils/detached_task.h"

#include <QEvent>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The picture for the screen's density.
QImage qrImageFor(qreal dpr)
{
    // The limits are strict: a ratio of 3 gives 3.0x and 2 gives 2.0x, while exactly 1.5 still
    // takes the plain picture.
    const QString folder = dpr > 2.5 ? u"3.0x/"_s : dpr > 1.5 ? u"2.0x/"_s : QString();
    for (const QString& f : {folder, QString()}) {
        const std::optional<QByteArray> bytes = WechatPage::assetReader()(u"assets/images/"_s + f + u"qrcode.png"_s);
        // A file that is missing and one that cannot be decoded are treated alike: the loop goes
        // on to the plain picture, and after that a null image is returned, which the painter
        // checks for.
        if (bytes) {
            QImage image;
            if (image.loadFromData(*bytes))
                return image;
        }
    }
    return {};
}

// The code on a white rounded square; one image for screen readers.
class QrSquare : public QWidget
{
public:
    QrSquare(bool classic, QWidget* parent) : QWidget(parent), classic_(classic)
    {
        setObjectName(u"wechat.qrcode"_s);
        setAccessibleName(L10n::text(u"公众号二维码"_s, u"公眾號二維碼"_s, u"QR code of the official account"_s));
        // The square handles no clicks itself; mouse events go on to the panel around it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        QPainterPath path;
        // The half-pixel inset keeps the one-pixel outline inside the widget: at a width of 320
        // the path runs from 0.5 to 319.5 and the pen covers 0 to 320.
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
        // A code reads only dark on light, whatever the theme.
        p.fillPath(path, Qt::white);
        if (classic_) {
            const ColorScheme& s = AppTheme::of(this).scheme;
            p.setPen(QPen(ColorOps::orElse(s.outlineVariant, s.outline), 1));
            p.drawPath(path);
        }
        // Loaded at paint time with the current density, so a move to a screen of another density
        // picks the fitting file. Without a picture the white square stays empty.
        const QImage image = qrImageFor(devicePixelRatioF());
        if (image.isNull())
            return;
        // The 12 pixel margin keeps white around the code, which a scanner needs to find its
        // edges. A square of 320 leaves a picture of 296.
        const QRectF box = QRectF(rect()).adjusted(12, 12, -12, -12);
        const double side = std::min(box.width(), box.height());
        p.drawImage(QRectF(box.center().x() - side / 2, box.center().y() - side / 2, side, side), image);
    }

private:
    bool classic_;
};

// The code, the explanation and the save button, side by side or one above the other; in the
// modern look on a card.
class QrPanel : public QWidget
{
public:
    QrPanel(bool classic, QWidget* button, QWidget* parent = nullptr)
        : QWidget(parent), classic_(classic), button_(button)
    {
        setObjectName(classic ? u"wechat.classic-panel"_s : u"wechat.brand-card"_s);
        qr_ = new QrSquare(classic, this);
        text_ = new QLabel(
            L10n::text(
                u"保存二维码后，用微信扫描二维码关注公众号即可设置推送通知。\n会员充值、客户消费、客户预约、店铺支出都能在微信里实时看到，让您不在店铺也能了解店铺运营情况。"_s,
                u"儲存二維碼後，使用微信掃描並關注公眾號，即可設定推送通知。\n會員儲值、顧客消費、顧客預約和店舖支出都會即時顯示在微信中，讓您隨時掌握店舖營運情況。"_s,
                u"After saving the QR code, scan it with WeChat to follow the official account and enable notifications.\nView member recharges, customer purchases, appointments, and shop expenses in WeChat to keep up with your shop from anywhere."_s),
            this);
        text_->setObjectName(u"wechat.instructions"_s);
        text_->setWordWrap(true);
        text_->setTextFormat(Qt::PlainText);
        const AppTheme& t = AppTheme::of(this);
        UiText::apply(text_, t, t.textTheme.bodyMedium, t.scheme.onSurface);
        // The page creates the button and connects its click; from here the panel is its parent,
        // places it and deletes it with itself.
        button_->setParent(this);
        // Draws nothing. Its object name tells which of the two arrangements is in force.
        marker_ = new QWidget(this);
        marker_->setAttribute(Qt::WA_TransparentForMouseEvents);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    bool hasHeightForWidth() const override { return true; }
    // Measuring and placing share arrange(), so the height promised to the layout matches the
    // positions used in resizeEvent. Passing false moves no widget.
    int heightForWidth(int width) const override { return arrange(width, false); }
    QSize sizeHint() const override { return {640, heightForWidth(640)}; }
    QSize minimumSizeHint() const override { return {200, heightForWidth(200)}; }

protected:
    void resizeEvent(QResizeEvent*) override { arrange(width(), true); }
    void paintEvent(QPaintEvent*) override
    {
        if (classic_)
            return;
        const ColorScheme& s = AppTheme::of(this).scheme;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 20, 20);
        p.fillPath(path, ColorOps::orElse(s.surfaceContainerLow, s.surface));
        p.setPen(QPen(withAlpha(ColorOps::orElse(s.outlineVariant, s.outline), 0.6), 1));
        p.drawPath(path);
    }

private:
    // Lays the three parts out for a width (placing them when asked) and gives the height.
    int arrange(int width, bool place) const
    {
        const WindowClass wc = WindowClass::of(this);
        const int gap = 24;
        int side = 0, top = 24, inner = 0;
        if (classic_) {
            // The classic look tests the full width, because its side margin depends on the
            // answer; testing the inner width would be circular. The modern margin depends on the
            // window class alone, so there the inner width can be tested below.
            const bool wide = WechatPage::wideArrangement(wc, width, true);
            side = wide ? 24 : 32;
        } else {
            side = wc == WindowClass::compact ? 16 : 24;
            top = side;
        }
        inner = std::max(0, width - 2 * side);
        const bool wide = WechatPage::wideArrangement(wc, classic_ ? width : inner, classic_);
        const int buttonHeight = std::max(48, button_->sizeHint().height());
        int height = 0;
        if (wide) {
            // Modern example in a wide window, width 720: side 24 and inner 672 give a code of
            // 320, a column starting at 24 + 320 + 24 = 368 and 672 - 320 - 24 = 328 wide, which
            // ends at 696, one margin before the edge.
            const int qr = std::min(320, inner);
            const int columnX = side + qr + gap;
            const int columnW = std::max(0, inner - qr - gap);
            const int textH = text_->heightForWidth(columnW);
            // Classic fills the column. Modern keeps the button's own width, at least 120 but
            // never wider than the column.
            const int buttonW = classic_ ? columnW : std::min(columnW, std::max(120, button_->sizeHint().width()));
            const int columnH = textH + gap + buttonHeight;
            // The taller side decides. With a text height of 100 and a button of 48 the column
            // needs 172, less than the code's 320, so a top of 24 gives 368.
            height = top + std::max(qr, columnH) + top;
            if (place) {
                qr_->setGeometry(side, top, qr, qr);
                text_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
                text_->setGeometry(columnX, top, columnW, textH);
                button_->setGeometry(columnX, top + textH + gap, buttonW, buttonHeight);
            }
        } else {
            // Modern example in a compact window, width 360: side 16 leaves 328, so the code is
            // 320 wide and starts at 16 + 4 = 20. A narrower panel shrinks the code with it.
            const int qr = std::max(0, std::min(320, inner));
            const int textH = text_->heightForWidth(inner);
            height = top + qr + gap + textH + gap + buttonHeight + top;
            if (place) {
                qr_->setGeometry(side + (inner - qr) / 2, top, qr, qr);
                text_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
                text_->setGeometry(side, top + qr + gap, inner, textH);
                button_->setGeometry(side, top + qr + gap + textH + gap, inner, buttonHeight);
            }
        }
        if (place) {
            const QString name = wide ? u"wechat.brand-wide-layout"_s : u"wechat.brand-vertical-layout"_s;
            marker_->setObjectName(name);
            marker_->setGeometry(rect());
            marker_->lower();
        }
        return height;
    }

    // Fixed for the panel's life; a change of look makes the page build a new panel.
    bool classic_;
    QWidget* button_;
    QrSquare* qr_ = nullptr;
    QLabel* text_ = nullptr;
    QWidget* marker_ = nullptr;
};

// The outcome: 150 × 40 in the inverse colours, centred, gone after a moment.
class SaveResult : public HostCover
{
public:
    SaveResult(QWidget* host, const QString& text) : HostCover(host, u"wechat.result"_s)
    {
        label_ = new QLabel(text, this);
        label_->setObjectName(u"wechat.result-text"_s);
        label_->setAlignment(Qt::AlignCenter);
        const AppTheme& t = AppTheme::of(host);
        UiText::apply(label_, t, UiText::withSize(UiText::withWeight(t.textTheme.titleMedium, 600), 20),
                      ColorOps::orElse(t.scheme.onInverseSurface, t.scheme.surface));
        // A resize during the base constructor cannot reach this class's resizeEvent, so the first
        // placing is done by hand.
        place();
        // The cover is already shown: a child added now shows only when told.
        label_->show();
        // The timer is a child of the cover, so if the cover goes earlier the timer goes with it
        // and cannot fire on a deleted object.
        auto* timer = new QTimer(this);
        timer->setObjectName(u"wechat.result-timer"_s);
        timer->setSingleShot(true);
        timer->setInterval(WechatPage::kResultMs);
        connect(timer, &QTimer::timeout, this, &QObject::deleteLater);
        timer->start();
        // The text disappears after kResultMs, so it is also announced to screen readers.
        Announcer::announce(host, text);
    }

protected:
    void resizeEvent(QResizeEvent*) override { place(); }
    void paintEvent(QPaintEvent*) override
    {
        const ColorScheme& s = AppTheme::of(this).scheme;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(label_->geometry()), 10, 10);
        p.fillPath(path, withAlpha(ColorOps::orElse(s.inverseSurface, s.onSurface), 0.9));
    }

private:
    void place() { label_->setGeometry((width() - 150) / 2, (height() - 40) / 2, 150, 40); }
    QLabel* label_ = nullptr;
};

} // namespace

// Returns a reference to one function shared by the whole process: assigning to it replaces the
// loader for all later saves until it is assigned again. albumWriter() and assetReader() work the
// same way.
WechatPage::Loader& WechatPage::qrcodeLoader()
{
    static Loader loader = [] { return loadQrcode(); };
    return loader;
}

WechatPage::AlbumWriter& WechatPage::albumWriter()
{
    static AlbumWriter writer = [](QByteArray bytes, QString name) { return Gallery::saveImage(bytes, name); };
    return writer;
}

// Both painting and saving read through this function. The default looks in the Qt resources, so
// "assets/images/qrcode.png" opens ":/assets/images/qrcode.png".
WechatPage::AssetReader& WechatPage::assetReader()
{
    static AssetReader reader = [](const QString& path) -> std::optional<QByteArray> {
        QFile file(u":/"_s + path);
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        return file.readAll();
    };
    return reader;
}

QCoro::Task<std::optional<QByteArray>> WechatPage::loadQrcode()
{
    // The order is fixed and ignores the screen's density, unlike qrImageFor(): the saved file
    // should be the most detailed one. The bytes are checked for being non-empty but are not
    // decoded.
    for (const QString& folder : {u"3.0x/"_s, u"2.0x/"_s, QString()}) {
        // A missing resolution is no failure: the next one is tried.
        const std::optional<QByteArray> bytes = assetReader()(u"assets/images/"_s + folder + u"qrcode.png"_s);
        if (bytes && !bytes->isEmpty())
            co_return bytes;
    }
    co_return std::nullopt;
}

bool WechatPage::wideArrangement(WindowClass windowClass, double innerWidth, bool classic)
{
    // Both limits are inclusive. innerWidth means the space inside the side margins for the modern
    // look, but the whole panel width for the classic one.
    return windowClass.isWide() && innerWidth >= (classic ? 640 : 584);
}

WechatPage::WechatPage(QWidget* parent) : AppPage(parent)
{
    setObjectName(u"WechatPage"_s);
    // Must exist before setupContent(), which adds the content through layout().
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    setupContent();
}

bool WechatPage::event(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange || isThemeChange(event)) {
        // The rebuild is queued so that the widgets are not replaced while this event is still
        // being delivered. The call is dropped if the page is destroyed first.
        QPointer<WechatPage> self = this;
        QMetaObject::invokeMethod(
            this, [self] { self ? self->setupContent() : void(); }, Qt::QueuedConnection);
    }
    return AppPage::event(event);
}

void WechatPage::setupContent()
{
    const bool classic = isClassicUi(AppTheme::of(this));
    // deleteLater() keeps the old widgets alive until the event loop runs again, so they are taken
    // out of the layout and hidden at once to make room for the new ones.
    if (content_) {
        layout()->removeWidget(content_);
        content_->hide();
        content_->deleteLater();
    }
    const QString saveText = L10n::text(u"保存到系统相册"_s, u"儲存至系統相簿"_s, u"Save to the system photo album"_s);
    QPushButton* button = nullptr;
    if (classic) {
        button = new QPushButton(saveText);
        button->setProperty("tessaroFilled", true);
        button->setMinimumSize(64, 48);
    } else {
        button = new PaintedButton(
            saveText, PaintedButton::filledLook([](const QWidget* w) { return AppTheme::of(w).scheme.primary; }));
        button->setMinimumSize(120, 48);
    }
    button->setObjectName(u"wechat.save"_s);
    button->setCursor(Qt::PointingHandCursor);
    // The detached task does not keep the page alive, so the pointer is checked before save() is
    // started.
    QPointer<WechatPage> self = this;
    connect(button, &QPushButton::clicked, this, [self] {
        launchDetached([self]() -> QCoro::Task<void> {
            if (self)
                co_await self->save();
        });
    });
    auto* panel = new QrPanel(classic, button);
    auto* holder = new QWidget;
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, classic ? 0 : PageLayout::spacingOf(PageLayout::Gap::section, this), 0,
                               PageLayout::spacingOf(PageLayout::Gap::section, this));
    column->addWidget(panel);
    column->addStretch(1);
    NavScaffoldOptions o;
    o.title = L10n::text(u"配置订阅消息"_s, u"設定訂閱通知"_s, u"Set up subscription notifications"_s);
    o.body = PageBody::scrolling(holder, classic ? AppTheme::of(this).components.bodyWidth : 960, !classic);
    if (classic)
        o.backgroundColor = AppTheme::of(this).scheme.surface;
    else
        o.brandHeader = true;
    // Kept so that the next rebuild can remove it. saving_ belongs to the page, so a rebuild
    // during a save does not allow a second one.
    content_ = new NavScaffold(o);
    layout()->addWidget(content_);
}

QCoro::Task<void> WechatPage::save()
{
    if (saving_)
        co_return;
    // Set before the first co_await, so a second click during the save returns at the check above.
    saving_ = true;
    QPointer<WechatPage> self = this;
    // The root navigator carries the outcome even when the page is left meanwhile.
    QPointer<QWidget> overlay = AppNavigator::state();
    if (!overlay)
        overlay = window();
    // The pointer clears itself if the cover is destroyed together with its overlay during the
    // waits; the delete below then gets null and does nothing.
    QPointer<QWidget> busy = overlay
        ? new BusyCover(overlay, u"wechat.saving"_s, [](const QWidget* w) { return AppTheme::of(w).scheme.primary; })
        : nullptr;
    bool saved = false;
    try {
        QCoro::Task<std::optional<QByteArray>> loading = qrcodeLoader()();
        const std::optional<QByteArray> bytes = co_await std::move(loading);
        // Without bytes the album is not touched and saved stays false, which shows the failure
        // text.
        if (bytes) {
            QCoro::Task<bool> writing = albumWriter()(*bytes, u"qrcode"_s);
            saved = co_await std::move(writing);
        }
    } catch (...) {
        // Any failure to read or write is the same failed save to the user.
        saved = false;
    }
    delete busy.data();
    // The page may be gone after the waits, so its member is written only through the guarded
    // pointer. showResult() is static and needs no page.
    if (self)
        self->saving_ = false;
    showResult(overlay,
               saved ? L10n::text(u"保存成功"_s, u"儲存成功"_s, u"Saved successfully"_s)
                     : L10n::text(u"保存失败 "_s, u"儲存失敗 "_s, u"Save failed "_s));
}

void WechatPage::showResult(QWidget* overlay, const QString& text)
{
    if (!overlay)
        return;
    // No pointer is kept: the cover deletes itself when its timer fires.
    new SaveResult(overlay, text);
}
