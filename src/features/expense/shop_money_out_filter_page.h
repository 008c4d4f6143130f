#pragma once

// The expense list's custom filter: the date range, one expense item or all, one payment method
// or all. Starts afresh every time it opens.

#include "core/ui/nav/app_page.h"
#include "features/common/range_filter_form.h"

#include <QDateTime>
#include <qcoro/qcorotask.h>

struct ShopMoneyOutFilterResult
{
    QDateTime beginDate;
    QDateTime endDate;
    QString itemID; // "" = all items
    QString payTypeID; // "" = all payment methods
};
Q_DECLARE_METATYPE(ShopMoneyOutFilterResult)

class ShopMoneyOutFilterPage : public AppPage
{
    Q_OBJECT
public:
    explicit ShopMoneyOutFilterPage(QWidget* parent = nullptr);
    QString routeName() const override { return QStringLiteral("ShopMoneyOutFilterPage"); }
    ShopMoneyOutFilterResult result() const;
    void confirm();
    QCoro::Task<void> chooseItem();
    QCoro::Task<void> choosePayType();

private:
    void setupContent();

    RangeFilterForm form_;
    QString itemId_;
    QString payTypeId_;
};
