/*
 * Builds the account entry widgets: a text field in a modern and a classic layout, the password
 * eye, the classic filled button, and the row that pairs a code field with its button. Both fields
 * keep error and obscured state in their AuthFieldOptions, and a refresh step derives the visible
 * parts from it. Typing and clearing reach the owner through onChanged, while setText does not.
 * UiStyleAuthTextField replaces its whole body when the style changes, so its child pointers hold
 * only until the next rebuild. VerifyCodeRow sets its children's geometry itself, and its height
 * calculation must agree with its placement.
 */
#include "features/auth/auth_fields.h"

#include "core/ui/adaptive/page_layout.h"
#include "core/ui/text/measured_label.h"
#include "core/ui/theme/ui_glyphs.h"

#include "core/l10n/l10n.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_images.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/ui_colors.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QStyle>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using PageLayout::Gap;

namespace {

QFont styleFont(const AppTheme& t, const TextStyle& style)
{
    return UiText::font(t, style);
}

// Escapes the label because the caption is shown as rich text: "A<B" becomes "A&lt;B" and is not
// read as a tag. The mark's colour is baked into the markup, so the caption must be rebuilt when
// the theme changes.
QString captionHtml(const QString& label, bool required, const QColor& error)
{
    QString html = label.toHtmlEscaped();
    if (required)
        html += u"<span style=\"color:%1\"> *</span>"_s.arg(error.name());
    return html;
}

// The hints add up: an obscured phone field gets the dialable restriction as well as no prediction
// and the sensitive-data flag. Callers must run this again when the obscured state changes.
Qt::InputMethodHints hintsFor(AuthKeyboard keyboard, bool obscured)
{
    Qt::InputMethodHints hints = Qt::ImhNoAutoUppercase;
    if (obscured)
        hints |= Qt::ImhNoPredictiveText | Qt::ImhSensitiveData;
    switch (keyboard) {
    case AuthKeyboard::phone:
        hints |= Qt::ImhDialableCharactersOnly;
        break;
    case AuthKeyboard::number:
        hints |= Qt::ImhDigitsOnly;
        break;
    case AuthKeyboard::visiblePassword:
        hints |= Qt::ImhNoPredictiveText | Qt::ImhPreferLatin;
        break;
    case AuthKeyboard::text:
        break;
    }
    return hints;
}

// Style sheet rules that select on a dynamic property are not evaluated again when the property
// changes, so the widget has to leave the style and re-enter it before the new look shows.
void repolish(QWidget* w)
{
    w->style()->unpolish(w);
    w->style()->polish(w);
    w->update();
}

QLineEdit* makeEdit(const AuthFieldOptions& o, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(u"authEdit"_s);
    edit->setPlaceholderText(o.hint);
    edit->setEchoMode(o.obscured ? QLineEdit::Password : QLineEdit::Normal);
    edit->setInputMethodHints(hintsFor(o.keyboard, o.obscured));
    edit->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    edit->setAccessibleName(o.label);
    // The line's built-in clear button stays off, since the fields place their own button from
    // makeClear beside it.
    edit->setClearButtonEnabled(false);
    return edit;
}

QToolButton* makeClear(QWidget* parent, const QColor& color)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(u"authClear"_s);
    b->setAutoRaise(true);
    b->setIcon(UiGlyphs::icon(Glyph::cross, color, 20));
    b->setIconSize(QSize(20, 20));
    b->setMinimumSize(48, 48);
    b->setToolTip(authClearTooltip());
    b->setAccessibleName(authClearTooltip());
    // Pressing the button must not take focus from the line. The modern field shows it only while
    // the line has focus, so a focus change on press would hide it before the click completes.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

QLabel* makeError(QWidget* parent)
{
    auto* l = new MeasuredLabel(parent);
    l->setObjectName(u"authError"_s);
    l->setWordWrap(true);
    l->setProperty("tessaroText", u"error"_s);
    // Starts hidden; setErrorLabel decides from then on whether it is seen.
    l->hide();
    return l;
}

// At most three lines of error text, as the fields allow.
void setErrorLabel(QLabel* label, const std::optional<QString>& text, const AppTheme& t)
{
    // Visibility follows whether a value is present, not whether it has characters: nullopt hides
    // the label, while a present but empty string still shows it and takes up room.
    label->setVisible(text.has_value());
    label->setText(text.value_or(QString()));
    const TextStyle& st = t.textTheme.bodySmall;
    // The font has to be set before the height limit below, which is measured from it.
    label->setFont(styleFont(t, st));
    const QMargins m = label->contentsMargins();
    // With a line spacing of 16 and no margins the limit is 16 * 3 + 4 = 52. The margins are added
    // because they lie inside the label's height and would otherwise eat into the third line.
    label->setMaximumHeight(QFontMetrics(label->font()).lineSpacing() * 3 + 4 + m.top() + m.bottom());
}

} // namespace

