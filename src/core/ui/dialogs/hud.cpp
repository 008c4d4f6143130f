/*
 * Shows short messages, blocking prompts and a waiting overlay as child widgets of the app
 * navigator. A public call localizes its text, records it, takes down what it replaces and puts up
 * a layer, whose slot in one shared state tells what is on screen. Message layers time themselves
 * out and report back through closeEntry, while the waiting overlay stays until a message or
 * dismiss removes it. The blocking flag is derived from that state, so code that changes its parts
 * must recompute afterwards. Without a navigator the text still reaches the history but nothing is
 * shown.
 */
#include "core/ui/dialogs/hud.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/net/local_error_text.h"
#include "core/ui/controls/painted_button.h"
#include "core/ui/nav/frame_scheduler.h"
#include "core/ui/nav/navigator.h"
#include "core/ui/nav/route_observer.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/app_tokens.h"
#include "core/ui/theme/shape_painter.h"
#include "core/ui/theme/ui_colors.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr int kEntranceMs = 250;

void closeEntry(QWidget* layer);

// The layers belong to their host widget, so the slots are guarded pointers: if the host is
// destroyed with a layer on it, the slot reads null instead of dangling.
struct HudState
{
    QStringList history;
    BoolNotifier* blocks = nullptr;
    bool waitingActive = false;
    QPointer<QWidget> waitingEntry;
    std::optional<QString> waitingMessage;
    int waitingGeneration = 0;
    // When the overlay went up; a new text keeps the count going.
    std::optional<qint64> waitingSince;
    int waitScopes = 0;
    bool waitScopesOwn = false; // the scopes showed the overlay, so the last one out removes it
    // Not owned; null selects the system clock.
    HudClock* clock = nullptr;
    // True from the request of a blocking prompt until its layer is built after the frame, so
    // input is blocked in that gap too.
    bool promptPending = false;
    QPointer<QWidget> promptEntry;
    // Raised by each request and each removal, so a queued callback can tell that its prompt has
    // been superseded.
    int promptGeneration = 0;
    QPointer<QWidget> popupEntry;
    QPointer<QWidget> snackEntry;
    std::function<QString(const QString&)> localize;
    std::function<bool()> accessibleNavigation;
    double scale = 1.0;
};

HudState& hud()
{
    static HudState state;
    return state;
}

// Fractions are cut off and negative results become 0: with a scale of 0.5 the entrance takes 125
// ms, with 0 the timers fire on the next pass of the event loop.
int scaled(int ms)
{
    return std::max(0, int(ms * hud().scale));
}

// Call this last, after the flags and the prompt slot have their new values, since it reads all
// three.
void recompute()
{
    Hud::blocksInteractionNotifier()->setValue(hud().waitingActive || hud().promptPending || hud().promptEntry);
}

bool accessibleNavigation()
{
    return hud().accessibleNavigation && hud().accessibleNavigation();
}

QString localized(const QString& text)
{
    return hud().localize ? hud().localize(text) : LocalErrorText::localize(text);
}

void appendHistory(const QString& text)
{
    hud().history.append(text);
    // A long session shows thousands of messages; only the recent ones are worth keeping.
    while (hud().history.size() > Hud::kHistoryLimit)
        hud().history.removeFirst();
}

// Hides at once but deletes later, because the call can come from the layer's own timer or close
// button, which must return first. The slot is cleared by reference, so from here on the layer no
// longer counts as shown.
void removeEntry(QPointer<QWidget>& entry)
{
    if (entry) {
        entry->hide();
        entry->deleteLater();
    }
    entry = nullptr;
}

QString closeText()
{
    return L10n::text(u"关闭"_s, u"關閉"_s, u"Close"_s);
}

struct ToneColors
{
    QColor background;
    QColor foreground;
};

