#pragma once

// Payment recovery: the shop's scan payments under filters, page by page; an order's detail, its
// payment state asked again, and a paid order whose sale never went through synced by replaying
// the business call recorded with it.

#include "core/model/json.h"
#include "core/ui/list/paged_list_controller.h"
#include "core/ui/nav/app_page.h"
#include "core/ui/nav/page_lifecycle.h"

#include <QPointer>
#include <QString>
#include <functional>
#include <qcoro/qcorotask.h>

class QScrollArea;
class QBoxLayout;

class PayBizOrderListPage : public AppPage, public PageLifecycle
{
    Q_OBJECT
public:
    explicit PayBizOrderListPage(QWidget* parent = nullptr);
    ~PayBizOrderListPage() override;
    QString routeName() const override { return QStringLiteral("PayBizOrderListPage"); }
    void viewWillAppear() override;

    // Below this width the filters fold into one section; from kWideFrom they stand in one row and
    // the orders show as a table.
    static constexpr int kNarrowBelow = 600;
    static constexpr int kWideFrom = 840;
    // A list scrolled this close to its end asks for the next page.
    static constexpr int kLoadMoreWithin = 80;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    enum class Layout { narrow, medium, wide };
    class Filters;

    void setupContent();
    Layout layoutFor(int width) const;
    void applyLayout();
    void rebuildList();
    QWidget* buildCards();
    QWidget* buildTable();

    void refreshFilters();
    void refitFilters();
    qint64 total() const;

    QCoro::Task<void> loadOrders(bool reset);
    void continueIfViewportNotFilled();
    void onScroll();
    void searchOrders();
    void resetFilters();
    QCoro::Task<void> pickDate(bool from);
    QCoro::Task<void> pickStatus(bool pay);

    QCoro::Task<void> showDetail(int index);
    QCoro::Task<void> queryOrder(int index);
    QCoro::Task<void> syncOrder(int index);
    QCoro::Task<void> loadDetailAndSync(QString clientSn);
    // An order's detail under the waiting HUD, the page marked busy; a failure comes back as its
    // text. The caller clears busy_ and the HUD, the page may be gone by then.
    struct DetailAnswer
    {
        Json answer;
        QString failure;
    };
    QCoro::Task<DetailAnswer> fetchDetail(QString clientSn);
    // This run's scan payments whose sale went unanswered, shown above the list whatever the
    // filters; one the server has meanwhile synced is announced as done.
    QCoro::Task<void> showUnsettledOrders();
    void updateOrder(const QString& clientSn, const QString& payStatus, const QString& syncStatus);
    void replaceItem(int index, const JsonMap& order);
    int indexForClientSn(const QString& clientSn) const;
    bool rowAt(int index) const;

    QCoro::Task<void> alert(QString text);
    // The page's alert while the page is there, else a plain one over what is shown.
    static QCoro::Task<void> alertOver(QPointer<PayBizOrderListPage> page, QString text);
    // Runs one of the page's own popups, so its closing is not taken for a return to the page.
    QCoro::Task<void> popup(std::function<QCoro::Task<void>()> action);

    PagedListController<JsonMap>* list_ = nullptr;
    bool busy_ = false;
    int popupDepth_ = 0;

    QString merchantNo_;
    QString fromDate_;
    QString toDate_;
    int payStatus_ = 2;
    int syncStatus_ = 1;
    bool filtersOpen_ = true;

    Layout layout_ = Layout::narrow;
    bool built_ = false;
    QBoxLayout* column_ = nullptr;
    QPointer<QWidget> filters_;
    QScrollArea* listScroll_ = nullptr;
    QWidget* listBody_ = nullptr;
};
