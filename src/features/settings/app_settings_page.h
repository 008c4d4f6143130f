#pragma once

// The preferences of this computer: language, interface style, theme and theme colour, and the
// way back to the launch confirmations switched off before.

#include "core/ui/nav/app_page.h"

#include <qcoro/qcorotask.h>

class AppSettingsPage : public AppPage
{
    Q_OBJECT
public:
    explicit AppSettingsPage(QWidget* parent = nullptr);
    QString routeName() const override { return QStringLiteral("AppSettingsPage"); }

    bool hasSkipped() const { return hasSkipped_; }
    // Clears the three don't-ask-again marks; a second tap while it runs does nothing.
    QCoro::Task<void> resetLaunchConfirm();

protected:
    bool event(QEvent* event) override;

private:
    void setupContent();
    static bool anySkipped();

    QWidget* frame_ = nullptr;
    bool hasSkipped_ = false;
    bool busy_ = false;
    bool builtClassic_ = false;
    bool builtPaletteRow_ = false;
};
