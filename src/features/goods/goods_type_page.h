#pragma once

// The category pages: the managed list with its detail, adding, editing and picking a category.

#include "core/ui/adaptive/list_detail_layout.h"
#include "core/ui/app_page.h"
#include "core/ui/list/paged_list_controller.h"
#include "core/ui/nav/page_lifecycle.h"
#include "shared/models/goods_models.h"

#include <QPointer>
#include <optional>
#include <qcoro/qcorotask.h>

class AppTextField;
class BottomButtonBar;
class GoodsBImageBar;
class GoodsBDeleteSaveBar;
class PagedListView;
class QVBoxLayout;
class SectionCard;

// Every category in the server's order; choosing one opens its edit page beside the list.
class GoodsTypePage : public AppPage, public PageLifecycle
{
    Q_OBJECT
public:
    explicit GoodsTypePage(QWidget* parent = nullptr);
    ~GoodsTypePage() override;
    QString routeName() const override { return QStringLiteral("GoodsTypePage"); }
    void viewWillAppear() override;

private:
    void setupContent();
    QWidget* cell(int index);
    QCoro::Task<void> openAdd();
    void reload();

    PagedListController<GoodsTypeModel>* list_ = nullptr;
    ListDetailLayoutController layoutController_;
    ListDetailLayout* layout_ = nullptr;
    int appearCount_ = 0;
};

// Adds a top-level category, or a sub-category of `parentType`. Closes itself once saved.
class AddGoodsTypePage : public AppPage
{
    Q_OBJECT
public:
    explicit AddGoodsTypePage(std::optional<GoodsTypeModel> parentType = std::nullopt, QWidget* parent = nullptr);
    QString routeName() const override { return QStringLiteral("AddGoodsTypePage"); }

private:
    void setupContent();
    QCoro::Task<void> save();
    QCoro::Task<void> pickImage();
    void showNameError(const QString& text);

    std::optional<GoodsTypeModel> parentType_;
    AppTextField* name_ = nullptr;
    AppTextField* orderNo_ = nullptr;
    AppTextField* remark_ = nullptr;
    GoodsBImageBar* imageBar_ = nullptr;
    BottomButtonBar* bar_ = nullptr;
    std::optional<QByteArray> image_;
    bool saving_ = false;
};

// Edits, re-images or deletes one category; a top-level one lists its sub-categories.
class EditGoodsTypePage : public AppPage, public PageLifecycle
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
    void showNameError(const QString& text);

    GoodsTypeModel goodsType_;
    AppTextField* name_ = nullptr;
    AppTextField* orderNo_ = nullptr;
    AppTextField* remark_ = nullptr;
    GoodsBImageBar* imageBar_ = nullptr;
    GoodsBDeleteSaveBar* bar_ = nullptr;
    SectionCard* subCard_ = nullptr;
    QList<GoodsTypeModel> subTypes_;
    std::optional<QByteArray> image_;
    bool nameError_ = false;
    bool saving_ = false;
    bool deleting_ = false;
};

// Picks one category: pops the very record the list received, or nothing when closed otherwise.
class ChooseGoodsTypePage : public AppPage, public PageLifecycle
{
    Q_OBJECT
public:
    explicit ChooseGoodsTypePage(QWidget* parent = nullptr);
    ~ChooseGoodsTypePage() override;
    QString routeName() const override { return QStringLiteral("ChooseGoodsTypePage"); }
    void viewWillAppear() override;

private:
    void setupContent();
    QWidget* cell(int index);

    PagedListController<GoodsTypeModel>* list_ = nullptr;
};
