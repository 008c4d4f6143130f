#pragma once

// One booked expense, read-only, with its delete. An expense is corrected by deleting it and booking
// it again; a row that names no bill offers no delete.

#include "core/ui/nav/app_page.h"
#include "shared/models/bill_models.h"

#include <qcoro/qcorotask.h>

class AdaptiveActions;

class EditShopMoneyOutPage : public AppPage
{
    Q_OBJECT
public:
    explicit EditShopMoneyOutPage(ShopMoneyOutModel row, QWidget* parent = nullptr);
    QString routeName() const override { return QStringLiteral("EditShopMoneyOutPage"); }
    QCoro::Task<void> remove();
    bool canDelete() const;
    bool deleting() const { return deleting_; }

private:
    void setupContent();
    void setDeleting(bool on);

    ShopMoneyOutModel row_;
    AdaptiveActions* bar_ = nullptr;
    bool deleting_ = false;
};
