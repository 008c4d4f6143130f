// The self-registration QR list: the code with its save button, then the membership panel.

#include "features/vip/vip_we_chat_qr_list.h"
#include "core/ui/theme/shape_painter.h"
#include "core/ui/theme/theme_follower.h"

#include "core/l10n/l10n.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/adaptive/section_card.h"
#include "core/ui/adaptive/window_class.h"
#include "core/ui/controls/painted_button.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/svg_picture.h"
#include "core/ui/theme/theme_manager.h"
#include "core/ui/theme/ui_colors.h"
#include "core/utils/detached_task.h"
#include "features/vip/vip_qr_album.h"
#include "features/vip/vip_qr_code.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

using namespace Qt::StringLiterals;
using PageLayout::Gap;
using PageLayout::Inset;

namespace {

bool isDark(const QWidget* w)
{
    return AppTheme::of(w).brightness() == Brightness::dark;
}

// White under the code whatever the theme; in a dark theme it shows as a margin around it.
class QrSurface : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        ShapePainter p(this);
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(rect()), 12, 12);
    }
};

// Each text is held in the order L10n::text() takes its arguments: simplified, traditional,
// English. The pointers refer to literals, so nothing needs freeing.
struct IntroPoint
{
    const char16_t* number;
    const char16_t *title, *titleHant, *titleEn;
    const char16_t *text, *textHant, *textEn;
};

// The order here is the order on the card and in the spoken text. The loop takes its count from
// the array, so a new point needs only a new row.
const IntroPoint kPoints[] = {
    {u"01", u"减轻成本", u"減輕成本", u"Reduce costs", u"节省成本 减轻店铺负担", u"節省成本 減輕店鋪負擔",
     u"Save costs and ease the burden on your shop"},
    {u"02", u"简单方便", u"簡單方便", u"Simple and convenient", u"扫码注册 即为会员", u"掃碼註冊 即成為會員",
     u"Scan to register and become a member"},
    {u"03", u"优化流程", u"優化流程", u"Streamline the process", u"有效提高开卡率 会员数量", u"有效提高開卡率 會員數量",
     u"Increase card sign-ups and membership"},
    {u"04", u"提升体验", u"提升體驗", u"Improve the experience", u"提升用户体验 自主查询消费充值记录",
     u"提升用戶體驗 自主查詢消費充值記錄", u"Let members view their spending and recharge history"},
    {u"05", u"营销助手", u"行銷助手", u"Marketing assistant", u"实时了解商家优惠信息 提高会员复购率",
     u"即時了解商家優惠資訊 提高會員回購率", u"Share promotions in real time and encourage repeat visits"},
};

// A label on a box of the surface colour, nearly opaque, so it reads over the card picture.
class PlateLabel : public QLabel
{
public:
    // The contents margins are the padding between the text and the edge of the plate;
    // paintEvent() adds them back to find the plate's size.
    PlateLabel(const QString& text, Qt::Alignment align) : QLabel(text)
    {
        setAlignment(align);
        setWordWrap(true);
        setContentsMargins(PageLayout::inset(Gap::item, Gap::snug));
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        ShapePainter p(this);
        QColor plate = UiColors::surface(this);
        plate.setAlphaF(0.96);
        p.setBrush(plate);
        // contentsRect() is the area inside the padding, so adding the margins gives the whole
        // label again, and the intersection keeps the plate within the widget.
        p.drawRoundedRect(QRectF(contentsRect().marginsAdded(contentsMargins()).intersected(rect())), 8, 8);
        // QLabel::paintEvent() opens a painter of its own, and a widget can have only one active
        // at a time, so this one ends first. The order also puts the text over the plate.
        p.end();
        QLabel::paintEvent(event);
    }
};

