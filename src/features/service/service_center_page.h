#pragma once

// The service tab's root: the member-care, booking and after-sales sections of tiles, the first
// three member-care tiles and the bookings tile with the server's counts.

#include "core/ui/nav/app_page.h"
#include "core/ui/nav/page_lifecycle.h"
#include "shared/nav/nav_entry.h"

#include <QHash>
#include <qcoro/qcorotask.h>

class MenuHubBody;
class NavScaffold;

class ServiceCenterPage : public AppPage, public PageLifecycle
{
    Q_OBJECT
public:
    explicit ServiceCenterPage(QWidget* parent = nullptr);
    QString routeName() const override { return QStringLiteral("ServiceCenterPage"); }
    void viewWillAppear() override;

    // Section keys with their tile keys, the simplified-Chinese titles whatever the language.
    static const QList<std::pair<QString, QStringList>>& sections();
    // Tile key → permission code, for every tile with an entry.
    static const QHash<QString, QString>& purviewCodes();
    // A new page for a tile key; none for a tile without an entry.
    static AppPage* pageFor(const QString& tileKey);

    // The count a tile shows; 0 without one.
    qint64 badge(const QString& tileKey) const;
    QCoro::Task<void> loadCounts();

protected:
    bool event(QEvent* event) override;

private:
    void setupContent();
    QString shopId_;
    QHash<QString, qint64> counts_;
    // Answers apply in the order they were asked: an older one never replaces a newer one.
    int asked_ = 0;
    int applied_ = 0;
    MenuHubBody* hub_ = nullptr;
    NavScaffold* scaffold_ = nullptr;
    bool classic_ = false;
};
