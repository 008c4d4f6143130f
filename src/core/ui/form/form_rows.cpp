/*
 * Builds form rows and sections as Qt widgets that restyle themselves in place when the theme
 * changes. Rows pair a label with a control, value, switch, radio or text area, and FormSection
 * stacks rows on a painted panel. A theme change arrives in event(), which calls applyTheme() to
 * set fonts, colours and texts; label and select rows then run relayout(), which measures those
 * texts and also runs on a resize. Fonts therefore have to be applied before anything is measured.
 * A tap or activation key ends in the callback held in the options; a row without one stays
 * passive.
 */
#include "core/ui/form/form_rows.h"

#include "core/l10n/l10n.h"
#include "core/ui/a11y/a11y.h"
#include "core/ui/a11y/activation_keys.h"
#include "core/ui/controls/switches.h"
#include "core/ui/text/shown_text.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/color_ops.h"
#include "core/ui/theme/theme_manager.h"
#include "core/ui/theme/ui_glyphs.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QRadioButton>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {
bool classicFor(const QWidget* w)
{
    return isClassicUi(AppTheme::of(w));
}

// The row label: the label style, and " *" in the error colour when required.
QString labelHtml(const QString& label, bool required, const AppTheme& t)
{
    // The label is shown as rich text, so it is escaped first: a label such as "A<B" would
    // otherwise be read as markup.
    QString html = label.toHtmlEscaped();
    if (required)
        html += u"<span style=\"color:%1\"> *</span>"_s.arg(t.scheme.error.name(QColor::HexArgb));
    return html;
}

// Maps the older fixed label style onto the theme, so label rows and text-area rows share one
// look.
TextStyle labelStyle(const AppTheme& t)
{
    return FormTextStyles::resolve(FormTextStyles::label(), t);
}

// A theme may leave its divider colour unset (an invalid QColor); the scheme's outline variant
// then stands in.
QColor dividerColor(const AppTheme& t)
{
    return t.components.dividerColor.isValid() ? t.components.dividerColor : t.scheme.outlineVariant;
}

// A one-pixel rule inset on both sides, in the theme's divider colour at each paint.
class DividerLine : public QFrame
{
public:
    DividerLine(int indent, QWidget* parent) : QFrame(parent), indent_(indent) { setFixedHeight(1); }
    void setIndent(int indent)
    {
        indent_ = indent;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // The inset applies to both ends: at 300 wide with an indent of 16, the rule is 268 pixels
        // long.
        p.fillRect(rect().adjusted(indent_, 0, -indent_, 0), dividerColor(AppTheme::of(this)));
    }

private:
    int indent_;
};

// The rows' panel: the surface (classic) or a card with the theme's radius and outline,
// painted from the theme at each paint.
class SectionPanel : public QFrame
{
public:
    using QFrame::QFrame;

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppTheme& t = AppTheme::of(this);
        QPainter p(this);
        if (isClassicUi(t)) {
            p.fillRect(rect(), t.scheme.surface);
            return;
        }
        const ComponentLooks& c = t.components;
        const QColor card = c.cardColor.isValid() ? c.cardColor : t.scheme.surfaceContainerLow;
        // An outline that is present is at least one pixel wide, even if the theme gives a thinner
        // one; 0 means no outline and leads to Qt::NoPen below.
        const double line = c.cardOutline.none ? 0 : std::max(1.0, c.cardOutline.width);
        // A pen is centred on the path it strokes, so the rectangle shrinks by half the line width
        // on each side. A 1-pixel outline gives an inset of 0.5 and stays inside the widget
        // instead of being clipped at its edge.
        const QRectF r = QRectF(rect()).adjusted(line / 2, line / 2, -line / 2, -line / 2);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(line > 0 ? QPen(c.cardOutline.color, line) : QPen(Qt::NoPen));
        p.setBrush(card);
        p.drawRoundedRect(r, c.cardRadius, c.cardRadius);
    }
};

} // namespace

FormArrow::FormArrow(QWidget* parent) : QLabel(parent)
{
    setObjectName(u"FormArrow"_s);
    setContentsMargins(8, 0, 0, 0);
    // The chevron is decoration, so it is given no name to be read out.
    setAccessibleName(QString());
    applyTheme();
}

void FormArrow::applyTheme()
{
    // The colour is baked into the pixmap, so a theme change has to make a new one; a repaint
    // alone would keep the old colour.
    setPixmap(UiGlyphs::pixmap(Glyph::chevronRight, AppTheme::of(this).scheme.onSurfaceVariant, 18));
}

FormRow::FormRow(QWidget* child, Options options, QWidget* parent) : QWidget(parent), options_(std::move(options))
{
    build();
    setChild(child);
    applyTheme();
}

// For derived rows, which create their own content after this constructor. It leaves the child
// unset and the theme unapplied: they call setChild() and applyTheme() once their members exist.
FormRow::FormRow(Options options, QWidget* parent) : QWidget(parent), options_(std::move(options))
{
    build();
}

