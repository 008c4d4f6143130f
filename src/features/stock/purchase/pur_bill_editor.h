/*
 * Holds one purchase bill in memory and edits it, with the list of goods lines at the centre of
 * its state. Lines come in through the goods picker or a barcode lookup, and both paths end in
 * purAddGoods() and rebuildLines(), which draws the rows again from the list. Picking, line
 * editing and lookups are coroutines that keep a QPointer to the editor, because the page can be
 * closed while they wait. The small subclasses differ only in the configuration, the bill and the
 * route name they pass.
 */
#pragma once

// The purchase bill editor: one page writes, holds, receives (or returns) and voids purchase-in
// and purchase-return bills. The configuration says which kind; a listed bill says whether a
// saved bill is opened. The four thin pages below are what the bill lists push.

#include "features/stock/purchase/pur_bill_config.h"
#include "features/stock/stock_bill_editor.h"
#include "shared/models/bill_models.h"
#include "shared/models/goods_models.h"

#include <QDateTime>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class AppTextField;
class QLabel;
class QPushButton;
class QVBoxLayout;
class StockScanPanel;

class PurBillEditor : public StockBillEditor
{
    Q_OBJECT
public:
    // The pickers the editor opens; tests replace them.
    static inline std::function<QCoro::Task<std::optional<SupplierModel>>(QWidget*)> chooseSupplier;
    // While this is empty, manualAdd() pushes ChooseGoodsPage instead. It is static, so a
    // replacement applies to every editor in the process until it is cleared.
    static inline std::function<QCoro::Task<std::optional<GoodsModel>>(QWidget*)> chooseGoods;

    // No bill means a new one; a bill given here also decides which action buttons bottomBar()
    // builds.
    PurBillEditor(const PurBillConfig& config, std::optional<PurStockModel> bill, QWidget* parent = nullptr);
    ~PurBillEditor() override;
    QString routeName() const override { return QStringLiteral("PurBillEditor"); }

    bool editing() const { return editing_; }
    // A listed bill counts as loaded once its saved entries are in.
    bool loaded() const { return loaded_; }
    bool scanning() const { return scanning_; }
    const QList<GoodsModel>& lines() const { return lines_; }
    PurTotals totals() const;
    QString title() const;
    // The exit question, also asked by the system back key.
    QString exitQuestion() const;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool isAdd() const { return !bill_.has_value(); }
    bool isWide() const;
    void setupContent();
    QWidget* documentSection();
    QWidget* goodsSection();
    QWidget* settlementSection();
    QWidget* bottomBar();
    QWidget* desktopBarcodeField();
    void rebuildLines();
    QWidget* lineCard(int index);
    QWidget* lineTable();
    void refresh();
    void relayout();

    QString priceLabel() const;
    QString lineSpoken(const GoodsModel& line, bool tableForm) const;
    Decimal lineAmount(const GoodsModel& line) const;
    void moneyEdited(bool payField);

    QCoro::Task<void> load();
    QCoro::Task<void> pickDate();
    QCoro::Task<void> pickSupplier();
    QCoro::Task<void> pickPayType();
    QCoro::Task<void> fullPay();
    QCoro::Task<void> submit();
    QCoro::Task<void> hold();
    QCoro::Task<void> voidBill();
    QCoro::Task<void> exit();
    QCoro::Task<void> askToLeave() override { return exit(); }
    QCoro::Task<void> manualAdd();
    // The line is taken by value because the coroutine outlives the click that starts it. Values
    // set on this copy have to reach the entry in lines_, so the two must share one values object.
    QCoro::Task<void> openGoods(GoodsModel line);
    void deleteGoods(const GoodsModel& line);
    void onSubmitBarCode(const QString& code, bool desktopInput);
    QCoro::Task<void> lookupBarCode(QString code, bool fromInput, bool desktopInput);
    void refocusBarCode(bool desktopInput, const QString& code);
    void beginScanning();
    void stopScanning();
    bool busy() const { return holding_ || submitting_ || voiding_; }
    bool refuseUnloaded();
    void focusQuantity(const GoodsModel& line);
    JsonMap saveParams(bool isCheck) const;