// The neutral tone leaves the switch and takes the inverse surface pair. Success derives its
// foreground from the background colour instead of reading a second theme colour.
ToneColors toneColors(const QWidget* anchor, HudTone tone)
{
    switch (tone) {
    case HudTone::error:
        return {UiColors::error(anchor), UiColors::onError(anchor)};
    case HudTone::success: {
        const QColor bg = UiColors::success(anchor);
        return {bg, ::foregroundOn(bg)};
    }
    case HudTone::neutral:
        break;
    }
    return {UiColors::inverseSurface(anchor), UiColors::onInverseSurface(anchor)};
}

// Keeps an overlay widget covering the navigator while it is resized.
class CoverFilter : public QObject
{
public:
    // Being a child of the overlay, the filter is destroyed with it, and Qt then drops it from the
    // host. It also sets the first geometry, so the overlay fits before any resize arrives.
    CoverFilter(QWidget* overlay, QWidget* host) : QObject(overlay), overlay_(overlay)
    {
        host->installEventFilter(this);
        overlay->setGeometry(host->rect());
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize && overlay_)
            overlay_->setGeometry(static_cast<QWidget*>(watched)->rect());
        return false;
    }

private:
    QPointer<QWidget> overlay_;
};

// The card of a message: icon, text and, with accessible navigation, a close action.
class MessageCard : public QFrame
{
public:
    // The colours are read from the anchor once, here, so a theme change does not recolour a card
    // that is already up. The callback must be callable when a close action is asked for.
    MessageCard(const QString& text, HudTone tone, bool withIcon, bool closeAction, QWidget* anchor,
                std::function<void()> onClose)
    {
        const ToneColors colors = toneColors(anchor, tone);
        setAutoFillBackground(false);
        background_ = colors.background;
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(16, 14, 16, 14);
        row->setSpacing(12);
        if (withIcon) {
            auto* icon = new QLabel(this);
            icon->setObjectName(u"hud-icon"_s);
            const auto pixmap = tone == HudTone::error ? QStyle::SP_MessageBoxCritical : QStyle::SP_DialogApplyButton;
            icon->setPixmap(style()->standardIcon(pixmap).pixmap(20, 20));
            row->addWidget(icon, 0, Qt::AlignTop);
        }
        auto* label = new QLabel(text, this);
        label->setObjectName(u"hud-text"_s);
        label->setWordWrap(true);
        QPalette pal = label->palette();
        pal.setColor(QPalette::WindowText, colors.foreground);
        label->setPalette(pal);
        label->setAccessibleName(text);
        row->addWidget(label, 1);
        if (closeAction) {
            const QColor fg = colors.foreground;
            auto* close =
                new PaintedButton(closeText(), PaintedButton::textLook([fg](const QWidget*) { return fg; }), this);
            close->setObjectName(u"hud-close"_s);
            QObject::connect(close, &QPushButton::clicked, this, [onClose] { onClose(); });
            row->addWidget(close, 0, Qt::AlignVCenter);
        }
        setAccessibleName(text);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        ShapePainter p(this);
        p.setBrush(background_);
        p.drawRoundedRect(rect(), 10, 10);
    }

private:
    QColor background_;
};

