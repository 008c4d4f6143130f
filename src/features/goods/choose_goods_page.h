#pragma once

#include "core/platform/scanner.h"
#include "core/ui/nav/app_page.h"
#include "core/ui/nav/page_lifecycle.h"
#include "features/goods/goods_list_parts.h"
#include "shared/models/goods_models.h"
#include "shared/models/shop_model.h"

#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class GoodsTypeSidebar;
class LegacySearchBar;
class NavScaffold;
class PagedListView;
class QBoxLayout;

// The goods picker: one shop's catalogue, narrowed by a search text, a scanned code and a goods
// type. A tap pops that row's GoodsModel (a fresh object built from the answer); closing it any
// other way pops nothing. `mode` goes to the server as "Mode": -1 goods and services, 0 goods
// only, 1 services only.
class ChooseGoodsPage : public AppPage, public PageLifecycle
{
    Q_OBJECT
public:
    // The code scan of the page; tests replace it.
    static inline std::function<QCoro::Task<std::optional<QString>>(QWidget*)> scanner = &Scanner::scanBarCode;

    // Without a shop the signed-in shop's catalogue is listed.
    explicit ChooseGoodsPage(int mode, std::optional<ShopModel> shop = std::nullopt, QWidget* parent = nullptr);
    ~ChooseGoodsPage() override;
    QString routeName() const override { return QStringLiteral("ChooseGoodsPage"); }
    void viewWillAppear() override;
    // As a dialog the list takes all the height the frame allows, whatever its rows need.
    QSize sizeHint() const override { return QSize(720, QWIDGETSIZE_MAX); }
    bool hasHeightForWidth() const override { return false; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void setupContent();
    QWidget* cell(int index);
    QCoro::Task<PageResult<GoodsModel>> fetch(int page);
    void placeSidebar();

    int mode_;
    std::optional<ShopModel> shop_;
    GoodsPagedList list_;
    LegacySearchBar* search_ = nullptr;
    GoodsTypeSidebar* sidebar_ = nullptr;
    PagedListView* view_ = nullptr;
    QBoxLayout* body_ = nullptr;
};
