/*
 * Builds the app's modal dialogs and bottom sheets and returns what the user chose to an awaiting
 * coroutine. A Dialogs function builds a content widget, and showDialog or showSheet wraps it in a
 * Route, pushes that on the root navigator and awaits its result. Buttons end the wait by popping
 * the route with a value, either at once or through submitPop. A pop without a value gives an
 * invalid result, which callers turn into nullopt or false. The functions that build content first
 * check that a root navigator exists, so no widget is made without one.
 */
#include "core/ui/dialogs/dialogs.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/ui/a11y/a11y.h"
#include "core/ui/a11y/focus_walk.h"
#include "core/ui/controls/painted_button.h"
#include "core/ui/form/form_submit.h"
#include "core/ui/nav/navigator.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/shape_painter.h"
#include "core/ui/theme/ui_colors.h"
#include "core/ui/theme/ui_style_probe.h"
#include "core/utils/detached_task.h"

#include <QApplication>
#include <QButtonGroup>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QShortcut>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

QString confirmText()
{
    return L10n::text(u"确定"_s, u"確定"_s, u"Confirm"_s);
}
QString cancelText()
{
    return L10n::text(u"取消"_s, u"取消"_s, u"Cancel"_s);
}
QString noticeText()
{
    return L10n::text(u"提示"_s, u"提示"_s, u"Notice"_s);
}

// The root navigator's size, or QSize() without one. That is -1 x -1, which
// DialogConstraints::forWindow turns into limits of 0, so the size hints stay computable.
QSize windowSize()
{
    Navigator* root = AppNavigator::state();
    return root ? root->size() : QSize();
}

QLabel* titleLabel(const QString& text, QWidget* parent = nullptr)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(u"dialogTitle"_s);
    label->setWordWrap(true);
    // The dialog around it is named by it.
    A11y::heading(label);
    // The font is taken from the theme once, here. Callers that pass no parent get the theme
    // AppTheme::of gives for a null widget.
    const AppTheme& t = AppTheme::of(parent);
    label->setFont(UiText::font(t, UiText::withWeight(t.textTheme.titleLarge, 600)));
    return label;
}

QLabel* messageLabel(const QString& text)
{
    auto* label = new QLabel(text);
    label->setObjectName(u"dialogMessage"_s);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// Dialog buttons paint themselves from the theme in force at each paint.
QPushButton* dialogButton(const QString& label, const QString& name, PaintedButton::LookFn look)
{
    // The button is made without a parent; it gets one when the caller's dialog adds it to a
    // layout. The theme for the font is therefore asked for with a null widget, and unlike the
    // painted colours the font is fixed here.
    auto* button = new PaintedButton(label, std::move(look));
    button->setObjectName(name);
    button->setMinimumSize(64, 40);
    const AppTheme& t = AppTheme::of(nullptr);
    button->setLabelFont(UiText::font(t, UiText::withWeight(t.textTheme.labelLarge, 600)));
    return button;
}

// A text button in the primary colour, or in a colour of its own (the error colour, say).
QPushButton* textButton(const QString& label, const QString& name,
                        std::function<QColor(const QWidget*)> foreground = {})
{
    // An empty function stands for the primary colour, so ask() can pass an empty one for a
    // question that is not destructive.
    if (!foreground)
        foreground = [](const QWidget* w) { return UiColors::primary(w); };
    return dialogButton(label, name, PaintedButton::textLook(std::move(foreground)));
}

// The emphasised action: filled in the primary colour.
QPushButton* primaryButton(const QString& label, const QString& name)
{
    QPushButton* button =
        dialogButton(label, name, PaintedButton::filledLook([](const QWidget* w) { return UiColors::primary(w); }));
    // StyleAlertDialog::defaultAction looks for this property to find the button that Enter
    // presses.
    button->setProperty("primaryAction", true);
    return button;
}

QPushButton* outlinedButton(const QString& label, const QString& name)
{
    return dialogButton(label, name,
                        PaintedButton::outlinedLook([](const QWidget* w) { return UiColors::primary(w); },
                                                    [](const QWidget* w) { return UiColors::outline(w); }));
}

// The round "?" beside the title of a question with a primary action.
class HelpBadge : public QLabel
{
public:
    HelpBadge() : QLabel(u"?"_s)
    {
        setAlignment(Qt::AlignCenter);
        setFixedSize(32, 32);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // The base paint is not called: disc and text are both drawn here, so the colours follow
        // the theme at each repaint.
        const AppTheme& t = AppTheme::of(this);
        ShapePainter p(this);
        p.setBrush(lerpColor(t.scheme.surface, t.scheme.primary, 0.16));
        p.drawEllipse(QRectF(rect()));
        p.setPen(t.scheme.primary);
        p.setFont(UiText::font(t, UiText::withWeight(t.textTheme.titleMedium, 700)));
        p.drawText(rect(), Qt::AlignCenter, text());
    }
};

// One digit box of the payment password: input fill (else surface) inside the input border.
class DigitBox : public QLabel
{
public:
    explicit DigitBox(QWidget* parent) : QLabel(parent)
    {
        setAlignment(Qt::AlignCenter);
        setFixedHeight(48);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppTheme& t = AppTheme::of(this);
        const double radius = isClassicUi(t) ? 3 : 10;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(AppTokens::inputBorder(t.scheme), 1));
        p.setBrush(t.components.inputFill.isValid() ? t.components.inputFill : t.scheme.surface);
        // A one-pixel pen is centred on its path. Moving the path in by half a pixel puts the line
        // on whole pixels and keeps its outer half from being cut off at the widget's edge.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
        p.setPen(t.scheme.onSurface);
        p.setFont(UiText::font(t, t.textTheme.titleMedium));
        p.drawText(rect(), Qt::AlignCenter, text());
    }
};

