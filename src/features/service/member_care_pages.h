#pragma once

// The three member-care lists: members registered, having a birthday, or whose count-card or
// time-card items expire in a period. Each is the shared list with its own configuration.

#include "features/service/widgets/service_vip_list.h"

class MonthAddVipPage : public ServiceVipList
{
    Q_OBJECT
public:
    explicit MonthAddVipPage(QWidget* parent = nullptr);
    QString routeName() const override { return QStringLiteral("MonthAddVipPage"); }
    static const ServiceVipListConfig& config();
    // The row of the new-member and birthday lists: name with its flags, phone, the date of
    // `dateKey` under `dateLabel`, and the list's icon.
    static ServiceVipRowContent vipRowContent(QWidget* context, const DynamicModel& row, const QString& icon,
                                              const QString& dateLabel, const QString& dateKey = u"CREATEDATE"_s);
    // The flags of a member, in order: blocked, then debt.
    static QStringList flags(const DynamicModel& row);
};

class BirthdayVipPage : public ServiceVipList
{
    Q_OBJECT
public:
    explicit BirthdayVipPage(QWidget* parent = nullptr);
    QString routeName() const override { return QStringLiteral("BirthdayVipPage"); }
    static const ServiceVipListConfig& config();
};

class InvalidVipPage : public ServiceVipList
{
    Q_OBJECT
public:
    explicit InvalidVipPage(QWidget* parent = nullptr);
    QString routeName() const override { return QStringLiteral("InvalidVipPage"); }
    static const ServiceVipListConfig& config();
    static ServiceVipRowContent rowContent(QWidget* context, const DynamicModel& row);
    // "goods x 3次" / "goods x 1 time" of a count card, the goods name alone for a time card.
    static QString goodsText(const DynamicModel& row);
};
