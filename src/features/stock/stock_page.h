#pragma once

// The stock tab's root: the twelve stock and purchasing functions as icon tiles in three sections.

#include "shared/nav/menu_hub.h"

struct StockMenuItem
{
    QString key; // the simplified-Chinese title, which names the icon
    NavEntry entry;

    static StockMenuItem fromEntry(const NavEntry& entry);
    QString image() const { return QStringLiteral("KC") + key; }
    QString localizedTitle(const S& s) const { return entry.title(s); }
};

struct StockMenuSection
{
    QList<StockMenuItem> items;
    NavTitle title;
    QString firstCode; // the permission code of its first entry, which keys its card
};

class StockPage : public MenuHubPage
{
    Q_OBJECT
public:
    explicit StockPage(QWidget* parent = nullptr);
    QString routeName() const override { return QStringLiteral("StockPage"); }

    // Built from the stock entries once, on first use.
    static const QList<StockMenuSection>& sections();
};