// The settings shared by dialogs and sheets. The dismissible flag concerns the barrier; Escape is
// bound separately by bindEscape, so a route that ignores taps outside can still close on Escape.
Route* makeRoute(RouteKind kind, const QString& name, QWidget* content, bool dismissible, RouteFrame frame)
{
    auto* route = new Route(kind, name, content);
    route->setFrame(frame);
    route->setBarrierDismissible(dismissible);
    route->setBarrierAlpha(kind == RouteKind::bottomSheet ? 0.54 : 0.32);
    route->setMaxFrameWidth(560);
    return route;
}

// Closes the route on Escape without a value. The shortcut works while the focus is on the content
// or inside it, which is why the show functions also place the focus. The check for the top route
// keeps a dialog with another one above it from popping that other one.
void bindEscape(QWidget* content)
{
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), content);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(escape, &QShortcut::activated, content, [content] {
        Route* route = Route::of(content);
        if (route && route->navigator() && route->navigator()->top() == route)
            route->navigator()->pop();
    });
}

// The content holds the keys while no control inside does, but is no Tab stop of its own: a stop
// there shows nothing and has no name. A content that hands its focus to a field keeps it a stop,
// since Qt gives the proxy the policy too.
void holdKeysWithoutStop(QWidget* content)
{
    content->setFocusPolicy(content->focusProxy() ? Qt::StrongFocus : Qt::ClickFocus);
}

void focusWhenShown(QWidget* content)
{
    QPointer<QWidget> target = content;
    // The zero timer lets the push and the first layout and show events run before the focus is
    // placed. With the content as its context, the timer is dropped if the content is destroyed
    // first.
    QTimer::singleShot(0, content, [target] {
        if (!target)
            return;
        // On a named control inside (a field, the default button, else the first), never on the
        // bare frame; the content itself only holds the keys when it has no control.
        QWidget* focused = QApplication::focusWidget();
        // A focus already set on a proper stop inside is kept, as when
        // PayPasswordDialog::showEvent has put it on its field.
        if (focused && focused != target.data() && target->isAncestorOf(focused) && FocusWalk::isStop(focused, target))
            return;
        if (!FocusWalk::enter(target))
            target->setFocus(Qt::OtherFocusReason);
    });
}

// The content's scroll area, as tall as the content wants: Qt's own keeps the content's first
// hint, so a dialog whose rows arrived or whose error line showed kept its first height. Asked
// again whenever the content's layout changes.
class ContentScroll : public QScrollArea
{
public:
    explicit ContentScroll(QWidget* parent) : QScrollArea(parent) {}

    // A content's own minimum counts as its hint: sized below it, the dialog cut the content and
    // scrolled it (a rate line lost its end under a scroll bar).
    QSize sizeHint() const override
    {
        const int f = 2 * frameWidth();
        const QSize inner = widget() ? widget()->sizeHint().expandedTo(widget()->minimumSize()) : QSize();
        return QSize(inner.width() + f, inner.height() + f);
    }
    QSize minimumSizeHint() const override
    {
        // The floor uses the content's explicit minimum, not its hint, so the dialog can be made
        // lower than its content and scroll the rest.
        const int f = 2 * frameWidth();
        const QSize inner = widget() ? widget()->minimumSize() : QSize();
        return QSize(inner.width() + f, inner.height() + f).expandedTo(QScrollArea::minimumSizeHint());
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A LayoutRequest on the content means its wanted size may have changed. updateGeometry
        // makes the dialog's layout ask sizeHint again. The event still goes to the base class,
        // which does its own work on the scrolled widget.
        if (watched == widget() && event->type() == QEvent::LayoutRequest)
            updateGeometry();
        return QScrollArea::eventFilter(watched, event);
    }
};

