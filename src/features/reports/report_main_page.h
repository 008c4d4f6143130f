#pragma once

// The report tab's root: the fourteen business reports as icon buttons in four groups.

#include "core/ui/app_page.h"
#include "features/shell/nav_registry.h"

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

class ReportMainPage : public AppPage
{
    Q_OBJECT
public:
    explicit ReportMainPage(QWidget* parent = nullptr);
    QString routeName() const override { return QStringLiteral("ReportMainPage"); }

protected:
    bool event(QEvent* event) override;

private:
    class NavScaffold* scaffold_ = nullptr;
};
