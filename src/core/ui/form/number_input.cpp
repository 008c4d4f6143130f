// The one check behind every money and quantity field.
#include "core/ui/form/number_input.h"

#include "core/l10n/l10n.h"
#include "core/ui/form/form_controls.h"

#include <QKeyEvent>
#include <QLineEdit>

#include <algorithm>

using namespace Qt::StringLiterals;

std::optional<NumberRule> NumberInput::ruleOf(InputFormat format)
{
    switch (format) {
    case InputFormat::none:
        return std::nullopt;
    case InputFormat::integer:
        return integer();
    case InputFormat::decimal:
        return NumberRule{9, 4, false};
    case InputFormat::money:
        return money();
    }
    return std::nullopt;
}

qint64 NumberInput::largestWhole(const NumberRule& rule)
{
    qint64 n = 0;
    for (int i = 0; i < std::min(rule.integerDigits, 18); ++i)
        n = n * 10 + 9;
    return n;
}

NumberInput::Refusal NumberInput::check(const NumberRule& rule, QStringView text)
{
    qsizetype i = 0;
    bool minus = false;
    if (!text.isEmpty() && text[0] == u'-') {
        minus = true;
        i = 1;
    }
    qsizetype whole = 0;
    qsizetype fraction = 0;
    bool point = false;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= u'0' && c <= u'9') {
            ++(point ? fraction : whole);
        } else if (c == u'.' && !point) {
            point = true;
        } else {
            // Only ASCII digits: an exponent, a separator, a full-width digit or a second sign
            // would each be read by some step below as something other than what is shown.
            return Refusal::notANumber;
        }
    }
    if (minus && !rule.negative)
        return Refusal::negative;
    if (point && (rule.decimals == 0 || fraction > rule.decimals))
        return Refusal::decimals;
    if (whole > rule.integerDigits)
        return Refusal::integerDigits;
    return Refusal::none;
}

bool NumberInput::isNumberShaped(QStringView text)
{
    return std::all_of(text.begin(), text.end(),
                       [](QChar c) { return (c >= u'0' && c <= u'9') || c == u'.' || c == u'-'; });
}

std::optional<Decimal> NumberInput::value(const NumberRule& rule, QStringView text)
{
    if (check(rule, text) != Refusal::none)
        return std::nullopt;
    return Decimal::parse(text); // none for "", ".", "-" and "-."
}

QString NumberInput::message(const NumberRule& rule, Refusal refusal)
{
    const bool whole = rule.decimals == 0;
    switch (refusal) {
    case Refusal::none:
        return QString();
    case Refusal::notANumber:
        return whole
            ? L10n::text(u"只能输入数字"_s, u"只能輸入數字"_s, u"Digits only"_s)
            : L10n::text(u"只能输入数字和小数点"_s, u"只能輸入數字和小數點"_s, u"Digits and a decimal point only"_s);
    case Refusal::integerDigits: {
        const QString n = QString::number(rule.integerDigits);
        return whole
            ? L10n::text(u"最多输入%1位数字"_s, u"最多輸入%1位數字"_s, u"At most %1 digits"_s).arg(n)
            : L10n::text(u"整数部分最多%1位"_s, u"整數部分最多%1位"_s, u"At most %1 digits before the decimal point"_s)
                  .arg(n);
    }
    case Refusal::decimals:
        return whole
            ? L10n::text(u"请输入整数"_s, u"請輸入整數"_s, u"Whole numbers only"_s)
            : L10n::text(u"最多%1位小数"_s, u"最多%1位小數"_s, u"At most %1 decimal places"_s).arg(rule.decimals);
    case Refusal::negative:
        return L10n::text(u"不能输入负数"_s, u"不能輸入負數"_s, u"Negative amounts are not allowed"_s);
    }
    return QString();
}

namespace {

constexpr char kTypedBefore[] = "tessaroTypedBefore";

// Notes on the line edit what it held when a key came, so the validator can tell a typed key from
// a paste: during validation the edit already holds the new text.
class KeystrokeWatch : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* line = static_cast<QLineEdit*>(watched);
        switch (event->type()) {
        case QEvent::KeyPress: {
            const bool paste = static_cast<QKeyEvent*>(event)->matches(QKeySequence::Paste);
            line->setProperty(kTypedBefore, paste ? QVariant() : QVariant(line->text()));
            break;
        }
        // What comes by the mouse (the context menu's paste, a drop) is no keystroke.
        case QEvent::MouseButtonPress:
        case QEvent::ContextMenu:
        case QEvent::FocusOut:
            line->setProperty(kTypedBefore, QVariant());
            break;
        default:
            break;
        }
        return false;
    }
};

} // namespace

NumberInputValidator::NumberInputValidator(NumberRule rule, QObject* parent) : QValidator(parent), rule_(rule)
{
    if (auto* line = qobject_cast<QLineEdit*>(parent))
        line->installEventFilter(new KeystrokeWatch(this));
}

QValidator::State NumberInputValidator::validate(QString& input, int&) const
{
    const auto refusal = NumberInput::check(rule_, input);
    if (refusal == NumberInput::Refusal::none)
        return Acceptable;
    // The text of one key typed over what the edit held; more at once is a paste or a drop.
    auto* line = qobject_cast<QLineEdit*>(parent());
    const QVariant before = line ? line->property(kTypedBefore) : QVariant();
    if (line)
        line->setProperty(kTypedBefore, QVariant());
    const bool keystroke = before.isValid() && input.size() <= before.toString().size() + 1;
    if (keystroke && NumberInput::isNumberShaped(input)) {
        emit const_cast<NumberInputValidator*>(this)->refused(NumberInput::message(rule_, refusal));
        return Intermediate;
    }
    // validate is const by its base class; telling why is not a change of the validator.
    emit const_cast<NumberInputValidator*>(this)->refused(NumberInput::message(rule_, refusal));
    return Invalid;
}
