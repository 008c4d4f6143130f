#pragma once

// The texts a money or quantity field must refuse whole, pasted into a field that already holds a
// value, and what each field says for them in simplified Chinese. Page tests run every field of
// theirs through this table and check that the field keeps its value and the request sends it.

#include "core/ui/form/form_controls.h"
#include "core/ui/form/number_input.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QString>

struct HostileNumber
{
    const char* name;
    QString text;
};

inline QList<HostileNumber> hostileNumbers()
{
    QString longDigits(10000, QChar(u'7'));
    return {
        {"exponent", QStringLiteral("1e9")}, {"three decimals", QStringLiteral("0.005")},
        {"ten thousand digits", longDigits}, {"twenty digits", QStringLiteral("12345678901234567890")},
        {"letters", QStringLiteral("abc")},  {"emoji", QString::fromUtf8("😀")},
        {"NaN", QStringLiteral("NaN")},      {"minus one", QStringLiteral("-1")},
    };
}

// What a field with `rule` says for the case, written out per case rather than asked of the rule's
// own check; empty when the field takes the text (only "-1" where a sign is taken).
inline QString hostileMessage(const NumberRule& rule, const HostileNumber& c)
{
    const bool whole = rule.decimals == 0;
    const QString name = QString::fromLatin1(c.name);
    if (name == u"minus one")
        return rule.negative ? QString() : QString::fromUtf8("不能输入负数");
    if (name == u"three decimals" && rule.decimals >= 3)
        return QString();
    if (name == u"three decimals")
        return whole ? QString::fromUtf8("请输入整数") : QString::fromUtf8("最多%1位小数").arg(rule.decimals);
    if (name == u"ten thousand digits" || name == u"twenty digits")
        return whole ? QString::fromUtf8("最多输入%1位数字").arg(rule.integerDigits)
                     : QString::fromUtf8("整数部分最多%1位").arg(rule.integerDigits);
    return whole ? QString::fromUtf8("只能输入数字") : QString::fromUtf8("只能输入数字和小数点");
}

// Replaces the field's whole text with `text` as a paste does; a refused paste leaves it as it was.
inline void pasteInto(AppTextField* field, const QString& text)
{
    QApplication::clipboard()->setText(text);
    field->lineEdit()->setFocus();
    field->lineEdit()->selectAll();
    field->lineEdit()->paste();
}

// The refusal line under the field, empty while it is hidden.
inline QString shownRefusal(const AppTextField* field)
{
    return field->errorLabel()->isHidden() ? QString() : field->errorLabel()->text();
}