QString authClearTooltip()
{
    return L10n::text(u"清空"_s, u"清除"_s, u"Clear"_s);
}

// ---- EyeButton -------------------------------------------------------------------------------

EyeButton::EyeButton(bool obscured, std::function<void()> onPressed, double iconSize, QWidget* parent)
    : ThemeFollower(parent), obscured_(obscured), iconSize_(iconSize)
{
    setObjectName(u"EyeButton"_s);
    setAutoRaise(true);
    // Checkable so that the state can be shown, but nextCheckState does nothing, so a click does
    // not flip it. The check mark moves only when refresh sets it from obscured_.
    setCheckable(true);
    setFocusPolicy(Qt::TabFocus);
    setMinimumSize(48, 48);
    setIconSize(QSize(int(iconSize_), int(iconSize_)));
    // The callback is moved into the connection and may be empty, in which case a press has no
    // effect.
    connect(this, &QToolButton::clicked, this, [onPressed = std::move(onPressed)] {
        if (onPressed)
            onPressed();
    });
    refresh();
}

void EyeButton::applyTheme()
{
    refresh();
}

QString EyeButton::labelFor(bool obscured)
{
    return obscured ? L10n::text(u"显示密码"_s, u"顯示密碼"_s, u"Show password"_s)
                    : L10n::text(u"隐藏密码"_s, u"隱藏密碼"_s, u"Hide password"_s);
}

// Does not call the press callback, so the owner can call this from inside that callback without a
// loop.
void EyeButton::setObscured(bool obscured)
{
    obscured_ = obscured;
    refresh();
}

void EyeButton::refresh()
{
    // Toggled on while the text is shown.
    setChecked(!obscured_);
    // The label names what the next press will do, while the icon below pictures the present
    // state: an obscured field reads "Show password" beside the hidden glyph.
    const QString label = labelFor(obscured_);
    setToolTip(label);
    setAccessibleName(label);
    const QColor ink = AppTheme::of(this).scheme.onSurfaceVariant;
    setIcon(UiGlyphs::icon(obscured_ ? Glyph::hidden : Glyph::visible, ink, int(iconSize_)));
    setProperty("tessaroBare", true);
}

void EyeButton::paintEvent(QPaintEvent* event)
{
    QToolButton::paintEvent(event);
    if (!hasFocus())
        return;
    // The bare button has no frame of its own to show the keyboard focus with.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(AppTheme::of(this).scheme.primary, 2));
    p.setBrush(Qt::NoBrush);
    // The pen is 2 wide and centred on its path, so an inset of 1 keeps the whole ring inside the
    // widget. A 48 by 48 button gives a 46 by 46 rectangle with radius 23, which is a circle.
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
}

// Tooltip and accessible name are stored as finished strings, so they must be fetched again when
// the language changes.
void EyeButton::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        refresh();
    QToolButton::changeEvent(event);
}

// ---- AuthTextField (modern) ------------------------------------------------------------------

