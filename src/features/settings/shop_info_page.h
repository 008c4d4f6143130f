#pragma once

#include "core/ui/form/record_edit_page.h"
#include "core/ui/list/managed_list_page.h"
#include "core/ui/nav/app_page.h"
#include "shared/models/shop_model.h"

#include <optional>
#include <qcoro/qcorotask.h>

class BottomButtonBar;
class QPushButton;
class ShopInfoForm;

// The company's shops ("门店档案"): the list, and beside it (or over it on narrow windows) the edit
// page of the chosen shop. The add action opens the add page as a side sheet.
class ShopInfoPage : public ManagedListPage<ShopModel>
{
    Q_OBJECT
public:
    explicit ShopInfoPage(QWidget* parent = nullptr);
};

// Adds a shop; closes itself once saved.
class AddShopInfoPage : public AppPage
{
    Q_OBJECT
public:
    explicit AddShopInfoPage(QWidget* parent = nullptr);
    QString routeName() const override { return QStringLiteral("AddShopInfoPage"); }
    ShopInfoForm* form() const { return form_; }
    QCoro::Task<void> save();

private:
    void setupContent();

    ShopInfoForm* form_ = nullptr;
    BottomButtonBar* bar_ = nullptr;
    bool saving_ = false;
};

// Edits or deletes one shop; closes itself once saved or deleted. A record without an ID offers no
// delete.
class EditShopInfoPage : public RecordEditPage
{
    Q_OBJECT
public:
    explicit EditShopInfoPage(ShopModel shop, QWidget* parent = nullptr);
    QString routeName() const override { return QStringLiteral("EditShopInfoPage"); }
    ShopInfoForm* form() const { return form_; }
    QCoro::Task<void> save();
    QCoro::Task<void> remove();
    bool canDelete() const { return id_.has_value(); }

private:
    void setupContent();
    void showActions() override;
    void setSaving(bool on);
    void setDeleting(bool on);

    ShopModel shop_;
    std::optional<QString> id_;
    ShopInfoForm* form_ = nullptr;
    QWidget* wideActions_ = nullptr;
    QPushButton* wideDelete_ = nullptr;
    QPushButton* wideSave_ = nullptr;
    BottomButtonBar* bar_ = nullptr;
};
