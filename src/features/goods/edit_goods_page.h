#pragma once

#include "core/ui/nav/app_page.h"
#include "features/goods/goods_form.h"
#include "shared/models/goods_models.h"

#include <qcoro/qcorotask.h>

class BottomButtonBar;
class GoodsImagesController;

// Changes or deletes one item. A save closes the page; a delete closes it and the page beneath.
class EditGoodsPage : public AppPage
{
    Q_OBJECT
public:
    explicit EditGoodsPage(GoodsModel goods, QWidget* parent = nullptr);
    QString routeName() const override { return QStringLiteral("EditGoodsPage"); }

private:
    void setupContent();
    bool isGoods() const;
    QString title() const; // the noun validate() takes
    QCoro::Task<void> save();
    QCoro::Task<void> remove();
    void showFailure(const QString& key);

    GoodsModel goods_;
    GoodsFormController form_;
    GoodsImagesController* images_ = nullptr;
    GoodsFormSections* sections_ = nullptr;
    BottomButtonBar* bar_ = nullptr;
    bool saving_ = false;
    bool deleting_ = false;
};