AuthTextField::AuthTextField(AuthFieldOptions options, QWidget* parent)
    : ThemeFollower(parent), options_(std::move(options))
{
    setObjectName(u"AuthTextField"_s);
    const AppTheme& t = AppTheme::of(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(PageLayout::spacingOf(Gap::tight));

    caption_ = new QLabel(this);
    caption_->setObjectName(u"authCaption"_s);
    caption_->setTextFormat(Qt::RichText);
    caption_->setText(captionHtml(options_.label, options_.required, t.scheme.error));
    column->addWidget(caption_);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    edit_ = makeEdit(options_, this);
    const double padH = t.components.inputPaddingH > 0 ? t.components.inputPaddingH : 12;
    const double padV = t.components.inputPaddingV > 0 ? t.components.inputPaddingV : 16;
    edit_->setTextMargins(0, 0, 0, 0);
    // Room for a text line of 20 plus the vertical padding, but at least 48: a padding of 16 gives
    // 52, and a padding of 10 gives 40, which is raised to 48.
    edit_->setMinimumHeight(int(std::max<double>(48, 20 + 2 * padV)));
    Q_UNUSED(padH);
    row->addWidget(edit_, 1);
    clear_ = makeClear(this, t.scheme.onSurfaceVariant);
    row->addWidget(clear_);
    if (options_.suffix) {
        // The suffix becomes a child of the field and is destroyed with it, unless someone gives
        // it another parent first.
        options_.suffix->setParent(this);
        row->addWidget(options_.suffix);
    }
    column->addLayout(row);
    error_ = makeError(this);
    column->addWidget(error_);

    // Lets the field see the line's focus changes, on which the clear button's visibility depends.
    edit_->installEventFilter(this);
    // textEdited fires for the user's edits and not for setText, so the owner is not told about
    // text it set itself.
    connect(edit_, &QLineEdit::textEdited, this, [this](const QString& text) {
        refresh();
        if (options_.onChanged)
            options_.onChanged(text);
    });
    // textChanged also covers text set by code, which keeps the clear button right after setText.
    // After a keystroke refresh runs twice, which is harmless because it only derives state.
    connect(edit_, &QLineEdit::textChanged, this, [this] { refresh(); });
    connect(clear_, &QToolButton::clicked, this, &AuthTextField::clear);
    refresh();
}

// Caption and clear icon carry theme colours fixed at creation, so both are made anew; refresh
// then restyles the error text.
void AuthTextField::applyTheme()
{
    const AppTheme& th = AppTheme::of(this);
    caption_->setText(captionHtml(options_.label, options_.required, th.scheme.error));
    clear_->setIcon(UiGlyphs::icon(Glyph::cross, th.scheme.onSurfaceVariant, 20));
    refresh();
}

QString AuthTextField::text() const
{
    return edit_->text();
}

void AuthTextField::setText(const QString& text)
{
    edit_->setText(text);
}

void AuthTextField::setErrorText(const std::optional<QString>& text)
{
    options_.errorText = text;
    refresh();
}

// Echo mode and input hints change together, so that prediction is off for as long as the text is
// masked.
void AuthTextField::setObscured(bool obscured)
{
    options_.obscured = obscured;
    edit_->setEchoMode(obscured ? QLineEdit::Password : QLineEdit::Normal);
    edit_->setInputMethodHints(hintsFor(options_.keyboard, obscured));
}

bool AuthTextField::showsClear() const
{
    return !edit_->text().isEmpty() && edit_->hasFocus();
}

void AuthTextField::clear()
{
    // Read before clearing, because afterwards the line is empty either way. QLineEdit::clear does
    // not emit textEdited, so the owner has to be told by hand.
    const bool hadText = !edit_->text().isEmpty();
    edit_->clear();
    if (hadText && options_.onChanged)
        options_.onChanged(edit_->text());
}

// Qt has already moved the focus when these events arrive, so hasFocus gives the new state inside
// refresh. The event is passed on, and the line still handles it.
bool AuthTextField::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edit_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        refresh();
    return QWidget::eventFilter(watched, event);
}

// Brings the clear button, the error label and the error look in line with the current text, focus
// and options. It can be called at any time after construction and in any number.
void AuthTextField::refresh()
{
    const AppTheme& t = AppTheme::of(this);
    clear_->setVisible(showsClear());
    setErrorLabel(error_, options_.errorText, t);
    const bool inError = options_.errorText.has_value();
    // Repolishing is costly and this runs on every keystroke, so it happens only when the error
    // state flips.
    if (edit_->property("tessaroError").toBool() != inError) {
        edit_->setProperty("tessaroError", inError);
        repolish(edit_);
    }
}

// ---- UiStyleAuthTextField --------------------------------------------------------------------

UiStyleAuthTextField::UiStyleAuthTextField(AuthFieldOptions options, QWidget* parent)
    : ThemeFollower(parent), options_(std::move(options))
{
    // The outer layout is made once and stays; rebuild puts the body of the style in force into
    // it.
    setObjectName(u"UiStyleAuthTextField"_s);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    rebuild();
}