// What the membership gives, over the card picture; read by screen readers as one text.
class Introduction : public ThemeFollower<QWidget>
{
public:
    // Builds the labels once and keeps them by role, so that applyTheme() can restyle them without
    // rebuilding the column. It runs last, when the lists are full.
    Introduction()
    {
        setObjectName(u"vip-wechat-introduction"_s);
        art_.load(u":/assets/images/member-card-base-no-text.svg"_s);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(PageLayout::inset(Gap::section, Gap::loose));
        column->setSpacing(0);
        heading_ =
            new PlateLabel(L10n::text(u"我们的会员卡"_s, u"我們的會員卡"_s, u"Our membership card"_s), Qt::AlignCenter);
        column->addWidget(heading_, 0, Qt::AlignHCenter);
        QStringList spoken{heading_->text()};
        for (int i = 0; i < int(std::size(kPoints)); ++i) {
            const IntroPoint& point = kPoints[i];
            // One stretch before each point and one after the last share the spare height equally:
            // five points make six stretches. The fixed spacing beside them keeps a gap when no
            // height is left.
            column->addStretch(1);
            column->addSpacing(PageLayout::spacingOf(Gap::item));
            // Numbers alternate sides down the card.
            const Qt::Alignment side = i % 2 == 0 ? Qt::AlignLeft : Qt::AlignRight;
            auto* number = new PlateLabel(QString::fromUtf16(point.number), Qt::AlignCenter);
            numbers_ << number;
            column->addWidget(number, 0, side);
            auto* title =
                new PlateLabel(L10n::text(QString::fromUtf16(point.title), QString::fromUtf16(point.titleHant),
                                          QString::fromUtf16(point.titleEn)),
                               Qt::AlignCenter);
            titles_ << title;
            column->addWidget(title, 0, Qt::AlignHCenter);
            column->addSpacing(PageLayout::spacingOf(Gap::item));
            auto* text = new PlateLabel(L10n::text(QString::fromUtf16(point.text), QString::fromUtf16(point.textHant),
                                                   QString::fromUtf16(point.textEn)),
                                        Qt::AlignCenter);
            texts_ << text;
            column->addWidget(text, 0, Qt::AlignHCenter);
            column->addSpacing(PageLayout::spacingOf(Gap::item));
            // Each point becomes one phrase of number, title and text, such as "01 Reduce costs
            // Save costs and ease the burden on your shop". The phrases follow the heading, joined
            // by commas.
            spoken << number->text() + u' ' + title->text() + u' ' + text->text();
        }
        column->addStretch(1);
        setAccessibleName(spoken.join(u", "_s));
        applyTheme();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // If the picture did not load nothing is painted here, and the labels still show on their
        // own plates.
        if (art_.isValid())
            art_.render(&p, QRectF(rect()));
    }

private:
    // Numbers share the heading's primary colour, while titles and texts use the colour meant for
    // content on a surface, which is what their plates are painted with.
    void applyTheme()
    {
        const AppTheme& theme = AppTheme::of(this);
        const TextTheme& t = theme.textTheme;
        UiText::apply(heading_, theme, UiText::withWeight(t.headlineSmall, 600), UiColors::primary(this));
        for (QLabel* l : numbers_)
            UiText::apply(l, theme, UiText::withWeight(t.displaySmall, 600), UiColors::primary(this));
        for (QLabel* l : titles_)
            UiText::apply(l, theme, UiText::withWeight(t.titleLarge, 600), UiColors::onSurface(this));
        for (QLabel* l : texts_)
            UiText::apply(l, theme, t.bodyMedium, UiColors::onSurface(this));
    }

    SvgPicture art_;
    QLabel* heading_ = nullptr;
    QList<QLabel*> numbers_, titles_, texts_;
};

} // namespace

VipWeChatQrList::VipWeChatQrList(std::optional<QString> code, QWidget* parent) : QWidget(parent), code_(std::move(code))
{
    setObjectName(u"vip-wechat-qr-list"_s);
    setupContent();
}

// Worked cases: a light compact window 360 wide with 340 available gives min(340, 296) = 296. A
// dark wide one with 400 available gives 400 - 16 = 384, cut to 320.
int VipWeChatQrList::qrSide(double available, double windowWidth, bool dark, bool compact)
{
    const double inset = dark ? kDarkInset : 0;
    // A width smaller than both margins, such as 10 in a dark theme, would give -6; it becomes 0
    // here.
    double side = std::max(0.0, available - 2 * inset);
    if (compact)
        side = std::min(side, windowWidth - 64);
    // The lower bound is still needed after the compact step, since a window narrower than 64
    // makes that limit negative. The conversion drops any fraction, so the side never exceeds the
    // width worked out.
    return int(std::clamp(side, 0.0, 320.0));
}

