#pragma once

// The stock alerts: the signed-in shop's goods that the server flags, each with its stock and the
// minimum and maximum it is held to, the crossed limit marked.

#include "core/ui/nav/app_page.h"
#include "core/ui/nav/page_lifecycle.h"
#include "shared/models/goods_models.h"

#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class StockGoodsList;
class StockOtherBottomLabel;

class StockTipsPage : public AppPage, public PageLifecycle
{
    Q_OBJECT
public:
    // The code scan of the page; tests replace it.
    static std::function<QCoro::Task<std::optional<QString>>(QWidget*)> scanner;

    explicit StockTipsPage(QWidget* parent = nullptr);
    QString routeName() const override { return QStringLiteral("StockTipsPage"); }
    void viewWillAppear() override;

private:
    void setupContent();
    QWidget* cell(const GoodsModel& goods);

    StockGoodsList* goods_ = nullptr;
    StockOtherBottomLabel* count_ = nullptr;
};