// A radio row: the whole row takes the tap, not only the indicator and its text.
class RadioRow : public QRadioButton
{
public:
    using QRadioButton::QRadioButton;

protected:
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

} // namespace

// Width and height limits for a dialog in a window of this size. A 1280 x 800 window gives widths
// 320 to 560 and a height up to 680. A 300 x 500 window gives 268 for both widths and a height up
// to 425. The minimum is derived from the maximum, so it cannot exceed it, and a window narrower
// than 32 gives 0.
DialogConstraints DialogConstraints::forWindow(const QSize& window)
{
    DialogConstraints c;
    c.maxWidth = std::clamp(window.width() - 32, 0, 560);
    c.minWidth = std::clamp(c.maxWidth, 0, 320);
    c.maxHeight = int(0.85 * window.height());
    return c;
}

// Stacks the title, the scrolling content and the action row; title and content may be null and
// are then left out. The `parent` is used just to find out which look applies: the frame itself
// starts without a parent and is handed to a Route later. The order of `actions` is their order on
// screen.
StyleAlertDialog::StyleAlertDialog(QWidget* title, QWidget* content, const QList<QWidget*>& actions, QWidget* parent)
    : QFrame(nullptr), actions_(actions)
{
    setObjectName(u"StyleAlertDialog"_s);
    const bool classic = UiStyleProbe::isClassic(parent);
    setProperty("classic", classic);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 16);
    column->setSpacing(16);
    if (title)
        column->addWidget(title);
    if (content) {
        auto* scroll = new ContentScroll(this);
        scroll->setObjectName(u"dialogContentScroll"_s);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setWidget(content);
        // Lets ContentScroll::eventFilter see the content's layout requests, on which the dialog's
        // height depends.
        content->installEventFilter(scroll);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
        column->addWidget(scroll, 1);
    }
    if (!actions.isEmpty()) {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        // Classic actions share the width like an iOS alert; modern ones sit at the end.
        if (!classic)
            row->addStretch(1);
        for (QWidget* action : actions)
            row->addWidget(action, classic ? 1 : 0);
        column->addLayout(row);
    }
}

// The button Enter presses when no button has the focus. Disabled ones are left out first; then
// the first one marked primaryAction or named dialogConfirm wins, otherwise a lone button. With
// alertButtons and two labels neither rule applies, so the result is null and Enter chooses
// nothing.
QAbstractButton* StyleAlertDialog::defaultAction() const
{
    QList<QAbstractButton*> buttons;
    for (QWidget* action : actions_)
        if (auto* b = qobject_cast<QAbstractButton*>(action); b && b->isEnabled())
            buttons.append(b);
    for (QAbstractButton* b : buttons)
        if (b->property("primaryAction").toBool() || b->objectName() == u"dialogConfirm")
            return b;
    return buttons.size() == 1 ? buttons.front() : nullptr;
}

// Enter presses the focused button if it lies inside this dialog, otherwise the default action. So
// with the focus on Cancel, Enter cancels even where a confirm button exists. Without a target the
// event goes to the base class like other keys.
void StyleAlertDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        QFrame::keyPressEvent(event);
        return;
    }
    // Buttons outside a QDialog leave Enter to their parent; it lands here.
    auto* focused = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
    QAbstractButton* target = focused && isAncestorOf(focused) ? focused : defaultAction();
    if (!target) {
        QFrame::keyPressEvent(event);
        return;
    }
    // Accepted before the click, since the click may end the dialog; nothing of the dialog is used
    // after it.
    event->accept();
    target->click();
}

// Keeps the natural size within the window's limits. In a 1280 x 800 window a hint of 900 x 1200
// becomes 560 x 680, and a width of 200 becomes 320. Height has no lower limit; what exceeds the
// upper one is scrolled by the content area.
QSize StyleAlertDialog::sizeHint() const
{
    const DialogConstraints c = DialogConstraints::forWindow(windowSize());
    QSize hint = QFrame::sizeHint();
    hint.setWidth(std::clamp(hint.width(), c.minWidth, std::max(c.minWidth, c.maxWidth)));
    hint.setHeight(std::min(hint.height(), c.maxHeight));
    return hint;
}