// Creates the widgets once and leaves block_ without a layout; the relayout() at the end arranges
// them in it. Later changes of width move these same widgets and do not create new ones.
void VipWeChatQrList::setupContent()
{
    block_ = new QWidget;
    block_->setObjectName(u"vip-wechat-qr-block"_s);
    surface_ = new QrSurface;
    surface_->setObjectName(u"vip-wechat-qr-surface"_s);
    // The code is a child of surface_ with no layout between them, so relayout() has to size and
    // place it by hand. The 200 holds only until that first call.
    qr_ = new VipQrCode(code_, 200, surface_);
    prompt_ = new QLabel(L10n::text(u"微信扫描二维码即可为会员"_s, u"使用微信掃描 QR Code 即可加入會員"_s,
                                    u"Scan this QR code with WeChat to become a member"_s));
    prompt_->setObjectName(u"vip-wechat-qr-prompt"_s);
    prompt_->setWordWrap(true);
    save_ = new PaintedButton(L10n::text(u"保存到系统相册"_s, u"儲存到系統相簿"_s, u"Save to album"_s),
                              PaintedButton::filledLook([](const QWidget* w) { return UiColors::primary(w); }));
    save_->setObjectName(u"vip-wechat-qr-save"_s);
    save_->setMinimumHeight(48);
    connect(save_, &QPushButton::clicked, this, [this] {
        // No guard: a second press saves again with its own notice.
        launchDetached([code = code_]() { return VipQrAlbum::save(code); });
    });

    auto* card = new SectionCard({});
    auto* inner = new QWidget;
    auto* innerLayout = new QVBoxLayout(inner);
    innerLayout->setContentsMargins(PageLayout::marginsOf(Inset::page));
    innerLayout->addWidget(block_);
    card->addChild(inner);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(PageLayout::inset(Gap::none, Gap::section));
    column->setSpacing(0);
    column->addWidget(new PageBody(card, AppTheme::of(this).components.bodyWidth));
    column->addSpacing(PageLayout::spacingOf(Gap::loose));
    column->addWidget(new PageBody(new Introduction, AppTheme::of(this).components.bodyWidth, false));
    column->addSpacing(PageLayout::spacingOf(Gap::section));
    column->addStretch(1);
    applyTheme();
    // laidOutFor_ is still -1 here, which matches neither arrangement, so this call gives the
    // block its first layout.
    relayout();
}

// The save button reads code_ and the picture draws from qr_, so both have to change together or
// the saved image would differ from the one shown.
void VipWeChatQrList::setCode(std::optional<QString> code)
{
    code_ = std::move(code);
    qr_->setText(code_);
}

void VipWeChatQrList::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    relayout();
}

bool VipWeChatQrList::event(QEvent* event)
{
    // A theme change can switch the white margin on or off, which alters the sizes. Resetting
    // laidOutFor_ to -1 also forces the block's layout to be built again with freshly read
    // spacings.
    if (isThemeChange(event)) {
        applyTheme();
        laidOutFor_ = -1;
        relayout();
    }
    return QWidget::event(event);
}

void VipWeChatQrList::applyTheme()
{
    const AppTheme& theme = AppTheme::of(this);
    UiText::apply(prompt_, theme, theme.textTheme.bodyLarge, UiColors::onSurfaceVariant(this));
}

// Works in two stages: the sizes are set on every call, while the layout is replaced only when the
// block switches between row and column. Dragging a window edge therefore does not rebuild the
// layout at each step.
void VipWeChatQrList::relayout()
{
    const WindowClass wc = WindowClass::of(this);
    const bool row = wc.isWide();
    const double windowWidth = window() ? window()->width() : width();
    // The block's width: the card's content, which is the body less its padding and the card's inset.
    const double available = block_->width() > 0 ? block_->width() : windowWidth;
    const bool dark = isDark(this);
    const int inset = dark ? kDarkInset : 0;
    // The row's limit includes both margins because qrSide() takes them off again: in a dark theme
    // min(900, 336) - 16 still gives the full 320.
    const int side =
        qrSide(row ? std::min(available, 320.0 + 2 * inset) : available, windowWidth, dark, wc == WindowClass::compact);
    // The surface is the code plus a margin on each side: for a dark side of 320 it is 336, with
    // the code at 8, 8. In a light theme the two coincide.
    surface_->setFixedSize(side + 2 * inset, side + 2 * inset);
    qr_->setSide(side);
    qr_->move(inset, inset);

    const int key = (row ? 1 : 0);
    if (key == laidOutFor_ && block_->layout())
        return;
    laidOutFor_ = key;
    row_ = row;
    // A widget holds one layout at a time, so the old one has to go before the new one is made.
    // Deleting a layout leaves its widgets alive as children of block_, ready to be added again.
    delete block_->layout();
    if (row) {
        auto* layout = new QHBoxLayout(block_);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(PageLayout::spacingOf(Gap::loose));
        layout->addWidget(surface_, 0, Qt::AlignTop);
        auto* text = new QVBoxLayout;
        text->setSpacing(PageLayout::spacingOf(Gap::section));
        prompt_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        text->addWidget(prompt_);
        text->addWidget(save_);
        // Takes up the height left beside the code, so the prompt and the button stay together at
        // the top.
        text->addStretch(1);
        layout->addLayout(text, 1);
    } else {
        auto* layout = new QVBoxLayout(block_);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(PageLayout::spacingOf(Gap::section));
        prompt_->setAlignment(Qt::AlignCenter);
        // In a column the prompt comes before the code and the button after it; in a row the code
        // comes first.
        layout->addWidget(prompt_);
        layout->addWidget(surface_, 0, Qt::AlignHCenter);
        layout->addWidget(save_);
    }
}
