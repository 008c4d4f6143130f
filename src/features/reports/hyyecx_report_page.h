#pragma once

// The balance inquiry: the shop's members with balance, points and debt and the running totals
// of their business, three totals over the selection, searched by name, phone or card (typed or
// scanned) and ranked four ways; member cards when narrow, an 18-column table from 840.

#include "core/ui/list/paged_list_controller.h"
#include "core/ui/nav/app_page.h"
#include "core/ui/nav/page_lifecycle.h"
#include "features/reports/widgets/report_list_serial.h"
#include "shared/models/report_models.h"

#include <QPointer>
#include <functional>
#include <optional>

class LegacySearchBar;
class QLabel;
class QVBoxLayout;
class S;
class SegmentedControl;

// The three totals of the latest answer.
struct HYYECXTotals
{
    QString balance, points, debt;
    // Balance and points from every page; the debt from a first page only.
    static HYYECXTotals update(const HYYECXTotals& previous, const JsonMap& data, bool firstPage, const S& s);
    // Before any answer: no currency sign.
    static HYYECXTotals zero(const S& s);
};

class HYYECXReportPage : public AppPage, public PageLifecycle
{
    Q_OBJECT
public:
    using Scanner = std::function<QCoro::Task<std::optional<QString>>(QWidget*)>;
    // The scanner the page asks; tests put their own. None: the device's.
    static Scanner scanner;

    HYYECXReportPage();
    ~HYYECXReportPage() override;
    QString routeName() const override { return QStringLiteral("HYYECXReportPage"); }

    void viewWillAppear() override;

    PagedListController<HYYECXReportModel>* list() const { return list_; }
    int sortType() const { return sortType_; }
    const QString& searchCode() const { return searchCode_; }
    HYYECXTotals totals() const;
    bool isWide() const { return wide_; }
    LegacySearchBar* searchBar() const { return search_; }

    void search(const QString& text);
    QCoro::Task<void> scan();
    void changeSort(int index);

    static QStringList sortTitles();
    // The table's cell texts of one member, in column order.
    static QStringList tableCells(const HYYECXReportModel& member);
    static QStringList tableTitles();
    // "无" for a null or absent activity; an empty text stays empty.
    static QString activityOf(const HYYECXReportModel& member);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QCoro::Task<PageResult<HYYECXReportModel>> fetch(int page);
    void reload();
    void setupContent();
    void build(bool wide);
    void rebuildTotals();
    QWidget* card(int index);

    PagedListController<HYYECXReportModel>* list_ = nullptr;
    ReportsASerial serial_;
    QString searchCode_;
    int sortType_ = 0;
    std::optional<HYYECXTotals> totals_;
    bool scanning_ = false;
    bool refreshPending_ = false;
    bool wide_ = false;
    bool built_ = false;

    LegacySearchBar* search_ = nullptr;
    SegmentedControl* sort_ = nullptr;
    QWidget* header_ = nullptr;
    QVBoxLayout* bodyBox_ = nullptr;
    QVBoxLayout* totalsBox_ = nullptr;
    QPointer<QWidget> body_;
    QPointer<QWidget> totalsBar_;
};
