#pragma once

// The category pages: the managed list with its detail, adding, editing and picking a category.

#include "core/ui/list/managed_list_page.h"
#include "features/goods/goods_category_page.h"
#include "shared/models/goods_models.h"

#include <optional>
#include <qcoro/qcorotask.h>

class AppTextField;
class BottomButtonBar;
class GoodsBImageBar;
class GoodsBDeleteSaveBar;
class SectionCard;

// Every category in the server's order; choosing one opens its edit page beside the list.
class GoodsTypePage : public ManagedListPage<GoodsTypeModel>
{
    Q_OBJECT
public:
    explicit GoodsTypePage(QWidget* parent = nullptr);
};

// Adds a top-level category, or a sub-category of `parentType`. Closes itself once saved.
class AddGoodsTypePage : public CategoryFormPage
{
    Q_OBJECT
public:
    explicit AddGoodsTypePage(std::optional<GoodsTypeModel> parentType = std::nullopt, QWidget* parent = nullptr);
    QString routeName() const override { return QStringLiteral("AddGoodsTypePage"); }

private:
    void setupContent();
    QCoro::Task<void> save();
    QCoro::Task<void> pickImage();

    std::optional<GoodsTypeModel> parentType_;
    AppTextField* name_ = nullptr;
    AppTextField* orderNo_ = nullptr;
    AppTextField* remark_ = nullptr;
    GoodsBImageBar* imageBar_ = nullptr;
    BottomButtonBar* bar_ = nullptr;
    std::optional<QByteArray> image_;
};

// Edits, re-images or deletes one category; a top-level one lists its sub-categories.
class EditGoodsTypePage : public CategoryFormPage, public PageLifecycle
{
    Q_OBJECT
public:
    explicit EditGoodsTypePage(GoodsTypeModel goodsType, QWidget* parent = nullptr);
    QString routeName() const override { return QStringLiteral("EditGoodsTypePage"); }
    void viewWillAppear() override;

private:
    void setupContent();
    bool isTop() const;
    QCoro::Task<void> loadData();
    void showSubTypes();
    QCoro::Task<void> save();
    QCoro::Task<void> remove();
    QCoro::Task<void> pickImage();

    GoodsTypeModel goodsType_;
    AppTextField* name_ = nullptr;
    AppTextField* orderNo_ = nullptr;
    AppTextField* remark_ = nullptr;
    GoodsBImageBar* imageBar_ = nullptr;
    GoodsBDeleteSaveBar* bar_ = nullptr;
    SectionCard* subCard_ = nullptr;
    QList<GoodsTypeModel> subTypes_;
    std::optional<QByteArray> image_;
};

// Picks one category: pops the very record the list received, or nothing when closed otherwise.
class ChooseGoodsTypePage : public ChooseCategoryPage<GoodsTypeModel>
{
    Q_OBJECT
public:
    explicit ChooseGoodsTypePage(QWidget* parent = nullptr);
    QString routeName() const override { return QStringLiteral("ChooseGoodsTypePage"); }
};