// A message over the navigator: a card at the bottom centre, width clamped to 0..600, 16 from
// the edges. A blocking message also swallows every pointer press outside its card.
class MessageLayer : public QWidget
{
public:
    // A blocking layer covers the whole host with its card inside; a plain one is itself only as
    // large as the card. For a blocking layer the given name is ignored in favour of fixed object
    // names.
    MessageLayer(QWidget* host, const QString& name, const QString& text, int visibleMs, HudTone tone, bool withIcon,
                 bool blocking)
        : QWidget(host), blocking_(blocking)
    {
        setObjectName(blocking ? u"hud-show-for-barrier"_s : name);
        setProperty("visibleDurationMs", visibleMs);
        setProperty("hudText", text);
        setAttribute(Qt::WA_NoSystemBackground);
        const bool closeAction = accessibleNavigation();
        // The card must exist before place() or any layout, because its height is measured to
        // position the layer.
        card_ = new MessageCard(text, tone, withIcon, closeAction, host, [this] { close(); });
        card_->setParent(this);
        card_->setObjectName(blocking ? u"hud-show-for-snack-bar"_s : name + u".card"_s);
        setProperty("hasCloseAction", closeAction);
        if (blocking) {
            new CoverFilter(this, host);
        } else {
            host->installEventFilter(this);
            place();
        }
        show();
        raise();
        layoutCard();
        // Entrance, then the visible time, then the exit; each step checks it is still wanted.
        QTimer::singleShot(scaled(kEntranceMs), this, [this, visibleMs] {
            // At scale 1 a message of 3000 ms is removed after about 3500 ms: 250 for the
            // entrance, 3000 visible and 250 for the exit. Closing it by hand in the entrance
            // keeps this second timer from starting.
            if (!closing_)
                QTimer::singleShot(scaled(visibleMs), this, [this] { close(); });
        });
    }

    // Reached from the visible-time timer and from the close action, in either order. The first
    // call wins, so the exit is scheduled once, and the slot is cleared only when that delay ends.
    void close()
    {
        if (closing_)
            return;
        closing_ = true;
        QPointer<MessageLayer> self = this;
        QTimer::singleShot(scaled(kEntranceMs), this, [self] {
            if (self)
                closeEntry(self);
        });
    }

protected:
    // Installed only by a plain message; a blocking one follows the host through CoverFilter.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize && watched == parentWidget())
            place();
        return false;
    }
    void resizeEvent(QResizeEvent*) override { layoutCard(); }
    // Accepting the press stops Qt from passing it on to the navigator underneath.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }

private:
    // In an area of 800 by 600 a card 48 high gets width 600 and lands at x 100, y 536. At width
    // 400 it is 368 wide at x 16. An area narrower than 32 gives width 0, not a negative one.
    QRect cardRect(const QSize& area) const
    {
        const int w = std::clamp(area.width() - 32, 0, 600);
        // The text wraps, so the height depends on the width chosen above; the size hint serves
        // when the layout offers no such height.
        const int h = card_->heightForWidth(w) > 0 ? card_->heightForWidth(w) : card_->sizeHint().height();
        return QRect((area.width() - w) / 2, area.height() - 16 - h, w, h);
    }
    void place()
    {
        // A plain snack bar covers only its card, so the page beneath keeps its input.
        if (!parentWidget())
            return;
        setGeometry(cardRect(parentWidget()->size()));
    }
    // The plain layer has already been placed by cardRect, so its card simply fills it. Applying
    // the margins again here would shrink the card twice.
    void layoutCard()
    {
        if (blocking_)
            card_->setGeometry(cardRect(size()));
        else
            card_->setGeometry(rect());
    }

    MessageCard* card_ = nullptr;
    bool blocking_;
    bool closing_ = false;
};

// The waiting card: a rounded surface-container panel, painted from the theme at each paint.
class WaitingCard : public QFrame
{
public:
    using QFrame::QFrame;

protected:
    void paintEvent(QPaintEvent*) override
    {
        const double r = AppTheme::of(this).components.cardRadius;
        ShapePainter p(this);
        p.setBrush(UiColors::surfaceContainerHigh(this));
        p.drawRoundedRect(QRectF(rect()), r, r);
    }
};

// The system's clock, beating four times a second while anything listens.
class SystemClock : public HudClock
{
public:
    SystemClock()
    {
        started_.start();
        beat_.setInterval(250);
        connect(&beat_, &QTimer::timeout, this, &HudClock::ticked);
        beat_.start();
    }
    // Counts from the construction of this clock, so a reading has meaning only as a difference
    // from another reading or as a phase of the spinner.
    qint64 nowMs() const override { return started_.elapsed(); }

private:
    QElapsedTimer started_;
    QTimer beat_;
};

