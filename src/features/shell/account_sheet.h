#pragma once

#include "core/ui/app_page.h"

// The signed-in user's own corner until the Me pages exist: who is signed in, the look and
// language popups, and signing out. The bottom bars' Me button opens it.
class AccountSheet : public AppPage
{
    Q_OBJECT
public:
    explicit AccountSheet(QWidget* parent = nullptr);
    QString routeName() const override { return QStringLiteral("AccountSheet"); }

protected:
    void changeEvent(QEvent* event) override;

private:
    void setupContent();

    QWidget* content_ = nullptr;
};
