#pragma once

// The shop form of the add and edit shop pages: code, name, contact and phone, the region chosen
// level by level, the street address; its checks and the parameters of a save.

#include "features/settings/settings_requests.h"
#include "shared/models/shop_model.h"

#include <QMap>
#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class SaInputRow;
class SbLabelRow;
class QWidget;

class ShopInfoForm : public QObject
{
    Q_OBJECT
public:
    // `onChange` runs whenever the errors or the region change; a record fills the fields.
    explicit ShopInfoForm(std::function<void()> onChange, const std::optional<ShopModel>& model = std::nullopt,
                          QObject* parent = nullptr);

    // The two sections "基本资料" and "门店地址", made once.
    QList<QWidget*> sections();
    // Code, then name: the first blank one is refused under its field, as a toast and with the
    // focus on it. True when both are given.
    bool validate();
    // The save's parameters for the shop `shopId` ("" for a new shop, none leaves it out).
    JsonMap params(const std::optional<QString>& shopId) const;

    QCoro::Task<void> chooseProvince(QWidget* context);
    QCoro::Task<void> chooseCity(QWidget* context);
    QCoro::Task<void> chooseDistrict(QWidget* context);

    // How many region choosers opened by a shop form are on screen; the shop list holds its
    // reload meanwhile.
    static int openRegionChoosers();

    const QMap<QString, QString>& errors() const { return errors_; }
    const std::optional<QString>& provinceName() const { return provinceName_; }
    const std::optional<QString>& cityName() const { return cityName_; }
    const std::optional<QString>& districtName() const { return districtName_; }
    const std::optional<QString>& provinceId() const { return provinceId_; }
    const std::optional<QString>& cityId() const { return cityId_; }
    const std::optional<QString>& districtId() const { return districtId_; }

    SaInputRow* codeRow() const { return code_; }
    SaInputRow* nameRow() const { return name_; }
    SaInputRow* contactRow() const { return contact_; }
    SaInputRow* phoneRow() const { return phone_; }
    SaInputRow* addressRow() const { return address_; }
    SbLabelRow* provinceRow() const { return province_; }
    SbLabelRow* cityRow() const { return city_; }
    SbLabelRow* districtRow() const { return district_; }

private:
    bool reject(const QString& key, const QString& message, SaInputRow* row);
    void clearError(const QString& key);
    void changed();
    void showRegions();
    // The chooser of one level under `parent`; none when it was left without a choice.
    QCoro::Task<std::optional<LocationModel>> pushLocation(QWidget* context, int level, std::optional<QString> parent);

    std::function<void()> onChange_;
    QMap<QString, QString> errors_;
    std::optional<QString> provinceName_, cityName_, districtName_;
    std::optional<QString> provinceId_, cityId_, districtId_;
    QString initialCode_, initialName_, initialContact_, initialPhone_, initialAddress_;
    QPointer<SaInputRow> code_, name_, contact_, phone_, address_;
    QPointer<SbLabelRow> province_, city_, district_;
    QList<QWidget*> sections_;
};
