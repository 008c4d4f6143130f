#pragma once

// One recharge gift rule of the list to edit, save or delete; its gift lines come with the stored
// rule.

#include "features/marketing/gift_rule_pages.h"

class EditAddGiftPage : public GiftRuleEditPage<AddGiftModel>
{
    Q_OBJECT
public:
    explicit EditAddGiftPage(AddGiftModel rule, QWidget* parent = nullptr) : GiftRuleEditPage(std::move(rule), parent)
    {}
    QString routeName() const override { return QStringLiteral("EditAddGiftPage"); }
};
