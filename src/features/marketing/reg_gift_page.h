#pragma once

// The shop's registration gift rules by period state (ongoing, not started, ended), beside the
// editor of the chosen one; the add action publishes a new one.

#include "features/marketing/gift_rule_pages.h"

class RegGiftPage : public GiftRuleListPage<RegGiftModel>
{
    Q_OBJECT
public:
    explicit RegGiftPage(QWidget* parent = nullptr) : GiftRuleListPage(parent) {}
    QString routeName() const override { return QStringLiteral("RegGiftPage"); }
};
