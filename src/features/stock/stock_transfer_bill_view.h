#pragma once

// The transfer bill editor: a source and a destination shop, goods of the source shop added by
// barcode, picker or scan mode, held or completed; a completed bill can be voided. The two thin
// pages below are what the transfer list pushes.

#include "features/stock/stock_bill_calc.h"
#include "features/stock/stock_bill_editor.h"
#include "shared/models/goods_models.h"
#include "shared/models/shop_model.h"

#include <QDateTime>
#include <QPointer>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class AppTextField;
class QLabel;
class QPushButton;
class QTableWidget;
class QVBoxLayout;
class StockBarcodeInput;
class StockBillActions;
class StockScanController;

class StockTransferBillView : public StockBillEditor
{
    Q_OBJECT
public:
    // The pickers the editor opens; tests replace them.
    static std::function<QCoro::Task<std::optional<ShopModel>>(QWidget*)> chooseShop;
    static std::function<QCoro::Task<std::optional<GoodsModel>>(QWidget*, ShopModel)> chooseGoods;

    explicit StockTransferBillView(std::optional<StockTransferModel> bill, QWidget* parent = nullptr);
    ~StockTransferBillView() override;
    QString routeName() const override { return QStringLiteral("StockTransferBillView"); }

    // The first failing check of a completion, in the order they are made; none when it may go.
    static std::optional<QString> completeProblem(const std::optional<ShopModel>& out,
                                                  const std::optional<ShopModel>& in,
                                                  const StockBillGoods::Lines& lines);
    // Both shops carry an ID and the IDs are equal as text.
    static bool sameShop(const std::optional<ShopModel>& a, const std::optional<ShopModel>& b);

    bool editing() const { return editing_; }
    bool loaded() const { return loaded_; }
    const StockBillGoods::Lines& lines() const { return lines_; }
    StockTransferTotals totals() const { return total_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    bool isEdit() const { return bill_.has_value(); }
    void setupContent();
    QWidget* documentSection();
    QWidget* goodsSection();
    QWidget* bottomBar();
    void rebuildLines();
    QWidget* linesTable();
    void showScanPanel(bool scanning);
    bool wideLayout() const;
    void refresh();
    QString priceLabel() const;

    QCoro::Task<void> load();
    QCoro::Task<void> chooseOutShop();
    QCoro::Task<void> chooseInShop();
    QCoro::Task<void> chooseDate();
    QCoro::Task<void> manual();
    QCoro::Task<void> scanBarCode(QString code, bool fromInput);
    QCoro::Task<void> openGoods(GoodsModel line);
    QCoro::Task<void> save(bool complete);
    QCoro::Task<void> invalid();
    QCoro::Task<void> back();
    QCoro::Task<void> askToLeave() override { return back(); }
    // Every way back from a bill still being written asks first; a read-only bill just goes.
    bool leavesWithoutAsking() const override { return !editing_; }
    void addGoods(GoodsModel goods);
    void removeLine(const GoodsModel& line);
    void beginScan();
    void calcTotal();

    std::optional<StockTransferModel> bill_;
    StockBillGoods::Lines lines_;
    StockTransferTotals total_;
    QString remark_;
    QDateTime billDate_ = QDateTime::currentDateTime();
    std::optional<ShopModel> outShop_;
    std::optional<ShopModel> inShop_;
    bool editing_ = true;
    bool loaded_ = true;
    StockScanController* scan_ = nullptr;
    StockBarcodeInput* barcode_ = nullptr;
    StockBillActions* actions_ = nullptr;
    // The layout the lines were built for, so a resize rebuilds them only when it changes.
    bool builtWide_ = false;
    // The width limit and the lines' layout follow the window class, known once the page has a window.
    void followWidth();
    class PageBody* body_ = nullptr;

    QWidget* scanTop_ = nullptr;
    QWidget* document_ = nullptr;
    QWidget* toolbar_ = nullptr;
    QWidget* bottom_ = nullptr;
    QLabel* dateValue_ = nullptr;
    QLabel* outValue_ = nullptr;
    QLabel* inValue_ = nullptr;
    QList<QPushButton*> tapRows_;
    AppTextField* remarkField_ = nullptr;
    AppTextField* barcodeField_ = nullptr;
    QPointer<QWidget> scanPanel_;
    QLabel* goodsTitle_ = nullptr;
    QVBoxLayout* linesBox_ = nullptr;
    QLabel* summaryCount_ = nullptr;
    QLabel* summaryQty_ = nullptr;
    QLabel* summaryMoney_ = nullptr;
    QList<QPushButton*> actionButtons_;
};

class AddStockTransferPage : public StockTransferBillView
{
    Q_OBJECT
public:
    AddStockTransferPage() : StockTransferBillView(std::nullopt) { setObjectName(routeName()); }
    QString routeName() const override { return QStringLiteral("AddStockTransferPage"); }
};

class EditStockTransferPage : public StockTransferBillView
{
    Q_OBJECT
public:
    explicit EditStockTransferPage(const StockTransferModel& bill) : StockTransferBillView(bill)
    {
        setObjectName(routeName());
    }
    QString routeName() const override { return QStringLiteral("EditStockTransferPage"); }
};
