#pragma once

// The common area holds the filters the report pages share: this date-and-shop filter and the
// filter page kit.
//
// The shared date-and-shop filter: a begin, an end and the shops kept by Session for every
// date-and-shop filter. Confirming pops a FilterDateShopResult; leaving otherwise pops nothing.

#include "core/ui/nav/app_page.h"
#include "shared/models/shop_model.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>
#include <qcoro/qcorotask.h>

class QWidget;

struct FilterDateShopResult
{
    QDateTime begin;
    QDateTime end;
    QString shopIds; // "'3','7'"
};

class FilterDateShopPage : public AppPage
{
    Q_OBJECT
public:
    FilterDateShopPage(const QDateTime& begin, const QDateTime& end, QWidget* parent = nullptr);
    QString routeName() const override { return QStringLiteral("FilterDateShopPage"); }

    // The session's chosen shops, seeded with the signed-in shop when there are none.
    static QList<ShopModel> ensureChooseShops();
    // "'3','7'": the shops' ids quoted and joined; an id that is not plain is left out.
    static QString shopIdsOf(const QList<ShopModel>& shops);

    const QDateTime& begin() const { return begin_; }
    const QDateTime& end() const { return end_; }
    const QString& shopIds() const { return shopIds_; }
    const QString& shopNames() const { return shopNames_; }
    void confirm();
    // The date as a row shows it: "Fri, Jul 23" in English, else "yyyy-MM-dd".
    static QString displayDate(const QDateTime& date);

private:
    void setupContent();
    void readShops();
    void describeRows();
    QWidget* makeRow(const QString& label, const QString& value, bool date, std::function<void()> onTap);
    void setRowValue(QWidget* row, const QString& value);
    QCoro::Task<void> pickDate(bool begin);
    QCoro::Task<void> pickShops();

    QDateTime begin_;
    QDateTime end_;
    QString shopIds_;
    QString shopNames_;
    QString shopShown_;
    // Plain list rows in the classic look, outlined selection fields in the modern one.
    QWidget* beginRow_ = nullptr;
    QWidget* endRow_ = nullptr;
    QWidget* shopRow_ = nullptr;
};
