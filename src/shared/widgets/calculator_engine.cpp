#include "shared/widgets/calculator_engine.h"

#include "core/model/j.h"
#include "core/ui/form/number_input.h"
#include "core/utils/fmt.h"

#include <algorithm>

namespace {

// A digit that takes the last operand past what an amount field takes (nine integer digits, two
// decimals) is refused, so the sum never rests on digits nobody can see on the till's receipt.
bool tooLong(const QString& expression)
{
    const qsizetype from = std::max(expression.lastIndexOf(u'+'), expression.lastIndexOf(u'-')) + 1;
    const QString operand = expression.mid(from);
    if (operand.count(u'.') > 1)
        return false; // read as its leading number, as ever
    const auto refusal = NumberInput::check(NumberInput::money(), operand);
    return refusal == NumberInput::Refusal::integerDigits || refusal == NumberInput::Refusal::decimals;
}

} // namespace

std::optional<QString> CalculatorEngine::press(const QString& key)
{
    if (key != kClear && key != kBackspace && !replaceNext_ && tooLong(expression_ + key))
        return std::nullopt;
    if (key == kClear) {
        expression_ = QStringLiteral("0");
        result_.clear();
        display_ = QStringLiteral("0");
        replaceNext_ = true;
    } else if (key == kBackspace) {
        if (!expression_.isEmpty())
            expression_.chop(1);
        display_ = expression_;
    } else if (replaceNext_) {
        expression_ = key;
        result_.clear();
        display_ = key;
        replaceNext_ = false;
    } else {
        expression_ += key;
        display_ = expression_;
    }
    if (!isValid(display_))
        return std::nullopt;
    result_ = evaluate(expression_);
    return result_;
}

void CalculatorEngine::clear()
{
    expression_ = QStringLiteral("0");
    display_ = QStringLiteral("0");
    result_ = QStringLiteral("0");
    replaceNext_ = true;
}

bool CalculatorEngine::isValid(const QString& text)
{
    if (text.isEmpty())
        return false;
    const QChar first = text.front();
    if (first == u'.' || first == u'+')
        return false;
    const QChar last = text.back();
    return last != u'.' && last != u'+' && last != u'-';
}

QString CalculatorEngine::evaluate(const QString& text)
{
    // Exact: a sum of keyed amounts is charged as it is shown, at any size.
    Decimal total;
    QString operand;
    QChar pending;
    bool first = true;
    const auto fold = [&] {
        const Decimal value = Fmt::toDecimal(Json(operand));
        if (first) {
            total = value;
            first = false;
        } else if (pending == u'+') {
            total += value;
        } else {
            total -= value;
        }
        operand.clear();
    };
    for (const QChar c : text) {
        if (c == u'+' || c == u'-') {
            fold();
            pending = c;
        } else {
            operand += c;
        }
    }
    fold();
    return total.toFixed(2, Decimal::Rounding::HalfEven);
}

void CalculatorController::clear()
{
    engine_.clear();
    emit changed();
}
