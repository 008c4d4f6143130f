/*
 * Answers the login page's consent questions from a stored flag and a yes/no dialog, builds the
 * agreement sentence as one wrapping label, and creates page objects that carry a route name. The
 * page functions return a new object at each call.
 */
#include "features/auth/login_neighbours.h"

#include "core/l10n/l10n.h"
#include "core/storage/prefs.h"
#include "core/ui/app_page.h"
#include "core/ui/dialogs.h"

#include <QLabel>
#include <QToolButton>

using namespace Qt::StringLiterals;

// TEMPORARY until the consent, account and shell screens are merged.
namespace LoginNeighbours {

QCoro::Task<bool> ensureConsent(QWidget*)
{
    co_return Prefs::getBool(u"isSP"_s);
}

QCoro::Task<bool> askConsentGate(QWidget*)
{
    // Both strings are locals of the coroutine, so they outlive the wait for the dialog's answer.
    const QString message = u"gate"_s, title;
    const bool yes = co_await Dialogs::ask(message, title, false, false);
    co_return yes;
}

QWidget* agreementText(const QString& prefix, const QString& joiner, const QString& suffix, const TextStyle&, QWidget* parent)
{
    // In English, "Accept the ", " and " and "." give "Accept the Terms of Service and Privacy
    // Policy."
    auto* l = new QLabel(prefix + termsLinkText() + joiner + privacyLinkText() + suffix, parent);
    l->setWordWrap(true);
    return l;
}

QString termsLinkText()
{
    return L10n::text(u"服务协议"_s, u"服務協議"_s, u"Terms of Service"_s);
}

QString privacyLinkText()
{
    return L10n::text(u"隐私政策"_s, u"隱私政策"_s, u"Privacy Policy"_s);
}

QToolButton* eyeButton(bool, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setText(u"👁"_s);
    return b;
}

void setEyeObscured(QToolButton*, bool) {}

namespace {
class Temp : public AppPage
{
public:
    explicit Temp(QString n) : n_(std::move(n)) {}
    QString routeName() const override { return n_; }
    QString n_;
};
} // namespace

AppPage* registrationPage() { return new Temp(u"RegistPage"_s); }
AppPage* forgotPasswordPage() { return new Temp(u"ForgetPage"_s); }
AppPage* mainShellPage() { return new Temp(u"MainTabsPage"_s); }

} // namespace LoginNeighbours
