#pragma once

// The changes of a member's points, page by page; read only.

#include "features/vip/vip_info_detail_records_page.h"

class VipInfoDetailIntergralPage : public VipInfoDetailRecordsPage
{
    Q_OBJECT
public:
    explicit VipInfoDetailIntergralPage(VipInfoModel member, QWidget* parent = nullptr);
    QString routeName() const override { return QStringLiteral("VipInfoDetailIntergralPage"); }

    // The whole change with its sign: "+0", "+12", "-2".
    static QString signedChange(const Json& points);
    static QString rowSemanticLabel(const VipIntegralMoneyModel& row);

private:
    void setupContent();
    QWidget* card(int index) const;
};