// Takes over `content`: it is deleted when there is no navigator and otherwise handed to the
// route. The missing navigator gives the same invalid result as a dismissal, so callers need one
// check for both. `name` is read before the co_await, because a reference parameter may be gone
// once the coroutine has been suspended.
QCoro::Task<PageResultValue> Dialogs::showDialog(QWidget* content, bool barrierDismissible, const QString& name)
{
    Navigator* root = AppNavigator::state();
    if (!root) {
        delete content;
        co_return PageResultValue();
    }
    Route* route = makeRoute(RouteKind::popup, name, content, barrierDismissible, RouteFrame::dialog);
    // Both calls come before the push, so the content has its Escape binding and focus policy when
    // it appears. Focus is requested after the push, when the content is in its route.
    bindEscape(content);
    holdKeysWithoutStop(content);
    root->push(route);
    focusWhenShown(content);
    co_return co_await route->result();
}

// The sheet counterpart of showDialog, with the same ownership and the same invalid result without
// a navigator. With `escapeCloses` false no shortcut is installed, and the content must offer its
// own way out.
QCoro::Task<PageResultValue> Dialogs::showSheet(QWidget* content, bool barrierDismissible, bool escapeCloses,
                                                const QString& name)
{
    Navigator* root = AppNavigator::state();
    if (!root) {
        delete content;
        co_return PageResultValue();
    }
    Route* route = makeRoute(RouteKind::bottomSheet, name, content, barrierDismissible, RouteFrame::sheet);
    if (escapeCloses)
        bindEscape(content);
    holdKeysWithoutStop(content);
    root->push(route);
    focusWhenShown(content);
    co_return co_await route->result();
}

// Pops the route around `context` with `result`, as a step run by FormSubmit. The pop may come
// later than the click, so the widget is held by a QPointer and its navigator is looked up at that
// moment. If either is gone, nothing is popped.
QCoro::Task<void> Dialogs::submitPop(QWidget* context, PageResultValue result)
{
    QPointer<QWidget> target = context;
    // Named, not a temporary: g++ 12 may destroy temporaries of a co_await expression twice.
    std::function<QCoro::Task<void>()> pop = [target, result]() -> QCoro::Task<void> {
        if (target)
            if (Navigator* navigator = Navigator::of(target))
                navigator->pop(result);
        // Makes the lambda a coroutine even on paths that pop nothing; its return type is a task.
        co_return;
    };
    co_await FormSubmit::run<void>(std::move(pop));
}

QCoro::Task<void> Dialogs::alert(const QString& message)
{
    if (!AppNavigator::state())
        co_return;
    // Named dialogConfirm so that Enter finds it as the default action. It pops an empty value, as
    // alert has no answer to give back.
    auto* ok = textButton(confirmText(), u"dialogConfirm"_s);
    auto* dialog = new StyleAlertDialog(titleLabel(noticeText()), messageLabel(message), {ok}, AppNavigator::state());
    QObject::connect(ok, &QPushButton::clicked, dialog,
                     [dialog] { launchDetached([dialog] { return submitPop(dialog, {}); }); });
    co_await showDialog(dialog, false, u"AlertDialog"_s);
}

// Returns the index of the pressed label, or nullopt when the dialog ends without a value, as on
// Escape. With three labels and `cancelIndex` 2, pressing the second goes through submitPop and
// gives 1, while pressing the third pops 2 at once. An empty message leaves out the content area
// altogether.
QCoro::Task<std::optional<int>> Dialogs::alertButtons(const QStringList& labels, const QString& title,
                                                      const QString& message, std::optional<int> cancelIndex)
{
    if (!AppNavigator::state())
        co_return std::nullopt;
    QList<QWidget*> buttons;
    for (int i = 0; i < labels.size(); ++i)
        buttons.append(textButton(labels[i], u"dialogButton%1"_s.arg(i)));
    auto* dialog = new StyleAlertDialog(titleLabel(title), message.isEmpty() ? nullptr : messageLabel(message), buttons,
                                        AppNavigator::state());
    for (int i = 0; i < buttons.size(); ++i) {
        QObject::connect(static_cast<QPushButton*>(buttons[i]), &QPushButton::clicked, dialog,
                         [dialog, i, cancelIndex] {
                             // The cancel button closes at once; the others wait for pending field edits.
                             if (cancelIndex && *cancelIndex == i) {
                                 if (Navigator* n = Navigator::of(dialog))
                                     n->pop(i);
                                 return;
                             }
                             launchDetached([dialog, i] { return submitPop(dialog, i); });
                         });
    }
    const PageResultValue result = co_await showDialog(dialog, false, u"AlertButtonsDialog"_s);
    // Tested before toInt, because index 0 is a real answer and must stay distinct from a
    // dismissal.
    if (!result.isValid())
        co_return std::nullopt;
    co_return result.toInt();
}

