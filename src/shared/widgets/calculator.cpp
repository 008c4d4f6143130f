/*
 * Shows a keypad under a two-line display and turns clicks and physical keys into the same key
 * strings for the controller's engine. Both routes meet in press, which refreshes the display,
 * hands a finished result to the owner's callback and announces what happened. The widget itself
 * holds the keyboard focus and its buttons never do, so typed digits arrive at one place. Sizes
 * and label fonts come from layoutContent, which runs again on resize, theme change and language
 * change.
 */
#include "shared/widgets/calculator.h"

#include "core/l10n/l10n.h"
#include "core/ui/a11y/announcer.h"
#include "core/ui/a11y/input_mode.h"
#include "core/ui/controls/painted_button.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/color_ops.h"
#include "core/ui/theme/theme_manager.h"
#include "core/utils/a11y_format.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointingDevice>
#include <QTextEdit>
#include <QVBoxLayout>
#include <cmath>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

// Used between keys and between display and keypad. The 32 in layoutContent is four of these gaps,
// so the two must change together.
constexpr int kGap = 8;
constexpr double kKeyRadius = 18;
// A button is not made lower than this by setGeometry, so the literal 48 that layoutContent uses
// as its row floor has to agree with it.
constexpr int kKeyMinHeight = 48;

// Rows of the keypad; "0" takes two columns.
const QList<QStringList>& keyRows()
{
    // setupContent creates the buttons in this order and layoutContent walks the rows in the same
    // order to find them by index. Each row must fill four columns: the last has three keys
    // because "0" counts twice.
    static const QList<QStringList> rows = {
        {u"7"_s, u"8"_s, u"9"_s, CalculatorEngine::kClear},
        {u"4"_s, u"5"_s, u"6"_s, CalculatorEngine::kBackspace},
        {u"1"_s, u"2"_s, u"3"_s, u"+"_s},
        {u"0"_s, u"."_s, u"-"_s},
    };
    return rows;
}

// These two keys carry words instead of a single character, so they get their own look and text
// style.
bool isAction(const QString& key)
{
    return key == CalculatorEngine::kClear || key == CalculatorEngine::kBackspace;
}

bool isOperator(const QString& key)
{
    return key == u"+" || key == u"-";
}

QString caption(const QString& key)
{
    if (key == CalculatorEngine::kClear)
        return L10n::text(u"清空"_s, u"清除"_s, u"Clear"_s);
    if (key == CalculatorEngine::kBackspace)
        return L10n::text(u"后退"_s, u"後退"_s, u"Backspace"_s);
    return key;
}

// The largest font, not above the base, whose line of text fits the width.
QFont fitted(QFont font, const QString& text, int width)
{
    // pixelSize is -1 for a font set in points, so the size is read and later written back in
    // whichever unit the font uses.
    const double base = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF();
    double size = base;
    // Tries sizes one unit apart and stops at the first that fits. From a base of 24 the last one
    // tried is 7, which is kept even if the text is still too wide; a base of 6 or less comes back
    // unchanged.
    while (size > 6) {
        if (font.pixelSize() > 0)
            font.setPixelSize(int(size));
        else
            font.setPointSizeF(size);
        if (QFontMetrics(font).horizontalAdvance(text) <= width)
            break;
        size -= 1;
    }
    return font;
}

// One line, right-aligned, shrunk to fit instead of cut.
class FitLabel : public QLabel
{
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // Fitted afresh at each paint from the label's unchanged base font, so a shorter text or a
        // wider label grows back to full size.
        p.setFont(fitted(font(), text(), contentsRect().width()));
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(contentsRect(), Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, text());
    }
};

// The display's filled card, coloured at paint time.
class DisplayCard : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppTheme& t = AppTheme::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(ColorOps::orElse(t.scheme.surfaceContainerLow, t.scheme.surface));
        p.drawRoundedRect(QRectF(rect()), t.components.cardRadius, t.components.cardRadius);
    }
};

} // namespace

Calculator::Calculator(CalculatorController* controller, std::function<void(const QString&)> onResult, Options options,
                       QWidget* parent)
    : QWidget(parent), onResult_(std::move(onResult)), options_(options)
{
    setObjectName(u"Calculator"_s);
    // One Tab stop for the whole keypad: the digit keys type while it holds the focus, and Tab
    // comes back to it after leaving.
    setFocusPolicy(Qt::StrongFocus);
    // The labels and keys must exist first: setController writes to the labels, and retranslate
    // and applyTheme go through both.
    setupContent();
    setController(controller);
    retranslate();
    applyTheme();
}

