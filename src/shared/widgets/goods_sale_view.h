#pragma once

// The goods grid from which a cashier fills a cart: search bar, scanner-gun mode, the goods-type
// sidebar and a paged grid of sale cells with quantity steppers.

#include "core/ui/theme/theme_palette.h"
#include "shared/models/goods_models.h"
#include "shared/widgets/goods_requests.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class DesktopGoodsBarcodeQueue;
class GoodsSaleCell;
class GoodsSaleView;
template <typename M> class PagedListController;

// The page's handle for reloading the grid it embeds.
class GoodsSaleController : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~GoodsSaleController() override;

    // The attached view's reload from page 1; complete at once when no view is attached.
    QCoro::Task<void> loadData();
    GoodsSaleView* view() const { return view_; }

private:
    friend class GoodsSaleView;
    QPointer<GoodsSaleView> view_;
};

class GoodsSaleView : public QWidget
{
    Q_OBJECT
    friend class GoodsSaleController;

public:
    static inline const QString& kDefaultInterfaceCode = GoodsRequests::kGoodsSaleListCode;

    struct Options
    {
        // The page's cart lines. The view writes quantities into them and never changes the list.
        const QList<GoodsModel>* cart = nullptr;
        // After every quantity change: the cart line that changed, else the row's own model.
        std::function<void(const GoodsModel&)> onChanged;
        GoodsSaleController* controller = nullptr;
        QString interfaceCode = kDefaultInterfaceCode;
        // The shop of the list request and of barcode lookups; none: the signed-in shop, not sent.
        std::optional<QString> shopId;
        // Replaces a row's price line when it gives a text.
        std::function<std::optional<QString>(const GoodsModel&)> priceText;
        bool showErrors = false;
        double springDamping = 0.25;
    };

    explicit GoodsSaleView(Options options, QWidget* parent = nullptr);
    ~GoodsSaleView() override;

    // The page's new parameters (the text's rebuild with new arguments).
    void setOptions(Options options);
    const Options& options() const { return options_; }

    // Reload from page 1.
    QCoro::Task<void> loadData();
    // The page changed its cart itself: the shown rows read their quantities again.
    void syncFromCart();

    bool scanGunCapable() const;
    bool scanGunMode() const;
    int columnCount() const;
    // The grid's rows (loaded so far), in order.
    QList<GoodsModel> items() const;

    // Columns of the grid for a style, a window width and the grid's maximum width.
    static int columnsFor(UiStyle style, double windowWidth, double gridWidth);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void setupContent();
    void buildHeader();
    void releaseSearchFocus();
    void retranslate();
    PagedListController<GoodsModel>* list();
    DesktopGoodsBarcodeQueue& barcodeQueue();
    QString currentShopId() const;
    void shopChanged();
    void reload();
    void typeChanged(const QString& typeId);
    void typesFailed(std::exception_ptr error);
    // The failure's retry: the type page when that failed, else the first goods page.
    void retry();
    void search(const QString& text);
    void scan();
    void setScanGunMode(bool on);
    void syncFromCart(const GoodsModel& model) const;
    void changeQty(const GoodsModel& model, qint64 n);
    GoodsSaleCell* makeCell(const GoodsModel& model, QWidget* parent);
    void listChanged();
    // The failed first page in place of the grid, with the failure's text and a retry.
    void showFailure();

    struct State;
    std::unique_ptr<State> d_;
    Options options_;
};
