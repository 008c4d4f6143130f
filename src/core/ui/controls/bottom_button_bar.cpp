/*
 * Places a bar's buttons by hand instead of through a layout, because the arrangement depends on
 * style, popup state and width. The static arrange() computes the rectangles; heightForWidth()
 * uses them to measure and place() to set geometry, so both agree. Resizing, showing and the
 * setters that affect layout lead to place(), which also fixes the bar's height. Colours come from
 * lookOf(), handed to the painted buttons as a callback, and a click passes a number check before
 * its action runs detached.
 */
#include "core/ui/controls/bottom_button_bar.h"

#include "core/l10n/common_texts.h"
#include "core/l10n/l10n.h"
#include "core/ui/controls/painted_button.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/form/form_controls.h"
#include "core/ui/form/form_submit.h"
#include "core/ui/nav/route.h"
#include "core/ui/nav/route_view.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/section_header.h"
#include "core/ui/theme/ui_colors.h"
#include "core/ui/theme/ui_style_probe.h"
#include "core/utils/detached_task.h"
#include "packages/talvo_ui/primary_action_button.h"

#include <QPainter>
#include <QPushButton>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {
QString deleteText()
{
    return L10n::text(u"删除"_s, u"刪除"_s, u"Delete"_s);
}
} // namespace

BottomButtonBar::BottomButtonBar(QList<BarButton> buttons, bool brandPrimary, bool isPair, QWidget* parent)
    : QFrame(parent), buttons_(std::move(buttons)), brandPrimary_(brandPrimary), isPair_(isPair)
{
    setObjectName(u"BottomButtonBar"_s);
    // The vertical policy is Fixed because the bar decides its own height in place().
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    for (int i = 0; i < buttons_.size(); ++i) {
        // The brand button needs the flag, the emphasised position and the legacy orange together;
        // an emphasised button in another colour stays a PaintedButton and takes its look from
        // lookOf().
        const bool brand = brandPrimary_ && isEmphasised(i) && buttons_[i].color.rgba() == kLegacyOrange;
        QPushButton* button = brand ? static_cast<QPushButton*>(new PrimaryActionButton(labelAt(i), this))
                                    : new PaintedButton(labelAt(i), {}, this);
        button->setObjectName(u"barButton%1"_s.arg(i));
        button->setEnabled(bool(buttons_[i].onPressed));
        button->setProperty("destructive", isDestructive(i));
        button->setProperty("emphasised", isEmphasised(i));
        button->setProperty("brandPrimary", brand);
        auto action = buttons_[i].onPressed;
        // A destructive press skips the number check, so a record can be deleted while a field
        // holds a number that cannot be sent.
        const bool gate = !isDestructive(i);
        connect(button, &QPushButton::clicked, this, [this, action, gate] {
            if (!action)
                return;
            // A number field showing what cannot be sent stops the form here, never sent as something else.
            const QString refused = gate ? AppTextField::refuseUnsendableNumbers(window()) : QString();
            // A non-empty text is the reason for refusal: it is shown to the user and the action
            // does not start.
            if (!refused.isEmpty()) {
                Hud::toast(refused);
                return;
            }
            launchDetached([action]() -> QCoro::Task<void> { co_await FormSubmit::run<void>(action); });
        });
        widgets_.append(button);
    }
    restyle();
}

bool BottomButtonBar::classic() const
{
    return UiStyleProbe::isClassic(this);
}

bool BottomButtonBar::isPopupForm() const
{
    // Classic bars never count as popup forms, so they keep the equal-width row inside a presented
    // route too.
    return !classic() && RouteView::isInPresentedRoute(this);
}

bool BottomButtonBar::rightAligned() const
{
    return !classic() && (isPopupForm() || width() >= wideWidth_);
}

void BottomButtonBar::setWideWidth(int width)
{
    wideWidth_ = width;
    // Changing the threshold need not change the bar's size, so no resize event can be relied on:
    // the parent layout is told and the buttons are placed at once.
    updateGeometry();
    place();
}

QMargins BottomButtonBar::padding() const
{
    return classic() ? QMargins(8, 8, 8, 8) : QMargins(16, 16, 16, 16);
}

int BottomButtonBar::minimumBarHeight() const
{
    // A classic bar stays at 80 unless told to grow with the text; a modern one follows the text
    // scale.
    return classic() && !growsWithTextScale_ ? 80 : modernHeight(UiText::scale());
}

