#pragma once

// What a count-card or time-card use sends: the service line built from the member's card item,
// the staff's commission shares and the bill's parameters.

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
    static QString interfaceCode(ServiceCardKind kind);
    static int completeMode(ServiceCardKind kind);
    static int serviceType(ServiceCardKind kind);

    // The count-card price applies to count cards of companies that price each use.
    static bool usesCountPrice(ServiceCardKind kind, const LoginModel& login);
    static GoodsModel newGoods(const JsonMap& cardItem, bool countPrice);
    // One entry per employee share, rule by rule, as compact JSON text.
    static QString commissionList(const std::optional<QList<JsonMap>>& rows);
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
    static JsonMap buildParams(const Bill& bill, const LoginModel& login);
};