void Calculator::setupContent()
{
    display_ = new DisplayCard(this);
    display_->setObjectName(u"calculatorDisplay"_s);
    auto* lines = new QVBoxLayout(display_);
    lines->setContentsMargins(16, 8, 16, 8);
    lines->setSpacing(4);
    expression_ = new FitLabel(display_);
    expression_->setObjectName(u"calculatorExpression"_s);
    result_ = new FitLabel(display_);
    result_->setObjectName(u"calculatorResult"_s);
    lines->addStretch(1);
    lines->addWidget(expression_);
    lines->addWidget(result_);

    keypad_ = new QWidget(this);
    keypad_->setObjectName(u"calculatorKeypad"_s);
    for (const QStringList& row : keyRows()) {
        for (const QString& k : row)
            keys_.append({k, key(k)});
    }
}

// Builds one button whose look depends on the kind of key. The look is a function of the widget,
// not a fixed set of colours, so it reads the theme in force when it is called.
PaintedButton* Calculator::key(const QString& k)
{
    PaintedButton::LookFn look;
    if (isAction(k)) {
        look = [](const QWidget* w) {
            const ColorScheme& s = AppTheme::of(w).scheme;
            return ButtonLook{.fill = {}, .text = s.primary, .outline = s.outline, .radius = kKeyRadius};
        };
    } else if (isOperator(k)) {
        look = [](const QWidget* w) {
            const ColorScheme& s = AppTheme::of(w).scheme;
            return ButtonLook{.fill = s.primary, .text = s.onPrimary, .outline = {}, .radius = kKeyRadius};
        };
    } else {
        look = [](const QWidget* w) {
            const ColorScheme& s = AppTheme::of(w).scheme;
            return ButtonLook{.fill = ColorOps::orElse(s.secondaryContainer, s.surfaceContainerHigh),
                              .text = ColorOps::orElse(s.onSecondaryContainer, s.onSurface),
                              .outline = {},
                              .radius = kKeyRadius};
        };
    }
    auto* button = new PaintedButton(caption(k), look, keypad_);
    button->setObjectName(u"calculatorKey."_s + k);
    // A click must not take the focus to the button, or keyPressEvent here would stop being the
    // place where digits are typed.
    button->setFocusPolicy(Qt::NoFocus);
    button->setMinimumHeight(kKeyMinHeight);
    button->setProperty("tessaroBare", true);
    // Lets eventFilter see the mouse press before the button handles it.
    button->installEventFilter(this);
    connect(button, &QPushButton::clicked, this, [this, k] { press(k); });
    return button;
}

void Calculator::setController(CalculatorController* controller)
{
    if (controller_ == controller)
        return;
    // Without this the former controller would go on refreshing the display.
    if (controller_)
        disconnect(controller_, nullptr, this, nullptr);
    controller_ = controller;
    if (controller_)
        connect(controller_, &CalculatorController::changed, this, &Calculator::changed);
    // The new controller may already hold an expression, so the display is filled now and does not
    // wait for its next signal.
    changed();
}

void Calculator::changed()
{
    if (!controller_)
        return;
    const CalculatorEngine& engine = controller_->engine();
    expression_->setText(engine.display());
    result_->setText(engine.result());
    expression_->setAccessibleName(engine.display());
    result_->setAccessibleName(engine.result());
}

void Calculator::press(const QString& k)
{
    if (!controller_)
        return;
    // The owner's callback may delete the calculator, for instance by closing its page, so this
    // tells afterwards whether it still exists.
    QPointer<Calculator> self = this;
    const std::optional<QString> result = controller_->engine().press(k);
    // The key went straight to the engine, so the display is refreshed here without relying on the
    // controller's signal.
    changed();
    // The text is put together before the callback runs, since the callback may change the engine
    // or delete this widget. With no result and an empty expression, as after clearing, the key's
    // own name is spoken so that the press is not silent.
    QString spoken = spokenExpression(controller_->engine().expression());
    if (result)
        spoken +=
            L10n::text(u"，等于 "_s, u"，等於 "_s, u", equals "_s) + A11yFormat::money(Json(*result), L10n::current());
    else if (spoken.isEmpty())
        spoken = keySemanticsLabel(k);
    if (result && onResult_)
        onResult_(*result);
    // Only the local text and the guard are touched until the guard has been tested.
    if (self)
        Announcer::announce(this, spoken);
}

// Gives the signs a spoken word where caption would return the bare character; the other keys read
// as they are shown.
QString Calculator::keySemanticsLabel(const QString& k)
{
    if (k == u"+")
        return L10n::text(u"加"_s, u"加"_s, u"Plus"_s);
    if (k == u"-")
        return L10n::text(u"减"_s, u"減"_s, u"Minus"_s);
    if (k == u".")
        return L10n::text(u"小数点"_s, u"小數點"_s, u"Decimal point"_s);
    return caption(k);
}

