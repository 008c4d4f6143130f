/*
 * Shows two tiles, one for each demo trade mode, and runs the caller's callback for the one
 * clicked. Each tile carries its mode as a property, and theming and translation read it back to
 * choose the icon and texts, so both can run again without rebuilding the tiles. A click starts
 * tryMode() as a detached task, which disables the tiles, awaits the callback and enables them
 * again if the chooser still exists. The tiles and the scaffold have to be built before the first
 * theming or translation.
 */
#include "features/auth/demo_login.h"

#include "core/ui/adaptive/page_layout.h"
#include "core/utils/detached_task.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/ui_glyphs.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using PageLayout::Gap;
using PageLayout::Inset;

namespace {

struct OptionTexts
{
    QString title, description;
};

// Only the service mode is compared; every other value gets the retail texts.
OptionTexts textsFor(const QString& mode)
{
    if (mode == TryUseView::kServiceMode)
        return {L10n::text(u"服务类型行业"_s, u"服務型行業"_s, u"Service businesses"_s),
                L10n::text(u"管理会员为主,适用于以服务类型的行业使用"_s, u"以會員管理為主，適用於服務型行業。"_s,
                           u"Focus on member management. For service businesses."_s)};
    return {L10n::text(u"零售类型行业"_s, u"零售型行業"_s, u"Retail businesses"_s),
            L10n::text(u"管理商品为主,适用于零售类型的行业使用"_s, u"以商品管理為主，適用於零售型行業。"_s,
                       u"Focus on product management. For retail businesses."_s)};
}

// One choice of the chooser: icon, title and description over a rounded tile that grows with
// its wrapping texts. Not a QPushButton, whose style sheet would clamp it to one button height.
class OptionTile : public QAbstractButton
{
public:
    static constexpr int kMinHeight = 72;

    explicit OptionTile(QWidget* parent) : QAbstractButton(parent)
    {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        // A hard floor: a dialog short of room would otherwise squeeze the tile below it.
        setMinimumHeight(kMinHeight);
        // Hover makes Qt repaint the tile as the pointer enters and leaves, which paintEvent()
        // needs to change its fill.
        setAttribute(Qt::WA_Hover);
        setFocusPolicy(Qt::StrongFocus);
    }
    bool hasHeightForWidth() const override { return true; }
    // The wrapped labels need more height as the tile gets narrower. The layout's answer is used
    // unless it is under the floor: 58 becomes 72, while 96 stays 96.
    int heightForWidth(int w) const override
    {
        return std::max(kMinHeight, layout() ? layout()->totalHeightForWidth(w) : kMinHeight);
    }
    // Measures the height at no less than 320, so that a narrow width hint does not wrap the texts
    // into a very tall tile. Without a layout the result is 320 by 72.
    QSize sizeHint() const override
    {
        const int w = layout() ? layout()->sizeHint().width() : 320;
        return QSize(w, heightForWidth(std::max(w, 320)));
    }
    QSize minimumSizeHint() const override { return QSize(160, kMinHeight); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppTheme& t = AppTheme::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // A disabled tile stays unlit even under the pointer, so it does not look clickable while
        // a choice is running.
        const bool lit = isEnabled() && (underMouse() || isDown());
        p.setPen(hasFocus() ? QPen(t.scheme.primary, 2) : Qt::NoPen);
        p.setBrush(lit ? t.scheme.surfaceContainer : t.scheme.surfaceContainerLow);
        // The focus pen is 2 wide and centred on the outline, so half of it falls outside the
        // rectangle. Pulling each side in by 1 keeps the ring from being clipped at the widget's
        // edge.
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 12, 12);
    }
};

} // namespace

TryUseView::TryUseView(OnTry onTry, QWidget* parent) : ThemeFollower(parent), onTry_(std::move(onTry))
{
    setObjectName(u"TryUseView"_s);
    // This comes first because applyTheme() walks options_ and retranslate() also uses scaffold_;
    // both are filled here.
    setupContent();
    applyTheme();
    retranslate();
}

void TryUseView::setupContent()
{
    auto* options = new QWidget;
    auto* column = new QVBoxLayout(options);
    column->setContentsMargins(PageLayout::inset(Gap::none, Gap::item, Gap::none, Gap::loose));
    column->setSpacing(PageLayout::spacingOf(Gap::card));
    column->addWidget(option(kServiceMode));
    column->addWidget(option(kRetailMode));
    column->addStretch(1);
    // The bar's close button cancels, as the chooser is always shown as a dialog.
    NavScaffoldOptions o;
    o.body = new PageBody(options);
    o.leading = new NavCloseButton;
    scaffold_ = new NavScaffold(o);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scaffold_);
}

