#pragma once

#include "core/ui/theme/theme_values.h"

#include <QString>
#include <qcoro/qcorotask.h>

class AppPage;
class QToolButton;
class QWidget;

// What the login page takes from the consent, account and shell screens, in one place.
namespace LoginNeighbours {

// First-run consent; may end the program when refused twice.
QCoro::Task<bool> ensureConsent(QWidget* page);
// The short agreement dialog before an action; true only when accepted.
QCoro::Task<bool> askConsentGate(QWidget* page);
// The agreement sentence with its two document links.
QWidget* agreementText(const QString& prefix, const QString& joiner, const QString& suffix, const TextStyle& style,
                       QWidget* parent);
// The spoken labels of the two links.
QString termsLinkText();
QString privacyLinkText();

QToolButton* eyeButton(bool obscured, QWidget* parent);
void setEyeObscured(QToolButton* eye, bool obscured);

AppPage* registrationPage();
AppPage* forgotPasswordPage();
AppPage* mainShellPage();

} // namespace LoginNeighbours