// A change between styles needs a new body. Within the classic style a refresh is enough, and
// within the modern style the inner AuthTextField is a theme follower itself.
void UiStyleAuthTextField::applyTheme()
{
    if (isClassicUi(AppTheme::of(this)) != classic_)
        rebuild();
    else if (classic_)
        refreshClassic();
}

// Both limits are exclusive: a width of 330 at scale 1.3 stays side by side, while 329 or a scale
// of 1.31 stacks.
bool UiStyleAuthTextField::classicStacked(int width, double textScale)
{
    return width < 330 || textScale > 1.3;
}

// Replaces the body while carrying over text, focus and suffix. Error text and obscured state
// survive because the setters also write them to options_, from which the new body is built.
void UiStyleAuthTextField::rebuild()
{
    // On the first call, from the constructor, there is no line yet, so the kept text is empty.
    const QString keep = edit_ ? edit_->text() : QString();
    const bool hadFocus = edit_ && edit_->hasFocus();
    QWidget* suffix = options_.suffix;
    // The suffix is a child of the old body's widgets, so deleting the body would delete it too.
    if (suffix)
        suffix->setParent(nullptr); // survives the old body
    delete body_;
    // These all pointed into the deleted body. A null modern_ or grid_ also tells the other
    // methods which style is present.
    body_ = nullptr;
    modern_ = nullptr;
    edit_ = nullptr;
    caption_ = nullptr;
    clear_ = nullptr;
    error_ = nullptr;
    grid_ = nullptr;
    row_ = nullptr;
    // Must be set before buildClassic, whose closing refreshClassic returns at once while classic_
    // is false.
    classic_ = isClassicUi(AppTheme::of(this));
    if (classic_) {
        buildClassic();
    } else {
        modern_ = new AuthTextField(options_, this);
        body_ = modern_;
        edit_ = modern_->lineEdit();
    }
    layout()->addWidget(body_);
    // Setting the text emits textChanged but not textEdited, so the change of style does not call
    // onChanged.
    edit_->setText(keep);
    if (hadFocus)
        edit_->setFocus();
    update();
}

