#pragma once

// How a service shop serves one member: the member card and the four ways to consume (goods into
// the member cart, a count card, a time card, gifts for points).

#include "core/ui/nav/app_page.h"
#include "core/ui/nav/page_lifecycle.h"
#include "shared/models/vip_models.h"

#include <qcoro/qcorotask.h>

class QBoxLayout;
class VipInfoView;

class PosVipPage : public AppPage, public PageLifecycle
{
    Q_OBJECT
public:
    explicit PosVipPage(VipInfoModel member, QWidget* parent = nullptr);
    QString routeName() const override { return QStringLiteral("PosVipPage"); }

    const VipInfoModel& member() const { return model_; }
    // The title of a method, 0 to 3, in the current language.
    static QString methodTitle(int index);

    void viewWillAppear() override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void setupContent();
    void buildMethods();
    QWidget* methodRow(int index);
    QWidget* methodCard(int index);
    void open(int index, QWidget* context);
    QCoro::Task<void> loadData();

    VipInfoModel model_;
    VipInfoView* card_ = nullptr;
    QBoxLayout* methodsBox_ = nullptr;
    QWidget* methods_ = nullptr;
    bool wide_ = false;
    // Reloads overlap when the page reappears quickly; only the newest answer counts.
    int reloadSerial_ = 0;
};