// The system clock is created on first use, so no beat timer runs in a process that sets its own
// clock before any wait.
HudClock& waitClock()
{
    if (hud().clock)
        return *hud().clock;
    static SystemClock* system = new SystemClock;
    return *system;
}

// A turning arc in the primary colour; its angle comes from the clock, so it moves from the
// first beat and shows the same turn for the same time.
class WaitingSpinner : public QWidget
{
public:
    explicit WaitingSpinner(QWidget* parent) : QWidget(parent)
    {
        setObjectName(u"hud-waiting-spinner"_s);
        setFixedSize(40, 40);
        connect(&waitClock(), &HudClock::ticked, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        constexpr int kTurnMs = 1000;
        // A reading of 2250 ms leaves 250, a quarter turn, which becomes a start angle of -1440
        // sixteenths, clockwise from the right. With a beat every 250 ms the arc moves on by
        // quarter turns.
        const double turn = double(waitClock().nowMs() % kTurnMs) / kTurnMs;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPen pen(UiColors::primary(this), 4);
        pen.setCapStyle(Qt::RoundCap);
        p.setPen(pen);
        // The pen is 4 wide and reaches 2 to each side of its line, so the inset keeps the stroke
        // and its round caps inside the widget.
        const QRectF box = QRectF(rect()).adjusted(4, 4, -4, -4);
        p.drawArc(box, int(-turn * 360 * 16), 270 * 16);
    }
};

// Whole seconds only, rounded down: 59999 ms reads as 59 seconds, 75400 ms as 1 minute 15 seconds.
QString waitedText(qint64 ms)
{
    const qint64 secs = ms / 1000;
    if (secs < 60)
        return L10n::text(u"已等待 %1 秒"_s, u"已等待 %1 秒"_s, u"Waiting for %1 s"_s).arg(secs);
    return L10n::text(u"已等待 %1 分 %2 秒"_s, u"已等待 %1 分 %2 秒"_s, u"Waiting for %1 min %2 s"_s)
        .arg(secs / 60)
        .arg(secs % 60);
}

// The dimmed, non-dismissible barrier with a spinner, an optional text and, once the wait is no
// longer short, how long it has lasted.
class WaitingLayer : public QWidget
{
public:
    // The labels and the card come first, since the clock's beat, rebuild() and resize events all
    // use them.
    explicit WaitingLayer(QWidget* host) : QWidget(host)
    {
        setObjectName(u"hud-waiting-barrier"_s);
        card_ = new WaitingCard(this);
        card_->setObjectName(u"hud-waiting-card"_s);
        auto* column = new QVBoxLayout(card_);
        column->setContentsMargins(24, 24, 24, 24);
        column->setSpacing(16);
        column->addWidget(new WaitingSpinner(card_), 0, Qt::AlignHCenter);
        text_ = new QLabel(card_);
        text_->setObjectName(u"hud-waiting-text"_s);
        text_->setWordWrap(true);
        text_->setAlignment(Qt::AlignCenter);
        column->addWidget(text_);
        waited_ = new QLabel(card_);
        waited_->setObjectName(u"hud-waiting-elapsed"_s);
        waited_->setAlignment(Qt::AlignCenter);
        waited_->setVisible(false);
        column->addWidget(waited_);
        connect(&waitClock(), &HudClock::ticked, this, [this] { showWaited(); });
        new CoverFilter(this, host);
        rebuild();
        show();
        raise();
    }

    // Takes the text from the shared state, so waiting() must store the message before it builds
    // or rebuilds the layer. A missing text hides the label, and the card then announces a generic
    // loading text to screen readers.
    void rebuild()
    {
        const QString text = hud().waitingMessage.value_or(QString());
        text_->setText(text);
        text_->setVisible(!text.isEmpty());
        card_->setAccessibleName(text.isEmpty() ? L10n::text(u"加载中"_s, u"載入中"_s, u"Loading"_s) : text);
        showWaited();
        layoutCard();
    }