void UiStyleAuthTextField::buildClassic()
{
    const AppTheme& t = AppTheme::of(this);
    body_ = new QWidget(this);
    body_->setObjectName(u"classicAuthField"_s);
    grid_ = new QGridLayout(body_);
    grid_->setContentsMargins(PageLayout::inset(Gap::section, Gap::none));
    grid_->setHorizontalSpacing(PageLayout::spacingOf(Gap::card));
    grid_->setVerticalSpacing(0);

    caption_ = new MeasuredLabel(body_);
    caption_->setObjectName(u"authCaption"_s);
    caption_->setTextFormat(Qt::RichText);
    caption_->setFont(styleFont(t, t.textTheme.bodyLarge));
    caption_->setText(captionHtml(options_.label, options_.required, t.scheme.error));
    caption_->setWordWrap(true);

    row_ = new QWidget(body_);
    auto* row = new QHBoxLayout(row_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    edit_ = makeEdit(options_, row_);
    edit_->setFont(styleFont(t, t.textTheme.bodyLarge));
    edit_->setMinimumHeight(48);
    row->addWidget(edit_, 1);
    clear_ = makeClear(row_, t.scheme.onSurfaceVariant);
    row->addWidget(clear_);
    if (options_.suffix) {
        options_.suffix->setParent(row_);
        row->addWidget(options_.suffix);
    }
    error_ = makeError(body_);
    // Clear of the row's bottom line, which the field draws over its last pixel row.
    error_->setContentsMargins(PageLayout::inset(Gap::none, Gap::hair, Gap::none, Gap::snug));

    edit_->installEventFilter(this);
    connect(edit_, &QLineEdit::textEdited, this, [this](const QString& text) {
        refreshClassic();
        if (options_.onChanged)
            options_.onChanged(text);
    });
    connect(edit_, &QLineEdit::textChanged, this, [this] { refreshClassic(); });
    connect(clear_, &QToolButton::clicked, this, &UiStyleAuthTextField::clear);
    // A new grid is empty, so this call places the widgets even if stacked_ already has the right
    // value.
    placeClassic();
    refreshClassic();
}

void UiStyleAuthTextField::placeClassic()
{
    // There is no grid in the modern style, and resizeEvent comes here in both.
    if (!grid_)
        return;
    const bool stacked = classicStacked(width(), textScale_);
    // Skips the work when the arrangement is unchanged, since this runs on every resize. The count
    // check lets a freshly built grid through.
    if (stacked == stacked_ && grid_->count() > 0)
        return;
    stacked_ = stacked;
    // Takes the widgets out of the grid without deleting them; they remain children of the body
    // and are added again below.
    grid_->removeWidget(caption_);
    grid_->removeWidget(row_);
    grid_->removeWidget(error_);
    // Column settings outlive the removed widgets, so the stretch from the side-by-side
    // arrangement has to be reset.
    grid_->setColumnMinimumWidth(0, 0);
    grid_->setColumnStretch(0, 0);
    grid_->setColumnStretch(1, 0);
    if (stacked_) {
        // Lifts the fixed width of 112 that the side-by-side arrangement sets, which would
        // otherwise hold the stacked caption to that width.
        caption_->setMinimumWidth(0);
        caption_->setMaximumWidth(QWIDGETSIZE_MAX);
        caption_->setContentsMargins(PageLayout::inset(Gap::none, Gap::card, Gap::none, Gap::none));
        grid_->addWidget(caption_, 0, 0, 1, 2);
        grid_->addWidget(row_, 1, 0, 1, 2);
        grid_->addWidget(error_, 2, 0, 1, 2);
    } else {
        caption_->setContentsMargins(0, 0, 0, 0);
        caption_->setFixedWidth(112);
        grid_->addWidget(caption_, 0, 0, Qt::AlignVCenter);
        grid_->addWidget(row_, 0, 1);
        // The error goes in the second column, so it lines up with the input and not with the
        // caption.
        grid_->addWidget(error_, 1, 1);
        grid_->setColumnStretch(1, 1);
    }
}

// The classic counterpart of AuthTextField::refresh, run on text, focus, error and theme changes.
// It reads widgets that exist only in the classic body, hence the guard.
void UiStyleAuthTextField::refreshClassic()
{
    if (!classic_)
        return;
    const AppTheme& t = AppTheme::of(this);
    // The classic field shows its clear button whenever it holds text, focused or not.
    clear_->setVisible(!edit_->text().isEmpty());
    setErrorLabel(error_, options_.errorText, t);
    const bool focused = edit_->hasFocus();
    const bool inError = options_.errorText.has_value();
    // One value covers error and focus together: an error on a focused line gives "errorFocus",
    // and the same line without focus gives "error".
    const QString underline = inError ? (focused ? u"errorFocus"_s : u"error"_s) : (focused ? u"focus"_s : u"plain"_s);
    if (edit_->property("tessaroUnderline").toString() != underline) {
        edit_->setProperty("tessaroUnderline", underline);
        edit_->style()->unpolish(edit_);
        edit_->style()->polish(edit_);
    }
    caption_->setText(captionHtml(options_.label, options_.required, t.scheme.error));
    update();
}

QString UiStyleAuthTextField::text() const
{
    return edit_->text();
}

void UiStyleAuthTextField::setText(const QString& text)
{
    edit_->setText(text);
}

void UiStyleAuthTextField::setErrorText(const std::optional<QString>& text)
{
    // Stored here as well as in the inner field, because the inner field has its own copy of the
    // options and is lost on a rebuild.
    options_.errorText = text;
    if (modern_)
        modern_->setErrorText(text);
    else
        refreshClassic();
}

void UiStyleAuthTextField::setObscured(bool obscured)
{
    // Kept in the outer options too, so that a body built later starts with the right echo mode
    // and hints.
    options_.obscured = obscured;
    if (modern_) {
        modern_->setObscured(obscured);
        return;
    }
    edit_->setEchoMode(obscured ? QLineEdit::Password : QLineEdit::Normal);
    edit_->setInputMethodHints(hintsFor(options_.keyboard, obscured));
}

void UiStyleAuthTextField::focusField()
{
    edit_->setFocus(Qt::OtherFocusReason);
}

bool UiStyleAuthTextField::showsClear() const
{
    // The modern field also requires focus; the classic one goes by its text alone.
    return modern_ ? modern_->showsClear() : !edit_->text().isEmpty();
}

void UiStyleAuthTextField::clear()
{
    if (modern_) {
        modern_->clear();
        return;
    }
    // QLineEdit::clear does not emit textEdited, so onChanged is called here by hand. In the
    // modern style the inner field has already done this.
    edit_->clear();
    if (options_.onChanged)
        options_.onChanged(edit_->text());
}

void UiStyleAuthTextField::setTextScale(double scale)
{
    textScale_ = scale;
    // The stored flag is set to the opposite of what placeClassic will compute, which defeats its
    // early return. At width 400 and scale 1.5 the result is stacked, so the flag is first set to
    // false.
    stacked_ = !classicStacked(width(), scale); // force a re-place
    placeClassic();
}

void UiStyleAuthTextField::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeClassic();
}

