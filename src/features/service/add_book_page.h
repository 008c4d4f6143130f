#pragma once

// Taking one booking: the bookable item, the time, the employee for a service, the quantity and the
// customer, for a member or a walk-in customer. A saved booking returns to the root page.

#include "core/ui/nav/app_page.h"
#include "shared/models/commission_models.h"
#include "shared/models/shop_model.h"
#include "shared/models/vip_models.h"

#include <QDateTime>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class BottomButtonBar;
class FormInputRow;
class FormSelectRow;
class FormTextRow;
class PaintedButton;

// What the employee picker gives back: the employee and the date-time chosen there.
struct ServiceEmployeeChoice
{
    ServiceEmployeeModel employee;
    QDateTime time;
};

class AddBookPage : public AppPage
{
    Q_OBJECT
public:
    explicit AddBookPage(std::optional<VipInfoModel> member = std::nullopt, QWidget* parent = nullptr);
    ~AddBookPage() override;
    QString routeName() const override { return QStringLiteral("AddBookPage"); }
    QCoro::Task<void> save();

    // The pickers of the page; tests replace them.
    static inline std::function<QCoro::Task<std::optional<BookServiceModel>>(QWidget*)> chooseBook;
    static inline std::function<QCoro::Task<std::optional<QDateTime>>(QWidget*, QDateTime)> chooseTime;
    static inline std::function<QCoro::Task<std::optional<ServiceEmployeeChoice>>(QWidget*, std::optional<QDateTime>)>
        chooseEmployee;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void setupContent();
    QWidget* servicesCard();
    QWidget* customerCard();
    void submitButtons();
    void linkTabOrder();
    void redraw();
    // The page's busy state: both submit buttons off while a save or its look-up runs.
    void setSaving(bool on);
    void recalcTotal();
    void arrange();
    void fail(QWidget* row, QWidget* focus, const QString& text);
    QCoro::Task<void> pickBook();
    QCoro::Task<void> pickTime();
    QCoro::Task<void> pickEmployee();
    // Asks before a service is booked over the chosen employee's booked time; false: do not save.
    QCoro::Task<bool> goAheadOverEmployeeBookings();

    std::optional<VipInfoModel> member_;
    int goodsMode_ = 0;
    QString itemId_;
    QString itemGoodsId_;
    std::optional<QString> itemName_;
    QString employeeId_;
    std::optional<QString> employeeName_;
    std::optional<QDateTime> time_;
    QString priceText_;
    QString totalText_;
    bool totalShown_ = false;
    bool saving_ = false;
    bool itemError_ = false, timeError_ = false, quantityError_ = false, nameError_ = false;

    FormSelectRow* itemRow_ = nullptr;
    FormSelectRow* timeRow_ = nullptr;
    FormSelectRow* employeeRow_ = nullptr;
    FormTextRow* priceRow_ = nullptr;
    FormInputRow* quantityRow_ = nullptr;
    FormTextRow* totalRow_ = nullptr;
    FormInputRow* nameRow_ = nullptr;
    FormInputRow* phoneRow_ = nullptr;
    FormInputRow* remarkRow_ = nullptr;
    PaintedButton* inlineSubmit_ = nullptr;
    BottomButtonBar* bar_ = nullptr;
    QWidget* grid_ = nullptr;
    bool wide_ = false;
};
