/*
 * Lays out and paints a bar of action buttons and runs their actions through the form submit. The
 * constructor turns each spec into a button; resizing or showing the bar then picks the compact or
 * the row layout and places the buttons. That choice is kept in compact_, which padding, height
 * and painting read, so relayout has to settle it first. The height calculation and the placement
 * share one flow routine and must be changed together.
 */
#include "core/ui/adaptive/adaptive_actions.h"

#include "core/app/app_navigator.h"
#include "core/ui/adaptive/window_class.h"
#include "core/ui/controls/painted_button.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/form/form_controls.h"
#include "core/ui/form/form_submit.h"
#include "core/ui/theme/app_style.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/section_header.h"
#include "packages/talvo_ui/primary_action_button.h"

#include <QDialog>
#include <QPainter>
#include <QPointer>

#include <algorithm>

namespace {

constexpr int kGap = 8;
constexpr int kWideRowLimit = 720;

// Runs one press through the form submit, so pending field edits land first. The primary action
// stops at a number field that shows what cannot be sent, instead of sending something else.
QCoro::Task<void> press(std::function<QCoro::Task<void>()> action, QWidget* from = nullptr)
{
    // With from given, a refused number is reported in a toast and the action does not run;
    // without it the check is skipped.
    if (from) {
        if (const QString refused = AppTextField::refuseUnsendableNumbers(from->window()); !refused.isEmpty()) {
            Hud::toast(refused);
            co_return;
        }
    }
    // The function object lives in the coroutine's frame, so it lasts until the awaited run has
    // ended.
    std::function<QCoro::Task<void>()> run = std::move(action);
    co_await FormSubmit::run<void>(run);
}

} // namespace