    PurBillConfig config_;
    std::optional<PurStockModel> bill_;
    std::optional<SupplierModel> supplier_;
    std::optional<PayTypeModel> payType_;
    std::optional<QDateTime> billDate_;
    QList<GoodsModel> lines_;
    // The settlement fields write their text straight into favor_, other_ and pay_ through
    // pointers to these members.
    QString remark_, favor_, other_, pay_;
    bool editing_ = true;
    bool loaded_ = false;
    // Goes back to false when a quantity or price changes in the table, or when a line comes back
    // from its own page.
    bool payEdited_ = false;
    bool scanning_ = false;
    bool cameraAllowed_ = true;
    bool detectPaused_ = false;
    bool holding_ = false;
    bool submitting_ = false;
    bool voiding_ = false;
    // The width choice at the moment setupContent() ran, kept so that it can be compared with a
    // later isWide().
    bool builtWide_ = false;

    QWidget* headerBox_ = nullptr;
    // Reads as null once the panel is destroyed; refocusBarCode() tests it before asking for the
    // field.
    QPointer<StockScanPanel> scanPanel_;
    QWidget* desktopBox_ = nullptr;
    AppTextField* desktopField_ = nullptr;
    QWidget* documentSection_ = nullptr;
    QWidget* settlementSection_ = nullptr;
    // Stays null for a voided bill, and barAmount_ with it.
    QWidget* bottomBar_ = nullptr;
    QLabel* goodsTitle_ = nullptr;
    QWidget* goodsButtons_ = nullptr;
    QWidget* scanButtons_ = nullptr;
    QVBoxLayout* linesBox_ = nullptr;
    // Two entries per line in table form, quantity then price: the line at index 2 owns cells 4
    // and 5. Empty in card form.
    QList<class PurInlineNumberField*> cells_;
    // One label per line in both forms, in the order of lines_.
    QList<QLabel*> amountLabels_;
    QLabel* totalCount_ = nullptr;
    QLabel* totalQty_ = nullptr;
    QLabel* totalMoney_ = nullptr;
    class QBoxLayout* documentRow_ = nullptr;
    QPushButton* dateButton_ = nullptr;
    QPushButton* supplierButton_ = nullptr;
    QLabel* supplierName_ = nullptr;
    QLabel* supplierBalance_ = nullptr;
    AppTextField* remarkField_ = nullptr;
    AppTextField* favorField_ = nullptr;
    AppTextField* otherField_ = nullptr;
    AppTextField* payField_ = nullptr;
    QPushButton* payTypeButton_ = nullptr;
    QLabel* payTypeValue_ = nullptr;
    QPushButton* fullPayButton_ = nullptr;
    QLabel* balance_ = nullptr;
    QLabel* barAmount_ = nullptr;
    QList<QPushButton*> actionButtons_;
};

class AddPurInStockPage : public PurBillEditor
{
    Q_OBJECT
public:
    // The name is set here because a virtual call made inside the base constructor would still
    // reach PurBillEditor::routeName(). The three pages below do the same.
    AddPurInStockPage() : PurBillEditor(PurBillConfig::inStock(), std::nullopt) { setObjectName(routeName()); }
    QString routeName() const override { return QStringLiteral("AddPurInStockPage"); }
};

class AddPurOutStockPage : public PurBillEditor
{
    Q_OBJECT
public:
    AddPurOutStockPage() : PurBillEditor(PurBillConfig::outStock(), std::nullopt) { setObjectName(routeName()); }
    QString routeName() const override { return QStringLiteral("AddPurOutStockPage"); }
};

class EditPurInStockPage : public PurBillEditor
{
    Q_OBJECT
public:
    // The listed bill is copied into the optional, so the caller's object need not outlive the
    // page.
    explicit EditPurInStockPage(const PurStockModel& bill) : PurBillEditor(PurBillConfig::inStock(), bill)
    {
        setObjectName(routeName());
    }
    QString routeName() const override { return QStringLiteral("EditPurInStockPage"); }
};

class EditPurOutStockPage : public PurBillEditor
{
    Q_OBJECT
public:
    explicit EditPurOutStockPage(const PurStockModel& bill) : PurBillEditor(PurBillConfig::outStock(), bill)
    {
        setObjectName(routeName());
    }
    QString routeName() const override { return QStringLiteral("EditPurOutStockPage"); }
};
