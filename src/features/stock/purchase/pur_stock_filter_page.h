#pragma once

// The custom filter of the bill lists: a begin and an end date, the shops shared by every
// date-and-shop filter, and a supplier text. Confirming pops a PurStockFilterResult; leaving
// otherwise pops nothing (a shop choice made meanwhile stays in the session).

#include "core/ui/nav/app_page.h"

#include <QDateTime>
#include <QString>
#include <qcoro/qcorotask.h>

class AppTextField;
class FormSelectRow;

struct PurStockFilterResult
{
    QDateTime beginDate;
    QDateTime endDate;
    QString filter; // as typed, not trimmed
    QString shopIds;
};

class PurStockFilterPage : public AppPage
{
    Q_OBJECT
public:
    PurStockFilterPage(const QDateTime& beginDate, const QDateTime& endDate, QWidget* parent = nullptr);
    QString routeName() const override { return QStringLiteral("PurStockFilterPage"); }

    const QString& shopIds() const { return shopIds_; }
    const QString& shopNames() const { return shopNames_; }
    void ok();

private:
    void setupContent();
    void doShopInfo();
    QWidget* dateRow(bool begin);
    QString spokenDate(bool begin) const;
    QCoro::Task<void> pickDate(bool begin);
    QCoro::Task<void> chooseShop();

    QDateTime beginDate_;
    QDateTime endDate_;
    QString shopIds_;
    QString shopNames_;
    QString shopShown_;
    FormSelectRow* beginRow_ = nullptr;
    FormSelectRow* endRow_ = nullptr;
    FormSelectRow* shopRow_ = nullptr;
    AppTextField* supplier_ = nullptr;
};
