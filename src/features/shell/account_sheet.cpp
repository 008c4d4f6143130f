/*
 * Shows who is signed in, with rows for the preferences and for signing out, inside one scaffold
 * that is replaced as a whole. setupContent reads the session and the language afresh each time;
 * it runs at construction, when the session changes and when the language changes. No row is
 * updated in place, so whatever the sheet shows has to be derived there. Taps start the account
 * actions as detached tasks.
 */
#include "features/shell/account_sheet.h"

#include "core/l10n/s.h"
#include "core/session/session.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/form/form_rows.h"
#include "core/ui/nav_scaffold.h"
#include "core/ui/retire_widget.h"
#include "core/utils/detached_task.h"
#include "features/shell/account_actions.h"
#include "features/shell/rail_account_footer.h"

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
    // The old scaffold goes before the new one is stored, so content_ names the current one and
    // the layout does not gather a second.
    retireWidget(content_);
    const S& s = S::of(this);
    const RailAccount account = RailAccount::from(Session::instance().loginModelOrEmpty());
    // Taps run long after this method has returned, so the closures hold a guarded pointer and
    // test it before they start a task with the sheet as context.
    QPointer<AccountSheet> self = this;
    // A row that runs one of the account actions.
    const auto action = [](const QString& name, const QString& label, bool arrow, std::function<void()> onTap) {
        FormSelectRow::Options options;
        options.onTap = std::move(onTap);
        options.arrow = arrow;
        auto* r = new FormSelectRow(label, QString(), options);
        r->setObjectName(name);
        return static_cast<QWidget*>(r);
    };
    // Returns a tap handler bound to one popup: true opens the look, false the language.
    const auto preferences = [self](bool appearance) {
        return [self, appearance] {
            if (self)
                launchDetached([self, appearance] { return AccountActions::showPreferences(self, appearance); });
        };
    };
    const auto logout = [self] {
        if (self)
            launchDetached([self] { return AccountActions::logout(self); });
    };

    QList<QWidget*> who;
    const std::pair<QString, QString> facts[] = {
        {s.pick(QStringLiteral("用户"), QStringLiteral("用戶"), QStringLiteral("User")), account.name},
        {s.pick(QStringLiteral("公司"), QStringLiteral("公司"), QStringLiteral("Company")), account.company},
        {s.pick(QStringLiteral("门店"), QStringLiteral("門店"), QStringLiteral("Shop")), account.shop},
    };
    // An empty fact gets no row: with a name and a company but no shop, the section has two rows.
    // With all three empty, the section itself is left out below.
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
        action(QStringLiteral("account-sheet-theme"), AccountActions::preferencesTitle(true), true, preferences(true)),
        action(QStringLiteral("account-sheet-language"), AccountActions::preferencesTitle(false), true,
               preferences(false)),
    }));
    rows->addWidget(new FormSection(
        {action(QStringLiteral("account-sheet-logout"), AccountActions::logoutLabel(), false, logout)}));
    // The stretch takes the spare height, so the sections stay together at the top.
    rows->addStretch(1);

    NavScaffoldOptions frame;
    frame.title = s.pick(QStringLiteral("我的"), QStringLiteral("我的"), QStringLiteral("Me"));
    frame.body = new PageBody(column);
    content_ = new NavScaffold(frame);
    layout()->addWidget(content_);
}

// content_ is null until the first setupContent has finished, so a language event before that
// builds nothing. The base class receives the event in either case.
void AccountSheet::changeEvent(QEvent* event)
{
    // The language popup opens over this sheet; its choice shows here at once.
    if (event->type() == QEvent::LanguageChange && content_)
        setupContent();
    AppPage::changeEvent(event);
}