// Replaces each sign by its word with spaces around it: "1.5+2" becomes "1 Decimal point 5 Plus 2"
// in English. Trimming drops the space left when the expression ends in an operator, as in "12+".
QString Calculator::spokenExpression(const QString& expression)
{
    QString out;
    for (const QChar c : expression) {
        if (c == u'+' || c == u'-' || c == u'.')
            out += u' ' + keySemanticsLabel(QString(c)) + u' ';
        else
            out += c;
    }
    return out.trimmed();
}

// Decides both whether typed keys are taken and whether the calculator claims the focus when
// shown.
bool Calculator::pointerMode() const
{
    // Outside an input-mode scope the calculator takes no physical keys.
    try {
        return InputMode::of(this) == InputMode::pointer;
    } catch (const std::logic_error&) {
        return false;
    }
}

// Translates a physical key into one of the strings used in keyRows, so that press cannot tell
// typing from clicking. None means the key is not the calculator's.
std::optional<QString> Calculator::keyboardKey(const QKeyEvent* event) const
{
    const int k = event->key();
    // Qt numbers the digit keys consecutively, so Key_7 minus Key_0 is 7 and gives "7".
    if (k >= Qt::Key_0 && k <= Qt::Key_9)
        return QString(QChar(u'0' + (k - Qt::Key_0)));
    switch (k) {
    case Qt::Key_Backspace:
        return CalculatorEngine::kBackspace;
    case Qt::Key_Escape:
        return CalculatorEngine::kClear;
    case Qt::Key_Plus:
        return u"+"_s;
    case Qt::Key_Minus:
        return u"-"_s;
    case Qt::Key_Period:
        return u"."_s;
    case Qt::Key_Comma:
        // Some keypad layouts put a comma on the decimal key.
        if (event->modifiers() & Qt::KeypadModifier)
            return u"."_s;
        // A comma from the main keyboard falls through to the text test, which does not list it,
        // and stays unhandled.
        break;
    default:
        break;
    }
    // Catches keys whose code is not listed above but which type an accepted character. The size
    // test also keeps front from being called on an empty text.
    const QString text = event->text();
    if (text.size() == 1 && u"0123456789.+-"_s.contains(text.front()))
        return text;
    return std::nullopt;
}

void Calculator::keyPressEvent(QKeyEvent* event)
{
    // Unhandled keys (Enter among them) go on to the page.
    if (!options_.keyboardEnabled || event->isAutoRepeat() || !pointerMode()) {
        event->ignore();
        return;
    }
    const std::optional<QString> k = keyboardKey(event);
    if (!k) {
        event->ignore();
        return;
    }
    // Stops the key from travelling on to the parent widgets as well.
    event->accept();
    press(*k);
}

void Calculator::setKeyboardEnabled(bool enabled)
{
    const bool was = options_.keyboardEnabled;
    options_.keyboardEnabled = enabled;
    // Only the change from off to on claims the focus; repeating the same setting must not pull it
    // away from another control.
    if (enabled && !was)
        claimKeyboardLater();
}

void Calculator::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    claimKeyboardLater();
}

void Calculator::claimKeyboardLater()
{
    // After this turn: a route being pushed or popped places the focus first.
    QPointer<Calculator> self = this;
    QMetaObject::invokeMethod(
        this,
        [self] {
            // Tested when the queued call runs, because the calculator may have been hidden,
            // disabled or deleted in the meantime.
            if (!self || !self->options_.keyboardEnabled || !self->isVisible() || !self->pointerMode())
                return;
            QWidget* focused = QApplication::focusWidget();
            if (focused == self.data())
                return;
            // A visible text or number field keeps the focus so that input in progress is not
            // interrupted. A hidden field, another kind of control or no focus at all does not
            // hold the calculator back.
            const bool typing = focused && focused->isVisible()
                && (qobject_cast<QLineEdit*>(focused) || qobject_cast<QAbstractSpinBox*>(focused)
                    || qobject_cast<QTextEdit*>(focused) || qobject_cast<QPlainTextEdit*>(focused));
            if (!typing)
                self->setFocus(Qt::OtherFocusReason);
        },
        Qt::QueuedConnection);
}

bool Calculator::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        // A mouse or pen on a key brings the physical keys here; a finger does not.
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QPointingDevice* device = mouse->pointingDevice();
        // An event without a known device counts as a mouse.
        if (!device || device->type() != QInputDevice::DeviceType::TouchScreen)
            setFocus(Qt::MouseFocusReason);
    }
    // The press is passed on, so the button still produces its click.
    return QWidget::eventFilter(watched, event);
}

