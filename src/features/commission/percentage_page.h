#pragma once

// The commission settings: the company's recharge and quick-sale commission rates, each changed in
// a small dialog and saved at once, and the way to the per-item rules of goods and of services.

#include "core/ui/nav/app_page.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

class ListDetailLayout;
class QLabel;
class QWidget;

class PercentagePage : public AppPage
{
    Q_OBJECT
public:
    explicit PercentagePage(QWidget* parent = nullptr);
    QString routeName() const override { return QStringLiteral("PercentagePage"); }

    // The mode texts handed to the per-item page.
    static inline const QString kGoodsMode = QStringLiteral("goods");
    static inline const QString kServicesMode = QStringLiteral("services");

private:
    void setupContent();
    QWidget* buildList(ListDetailLayout* layout);
    void refreshRows();
    QCoro::Task<void> openRate(bool recharge);
    QCoro::Task<void> save();

    QString addMoneyRate_;
    QString fastPayRate_;
    QPointer<QLabel> rechargeSubtitle_;
    QPointer<QLabel> quickSaleSubtitle_;
    QList<QPointer<QWidget>> detailRows_;
};

// The rate entry of the settings page: the typed text on Confirm when it is a rate between 0 and
// 100, nothing on Cancel or a tap outside.
QCoro::Task<std::optional<QString>> showRateDialog(const QString& title, const QString& initial);
