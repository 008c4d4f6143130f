// The payment recovery page's shared texts and button looks.
#include "features/pos/pay_biz_order_parts.h"

#include "core/l10n/l10n.h"
#include "core/ui/controls/painted_button.h"
#include "core/ui/theme/ui_colors.h"

using namespace Qt::StringLiterals;

namespace PayBizOrderParts {

// The literals of each text are Simplified Chinese, Traditional Chinese and English, in that
// order. A getter calls L10n::text anew instead of keeping a string, so a widget holds the wording
// of the moment it was built.
QString searchText()
{
    return L10n::text(u"查询"_s, u"查詢"_s, u"Search"_s);
}
QString merchantLabel()
{
    return L10n::text(u"商户单号"_s, u"商戶單號"_s, u"Merchant order"_s);
}
QString fromLabel()
{
    return L10n::text(u"开始日期"_s, u"開始日期"_s, u"Start date"_s);
}
QString toLabel()
{
    return L10n::text(u"结束日期"_s, u"結束日期"_s, u"End date"_s);
}
QString payStatusLabel()
{
    return L10n::text(u"支付状态"_s, u"付款狀態"_s, u"Payment status"_s);
}
QString syncStatusLabel()
{
    return L10n::text(u"同步状态"_s, u"同步狀態"_s, u"Sync status"_s);
}
QString queryText()
{
    return L10n::text(u"查询支付结果"_s, u"查詢付款結果"_s, u"Check payment result"_s);
}
QString syncText()
{
    return L10n::text(u"同步订单"_s, u"同步訂單"_s, u"Sync order"_s);
}

// The look gets a function of the widget instead of a fixed colour, so the colour comes from the
// theme of the button handed in. The button has no parent yet: the caller must put it into a
// layout or delete it.
QPushButton* filledButton(const QString& text, const QString& name)
{
    auto* b = new PaintedButton(
        text, PaintedButton::filledLook([](const QWidget* w) { return AppTheme::of(w).scheme.secondaryContainer; }));
    b->setObjectName(name);
    return b;
}

// Built like filledButton, with one colour function for the primary colour and one for the
// outline.
QPushButton* outlinedButton(const QString& text, const QString& name)
{
    auto* b = new PaintedButton(text,
                                PaintedButton::outlinedLook([](const QWidget* w) { return UiColors::primary(w); },
                                                            [](const QWidget* w) { return UiColors::outline(w); }));
    b->setObjectName(name);
    return b;
}

} // namespace PayBizOrderParts
