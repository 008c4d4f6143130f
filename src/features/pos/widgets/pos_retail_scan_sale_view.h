#pragma once

// The cashier's scan-sale tab: a scanner-gun field while the tab is active (a placeholder
// otherwise) over the cart's lines with their quantity steppers.

#include "shared/models/goods_models.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

class DesktopGoodsBarcodeQueue;
class PosRetailScanSaleView;

// How the cashier starts and stops the tab as it is selected, left, shown or covered.
class PosRetailScanSaleController : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~PosRetailScanSaleController() override;

    void beginScanning();
    void stopScanning();
    // Lists the cart again (no server call).
    void loadData();

    bool scanningWanted() const { return scanningWanted_; }
    PosRetailScanSaleView* view() const { return view_; }

private:
    friend class PosRetailScanSaleView;
    QPointer<PosRetailScanSaleView> view_;
    bool scanningWanted_ = false;
};

class PosRetailScanSaleView : public QWidget
{
    Q_OBJECT
public:
    struct Options
    {
        // The cashier's cart, shared; the view writes quantities into its lines.
        const QList<GoodsModel>* cart = nullptr;
        // A line after its quantity was written (the cashier's own bookkeeping of the cart).
        std::function<void(const GoodsModel&)> onChanged;
        PosRetailScanSaleController* controller = nullptr;
    };

    explicit PosRetailScanSaleView(Options options, QWidget* parent = nullptr);
    ~PosRetailScanSaleView() override;

    // Rebuilt with another controller: detaches from the old one.
    void setController(PosRetailScanSaleController* controller);
    bool isActive() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    friend class PosRetailScanSaleController;
    void setupContent();
    static QString currentShopId();
    DesktopGoodsBarcodeQueue& queue();
    void begin();
    void stop();
    void shopChanged();
    void onCode(const QString& code);
    void acceptGoods(const GoodsModel& found);
    void qtyChanged(const GoodsModel& line, qint64 quantity);
    void rebuildScanArea();
    void rebuildList();

    struct State;
    std::unique_ptr<State> d_;
    Options options_;
};
