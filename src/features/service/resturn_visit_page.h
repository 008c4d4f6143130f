/*
 * Declares a list page and a record page that hold separate state: the first keeps a range, a
 * state filter and a paged controller, the second one detail id, the member and the history rows.
 * Both offer coroutine methods, so their members can change while one of these is suspended. The
 * static text and grouping helpers take their input as arguments and need no page instance.
 */
#pragma once

// After-sales return visits: the rows of a range, filtered by state and by member, under one
// header per follow-up day; and the record of one row with the form for a new follow-up.

#include "core/model/json_model.h"
#include "core/ui/list/paged_list_controller.h"
#include "core/ui/nav/app_page.h"
#include "core/ui/nav/page_lifecycle.h"
#include "features/service/service_scan.h"

#include <QDateTime>
#include <qcoro/qcorotask.h>

// Forward declarations are enough because the classes below hold only pointers to these types;
// code that uses the pointers must include the full headers.
class AppSearchField;
class AppTextField;
class BottomButtonBar;
class ListDetailLayout;
class PaintedButton;
class QLabel;
class QScrollArea;
class QVBoxLayout;
class SegmentedControl;

// AppPage has to stay first among the bases: moc requires the QObject-derived base at the head of
// the list.
class ResturnVisitPage : public AppPage, public PageLifecycle
{
    Q_OBJECT
public:
    explicit ResturnVisitPage(QWidget* parent = nullptr);
    ~ResturnVisitPage() override;
    QString routeName() const override { return QStringLiteral("ResturnVisitPage"); }
    void viewWillAppear() override;

    // Rows by day key, in the order each day first appears.
    static QList<std::pair<QString, QList<DynamicModel>>> group(const QList<DynamicModel>& rows);
    // The header of a day: "2024-03-05 星期二 2条", "Follow-ups for Tuesday, March 5, 2024: 2".
    static QString groupHeader(const QString& key, qint64 count);
    // "尚未回访", "已回访3次", "Followed up 1 time".
    static QString countLabel(qint64 count);

    // Hands out the page's own controller, not a copy; the pointer is null until list_ is
    // assigned.
    PagedListController<DynamicModel>* list() const { return list_; }
    ListDetailLayout* layout() const { return layout_; }
    qint64 beginDate() const { return begin_; }
    qint64 endDate() const { return end_; }
    int filterIndex() const { return filterIndex_; }

    // A QCoro task runs at once up to its first suspension, and the page may be destroyed before
    // it resumes, so code after a co_await cannot take this for granted.
    QCoro::Task<void> chooseDate();
    QCoro::Task<void> chooseStatus();
    QCoro::Task<void> scan();

    // One variable for the whole program, not one per page: a scanner set here is seen by each
    // ResturnVisitPage until it is replaced. The inline keyword lets the header define it without
    // duplicate symbols.
    static inline ServiceScan::Scanner scanner;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QCoro::Task<PageResult<DynamicModel>> fetch(int page);
    void reload();
    void syncItems();
    void rebuildRows();
    void refreshButtons();
    QWidget* rowOf(const DynamicModel& row);
    QWidget* filterBar();
    QScrollArea* rowsScroll();
    QWidget* listSideOf(QWidget* header, QScrollArea* scroll);
    void detailLayout(QWidget* listSide);

    QString shopId_;
    qint64 begin_ = 0;
    qint64 end_ = 0;
    int filterIndex_ = -1;
    QString statusLabel_;
    bool showScan_ = true;
    int counter_ = 0;
    bool recordOpen_ = false;
    ServiceScan scan_;
    PagedListController<DynamicModel>* list_ = nullptr;
    ListDetailLayout* layout_ = nullptr;
    PaintedButton* dateButton_ = nullptr;
    PaintedButton* statusButton_ = nullptr;
    AppSearchField* search_ = nullptr;
    QWidget* rows_ = nullptr;
    QVBoxLayout* rowsBox_ = nullptr;
    QLabel* empty_ = nullptr;
    QLabel* footer_ = nullptr;
};

class ResturnVisitLogPage : public AppPage
{
    Q_OBJECT
public:
    explicit ResturnVisitLogPage(QString detailId, QWidget* parent = nullptr);
    QString routeName() const override { return QStringLiteral("ResturnVisitLogPage"); }

    bool loaded() const { return loaded_; }
    // "第2次回访 记录时间：…" of a history record.
    static QString logTitle(const DynamicModel& record);
    QCoro::Task<void> load();
    QCoro::Task<void> save();
    QCoro::Task<void> call();

protected:
    // Qt calls this each time the page is shown, not just the first time, so work meant to run
    // once needs a guard.
    void showEvent(QShowEvent* event) override;

private:
    void build();
    QWidget* memberCard();
    QWidget* figuresCard();
    QWidget* visitForm();
    void remarkField();
    void addHistory();
    void setBusy(bool busy);

    QString detailId_;
    bool loaded_ = false;
    bool started_ = false;
    bool saving_ = false;
    bool completed_ = true;
    DynamicModel vip_;
    QList<DynamicModel> history_;
    QWidget* content_ = nullptr;
    QVBoxLayout* column_ = nullptr;
    AppTextField* remark_ = nullptr;
    QLabel* counter_ = nullptr;
    PaintedButton* saveButton_ = nullptr;
};
