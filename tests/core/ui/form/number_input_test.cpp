// Money and quantity fields: what text they take, what they refuse and say, and what they send.

#include "core/ui/form/form_controls.h"
#include "core/ui/form/number_input.h"
#include "support/language_scope.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <variant>

using namespace Qt::StringLiterals;

namespace {

using Refusal = NumberInput::Refusal;

const NumberRule kInteger = NumberInput::integer();
const NumberRule kMoney = NumberInput::money();
const NumberRule kSignedMoney{9, 2, true};

struct Case
{
    const char* name;
    NumberRule rule;
    QString text;
    Refusal refusal;
    const char* value; // what the page sends; nullptr: nothing to send
};

QString digits(int n, char16_t first = u'1')
{
    QString s(n, QChar(u'0'));
    s[0] = QChar(first);
    return s;
}

} // namespace

TEST(NumberInput, TakesPlainDecimalsWithinTheRuleAndRefusesTheRest)
{
    const Case cases[] = {
        // what a cashier types
        {"whole money", kMoney, u"12"_s, Refusal::none, "12"},
        {"two decimals", kMoney, u"12.34"_s, Refusal::none, "12.34"},
        {"point typed last", kMoney, u"12."_s, Refusal::none, "12"},
        {"point first", kMoney, u".5"_s, Refusal::none, "0.5"},
        {"empty", kMoney, u""_s, Refusal::none, nullptr},
        {"only a point", kMoney, u"."_s, Refusal::none, nullptr},
        {"nine integer digits", kMoney, u"999999999.99"_s, Refusal::none, "999999999.99"},
        {"nine digit quantity", kInteger, u"123456789"_s, Refusal::none, "123456789"},
        // exponents are never read as a power of ten
        {"1e9 as a price", kMoney, u"1e9"_s, Refusal::notANumber, nullptr},
        {"1.2e19 as a discount", kMoney, u"1.2e19"_s, Refusal::notANumber, nullptr},
        {"1e9 as a quantity", kInteger, u"1e9"_s, Refusal::notANumber, nullptr},
        {"capital exponent", kMoney, u"1E2"_s, Refusal::notANumber, nullptr},
        // a point in an integer field is refused, not dropped ("0005")
        {"0.005 as a quantity", kInteger, u"0.005"_s, Refusal::decimals, nullptr},
        {"0.005 as money", kMoney, u"0.005"_s, Refusal::decimals, nullptr},
        // too many digits are refused, never cut or wrapped
        {"ten thousand digits", kMoney, digits(10000), Refusal::integerDigits, nullptr},
        {"twenty digits", kInteger, u"12345678901234567890"_s, Refusal::integerDigits, nullptr},
        {"largest 64-bit integer", kInteger, u"9223372036854775807"_s, Refusal::integerDigits, nullptr},
        {"ten digit money", kMoney, u"1234567890"_s, Refusal::integerDigits, nullptr},
        {"zeros count as digits", kInteger, digits(10, u'0'), Refusal::integerDigits, nullptr},
        // text that is no number
        {"letters", kMoney, u"abc"_s, Refusal::notANumber, nullptr},
        {"emoji", kMoney, u"😀"_s, Refusal::notANumber, nullptr},
        {"digits around letters", kInteger, u"a1b2"_s, Refusal::notANumber, nullptr},
        {"second point", kMoney, u"1.2.3"_s, Refusal::notANumber, nullptr},
        {"grouping", kMoney, u"1,234"_s, Refusal::notANumber, nullptr},
        {"blank inside", kMoney, u"1 2"_s, Refusal::notANumber, nullptr},
        {"full-width digits", kMoney, u"１２"_s, Refusal::notANumber, nullptr},
        {"plus sign", kMoney, u"+5"_s, Refusal::notANumber, nullptr},
        {"infinity", kMoney, u"inf"_s, Refusal::notANumber, nullptr},
        {"NaN", kMoney, u"NaN"_s, Refusal::notANumber, nullptr},
        {"Infinity", kMoney, u"Infinity"_s, Refusal::notANumber, nullptr},
        {"1.2e19 as a quantity", kInteger, u"1.2e19"_s, Refusal::notANumber, nullptr},
        {"largest 64-bit integer as money", kMoney, u"9223372036854775807"_s, Refusal::integerDigits, nullptr},
        // signs
        {"negative price", kMoney, u"-10"_s, Refusal::negative, nullptr},
        {"negative quantity", kInteger, u"-1"_s, Refusal::negative, nullptr},
        {"negative -1.5 purchase price", kMoney, u"-1.5"_s, Refusal::negative, nullptr},
        {"negative where taken", kSignedMoney, u"-1.5"_s, Refusal::none, "-1.5"},
        {"minus typed first", kSignedMoney, u"-"_s, Refusal::none, nullptr},
        {"minus not in front", kSignedMoney, u"1-"_s, Refusal::notANumber, nullptr},
        {"two minus signs", kSignedMoney, u"--1"_s, Refusal::notANumber, nullptr},
        // a field's own limits
        {"four decimals", NumberRule{9, 4, false}, u"0.1234"_s, Refusal::none, "0.1234"},
        {"five decimals", NumberRule{9, 4, false}, u"0.12345"_s, Refusal::decimals, nullptr},
        {"three digit rate", NumberRule{3, 2, false}, u"1000"_s, Refusal::integerDigits, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(NumberInput::check(c.rule, c.text), c.refusal);
        const auto value = NumberInput::value(c.rule, c.text);
        if (c.value) {
            ASSERT_TRUE(value);
            EXPECT_EQ(*value, *Decimal::parse(QString::fromUtf8(c.value)));
        } else {
            EXPECT_FALSE(value);
        }
        EXPECT_EQ(NumberInput::problem(c.rule, c.text).isEmpty(), c.refusal == Refusal::none);
    }
}

// Every value a single-precision rule takes survives the float: it reads back with its own
// decimals and no two of them share one float, so the shortest text of the float is the text typed.
TEST(NumberInput, ASinglePrecisionRuleTakesOnlyValuesTheFloatKeeps)
{
    for (int decimals : {0, 1, 2, 3, 4}) {
        SCOPED_TRACE(decimals);
        const NumberRule rule = NumberInput::single(decimals);
        EXPECT_EQ(rule.integerDigits + rule.decimals, 7);
        double scale = 1;
        for (int i = 0; i < decimals; ++i)
            scale *= 10;
        const qint64 last = NumberInput::largestWhole({rule.integerDigits + decimals, 0, false});
        float previous = -1;
        int wrong = 0;
        for (qint64 n = 0; n <= last && wrong < 5; ++n) {
            const float f = float(double(n) / scale);
            if (std::llround(double(f) * scale) != n || f == previous) {
                ADD_FAILURE() << n << " does not survive";
                ++wrong;
            }
            previous = f;
        }
    }
    // One digit more would not: 131072.01 and 131072.02 are one float.
    EXPECT_EQ(float(131072.01), float(131072.02));
    EXPECT_EQ(NumberInput::check(NumberInput::single(2), u"99999.99"_s), Refusal::none);
    EXPECT_EQ(NumberInput::check(NumberInput::single(2), u"100000"_s), Refusal::integerDigits);
    EXPECT_EQ(NumberInput::check(NumberInput::single(2, true), u"-99999.99"_s), Refusal::none);
}

TEST(NumberInput, SaysWhyInEachLanguage)
{
    struct Said
    {
        S::Kind kind;
        NumberRule rule;
        Refusal refusal;
        QString text;
    } said[] = {
        {S::Kind::Zh, kMoney, Refusal::integerDigits, u"整数部分最多9位"_s},
        {S::Kind::ZhHant, kMoney, Refusal::decimals, u"最多2位小數"_s},
        {S::Kind::En, kMoney, Refusal::notANumber, u"Digits and a decimal point only"_s},
        {S::Kind::Zh, kInteger, Refusal::decimals, u"请输入整数"_s},
        {S::Kind::En, kInteger, Refusal::integerDigits, u"At most 9 digits"_s},
        {S::Kind::ZhHant, kInteger, Refusal::negative, u"不能輸入負數"_s},
    };
    for (const auto& s : said) {
        SCOPED_TRACE(s.text.toStdString());
        LanguageScope language(s.kind);
        EXPECT_EQ(NumberInput::message(s.rule, s.refusal), s.text);
    }
}

namespace {

// A shown field with focus, as a cashier meets it.
struct FieldWindow
{
    std::unique_ptr<QWidget> w = std::make_unique<QWidget>();
    AppTextField* field = nullptr;
    QStringList changes;

    explicit FieldWindow(AppTextFieldOptions o)
    {
        o.onChanged = [this](const QString& t) { changes << t; };
        auto* column = new QVBoxLayout(w.get());
        field = new AppTextField(std::move(o));
        column->addWidget(field);
        w->resize(400, 200);
        w->show();
        w->activateWindow();
        field->editor()->setFocus();
    }
    QString error() const { return field->errorLabel()->isVisible() ? field->errorLabel()->text() : QString(); }
    void paste(const QString& text)
    {
        QApplication::clipboard()->setText(text);
        field->lineEdit()->selectAll();
        field->lineEdit()->paste();
    }
};

} // namespace

TEST(NumberField, ARefusedPasteKeepsTheTextAndSaysWhy)
{
    struct Paste
    {
        const char* name;
        InputFormat format;
        QString pasted;
        const char* error;
    } pastes[] = {
        {"exponent into a price", InputFormats::money, u"1e9"_s, "只能输入数字和小数点"},
        {"decimal into a quantity", InputFormats::integer, u"0.005"_s, "请输入整数"},
        {"ten thousand digits", InputFormats::decimal, digits(10000), "整数部分最多9位"},
        {"twenty digits", InputFormats::integer, u"12345678901234567890"_s, "最多输入9位数字"},
        {"emoji", InputFormats::money, u"😀"_s, "只能输入数字和小数点"},
    };
    for (const auto& p : pastes) {
        SCOPED_TRACE(p.name);
        FieldWindow win({.inputFormat = p.format});
        win.field->setText(u"25"_s);
        win.paste(p.pasted);
        EXPECT_EQ(win.field->text(), u"25"_s);
        EXPECT_EQ(win.field->number(), Decimal(25));
        EXPECT_EQ(win.error(), QString::fromUtf8(p.error));
        EXPECT_TRUE(win.changes.isEmpty());
        // The next edit that fits takes the message away again; the refused paste left the
        // selection as it was, so the key goes after the kept text once it is deselected.
        win.field->lineEdit()->end(false);
        QTest::keyClicks(win.field->editor(), u"0"_s);
        EXPECT_EQ(win.field->text(), u"250"_s);
        EXPECT_EQ(win.error(), QString());
        EXPECT_EQ(win.changes, QStringList{u"250"_s});
    }
}

// What is typed stays as typed: a key outside the rule is never dropped to join the keys around it
// ("1.235" never becomes 1235, "-5" never 5). A number outside the limits is shown, flagged and
// has no value to send; a key that is no part of a number is refused and said.
TEST(NumberField, TypedKeysStayAsTypedAndAreFlaggedWhenTheyCannotBeSent)
{
    const struct
    {
        const char* name;
        std::variant<InputFormat, NumberRule> format;
        QString typed;
        QString shown;
        const char* error; // empty: sendable
        const char* value; // nullptr: nothing to send
    } cases[] = {
        {"1.235 as a count", InputFormats::integer, u"1.235"_s, u"1.235"_s, "请输入整数", nullptr},
        {"-5 as a count", InputFormats::integer, u"-5"_s, u"-5"_s, "不能输入负数", nullptr},
        {"-5 as money", InputFormats::money, u"-5"_s, u"-5"_s, "不能输入负数", nullptr},
        {"0.005 as a count", InputFormats::integer, u"0.005"_s, u"0.005"_s, "请输入整数", nullptr},
        {"0.005 as money", InputFormats::money, u"0.005"_s, u"0.005"_s, "最多2位小数", nullptr},
        {"twenty digits as a count", InputFormats::integer, u"12345678901234567890"_s, u"12345678901234567890"_s,
         "最多输入9位数字", nullptr},
        {"ten digits as money", InputFormats::money, u"1234567890"_s, u"1234567890"_s, "整数部分最多9位", nullptr},
        {"three decimals after nine digits", InputFormats::money, u"123456789.999"_s, u"123456789.999"_s, "最多2位小数",
         nullptr},
        {"money within the rule", InputFormats::money, u"123456789.99"_s, u"123456789.99"_s, "", "123456789.99"},
        {"a letter is refused", InputFormats::integer, u"12a"_s, u"12"_s, "只能输入数字", "12"},
        {"a second point", InputFormats::decimal, u"1.2.3"_s, u"1.2.3"_s, "只能输入数字和小数点", nullptr},
        {"a minus after digits", NumberRule{9, 2, true}, u"5-3"_s, u"5-3"_s, "只能输入数字和小数点", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AppTextFieldOptions o;
        if (const auto* rule = std::get_if<NumberRule>(&c.format))
            o.numberRule = *rule;
        else
            o.inputFormat = std::get<InputFormat>(c.format);
        FieldWindow win(std::move(o));
        QTest::keyClicks(win.field->editor(), c.typed);
        EXPECT_EQ(win.field->text(), c.shown);
        EXPECT_EQ(win.error(), QString::fromUtf8(c.error));
        if (c.value) {
            ASSERT_TRUE(win.field->number());
            EXPECT_EQ(*win.field->number(), *Decimal::parse(QString::fromUtf8(c.value)));
            EXPECT_EQ(win.field->numberProblem(), QString());
        } else {
            EXPECT_FALSE(win.field->number());
            EXPECT_EQ(win.field->numberProblem(), QString::fromUtf8(c.error));
        }
        // The page is told every shown text, so it never holds one the field does not show.
        ASSERT_FALSE(win.changes.isEmpty());
        EXPECT_EQ(win.changes.last(), c.shown);
    }
}

// A key that is refused says why; the flag goes once the text can be sent again.
TEST(NumberField, TheFlagLastsAsLongAsTheTextCannotBeSent)
{
    FieldWindow win({.inputFormat = InputFormats::integer});
    QTest::keyClicks(win.field->editor(), u"1.2"_s);
    EXPECT_EQ(win.error(), u"请输入整数"_s);
    QTest::keyClick(win.field->editor(), Qt::Key_Backspace);
    EXPECT_EQ(win.field->text(), u"1."_s);
    EXPECT_EQ(win.error(), u"请输入整数"_s);
    QTest::keyClick(win.field->editor(), Qt::Key_Backspace);
    EXPECT_EQ(win.field->text(), u"1"_s);
    EXPECT_EQ(win.error(), QString());
    EXPECT_EQ(win.field->number(), Decimal(1));
}

// The one gate before a form is sent: every shown number field that cannot be sent is flagged and
// the first gets the focus; a hidden or disabled field does not hold the form back.
TEST(NumberField, TheSubmitGateNamesTheFieldsThatCannotBeSent)
{
    QWidget page;
    auto* column = new QVBoxLayout(&page);
    auto* good = new AppTextField({.inputFormat = InputFormats::money});
    auto* count = new AppTextField({.inputFormat = InputFormats::integer});
    auto* hidden = new AppTextField({.inputFormat = InputFormats::integer});
    auto* disabled = new AppTextField({.enabled = false, .inputFormat = InputFormats::integer});
    for (AppTextField* f : {good, count, hidden, disabled})
        column->addWidget(f);
    page.show();
    page.activateWindow();
    hidden->hide();
    good->setText(u"12.5"_s);
    for (AppTextField* f : {hidden, disabled})
        f->lineEdit()->insert(u"1.5"_s);
    count->setText(u"1.5"_s); // put in by the page: its own to check
    EXPECT_EQ(AppTextField::refuseUnsendableNumbers(&page), QString());
    count->setText(QString());
    count->editor()->setFocus();
    QTest::keyClicks(count->editor(), u"1.235"_s);
    good->editor()->setFocus();
    EXPECT_EQ(AppTextField::refuseUnsendableNumbers(&page), u"请输入整数"_s);
    EXPECT_TRUE(count->errorLabel()->isVisibleTo(&page));
    EXPECT_EQ(count->errorLabel()->text(), u"请输入整数"_s);
    EXPECT_TRUE(QTest::qWaitFor([count] { return count->editor()->hasFocus(); }, 5000));
    EXPECT_FALSE(good->errorLabel()->isVisibleTo(&page));
}

TEST(NumberField, OwnRuleAndTextPutInFromOutside)
{
    FieldWindow win({.inputFormat = InputFormats::decimal, .numberRule = NumberRule{9, 2, true}});
    QTest::keyClicks(win.field->editor(), u"-1.5"_s);
    EXPECT_EQ(win.field->number(), *Decimal::parse(u"-1.5"_s));
    // A server value the field could not have taken is not sent as it reads.
    win.field->setText(u"1e+308"_s);
    EXPECT_FALSE(win.field->number());
    EXPECT_EQ(win.field->numberProblem(), u"只能输入数字和小数点"_s);
    // A plain text field has no number.
    FieldWindow text({});
    QTest::keyClicks(text.field->editor(), u"1e9"_s);
    EXPECT_EQ(text.field->text(), u"1e9"_s);
    EXPECT_FALSE(text.field->number());
    EXPECT_EQ(text.field->numberProblem(), QString());
}
