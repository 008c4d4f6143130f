#include "features/shell/unavailable_page.h"

#include "core/app/app_navigator.h"
#include "core/l10n/s.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/theme_manager.h"
#include "features/shell/shell_icons.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

UnavailablePage::UnavailablePage(QString routeName, Title title, bool withBack, QWidget* parent)
    : AppPage(parent), PageLifecycle(this), routeName_(std::move(routeName)), title_(std::move(title))
{
    setObjectName(QStringLiteral("tessaroPage"));
    setAttribute(Qt::WA_StyledBackground);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 8, 16, 16);
    if (withBack) {
        auto* bar = new QHBoxLayout;
        back_ = new QToolButton(this);
        back_->setObjectName(QStringLiteral("unavailable-back"));
        back_->setArrowType(Qt::LeftArrow);
        back_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        back_->setAutoRaise(true);
        connect(back_, &QToolButton::clicked, this, [this] { AppNavigator::pop(this); });
        bar->addWidget(back_);
        bar->addStretch(1);
        column->addLayout(bar);
    }
    column->addStretch(1);
    art_ = new ShellIconView(ShellIcon::hourglass, 72, this);
    column->addWidget(art_, 0, Qt::AlignHCenter);
    column->addSpacing(16);
    heading_ = new QLabel(this);
    heading_->setObjectName(QStringLiteral("unavailable-title"));
    heading_->setProperty("tessaroText", QStringLiteral("title"));
    heading_->setAlignment(Qt::AlignCenter);
    heading_->setWordWrap(true);
    column->addWidget(heading_);
    column->addSpacing(8);
    note_ = new QLabel(this);
    note_->setObjectName(QStringLiteral("unavailable-note"));
    note_->setProperty("tessaroText", QStringLiteral("hint"));
    note_->setAlignment(Qt::AlignCenter);
    note_->setWordWrap(true);
    column->addWidget(note_);
    column->addStretch(2);
    connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, [this] { retranslate(); });
    retranslate();
}

QString UnavailablePage::noticeText(const S& s)
{
    return s.pick(QStringLiteral("此功能尚未推出，将在后续版本中提供。"), QStringLiteral("此功能尚未推出，將在後續版本中提供。"),
                  QStringLiteral("This function is not available yet. It comes in a later version."));
}

void UnavailablePage::retranslate()
{
    const S& s = S::of(this);
    heading_->setText(title_ ? title_(s) : QString());
    note_->setText(noticeText(s));
    const ColorScheme& c = AppTheme::of(this).scheme;
    art_->set(ShellIcon::hourglass, false, c.onSurfaceVariant.isValid() ? c.onSurfaceVariant : c.onSurface);
    if (back_)
        back_->setText(s.pick(QStringLiteral("返回"), QStringLiteral("返回"), QStringLiteral("Back")));
}

void UnavailablePage::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    AppPage::changeEvent(event);
}