void FormRow::build()
{
    setObjectName(u"FormRow"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    holder_ = new QWidget(this);
    holder_->setObjectName(u"formRowContent"_s);
    holderLayout_ = new QHBoxLayout(holder_);
    holderLayout_->setContentsMargins(options_.padding);
    column->addWidget(holder_);
    divider_ = new DividerLine(0, this);
    divider_->setObjectName(u"formRowDivider"_s);
    column->addWidget(divider_);
    if (options_.onTap) {
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        // The lambda reads options_.onTap when the press comes, not now, so it follows a handler
        // that is replaced later.
        A11y::setPress(this, [this] { options_.onTap ? options_.onTap() : void(); });
    }
    setAttribute(Qt::WA_Hover, bool(options_.onTap));
}

// Reparents the child into the padded holder, where it takes the full width and is centred
// vertically. It does not take out an earlier child, so the rows here call it once. Null is
// accepted and leaves the holder empty.
void FormRow::setChild(QWidget* child)
{
    child_ = child;
    if (child) {
        child->setParent(holder_);
        holderLayout_->addWidget(child, 1, Qt::AlignVCenter);
    }
}

// Outside the classic style the height is only rounded up. In the classic style exactly 56 becomes
// 50, and other heights are raised to at least 48: 40 gives 48, 60.5 gives 61.
int FormRow::effectiveMinHeight(bool classic, double minHeight)
{
    if (!classic)
        return int(std::ceil(minHeight));
    if (minHeight == 56)
        return 50;
    return int(std::ceil(std::max(48.0, minHeight)));
}

// The row's own wish comes first. In the classic style it is then enough; otherwise a parent that
// draws the dividers itself suppresses this one, so that no double rule appears.
bool FormRow::showsDivider() const
{
    if (!options_.divider)
        return false;
    return classicFor(this) || !FormRowDividerScope::parentOwnsDividersOf(this);
}

void FormRow::setPadding(const QMargins& padding)
{
    options_.padding = padding;
    holderLayout_->setContentsMargins(padding);
}

void FormRow::setDividerWanted(bool on)
{
    options_.divider = on;
    applyTheme();
}

// Keeps everything that depends on being tappable in step with the handler: focus policy, hover
// tracking, cursor and accessibility press. An empty function makes the row passive again. It
// overwrites the focus policy and the press, so a row that wants its own must set them after this
// call.
void FormRow::setOnTap(std::function<void()> onTap)
{
    options_.onTap = std::move(onTap);
    setFocusPolicy(options_.onTap ? Qt::StrongFocus : Qt::NoFocus);
    setAttribute(Qt::WA_Hover, bool(options_.onTap));
    if (options_.onTap)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
    A11y::setPress(this, options_.onTap ? std::function<void()>([this] { options_.onTap(); }) : nullptr);
}

void FormRow::applyTheme()
{
    const AppTheme& t = AppTheme::of(this);
    const bool classic = isClassicUi(t);
    // The minimum goes on the holder, not on the row, so a visible divider adds its one pixel to
    // it: a 56 row is at least 57 high in all.
    holder_->setMinimumHeight(effectiveMinHeight(classic, options_.minHeight));
    const int indent = classic ? 10 : 16;
    if (auto* column = qobject_cast<QVBoxLayout*>(layout())) {
        column->setAlignment(divider_, Qt::Alignment());
        divider_->setContentsMargins(0, 0, 0, 0);
    }
    // The cast holds because build() creates divider_ as a DividerLine and nothing else here
    // assigns it.
    static_cast<DividerLine*>(divider_)->setIndent(indent);
    divider_->setVisible(showsDivider());
    update();
}

void FormRow::paintEvent(QPaintEvent*)
{
    const AppTheme& t = AppTheme::of(this);
    QColor bg = options_.color;
    // A fully transparent row colour means "none given": the classic style fills it with the
    // surface, the other style lets the panel show through.
    if (isClassicUi(t) && bg.alpha() == 0)
        bg = t.scheme.surface;
    QPainter p(this);
    if (bg.alpha())
        p.fillRect(rect(), bg);
    // Hover and focus are separate overlays painted over the background in this order, so a row
    // that has both shows both.
    if (options_.onTap && underMouse())
        p.fillRect(rect(), t.hoverColor.isValid() ? t.hoverColor : AppTokens::hoverOverlay(t.scheme));
    if (options_.onTap && hasFocus())
        p.fillRect(rect(), AppTokens::focusOverlay(t.scheme));
}

void FormRow::mouseReleaseEvent(QMouseEvent* event)
{
    // The tap fires on release and only inside the row, so dragging off before letting go cancels
    // it. Other buttons go on to the base class.
    if (options_.onTap && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        options_.onTap();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void FormRow::keyPressEvent(QKeyEvent* event)
{
    if (options_.onTap && isActivationKey(event)) {
        options_.onTap();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool FormRow::event(QEvent* event)
{
    if (isThemeChange(event))
        applyTheme();
    switch (event->type()) {
    // Whether the divider shows can depend on the parent, which is often not set yet when the row
    // is constructed. It is decided again when the row is moved to another parent and when it is
    // shown.
    case QEvent::ParentChange:
    case QEvent::Show:
        divider_->setVisible(showsDivider());
        break;
    // These events arrive because of WA_Hover, which is set only for a row with a tap handler. The
    // overlay is drawn in paintEvent(), so a repaint is all they need.
    case QEvent::HoverEnter:
    case QEvent::HoverLeave:
        update();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

// Chooses between label beside control and label above control, from widths alone, without
// touching a widget. Outside the classic style the label column is a third of what the 16 gap
// leaves: W = 448 gives (448 - 16) / 3 = 144. In the classic style it is labelWidth less 32,
// within limits: labelWidth 100 at W = 400 gives 68.
FormLabelRow::Layout FormLabelRow::layoutFor(bool classic, double W, double labelWidth, double labelTextWidth,
                                             double textScale)
{
    Layout out;
    if (!classic)
        out.labelColumn = (W - 16) / 3;
    else if (W >= 240)
        out.labelColumn = std::clamp(labelWidth - 32, 64.0, 0.45 * W);
    const double minWidth = classic ? 240 : 400;
    const double minControl = classic ? 100 : 160;
    // Any one reason stacks the row: text enlarged to 1.5 or more, a narrow row, a label that
    // would not fit its column on one line, or too little left for the control. At W = 448 a label
    // 150 wide exceeds the column of 144 and stacks, though the row itself is wide enough.
    out.stacked =
        textScale >= 1.5 || W < minWidth || labelTextWidth > out.labelColumn || W - 16 - out.labelColumn < minControl;
    return out;
}

FormLabelRow::FormLabelRow(const QString& label, QWidget* control, Options options, QWidget* parent)
    : FormRow(FormRow::Options{options.onTap, options.minHeight, true, {}, Qt::transparent}, parent),
      label_text_(label), options_(std::move(options)), control_(control)
{
    setObjectName(u"FormLabelRow"_s);
    auto* content = new QWidget;
    content->setObjectName(u"formLabelRowBody"_s);
    box_ = new QBoxLayout(QBoxLayout::LeftToRight, content);
    box_->setContentsMargins(0, 0, 0, 0);
    label_ = new QLabel(content);
    label_->setObjectName(u"formRowLabel"_s);
    label_->setTextFormat(Qt::RichText);
    label_->setWordWrap(true);
    controlBox_ = new QWidget(content);
    controlBox_->setObjectName(u"formRowControl"_s);
    // The scope sits on the box around the control, so a field placed inside can find the label
    // and required flag by looking up its parents.
    FormFieldLabelScope::set(controlBox_, label, options_.required);
    auto* controlRow = new QHBoxLayout(controlBox_);
    controlRow->setContentsMargins(0, 0, 0, 0);
    controlRow->setSpacing(0);
    if (control)
        controlRow->addWidget(control, 1);
    if (options_.arrow)
        controlRow->addWidget(new FormArrow(controlBox_));
    box_->addWidget(label_);
    box_->addWidget(controlBox_);
    setChild(content);
    applyTheme();
}

void FormLabelRow::applyTheme()
{
    const AppTheme& t = AppTheme::of(this);
    // The padding differs by style and FormRow::applyTheme() does not touch it, so it is set here.
    setPadding(isClassicUi(t) ? QMargins(16, 2, 16, 2) : QMargins(16, 16, 16, 16));
    FormRow::applyTheme();
    // Guards a call that comes before the constructor has made the label; the code after it uses
    // the label.
    if (!label_)
        return;
    UiText::apply(label_, t, labelStyle(t));
    label_->setText(labelHtml(label_text_, options_.required, t));
    relayout();
}

void FormLabelRow::resizeEvent(QResizeEvent* event)
{
    FormRow::resizeEvent(event);
    relayout();
}

void FormLabelRow::relayout()
{
    const bool classic = classicFor(this);
    // The label itself holds HTML, so the width is measured on the same text in plain form, with
    // the " *" that a required row shows.
    const QString oneLine = options_.required ? label_text_ + u" *"_s : label_text_;
    const double textWidth = label_->fontMetrics().horizontalAdvance(oneLine);
    const Layout l = layoutFor(classic, width(), options_.labelWidth, textWidth, UiText::scale());
    stacked_ = l.stacked;
    if (l.stacked) {
        box_->setDirection(QBoxLayout::TopToBottom);
        box_->setSpacing(8);
        // A classic side-by-side layout fixes the label's width, which sets both its minimum and
        // its maximum. Both have to be released here, or a row that goes from wide to narrow would
        // keep the narrow label column.
        label_->setMinimumWidth(0);
        label_->setMaximumWidth(QWIDGETSIZE_MAX);
        label_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        box_->setStretch(0, 0);
        box_->setStretch(1, 0);
    } else {
        box_->setDirection(QBoxLayout::LeftToRight);
        box_->setSpacing(16);
        if (classic) {
            label_->setFixedWidth(int(l.labelColumn));
            box_->setStretch(0, 0);
            box_->setStretch(1, 1);
        } else {
            // One share for the label, two for the control.
            label_->setMinimumWidth(0);
            label_->setMaximumWidth(QWIDGETSIZE_MAX);
            // Ignored makes the layout disregard the size hints, so the 1:2 stretch alone decides
            // the widths. With Preferred, a long label or a wide control would pull the split out
            // of line between rows.
            label_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            controlBox_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            box_->setStretch(0, 1);
            box_->setStretch(1, 2);
        }
    }
    // Undoes the Ignored policy that the 1:2 split may have left on the control, so that its size
    // hint counts again.
    if (l.stacked || classic)
        controlBox_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

// Turns the row's options into those of a single-line field with a clear button. It copies them,
// because the constructor still reads the same options afterwards, and the field gets its parent
// later from the layout it is put in.
AppTextField* FormInputRow::makeField(const Options& o)
{
    AppTextFieldOptions f;
    f.hint = o.hint;
    f.errorText = o.errorText;
    f.prefixText = o.prefixText;
    f.keyboardType = o.keyboardType;
    f.enabled = o.enabled;
    f.obscureText = o.obscureText;
    f.inputFormat = o.inputFormat;
    f.onChanged = o.onChanged;
    f.textAlign = o.textAlign;
    f.style = o.style;
    f.hintStyle = FormTextStyles::body();
    f.maxLines = 1;
    f.clearButton = true;
    f.selectAllOnFocus = o.selectAllOnFocus;
    f.numberRule = o.numberRule;
    return new AppTextField(f);
}

// Without a trailing widget the field itself is the control. With one, both go into a new box in
// which the field takes the spare width and the trailing widget keeps its own.
QWidget* FormInputRow::withTrailing(AppTextField* field, QWidget* trailing)
{
    if (!trailing)
        return field;
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(field, 1);
    row->addWidget(trailing);
    return box;
}

// Delegates so that the field exists before the base constructor runs: the base needs it as its
// control, and field_, set only after the base, needs the same pointer.
FormInputRow::FormInputRow(const QString& label, Options options, QWidget* parent)
    : FormInputRow(label, options, makeField(options), parent)
{}

FormInputRow::FormInputRow(const QString& label, const Options& options, AppTextField* field, QWidget* parent)
    : FormLabelRow(label, withTrailing(field, options.trailing),
                   FormLabelRow::Options{options.required, {}, false, 100, 56}, parent),
      field_(field)
{
    setObjectName(u"FormInputRow"_s);
    // The field was created before it stood inside the row, so it could not see the row's label
    // then. It reads label and required flag again now that its parents are in place.
    field_->refreshAccessibility();
}

// Decides whether the value fits beside the label. With W = 400, a value 180 wide and an arrow,
// 180 + 32 = 212 is within 0.55 * 400 = 220; a label of 120 then needs 120 + 16 + 212 = 348,
// within 368, so it is inline. A label of 150 needs 378 and stacks.
bool FormSelectRow::fitsInline(double textScale, double shownTextWidth, bool arrow, double labelWidth, double W)
{
    const double arrowWidth = arrow ? 32 : 0;
    return textScale < 1.5 && shownTextWidth + arrowWidth <= 0.55 * W
        && labelWidth + 16 + shownTextWidth + arrowWidth <= W - 32;
}

FormSelectRow::FormSelectRow(const QString& label, const QString& value, Options options, QWidget* parent)
    : QWidget(parent), labelText_(label), value_(value), options_(std::move(options))
{
    setObjectName(u"FormSelectRow"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(16, 8, 16, 8);
    row->setSpacing(0);
    // This row must stay the first item of the column: relayout() fetches it by index 0 and casts
    // it to QHBoxLayout.
    column->addLayout(row);
    error_ = new QLabel(this);
    error_->setObjectName(u"formRowError"_s);
    error_->setWordWrap(true);
    error_->setContentsMargins(16, 0, 16, 8);
    error_->hide();
    column->addWidget(error_);
    box_ = new QBoxLayout(QBoxLayout::LeftToRight);
    box_->setSpacing(12);
    label_ = new QLabel(this);
    label_->setObjectName(u"formRowLabel"_s);
    label_->setTextFormat(Qt::RichText);
    label_->setWordWrap(true);
    valueLabel_ = new ElidedLabel(QString(), std::max(1, options_.valueMaxLines), this);
    valueLabel_->setObjectName(u"formRowValue"_s);
    box_->addWidget(label_, 0);
    box_->addWidget(valueLabel_, 1);
    if (options_.leading) {
        options_.leading->setParent(this);
        // Presses on the leading widget pass through to the row, which handles the tap for its
        // whole area.
        options_.leading->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(options_.leading, 0, Qt::AlignVCenter);
        row->addSpacing(12);
    }
    row->addLayout(box_, 1);
    if (options_.arrow) {
        arrow_ = new FormArrow(this);
        row->addWidget(arrow_);
    }
    setMinimumHeight(48);
    if (options_.onTap) {
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        A11y::setPress(this, [this] { options_.onTap(); });
    }
    // The rich-text label would take the press for its links and the row would never hear the tap.
    for (QWidget* part : {static_cast<QWidget*>(label_), static_cast<QWidget*>(valueLabel_),
                          static_cast<QWidget*>(arrow_), static_cast<QWidget*>(error_)})
        if (part)
            part->setAttribute(Qt::WA_TransparentForMouseEvents);
    applyTheme();
}

void FormSelectRow::setValue(const QString& value)
{
    value_ = value;
    // A full pass is needed, not just a new text: going between empty and filled can change the
    // style, and the accessible description and the layout depend on the value too.
    applyTheme();
}

void FormSelectRow::setErrorText(const QString& text)
{
    errorText_ = text;
    applyTheme();
}

void FormSelectRow::applyTheme()
{
    const AppTheme& t = AppTheme::of(this);
    UiText::apply(error_, t, t.textTheme.bodySmall, t.scheme.error);
    error_->setText(errorText_);
    // The error line takes room only while there is an error.
    error_->setVisible(!errorText_.isEmpty());
    TextStyle labelStyle = t.textTheme.bodyLarge;
    UiText::apply(label_, t, labelStyle, t.scheme.onSurface);
    label_->setText(labelHtml(labelText_, options_.required, t));
    TextStyle shown;
    if (showsPlaceholder()) {
        shown = t.textTheme.bodyLarge;
        shown.color = t.scheme.onSurfaceVariant;
    } else {
        shown = FormTextStyles::resolve(options_.valueStyle, t);
        if (!shown.color.isValid())
            shown.color = t.scheme.onSurface;
    }
    valueColor_ = shown.color;
    UiText::apply(valueLabel_, t, shown, shown.color);
    valueLabel_->setText(shownText());
    setAccessibleName(labelText_);
    // What is read out after the label: the error if there is one, in place of the value, then the
    // required note. Empty parts are removed before joining, so a required row with nothing to
    // show reads just the note, without a leading comma.
    QStringList description{errorText_.isEmpty() ? ShownText::plain(shownText()) : errorText_};
    if (options_.required)
        description << L10n::text(u"必填"_s, u"必填"_s, u"Required"_s);
    description.removeAll(QString());
    setAccessibleDescription(description.join(L10n::text(u"，"_s, u"，"_s, u", "_s)));
    relayout();
}

// Measures value and label as single lines in their current fonts and sets the direction to match.
// Inline, the value is aligned right; stacked, it goes below the label, aligned left.
void FormSelectRow::relayout()
{
    const double W = width();
    const double shownWidth = valueLabel_->fontMetrics().horizontalAdvance(shownText());
    const QString labelLine = options_.required ? labelText_ + u" *"_s : labelText_;
    const double labelWidth = label_->fontMetrics().horizontalAdvance(labelLine);
    inline_ = fitsInline(UiText::scale(), shownWidth, options_.arrow, labelWidth, W);
    auto* row = static_cast<QHBoxLayout*>(layout()->itemAt(0)->layout());
    if (inline_) {
        box_->setDirection(QBoxLayout::LeftToRight);
        box_->setSpacing(12);
        valueLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The same share of the width that fitsInline() tests against, so the label keeps the
        // rest. The stacked branch has to lift this limit again.
        valueLabel_->setMaximumWidth(int(0.55 * W));
        row->setContentsMargins(16, 8, 16, 8);
    } else {
        box_->setDirection(QBoxLayout::TopToBottom);
        box_->setSpacing(2);
        valueLabel_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        valueLabel_->setMaximumWidth(QWIDGETSIZE_MAX);
        row->setContentsMargins(16, 8, 16, 8);
    }
}

void FormSelectRow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void FormSelectRow::mouseReleaseEvent(QMouseEvent* event)
{
    if (options_.onTap && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        options_.onTap();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void FormSelectRow::keyPressEvent(QKeyEvent* event)
{
    if (options_.onTap && isActivationKey(event)) {
        options_.onTap();
        return;
    }
    QWidget::keyPressEvent(event);
}

void FormSelectRow::paintEvent(QPaintEvent*)
{
    if (!options_.onTap || (!hovered_ && !hasFocus()))
        return;
    const AppTheme& t = AppTheme::of(this);
    QPainter p(this);
    // One overlay only: focus wins over hover, unlike FormRow, which layers the two.
    p.fillRect(rect(), hasFocus() ? AppTokens::focusOverlay(t.scheme) : AppTokens::hoverOverlay(t.scheme));
}

void FormSelectRow::enterEvent(QEnterEvent* event)
{
    hovered_ = true;
    update();
    QWidget::enterEvent(event);
}

void FormSelectRow::leaveEvent(QEvent* event)
{
    hovered_ = false;
    update();
    QWidget::leaveEvent(event);
}

FormChoiceRow::FormChoiceRow(const QString& title, Options options, QWidget* parent)
    : QFrame(parent), options_(std::move(options))
{
    setObjectName(u"FormChoiceRow"_s);
    // A choice without a callback cannot be picked, so the whole card is disabled and keeps the
    // plain arrow cursor.
    const bool enabled = bool(options_.onPick);
    setEnabled(enabled);
    setCursor(enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 8, 16, 8);
    row->setSpacing(12);
    title_ = new QLabel(title, this);
    title_->setObjectName(u"formChoiceTitle"_s);
    title_->setWordWrap(true);
    title_->setMinimumHeight(40);
    title_->setAttribute(Qt::WA_TransparentForMouseEvents);
    radio_ = new QRadioButton(this);
    radio_->setObjectName(u"formChoiceRadio"_s);
    radio_->setChecked(options_.selected);
    radio_->setAccessibleName(title);
    // A row's radio never unchecks itself: clicking the chosen one again keeps it.
    radio_->setAutoExclusive(false);
    // Qt reads a radio that is not auto-exclusive as a check box; the cards of a list are one
    // choice, a single keyboard stop the arrows walk.
    A11y::setRole(radio_, QAccessible::RadioButton);
    connect(radio_, &QRadioButton::clicked, this, [this] {
        // By the time clicked arrives, the button has already flipped its mark. It is put back to
        // the state from the options, so the row only reports the pick and does not show a choice
        // its owner has not made.
        radio_->setChecked(options_.selected);
        pickLater();
    });
    row->addWidget(title_, 1);
    row->addWidget(radio_, 0, Qt::AlignVCenter);
    // The radio is the card's Tab stop: the card shows where the keyboard stands and Enter picks.
    radio_->installEventFilter(this);
    applyTheme();
}

// Watches the radio on behalf of the card. Focus changes repaint the card, since the focus ring is
// drawn around it and not around the radio. Enter picks and is consumed here, so it goes no
// further; Space is left to the radio, whose click leads to the same pickLater().
bool FormChoiceRow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == radio_) {
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
            update();
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                pickLater();
                return true;
            }
        }
    }
    return QFrame::eventFilter(watched, event);
}

void FormChoiceRow::applyTheme()
{
    const AppTheme& t = AppTheme::of(this);
    // Must match paintEvent(): only a selected card outside the classic style has the filled
    // background that this text colour is meant for.
    const bool filled = options_.selected && !isClassicUi(t);
    UiText::apply(title_, t, t.textTheme.titleMedium, filled ? t.scheme.onSecondaryContainer : t.scheme.onSurface);
    update();
}

// Runs the callback from the event loop, after the mouse or key handler has returned, so the
// callback may replace or delete this row. The lambda holds its own copy of the callback, and with
// this as context Qt drops the call if the row is destroyed first.
void FormChoiceRow::pickLater()
{
    if (!options_.onPick)
        return;
    QMetaObject::invokeMethod(
        this, [pick = options_.onPick] { pick(); }, Qt::QueuedConnection);
}

void FormChoiceRow::paintEvent(QPaintEvent*)
{
    // Read at paint time, so a theme change needs no rebuild.
    const AppTheme& t = AppTheme::of(this);
    const ColorScheme& s = t.scheme;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool classic = isClassicUi(t);
    QColor fill = classic ? s.surface : ColorOps::orElse(s.surfaceContainerLow, s.surface);
    QColor line = s.outlineVariant;
    double width = 1;
    // Selection looks different by style: a 2-pixel primary outline in the classic one, a filled
    // card with an unchanged outline in the other.
    if (options_.selected) {
        if (classic) {
            line = s.primary;
            width = 2;
        } else {
            fill = ColorOps::orElse(s.secondaryContainer, s.secondary);
        }
    }
    // Comes after the selection so that the keyboard ring replaces its outline; the fill still
    // tells whether the card is selected outside the classic style. A missing, invalid or fully
    // transparent ring colour falls back to primary, and the ring is at least 2 wide.
    if (radio_->hasFocus()) {
        const BorderSide& ring = t.components.buttonFocusRing;
        line = !ring.none && ring.color.isValid() && ring.color.alpha() > 0 ? ring.color : s.primary;
        width = std::max(2.0, ring.width);
    }
    const double r = classic ? 4 : t.components.cardRadius;
    p.setPen(QPen(line, width));
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(rect()).adjusted(width / 2, width / 2, -width / 2, -width / 2), r, r);
}

void FormChoiceRow::mousePressEvent(QMouseEvent* event)
{
    // Accepting the press makes this widget receive the matching release and keeps the press from
    // reaching the parent, which QWidget's default handling would pass it to.
    event->accept();
}

void FormChoiceRow::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        pickLater();
}

bool FormChoiceRow::event(QEvent* event)
{
    if (isThemeChange(event))
        applyTheme();
    return QFrame::event(event);
}

// A select row without a tap handler: it shows label and value with the same layout rules but
// takes neither focus nor taps.
FormTextRow::FormTextRow(const QString& label, const QString& value, TextStyle valueStyle, QWidget* parent)
    : FormSelectRow(label, value, Options{QString(), {}, false, false, valueStyle, 2}, parent)
{
    setObjectName(u"FormTextRow"_s);
}

FormSwitchRow::FormSwitchRow(const QString& label, bool value, std::function<void(bool)> onChanged, QWidget* parent)
    : FormRow(FormRow::Options{{}, 56, true, QMargins(16, 0, 16, 0), Qt::transparent}, parent)
{
    setObjectName(u"FormSwitchRow"_s);
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    label_ = new QLabel(label, content);
    label_->setObjectName(u"formRowLabel"_s);
    label_->setWordWrap(true);
    FormFieldLabelScope::set(content, label, false);
    // Read before onChanged is moved into the switch below; afterwards the function could no
    // longer be tested.
    const bool enabled = bool(onChanged);
    switch_ = new SevenSwitch(SevenSwitch::Options{value, std::move(onChanged), 60, 30, QString()}, content);
    switch_->setFixedSize(60, 48);
    row->addWidget(label_, 1);
    row->addWidget(switch_, 0, Qt::AlignRight | Qt::AlignVCenter);
    setChild(content);
    // The tap works on the whole row: it moves the focus to the switch and, outside the classic
    // style, toggles it as well. setOnTap() also makes the row focusable and gives it a press
    // action, so the two calls that undo this must stay after it.
    if (enabled)
        setOnTap([this] {
            switch_->setFocus(Qt::MouseFocusReason);
            if (!classicFor(this))
                switch_->toggle();
        });
    // The switch is the row's one stop, heard as a check box of the row's label with its state and
    // toggled by Space; the row as a stop of its own would be a second one of the same name.
    setFocusPolicy(Qt::NoFocus);
    A11y::setPress(this, nullptr);
    applyTheme();
}

void FormSwitchRow::applyTheme()
{
    const AppTheme& t = AppTheme::of(this);
    // The label is missing until the constructor has made it, and applyTheme() has to cope with
    // that.
    if (label_)
        UiText::apply(label_, t, t.textTheme.bodyLarge, t.scheme.onSurface);
    FormRow::applyTheme();
}

FormTextAreaRow::FormTextAreaRow(const QString& label, const QString& hint, int minLines, QWidget* parent)
    : FormRow(FormRow::Options{{}, 56, true, QMargins(16, 16, 16, 16), Qt::transparent}, parent)
{
    setObjectName(u"FormTextAreaRow"_s);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    label_ = new QLabel(label, content);
    label_->setObjectName(u"formRowLabel"_s);
    label_->setWordWrap(true);
    AppTextFieldOptions f;
    f.hint = hint;
    f.keyboardType = KeyboardType::multiline;
    // No upper limit on lines, so the field can grow with its text from minLines on.
    f.maxLines = std::nullopt;
    f.minLines = minLines;
    f.clearButton = false;
    // Given directly, because this row sets no FormFieldLabelScope from which the field could take
    // its name.
    f.semanticLabel = label;
    field_ = new AppTextField(f, content);
    column->addWidget(label_);
    column->addWidget(field_);
    setChild(content);
    applyTheme();
}

void FormTextAreaRow::applyTheme()
{
    const AppTheme& t = AppTheme::of(this);
    if (label_)
        UiText::apply(label_, t, labelStyle(t));
    FormRow::applyTheme();
}

GradientSectionHeader::GradientSectionHeader(const QString& title, QWidget* parent) : QLabel(title, parent)
{
    setObjectName(u"GradientSectionHeader"_s);
    setAccessibleName(title);
    A11y::heading(this);
    setWordWrap(true);
    applyTheme();
}

void GradientSectionHeader::applyTheme()
{
    const AppTheme& t = AppTheme::of(this);
    const bool classic = isClassicUi(t);
    UiText::apply(this, t, t.textTheme.titleSmall, classic ? t.scheme.onSurface : t.scheme.primary);
    setContentsMargins(classic ? QMargins(16, 10, 16, 10) : QMargins(16, 16, 16, 8));
    update();
}

// The gradient runs from left to right into the surface colour and goes down first; the base class
// then draws the text over it. The classic style paints no band of its own.
void GradientSectionHeader::paintEvent(QPaintEvent* event)
{
    const AppTheme& t = AppTheme::of(this);
    if (!isClassicUi(t)) {
        QPainter p(this);
        QLinearGradient g(rect().topLeft(), rect().topRight());
        g.setColorAt(0, t.scheme.primaryContainer.isValid() ? t.scheme.primaryContainer : t.scheme.primary);
        g.setColorAt(1, t.scheme.surface);
        p.fillRect(rect(), g);
    }
    QLabel::paintEvent(event);
}

FormSection::FormSection(QList<QWidget*> children, bool flushTop, QWidget* header, QWidget* parent)
    : QWidget(parent), rows_(std::move(children)), flushTop_(flushTop), header_(header)
{
    setObjectName(u"FormSection"_s);
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);
    build();
}

// The gap above the panel: none when a header stands there or the section is flush with the top,
// else 10 in the classic style and 12 otherwise.
int FormSection::topGap() const
{
    const bool classic = classicFor(this);
    if (classic)
        return header_ || flushTop_ ? 0 : 10;
    return flushTop_ || header_ ? 0 : 12;
}

// Lays out header, gap and panel afresh and moves the existing rows into a new panel. It serves
// both the constructor, where panel_ is still unset, and a change between the styles.
void FormSection::build()
{
    // Rebuilt on a style change: the rows stay, the panel around them is made anew.
    while (QLayoutItem* item = column_->takeAt(0))
        delete item;
    // Kept until the rows have moved: they are its children, and deleting it earlier would destroy
    // them with it.
    QWidget* oldPanel = panel_;
    if (header_) {
        header_->setParent(this);
        column_->addWidget(header_);
    }
    const AppTheme& t = AppTheme::of(this);
    const bool classic = isClassicUi(t);
    // Remembered so that event() can tell a change of style, which needs a rebuild, from a change
    // of colours.
    builtClassic_ = classic;
    panel_ = new SectionPanel(this);
    panel_->setObjectName(u"formSectionPanel"_s);
    // The panel declares that it draws no dividers for its rows, so each FormRow in it shows its
    // own if it wants one.
    FormRowDividerScope::set(panel_, false);
    auto* rows = new QVBoxLayout(panel_);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    for (QWidget* row : rows_) {
        row->setParent(panel_);
        rows->addWidget(row);
        // setParent() hides a widget, so the row has to be shown again after the move.
        row->show();
        // FormSelectRow and the FormTextRow derived from it have no divider of their own, so in
        // the classic style the section adds one below each. Rows based on FormRow bring theirs.
        const bool needsDivider = classic && (qobject_cast<FormSelectRow*>(row) != nullptr);
        if (needsDivider) {
            auto* divider = new DividerLine(10, panel_);
            divider->setObjectName(u"formSectionDivider"_s);
            rows->addWidget(divider);
        }
    }
    rows->addStretch(1); // a card taller than its rows keeps them at the top
    if (classic) {
        if (topGap() > 0)
            column_->addSpacing(topGap());
        column_->addWidget(panel_, 1);
    } else {
        auto* margins = new QVBoxLayout;
        margins->setContentsMargins(12, topGap(), 12, 12);
        margins->addWidget(panel_);
        // A section stretched beside a taller one grows its card, never its header.
        column_->addLayout(margins, 1);
    }
    // Deleted from the event loop rather than at once, since a rebuild runs while an event is
    // still being handled.
    if (oldPanel)
        oldPanel->deleteLater();
}

bool FormArrow::event(QEvent* event)
{
    if (isThemeChange(event))
        applyTheme();
    return QLabel::event(event);
}

bool FormSelectRow::event(QEvent* event)
{
    if (isThemeChange(event))
        applyTheme();
    return QWidget::event(event);
}

bool GradientSectionHeader::event(QEvent* event)
{
    if (isThemeChange(event))
        applyTheme();
    return QLabel::event(event);
}

bool FormSection::event(QEvent* event)
{
    // The panel paints from the theme in force, so only a change of style needs it made anew.
    // Moving the rows to the new panel polishes them again, which puts back the colours they had
    // when first polished: they are told of the theme once more, after the move.
    if (isThemeChange(event) && isClassicUi(AppTheme::of(this)) != builtClassic_) {
        build();
        // Guarded pointers, because handling the event in one widget may delete another that is
        // still in the list; those become null and are skipped. The list holds each row followed
        // by all its descendants.
        QList<QPointer<QWidget>> moved;
        for (QWidget* row : std::as_const(rows_)) {
            moved.append(row);
            for (QWidget* child : row->findChildren<QWidget*>())
                moved.append(child);
        }
        for (const QPointer<QWidget>& w : std::as_const(moved)) {
            if (w) {
                QEvent again(ThemeManager::themeChangeEventType());
                QCoreApplication::sendEvent(w, &again);
            }
        }
    }
    return QWidget::event(event);
}
