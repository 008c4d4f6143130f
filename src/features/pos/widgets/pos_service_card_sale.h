#pragma once

// A count-card or time-card use: the service line built from the member's card item, the staff's
// commission text and what the bill holds; its request is PosRequests::serviceCardUseParams.

#include "core/model/json.h"
#include "shared/models/goods_models.h"
#include "shared/models/login_model.h"
#include "shared/models/vip_models.h"

#include <QList>
#include <QString>
#include <optional>

enum class ServiceCardKind { calc, time };

class ServiceCardSale
{
public:
    static QString cardName(ServiceCardKind kind);
    static int completeMode(ServiceCardKind kind);
    static int serviceType(ServiceCardKind kind);

    // The count-card price applies to count cards of companies that price each use.
    static bool usesCountPrice(ServiceCardKind kind, const LoginModel& login);
    static GoodsModel newGoods(const JsonMap& cardItem, bool countPrice);
    static QString commissionText(const std::optional<QList<JsonMap>>& rows, const QString& placeholder);
    // The uses to record, or none: a count below 1 would credit uses back.
    static std::optional<qint64> useCount(const QString& text);

    struct Bill
    {
        ServiceCardKind kind = ServiceCardKind::calc;
        VipInfoModel member;
        std::optional<GoodsModel> line;
        std::optional<QList<JsonMap>> commissionRows;
        bool photo = false;
        bool sms = false;
        QString count;
        QString remark;
    };
};
