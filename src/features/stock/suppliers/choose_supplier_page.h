#pragma once

#include "core/ui/list/paged_list_controller.h"
#include "core/ui/nav/app_page.h"
#include "core/ui/nav/page_lifecycle.h"
#include "shared/models/goods_models.h"

class PagedListView;

// Picks one supplier for a purchase bill. Pops the chosen SupplierModel (the row as the server
// sent it, disabled suppliers included); closing it any other way pops nothing. Present it with
// AppNavigator::pushAdaptive(page, PresentKind::largeDialog).
class ChooseSupplierPage : public AppPage, public PageLifecycle
{
    Q_OBJECT
public:
    explicit ChooseSupplierPage(QWidget* parent = nullptr);
    ~ChooseSupplierPage() override;
    QString routeName() const override { return QStringLiteral("ChooseSupplierPage"); }
    void viewWillAppear() override;
    QSize sizeHint() const override { return QSize(720, QWIDGETSIZE_MAX); }
    bool hasHeightForWidth() const override { return false; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setupContent();
    void reload();
    QWidget* option(int index);
    // Moves the focus to the neighbouring option for an arrow key; false for any other key.
    bool walk(QKeyEvent* event);

    QString filter_;
    PagedListController<SupplierModel>* list_ = nullptr;
    PagedListView* view_ = nullptr;
};
