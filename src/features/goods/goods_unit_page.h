#pragma once

// The unit pages: the managed list with its detail, adding, editing and picking a unit.

#include "core/ui/list/managed_list_page.h"
#include "features/goods/goods_category_page.h"
#include "shared/models/goods_models.h"

#include <qcoro/qcorotask.h>

class AppTextField;
class BottomButtonBar;
class GoodsBDeleteSaveBar;

// Every unit; choosing one opens its edit page beside the list. F5 / Ctrl+R reload, Ctrl+N adds.
class GoodsUnitPage : public ManagedListPage<GoodsUnitModel>
{
    Q_OBJECT
public:
    explicit GoodsUnitPage(QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* refresh_ = nullptr;
};

// Adds a unit; closes itself once saved.
class AddGoodsUnitPage : public CategoryFormPage
{
    Q_OBJECT
public:
    explicit AddGoodsUnitPage(QWidget* parent = nullptr);
    QString routeName() const override { return QStringLiteral("AddGoodsUnitPage"); }

private:
    void setupContent();
    QCoro::Task<void> save();

    AppTextField* name_ = nullptr;
    AppTextField* remark_ = nullptr;
    BottomButtonBar* bar_ = nullptr;
};

// Edits or deletes one unit; closes itself once saved or deleted.
class EditGoodsUnitPage : public CategoryFormPage
{
    Q_OBJECT
public:
    explicit EditGoodsUnitPage(GoodsUnitModel goodsUnit, QWidget* parent = nullptr);
    QString routeName() const override { return QStringLiteral("EditGoodsUnitPage"); }

private:
    void setupContent();
    QCoro::Task<void> save();
    QCoro::Task<void> remove();

    GoodsUnitModel goodsUnit_;
    AppTextField* name_ = nullptr;
    AppTextField* remark_ = nullptr;
    GoodsBDeleteSaveBar* bar_ = nullptr;
};

// Picks one unit: pops the very record the list received, or nothing when closed otherwise.
class ChooseGoodsUnitPage : public ChooseCategoryPage<GoodsUnitModel>
{
    Q_OBJECT
public:
    explicit ChooseGoodsUnitPage(QWidget* parent = nullptr);
    QString routeName() const override { return QStringLiteral("ChooseGoodsUnitPage"); }
};
