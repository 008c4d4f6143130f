/*
 * Holds the form's text field and its helpers: input filters, a wheel guard, text styles and
 * scopes that ancestors set for the widgets below them. AppTextField wraps a single-line or a
 * multi-line editor, chosen once at construction. An edit passes through onEdited, which lifts a
 * standing refusal, filters the text where no validator does, tells the page and then checks the
 * number. A page's error and a refusal share one error line, and applyTheme carries their state
 * into the look, so it runs after either changes.
 */
#include "core/ui/form/form_controls.h"

#include "core/l10n/l10n.h"
#include "core/ui/a11y/announcer.h"
#include "core/ui/form/keyboard_accessory_host.h" // complete type for the navigation header
#include "core/ui/form/keyboard_navigation.h"
#include "core/ui/nav/frame_scheduler.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/theme_manager.h"
#include "core/ui/theme/ui_glyphs.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QStyle>
#include <QTextBlock>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {
// The scopes live in dynamic properties under these names; an ancestor without the property is
// passed over in the search.
constexpr char kLabelScope[] = "tessaroFieldLabel";
constexpr char kRequiredScope[] = "tessaroFieldRequired";
constexpr char kDividerScope[] = "tessaroParentOwnsDividers";

// Both patterns used here can match nothing, so a text with a wrong first character comes back
// empty: "x12" gives no characters at all.
QString leadingMatch(const QString& text, const QRegularExpression& re)
{
    const QRegularExpressionMatch m = re.match(text);
    return m.hasMatch() ? m.captured(0) : QString();
}
} // namespace

// The integer format drops wrong characters wherever they stand, while decimal and money keep only
// the leading part that fits. "1a2" becomes "12" as an integer but "1" as a decimal, and money
// cuts "12.345" to "12.34".
QString InputFormats::apply(InputFormat format, const QString& text)
{
    static const QRegularExpression decimalRe(u"^[0-9]*\\.?[0-9]*"_s);
    static const QRegularExpression moneyRe(u"^[0-9]*\\.?[0-9]{0,2}"_s);
    switch (format) {
    case InputFormat::none:
        return text;
    case InputFormat::integer: {
        QString out;
        // Only ASCII digits pass; QChar::isDigit would also take the digits of other scripts.
        for (QChar c : text)
            if (c >= u'0' && c <= u'9')
                out += c;
        return out;
    }
    case InputFormat::decimal:
        return leadingMatch(text, decimalRe);
    case InputFormat::money:
        return leadingMatch(text, moneyRe);
    }
    return text;
}

// Further calls do nothing while a guard lives, and a call before the application exists has no
// effect. The guard is a child of the application, so the pointer clears when the application goes
// and a later one can get its own.
void FormWheelGuard::install()
{
    static QPointer<FormWheelGuard> guard;
    if (guard || !qApp)
        return;
    guard = new FormWheelGuard(qApp);
    qApp->installEventFilter(guard);
    // Widgets made before the guard: they take the focus by the wheel no more either.
    for (QWidget* w : QApplication::allWidgets())
        if ((qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w)) && w->focusPolicy() == Qt::WheelFocus)
            w->setFocusPolicy(Qt::StrongFocus);
}

// Installed on the application, this sees the events of all its widgets, so other event types
// leave at once. Polish catches controls made after install, before they are first shown.
bool FormWheelGuard::eventFilter(QObject* watched, QEvent* event)
{
    const auto type = event->type();
    if (type != QEvent::Wheel && type != QEvent::Polish)
        return false;
    auto* control = qobject_cast<QWidget*>(watched);
    if (!control || !(qobject_cast<QComboBox*>(control) || qobject_cast<QAbstractSpinBox*>(control)))
        return false;
    if (type == QEvent::Polish) {
        // By default the wheel also gives these the focus, and then changes them.
        if (control->focusPolicy() == Qt::WheelFocus)
            control->setFocusPolicy(Qt::StrongFocus);
        return false;
    }
    // A control that already has the focus still changes its value by the wheel.
    if (control->hasFocus())
        return false;
    // Taken from the control but not accepted: the application hands it on to the scrolling parent.
    event->ignore();
    return true;
}

namespace {
// The styles built here double as keys: FormTextStyles::resolve recognises them by equality. Two
// styles with the same size, weight and colour could not be told apart there.
TextStyle legacyStyle(int weight, QColor color = {})
{
    TextStyle s;
    s.size = 16;
    s.weight = weight;
    s.color = color;
    return s;
}
} // namespace

