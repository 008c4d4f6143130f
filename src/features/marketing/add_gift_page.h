#pragma once

// The shop's recharge gift rules by period state (ongoing, not started, ended), beside the editor
// of the chosen one; the add action publishes a new one.

#include "features/marketing/gift_rule_pages.h"

class AddGiftPage : public GiftRuleListPage<AddGiftModel>
{
    Q_OBJECT
public:
    explicit AddGiftPage(QWidget* parent = nullptr) : GiftRuleListPage(parent) {}
    QString routeName() const override { return QStringLiteral("AddGiftPage"); }
};
