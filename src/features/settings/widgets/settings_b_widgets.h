#pragma once

// The settings rows of the shop pages: a bold label with a one-line value and the arrow, and the
// shop cell of the shop list.

#include "core/ui/form/form_rows.h"
#include "features/settings/widgets/settings_a_widgets.h"
#include "shared/models/shop_model.h"

#include <functional>

class ElidedLabel;

// A bold label and, at the right, the value on one line cut with an ellipsis, then the arrow; the
// whole row is the tap target.
class SbLabelRow : public FormLabelRow
{
    Q_OBJECT
public:
    SbLabelRow(const QString& label, const QString& value, std::function<void()> onTap, QWidget* parent = nullptr);
    void setValue(const QString& value);
    QString value() const;

private:
    SbLabelRow(const QString& label, ElidedLabel* value, std::function<void()> onTap, QWidget* parent);
    ElidedLabel* value_;
};

// A shop in the shop list: the store picture, the name (wrapping) and, when the record carries one,
// the note under it.
class SbShopCell : public SaCell
{
    Q_OBJECT
public:
    SbShopCell(const ShopModel& shop, std::function<void()> onTap, QWidget* parent = nullptr);
    // "门店 {NAME}，备注 {REMARK}" when the record carries a note, else "门店 {NAME}".
    static QString spokenLabel(const ShopModel& shop);
    // The second line; none when the record carries no note.
    QLabel* remarkView() const { return remark_; }

private:
    QLabel* remark_ = nullptr;
};
