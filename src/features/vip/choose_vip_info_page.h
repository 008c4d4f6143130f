#pragma once

#include "core/ui/app_page.h"
#include "core/ui/list/paged_list_controller.h"
#include "core/ui/nav/page_lifecycle.h"
#include "shared/models/vip_models.h"

class LegacySearchBar;
class PagedListView;

// The member picker in its single-choice form: a searchable, paged list of the shop's members.
// A tap pops that member as a VipInfoModel; closing it any other way pops nothing.
class ChooseVipInfoPage : public AppPage, public PageLifecycle
{
    Q_OBJECT
public:
    explicit ChooseVipInfoPage(QWidget* parent = nullptr);
    ~ChooseVipInfoPage() override;
    QString routeName() const override { return QStringLiteral("ChooseVipInfoPage"); }
    void viewWillAppear() override;
    // As a dialog the list takes all the height the frame allows, whatever its rows need.
    QSize sizeHint() const override { return QSize(720, QWIDGETSIZE_MAX); }
    bool hasHeightForWidth() const override { return false; }

private:
    void setupContent();
    QWidget* cell(int index);
    void search(const QString& text);
    void reload();

    PagedListController<VipInfoModel>* list_ = nullptr;
    LegacySearchBar* search_ = nullptr;
    PagedListView* view_ = nullptr;
    QString keyword_;
};