// True when confirmed; Cancel, Escape, a tap on the barrier and a missing navigator all give
// false. Confirm goes through submitPop, while Cancel pops at once, so pending edits cannot hold
// it back.
QCoro::Task<bool> Dialogs::ask(const QString& message, const QString& title, bool destructive, bool primaryAction)
{
    Navigator* root = AppNavigator::state();
    if (!root)
        co_return false;
    const bool narrow = root->width() < 600;
    const bool classic = UiStyleProbe::isClassic(root);
    // The filled button, outlined cancel and help badge are kept for modern, non-destructive
    // questions. A destructive one keeps text buttons, with confirm in the error colour, even if
    // `primaryAction` is set.
    const bool primaryStyle = primaryAction && !destructive && !classic;
    QPushButton* confirm = primaryStyle
        ? primaryButton(confirmText(), u"dialogConfirm"_s)
        : textButton(confirmText(), u"dialogConfirm"_s,
                     destructive
                         ? std::function<QColor(const QWidget*)>([](const QWidget* w) { return UiColors::error(w); })
                         : std::function<QColor(const QWidget*)>());
    confirm->setProperty("destructive", destructive);
    QPushButton* cancel =
        primaryStyle ? outlinedButton(cancelText(), u"dialogCancel"_s) : textButton(cancelText(), u"dialogCancel"_s);
    QWidget* heading = titleLabel(title.isEmpty() ? noticeText() : title);
    if (primaryStyle) {
        auto* row = new QWidget;
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(heading, 1);
        auto* badge = new HelpBadge;
        badge->setObjectName(u"dialogHelpBadge"_s);
        h->addWidget(badge);
        // The layout has made the label a child of the row, so the row now stands for the whole
        // heading and is passed on as the title.
        heading = row;
    }
    // At a width of 500 a plain question shows confirm first, then cancel; at 800 cancel comes
    // first. The primary style puts cancel first at both widths.
    const QList<QWidget*> order =
        narrow && !primaryStyle ? QList<QWidget*>{confirm, cancel} : QList<QWidget*>{cancel, confirm};
    auto* dialog = new StyleAlertDialog(heading, messageLabel(message), order, root);
    QObject::connect(confirm, &QPushButton::clicked, dialog,
                     [dialog] { launchDetached([dialog] { return submitPop(dialog, true); }); });
    QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog] {
        if (Navigator* n = Navigator::of(dialog))
            n->pop(false);
    });
    // `narrow` is also the barrier flag: a tap outside dismisses the question below a width of 600
    // and is ignored from 600 up.
    const PageResultValue result = co_await showDialog(dialog, narrow, u"AskDialog"_s);
    co_return result.isValid() && result.toBool();
}

// Returns the text of the chosen option, not its index, so two equal options give the same answer.
// Confirming without a choice gives nullopt, just as Escape does. The form is chosen from the
// root's width when called and is not revised while the dialog is open.
QCoro::Task<std::optional<QString>> Dialogs::select(const QStringList& options, const QString& title)
{
    Navigator* root = AppNavigator::state();
    if (!root)
        co_return std::nullopt;
    const QString heading = title.isEmpty() ? L10n::text(u"请选择"_s, u"請選擇"_s, u"Select"_s) : title;
    const bool dialogForm = root->width() >= kSheetBelowWidth;
    auto* content = new SelectContent(heading, options, dialogForm, root);
    PageResultValue result;
    if (dialogForm)
        result = co_await showDialog(content, false, u"SelectDialog"_s);
    else
        result = co_await showSheet(content, false, true, u"SelectSheet"_s);
    if (!result.isValid())
        co_return std::nullopt;
    co_return result.toString();
}

