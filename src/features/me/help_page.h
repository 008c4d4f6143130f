#pragma once

// The online help: opened in the system's browser when the page is created, with a card that
// says so and opens it again.

#include "core/ui/nav/app_page.h"

class HelpPage : public AppPage
{
    Q_OBJECT
public:
    explicit HelpPage(QWidget* parent = nullptr);
    QString routeName() const override { return QStringLiteral("HelpPage"); }

    // Opens the help address in the browser without asking; a refusal shows the unavailable card.
    void openInBrowser();
    bool webViewUnavailable() const { return unavailable_; }

private:
    void setupContent();

    QWidget* frame_ = nullptr;
    bool externalBrowser_ = false;
    bool unavailable_ = false;
};
