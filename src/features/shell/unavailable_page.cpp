/*
 * Builds a page whose whole content is an hourglass over a centred sentence, set in a navigation
 * scaffold. The constructor lays it out once through setupContent, which finishes with retranslate
 * and applyTheme, so the same two methods serve the first showing and later changes. The title is
 * kept as a function rather than a string, and a language change calls it again.
 */
#include "features/shell/unavailable_page.h"

#include "core/l10n/s.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/ui/theme/app_theme.h"
#include "shared/nav/shell_icons.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

using PageLayout::Gap;

UnavailablePage::UnavailablePage(QString routeName, Title title, bool withBack, QWidget* parent)
    : ThemeFollower(parent), PageLifecycle(this), routeName_(std::move(routeName)), title_(std::move(title))
{
    setupContent(withBack);
}

void UnavailablePage::setupContent(bool withBack)
{
    auto* notice = new QWidget;
    auto* column = new QVBoxLayout(notice);
    column->setContentsMargins(0, 0, 0, 0);
    // With the stretch of 2 at the end, this places the notice above the middle: of 300 spare
    // pixels, 100 go above it and 200 below.
    column->addStretch(1);
    art_ = new ShellIconView(ShellIcon::hourglass, 72, notice);
    column->addWidget(art_, 0, Qt::AlignHCenter);
    column->addSpacing(PageLayout::spacingOf(Gap::section));
    note_ = new QLabel(notice);
    note_->setObjectName(QStringLiteral("unavailable-note"));
    note_->setProperty("tessaroText", QStringLiteral("hint"));
    note_->setAlignment(Qt::AlignCenter);
    note_->setWordWrap(true);
    column->addWidget(note_);
    column->addStretch(2);

    NavScaffoldOptions frame;
    frame.title = title_ ? title_(S::of(this)) : QString();
    frame.body = new PageBody(notice);
    frame.showBack = withBack;
    scaffold_ = new NavScaffold(frame);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scaffold_);
    // Has to come after the scaffold, note and icon are made: retranslate and applyTheme use those
    // pointers without checking them.
    retranslate();
    applyTheme();
}

QString UnavailablePage::noticeText(const S& s)
{
    return s.pick(QStringLiteral("此功能尚未推出，将在后续版本中提供。"),
                  QStringLiteral("此功能尚未推出，將在後續版本中提供。"),
                  QStringLiteral("This function is not available yet. It comes in a later version."));
}

void UnavailablePage::retranslate()
{
    const S& s = S::of(this);
    // A scaffold without a bar, or a bar without a title label, is skipped; an empty title
    // function gives an empty title.
    if (QLabel* title = scaffold_->bar() ? scaffold_->bar()->titleLabel() : nullptr)
        title->setText(title_ ? title_(s) : QString());
    note_->setText(noticeText(s));
}

void UnavailablePage::applyTheme()
{
    const ColorScheme& c = AppTheme::of(this).scheme;
    art_->set(ShellIcon::hourglass, false, c.onSurfaceVariant.isValid() ? c.onSurfaceVariant : c.onSurface);
}

void UnavailablePage::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    AppPage::changeEvent(event);
}
