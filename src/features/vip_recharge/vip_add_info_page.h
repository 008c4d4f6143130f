#pragma once

// The kind chooser of service shops: the member's card and one tile each for the stored-value,
// count-card and time-card top-ups. The member is reloaded each time the page appears.

#include "core/ui/nav/app_page.h"
#include "core/ui/nav/page_lifecycle.h"
#include "shared/models/vip_models.h"

#include <QPointer>

class NavScaffold;

class VipAddInfoPage : public AppPage, public PageLifecycle
{
    Q_OBJECT
public:
    explicit VipAddInfoPage(VipInfoModel member, QWidget* parent = nullptr);
    QString routeName() const override { return QStringLiteral("VipAddInfoPage"); }
    void viewWillAppear() override;

protected:
    bool event(QEvent* event) override;

private:
    void setupContent();
    void rebuild();
    QCoro::Task<void> reload();
    QWidget* tile(const QString& icon, const QString& title, const QString& name, std::function<AppPage*()> open);

    VipInfoModel member_;
    QPointer<NavScaffold> scaffold_;
};