QSize TryUseView::sizeHint() const
{
    // The wrapped texts decide the height at the width the dialog gives.
    return QSize(460, heightForWidth(460));
}

// Builds a tile and appends it to options_, the list that theming, translation and disabling go
// through. It is created under the chooser, and adding it to the column's layout then moves it
// under that layout's widget.
QAbstractButton* TryUseView::option(const QString& mode)
{
    auto* card = new OptionTile(this);
    card->setObjectName(u"TryUseView.option"_s + mode);
    // applyTheme() and retranslate() read this property to tell the tiles apart, and they find the
    // labels by the object names set below. A renamed label must be renamed there too, as the
    // lookups are used without a null check.
    card->setProperty("tradeMode", mode);
    card->setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(PageLayout::marginsOf(Inset::card));
    row->setSpacing(PageLayout::spacingOf(Gap::section));
    auto* icon = new QLabel(card);
    icon->setObjectName(u"optionIcon"_s);
    icon->setFixedSize(28, 28);
    row->addWidget(icon, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(PageLayout::spacingOf(Gap::hair));
    auto* title = new QLabel(card);
    title->setObjectName(u"optionTitle"_s);
    title->setWordWrap(true);
    auto* description = new QLabel(card);
    description->setObjectName(u"optionDescription"_s);
    description->setWordWrap(true);
    description->setProperty("tessaroText", u"hint"_s);
    texts->addWidget(title);
    texts->addWidget(description);
    row->addLayout(texts, 1);
    auto* chevron = new QLabel(card);
    chevron->setObjectName(u"optionChevron"_s);
    chevron->setFixedSize(20, 20);
    row->addWidget(chevron, 0, Qt::AlignVCenter);
    // The labels cover much of the tile; letting the mouse through them sends presses to the
    // button underneath.
    for (QLabel* l : {icon, title, description, chevron})
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The mode is captured by value and copied again into tryMode()'s frame, so the task does not
    // depend on the reference passed to option().
    connect(card, &QAbstractButton::clicked, this,
            [this, mode] { launchDetached([this, mode] { return tryMode(mode); }); });
    options_ << card;
    return card;
}

void TryUseView::applyTheme()
{
    const AppTheme& t = AppTheme::of(this);
    for (QAbstractButton* o : options_) {
        const bool service = o->property("tradeMode").toString() == kServiceMode;
        o->findChild<QLabel*>(u"optionIcon"_s)
            ->setPixmap(UiGlyphs::pixmap(service ? Glyph::spa : Glyph::shop, t.scheme.primary, 28));
        o->findChild<QLabel*>(u"optionChevron"_s)
            ->setPixmap(UiGlyphs::pixmap(Glyph::chevronRight, t.scheme.onSurfaceVariant, 20));
        o->findChild<QLabel*>(u"optionTitle"_s)->setFont(UiText::font(t, t.textTheme.titleMedium));
        o->findChild<QLabel*>(u"optionDescription"_s)->setFont(UiText::font(t, t.textTheme.bodyMedium));
        o->update();
    }
}

void TryUseView::setBusy(bool busy)
{
    busy_ = busy;
    for (QAbstractButton* o : options_)
        o->setEnabled(!busy);
}

QCoro::Task<void> TryUseView::tryMode(QString tradeMode)
{
    // Tiles are disabled while busy, but tryMode() is public and can be called directly, so the
    // flag is checked as well.
    if (busy_)
        co_return;
    // The callback gets the chooser in order to close it, so the widget may be gone when the await
    // ends. The guarded pointer turns null in that case, and the state is then left alone.
    QPointer<TryUseView> self = this;
    setBusy(true);
    try {
        co_await onTry_(this, tradeMode);
    } catch (...) {
        // The tiles come back before the exception is passed on, so the user can choose again
        // while the caller still learns of the failure.
        if (self)
            self->setBusy(false);
        throw;
    }
    if (self)
        setBusy(false);
}

void TryUseView::retranslate()
{
    scaffold_->setTitle(L10n::text(u"选择体验行业"_s, u"選擇體驗行業"_s, u"Choose a demo industry"_s));
    for (QAbstractButton* o : options_) {
        const OptionTexts texts = textsFor(o->property("tradeMode").toString());
        o->findChild<QLabel*>(u"optionTitle"_s)->setText(texts.title);
        o->findChild<QLabel*>(u"optionDescription"_s)->setText(texts.description);
        // The button has no text of its own, only child labels, so a screen reader needs the title
        // and description set on it directly.
        o->setAccessibleName(texts.title);
        o->setAccessibleDescription(texts.description);
    }
}

void TryUseView::changeEvent(QEvent* event)
{
    // Qt sends this event when the language changes; the texts are rewritten in place and the
    // tiles keep their state.
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QFrame::changeEvent(event);
}
