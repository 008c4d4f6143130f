#pragma once

// Publishing a new recharge gift rule: the form with its gift lines, then "确定发布"; the page
// closes once the rule is stored.

#include "features/marketing/gift_rule_pages.h"

class AddAddGiftPage : public GiftRuleAddPage<AddGiftModel>
{
    Q_OBJECT
public:
    explicit AddAddGiftPage(QWidget* parent = nullptr) : GiftRuleAddPage(parent) {}
    QString routeName() const override { return QStringLiteral("AddAddGiftPage"); }
};
