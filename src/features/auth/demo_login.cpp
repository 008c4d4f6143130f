#include "features/auth/demo_login.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/ui_colors.h"
#include "features/auth/login_icons.h"
#include "packages/talvo_ui/app_fonts.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

struct OptionTexts
{
    QString title, description;
};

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

} // namespace

TryUseView::TryUseView(OnTry onTry, QWidget* parent) : QFrame(parent), onTry_(std::move(onTry))
{
    setObjectName(u"TryUseView"_s);
    const AppTheme& t = AppTheme::of(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(0);
    title_ = new QLabel(this);
    title_->setObjectName(u"TryUseView.title"_s);
    title_->setWordWrap(true);
    title_->setFont(AppFonts::font(t.fontFamily, t.textTheme.titleLarge.size, t.textTheme.titleLarge.weight));
    column->addWidget(title_);
    column->addSpacing(16);
    column->addWidget(option(kServiceMode));
    column->addSpacing(12);
    column->addWidget(option(kRetailMode));
    column->addSpacing(12);
    cancel_ = new QPushButton(this);
    cancel_->setObjectName(u"TryUseView.cancel"_s);
    cancel_->setFlat(true);
    cancel_->setMinimumSize(48, 48);
    connect(cancel_, &QPushButton::clicked, this, [this] { AppNavigator::pop(this); });
    column->addWidget(cancel_, 0, Qt::AlignRight);
    retranslate();
}

QSize TryUseView::sizeHint() const
{
    return QSize(460, QFrame::sizeHint().height());
}

QPushButton* TryUseView::option(const QString& mode)
{
    const AppTheme& t = AppTheme::of(this);
    auto* card = new QPushButton(this);
    card->setObjectName(u"TryUseView.option"_s + mode);
    card->setProperty("tradeMode", mode);
    card->setMinimumHeight(72);
    card->setCursor(Qt::PointingHandCursor);
    card->setStyleSheet(u"QPushButton#%1 { background: %2; border: none; border-radius: 12px; text-align: left; }"
                        "QPushButton#%1:hover { background: %3; }"_s.arg(card->objectName().replace(u'.', u"\\."_s),
                                                                         UiColors::css(t.scheme.surfaceContainerLow),
                                                                         UiColors::css(t.scheme.surfaceContainer)));
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(16);
    auto* icon = new QLabel(card);
    icon->setPixmap(LoginIcons::icon(mode == kServiceMode ? LoginIcons::Glyph::spa : LoginIcons::Glyph::shop,
                                     t.scheme.primary, 28)
                        .pixmap(28, 28));
    row->addWidget(icon, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* title = new QLabel(card);
    title->setObjectName(u"optionTitle"_s);
    title->setWordWrap(true);
    title->setFont(AppFonts::font(t.fontFamily, t.textTheme.titleMedium.size, t.textTheme.titleMedium.weight));
    auto* description = new QLabel(card);
    description->setObjectName(u"optionDescription"_s);
    description->setWordWrap(true);
    description->setStyleSheet(u"color: %1;"_s.arg(UiColors::css(t.scheme.onSurfaceVariant)));
    texts->addWidget(title);
    texts->addWidget(description);
    row->addLayout(texts, 1);
    auto* chevron = new QLabel(card);
    chevron->setPixmap(LoginIcons::icon(LoginIcons::Glyph::chevron, t.scheme.onSurfaceVariant, 20).pixmap(20, 20));
    row->addWidget(chevron, 0, Qt::AlignVCenter);
    for (QLabel* l : {icon, title, description, chevron})
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(card, &QPushButton::clicked, this, [this, mode] { tryMode(mode); });
    options_ << card;
    return card;
}

void TryUseView::setBusy(bool busy)
{
    busy_ = busy;
    for (QPushButton* o : options_)
        o->setEnabled(!busy);
}

QCoro::Task<void> TryUseView::tryMode(QString tradeMode)
{
    if (busy_)
        co_return;
    QPointer<TryUseView> self = this;
    setBusy(true);
    try {
        co_await onTry_(this, tradeMode);
    } catch (...) {
        if (self)
            self->setBusy(false);
        throw;
    }
    if (self)
        setBusy(false);
}

void TryUseView::retranslate()
{
    title_->setText(L10n::text(u"选择体验行业"_s, u"選擇體驗行業"_s, u"Choose a demo industry"_s));
    for (QPushButton* o : options_) {
        const OptionTexts texts = textsFor(o->property("tradeMode").toString());
        o->findChild<QLabel*>(u"optionTitle"_s)->setText(texts.title);
        o->findChild<QLabel*>(u"optionDescription"_s)->setText(texts.description);
        o->setAccessibleName(texts.title);
        o->setAccessibleDescription(texts.description);
    }
    cancel_->setText(L10n::text(u"取消"_s, u"取消"_s, u"Cancel"_s));
}

void TryUseView::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QFrame::changeEvent(event);
}
