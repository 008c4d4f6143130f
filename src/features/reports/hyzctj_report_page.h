#pragma once

// The registration statistics: new members per day or per month as the server lists them; a
// row opens the registrations of its day or month.

#include "core/ui/list/paged_list_controller.h"
#include "core/ui/nav/app_page.h"
#include "core/ui/nav/page_lifecycle.h"
#include "features/reports/widgets/report_list_serial.h"
#include "shared/models/report_models.h"

#include <QPointer>

class QLabel;
class QBoxLayout;
class SegmentedControl;

class HYZCTJReportPage : public AppPage, public PageLifecycle
{
    Q_OBJECT
public:
    HYZCTJReportPage();
    ~HYZCTJReportPage() override;
    QString routeName() const override { return QStringLiteral("HYZCTJReportPage"); }

    void viewWillAppear() override;

    PagedListController<HYZCTJReportModel>* list() const { return list_; }
    int type() const { return type_; }
    bool isWide() const { return wide_; }
    void changeType(int index);
    void open(const HYZCTJReportModel& row);

    // "注册:3人" / "註冊：3人" / "Registered: 3".
    static QString countText(const HYZCTJReportModel& row);
    // What a screen reader hears for a row.
    static QString spokenRow(const HYZCTJReportModel& row);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QCoro::Task<PageResult<HYZCTJReportModel>> fetch(int page);
    void reload();
    void setupContent();
    void build(bool wide);
    QWidget* cell(int index);
    void syncPaging();

    PagedListController<HYZCTJReportModel>* list_ = nullptr;
    ReportsASerial serial_;
    int type_ = 0;
    bool wide_ = false;
    bool built_ = false;
    SegmentedControl* types_ = nullptr;
    QBoxLayout* bodyBox_ = nullptr;
    QPointer<QWidget> body_;
    QPointer<QLabel> paging_;
};