AdaptiveActions::AdaptiveActions(ActionSpec primary, QList<ActionSpec> secondary, QWidget* parent)
    : QFrame(parent), primarySpec_(std::move(primary)), secondarySpecs_(std::move(secondary))
{
    setObjectName(QStringLiteral("AdaptiveActions"));
    // Qt appends new widgets to the focus chain, so building the secondary buttons first lets Tab
    // reach them before the primary, as they stand on screen.
    for (const ActionSpec& spec : std::as_const(secondarySpecs_))
        secondary_.append(makeButton(spec, false));
    primary_ = makeButton(primarySpec_, true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// Destructive outranks prominent on a primary action, and a secondary action ignores prominent
// altogether.
AdaptiveActions::ButtonKind AdaptiveActions::kindOf(const ActionSpec& spec, bool isPrimary)
{
    if (!isPrimary)
        return spec.destructive ? ButtonKind::outlinedDestructive : ButtonKind::outlined;
    if (spec.destructive)
        return ButtonKind::filledDestructive;
    return spec.prominent ? ButtonKind::brandPrimary : ButtonKind::filled;
}

// A popup keeps the row layout at any width. Elsewhere a bar 599 wide is compact even in a large
// window, one 600 wide follows the window class, and without a width the class alone decides.
bool AdaptiveActions::usesCompactLayout(bool inPopup, WindowClass windowClass, std::optional<double> availableWidth)
{
    if (inPopup)
        return false;
    return windowClass == WindowClass::compact || (availableWidth && *availableWidth < 600);
}

bool AdaptiveActions::isInPopup() const
{
    // Asked anew on each call, because the answer depends on the ancestors the bar has at that
    // moment.
    if (AppNavigator::isAdaptivePopup(this))
        return true;
    for (const QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (qobject_cast<const QDialog*>(w))
            return true;
    return false;
}

QPushButton* AdaptiveActions::makeButton(const ActionSpec& spec, bool isPrimary)
{
    const ButtonKind kind = kindOf(spec, isPrimary);
    QPushButton* button = nullptr;
    if (kind == ButtonKind::brandPrimary) {
        auto* brand = new PrimaryActionButton(spec.label, this);
        button = brand;
    } else {
        // Painted from the theme in force at each paint; the plain filled one takes the sheet's look.
        const auto scheme = [](const QWidget* w) -> const ColorScheme& { return AppTheme::of(w).scheme; };
        switch (kind) {
        case ButtonKind::outlined:
            button = new PaintedButton(
                spec.label,
                PaintedButton::outlinedLook([scheme](const QWidget* w) { return scheme(w).onSurface; },
                                            [scheme](const QWidget* w) { return scheme(w).outline; }),
                this);
            break;
        case ButtonKind::outlinedDestructive:
            button =
                new PaintedButton(spec.label,
                                  PaintedButton::outlinedLook([scheme](const QWidget* w) { return scheme(w).error; },
                                                              [scheme](const QWidget* w) { return scheme(w).error; }),
                                  this);
            break;
        case ButtonKind::filledDestructive:
            button = new PaintedButton(
                spec.label,
                [scheme](const QWidget* w) {
                    const ColorScheme& c = scheme(w);
                    return ButtonLook{c.error, c.onError, QColor(), AppTheme::of(w).components.buttonRadius};
                },
                this);
            break;
        // Only the plain filled kind arrives here, as the brand kind was built above.
        default:
            button = new QPushButton(spec.label, this);
            button->setProperty(kFilledProperty, true);
            break;
        }
    }
    button->setObjectName(QStringLiteral("AdaptiveActions.")
                          + (isPrimary ? QStringLiteral("primary") : QStringLiteral("secondary")));
    button->setProperty("tessaroButtonKind", int(kind));
    // The gate limits the number check to the primary action: a secondary one, such as a cancel,
    // still runs while a field shows something that cannot be sent.
    QWidget* gate = isPrimary ? this : nullptr;
    // The brand button takes its handler through setOnPressed, the others through clicked. Each
    // handler owns a copy of the action, and press starts at once on the click; its returned task
    // is dropped while the coroutine carries on by itself.
    if (auto* brand = qobject_cast<PrimaryActionButton*>(button)) {
        if (spec.action)
            brand->setOnPressed([action = spec.action, gate] { press(action, gate); });
    } else {
        button->setEnabled(static_cast<bool>(spec.action));
        if (spec.action)
            connect(button, &QPushButton::clicked, this, [action = spec.action, gate] { press(action, gate); });
    }
    return button;
}

// Depends on compact_, so a caller that changes the layout has to update that first.
QMargins AdaptiveActions::padding() const
{
    const int side = WindowClass::of(this).sidePadding();
    if (!compact_ && isInPopup())
        return QMargins(16, 16, 16, 16);
    return QMargins(side, 16, side, 16);
}

namespace {

struct Placed
{
    QList<QRect> secondary;
    QRect primary;
    int height = 0;
};

// Rows of buttons that wrap, each row aligned to the end (or the start for compact rows).
int flow(const QList<QPushButton*>& buttons, int left, int top, int width, int minWidth, bool alignEnd,
         QList<QRect>* out)
{
    // The first pass breaks the buttons into rows, the second places them. Three buttons of 120 in
    // a width of 300: two take 120 + 8 + 120 = 248, and a third would need 376, so it wraps.
    // Aligned to the end from left 0, the first row starts at 52 and 180, the second at 180.
    QList<QList<std::pair<QPushButton*, QSize>>> rows(1);
    int rowWidth = 0;
    for (QPushButton* b : buttons) {
        // A button is at least minWidth by 48 and at most the whole width, so a long label cannot
        // push it past the row.
        QSize size = b->sizeHint().expandedTo(QSize(minWidth, 48));
        size.setWidth(std::min(size.width(), width));
        if (!rows.last().isEmpty() && rowWidth + kGap + size.width() > width) {
            rows.append(decltype(rows)::value_type());
            rowWidth = 0;
        }
        rowWidth += (rows.last().isEmpty() ? 0 : kGap) + size.width();
        rows.last().append(std::make_pair(b, size));
    }
    int y = top;
    for (const auto& row : rows) {
        if (row.isEmpty())
            continue;
        int w = 0, h = 0;
        // The buttons of a row share the height of the tallest; the gap is added only from the
        // second button on.
        for (const auto& [b, size] : row)
            w += (w ? kGap : 0) + size.width(), h = std::max(h, size.height());
        int x = alignEnd ? left + width - w : left;
        for (const auto& [b, size] : row) {
            out->append(QRect(x, y, size.width(), h));
            x += size.width() + kGap;
        }
        y += h + kGap;
    }
    // The gap after the last row is taken off again: two rows of 48 give 48 + 8 + 48 = 104. No
    // buttons give 0, by which callers leave out the gap to the primary.
    return y == top ? 0 : y - kGap - top;
}

} // namespace

// Repeats the arithmetic of relayout without moving anything. It uses the layout mode of the last
// relayout rather than deriving one from the width passed in.
int AdaptiveActions::heightForWidth(int width) const
{
    const QMargins m = padding();
    const int inner = std::max(1, width - m.left() - m.right());
    QList<QRect> rects;
    if (compact_) {
        const int secondary = flow(secondary_, 0, 0, inner, 48, false, &rects);
        const int primary = std::max(48, primary_->sizeHint().height());
        return m.top() + (secondary ? secondary + kGap : 0) + primary + m.bottom();
    }
    QList<QPushButton*> all = secondary_;
    all.append(primary_);
    const int row = isInPopup() ? inner : std::min(inner, kWideRowLimit);
    return m.top() + flow(all, 0, 0, row, 120, true, &rects) + m.bottom();
}

QSize AdaptiveActions::sizeHint() const
{
    const int w = parentWidget() ? std::max(parentWidget()->width(), 320) : 640;
    return QSize(w, heightForWidth(w));
}

void AdaptiveActions::relayout()
{
    const bool inPopup = isInPopup();
    // Settled before padding and heightForWidth are called, since both read it.
    compact_ = usesCompactLayout(inPopup, WindowClass::of(this), double(width()));
    const QMargins m = padding();
    const int inner = std::max(1, width() - m.left() - m.right());
    QList<QRect> rects;
    if (compact_) {
        const int secondary = flow(secondary_, m.left(), m.top(), inner, 48, false, &rects);
        // flow appends one rectangle per button in the order given, so the index pairs them.
        for (int i = 0; i < secondary_.size(); ++i)
            secondary_[i]->setGeometry(rects.value(i));
        const int y = m.top() + (secondary ? secondary + kGap : 0);
        primary_->setGeometry(m.left(), y, inner, std::max(48, primary_->sizeHint().height()));
    } else {
        QList<QPushButton*> all = secondary_;
        all.append(primary_);
        const int row = inPopup ? inner : std::min(inner, kWideRowLimit);
        // Outside a popup the row is at most 720 wide and centred.
        const int left = m.left() + (inner - row) / 2;
        flow(all, left, m.top(), row, 120, true, &rects);
        for (int i = 0; i < all.size(); ++i)
            all[i]->setGeometry(rects.value(i));
    }
    // Fixing the height can cause another resize event. At the same width it yields the same
    // height again, so the sequence settles.
    setFixedHeight(heightForWidth(width()));
    update();
}

void AdaptiveActions::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    relayout();
}

// Window class and popup state come from the ancestors, which may have changed since the last
// resize, so the layout is settled again on showing.
void AdaptiveActions::showEvent(QShowEvent* event)
{
    QFrame::showEvent(event);
    relayout();
}

// Within a popup's row layout the bar draws neither background nor top line. Elsewhere it draws
// the line, and in compact mode fills the surface colour first.
void AdaptiveActions::paintEvent(QPaintEvent*)
{
    if (isInPopup() && !compact_)
        return;
    QPainter p(this);
    if (compact_)
        p.fillRect(rect(), AppTheme::of(this).scheme.surface);
    p.fillRect(QRect(0, 0, width(), 1), BarTopBorder::lineColor(this));
}
