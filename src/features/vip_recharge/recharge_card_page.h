#pragma once

// What the count-card and time-card top-ups share: the service bought (any by default), the
// points type with the points the payment earns, and the body with the member card beside or
// above the form.

#include "core/app/app_navigator.h"
#include "features/vip_recharge/recharge_page.h"

#include <optional>

class RechargeCardPage : public RechargePage
{
    Q_OBJECT
protected:
    // The points-type picker opens as the given kind of dialog.
    RechargeCardPage(VipInfoModel member, Kind kind, PresentKind integralPicker, QWidget* parent = nullptr);

    // On wide windows the card and what follows it in a pane of at most the aside width beside
    // the form, each scrolling by itself; otherwise all in one column with that spacing.
    QWidget* cardBody(const QList<QWidget*>& aside, QWidget* form, double asideWidth, int spacing);
    RechargeValueText* valueText(const QString& part);
    RechargeRow* itemRow();
    RechargeRow* integralTypeRow();
    RechargeRow* integralRow();
    // The points type of the company's configuration.
    void resetIntegralType();
    virtual void refreshValues();
    virtual QCoro::Task<void> chooseItem();
    QCoro::Task<void> chooseService();
    virtual bool canChooseIntegralType() const { return true; }
    void payEditEnded() override;
    static QString anyService();

    std::optional<QString> goodsId_ = QStringLiteral("-1");
    std::optional<QString> itemName_;
    QString integralTypeName_;
    double integralRate_ = 0;
    QString integralText_ = QStringLiteral("0.00");

private:
    QCoro::Task<void> chooseIntegralType();

    PresentKind integralPicker_;
    QPointer<RechargeValueText> itemValue_;
    QPointer<RechargeValueText> integralTypeValue_;
    QPointer<RechargeValueText> integralValue_;
};
