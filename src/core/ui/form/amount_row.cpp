/*
 * Builds a required, right-aligned number row whose change handler reaches back into the row to
 * clear its error.
 */
#include "core/ui/form/amount_row.h"

#include "core/ui/form/form_controls.h"
#include "core/ui/form/form_rows.h"

#include <QPointer>
#include <memory>

FormInputRow* amountInputRow(const QString& label, const QString& hint, NumberRule rule)
{
    // The row is made from its options, so the handler learns of it afterwards.
    auto made = std::make_shared<QPointer<FormInputRow>>();
    // The handler shares a weak pointer that is empty while the constructor runs and null again
    // once the row is destroyed; in both cases an edit does nothing. Being weak, it does not keep
    // the row alive.
    auto* row = new FormInputRow(label,
                                 {.hint = hint,
                                  .keyboardType = KeyboardType::number,
                                  .inputFormat = InputFormats::decimal,
                                  .onChanged =
                                      [made](const QString&) {
                                          if (*made)
                                              (*made)->field()->setErrorText(QString());
                                      },
                                  .required = true,
                                  .textAlign = Qt::AlignRight,
                                  .numberRule = rule});
    *made = row;
    return row;
}