bool UiStyleAuthTextField::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edit_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        refreshClassic();
    return QWidget::eventFilter(watched, event);
}

void UiStyleAuthTextField::paintEvent(QPaintEvent* event)
{
    // The modern body paints itself; the surface and bottom line below belong to the classic
    // style.
    if (!classic_)
        return QWidget::paintEvent(event);
    const AppTheme& t = AppTheme::of(this);
    QPainter p(this);
    p.fillRect(rect(), t.scheme.surface);
    p.fillRect(QRect(0, height() - 1, width(), 1), t.scheme.outlineVariant);
}

// ---- ClassicAuthButton -----------------------------------------------------------------------

ClassicAuthButton::ClassicAuthButton(const QString& label, std::function<void()> onPressed, bool highlighted,
                                     QWidget* parent)
    : ThemeFollower(label, parent), highlighted_(highlighted)
{
    setObjectName(u"ClassicAuthButton"_s);
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(50);
    // The callback is looked up at the moment of the click, so setOnPressed can replace it without
    // reconnecting.
    connect(this, &QPushButton::clicked, this, [this] {
        if (onPressed_)
            onPressed_();
    });
    // Goes through the setter so that an empty callback also starts the button disabled.
    setOnPressed(std::move(onPressed));
}

void ClassicAuthButton::applyTheme()
{
    update();
}

void ClassicAuthButton::setHighlighted(bool highlighted)
{
    highlighted_ = highlighted;
    update();
}

void ClassicAuthButton::setOnPressed(std::function<void()> onPressed)
{
    onPressed_ = std::move(onPressed);
    setEnabled(bool(onPressed_));
}

// The first pair has fixed colours and names an image, and its colour remains as the background if
// the image cannot be loaded. The other pairs come from the colour scheme and carry no image, so
// paintEvent fills them flat.
ClassicAuthButton::Look ClassicAuthButton::lookFor(const AppTheme& theme, bool highlighted)
{
    const ColorScheme& s = theme.scheme;
    if (!usesClassicThemeColors(theme)) {
        return highlighted ? Look{QColor::fromRgba(0xFF008DD8), Qt::black, u"蓝色按钮"_s}
                           : Look{QColor::fromRgba(0xFFFF8548), Qt::black, u"橙色按钮"_s};
    }
    if (isClassicDark(theme))
        return highlighted ? Look{s.secondaryContainer, s.onSecondaryContainer, std::nullopt}
                           : Look{s.primaryContainer, s.onPrimaryContainer, std::nullopt};
    return highlighted ? Look{s.secondary, s.onSecondary, std::nullopt} : Look{s.primary, s.onPrimary, std::nullopt};
}

QSize ClassicAuthButton::sizeHint() const
{
    const AppTheme& t = AppTheme::of(this);
    const QFontMetrics fm(styleFont(t, t.textTheme.titleMedium));
    // The additions match the text insets in paintEvent: 2 * 16 across and 2 * 14 down. A font
    // height of 24 gives 52, while 20 gives 48 and is raised to 50.
    return QSize(fm.horizontalAdvance(text()) + 32, std::max(50, fm.height() + 28));
}

QSize ClassicAuthButton::minimumSizeHint() const
{
    // A zero width lets a layout squeeze the button below its label's length; the label is then
    // wrapped when drawn.
    return QSize(0, sizeHint().height());
}

