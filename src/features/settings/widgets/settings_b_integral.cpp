/*
 * Turns a money text and a points text into a rate of points per yuan, and runs the form rows in
 * which the two are edited. Typing only marks the form dirty. The rate, the description and the
 * whole numbers shown are replaced together in recompute(), which runs when a field loses the
 * focus or when ensureComputed() finds an edit pending. Code that reads rate() or description()
 * for a save needs ensureComputed() first, or it may get values older than the texts. A rate also
 * remembers whether it was computed or loaded, because param() sends the two differently.
 */
#include "features/settings/widgets/settings_b_integral.h"

#include "core/l10n/l10n.h"
#include "core/model/j.h"
#include "core/utils/fmt.h"
#include "shared/sale/pos_retail_calc.h"

#include <QEvent>
#include <QLineEdit>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Goes through the same integer reader as compute(), so the numbers printed in names and
// descriptions are the ones that were divided.
QString whole(const QString& text)
{
    return QString::number(J::integer(Json(text)));
}

} // namespace

IntegralRate IntegralRate::compute(const QString& money, const QString& points)
{
    const qint64 m = J::integer(Json(money));
    const qint64 p = J::integer(Json(points));
    // Division by zero is what the rule says: infinity for points, NaN for none.
    const double rate = m == 0 ? (p > 0 ? INFINITY : (p == 0 ? NAN : -INFINITY)) : double(p) / double(m);
    // The flag makes param() format this number instead of sending a stored value. For "10" and
    // "1" the quotient is 0.1, and the seven digits used there hide the tail that single precision
    // adds to it.
    return IntegralRate(posF32(rate), true);
}

IntegralRate IntegralRate::fromModel(const Json& stored)
{
    if (stored.isNull())
        return IntegralRate(std::nullopt, false);
    IntegralRate rate(J::dbl(stored), false);
    // A value that is not a number is replaced by its reading as a real, so param() gives back a
    // number even if the record held text.
    rate.stored_ = stored.isNumber() ? stored : Json(J::dbl(stored));
    return rate;
}

QString IntegralRate::nameFor(const IntegralRate& rate, const QString& money, const QString& points)
{
    // An absent rate also lands here, since floatValue() reads it as 0. NaN does not equal 0, so
    // "0" and "0" give "0元=0积分".
    if (rate.floatValue() == 0)
        return u"无积分"_s;
    return whole(money) + u"元="_s + whole(points) + u"积分"_s;
}

double IntegralRate::floatValue() const
{
    return number_ ? posF32(*number_) : 0.0;
}

QString IntegralRate::display() const
{
    return cFixed2(floatValue());
}

Json IntegralRate::param() const
{
    if (!number_)
        return Json();
    if (computed_)
        return Json(Fmt::g(Json(*number_), 7));
    return stored_;
}

QString cFixed2(double x)
{
    if (std::isnan(x))
        return u"nan"_s;
    if (std::isinf(x))
        return x > 0 ? u"inf"_s : u"-inf"_s;
    return Fmt::fixed(Json(x), 2);
}

QString integralDescription(const QString& money, const QString& points)
{
    return u"消费"_s + whole(money) + u"元获得"_s + whole(points) + u"积分"_s;
}

// ---- IntegralTypeForm ---------------------------------------------------------------------------

IntegralTypeForm::IntegralTypeForm(std::function<void()> onChanged, Values values, QObject* parent)
    : QObject(parent), onChanged_(std::move(onChanged)), initial_(std::move(values)), rate_(initial_.rate),
      description_(initial_.description)
{}

