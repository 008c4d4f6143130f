#pragma once

#include "core/ui/app_page.h"

class QLabel;

// The first page of the root navigator until the sign-in screen exists: it says so.
class LoginPlaceholderPage : public AppPage
{
    Q_OBJECT
public:
    explicit LoginPlaceholderPage(QWidget* parent = nullptr);
    QString routeName() const override { return QStringLiteral("LoginPage"); }

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void retranslate();
    QLabel* title_;
    QLabel* note_;
};
