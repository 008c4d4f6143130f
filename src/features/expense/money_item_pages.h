#pragma once

// The expense items: the picker the expense pages choose from, and adding, changing and deleting
// one item.

#include "core/ui/list/paged_list_controller.h"
#include "core/ui/nav/app_page.h"
#include "core/ui/nav/page_lifecycle.h"
#include "shared/models/bill_models.h"

#include <optional>
#include <qcoro/qcorotask.h>

class BottomButtonBar;
class FormInputRow;

// Pops the tapped MoneyItemModel, or nothing when closed otherwise; reloads on every appearance.
class ChooseMoneyItemPage : public AppPage, public PageLifecycle
{
    Q_OBJECT
public:
    explicit ChooseMoneyItemPage(QWidget* parent = nullptr);
    ~ChooseMoneyItemPage() override;
    QString routeName() const override { return QStringLiteral("ChooseMoneyItemPage"); }
    void viewWillAppear() override;
    QSize sizeHint() const override { return QSize(560, QWIDGETSIZE_MAX); }
    bool hasHeightForWidth() const override { return false; }
    PagedListController<MoneyItemModel>* list() const { return list_; }

private:
    QWidget* cell(int index);
    PagedListController<MoneyItemModel>* list_ = nullptr;
};

// Adds an item (no item) or changes one; an item with an "ID" can also be deleted.
class MoneyItemFormPage : public AppPage
{
    Q_OBJECT
public:
    explicit MoneyItemFormPage(std::optional<MoneyItemModel> item = std::nullopt, QWidget* parent = nullptr);
    QString routeName() const override
    {
        return item_ ? QStringLiteral("EditMoneyItemPage") : QStringLiteral("AddMoneyItemPage");
    }
    QCoro::Task<void> save();
    QCoro::Task<void> remove();
    bool canDelete() const { return id_.has_value(); }
    FormInputRow* nameRow() const { return name_; }
    FormInputRow* remarkRow() const { return remark_; }

private:
    void setupContent();

    std::optional<MoneyItemModel> item_;
    std::optional<QString> id_;
    FormInputRow* name_ = nullptr;
    FormInputRow* remark_ = nullptr;
    BottomButtonBar* bar_ = nullptr;
    bool saving_ = false;
    bool deleting_ = false;
};
