#pragma once

#include "core/ui/list/paged_list_controller.h"
#include "core/ui/nav/app_page.h"
#include "core/ui/nav/page_lifecycle.h"
#include "features/stock/stock_list_generation.h"
#include "shared/models/goods_models.h"

#include <functional>
#include <optional>

class LegacySearchBar;
class PagedDataTable;
class PagedListView;
class QLabel;
class QStackedWidget;
class FilterChip;

// One supplier of the reconciliation: row and last transaction, name, code, the six amounts and
// the remark. The whole card is one button.
class SupplierCheckMoneyCell : public QWidget
{
    Q_OBJECT
public:
    SupplierCheckMoneyCell(SupplierModel supplier, std::function<void()> onTap, QWidget* parent = nullptr);

    // The time of the last transaction, "无" when the record has none.
    static QString lastTimeText(const SupplierModel& supplier);
    // The six amount labels with their colon, in the card's order, and the keys they show.
    static QStringList moneyLabels();
    static const QStringList& moneyKeys();
    // What a screen reader says for the card.
    static QString spokenText(const SupplierModel& supplier);
};

// Suppliers with their running accounts, by settlement state and search; a supplier opens its
// statement. Cards below 840 wide, a table from there.
class SupplierCheckMoneyPage : public AppPage, public PageLifecycle
{
    Q_OBJECT
public:
    explicit SupplierCheckMoneyPage(QWidget* parent = nullptr);
    ~SupplierCheckMoneyPage() override;
    QString routeName() const override { return QStringLiteral("SupplierCheckMoneyPage"); }
    void viewWillAppear() override;

    // The reader of codes; tests put their own in place of the scanner dialog.
    static inline std::function<QCoro::Task<std::optional<QString>>(QWidget*)> scanner;

    bool showsTable() const;
    int type() const { return type_; }
    // The eleven table cells of a row.
    static QStringList tableRow(const SupplierModel& supplier);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void setupContent();
    QCoro::Task<PageResult<SupplierModel>> fetch(int page);
    void reload();
    void search(const QString& text);
    void scan();
    void selectType(int type);
    void refreshFooter();
    void placeBody();
    void open(const SupplierModel& supplier);

    QString filter_;
    int type_ = 0;
    StockOtherGen gen_;
    PagedListController<SupplierModel>* list_ = nullptr;
    QList<FilterChip*> chips_;
    QStackedWidget* body_ = nullptr;
    PagedListView* cards_ = nullptr;
    PagedDataTable* table_ = nullptr;
    QLabel* footer_ = nullptr;
};