// Places the display on top and the keypad below it, centred when the area is wider than maxWidth.
// Every key gets its geometry and a label font that fits it.
void Calculator::layoutContent()
{
    const QRect area = rect().marginsRemoved(options_.insets);
    // Without usable space the earlier geometry stays until a later resize.
    if (area.width() <= 0 || area.height() <= 0)
        return;
    const double h = std::max(0, area.height());
    const double displayHeight = std::min(std::max(options_.displayMinHeight, 0.2 * h), 150.0);
    // The 32 stands for the gap under the display and the three between rows. With h 600 and a
    // display of 120, a row may take (600 - 120 - 32) / 4 = 112, capped at keyRowHeight.
    const double row = std::min(options_.keyRowHeight, std::max(48.0, (h - displayHeight - 32) / 4));
    const double width = std::min(options_.maxWidth, double(std::max(0, area.width())));
    const int x = area.left() + int(std::floor((area.width() - width) / 2));
    const int w = int(width);
    display_->setGeometry(x, area.top(), w, int(displayHeight));
    const int rowHeight = int(row);
    keypad_->setGeometry(x, area.top() + int(displayHeight) + kGap, w, 4 * rowHeight + 3 * kGap);

    // With w 400 a column is (400 - 24) / 4 = 94 wide and the next starts at 102. "0" then runs
    // from 0 to 2 * 102 - 8 = 196, two columns and the gap between them.
    const double column = (w - 3.0 * kGap) / 4;
    const AppTheme& theme = AppTheme::of(this);
    int index = 0;
    for (int r = 0; r < keyRows().size(); ++r) {
        int col = 0;
        for (const QString& k : keyRows().at(r)) {
            PaintedButton* button = keys_.at(index++).second;
            const int span = k == u"0" ? 2 : 1;
            // Both edges are rounded from the exact position instead of adding up rounded widths,
            // so with w 401 the last key still ends at 401.
            const int left = int(std::round(col * (column + kGap)));
            const int right = int(std::round((col + span) * (column + kGap) - kGap));
            button->setGeometry(left, r * (rowHeight + kGap), right - left, rowHeight);
            const TextStyle& style = isAction(k) ? theme.textTheme.titleMedium : theme.textTheme.headlineMedium;
            // The fit leaves room for the padding on both sides; captions differ in length between
            // languages.
            button->setLabelFont(
                fitted(UiText::font(theme, style), button->text(), right - left - 2 * button->look().padding));
            col += span;
        }
    }
}

void Calculator::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutContent();
}

void Calculator::paintEvent(QPaintEvent*)
{
    // Opaque white in the options stands for the theme's surface colour, so it follows a dark
    // theme; another colour is painted as given.
    const QColor background = options_.background.rgba() == QColor(Qt::white).rgba() ? AppTheme::of(this).scheme.surface
                                                                                     : options_.background;
    QPainter painter(this);
    painter.fillRect(rect(), background);
    if (hasFocus() && keypad_) {
        // However it came (a click on a key, Tab, or taking the keys once shown): no key of its
        // own is ever focused, so the ring round the keypad shows where the typed digits go.
        const AppTheme& theme = AppTheme::of(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(theme.scheme.primary, 2));
        painter.setBrush(Qt::NoBrush);
        // The ring lies 4 pixels outside the keypad, where the keypad does not cover it, and with
        // its pen stays within the 8 pixel gap below the display.
        painter.drawRoundedRect(QRectF(keypad_->geometry()).adjusted(-4, -4, 4, 4), kKeyRadius, kKeyRadius);
    }
}

// The ring is drawn according to hasFocus, so gaining or losing the focus calls for a repaint.
void Calculator::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    update();
}

void Calculator::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    update();
}

// Both changes are handled here and still passed to the base class.
bool Calculator::event(QEvent* event)
{
    if (isThemeChange(event))
        applyTheme();
    else if (event->type() == QEvent::LanguageChange)
        retranslate();
    return QWidget::event(event);
}

void Calculator::retranslate()
{
    setAccessibleName(L10n::text(u"计算器键盘"_s, u"計算機鍵盤"_s, u"Calculator keyboard"_s));
    for (const auto& [k, button] : keys_) {
        button->setText(caption(k));
        button->setAccessibleName(keySemanticsLabel(k));
    }
    // New captions have other widths, so the key fonts have to be fitted again.
    layoutContent();
}

void Calculator::applyTheme()
{
    const AppTheme& theme = AppTheme::of(this);
    UiText::apply(expression_, theme, theme.textTheme.titleMedium, theme.scheme.onSurfaceVariant);
    UiText::apply(result_, theme, theme.textTheme.displaySmall, theme.scheme.onSurface);
    // Key fonts come from the theme's text styles and are set during layout, so a theme change
    // needs a new layout as well as a repaint.
    layoutContent();
    update();
}
