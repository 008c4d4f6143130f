#pragma once

#include "core/ui/nav/app_page.h"
#include "shared/models/login_model.h"

#include <QHash>
#include <qcoro/qcorotask.h>

class AppTextField;
class BottomButtonBar;
class FormSelectRow;
class SectionCard;
class SevenSwitch;

// The company's business parameters ("参数设置"): switches, number fields and the default points
// type, edited on a copy and sent in one call; once saved the session holds the copy, so every page
// sees the new values at once. Leaving without saving keeps the old ones.
class ConfigSetPage : public AppPage
{
    Q_OBJECT
public:
    explicit ConfigSetPage(QWidget* parent = nullptr);
    QString routeName() const override { return QStringLiteral("ConfigSetPage"); }

    const CompanyConfigModel& config() const { return config_; }
    qint64 bannerCount() const { return bannerCount_; }
    SevenSwitch* switchOf(const QString& key) const { return switches_.value(key); }
    AppTextField* fieldOf(const QString& key) const { return fields_.value(key); }
    FormSelectRow* integralTypeRow() const { return integralType_; }
    BottomButtonBar* saveBar() const { return bar_; }
    QCoro::Task<void> save();
    QCoro::Task<void> chooseIntegralType();

private:
    void setupContent();
    QWidget* switchRow(const QString& key, const QString& label, const QString& help = {});
    QWidget* numberRow(const QString& key, const QString& label, const QString& prefix, const QString& suffix,
                       const QString& help, bool decimal);
    QWidget* helpButton(const QString& label, const QString& help);
    void showRedemptionRows();

    CompanyConfigModel config_;
    qint64 bannerCount_ = 0;
    QHash<QString, SevenSwitch*> switches_;
    QHash<QString, AppTextField*> fields_;
    FormSelectRow* integralType_ = nullptr;
    QList<QWidget*> redemptionRows_;
    BottomButtonBar* bar_ = nullptr;
    bool saving_ = false;
};
