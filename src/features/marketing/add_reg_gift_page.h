#pragma once

// Publishing a new registration gift rule: the form with its gift coupons, then "确定发布"; the
// page closes once the rule is stored.

#include "features/marketing/gift_rule_pages.h"

class AddRegGiftPage : public GiftRuleAddPage<RegGiftModel>
{
    Q_OBJECT
public:
    explicit AddRegGiftPage(QWidget* parent = nullptr) : GiftRuleAddPage(parent) {}
    QString routeName() const override { return QStringLiteral("AddRegGiftPage"); }
};