// Call this once per form: each call makes new rows and points the members at them. The rows get
// no parent here, so the caller has to take them over.
QList<QWidget*> IntegralTypeForm::rows(bool isDefault, std::function<void(bool)> onDefaultChanged)
{
    moneyRow_ = new FormInputRow(
        L10n::text(u"消费金额"_s, u"消費金額"_s, u"Purchase amount"_s),
        {.hint = L10n::text(u"请输入消费金额(元)"_s, u"請輸入消費金額(元)"_s, u"Enter purchase amount (yuan)"_s),
         .keyboardType = KeyboardType::number,
         .inputFormat = InputFormat::integer,
         .onChanged =
             [this](const QString& text) {
                 dirty_ = true;
                 emit moneyEdited(text);
             },
         .required = true,
         .textAlign = Qt::AlignRight,
         .selectAllOnFocus = true});
    moneyRow_->setObjectName(u"integral-type-money"_s);
    moneyRow_->field()->setText(initial_.money);
    pointsRow_ =
        new FormInputRow(L10n::text(u"获得积分"_s, u"獲得積分"_s, u"Points earned"_s),
                         {.hint = L10n::text(u"请输入获得积分"_s, u"請輸入獲得積分"_s, u"Enter points earned"_s),
                          .keyboardType = KeyboardType::number,
                          .inputFormat = InputFormat::integer,
                          .onChanged =
                              [this](const QString& text) {
                                  dirty_ = true;
                                  emit pointsEdited(text);
                              },
                          .required = true,
                          .textAlign = Qt::AlignRight,
                          .selectAllOnFocus = false});
    pointsRow_->setObjectName(u"integral-type-points"_s);
    pointsRow_->field()->setText(initial_.integral);
    // Filling the fields is no edit.
    dirty_ = false;
    // The focus events go to the inner editor, not to the row, so the filter has to sit there.
    for (FormInputRow* row : {moneyRow_.data(), pointsRow_.data()})
        row->field()->editor()->installEventFilter(this);
    multiplierRow_ = new FormTextRow(L10n::text(u"积分系数"_s, u"積分係數"_s, u"Points multiplier"_s), rate_.display());
    multiplierRow_->setObjectName(u"integral-type-multiplier"_s);
    descriptionRow_ =
        new FormTextRow(L10n::text(u"设置描述"_s, u"設定描述"_s, u"Rule description"_s), shownDescription());
    descriptionRow_->setObjectName(u"integral-type-description"_s);
    defaultRow_ = new FormSwitchRow(L10n::text(u"默认设置"_s, u"預設設定"_s, u"Set as default"_s), isDefault,
                                    std::move(onDefaultChanged));
    defaultRow_->setObjectName(u"integral-type-default"_s);
    return {moneyRow_, pointsRow_, multiplierRow_, descriptionRow_, defaultRow_};
}

void IntegralTypeForm::setMoneyError(const QString& text)
{
    if (moneyRow_)
        moneyRow_->field()->setErrorText(text);
}

void IntegralTypeForm::setPointsError(const QString& text)
{
    if (pointsRow_)
        pointsRow_->field()->setErrorText(text);
}

QString IntegralTypeForm::money() const
{
    // Before rows() has run, or once the row is destroyed, the initial text stands in, so
    // recompute() works without widgets.
    return moneyRow_ ? moneyRow_->field()->text() : initial_.money;
}

QString IntegralTypeForm::points() const
{
    return pointsRow_ ? pointsRow_->field()->text() : initial_.integral;
}

bool IntegralTypeForm::eventFilter(QObject* watched, QEvent* event)
{
    // This does not look at dirty_: leaving a field unedited still replaces a loaded rate with a
    // computed one. The event itself is passed on, so the editor handles its loss of focus as
    // usual.
    if (event->type() == QEvent::FocusOut)
        recompute();
    return QObject::eventFilter(watched, event);
}

void IntegralTypeForm::recompute()
{
    rate_ = IntegralRate::compute(money(), points());
    description_ = integralDescription(money(), points());
    moneyShown_ = whole(money());
    pointsShown_ = whole(points());
    // Cleared before the callback runs, so a listener that calls ensureComputed() does not start
    // another round.
    dirty_ = false;
    showValues();
    if (onChanged_)
        onChanged_();
}

void IntegralTypeForm::ensureComputed()
{
    if (dirty_)
        recompute();
}

QString IntegralTypeForm::shownDescription() const
{
    // Until the first recompute the record's own description is shown as it is. After that the
    // sentence is built in the current language, while description_ stays in simplified Chinese.
    if (!moneyShown_ || !pointsShown_)
        return description_;
    const QString& m = *moneyShown_;
    const QString& p = *pointsShown_;
    return L10n::text(u"消费"_s + m + u"元获得"_s + p + u"积分"_s, u"消費"_s + m + u"元獲得"_s + p + u"積分"_s,
                      u"Spend "_s + m + u" yuan to earn "_s + p + u" points"_s);
}

void IntegralTypeForm::showValues()
{
    if (multiplierRow_)
        multiplierRow_->setValue(rate_.display());
    if (descriptionRow_)
        descriptionRow_->setValue(shownDescription());
}