TextStyle FormTextStyles::label()
{
    return legacyStyle(700);
}
TextStyle FormTextStyles::body()
{
    return legacyStyle(400);
}
TextStyle FormTextStyles::grey()
{
    return legacyStyle(400, QColor::fromRgba(0xFF646464));
}
TextStyle FormTextStyles::amount()
{
    return legacyStyle(400, QColor::fromRgba(0xFFFF001E));
}

TextStyle FormTextStyles::errorFigure()
{
    TextStyle s = legacyStyle(400, QColor::fromRgba(0xFFB3261E));
    s.size = 17;
    return s;
}

// Swaps the fixed form styles for the theme's type and colours. A style that differs from them in
// even one compared value is returned as given and does not follow the theme.
TextStyle FormTextStyles::resolve(const TextStyle& given, const AppTheme& theme)
{
    const QColor onSurface = theme.scheme.onSurface;
    if (given == label()) {
        TextStyle s = theme.textTheme.titleSmall;
        s.color = onSurface;
        s.weight = 700;
        return s;
    }
    // Grey and body come out alike; applyTextColours relies on this to spot a hint without a
    // colour of its own.
    if (given == grey() || given == body()) {
        TextStyle s = theme.textTheme.bodyLarge;
        s.color = onSurface;
        return s;
    }
    if (given == errorFigure()) {
        TextStyle s = theme.textTheme.bodyLarge;
        s.size = 17;
        s.color = theme.scheme.error;
        return s;
    }
    if (given == amount()) {
        TextStyle s = theme.textTheme.bodyLarge;
        s.color = semanticColorsOf(theme).money;
        return s;
    }
    return given;
}

void FormFieldLabelScope::set(QWidget* scope, const QString& label, bool required)
{
    // The last test catches the first call with an empty label and no requirement: a missing
    // property reads as an empty string and false, so the values alone would look unchanged.
    const bool changed = scope->property(kLabelScope).toString() != label
        || scope->property(kRequiredScope).toBool() != required || !scope->property(kLabelScope).isValid();
    scope->setProperty(kLabelScope, label);
    scope->setProperty(kRequiredScope, required);
    if (!changed)
        return;
    // The fields read the scope back through maybeOf, so the properties are written before this.
    for (AppTextField* field : scope->findChildren<AppTextField*>())
        field->refreshAccessibility();
}

// The search starts at the widget itself and ends at the nearest scope, so an inner label hides an
// outer one even when it is empty.
std::optional<FormFieldLabelScope::Info> FormFieldLabelScope::maybeOf(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const QVariant label = w->property(kLabelScope);
        if (label.isValid())
            return Info{label.toString(), w->property(kRequiredScope).toBool()};
    }
    return std::nullopt;
}

void FormRowDividerScope::set(QWidget* scope, bool parentOwnsDividers)
{
    scope->setProperty(kDividerScope, parentOwnsDividers);
}

// Unlike the label search, this begins at the parent, so a scope never answers for itself. The
// nearest value wins, including false; without one the answer is false.
bool FormRowDividerScope::parentOwnsDividersOf(const QWidget* widget)
{
    for (const QWidget* w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget()) {
        const QVariant v = w->property(kDividerScope);
        if (v.isValid())
            return v.toBool();
    }
    return false;
}

