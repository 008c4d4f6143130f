/*
 * An outlined button that passes its click to a callback and asks for at least 48 on each side.
 */
#include "features/account/account_negative_button.h"

#include "core/l10n/l10n.h"
#include "core/ui/theme/ui_colors.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {
constexpr int kMinSide = 48;
}

VipbNegativeButton::VipbNegativeButton(std::function<void()> onPressed, QWidget* parent)
    : PaintedButton(L10n::text(u"负数"_s, u"負數"_s, u"Negative"_s),
                    PaintedButton::outlinedLook([](const QWidget* w) { return UiColors::primary(w); },
                                                [](const QWidget* w) { return UiColors::outline(w); }),
                    parent)
{
    setObjectName(u"vipbNegative"_s);
    connect(this, &QPushButton::clicked, this, [onPressed = std::move(onPressed)] {
        // An empty callback is allowed; the click then does nothing.
        if (onPressed)
            onPressed();
    });
}

QSize VipbNegativeButton::sizeHint() const
{
    const QSize base = PaintedButton::sizeHint();
    // The label plus padding on both sides: 40 of text with a padding of 16 asks for 72.
    // minimumSizeHint() returns the same size.
    const int textWidth = fontMetrics().horizontalAdvance(text()) + 2 * look().padding;
    return QSize(std::max({kMinSide, base.width(), textWidth}), std::max(kMinSide, base.height()));
}
