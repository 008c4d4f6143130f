/*
 * Declares a page that keeps its typed values in a form controller and its photos in an images
 * controller, with the widgets built on top of both. The flags carry state between the field
 * callback, the coroutines and the back guard, which run at different times.
 */
#pragma once

#include "core/ui/nav/app_page.h"
#include "core/ui/nav/page_lifecycle.h"
#include "features/goods/goods_form.h"

#include <QVariant>
#include <optional>
#include <qcoro/qcorotask.h>

class BottomButtonBar;
class GoodsImageUploadField;
class GoodsImagesController;
class NavScaffold;
class SectionCard;

// Creates one goods item or service (mode 1), with its photos, a code the server may generate,
// the opening stock and the signed-in shop. Closes itself once saved.
class AddGoodsPage : public AppPage, public PageLifecycle
{
    Q_OBJECT
public:
    explicit AddGoodsPage(std::optional<int> mode = std::nullopt, QWidget* parent = nullptr);
    QString routeName() const override { return QStringLiteral("AddGoodsPage"); }
    void viewWillAppear() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QCoro::Task<void> askToLeave();
    void leave(const QVariant& result);
    void setupContent();
    QString titleText() const;
    void resetForMode();
    void changeMode(int mode);
    QCoro::Task<void> initCode();
    QCoro::Task<void> save();
    void showFailure(const QString& key);

    GoodsFormController form_;
    GoodsImagesController* images_ = nullptr;
    GoodsFormSections* sections_ = nullptr;
    GoodsImageUploadField* photos_ = nullptr;
    SectionCard* photoCard_ = nullptr;
    NavScaffold* scaffold_ = nullptr;
    BottomButtonBar* bar_ = nullptr;
    // 0 for a product, 1 for a service; the same number is sent with the save.
    int goodsMode_ = 0;
    bool saving_ = false;
    // Once raised it stays up for the life of the page.
    bool edited_ = false;
    bool filling_ = false;
    bool asking_ = false;
    // Lets a confirmed or saved exit pass the back guard.
    bool leaving_ = false;
    bool guardInstalled_ = false;
};
