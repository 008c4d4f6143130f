#pragma once

// The service employees with their booked hours of a day, to choose who serves a booking, and one
// employee's bookings of that day.

#include "core/ui/controls/tap_area.h"
#include "core/ui/list/paged_list_controller.h"
#include "core/ui/nav/app_page.h"
#include "core/ui/nav/page_lifecycle.h"
#include "core/ui/theme/theme_follower.h"
#include "shared/models/commission_models.h"
#include "shared/models/shop_model.h"

#include <QDateTime>
#include <array>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QLabel;

// The 24 hours of one employee's day in two rows of twelve, free or booked; cells take no taps.
// It reads as the 24 cell labels in order.
class ServiceHourGrid : public QWidget
{
    Q_OBJECT
public:
    explicit ServiceHourGrid(const std::array<bool, 24>& busy, QWidget* parent = nullptr);
    static constexpr int kCellHeight = 48;
    // "10点：已预约" and its variants.
    static QString cellLabel(int hour, bool busy);
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    bool isBusy(int hour) const { return hour >= 0 && hour < 24 && busy_[size_t(hour)]; }
    // Where that hour's cell stands.
    QRect cellRect(int hour) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::array<bool, 24> busy_;
};

// One employee of the picker: who, the day's bookings button and the hour grid. A tap anywhere
// but on the button chooses the employee.
class ServiceEmployeeCard : public ThemeFollower<TapArea>
{
    Q_OBJECT
public:
    ServiceEmployeeCard(ServiceEmployeeModel employee, std::function<void()> onChoose, std::function<void()> onBookings,
                        QWidget* parent = nullptr);
    static QString summary(const ServiceEmployeeModel& employee);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void applyTheme() override;
    QList<std::pair<QLabel*, int>> tones_; // label, 0 plain / 1 dim
};

class ChooseServiceEmployeePage : public AppPage, public PageLifecycle
{
    Q_OBJECT
public:
    // Without a date-time the picker starts at now.
    explicit ChooseServiceEmployeePage(std::optional<QDateTime> serviceDate = std::nullopt, QWidget* parent = nullptr);
    ~ChooseServiceEmployeePage() override;
    QString routeName() const override { return QStringLiteral("ChooseServiceEmployeePage"); }
    void viewWillAppear() override;
    QDateTime serviceDate() const { return serviceDate_; }
    PagedListController<ServiceEmployeeModel>* list() const { return list_; }
    QCoro::Task<void> chooseDate();

    // The date-time wheel; tests replace it.
    static inline std::function<QCoro::Task<std::optional<QDateTime>>(QWidget*, QDateTime)> pickDateTime;
    // The employee pages of the add action and the bottom bar; until they are built, the registry's
    // entry opens its notice.
    static inline std::function<void(QWidget*)> openEmployees;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void setupContent();
    void showDate();
    // The label over the date-time beside the button from 480 wide; narrower, the date-time under both.
    void placeHeader();
    QWidget* cell(int index);

    QDateTime serviceDate_;
    PagedListController<ServiceEmployeeModel>* list_ = nullptr;
    QLabel* date_ = nullptr;
    QWidget* header_ = nullptr;
    QWidget* dateTitle_ = nullptr;
    QWidget* chooseButton_ = nullptr;
};

class EmployeeBookPage : public AppPage, public PageLifecycle
{
    Q_OBJECT
public:
    EmployeeBookPage(ServiceEmployeeModel employee, QDateTime serviceDate, QWidget* parent = nullptr);
    ~EmployeeBookPage() override;
    QString routeName() const override { return QStringLiteral("EmployeeBookPage"); }
    void viewWillAppear() override;
    static QString title(const QString& name, const QDateTime& date);

private:
    ServiceEmployeeModel employee_;
    QDateTime serviceDate_;
    PagedListController<BookManagerModel>* list_ = nullptr;
};