void ClassicAuthButton::paintEvent(QPaintEvent*)
{
    const AppTheme& t = AppTheme::of(this);
    const Look look = lookFor(t, highlighted_);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 6, 6);
    QColor bg = look.background;
    // A flat look is faded through its background when disabled. A look with an image keeps the
    // background solid here and is dimmed in the image step.
    if (!isEnabled() && !look.image)
        bg.setAlphaF(bg.alphaF() * 0.38);
    p.fillPath(shape, bg);
    if (look.image) {
        const QPixmap image(AppImages::resource(AppImages::path(*look.image)));
        if (!image.isNull()) {
            // Saved and restored so that the clip and the opacity do not carry over to the
            // overlay, focus ring and label drawn later.
            p.save();
            p.setClipPath(shape);
            p.setOpacity(imageOpacity(isEnabled()));
            p.drawPixmap(rect(), image);
            p.restore();
        } else if (!isEnabled()) {
            // With no image to fade, a white veil of alpha 110 out of 255, about 43 percent, marks
            // the disabled state.
            p.fillPath(shape, QColor(255, 255, 255, 110));
        }
    }
    if (isDown() || underMouse()) {
        QColor overlay = look.label;
        // The tint uses the label colour, so it contrasts with the background in any look. Pressed
        // takes precedence over hover.
        overlay.setAlphaF(isDown() ? 0.12 : 0.06);
        p.fillPath(shape, overlay);
    }
    if (hasFocus()) {
        p.setPen(QPen(t.scheme.primary, 2));
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6, 6);
    }
    QColor fg = look.label;
    if (!isEnabled())
        fg.setAlphaF(0.6);
    p.setPen(fg);
    p.setFont(styleFont(t, t.textTheme.titleMedium));
    p.drawText(rect().adjusted(16, 14, -16, -14), Qt::AlignCenter | Qt::TextWordWrap, text());
}

// ---- VerifyCodeRow helpers --------------------------------------------------------------------

namespace {

// The least size a layout would give the widget: an explicit minimum wins over the hint.
QSize leastSizeOf(const QWidget* w)
{
    const QSize hint = w->minimumSizeHint();
    return QSize(w->minimumWidth() > 0 ? w->minimumWidth() : hint.width(),
                 w->minimumHeight() > 0 ? w->minimumHeight() : hint.height());
}

// A child asked for a new layout: its new need is known once its own layout has taken the
// request, so the holder places it in a later turn.
template <typename Holder> void placeAfterLayout(Holder* holder, void (Holder::*place)())
{
    holder->updateGeometry();
    // The holder may be destroyed before the queued call runs, so the call goes through a pointer
    // that becomes null with it.
    QPointer<Holder> self = holder;
    QMetaObject::invokeMethod(
        holder,
        [self, place] {
            if (self)
                (self.data()->*place)();
        },
        Qt::QueuedConnection);
}

} // namespace

// ---- VerifyCodeRow ---------------------------------------------------------------------------
// Placed by hand rather than by a layout, so the height a parent asks for matches the arrangement
// the width will get.

VerifyCodeRow::VerifyCodeRow(QWidget* field, QWidget* button, int rowWidth, QWidget* parent)
    : QWidget(parent), field_(field), button_(button), rowWidth_(rowWidth)
{
    setObjectName(u"VerifyCodeRow"_s);
    // Both widgets become children of the row, which then owns them.
    field_->setParent(this);
    button_->setParent(this);
    // The field is placed by hand: when it grows (its message), the row must ask for more.
    field_->installEventFilter(this);
    const bool classic = isClassicUi(AppTheme::of(this));
    margins_ = classic ? PageLayout::inset(Gap::none, Gap::none, Gap::section, Gap::item) : QMargins();
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // A first estimate from the width alone; place corrects it once the needs of field and button
    // are measured.
    sideBySide_ = sideBySide(width(), rowWidth_, textScale_);
}

void VerifyCodeRow::setTextScale(double scale)
{
    textScale_ = scale;
    place();
    updateGeometry();
}

// A negative heightForWidth means the field has no such relation, and its size hint is used
// instead. The result never falls below the field's least height.
int VerifyCodeRow::fieldHeight(int w) const
{
    const int h = field_->hasHeightForWidth() ? field_->heightForWidth(w) : -1;
    return std::max(h >= 0 ? h : field_->sizeHint().height(), leastSizeOf(field_).height());
}

