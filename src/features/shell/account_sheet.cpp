#include "features/shell/account_sheet.h"

#include "core/l10n/s.h"
#include "core/session/session.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/form_rows.h"
#include "core/ui/nav_scaffold.h"
#include "features/shell/account_actions.h"
#include "features/shell/rail_account_footer.h"
#include "features/shell/retire_widget.h"

#include <QEvent>
#include <QPointer>
#include <QVBoxLayout>

AccountSheet::AccountSheet(QWidget* parent) : AppPage(parent)
{
    setObjectName(QStringLiteral("AccountSheet"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    setupContent();
    connect(&Session::instance(), &Session::changed, this, &AccountSheet::setupContent);
}

void AccountSheet::setupContent()
{
    retireWidget(content_);
    const S& s = S::of(this);
    const RailAccount account = RailAccount::from(Session::instance().loginModelOrEmpty());
    QPointer<AccountSheet> self = this;
    const auto row = [](FormSelectRow* r, const QString& name) {
        r->setObjectName(name);
        return r;
    };
    const auto preferences = [self](bool appearance) {
        return [self, appearance] {
            if (self)
                [[maybe_unused]] auto shown = AccountActions::showPreferences(self, appearance);
        };
    };

    QList<QWidget*> who;
    const std::pair<QString, QString> facts[] = {
        {s.pick(QStringLiteral("用户"), QStringLiteral("用戶"), QStringLiteral("User")), account.name},
        {s.pick(QStringLiteral("公司"), QStringLiteral("公司"), QStringLiteral("Company")), account.company},
        {s.pick(QStringLiteral("门店"), QStringLiteral("門店"), QStringLiteral("Shop")), account.shop},
    };
    for (const auto& [label, value] : facts)
        if (!value.isEmpty())
            who.append(new FormTextRow(label, value));

    auto* column = new QWidget;
    auto* rows = new QVBoxLayout(column);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    if (!who.isEmpty())
        rows->addWidget(new FormSection(who, true));
    rows->addWidget(new FormSection({
        row(new FormSelectRow(AccountActions::preferencesTitle(true), QString(), {.onTap = preferences(true)}),
            QStringLiteral("account-sheet-theme")),
        row(new FormSelectRow(AccountActions::preferencesTitle(false), QString(), {.onTap = preferences(false)}),
            QStringLiteral("account-sheet-language")),
    }));
    rows->addWidget(new FormSection({row(new FormSelectRow(AccountActions::logoutLabel(), QString(),
                                                           {.onTap = [self] {
                                                                if (self)
                                                                    [[maybe_unused]] auto asked = AccountActions::logout(self);
                                                            },
                                                            .arrow = false}),
                                         QStringLiteral("account-sheet-logout"))}));
    rows->addStretch(1);

    content_ = new NavScaffold({.title = s.pick(QStringLiteral("我的"), QStringLiteral("我的"), QStringLiteral("Me")),
                                .body = new PageBody(column)});
    layout()->addWidget(content_);
}

void AccountSheet::changeEvent(QEvent* event)
{
    // The language popup opens over this sheet; its choice shows here at once.
    if (event->type() == QEvent::LanguageChange && content_)
        setupContent();
    AppPage::changeEvent(event);
}