    void showWaited()
    {
        // Without a start time the wait counts as 0.
        const qint64 waited = hud().waitingSince ? waitClock().nowMs() - *hud().waitingSince : 0;
        const bool show = waited >= Hud::kWaitedShownAfterMs;
        // The text is renewed on each beat, but the card is laid out again only when the label
        // appears or disappears.
        const bool changed = show != waited_->isVisible();
        if (show)
            waited_->setText(waitedText(waited));
        waited_->setVisible(show);
        if (changed)
            layoutCard();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QColor scrim = UiColors::scrim(this);
        scrim.setAlphaF(0.32f);
        QPainter(this).fillRect(rect(), scrim);
    }
    void resizeEvent(QResizeEvent*) override { layoutCard(); }
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }

private:
    // The width is settled first, because the wrapped text makes the height depend on it. A hint
    // of 200 gives 248 in a wide window, while in a window 240 wide the card is held to 208,
    // leaving 16 on each side.
    void layoutCard()
    {
        const int w = std::min(card_->sizeHint().width() + 48, std::max(0, width() - 32));
        const int h =
            card_->layout()->hasHeightForWidth() ? card_->layout()->totalHeightForWidth(w) : card_->sizeHint().height();
        card_->setGeometry((width() - w) / 2, (height() - h) / 2, w, h);
    }
    QFrame* card_;
    QLabel* text_;
    QLabel* waited_;
};

// Null while there is no navigator, so callers check it before they build a layer.
QWidget* overlayHost()
{
    return AppNavigator::state();
}

// Forgetting the start time makes the next wait count from zero; a mere change of text must
// therefore not go through here.
void removeWaiting()
{
    ++hud().waitingGeneration;
    hud().waitingActive = false;
    hud().waitingMessage.reset();
    hud().waitingSince.reset();
    removeEntry(hud().waitingEntry);
    recompute();
}

// Also cancels a prompt that is only queued: its callback finds a newer generation and returns
// without building a layer.
void removePrompt()
{
    ++hud().promptGeneration;
    hud().promptPending = false;
    removeEntry(hud().promptEntry);
    recompute();
}

void removePopup()
{
    removeEntry(hud().popupEntry);
}
void clearSnackBars()
{
    removeEntry(hud().snackEntry);
}

// Keeps the text even when nothing can be shown, then ends a wait or a prompt. Plain snack bars
// are left to the show functions, which clear both of their slots.
void recordPrompt(const QString& text)
{
    appendHistory(text);
    removeWaiting();
    removePrompt();
}

bool showPopupSnackBar(int visibleMs, const QString& text, HudTone tone, bool icon)
{
    QWidget* host = overlayHost();
    if (!host)
        return false;
    removePopup();
    hud().popupEntry = new MessageLayer(host, u"hud-popup-snack-bar"_s, text, visibleMs, tone, icon, false);
    return true;
}

// With a popup route on top the message goes into the popup slot, otherwise into the ordinary one.
// Either way the other slot is emptied, so the two kinds are not up together.
void showSnackBar(const QString& text, int requestedMs, HudTone tone, bool icon)
{
    QWidget* host = overlayHost();
    if (!host)
        return;
    const int visible = Hud::visibleDurationMs(requestedMs);
    const bool popupTop = AppNavigator::stackObserver() && AppNavigator::stackObserver()->isPopupRouteTop();
    if (popupTop) {
        clearSnackBars();
        if (showPopupSnackBar(visible, text, tone, icon))
            return;
    }
    removePopup();
    clearSnackBars();
    auto* layer = new MessageLayer(host, u"hud-snack-bar"_s, text, visible, tone, icon, false);
    hud().snackEntry = layer;
}

