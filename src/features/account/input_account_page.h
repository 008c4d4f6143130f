#pragma once

// The journal of the funding accounts: every movement of money on a shop's accounts in a range,
// for all accounts or one; and the custom filter behind its fifth tab.

#include "core/report/report_chart_page.h"
#include "core/ui/nav/app_page.h"
#include "features/common/range_filter_form.h"

#include <QDateTime>
#include <optional>

struct InputAccountFilterResult
{
    QDateTime beginDate;
    QDateTime endDate;
    QString payTypeID; // "" = all accounts
    QString shopID;
};
Q_DECLARE_METATYPE(InputAccountFilterResult)

class InputAccountPage : public ReportChartPage
{
    Q_OBJECT
public:
    // Account mode shows one account of the given shop; a null account leaves the key out.
    InputAccountPage(std::optional<QString> shopId = std::nullopt, std::optional<QString> payTypeId = std::nullopt,
                     bool fromAccount = false);
    QString routeName() const override { return QStringLiteral("InputAccountPage"); }
    // "收入" for zero or more after single precision, "支出" below.
    static QString directionText(const Json& money);

private:
    static ReportChartOptions options(std::optional<QString> shopId, std::optional<QString> payTypeId,
                                      bool fromAccount);
};

// Starts from today and the signed-in shop every time; pops an InputAccountFilterResult.
class InputAccountFilterPage : public AppPage
{
    Q_OBJECT
public:
    explicit InputAccountFilterPage(QWidget* parent = nullptr);
    QString routeName() const override { return QStringLiteral("InputAccountFilterPage"); }
    InputAccountFilterResult result() const;
    void confirm();

private:
    void setupContent();
    QCoro::Task<void> pickShop();
    QCoro::Task<void> pickAccount();

    RangeFilterForm form_;
    QString shopId_;
    QString shopName_;
    QString payTypeId_;
};
