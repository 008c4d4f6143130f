#pragma once

// The form shared by the add and edit goods pages: its values, the check before saving, the save
// payload, and the four sections that show it.

#include "core/model/json.h"
#include "shared/models/goods_models.h"

#include <QHash>
#include <QWidget>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class AppTextField;
class AdaptiveGrid;
class FormSelectRow;
class QAbstractButton;
class QLabel;
class SegmentedControl;
class SevenSwitch;

// The values of the form. Texts are kept as typed; nothing is converted before saveParams.
struct GoodsFormController
{
    QString code, name, price, purPrice, stockNumber, serviceMinute, specs, remark, giftIntegral, returnVisitDay,
        minStock, maxStock, orderNo, saleQty;
    QString typeId, typeName, unitId, unitName;
    bool isGift = false;
    bool isReturnVisit = false;
    bool isStockTips = false;
    bool status = true;
    bool isMall = false;
    bool isNoDiscount = false;

    // The edit page's start: every value read from the record.
    static GoodsFormController fromRecord(const GoodsModel& goods);

    // The first failure as a Chinese key (noun + what is missing), or none.
    std::optional<QString> validate(const QString& noun) const;
    // The payload of the goods save, in the server's order. Only the add page gives a shop, and
    // with it the opening stock.
    JsonMap saveParams(const Json& goodsMode, const QString& id, int imageCount,
                       const std::optional<QString>& shopId = std::nullopt) const;

    // The text field of a key ("code", "price", ...), for the view's binding.
    QString* text(const QString& key);
};

// The localised text of a validate() key, in the page's noun ("商品" or "服务").
QString goodsValidationText(const QString& key, const QString& noun);

// A labelled switch with an optional help button.
class GoodsFormSwitchRow : public QWidget
{
    Q_OBJECT
public:
    GoodsFormSwitchRow(const QString& label, bool value, std::function<void(bool)> onChanged, const QString& help = {},
                       QWidget* parent = nullptr);
    SevenSwitch* switchView() const { return switch_; }
    QAbstractButton* helpButton() const { return help_; }

private:
    SevenSwitch* switch_ = nullptr;
    QAbstractButton* help_ = nullptr;
};

// The goods or service choice of the add page: segment i has the value i.
class GoodsModeSegment : public QWidget
{
    Q_OBJECT
public:
    GoodsModeSegment(const QStringList& labels, int selected, std::function<void(int)> onChanged,
                     QWidget* parent = nullptr);
    SegmentedControl* control() const { return control_; }

private:
    SegmentedControl* control_ = nullptr;
};

// The four sections of the form, built again from the values whenever a switch, the mode or a
// picker changes what they show.
class GoodsFormSections : public QWidget
{
    Q_OBJECT
public:
    struct Options
    {
        GoodsFormController* form = nullptr;
        bool addPage = true;
        bool goods = true; // the rows of goods, else of a service
        bool serviceNoun = false; // the edit page of a service names it so
        bool stockRow = false; // the opening stock (add page, goods, trade type "1")
        bool costEditable = true;
        QString costText; // shown read-only when the cost cannot be changed
    };
    explicit GoodsFormSections(Options options, QWidget* parent = nullptr);

    void setGoods(bool goods);
    void setErrors(const QString& codeError, const QString& nameError);
    // Shows a failed check (its simplified-Chinese key) on the code or name field, brings that field
    // into view with the focus, and says it in a toast.
    void showFailure(const QString& key, const QString& noun);
    QString codeError() const { return codeError_; }
    QString nameError() const { return nameError_; }
    void rebuild();
    AppTextField* field(const QString& key) const { return fields_.value(key); }
    FormSelectRow* typeRow() const { return typeRow_; }
    FormSelectRow* unitRow() const { return unitRow_; }
    // Called on each edit of the code or name after the value is stored.
    std::function<void(const QString& key)> onEdited;

private:
    QCoro::Task<void> scan();
    QCoro::Task<void> chooseType();
    QCoro::Task<void> chooseUnit();
    QWidget* section0();
    QWidget* section1();
    QWidget* section2();
    QWidget* section3();
    AppTextField* bind(const QString& key, AppTextField* field);
    QWidget* inputRow(const QString& key, const QString& label, const QString& hint, bool number, bool decimal = false,
                      bool required = false, QWidget* trailing = nullptr);
    QString noun() const; // N
    QString lowerNoun() const; // n

    Options options_;
    QString codeError_;
    QString nameError_;
    QHash<QString, AppTextField*> fields_;
    FormSelectRow* typeRow_ = nullptr;
    FormSelectRow* unitRow_ = nullptr;
    AdaptiveGrid* grid_ = nullptr;
};