// True means that the prompt is queued, not that it is visible yet. Blocking starts at once
// through promptPending, while the layer is built after the current frame.
bool showBlockingPrompt(const QString& text, int requestedMs, HudTone tone, bool icon)
{
    QPointer<QWidget> host = overlayHost();
    if (!host)
        return false;
    const int visible = Hud::visibleDurationMs(requestedMs);
    clearSnackBars();
    removePopup();
    removePrompt();
    // Taken after removePrompt(), which raises the number as well; a token read before it would be
    // stale at once.
    const int token = ++hud().promptGeneration;
    hud().promptPending = true;
    recompute();
    FrameScheduler::instance().addPostFrameCallback([=] {
        // Two success() calls before the frame ends show the idea: starting from 0 the first gets
        // token 3, the second raises the number to 6, and the first callback gives up.
        if (token != hud().promptGeneration)
            return;
        if (host) {
            hud().promptEntry = new MessageLayer(host, QString(), text, visible, tone, icon, true);
        }
        // Cleared after the slot is filled, so the blocking flag has no gap between the two. If
        // the host has gone meanwhile, this also ends the blocking.
        hud().promptPending = false;
        recompute();
    });
    return true;
}

void showBlockingOrSnack(const QString& text, int ms, HudTone tone, bool icon)
{
    if (!showBlockingPrompt(text, ms, tone, icon))
        showSnackBar(text, ms, tone, icon);
}

// The public calls do their work before they return and hand back this finished task, so a caller
// that does not await it still gets its message.
QCoro::Task<void> done()
{
    co_return;
}

// The layers report their end here: only the entry still held is removed, so the close of a
// replaced message changes nothing.
void closeEntry(QWidget* layer)
{
    // Only the prompt slot takes part in the blocking flag, hence the recompute in that branch
    // alone.
    if (hud().popupEntry == layer)
        removeEntry(hud().popupEntry);
    else if (hud().snackEntry == layer)
        removeEntry(hud().snackEntry);
    else if (hud().promptEntry == layer) {
        removeEntry(hud().promptEntry);
        recompute();
    }
}

} // namespace

// Created on first use as a child of the application object, so the application should exist
// before the first call.
BoolNotifier* Hud::blocksInteractionNotifier()
{
    if (!hud().blocks)
        hud().blocks = new BoolNotifier(qApp);
    return hud().blocks;
}

bool Hud::waitingActive()
{
    return hud().waitingActive;
}
QStringList Hud::history()
{
    return hud().history;
}
// An empty function brings back the default, LocalErrorText.
void Hud::setTextLocalizer(std::function<QString(const QString&)> localize)
{
    hud().localize = std::move(localize);
}
// An empty probe counts as no accessible navigation. It is asked anew for each message, both for
// the close action and for the visible time.
void Hud::setAccessibleNavigationProbe(std::function<bool()> probe)
{
    hud().accessibleNavigation = std::move(probe);
}
// Affects timers started afterwards; those already running keep their length.
void Hud::setDurationScale(double scale)
{
    hud().scale = scale;
}
QWidget* Hud::snackBar()
{
    return hud().snackEntry;
}
QWidget* Hud::popupSnackBar()
{
    return hud().popupEntry;
}
QWidget* Hud::blockingPrompt()
{
    return hud().promptEntry;
}
QWidget* Hud::waitingOverlay()
{
    return hud().waitingEntry;
}

// Accessible navigation raises short times to ten seconds: 1500 becomes 10000, while 12000 stays.
// Otherwise the request is returned unchanged.
int Hud::visibleDurationMs(int requestedMs)
{
    return accessibleNavigation() && requestedMs < 10000 ? 10000 : requestedMs;
}

// The returned builder passes its content through and replaces null with a widget of size zero, so
// its result can be used without a null check. That widget has no parent yet, so the receiver must
// take it over.
std::function<QWidget*(QWidget*)> Hud::init()
{
    return [](QWidget* content) -> QWidget* {
        if (content)
            return content;
        auto* empty = new QWidget;
        empty->setFixedSize(0, 0);
        return empty;
    };
}