// Exactly one of line_ and area_ is set here, and the other methods branch on which it is. A later
// change of options does not swap the editor.
AppTextField::AppTextField(AppTextFieldOptions options, QWidget* parent) : QWidget(parent), options_(std::move(options))
{
    setObjectName(u"AppTextField"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    box_ = new QWidget(this);
    box_->setObjectName(u"appTextFieldBox"_s);
    auto* row = new QHBoxLayout(box_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    if (!options_.prefixText.isEmpty()) {
        prefix_ = new QLabel(options_.prefixText, box_);
        prefix_->setObjectName(u"appTextFieldPrefix"_s);
        row->addWidget(prefix_);
    }
    if (isMultiLine()) {
        area_ = new QPlainTextEdit(box_);
        area_->setObjectName(u"appTextFieldEditor"_s);
        area_->setPlaceholderText(options_.hint);
        // Tab moves to the next field instead of typing a tab character.
        area_->setTabChangesFocus(true);
        area_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        // This signal also fires when code sets the text, so setText on a multi-line field runs
        // onEdited too.
        connect(area_, &QPlainTextEdit::textChanged, this, [this] {
            const QString text = area_->toPlainText();
            onEdited(text);
            fitLines();
            updateClearButton();
            emit textChanged(text);
        });
        row->addWidget(area_, 1);
    } else {
        line_ = new QLineEdit(box_);
        line_->setObjectName(u"appTextFieldEditor"_s);
        line_->setPlaceholderText(options_.hint);
        line_->setAlignment(options_.textAlign | Qt::AlignVCenter);
        if (options_.obscureText)
            line_->setEchoMode(QLineEdit::Password);
        // textEdited fires for the user's edits only, so setText on a single line does not reach
        // onEdited; textChanged below fires for both.
        connect(line_, &QLineEdit::textEdited, this, &AppTextField::onEdited);
        connect(line_, &QLineEdit::textChanged, this, [this](const QString& t) {
            updateClearButton();
            emit textChanged(t);
        });
        connect(line_, &QLineEdit::returnPressed, this, &AppTextField::onReturn);
        // The line owns its validator. From here on onEdited leaves the filtering to it, and a
        // refused edit arrives through showRefusal instead.
        if (const auto rule = numberRule()) {
            auto* validator = new NumberInputValidator(*rule, line_);
            line_->setValidator(validator);
            connect(validator, &NumberInputValidator::refused, this, &AppTextField::showRefusal);
        }
        row->addWidget(line_, 1);
    }
    QWidget* ed = editor();
    // Focus and palette events go to the editor, not to this widget, so they have to be caught
    // there.
    ed->installEventFilter(this);
    ed->setEnabled(options_.enabled);
    clear_ = new QToolButton(box_);
    clear_->setObjectName(u"appTextFieldClear"_s);
    // Taking the focus from the editor would hide the button, since updateClearButton shows it
    // only while the editor has it.
    clear_->setFocusPolicy(Qt::NoFocus);
    clear_->setCursor(Qt::ArrowCursor);
    clear_->setAutoRaise(true);
    clear_->setToolTip(L10n::text(u"清除"_s, u"清除"_s, u"Clear"_s));
    clear_->setAccessibleName(clear_->toolTip());
    clear_->hide();
    connect(clear_, &QToolButton::clicked, this, &AppTextField::clearAndNotify);
    row->addWidget(clear_);
    column->addWidget(box_);
    error_ = new ElidedLabel(options_.errorText, 10, this);
    error_->setObjectName(u"appTextFieldError"_s);
    error_->setVisible(!options_.errorText.isEmpty());
    column->addWidget(error_);
    // Styles the clear button and the error line as well as the editor, so it has to come after
    // all of them are made.
    applyTheme();
    hadFocus_ = ed->hasFocus();
}

QWidget* AppTextField::editor() const
{
    return line_ ? static_cast<QWidget*>(line_) : static_cast<QWidget*>(area_);
}

QString AppTextField::text() const
{
    return line_ ? line_->text() : area_->toPlainText();
}

// On a single line this also resets QLineEdit's modified flag, which is how setErrorText and
// refuseUnsendableNumbers tell a value put in by the page from a typed one.
void AppTextField::setText(const QString& text)
{
    if (line_)
        line_->setText(text);
    else
        area_->setPlainText(text);
}

// A rule given in the options comes before the one that goes with the input format. An amount row
// sets both, and its rule decides.
std::optional<NumberRule> AppTextField::numberRule() const
{
    return options_.numberRule ? options_.numberRule : NumberInput::ruleOf(options_.inputFormat);
}

std::optional<Decimal> AppTextField::number() const
{
    const auto rule = numberRule();
    return rule ? NumberInput::value(*rule, text()) : std::nullopt;
}

// An empty result means there is nothing to complain of, which is also the answer for a field
// without a number rule.
QString AppTextField::numberProblem() const
{
    const auto rule = numberRule();
    return rule ? NumberInput::problem(*rule, text()) : QString();
}

// Each failing field shows its reason, but only the first in findChildren's order takes the focus
// and gives the returned message. An empty result means that no typed number was found at fault; a
// null scope gives the same.
QString AppTextField::refuseUnsendableNumbers(QWidget* scope)
{
    if (!scope)
        return QString();
    QString first;
    // isVisibleTo looks only as far as the scope, so the fields count even while the scope itself
    // is hidden.
    for (AppTextField* field : scope->findChildren<AppTextField*>()) {
        // Only what was typed: a value the page put in is the page's own to check and name.
        if (!field->isVisibleTo(scope) || !field->editor()->isEnabled() || !field->line_ || !field->line_->isModified())
            continue;
        const QString problem = field->numberProblem();
        if (problem.isEmpty())
            continue;
        field->showRefusal(problem);
        if (first.isEmpty()) {
            first = problem;
            field->editor()->setFocus(Qt::OtherFocusReason);
        }
    }
    return first;
}

// The page's own error stays in options_.errorText untouched, so it can return when the refusal
// ends.
void AppTextField::showRefusal(const QString& message)
{
    // The refused edit never reached the text; the line says why until the next accepted edit.
    refusalShown_ = true;
    error_->setText(message);
    error_->setVisible(true);
    applyTheme();
}

void AppTextField::setErrorText(const QString& text)
{
    // Compared before the old text is overwritten, so setting the same error again is not
    // announced a second time.
    const bool fresh = !text.isEmpty() && text != options_.errorText;
    options_.errorText = text;
    // Without an error of the page's own, a number typed that cannot be sent keeps saying why.
    const bool typed = line_ && line_->isModified();
    const QString problem = text.isEmpty() && typed ? numberProblem() : QString();
    // With an error of the page's own the flag drops, as the line no longer shows a refusal.
    // applyTheme reads the flag, so it has to be set first.
    refusalShown_ = !problem.isEmpty();
    error_->setText(text.isEmpty() ? problem : text);
    error_->setVisible(!error_->text().isEmpty());
    applyTheme();
    refreshAccessibility();
    // Said at once, as an alert of the field, not only when the field is next visited.
    if (fresh)
        Announcer::announce(error_, text);
}

void AppTextField::setEnabledField(bool on)
{
    // Stored first because updateClearButton reads it.
    options_.enabled = on;
    editor()->setEnabled(on);
    updateClearButton();
}

// A field without a line limit, or with a limit other than 1, gets the multi-line editor, and so
// does a limit of 1 with the multiline keyboard. Obscured text stays on a single line, as
// QPlainTextEdit has no password echo.
bool AppTextField::isMultiLine() const
{
    return !options_.obscureText && (options_.maxLines != 1 || options_.keyboardType == KeyboardType::multiline);
}

// 0 stands for no limit; fitLines then lets the area grow with its text.
int AppTextField::effectiveMaxLines() const
{
    if (options_.obscureText)
        return 1;
    return options_.maxLines.value_or(0);
}

// An action set in the options wins. Otherwise a multi-line field takes newline, and a single line
// takes next only while the surrounding navigation has a field after it.
InputAction AppTextField::effectiveInputAction() const
{
    if (options_.textInputAction)
        return *options_.textInputAction;
    if (isMultiLine())
        return InputAction::newline;
    KeyboardNavigation* navigation = KeyboardNavigation::maybeOf(this);
    if (!navigation)
        return InputAction::done;
    return navigation->hasNext(editor()) ? InputAction::next : InputAction::done;
}

// Only the plain text keyboard gives way to the multiline one; a field that asked for another
// type, such as number, keeps it.
KeyboardType AppTextField::effectiveKeyboardType() const
{
    if (effectiveInputAction() == InputAction::newline && options_.maxLines != 1
        && options_.keyboardType == KeyboardType::text)
        return KeyboardType::multiline;
    return options_.keyboardType;
}

// The choice in the options counts only for single-line text that is not obscured. Without a
// choice, fields that look or behave like amounts are selected whole, so typing replaces the old
// figure.
bool AppTextField::selectAllApplies() const
{
    if (options_.obscureText || options_.maxLines != 1 || options_.keyboardType == KeyboardType::multiline)
        return false;
    if (options_.selectAllOnFocus)
        return *options_.selectAllOnFocus;
    return options_.keyboardType == KeyboardType::decimal || options_.style == FormTextStyles::amount()
        || options_.inputFormat == InputFormats::money;
}

QString AppTextField::accessibleLabel() const
{
    if (!options_.semanticLabel.isEmpty())
        return options_.semanticLabel;
    const auto scope = FormFieldLabelScope::maybeOf(this);
    return scope ? scope->label : QString();
}

// A scope that says false does not undo the field's own flag.
bool AppTextField::isRequired() const
{
    if (options_.required)
        return true;
    const auto scope = FormFieldLabelScope::maybeOf(this);
    return scope && scope->required;
}

// On a single line setText does not reach onEdited, so the handler is called here. hadText is read
// before the text goes, and clearing an empty field tells the page nothing.
void AppTextField::clearAndNotify()
{
    const bool hadText = !text().isEmpty();
    setText(QString());
    if (hadText && options_.onChanged)
        options_.onChanged(QString());
}

void AppTextField::onEdited(const QString& edited)
{
    QString kept = edited;
    // This edit was accepted, so the refusal gives way: setErrorText puts back the page's error
    // or, without one, the problem of the number as it now stands.
    if (refusalShown_)
        setErrorText(options_.errorText);
    // A number field's validator let only text within its rule through; the filters serve the rest.
    const bool validated = line_ && line_->validator();
    if (!validated && options_.inputFormat != InputFormat::none) {
        kept = InputFormats::apply(options_.inputFormat, edited);
        if (kept != edited && line_) {
            // setText moves the cursor to the end, so its place is read first and limited to the
            // shorter text: when "12a" becomes "12", a cursor at 3 goes to 2. Setting the text
            // does not fire textEdited, so this does not run again.
            const int cursor = std::min(int(line_->cursorPosition()), int(kept.size()));
            line_->setText(kept);
            line_->setCursorPosition(cursor);
        }
    }
    // The handler may delete this field, for example by rebuilding the form, so no member may be
    // touched after it until the pointer has been checked.
    QPointer<AppTextField> self = this;
    if (options_.onChanged)
        options_.onChanged(kept);
    // A number typed outside the limits stays as typed and says why for as long as it stands.
    if (!self)
        return;
    // Checked after the handler, which may have set or cleared an error: one of the page's own
    // takes precedence and is not covered.
    if (const QString problem = numberProblem(); !problem.isEmpty() && options_.errorText.isEmpty())
        showRefusal(problem);
}

void AppTextField::onReturn()
{
    if (options_.onSubmitted)
        options_.onSubmitted(text());
    // Without an action in the options, Return moves on, and gives up the focus when no field
    // follows. An action other than next or done leaves the focus where it is.
    const bool moveOn = options_.textInputAction ? *options_.textInputAction == InputAction::next : !isMultiLine();
    const bool leave = options_.textInputAction ? *options_.textInputAction == InputAction::done : false;
    if (moveOn) {
        KeyboardNavigation* navigation = KeyboardNavigation::maybeOf(this);
        if (navigation && navigation->hasNext(editor())) {
            navigation->moveNext(editor());
            return;
        }
        editor()->clearFocus();
    } else if (leave) {
        editor()->clearFocus();
    }
}

// Text, focus and the enabled state all decide this, so the handlers of each call it.
void AppTextField::updateClearButton()
{
    const bool show = options_.clearButton && options_.enabled && editor()->hasFocus() && !text().isEmpty();
    clear_->setVisible(show);
}

void AppTextField::refreshAccessibility()
{
    QWidget* ed = editor();
    const QString label = accessibleLabel();
    // The star is a picture of "required": a screen reader says the word, after the error if any.
    ed->setAccessibleName(label);
    // An error takes the place of the hint: "Too large" on a required field reads as "Too large,
    // Required" in English.
    QStringList description{options_.errorText.isEmpty() ? options_.hint : options_.errorText};
    if (isRequired())
        description << L10n::text(u"必填"_s, u"必填"_s, u"Required"_s);
    // Without this, an empty hint on a required field would leave a leading comma.
    description.removeAll(QString());
    ed->setAccessibleDescription(description.join(L10n::text(u"，"_s, u"，"_s, u", "_s)));
}

void AppTextField::applyTheme()
{
    const AppTheme& t = AppTheme::of(this);
    const bool classic = isClassicUi(t);
    const TextStyle value = FormTextStyles::resolve(options_.style, t);
    QWidget* ed = editor();
    ed->setFont(UiText::font(t, value));
    // The look comes from the application sheet by these properties; a change needs a re-polish.
    const char* look = classic ? "classic" : "modern";
    // A refusal gives the same look as a page's error, although it is not kept in the options.
    const bool error = !options_.errorText.isEmpty() || refusalShown_;
    if (ed->property("tessaroField").toString() != QLatin1String(look)
        || ed->property("tessaroError").toBool() != error) {
        ed->setProperty("tessaroField", look);
        ed->setProperty("tessaroError", error);
        ed->style()->unpolish(ed);
        ed->style()->polish(ed);
    }
    // Comes after the polish, which can replace the palette and with it any colours set before.
    applyTextColours();
    if (prefix_)
        UiText::apply(prefix_, t, value, value.color);
    clear_->setIcon(UiGlyphs::icon(Glyph::clear, t.scheme.onSurfaceVariant, 18));
    TextStyle errorStyle = t.textTheme.bodySmall;
    UiText::apply(error_, t, errorStyle, t.scheme.error);
    // The font may have changed, so the height of a multi-line area is worked out again.
    fitLines();
}

void AppTextField::applyTextColours()
{
    const AppTheme& t = AppTheme::of(this);
    const TextStyle value = FormTextStyles::resolve(options_.style, t);
    const TextStyle hint = FormTextStyles::resolve(options_.hintStyle, t);
    QWidget* ed = editor();
    const QColor text = value.color.isValid() ? value.color : t.scheme.onSurface;
    // A hint that resolves to the same style as body text has made no choice of its own and takes
    // the theme's quieter colour, so it is not mistaken for a value.
    const QColor placeholder = hint.color.isValid() && hint != FormTextStyles::resolve(FormTextStyles::body(), t)
        ? hint.color
        : t.scheme.onSurfaceVariant;
    QPalette pal = ed->palette();
    // A field that takes no input reads as such: its text in the theme's disabled colour.
    const QColor disabled = t.disabledColor.isValid() ? t.disabledColor : placeholder;
    // Set only on a difference: the change it causes comes back through the event filter.
    if (pal.color(QPalette::Active, QPalette::Text) == text && pal.color(QPalette::PlaceholderText) == placeholder
        && pal.color(QPalette::Disabled, QPalette::Text) == disabled)
        return;
    // Without a group, setColor writes all of them, so the disabled colour has to be set after
    // this or it would be lost.
    pal.setColor(QPalette::Text, text);
    pal.setColor(QPalette::Disabled, QPalette::Text, disabled);
    pal.setColor(QPalette::PlaceholderText, placeholder);
    ed->setPalette(pal);
}

// Sizes a multi-line area to its text within the limits. With minLines 3, a limit of 5 and a line
// height of 20, one line gives 3 * 20 + 24 = 84 and eight give 5 * 20 + 24 = 124. If the minimum
// exceeds the limit, the limit wins.
void AppTextField::fitLines()
{
    if (!area_)
        return;
    const int lineHeight = area_->fontMetrics().lineSpacing();
    int lines = 0;
    // A block is a paragraph and counts each line it wraps to; one not laid out yet has none and
    // counts as one.
    for (QTextBlock b = area_->document()->begin(); b.isValid(); b = b.next())
        lines += std::max(1, b.layout() ? b.layout()->lineCount() : 1);
    lines = std::max(lines, std::max(1, options_.minLines));
    const int maxLines = effectiveMaxLines();
    if (maxLines > 0)
        lines = std::min(lines, maxLines);
    area_->setFixedHeight(lines * lineHeight + 24);
}

// Waits for a frame because a mouse press that brings the focus also places the cursor afterwards,
// which would undo a selection made at once. Each request takes a new generation, so an older one
// still waiting does nothing.
void AppTextField::scheduleSelectAll()
{
    const int g = ++generation_;
    QPointer<AppTextField> self = this;
    FrameScheduler::instance().addPostFrameCallback([self, g] {
        if (!self || self->generation_ != g || !self->selectAllApplies() || !self->line_ || !self->line_->hasFocus())
            return;
        self->line_->selectAll();
    });
}

bool AppTextField::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == editor()) {
        // The application sheet hands the editor a palette of its own when it polishes it.
        if (event->type() == QEvent::PaletteChange)
            applyTextColours();
        if (event->type() == QEvent::FocusIn) {
            // A repeated FocusIn without a FocusOut between them does not select again over the
            // user's cursor.
            if (!hadFocus_ && selectAllApplies())
                scheduleSelectAll();
            hadFocus_ = true;
            updateClearButton();
        } else if (event->type() == QEvent::FocusOut) {
            hadFocus_ = false;
            ++generation_; // drops a select-all still waiting for its frame
            updateClearButton();
        }
    }
    // The editor's events are only watched: the base returns false, so the editor still receives
    // them.
    return QWidget::eventFilter(watched, event);
}

bool AppTextField::event(QEvent* event)
{
    if (isThemeChange(event))
        applyTheme();
    // A new parent may bring another label scope, which can supply both the name and the
    // requirement.
    if (event->type() == QEvent::ParentChange)
        refreshAccessibility();
    return QWidget::event(event);
}

void AppTextField::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // An ancestor moved under another scope sends this field no ParentChange, so the scope is read
    // again whenever the field is shown.
    refreshAccessibility();
    // The accessory host learns of the field once it is laid out.
    if (KeyboardNavigation* navigation = KeyboardNavigation::maybeOf(this))
        navigation->refreshAfterLayout();
}
