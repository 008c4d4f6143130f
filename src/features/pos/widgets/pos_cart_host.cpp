/*
 * Drives the cart icon's pulse, sizes the checkout pane, decides when Enter means checkout, and
 * guards the way out of a page with goods in its cart. The pulse owns two animations that play()
 * restarts together. The Enter test reads the input mode, the route and the focus, and changes
 * none of them. The leave guard sits in the route's will-pop check: it refuses the first pop, asks
 * in a detached task, then pops again with a shared flag raised.
 */
#include "features/pos/widgets/pos_cart_host.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/ui/a11y/input_mode.h"
#include "core/ui/controls/painted_button.h"
#include "core/ui/dialogs/dialogs.h"
#include "core/ui/nav/route.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/utils/detached_task.h"

#include <QApplication>
#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QTextEdit>
#include <QVariantAnimation>
#include <QWidget>

#include <algorithm>
#include <stdexcept>

// One full play shakes for 250 ms forward and 250 ms back, while the bump runs once for 230 ms.
PosCartPulse::PosCartPulse(QObject* parent) : QObject(parent)
{
    shake_ = new QVariantAnimation(this);
    shake_->setDuration(250);
    shake_->setStartValue(0.0);
    shake_->setEndValue(1.0);
    bump_ = new QVariantAnimation(this);
    bump_->setDuration(230);
    bump_->setStartValue(0.0);
    bump_->setEndValue(1.0);
    // Finished also fires at the end of the way back; the direction test then stops the shake from
    // looping. An animation stopped midway emits no finished, so stop() does not set off the way
    // back.
    connect(shake_, &QVariantAnimation::finished, this, [this] {
        if (shake_->direction() == QAbstractAnimation::Forward) {
            shake_->setDirection(QAbstractAnimation::Backward);
            shake_->start();
        }
    });
}

// start() does nothing on a running animation, hence the stop() first. The shake is left pointing
// backward after a full play, so its direction is set again each time.
void PosCartPulse::play()
{
    for (QVariantAnimation* a : {bump_, shake_}) {
        a->stop();
        a->setDirection(QAbstractAnimation::Forward);
        a->start();
    }
}

void PosCartPulse::stop()
{
    shake_->stop();
    bump_->stop();
}

using namespace Qt::StringLiterals;

