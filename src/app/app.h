#pragma once

#include "core/app/app_events.h"

#include <QMetaObject>
#include <QWidget>

class InputModeScope;
class KeyboardAccessoryHost;
class Navigator;
class S;

// The root view: owns the root navigator (first page: the login page), applies the language and
// the appearance, drives the presence and update adapters and runs the logout on "LogOut".
class App : public QWidget
{
    Q_OBJECT
public:
    explicit App(QWidget* parent = nullptr);
    ~App() override;

    Navigator* navigator() const { return navigator_; }
    KeyboardAccessoryHost* keyboardHost() const { return keyboardHost_; }
    InputModeScope* inputModeScope() const { return scope_; }

    // Ends the session and makes a new login page the only route; the preference store is left
    // as it is, so the remembered account stays for the login page.
    static void logout();

    // The window title of a message set.
    static QString windowTitleFor(const S& set);

private:
    void build();
    void applyLocale();

    InputModeScope* scope_ = nullptr;
    KeyboardAccessoryHost* keyboardHost_ = nullptr;
    Navigator* navigator_ = nullptr;
    AppSubscription logoutSub_;
    QMetaObject::Connection presencePageConnection_;
    QMetaObject::Connection lifecycleConnection_;
    QMetaObject::Connection localeConnection_;
};