// Choosing a row is the answer: it pops its index at once, with no confirm step and without
// submitPop. Cancel, Escape and a tap on the barrier all give nullopt. The index is the position
// in `options`, so equal texts stay distinct.
QCoro::Task<std::optional<int>> Dialogs::sheet(const QStringList& options, const QString& title)
{
    Navigator* root = AppNavigator::state();
    if (!root)
        co_return std::nullopt;
    auto* content = new QFrame;
    content->setObjectName(u"ActionSheet"_s);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 8);
    column->setSpacing(0);
    auto* heading = titleLabel(title, content);
    heading->setContentsMargins(16, 8, 16, 8);
    column->addWidget(heading);
    for (int i = 0; i < options.size(); ++i) {
        auto* row = new PaintedButton(
            options[i], PaintedButton::rowLook([](const QWidget* w) { return UiColors::onSurface(w); }), content);
        row->setObjectName(u"sheetOption%1"_s.arg(i));
        row->setMinimumHeight(48);
        QObject::connect(row, &QPushButton::clicked, content, [content, i] {
            if (Navigator* n = Navigator::of(content))
                n->pop(i);
        });
        column->addWidget(row);
    }
    auto* divider = new QFrame(content);
    divider->setFrameShape(QFrame::NoFrame);
    divider->setFixedHeight(1);
    divider->setProperty("tessaroDivider", true);
    column->addWidget(divider);
    auto* cancel = textButton(cancelText(), u"sheetCancel"_s);
    QObject::connect(cancel, &QPushButton::clicked, content, [content] {
        if (Navigator* n = Navigator::of(content))
            n->pop();
    });
    column->addWidget(cancel, 0, Qt::AlignRight);
    const PageResultValue result = co_await showSheet(content, true, true, u"ActionSheet"_s);
    if (!result.isValid())
        co_return std::nullopt;
    co_return result.toInt();
}

// Returns the six digits, or nullopt when closed early. A tap on the barrier closes neither form,
// but the dialog form does close on Escape, since showDialog binds it.
QCoro::Task<std::optional<QString>> Dialogs::payPassword(const QString& amount, const QString& title)
{
    Navigator* root = AppNavigator::state();
    if (!root)
        co_return std::nullopt;
    const QString heading =
        title.isEmpty() ? L10n::text(u"请输入支付密码"_s, u"請輸入支付密碼"_s, u"Enter payment password"_s) : title;
    const bool sheetForm = root->width() < kSheetBelowWidth;
    auto* content = new PayPasswordDialog(heading, amount, sheetForm, root);
    // The sheet has no Escape binding of its own: the close button or the sixth digit ends it.
    PageResultValue result;
    if (sheetForm)
        result = co_await showSheet(content, false, false, u"PayPasswordSheet"_s);
    else
        result = co_await showDialog(content, false, u"PayPasswordDialog"_s);
    if (!result.isValid())
        co_return std::nullopt;
    co_return result.toString();
}

// ---- select content ----------------------------------------------------------------------------

SelectContent::SelectContent(const QString& title, const QStringList& options, bool dialogForm, QWidget* parent)
    : QFrame(nullptr), options_(options)
{
    setObjectName(u"SelectContent"_s);
    setProperty("dialogForm", dialogForm);
    // `parent` serves just to read the look here; the frame has no parent until it is put in a
    // route.
    const bool classic = UiStyleProbe::isClassic(parent);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(dialogForm ? QMargins(16, 24, 16, 16) : QMargins(16, 24, 16, 16));
    column->setSpacing(8);
    auto* heading = titleLabel(title, this);
    heading->setContentsMargins(dialogForm ? 8 : 16, 0, 16, 0);
    column->addWidget(heading);
    auto* list = new QWidget;
    auto* listColumn = new QVBoxLayout(list);
    listColumn->setContentsMargins(0, 0, 0, 0);
    listColumn->setSpacing(0);
    auto* group = new QButtonGroup(this);
    group->setExclusive(true);
    for (int i = 0; i < options.size(); ++i) {
        QAbstractButton* row = nullptr;
        if (classic) {
            auto* button = new PaintedButton(
                options[i], PaintedButton::rowLook([](const QWidget* w) { return UiColors::onSurface(w); }));
            button->setCheckable(true);
            button->setMinimumHeight(48);
            // One of a single choice, as the radio rows of the other look.
            A11y::setRole(button, QAccessible::RadioButton);
            row = button;
        } else {
            row = new RadioRow(options[i]);
            row->setMinimumHeight(48);
        }
        row->setObjectName(u"selectOption%1"_s.arg(i));
        // The button's id in the group is its index in options_, the same number selectIndex
        // receives.
        group->addButton(row, i);
        listColumn->addWidget(row);
        rows_.append(row);
        // clicked, not toggled: refreshRows calls setChecked, which emits toggled but not clicked,
        // so redrawing the rows does not lead back into selectIndex.
        connect(row, &QAbstractButton::clicked, this, [this, i] { selectIndex(i); });
    }
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(list);
    // Short lists are shown whole and long ones scroll. With rows at their 48-pixel minimum, three
    // options ask for 144, while ten would need 480 and are held to 360.
    scroll->setMinimumHeight(std::min(list->sizeHint().height(), 360));
    column->addWidget(scroll, 1);
    auto* ok = textButton(confirmText(), u"selectConfirm"_s);
    connect(ok, &QPushButton::clicked, this, [this] { confirm(); });
    column->addWidget(ok, 0, Qt::AlignRight);
}

