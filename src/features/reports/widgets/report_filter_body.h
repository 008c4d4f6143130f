#pragma once

// The body of a report's custom filter: start and end date, the shops kept by Session for every
// date-and-shop filter, and free-text rows; confirming hands all values to the owner, which
// decides whether to close.

#include "core/ui/nav/app_page.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>
#include <qcoro/qcorotask.h>

class AppTextField;
class FormSelectRow;

struct ReportsAFilterInput
{
    QString title;
    QString hint;
};

class ReportsAFilterBody : public AppPage
{
    Q_OBJECT
public:
    using OnOk = std::function<void(const QDateTime& begin, const QDateTime& end, const QString& shopIds,
                                    const QStringList& texts)>;
    ReportsAFilterBody(QDateTime begin, QDateTime end, QList<ReportsAFilterInput> inputs, OnOk onOk,
                       QWidget* parent = nullptr);
    QString routeName() const override { return QStringLiteral("ReportsAFilterBody"); }

    const QString& chosenShopIds() const { return chosenShopIds_; }
    const QString& chosenShopNames() const { return chosenShopNames_; }
    QList<AppTextField*> fields() const { return fields_; }
    // Calls onOk with the dates, the shops and the fields' texts as typed.
    void confirm();

private:
    void setupContent();
    void readShops();
    QCoro::Task<void> pickDate(bool begin);
    QCoro::Task<void> pickShops();

    QDateTime beginDate_;
    QDateTime endDate_;
    QList<ReportsAFilterInput> inputs_;
    OnOk onOk_;
    QString chosenShopIds_;
    QString chosenShopNames_;
    QString chosenShopShown_;
    QList<AppTextField*> fields_;
    FormSelectRow* beginRow_ = nullptr;
    FormSelectRow* endRow_ = nullptr;
    FormSelectRow* shopRow_ = nullptr;
};
