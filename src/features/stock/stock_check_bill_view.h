/*
 * Holds one stock count as lines, totals, remark and date, and draws it in a layout that follows
 * width, text size, and the editing and scanning states. The optional bill handed to the
 * constructor separates changing a stored count from starting a new one, and the two subclasses at
 * the end fix that choice. Steps that wait, such as loading, picking and saving, are coroutines,
 * so their arguments are taken by value. Widget pointers belong to the current build and are kept
 * apart from the bill data, which has to outlast a rebuild.
 */
#pragma once

// The stock-count bill editor: a new bill or one chosen in the count list, filled by scanner gun,
// goods picker or the uncounted goods, then held, completed or (once completed) voided.

#include "features/stock/stock_bill_calc.h"
#include "features/stock/stock_bill_editor.h"
#include "shared/models/goods_models.h"

#include <QDateTime>
#include <QHash>
#include <QPointer>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class AppTextField;
class NavScaffold;
class QBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;
class StockBarcodeInput;
class StockBillActions;
class StockScanController;

class StockCheckBillView : public StockBillEditor
{
    Q_OBJECT
public:
    // The pickers the editor opens; tests replace them.
    using PickOne = std::function<QCoro::Task<std::optional<GoodsModel>>(QWidget*)>;
    using PickUncounted = std::function<QCoro::Task<std::optional<QList<GoodsModel>>>(QWidget*, QString idList)>;
    using EditLine = std::function<QCoro::Task<std::optional<GoodsModel>>(QWidget*, GoodsModel line)>;
    // The three hooks are static, so an assignment holds for all editors at once. They start as
    // empty std::function objects, and calling an empty one throws std::bad_function_call, so they
    // must be set before use.
    static inline PickOne chooseGoods;
    // The optional keeps "no answer" apart from an answer that is an empty list.
    static inline PickUncounted chooseUncounted;
    // The line goes in by value and comes back as the result, so the caller has to put a returned
    // line into the bill itself.
    static inline EditLine editLine;

    explicit StockCheckBillView(std::optional<StockCheckModel> bill, QWidget* parent = nullptr);
    ~StockCheckBillView() override;
    QString routeName() const override { return QStringLiteral("StockCheckBillView"); }

    // This refers to the member itself: it changes with the bill and dies with the editor, so copy
    // it to keep a snapshot.
    const StockBillGoods::Lines& lines() const { return lines_; }
    const StockCheckTotals& totals() const { return totals_; }
    bool isEditing() const { return editing_; }
    bool isBusy() const;
    bool isLoaded() const { return loaded_; }
    bool isScanning() const;
    std::optional<QDateTime> billDate() const { return billDate_; }
    // "合计：3个品种" / "Total: 3 product types".
    static QString countText(qint64 count);
    // Which bottom bar a window class and text scale get.
    struct BarShape
    {
        bool summary = false;
        bool stacked = false;
        int height = 0;
    };
    // Being static, it depends on the two flags and on no editor state, so it can be checked
    // without building a widget.
    static BarShape barShape(bool wide, bool largeText);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Tells whether a bill was handed in, not whether it may be changed; that is editing_. A
    // completed bill has isEdit() true and editing_ false.
    bool isEdit() const { return bill_.has_value(); }
    bool wideLayout() const;
    static bool largeTextLayout();

    void setupContent();
    void rebuild();
    void releaseFrame();
    void refreshLines();
    void refreshTexts();
    QWidget* desktopBarcodeField();
    QWidget* documentInfo();
    QWidget* itemsHeader();
    QWidget* expandedGoodsTable();
    void fillTable();
    QWidget* compactGoodsCard(const GoodsModel& line);
    QWidget* totalsSection();
    QWidget* bottom();

    QCoro::Task<void> loadData();
    void submitCode(const QString& code);
    // The code is taken by value because a coroutine keeps its own copy of such a parameter; a
    // reference could dangle after the first suspension.
    QCoro::Task<void> scanBarCode(QString code, bool fromInput);
    void addGoods(const QList<GoodsModel>& goods);
    QCoro::Task<void> manual();
    QCoro::Task<void> openNoCheck();
    QCoro::Task<void> openGoods(GoodsModel line);
    void deleteLine(const GoodsModel& line);
    void calcTotal();
    QCoro::Task<void> chooseDate();
    QCoro::Task<void> save(bool complete);
    JsonMap params(bool complete) const;
    QCoro::Task<void> invalid();
    QCoro::Task<void> back();
    // Forwards to back(), so both ways of leaving run the same steps.
    QCoro::Task<void> askToLeave() override { return back(); }
    // A completed or voided bill has nothing to lose.
    bool leavesWithoutAsking() const override { return !editing_; }
    void beginScan();

    std::optional<StockCheckModel> bill_;
    StockBillGoods::Lines lines_;
    StockCheckTotals totals_ = StockCheckTotals::zero;
    QString remark_;
    std::optional<QDateTime> billDate_;
    bool editing_ = true;
    bool loaded_ = true;
    StockScanController* scan_ = nullptr;
    StockBarcodeInput* barcode_ = nullptr;
    StockBillActions* actions_ = nullptr;

    // What the current build shows, so a resize rebuilds only when the layout changes.
    struct Shape
    {
        bool wide = false;
        bool scanning = false;
        bool editing = false;
        bool largeText = false;
        // The defaulted comparison covers each field, so a field added to Shape takes part at
        // once. A resize that changes the pixel width but none of the four flags compares equal.
        bool operator==(const Shape&) const = default;
    };
    Shape shape() const;
    Shape built_;
    // These plain pointers do not turn null when Qt deletes their widgets, so whatever drops a
    // build must reset them too.
    QWidget* frame_ = nullptr;
    QVBoxLayout* linesBox_ = nullptr;
    QLabel* itemsTitle_ = nullptr;
    class QTableWidget* table_ = nullptr;
    // Optional because 0 is a valid x position and could not also mean that there was no click.
    std::optional<int> lastTableClickX_;
    // One figure can stand in several labels, so an update has to go through the whole list.
    QList<QLabel*> countLabels_, qtyLabels_, moneyLabels_;
    QLabel* dateText_ = nullptr;
    AppTextField* remarkField_ = nullptr;
    QList<QPushButton*> actionButtons_;
    // Card rows kept per line object while the line stays, with the figures they show.
    struct CachedRow
    {
        // QPointer turns null when the widget is destroyed, so an entry can outlive its row and
        // must be tested before use.
        QPointer<QWidget> row;
        JsonMap shown;
    };
    // Keyed by address, not by goods ID. An address can be used again after its line is freed, so
    // an entry must go with its line, or a new line could pick up the old row.
    QHash<const void*, CachedRow> rows_;
};

class AddStockCheckPage : public StockCheckBillView
{
    Q_OBJECT
public:
    // The object name is set in this body because a virtual call made from the base constructor
    // would still reach the base's routeName().
    AddStockCheckPage() : StockCheckBillView(std::nullopt) { setObjectName(routeName()); }
    QString routeName() const override { return QStringLiteral("AddStockCheckPage"); }
};

class EditStockCheckPage : public StockCheckBillView
{
    Q_OBJECT
public:
    // The bill is copied into the optional, so the caller's object need not outlive the page.
    explicit EditStockCheckPage(const StockCheckModel& bill) : StockCheckBillView(bill) { setObjectName(routeName()); }
    QString routeName() const override { return QStringLiteral("EditStockCheckPage"); }
};
