#pragma once

#include "core/ui/list/paged_list_controller.h"
#include "core/ui/nav/app_page.h"
#include "core/ui/nav/page_lifecycle.h"
#include "features/stock/stock_list_generation.h"
#include "shared/models/goods_models.h"

#include <QDateTime>
#include <functional>
#include <optional>

class NavScaffold;
class PagedListView;
class QLabel;
class QVBoxLayout;
class S;

// One line of a supplier statement as a card: row and date, bill type, the balance after it, the
// five amounts, the payment account, the store and the remark.
class SupplierCheckBillCell : public QWidget
{
    Q_OBJECT
public:
    explicit SupplierCheckBillCell(SupplierCheckModeal bill, QWidget* parent = nullptr);
};

// The statement of one supplier over a date range: the six period totals and the bills.
class SupplierCheckMoneyListPage : public AppPage, public PageLifecycle
{
    Q_OBJECT
public:
    explicit SupplierCheckMoneyListPage(SupplierModel supplier, QWidget* parent = nullptr);
    ~SupplierCheckMoneyListPage() override;
    QString routeName() const override { return QStringLiteral("SupplierCheckMoneyListPage"); }
    void viewWillAppear() override;

    using Clock = std::function<QDateTime()>;
    static void setClock(Clock clock); // an empty function restores the system clock
    using RangePicker = std::function<QCoro::Task<std::optional<std::pair<QDateTime, QDateTime>>>(
        QWidget* context, const QDate& begin, const QDate& end)>;
    // Tests answer the date dialog themselves; empty: the dialog.
    static inline RangePicker rangePicker;

    // The six period totals as whole numbers, at least two characters wide.
    static QStringList totalTexts(const Json& totalObject);
    static QString localizedDateText(const S& set, const QDateTime& begin, const QDateTime& end, bool picked);

    // The texts of one line, shared by the card and the table.
    static QString rowNumber(const SupplierCheckModeal& bill);
    static QString transactionDate(const SupplierCheckModeal& bill);
    static QString currentBalance(const SupplierCheckModeal& bill);
    // The five amount lines, in the card's order.
    static QStringList amounts(const SupplierCheckModeal& bill);
    static QString paymentAccount(const SupplierCheckModeal& bill);
    static QString store(const SupplierCheckModeal& bill);
    static QString remark(const SupplierCheckModeal& bill);
    static QString billSemantic(const SupplierCheckModeal& bill);

    QStringList totals() const { return totals_; }
    QString rangeText() const;
    QDateTime beginDate() const { return begin_; }
    QDateTime endDate() const { return end_; }
    QCoro::Task<void> pickDate();

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void setupContent();
    void rebuildHeader();
    void refreshBottom();
    void reload();
    QCoro::Task<PageResult<SupplierCheckModeal>> fetch(int page);
    QWidget* row(int index);
    QWidget* desktopTable();

    SupplierModel supplier_;
    QDateTime end_, begin_;
    bool picked_ = false;
    QStringList totals_;
    StockOtherGen gen_;
    PagedListController<SupplierCheckModeal>* list_ = nullptr;
    NavScaffold* scaffold_ = nullptr;
    QWidget* header_ = nullptr;
    QVBoxLayout* headerLayout_ = nullptr;
    QWidget* headerContent_ = nullptr;
    PagedListView* view_ = nullptr;
    QLabel* bottom_ = nullptr;
    bool wide_ = false;
};
