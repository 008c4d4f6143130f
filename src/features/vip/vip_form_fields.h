#pragma once

// What the add-member and edit-member forms share: the texts of their fields and sections, the
// checks a save runs first, and the pickers behind the tag, discount and birthday rows.

#include "core/ui/form/form_controls.h"
#include "shared/models/vip_models.h"

#include <QDateTime>
#include <QStringList>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class AppTextField;

enum class VipField { code, name, phone, password, tag, qq, wechat, email, address, remark };

class VipFormFields
{
public:
    struct Text
    {
        QString label;
        QString hint;
        KeyboardType keyboard = KeyboardType::text;
    };
    static Text text(VipField field);

    enum class Section { basic, membership, contact, other };
    static QString sectionTitle(Section section);
    // The rows of the contact section, top to bottom.
    static constexpr VipField kContactFields[] = {VipField::qq, VipField::wechat, VipField::email, VipField::address};

    static QString sexLabel();
    // 0 male, 1 female, 2 the third choice.
    static QStringList sexChoices();
    static QString birthdayLabel();
    static QString birthdayHint();
    static QString discountLabel();
    static QString scanTooltip();

    struct Failure
    {
        VipField field;
        QString message;
    };
    // The first check a save fails, in the order the forms check them; none when all pass.
    static std::optional<Failure> check(const QString& code, const QString& name, const QString& phone);

    // The pickers of both forms, shown as dialogs over origin; nothing happens when the picker
    // gives nothing back or origin has gone meanwhile.
    static QCoro::Task<void> chooseFlag(QWidget* origin, AppTextField* tag);
    static QCoro::Task<void> chooseDiscount(QWidget* origin, std::function<void(const DiscountModel&)> picked);
    static QCoro::Task<void> chooseBirthday(QWidget* origin, std::optional<QDateTime> current,
                                            std::function<void(const QDateTime&)> picked);
};