// An unset or out-of-range index is ignored and the earlier choice stays. This keeps selected_ a
// valid index into options_, which confirm() relies on.
void SelectContent::selectIndex(std::optional<int> index)
{
    if (!index || *index < 0 || *index >= options_.size())
        return;
    selected_ = index;
    refreshRows();
}

void SelectContent::refreshRows()
{
    for (int i = 0; i < rows_.size(); ++i) {
        auto* row = static_cast<QAbstractButton*>(rows_[i]);
        const bool on = selected_ && *selected_ == i;
        // An exclusive group refuses to uncheck its current button, so `false` may have no effect
        // on the old row. Checking the new row unchecks the old one, and the loop ends with one
        // row checked whichever comes first.
        row->setChecked(on);
        // Classic rows have no radio indicator, so the choice is shown by a tick in the text. The
        // text is rebuilt from options_ each time, so ticks do not pile up.
        if (qobject_cast<QPushButton*>(row))
            row->setText(on ? options_[i] + u"  ✓"_s : options_[i]);
        row->setAccessibleDescription(on ? L10n::text(u"已选中"_s, u"已選取"_s, u"Selected"_s) : QString());
    }
}

// Without a choice an invalid value is popped, which Dialogs::select returns as nullopt. The value
// is taken here, so a later change of selection does not alter what is submitted.
void SelectContent::confirm()
{
    const PageResultValue value = selected_ ? PageResultValue(options_[*selected_]) : PageResultValue();
    launchDetached([this, value] { return Dialogs::submitPop(this, value); });
}

// The same limits as StyleAlertDialog, repeated because this frame is shown directly and not
// inside one.
QSize SelectContent::sizeHint() const
{
    const DialogConstraints c = DialogConstraints::forWindow(windowSize());
    QSize hint = QFrame::sizeHint();
    hint.setWidth(std::clamp(hint.width(), c.minWidth, std::max(c.minWidth, c.maxWidth)));
    hint.setHeight(std::min(hint.height(), c.maxHeight));
    return hint;
}

// ---- payment password --------------------------------------------------------------------------

