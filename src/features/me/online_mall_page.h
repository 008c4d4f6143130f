#pragma once

// The online mall: the hardware items offered, as a grid of cards, newest load winning.

#include "core/model/json.h"
#include "core/ui/nav/app_page.h"
#include "core/ui/nav/page_lifecycle.h"

#include <QList>
#include <qcoro/qcorotask.h>

class AdaptiveGrid;

class OnlineMallPage : public AppPage, public PageLifecycle
{
    Q_OBJECT
public:
    explicit OnlineMallPage(QWidget* parent = nullptr);
    QString routeName() const override { return QStringLiteral("OnlineMallPage"); }
    void viewWillAppear() override;

    static JsonMap listParams();
    // "￥" and PRICE at single precision, two decimals.
    static QString priceText(const JsonMap& item);
    // A REMARKPRICE that differs from PRICE at single precision.
    static bool showsRemarkPrice(const JsonMap& item);
    // The image folder base, "/", the ID as one encoded segment and ".png"; empty without an
    // http(s) base.
    static QString pictureUrl(const QString& id);

    QCoro::Task<void> loadData();
    const QList<JsonMap>& items() const { return items_; }

private:
    void setupContent();
    void fillGrid();

    QList<JsonMap> items_;
    int requests_ = 0;
    AdaptiveGrid* grid_ = nullptr;
};