QList<QSize> BottomButtonBar::buttonHints() const
{
    QList<QSize> hints;
    const int minWidth = classic() ? 0 : 120;
    // Hints are raised to at least 48 high, and 120 wide in the modern style. Their order matches
    // widgets_, which arrange() and place() rely on.
    for (QPushButton* b : widgets_)
        hints.append(QSize(std::max(minWidth, b->sizeHint().width()), std::max(48, b->sizeHint().height())));
    return hints;
}

QList<QRect> BottomButtonBar::arrange(const QRect& content, const QList<QSize>& hints, bool rightAligned)
{
    // The gap is repeated as a plain 8 in sizeHint(); the two must change together, or the hinted
    // width no longer fits one row.
    constexpr int kGap = 8;
    QList<QRect> out;
    if (hints.isEmpty())
        return out;
    if (!rightAligned) {
        const int n = int(hints.size());
        // Three buttons in 300 pixels: 300 - 16 leaves 284, so the share is 94 with 2 over, giving
        // widths 95, 95 and 94.
        const int free = std::max(0, content.width() - kGap * (n - 1));
        const int share = free / n;
        const int extra = free % n; // the odd pixels go to the first buttons, so the row ends at the padding
        int height = 0;
        for (const QSize& h : hints)
            height = std::max(height, h.height());
        int x = content.left();
        for (int i = 0; i < n; ++i) {
            const int w = share + (i < extra ? 1 : 0);
            out.append(QRect(x, content.top(), w, height));
            x += w + kGap;
        }
        return out;
    }
    // Rows filled from the left, each moved to the right edge; a button wider than the bar gets a row of its own.
    QList<QList<int>> rows{{}};
    int used = 0;
    for (int i = 0; i < hints.size(); ++i) {
        const int w = std::min(hints[i].width(), content.width());
        const int needed = rows.last().isEmpty() ? w : used + kGap + w;
        // An empty row accepts its button whatever the width, so no blank row arises. With three
        // hints of 120 in 300 pixels, the second brings the row to 248 and the third would need
        // 376, so it wraps.
        if (!rows.last().isEmpty() && needed > content.width()) {
            rows.append(QList<int>());
            used = w;
        } else {
            used = needed;
        }
        rows.last().append(i);
    }
    // Sized up front because results are written by button index, keeping the output in the order
    // of the hints.
    out.resize(hints.size());
    int top = content.top();
    for (const QList<int>& row : rows) {
        int rowWidth = 0;
        int rowHeight = 0;
        for (int i : row) {
            rowWidth += std::min(hints[i].width(), content.width());
            rowHeight = std::max(rowHeight, hints[i].height());
        }
        rowWidth += kGap * (int(row.size()) - 1);
        // QRect::right() is left + width - 1, hence the + 1. A row 248 wide in 300 pixels starts
        // at 52 and ends flush with the right edge.
        int x = content.right() + 1 - rowWidth;
        for (int i : row) {
            const int w = std::min(hints[i].width(), content.width());
            out[i] = QRect(x, top, w, hints[i].height());
            x += w + kGap;
        }
        top += rowHeight + kGap;
    }
    return out;
}

int BottomButtonBar::heightForWidth(int width) const
{
    const QMargins m = padding();
    const QRect content(0, 0, std::max(0, width - m.left() - m.right()), 0);
    // Repeats the test of rightAligned() for the width asked about, not the current one; change
    // both together or the measured height stops matching the placement.
    const bool right = !classic() && (isPopupForm() || width >= wideWidth_);
    int bottom = 0;
    for (const QRect& r : arrange(content, buttonHints(), right))
        bottom = std::max(bottom, r.bottom() + 1);
    // In the modern style one row of 48 plus 32 of padding is 80, the minimum at normal text
    // scale; two such rows need 48 + 8 + 48 + 32 = 136.
    return std::max(minimumBarHeight(), bottom + m.top() + m.bottom());
}

QSize BottomButtonBar::sizeHint() const
{
    const QMargins m = padding();
    int width = m.left() + m.right();
    const QList<QSize> hints = buttonHints();
    for (const QSize& h : hints)
        width += h.width();
    width += 8 * std::max(0, int(hints.size()) - 1);
    // The width holds the buttons side by side, so the height is that of a single row.
    return QSize(width, heightForWidth(width));
}

QSize BottomButtonBar::minimumSizeHint() const
{
    // A zero minimum width lets the page become narrower than the buttons, which then shrink or
    // wrap.
    return QSize(0, minimumBarHeight());
}

