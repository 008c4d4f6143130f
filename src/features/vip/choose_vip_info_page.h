#pragma once

#include "core/ui/list/paged_list_controller.h"
#include "core/ui/nav/app_page.h"
#include "core/ui/nav/page_lifecycle.h"
#include "shared/models/vip_models.h"

#include <qcoro/qcorotask.h>

class QCheckBox;
class QLabel;
class VipListCell;
class VipListPageMixin;
class VipListView;

// The member picker. Single choice: a tap pops that member as a VipInfoModel. Multiple choice:
// rows are ticked (select-all ticks the loaded rows) and Confirm pops a QList<VipInfoModel>, maybe
// empty. Closing it any other way pops nothing. Any reload from page 1 clears the ticks.
class ChooseVipInfoPage : public AppPage, public PageLifecycle
{
    Q_OBJECT
public:
    explicit ChooseVipInfoPage(bool multiple = false, QWidget* parent = nullptr);
    ~ChooseVipInfoPage() override;
    QString routeName() const override { return QStringLiteral("ChooseVipInfoPage"); }
    void viewWillAppear() override;
    // As a dialog the list takes all the height the frame allows, whatever its rows need.
    QSize sizeHint() const override { return QSize(720, QWIDGETSIZE_MAX); }
    bool hasHeightForWidth() const override { return false; }

    // The header line of multiple choice, in the current language.
    static QString headerText(qint64 total, qint64 matching, int ticked);

private:
    void setupContent();
    QWidget* buildHeader();
    QCoro::Task<PageResult<VipInfoModel>> fetch(int page);
    VipListCell* cell(int index);
    void tap(const VipInfoModel& member);
    void toggleAll();
    void confirm();
    void addMember();
    void updateHeader();
    int tickedCount() const;

    bool multiple_ = false;
    PagedListController<VipInfoModel>* list_ = nullptr;
    VipListPageMixin* mixin_ = nullptr;
    VipListView* view_ = nullptr;
    QWidget* header_ = nullptr;
    QLabel* headerLine_ = nullptr;
    QCheckBox* all_ = nullptr;
    qint64 total_ = 0;
    bool selectAll_ = false;
    bool headerFlag_ = false;
    int reloads_ = 0;
};