namespace PosCartHost {

// A width of 1000 gives 380; 900 gives 342, raised to 360; 1200 gives 456, cut to 420.
double trailingWidth(double width)
{
    return std::clamp(0.38 * width, kPaneMinTrailing, kPaneMaxTrailing);
}

// The leading 0.62 leaves the 0.38 that trailingWidth() multiplies by, so the two must change
// together.
AdaptivePaneOptions checkoutPaneOptions()
{
    AdaptivePaneOptions options;
    options.leadingFraction = kPaneLeadingFraction;
    options.minTrailingWidth = kPaneMinTrailing;
    options.maxTrailingWidth = kPaneMaxTrailing;
    return options;
}

namespace {

// Walks up from the focused widget to the page, so focus on a child inside an editor counts as
// typing too. Read-only fields don't count and leave Enter free for the checkout.
bool typingIn(const QWidget* page)
{
    for (const QWidget* w = QApplication::focusWidget(); w && w != page; w = w->parentWidget()) {
        if (auto* e = qobject_cast<const QLineEdit*>(w); e && !e->isReadOnly())
            return true;
        if (auto* e = qobject_cast<const QTextEdit*>(w); e && !e->isReadOnly())
            return true;
        if (auto* e = qobject_cast<const QPlainTextEdit*>(w); e && !e->isReadOnly())
            return true;
    }
    return false;
}

} // namespace

// Holding Enter down counts once, because repeats are refused. A page without a route passes the
// route test.
bool isCheckoutKey(const QWidget* page, const QKeyEvent* event)
{
    bool pointer = false;
    try {
        pointer = InputMode::of(page) == InputMode::pointer;
    } catch (const std::logic_error&) {
        pointer = false; // outside an input-mode scope nothing is typed on a keyboard here
    }
    if (!pointer || event->type() != QEvent::KeyPress || event->isAutoRepeat())
        return false;
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        return false;
    if (Route* route = Route::of(page); route && !route->isCurrent())
        return false;
    if (typingIn(page))
        return false;
    QWidget* focused = QApplication::focusWidget();
    // isAncestorOf() is false across windows, so focus in a separate dialog window doesn't count
    // as inside the page.
    return focused && (focused == page || page->isAncestorOf(focused));
}

void replaceInLayout(QWidget* old, QWidget* fresh)
{
    if (!old || !old->parentWidget() || !old->parentWidget()->layout())
        return;
    // The layout hands back the old widget's item, which is ours to delete.
    delete old->parentWidget()->layout()->replaceWidget(old, fresh);
    old->hide();
    // Deletion waits for the event loop, as a handler of the old widget may still be running;
    // hiding it takes it off the screen at once.
    old->deleteLater();
}

// Without a route nothing is marked, so a later call can still install the guard.
void guardLeave(QWidget* page, std::function<qint64()> items)
{
    Route* route = Route::of(page);
    if (!route || page->property("posLeaveGuarded").toBool())
        return;
    page->setProperty("posLeaveGuarded", true);
    // Set once the cashier said leave, so the pop that follows goes through.
    auto leaving = std::make_shared<bool>(false);
    route->setWillPop([guarded = QPointer<QWidget>(page), items, leaving] {
        if (!guarded || *leaving || items() <= 0)
            return true;
        launchDetached([guarded, count = items(), leaving]() -> QCoro::Task<void> {
            QCoro::Task<bool> asking = Dialogs::ask(
                L10n::text(
                    u"购物车里还有 %1 件商品，离开收银台将清空购物车。确定离开吗？"_s.arg(count),
                    u"購物車裡還有 %1 件商品，離開收銀台將清空購物車。確定離開嗎？"_s.arg(count),
                    u"The cart still holds %1 item(s); leaving the checkout empties it. Leave anyway?"_s.arg(count)),
                QString(), true);
            const bool leave = co_await std::move(asking);
            if (!guarded || !leave)
                co_return;
            *leaving = true;
            // The second pop meets the same check and passes because leaving is set. If it fails,
            // the flag drops again and the next attempt asks anew.
            if (!AppNavigator::pop(guarded))
                *leaving = false;
        });
        return false;
    });
}

CartFoot addCartFoot(QVBoxLayout* column, QWidget* lines, QLabel* caption, QLabel* amount, const QString& checkoutText,
                     std::function<void()> onCheckout)
{
    CartFoot foot;
    foot.lines = new QScrollArea;
    foot.lines->setWidgetResizable(true);
    foot.lines->setFrameShape(QFrame::NoFrame);
    foot.lines->setWidget(lines);
    // The lines sit on the card itself.
    foot.lines->viewport()->setAutoFillBackground(false);
    // QScrollArea::setWidget() switches the background fill on for the widget it takes, so this
    // has to follow it.
    lines->setAutoFillBackground(false);
    column->addWidget(foot.lines, 1);

    auto* amountRow = new QBoxLayout(UiText::scale() >= 1.5 ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    amountRow->addWidget(caption, 1);
    amountRow->addWidget(amount);
    column->addLayout(amountRow);

    auto* checkout = new PaintedButton(
        checkoutText, PaintedButton::filledLook([](const QWidget* w) { return AppTheme::of(w).scheme.primary; }));
    checkout->setMinimumHeight(48);
    QObject::connect(checkout, &QAbstractButton::clicked, checkout, std::move(onCheckout));
    column->addWidget(checkout);
    foot.checkout = checkout;
    return foot;
}

} // namespace PosCartHost
