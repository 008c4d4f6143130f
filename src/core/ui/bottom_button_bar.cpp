/*
 * Builds a row of push buttons from a list of BarButton, settling labels, colours, enabled state
 * and click handling once, in the constructor. Two roles steer the look: a pair's left button may
 * be destructive, and one button is emphasised; both are worked out from position and label. A
 * click starts the button's coroutine through FormSubmit::run without waiting for it. The static
 * factories wrap one or two actions in BarButton entries and pass them to the constructor.
 */
#include "core/ui/bottom_button_bar.h"

#include "core/l10n/l10n.h"
#include "core/ui/form_submit.h"
#include "core/ui/ui_colors.h"
#include "core/ui/ui_style_probe.h"

#include <QHBoxLayout>
#include <QPushButton>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {
QString deleteText() { return L10n::text(u"删除"_s, u"刪除"_s, u"Delete"_s); }
QString saveText() { return L10n::text(u"保存"_s, u"儲存"_s, u"Save"_s); }
} // namespace

BottomButtonBar::BottomButtonBar(QList<BarButton> buttons, bool brandPrimary, bool isPair, QWidget* parent)
    : QFrame(parent), buttons_(std::move(buttons)), brandPrimary_(brandPrimary), isPair_(isPair)
{
    setObjectName(u"BottomButtonBar"_s);
    const bool classic = UiStyleProbe::isClassic(parent);
    // Both styles start at 80, since modernHeight adds nothing at scale 1.0.
    setMinimumHeight(classic ? 80 : modernHeight(1.0));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(classic ? QMargins(8, 8, 8, 8) : QMargins(16, 16, 16, 16));
    row->setSpacing(8);
    for (int i = 0; i < buttons_.size(); ++i) {
        auto* button = new QPushButton(labelAt(i), this);
        button->setObjectName(u"barButton%1"_s.arg(i));
        button->setMinimumSize(classic ? 0 : 120, 48);
        // An entry with an empty action is shown but cannot be pressed.
        button->setEnabled(bool(buttons_[i].onPressed));
        button->setProperty("destructive", isDestructive(i));
        button->setProperty("emphasised", isEmphasised(i));
        QColor bg;
        // The destructive role wins over the entry's own colour. The two legacy colours act as
        // markers swapped for theme colours; another colour is used as given.
        if (isDestructive(i))
            bg = UiColors::error(this);
        else if (buttons_[i].color.rgba() == kLegacyOrange)
            bg = UiColors::primary(this);
        else if (buttons_[i].color.rgba() == kLegacyBlue)
            bg = UiColors::secondary(this);
        else
            bg = buttons_[i].color;
        if (classic || isEmphasised(i))
            button->setStyleSheet(u"QPushButton { background: %1; color: %2; border: none; border-radius: %3px; }"_s.arg(
                UiColors::css(bg), UiColors::css(UiColors::foregroundOn(bg)), QString::number(classic ? 4 : 10)));
        else
            button->setStyleSheet(u"QPushButton { background: transparent; color: %1; border: 1px solid %2;"
                                  " border-radius: 10px; }"_s.arg(UiColors::css(isDestructive(i) ? bg : UiColors::onSurface(this)),
                                                                 UiColors::css(isDestructive(i) ? bg : UiColors::outline(this))));
        auto action = buttons_[i].onPressed;
        connect(button, &QPushButton::clicked, this, [action] {
            if (!action)
                return;
            // The action is passed as a parameter, not captured, because a coroutine keeps its
            // parameters in its frame, while this closure is gone once the call returns at its
            // first suspension.
            [](std::function<QCoro::Task<void>()> a) -> QCoro::Task<void> {
                try {
                    co_await FormSubmit::run<void>(std::move(a));
                } catch (...) {
                    // A failed pending edit stops the press; the field shows its own error.
                }
            }(action);
        });
        row->addWidget(button, 1);
    }
}

BottomButtonBar* BottomButtonBar::single(const QString& label, std::function<QCoro::Task<void>()> onPressed,
                                         QColor color, bool brandPrimary)
{
    return new BottomButtonBar({BarButton{label, std::move(onPressed), color}}, brandPrimary);
}

BottomButtonBar* BottomButtonBar::pair(std::function<QCoro::Task<void>()> onLeft,
                                       std::function<QCoro::Task<void>()> onRight, const QString& left,
                                       const QString& right)
{
    return new BottomButtonBar({BarButton{left, std::move(onLeft), QColor::fromRgba(kLegacyBlue)},
                                BarButton{right, std::move(onRight), QColor::fromRgba(kLegacyOrange)}},
                               true, true);
}

QString BottomButtonBar::labelAt(int i) const
{
    const QString label = buttons_.value(i).label;
    if (isPair_ && label.isEmpty())
        return i == 0 ? deleteText() : saveText();
    return label;
}

bool BottomButtonBar::isDestructive(int i) const
{
    if (!isPair_ || i != 0)
        return false;
    const QString label = buttons_.value(0).label;
    // The literal is compared too, so a caller passing the simplified text is recognised when the
    // interface runs in another language.
    return label.isEmpty() || label == deleteText() || label == u"删除"_s;
}

bool BottomButtonBar::isEmphasised(int i) const
{
    if (isDestructive(i))
        return false;
    // A pair emphasises its right button, other bars their last: index 2 of three, or index 0 of
    // one.
    if (isPair_)
        return i == 1;
    return i == buttons_.size() - 1;
}

int BottomButtonBar::modernHeight(double textScale)
{
    // Scale 1.5 gives 80 + 24 = 104; from scale 3 on the clamp holds the height at 176.
    const double extra = textScale > 1 ? 48 * std::clamp(textScale - 1, 0.0, 2.0) : 0;
    return int(std::lround(80 + extra));
}
