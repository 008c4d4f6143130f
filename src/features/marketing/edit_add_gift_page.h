#pragma once

// One recharge gift rule of the list to edit, save or delete. The list row carries no gift lines,
// so the form stays read-only and Save off until the stored rule has been loaded.

#include "core/ui/app_page.h"
#include "shared/models/marketing_models.h"

#include <optional>
#include <qcoro/qcorotask.h>

class BottomButtonBar;
class MbAddGiftForm;

class EditAddGiftPage : public AppPage
{
    Q_OBJECT
public:
    explicit EditAddGiftPage(AddGiftModel rule, QWidget* parent = nullptr);
    QString routeName() const override { return QStringLiteral("EditAddGiftPage"); }
    MbAddGiftForm* form() const { return form_; }
    BottomButtonBar* bar() const { return bar_; }
    const AddGiftModel& model() const { return model_; }
    bool isLoaded() const { return loaded_; }
    QCoro::Task<void> save();
    QCoro::Task<void> remove();
    QCoro::Task<void> addGoods();

private:
    QCoro::Task<void> load();

    AddGiftModel model_;
    std::optional<QString> billId_;
    MbAddGiftForm* form_ = nullptr;
    BottomButtonBar* bar_ = nullptr;
    bool loaded_ = false;
    bool saving_ = false;
    bool deleting_ = false;
};
