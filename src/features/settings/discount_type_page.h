#pragma once

#include "core/ui/list/managed_list_page.h"
#include "core/ui/nav/app_page.h"
#include "shared/models/vip_models.h"

#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

class AdaptiveActions;
class S;
class BottomButtonBar;
class FormInputRow;
class FormSwitchRow;
class FormTextAreaRow;

// The company's member discount types ("消费折扣"): the whole list in one answer, and beside it the
// edit page of the chosen one.
class DiscountTypePage : public ManagedListPage<DiscountModel>
{
    Q_OBJECT
public:
    explicit DiscountTypePage(QWidget* parent = nullptr);
};

// "折扣率 0.90" / "Discount rate 0.90": the rate line of a discount type in the list. The label of a
// message set that has none is "折扣率"; a Chinese label loses its spacing.
QString discountRateText(const S* messages, const Json& rate);

// The fields both discount forms show.
struct DiscountTypeFields
{
    FormInputRow* name = nullptr;
    FormInputRow* rate = nullptr;
    FormTextAreaRow* remark = nullptr;
    FormSwitchRow* isDefault = nullptr;
};

// Adds a discount type; one saved as default becomes the company's default at once.
class AddDiscountTypePage : public AppPage
{
    Q_OBJECT
public:
    explicit AddDiscountTypePage(QWidget* parent = nullptr);
    QString routeName() const override { return QStringLiteral("AddDiscountTypePage"); }
    QCoro::Task<void> save();
    const DiscountTypeFields& fields() const { return fields_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void setupContent();

    DiscountTypeFields fields_;
    bool isDefault_ = false;
    BottomButtonBar* bar_ = nullptr;
    QWidget* body_ = nullptr;
    bool saving_ = false;
};

// Edits or deletes one discount type; closes itself once done. A record without an ID offers no
// delete.
class EditDiscountTypePage : public AppPage
{
    Q_OBJECT
public:
    explicit EditDiscountTypePage(DiscountModel discount, QWidget* parent = nullptr);
    QString routeName() const override { return QStringLiteral("EditDiscountTypePage"); }
    QCoro::Task<void> save();
    QCoro::Task<void> remove();
    bool canDelete() const { return id_.has_value(); }
    const DiscountTypeFields& fields() const { return fields_; }

private:
    void setupContent();
    void setBusy();

    DiscountModel discount_;
    std::optional<QString> id_;
    DiscountTypeFields fields_;
    bool isDefault_ = false;
    AdaptiveActions* actions_ = nullptr;
    bool saving_ = false;
    bool deleting_ = false;
};
