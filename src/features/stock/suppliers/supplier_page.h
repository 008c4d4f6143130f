#pragma once

#include "core/ui/list/paged_list_controller.h"
#include "core/ui/nav/app_page.h"
#include "core/ui/nav/page_lifecycle.h"
#include "shared/models/goods_models.h"

class LegacySearchBar;
class PagedListView;
class StockOtherBottomLabel;

// The searchable, paged supplier list: add from the bar, open a supplier by its card.
class SupplierPage : public AppPage, public PageLifecycle
{
    Q_OBJECT
public:
    explicit SupplierPage(QWidget* parent = nullptr);
    ~SupplierPage() override;
    QString routeName() const override { return QStringLiteral("SupplierPage"); }
    void viewWillAppear() override;

    // The list's request for a page and a search text (the supplier picker sends the same).
    static QCoro::Task<PageResult<SupplierModel>> fetchPage(int page, QString filter);
    // The paging summary's height: the text in the body style at min(screen − 32, 928), plus 16,
    // never under 48.
    static int bottomHeight(const QWidget* context, const QString& text);

private:
    void setupContent();
    void search(const QString& text);
    void reload();
    void refreshBottom();
    QWidget* cell(int index);

    QString filter_;
    PagedListController<SupplierModel>* list_ = nullptr;
    PagedListView* view_ = nullptr;
    StockOtherBottomLabel* bottom_ = nullptr;
};