QCoro::Task<void> Hud::message(const QString& text)
{
    const QString t = localized(text);
    recordPrompt(t);
    showSnackBar(t, 3000, HudTone::neutral, false);
    return done();
}

QCoro::Task<void> Hud::toast(const QString& text)
{
    const QString t = localized(text);
    recordPrompt(t);
    showSnackBar(t, 2000, HudTone::neutral, false);
    return done();
}

QCoro::Task<void> Hud::error(const QString& text)
{
    const QString t = localized(text);
    recordPrompt(t);
    showSnackBar(t, 1500, HudTone::error, true);
    return done();
}

// Unlike waiting(), this ends by itself after its visible time, though it blocks input until then.
QCoro::Task<void> Hud::loading(const QString& text)
{
    const QString t = localized(text);
    recordPrompt(t);
    showBlockingOrSnack(t, 1500, HudTone::neutral, false);
    return done();
}

QCoro::Task<void> Hud::success(const QString& text)
{
    const QString t = localized(text);
    recordPrompt(t);
    showBlockingOrSnack(t, 1500, HudTone::success, true);
    return done();
}

QCoro::Task<void> Hud::showFor(const QString& text)
{
    const QString t = localized(text);
    recordPrompt(t);
    if (!showBlockingPrompt(t, 5000, HudTone::neutral, false))
        showSnackBar(t, 5000, HudTone::neutral, false);
    return done();
}

// Repeated calls keep one overlay and change its text; a call without text removes the earlier
// one. It avoids recordPrompt(), which would take the overlay down and restart the count.
QCoro::Task<void> Hud::waiting(const std::optional<QString>& text)
{
    std::optional<QString> message;
    if (text) {
        message = localized(*text);
        appendHistory(*message);
    }
    hud().waitingMessage = message;
    removePrompt();
    removePopup();
    clearSnackBars();
    QWidget* host = overlayHost();
    if (!host) {
        // Undoes the message stored above and any earlier wait, so interaction does not stay
        // blocked with nothing on screen.
        removeWaiting();
        return done();
    }
    hud().waitingActive = true;
    if (!hud().waitingSince)
        hud().waitingSince = waitClock().nowMs();
    recompute();
    // The cast holds because this slot is only ever filled with a WaitingLayer, below.
    if (auto* existing = static_cast<WaitingLayer*>(hud().waitingEntry.data())) {
        existing->rebuild();
        return done();
    }
    ++hud().waitingGeneration;
    hud().waitingEntry = new WaitingLayer(host);
    return done();
}

// Set it before a wait begins: the start time is a reading of the clock in force, and an overlay
// connects to that clock's beat when it is built. The clock must outlive its use here.
void Hud::setClock(HudClock* c)
{
    hud().clock = c;
}

// Scopes nest, and only the outermost one acts. With A around B, A shows the overlay, B merely
// raises the count to 2 and its text is ignored, and the end of A dismisses. If a wait was already
// up, the scopes leave it alone at both ends.
HudWaitScope::HudWaitScope(const std::optional<QString>& text)
{
    if (hud().waitScopes++ > 0)
        return;
    hud().waitScopesOwn = !Hud::waitingActive();
    if (hud().waitScopesOwn)
        Hud::waiting(text);
}

HudWaitScope::~HudWaitScope()
{
    // The count must drop even when the scopes own nothing, so the decrement stands first in the
    // condition.
    if (--hud().waitScopes > 0 || !hud().waitScopesOwn)
        return;
    hud().waitScopesOwn = false;
    // Only the overlay the scopes showed: a message shown meanwhile has replaced it already.
    if (Hud::waitingActive())
        Hud::dismiss();
}

// Clears every slot and the blocking flag, and cancels a queued prompt; the history stays.
void Hud::dismiss()
{
    removeWaiting();
    removePrompt();
    removePopup();
    clearSnackBars();
}
