#pragma once

#include "core/ui/list/managed_list_page.h"
#include "core/ui/nav/app_page.h"
#include "shared/models/vip_models.h"

#include <optional>
#include <qcoro/qcorotask.h>

class AdaptiveActions;
class BottomButtonBar;
class IntegralTypeForm;

// The company's points multipliers ("积分系数"): the list, the record's own default marked, and
// beside it (as a dialog on medium windows) the edit page of the chosen one.
class IntegralTypePage : public ManagedListPage<IntegralTypeModel>
{
    Q_OBJECT
public:
    explicit IntegralTypePage(QWidget* parent = nullptr);
};

// The checks and errors both points forms share: the money first, then the points; a purchase
// amount of 0 is refused too, since it makes the rate infinite.
class IntegralTypeFormPage : public AppPage
{
    Q_OBJECT
public:
    IntegralTypeForm* form() const { return form_; }
    bool isDefault() const { return isDefault_; }

protected:
    explicit IntegralTypeFormPage(QWidget* parent = nullptr) : AppPage(parent) {}
    // True when the form may be saved; else the first error is shown and focused.
    bool validate();
    QWidget* formRows();

    IntegralTypeForm* form_ = nullptr;
    bool isDefault_ = false;
    bool saving_ = false;
    bool deleting_ = false;
};

// Adds a points multiplier. Its default flag goes to the server only: the session keeps its
// default until the configuration is loaded again.
class AddIntegralTypePage : public IntegralTypeFormPage
{
    Q_OBJECT
public:
    explicit AddIntegralTypePage(QWidget* parent = nullptr);
    QString routeName() const override { return QStringLiteral("AddIntegralTypePage"); }
    QCoro::Task<void> save();

private:
    BottomButtonBar* bar_ = nullptr;
};

// Edits or deletes one points multiplier; saved as default, it becomes the session's default at
// once. A record without an ID offers no delete.
class EditIntegralTypePage : public IntegralTypeFormPage
{
    Q_OBJECT
public:
    explicit EditIntegralTypePage(IntegralTypeModel type, QWidget* parent = nullptr);
    QString routeName() const override { return QStringLiteral("EditIntegralTypePage"); }
    QCoro::Task<void> save();
    QCoro::Task<void> remove();
    bool canDelete() const { return id_.has_value(); }

private:
    void setBusy();

    IntegralTypeModel type_;
    std::optional<QString> id_;
    AdaptiveActions* actions_ = nullptr;
};
