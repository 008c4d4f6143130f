// The commission dialogs' shared texts, colour and value field.
#include "features/commission/commission_dialog_parts.h"

#include "core/l10n/l10n.h"
#include "core/ui/form/form_controls.h"
#include "core/ui/theme/app_theme.h"

using namespace Qt::StringLiterals;

namespace CommissionDialogParts {

// Reads the theme that applies to w, so the colour follows that widget. A theme without semantic
// colours gives the scheme's error colour instead.
QColor moneyRed(const QWidget* w)
{
    const AppTheme& t = AppTheme::of(w);
    return t.semanticColors ? t.semanticColors->money : t.scheme.error;
}

QString employeeCommissionText()
{
    return L10n::text(u"给员工提成"_s, u"給員工抽成"_s, u"Employee commission"_s);
}

QString customerPayLabel()
{
    return L10n::text(u"客户支付金额"_s, u"顧客支付金額"_s, u"Customer payment amount"_s);
}

QString fixedPayLabel()
{
    return L10n::text(u"固定支付金额"_s, u"固定支付金額"_s, u"Fixed payment amount"_s);
}

QString yuanUnit()
{
    return L10n::text(u"元"_s, u"元"_s, u"yuan"_s);
}

const NumberRule kValueRule = NumberInput::single(2);

// The field is created without a parent, so the caller has to put it into a layout that takes it
// over. The object name must be unique within a dialog and is set here because calcTypeRows builds
// the names of the row and the radio from it.
AppTextField* valueField(const QString& hint, const QString& label, const QString& name)
{
    auto* field = new AppTextField({.hint = hint,
                                    .keyboardType = KeyboardType::decimal,
                                    .textAlign = Qt::AlignRight,
                                    .semanticLabel = label,
                                    .numberRule = kValueRule});
    field->setObjectName(name);
    return field;
}

} // namespace CommissionDialogParts
