/*
 * Shows a centred title and a note in place of a sign-in form, in the current language. The
 * constructor lays out the two labels; retranslate() gives them their texts, and runs again on a
 * language change and on each show.
 */
#include "app/login_placeholder_page.h"

#include "core/l10n/s.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

LoginPlaceholderPage::LoginPlaceholderPage(QWidget* parent) : AppPage(parent)
{
    setObjectName(QStringLiteral("LoginPage"));
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    layout->addStretch(1);
    title_ = new QLabel(this);
    title_->setObjectName(QStringLiteral("loginPlaceholderTitle"));
    title_->setAlignment(Qt::AlignCenter);
    QFont big = title_->font();
    big.setPointSizeF(big.pointSizeF() * 2);
    big.setBold(true);
    title_->setFont(big);
    note_ = new QLabel(this);
    note_->setObjectName(QStringLiteral("loginPlaceholderText"));
    note_->setAlignment(Qt::AlignCenter);
    note_->setWordWrap(true);
    layout->addWidget(title_);
    layout->addSpacing(12);
    layout->addWidget(note_);
    layout->addStretch(1);
    retranslate();
}

void LoginPlaceholderPage::retranslate()
{
    const S& s = S::of(this);
    title_->setText(s.pick(QStringLiteral("登录"), QStringLiteral("登入"), QStringLiteral("Sign in")));
    note_->setText(s.pick(QStringLiteral("登录页面即将推出。"), QStringLiteral("登入頁面即將推出。"),
                          QStringLiteral("The sign-in screen comes later.")));
}

void LoginPlaceholderPage::changeEvent(QEvent* event)
{
    // App::applyLocale sends this event to the root view, and Qt passes it on to the child
    // widgets.
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    AppPage::changeEvent(event);
}

void LoginPlaceholderPage::showEvent(QShowEvent* event)
{
    // The page may have been built without a parent, so the texts are picked again once it has its
    // place.
    retranslate();
    AppPage::showEvent(event);
}
