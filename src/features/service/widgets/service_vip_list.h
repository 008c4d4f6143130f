#pragma once

// The member-care list that new, birthday and expiring members share: period chips, a search
// that asks at every keystroke, ticks with select-all, and the hand-over of the ticked members to
// the notice SMS or the targeted coupon.

#include "core/model/json_model.h"
#include "core/ui/list/paged_list_controller.h"
#include "core/ui/nav/app_page.h"
#include "core/ui/nav/page_lifecycle.h"
#include "features/service/service_scan.h"
#include "shared/models/vip_models.h"

#include <QDateTime>
#include <functional>
#include <qcoro/qcorotask.h>

class AppSearchField;
class FilterChip;
class QLabel;
class QToolButton;

// What a row shows: its first line, what stands below, how it is spoken, an optional small icon.
struct ServiceVipRowContent
{
    QWidget* headline = nullptr;
    QWidget* details = nullptr;
    QString spokenLabel;
    QWidget* trailingIcon = nullptr;
};

struct ServiceVipListConfig
{
    std::function<QString()> pageTitle;
    QString interfaceCode;
    std::function<QStringList()> rangeLabels; // five: four presets and the custom period
    std::function<QString(qint64 total, qint64 selected)> summaryText;
    std::function<QString()> selectAllLabel;
    std::function<QString()> couponLabel;
    std::function<QString()> smsLabel;
    std::function<QString()> searchHint;
    std::function<std::pair<qint64, qint64>(int index, const QDateTime& now)> presetRange;
    bool sendsType = false;
    std::function<ServiceVipRowContent(QWidget* context, const DynamicModel& row)> rowBuilder;
};

class ServiceVipList : public AppPage, public PageLifecycle
{
    Q_OBJECT
public:
    explicit ServiceVipList(const ServiceVipListConfig& config, QWidget* parent = nullptr);
    ~ServiceVipList() override;
    void viewWillAppear() override;

    // Each ticked member once, holding only "ID", "NAME" and "MOBILENO" (see mbUniqueVips).
    static QList<VipInfoModel> selectedVips(const QList<DynamicModel>& rows);
    static bool isSelected(const DynamicModel& row);

    PagedListController<DynamicModel>* list() const { return list_; }
    qint64 selected() const { return selected_; }
    bool selectAllOn() const { return selectAllChip_; }
    int chipIndex() const { return chipIndex_; }

    void toggle(int index);
    void selectAll();
    QCoro::Task<void> selectCategory(int index);
    QCoro::Task<void> scan();
    // Hands the ticked members over: to the targeted coupon, else to the notice SMS.
    void send(bool coupon);

    // The code scanner; tests replace it.
    static inline ServiceScan::Scanner scanner;
    // The current time of the presets; tests fix it.
    static inline std::function<QDateTime()> clock;

signals:
    void selectionChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QCoro::Task<PageResult<DynamicModel>> fetch(int page);
    void prepareFirstPage();
    void reload();
    void refreshHeader();
    QWidget* cell(int index);
    QWidget* categoryChips();
    void searchField();
    QWidget* selectionRow();
    QWidget* sendBar();

    ServiceVipListConfig config_;
    int periodIndex_ = 2;
    int chipIndex_ = 2;
    qint64 begin_ = 0;
    qint64 end_ = 0;
    QString shopFilter_;
    int type_ = 0;
    qint64 selected_ = 0;
    bool selectAllMode_ = false;
    bool selectAllChip_ = false;
    bool showScan_ = true;
    int generation_ = 0;
    ServiceScan scan_;
    PagedListController<DynamicModel>* list_ = nullptr;
    QList<FilterChip*> chips_;
    AppSearchField* search_ = nullptr;
    QToolButton* clear_ = nullptr;
    QToolButton* scanButton_ = nullptr;
    QLabel* summary_ = nullptr;
    FilterChip* selectAllButton_ = nullptr;
    QString announced_;
    bool focusAway_ = false; // the focus went to a sheet over the page
};
