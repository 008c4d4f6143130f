#pragma once

// The salespeople who share one sale's or top-up's commission, and their parts of it by rate or
// by money. It pops the list of shares on Confirm (possibly empty) and nothing on any other way out.

#include "core/ui/nav/app_page.h"
#include "features/commission/commission_calc.h"
#include "shared/models/shop_model.h"

#include <QList>
#include <QPointer>
#include <QSet>
#include <optional>
#include <qcoro/qcorotask.h>

class QVBoxLayout;
class QLabel;

class SalerCommissionPage : public AppPage
{
    Q_OBJECT
public:
    // amount: the payment amount; rate: the company's commission rate in percent; current: the
    // shares chosen before, which the page opens with.
    SalerCommissionPage(double amount, double rate, const QList<SalerShare>& current = {}, QWidget* parent = nullptr);
    ~SalerCommissionPage() override;
    QString routeName() const override { return QStringLiteral("SalerCommissionPage"); }
    QSize sizeHint() const override;
    // A dialog of the hinted size; the list scrolls.
    bool hasHeightForWidth() const override { return false; }

    // Presents the page as a large dialog over origin; none when it was not confirmed.
    static QCoro::Task<std::optional<QList<SalerShare>>> choose(double amount, double rate, QWidget* origin,
                                                                QList<SalerShare> current = {});

protected:
    bool event(QEvent* event) override;

private:
    class Row;
    class WidthWatch;
    struct Saler
    {
        QString id;
        QString name;
        double rate = 0;
        double money = 0;
        QString rateText;
        QString moneyText;
    };

    void setupContent();
    void rebuild();
    void rebuildRows();
    QWidget* buildSummary();
    QWidget* buildHeader();
    QCoro::Task<void> loadEmployees();
    void empTap(const QString& id);
    void calcValue();
    void moneyChanged(const QString& id, const QString& text);
    void rateChanged(const QString& id, const QString& text);
    Saler* chosen(const QString& id);
    double pool() const;
    QCoro::Task<void> save();
    QCoro::Task<void> cancel();

    double amount_;
    double rate_;
    QList<EmployeeModel> employees_;
    QSet<QString> chosenIds_;
    QList<Saler> salers_;
    int rowsGeneration_ = 0;

    QPointer<QWidget> scaffold_;
    QPointer<QVBoxLayout> rowsHost_;
    bool oneLine_ = false;
    bool sideBySide_ = false;
};