bool VerifyCodeRow::besideAt(int width) const
{
    if (!sideBySide(width, rowWidth_, textScale_))
        return false;
    // Beside the button only while the field keeps the width it needs.
    const int inner = std::max(0, width - margins_.left() - margins_.right());
    // With no margins, a width of 400 and a button of 120 leave 400 - 120 - 8 = 272, enough for a
    // field that needs 200. A button of 200 leaves 192, so the row stacks even though it is wide
    // enough by rowWidth_.
    return inner - button_->sizeHint().width() - kGap >= leastSizeOf(field_).width();
}

// Must use the same choice and the same widths as place, or the row would get a height that does
// not fit its arrangement. With a field of 56, a button of 48 and no margins it is 56 side by side
// and 56 + 8 + 48 = 112 stacked.
int VerifyCodeRow::heightForWidth(int width) const
{
    const int inner = std::max(0, width - margins_.left() - margins_.right());
    const QSize b = button_->sizeHint();
    if (besideAt(width))
        return std::max(fieldHeight(std::max(0, inner - b.width() - kGap)), b.height()) + margins_.top()
            + margins_.bottom();
    return fieldHeight(inner) + kGap + b.height() + margins_.top() + margins_.bottom();
}

QSize VerifyCodeRow::sizeHint() const
{
    const QSize f = field_->sizeHint(), b = button_->sizeHint();
    const int w = f.width() + kGap + b.width() + margins_.left() + margins_.right();
    // The hinted width may itself be below rowWidth_, in which case this is the stacked height.
    return QSize(w, heightForWidth(w));
}

QSize VerifyCodeRow::minimumSizeHint() const
{
    const int least = std::max(button_->sizeHint().width(), leastSizeOf(field_).width());
    // One less than rowWidth_ fails the side-by-side test, so the minimum height is that of the
    // stacked arrangement.
    return QSize(least + margins_.left() + margins_.right(), heightForWidth(rowWidth_ - 1));
}

bool VerifyCodeRow::eventFilter(QObject* watched, QEvent* event)
{
    // Reacts to the field asking for a new layout, for example when its error text appears.
    // Placement waits until the field's own layout has caught up.
    if (watched == field_ && event->type() == QEvent::LayoutRequest)
        placeAfterLayout(this, &VerifyCodeRow::place);
    return QWidget::eventFilter(watched, event);
}

void VerifyCodeRow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

void VerifyCodeRow::paintEvent(QPaintEvent* event)
{
    // In the classic style the row continues the field's surface under the button.
    const AppTheme& t = AppTheme::of(this);
    if (isClassicUi(t)) {
        QPainter p(this);
        p.fillRect(rect(), t.scheme.surface);
        p.fillRect(QRect(0, height() - 1, width(), 1), t.scheme.outlineVariant);
    }
    QWidget::paintEvent(event);
}

void VerifyCodeRow::place()
{
    // Decided from the actual width on each call, so a grown button or field can change the
    // arrangement without a resize.
    const bool side = besideAt(width());
    if (side != sideBySide_) {
        sideBySide_ = side;
        updateGeometry();
    }
    const QRect inner = rect().marginsRemoved(margins_);
    const QSize b = button_->sizeHint();
    if (side) {
        const int fw = std::max(0, inner.width() - b.width() - kGap);
        const int fh = fieldHeight(fw);
        field_->setGeometry(inner.x(), inner.y(), fw, fh);
        // The button sits level with the input line, below the caption.
        const int by = isClassicUi(AppTheme::of(this)) ? inner.y() + (inner.height() - b.height()) / 2
                                                       : inner.y() + std::max(0, fh - b.height() - (fh > 80 ? 16 : 0));
        // In the modern style the button's bottom meets the field's: heights of 52 and 48 give an
        // offset of 4. Above 80 it is raised by 16, so 90 gives 26. The + 1 is there because
        // QRect::right is x + width - 1.
        button_->setGeometry(inner.right() - b.width() + 1, by, b.width(), b.height());
    } else {
        const int fh = fieldHeight(inner.width());
        field_->setGeometry(inner.x(), inner.y(), inner.width(), fh);
        button_->setGeometry(inner.right() - b.width() + 1, inner.y() + fh + kGap, b.width(), b.height());
    }
    // Asks the parent for another pass when the given height is not what this arrangement needs.
    // Once the two agree no further request is made.
    if (heightForWidth(width()) != height())
        updateGeometry();
}
