#pragma once

#include "core/ui/list/paged_list_controller.h"
#include "core/ui/nav/app_page.h"
#include "core/ui/nav/page_lifecycle.h"
#include "shared/models/vip_models.h"

class PagedListView;

// Picks one of the shop's member tags. Pops the chosen VipFlagModel; closing it any other way
// pops nothing. No row starts chosen, whatever tag the member already has.
class VipFlagPage : public AppPage, public PageLifecycle
{
    Q_OBJECT
public:
    explicit VipFlagPage(QWidget* parent = nullptr);
    ~VipFlagPage() override;
    QString routeName() const override { return QStringLiteral("VipFlagPage"); }
    void viewWillAppear() override;
    // As a dialog the list takes the height the frame allows; a row count is not known up front.
    QSize sizeHint() const override { return QSize(560, QWIDGETSIZE_MAX); }
    bool hasHeightForWidth() const override { return false; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void setupContent();
    QWidget* cell(int index);
    void reload();

    PagedListController<VipFlagModel>* list_ = nullptr;
    PagedListView* view_ = nullptr;
};