void BottomButtonBar::place()
{
    const QRect content = rect().marginsRemoved(padding());
    const QList<QRect> geometry = arrange(content, buttonHints(), rightAligned());
    for (int i = 0; i < widgets_.size(); ++i)
        widgets_[i]->setGeometry(geometry.value(i));
    // Fixing the height can trigger another resize and so another place(). That ends there,
    // because the wanted height depends on the width and not on the current height.
    const int wanted = heightForWidth(width());
    if (height() != wanted)
        setFixedHeight(wanted);
}

void BottomButtonBar::restyle()
{
    // The look is given as a function, so lookOf() reads the theme and popup state when it is
    // called. Buttons that are not a PaintedButton keep their own look.
    for (int i = 0; i < widgets_.size(); ++i)
        if (auto* button = qobject_cast<PaintedButton*>(widgets_[i]))
            button->setLook([this, i](const QWidget*) { return lookOf(i); });
}

ButtonLook BottomButtonBar::lookOf(int i) const
{
    const bool isClassic = classic();
    QColor bg;
    if (isDestructive(i))
        bg = UiColors::error(this);
    else if (buttons_[i].color.rgba() == kLegacyOrange)
        bg = UiColors::primary(this);
    else if (buttons_[i].color.rgba() == kLegacyBlue)
        bg = UiColors::secondary(this);
    else
        bg = buttons_[i].color;
    const double radius = isClassic ? 4 : AppTheme::of(this).components.buttonRadius;
    if (isClassic || isEmphasised(i))
        return {bg, foregroundOn(bg), QColor(), radius};
    // Outlined: the destructive one in the error colour; outside a popup, a pair's left button in a
    // colour of its own keeps it; the rest in the on-surface colour.
    QColor text = UiColors::onSurface(this);
    QColor border = UiColors::outline(this);
    if (isDestructive(i))
        text = border = bg;
    else if (!isPopupForm() && isPair_ && i == 0 && buttons_[i].color.rgba() != kLegacyBlue)
        text = border = buttons_[i].color;
    // An outlined look carries no fill colour, just as the filled look above carries no border
    // colour.
    return {QColor(), text, border, radius};
}

void BottomButtonBar::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    place();
}

void BottomButtonBar::showEvent(QShowEvent* event)
{
    QFrame::showEvent(event);
    // Style and popup state are only known once the bar sits in its page.
    restyle();
    place();
}

void BottomButtonBar::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    // Drawn after the frame, one pixel high along the top edge, inside the padding and so clear of
    // the buttons.
    painter.fillRect(QRect(0, 0, width(), 1), BarTopBorder::lineColor(this));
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
    // The legacy blue on the left is a marker: lookOf() turns it into the secondary colour when
    // filled, and into the neutral outline in the modern style, unless the button is destructive.
    return new BottomButtonBar({BarButton{left, std::move(onLeft), QColor::fromRgba(kLegacyBlue)},
                                BarButton{right, std::move(onRight), QColor::fromRgba(kLegacyOrange)}},
                               true, true);
}

QString BottomButtonBar::labelAt(int i) const
{
    // value() yields an empty entry for an index out of range, so the lookup itself cannot fail.
    const QString label = buttons_.value(i).label;
    if (isPair_ && label.isEmpty())
        return i == 0 ? deleteText() : CommonTexts::save();
    return label;
}

bool BottomButtonBar::isDestructive(int i) const
{
    if (!isPair_ || i != 0)
        return false;
    const QString label = buttons_.value(0).label;
    // An empty label counts as delete because labelAt() shows the delete text for it; the two must
    // stay in step.
    return label.isEmpty() || label == deleteText() || label == u"删除"_s;
}

bool BottomButtonBar::isEmphasised(int i) const
{
    if (isDestructive(i))
        return false;
    if (isPair_)
        return i == 1;
    return i == buttons_.size() - 1;
}

void BottomButtonBar::setButtonEnabled(int i, bool enabled)
{
    // A button without an action stays disabled even when asked to be enabled.
    if (QPushButton* b = button(i))
        b->setEnabled(enabled && bool(buttons_[i].onPressed));
}

void BottomButtonBar::setGrowsWithTextScale(bool on)
{
    // This matters for classic bars; modern ones grow with the text anyway.
    growsWithTextScale_ = on;
    updateGeometry();
    place();
}

int BottomButtonBar::modernHeight(double textScale)
{
    // Text below normal size does not shrink the bar. Scale 1.25 gives 80 + 12 = 92, and growth
    // stops at 176 from scale 3.
    const double extra = textScale > 1 ? 48 * std::clamp(textScale - 1, 0.0, 2.0) : 0;
    return int(std::lround(80 + extra));
}