PayPasswordDialog::PayPasswordDialog(const QString& title, const QString& amount, bool sheetForm, QWidget* parent)
    : QFrame(nullptr), sheet_(sheetForm)
{
    setObjectName(u"PayPasswordDialog"_s);
    setProperty("sheetForm", sheetForm);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(8);
    auto* header = new QHBoxLayout;
    header->addWidget(titleLabel(title, this), 1);
    auto* close = new QToolButton(this);
    close->setObjectName(u"payPasswordClose"_s);
    close->setText(u"✕"_s);
    close->setToolTip(L10n::text(u"关闭"_s, u"關閉"_s, u"Close"_s));
    close->setAutoRaise(true);
    close->setMinimumSize(40, 40);
    // Pops without a value, which payPassword returns as nullopt.
    connect(close, &QToolButton::clicked, this, [this] {
        if (Navigator* n = Navigator::of(this))
            n->pop();
    });
    header->addWidget(close);
    column->addLayout(header);
    auto* amountLabel = titleLabel(u"￥"_s + amount, this);
    // titleLabel names its label dialogTitle; the amount gets its own name so the two can be told
    // apart.
    amountLabel->setObjectName(u"payPasswordAmount"_s);
    column->addWidget(amountLabel);
    column->addSpacing(16);

    auto* area = new QWidget(this);
    area->setFixedHeight(52);
    field_ = new QLineEdit(area);
    field_->setObjectName(u"payPasswordField"_s);
    field_->setMaxLength(6);
    // Zero to six digits are accepted, so a partly typed or emptied field is still valid input.
    // The field owns the validator.
    field_->setValidator(new QRegularExpressionValidator(QRegularExpression(u"^\\d{0,6}$"_s), field_));
    // The text is not drawn at all, but this mode also keeps QLineEdit from copying it to the
    // clipboard.
    field_->setEchoMode(QLineEdit::Password);
    field_->setFrame(false);
    field_->setInputMethodHints(Qt::ImhDigitsOnly | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    // The field takes the keys; it is drawn fully transparent under the boxes.
    auto* invisible = new QGraphicsOpacityEffect(field_);
    // Opacity 0 instead of hide(), because a hidden widget cannot take the keyboard focus.
    invisible->setOpacity(0);
    field_->setGraphicsEffect(invisible);
    field_->setAccessibleName(
        L10n::text(u"支付密码，6 位数字"_s, u"支付密碼，6 位數字"_s, u"Payment password, 6 digits"_s));
    field_->setAccessibleDescription(spokenValue(0));
    auto* boxes = new QWidget(area);
    // The boxes lie above the field; letting the mouse through means a click on them reaches the
    // field and gives it the focus.
    boxes->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* row = new QHBoxLayout(boxes);
    // Two pixels above and below plus the 48 of a DigitBox make up the fixed 52 of the area. The
    // three numbers have to change together.
    row->setContentsMargins(0, 2, 0, 2);
    row->setSpacing(8);
    for (int i = 0; i < 6; ++i) {
        auto* box = new DigitBox(boxes);
        box->setObjectName(u"payPasswordBox%1"_s.arg(i));
        row->addWidget(box, 1);
        boxes_.append(box);
    }
    connect(field_, &QLineEdit::textChanged, this, [this](const QString& t) { onChanged(t); });
    column->addWidget(area);
    // Both children cover the whole area.
    QTimer::singleShot(0, area, [area, boxes, this] {
        field_->setGeometry(area->rect());
        boxes->setGeometry(area->rect());
    });
    field_->setGeometry(0, 0, 360, 52);
    boxes->setGeometry(0, 0, 360, 52);
    // Must be set by the time the dialog is shown: holdKeysWithoutStop gives a content with a
    // focus proxy a different policy, which Qt passes on to the field.
    setFocusProxy(field_);
}

// Tells a screen reader how many digits are in, not which ones. English needs its own forms for 0
// and 1: "1 password digit entered", but "2 password digits entered".
QString PayPasswordDialog::spokenValue(int digits)
{
    const QString n = QString::number(digits);
    QString en = digits == 0 ? u"No password digits entered"_s
        : digits == 1        ? u"1 password digit entered"_s
                             : n + u" password digits entered"_s;
    return L10n::text(u"已输入 "_s + n + u" 位"_s, u"已輸入 "_s + n + u" 位"_s, en);
}

// Runs on each change of the field. With three digits, boxes 0 to 2 show a dot and 3 to 5 are
// cleared, so deleting works by the same loop. The sixth digit submits without a confirm button.
void PayPasswordDialog::onChanged(const QString& text)
{
    for (int i = 0; i < boxes_.size(); ++i)
        boxes_[i]->setText(i < text.size() ? u"●"_s : QString());
    field_->setAccessibleDescription(spokenValue(int(text.size())));
    if (text.size() == 6 && !submitted_) {
        // Set before the pop, so deleting and retyping the last digit while the route closes
        // cannot pop a second time and take the route beneath with it.
        submitted_ = true;
        if (Navigator* n = Navigator::of(this))
            n->pop(text);
    }
}

void PayPasswordDialog::showEvent(QShowEvent* event)
{
    QFrame::showEvent(event);
    // findChildren also returns deeper widgets; the parent test picks the direct children of the
    // area, the field and the box row, and leaves the single boxes to their layout. Repeated at
    // each show, as the area may have a new width by then.
    for (QWidget* child : findChildren<QWidget*>())
        if (child->parentWidget() == field_->parentWidget())
            child->setGeometry(field_->parentWidget()->rect());
    field_->setFocus(Qt::OtherFocusReason);
}

// Asks for at least 400 and then applies the limits: a natural width of 300 becomes 400 in a
// 1280-wide window and 328 in a 360-wide one. The height is left as the layout wants it.
QSize PayPasswordDialog::sizeHint() const
{
    const DialogConstraints c = DialogConstraints::forWindow(windowSize());
    QSize hint = QFrame::sizeHint();
    hint.setWidth(std::clamp(std::max(hint.width(), 400), c.minWidth, std::max(c.minWidth, c.maxWidth)));
    return hint;
}
