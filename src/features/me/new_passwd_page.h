#pragma once

// Changing the signed-in user's own password: the current one, the new one and its confirmation.

#include "core/ui/nav/app_page.h"

#include <functional>
#include <qcoro/qcorotask.h>

class AppTextField;
class AdaptiveActions;

class NewPasswdPage : public AppPage
{
    Q_OBJECT
public:
    // onDone: given by the Me page when it shows this page in its right pane.
    explicit NewPasswdPage(std::function<void()> onDone = {}, QWidget* parent = nullptr);
    QString routeName() const override { return QStringLiteral("NewPasswdPage"); }
    QCoro::Task<void> save();
    bool isBusy() const { return busy_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void setupContent();
    void setBusy(bool busy);

    std::function<void()> onDone_;
    AppTextField* current_ = nullptr;
    AppTextField* fresh_ = nullptr;
    AppTextField* confirm_ = nullptr;
    AdaptiveActions* bar_ = nullptr;
    bool busy_ = false;
    bool builtWide_ = false;
    QWidget* frame_ = nullptr;
};
