#pragma once

#include "core/ui/list/paged_list_controller.h"
#include "core/ui/nav/app_page.h"
#include "core/ui/nav/page_lifecycle.h"
#include "shared/models/vip_models.h"

class PagedListView;

// The points-type picker: the company's points types, page by page; the company's default is
// marked. A tap pops that IntegralTypeModel; closing it any other way pops nothing.
class ChooseIntegralTypePage : public AppPage, public PageLifecycle
{
    Q_OBJECT
public:
    explicit ChooseIntegralTypePage(QWidget* parent = nullptr);
    ~ChooseIntegralTypePage() override;
    QString routeName() const override { return QStringLiteral("ChooseIntegralTypePage"); }
    void viewWillAppear() override;
    // As a dialog the list takes all the height the frame allows, whatever its rows need.
    QSize sizeHint() const override { return QSize(720, QWIDGETSIZE_MAX); }
    bool hasHeightForWidth() const override { return false; }

private:
    void setupContent();
    QWidget* cell(int index);
    void reload();

    PagedListController<IntegralTypeModel>* list_ = nullptr;
    PagedListView* view_ = nullptr;
};
