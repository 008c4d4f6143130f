#pragma once

// The changes of a member's stored-value balance, page by page; read only.

#include "features/vip/vip_info_detail_records_page.h"

class VipInfoDetailMoneyPage : public VipInfoDetailRecordsPage
{
    Q_OBJECT
public:
    explicit VipInfoDetailMoneyPage(VipInfoModel member, QWidget* parent = nullptr);
    QString routeName() const override { return QStringLiteral("VipInfoDetailMoneyPage"); }

    // "+" for zero and gains; a loss keeps its own "-".
    static QString signedChange(const Json& money);
    // What a screen reader hears for one row.
    static QString rowSemanticLabel(const VipIntegralMoneyModel& row);

private:
    void setupContent();
    QWidget* card(int index) const;
};
