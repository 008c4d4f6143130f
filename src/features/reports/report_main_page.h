#pragma once

// The reports area holds the report tab: this menu, the report entries, the report pages and their
// filters, the bill lists and the report widgets (widgets/).
//
// The report tab's root: the fourteen business reports as icon buttons in four groups.

#include "shared/nav/menu_hub.h"

struct ReportMenuItem
{
    QString name; // the simplified-Chinese title, which names the icon
    NavEntry entry;

    QString image() const { return QStringLiteral("n") + name; }
};

struct ReportMenuGroup
{
    QList<ReportMenuItem> items;
    QString id;
    NavTitle title;

    QString localizedTitle(const S& s) const { return title(s); }
};

// Built from the report entries once, on first use.
const QList<ReportMenuGroup>& kReportMenuGroups();

class ReportMainPage : public MenuHubPage
{
    Q_OBJECT
public:
    explicit ReportMainPage(QWidget* parent = nullptr);
    QString routeName() const override { return QStringLiteral("ReportMainPage"); }
};
