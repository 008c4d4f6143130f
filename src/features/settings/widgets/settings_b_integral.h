#pragma once

// The points rule ("spend M yuan, earn P points"): its rate value, and the form the add and edit
// pages of points types share.

#include "core/model/json.h"
#include "core/ui/form/form_rows.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

// The rate in points per yuan, either worked out here from the two texts or taken from a record.
class IntegralRate
{
public:
    IntegralRate() = default;
    IntegralRate(std::optional<double> number, bool computed) : number_(number), computed_(computed) {}

    // Whole money and points read leniently; the quotient through single precision. Money 0
    // gives infinity (or NaN when the points are 0 too).
    static IntegralRate compute(const QString& money, const QString& points);
    // Absent stays absent, a number is kept as it is, anything else is read as a real.
    static IntegralRate fromModel(const Json& stored);
    // "无积分" when the rate is 0, else "10元=1积分", in every language.
    static QString nameFor(const IntegralRate& rate, const QString& money, const QString& points);

    std::optional<double> number() const { return number_; }
    bool computed() const { return computed_; }
    // 0 when absent, else the number through single precision.
    double floatValue() const;
    // "0.10", "inf", "nan".
    QString display() const;
    // What goes as "Rate": null when absent (the key is then left out), seven significant digits
    // when computed, else the stored number itself.
    Json param() const;

private:
    std::optional<double> number_;
    bool computed_ = true;
    Json stored_; // the record's own value, sent unchanged while not recomputed
};

// "nan", "inf", "-inf", else two decimals of the exact value.
QString cFixed2(double x);
// "消费7元获得1积分", always in simplified Chinese.
QString integralDescription(const QString& money, const QString& points);

// The points form: money and points fields, the multiplier and the description they give, and the
// default switch. The rate follows the texts only when a field loses the focus or a save asks for
// it, so what is shown is what is sent.
class IntegralTypeForm : public QObject
{
    Q_OBJECT
public:
    struct Values
    {
        QString money;
        QString integral;
        IntegralRate rate{0.0, true};
        QString description;
    };
    IntegralTypeForm(std::function<void()> onChanged, Values values, QObject* parent = nullptr);

    // The five rows, built once: money, points, multiplier, description and the default switch.
    QList<QWidget*> rows(bool isDefault, std::function<void(bool)> onDefaultChanged);
    void setMoneyError(const QString& text);
    void setPointsError(const QString& text);

    void recompute();
    void ensureComputed();

    QString money() const;
    QString points() const;
    const IntegralRate& rate() const { return rate_; }
    QString description() const { return description_; }
    bool dirty() const { return dirty_; }
    FormInputRow* moneyRow() const { return moneyRow_; }
    FormInputRow* pointsRow() const { return pointsRow_; }
    FormTextRow* multiplierRow() const { return multiplierRow_; }
    FormTextRow* descriptionRow() const { return descriptionRow_; }
    FormSwitchRow* defaultRow() const { return defaultRow_; }

signals:
    void moneyEdited(const QString& text);
    void pointsEdited(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString shownDescription() const;
    void showValues();

    std::function<void()> onChanged_;
    Values initial_;
    IntegralRate rate_;
    QString description_;
    std::optional<QString> moneyShown_;
    std::optional<QString> pointsShown_;
    bool dirty_ = false;
    QPointer<FormInputRow> moneyRow_;
    QPointer<FormInputRow> pointsRow_;
    QPointer<FormTextRow> multiplierRow_;
    QPointer<FormTextRow> descriptionRow_;
    QPointer<FormSwitchRow> defaultRow_;
};
