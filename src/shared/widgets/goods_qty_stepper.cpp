#include "shared/widgets/goods_qty_stepper.h"

#include "core/l10n/l10n.h"
#include "core/model/j.h"
#include "core/ui/a11y/a11y.h"
#include "core/ui/a11y/reduced_motion.h"
#include "core/ui/adaptive/window_class.h"
#include "core/ui/form/number_input.h"
#include "core/ui/theme/app_images.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/color_ops.h"
#include "core/ui/theme/shape_painter.h"
#include "core/ui/theme/theme_manager.h"
#include "core/ui/theme/theme_palette.h"
#include "core/ui/theme/themed_graphic.h"

#include <QAbstractButton>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPainter>
#include <QStyle>
#include <QToolTip>
#include <QVariantAnimation>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr int kButton = 48;
constexpr int kIcon = 20;
constexpr int kTravel = 96;

// A round icon button: the image tinted with the primary colour, on the secondary container in
// the modern style and bare in the classic one. Colours are read at paint time.
class StepButton : public QAbstractButton
{
public:
    explicit StepButton(QWidget* parent) : QAbstractButton(parent)
    {
        setFixedSize(kButton, kButton);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
    }
    void setImage(const QString& name)
    {
        if (property("imageName").toString() == name)
            return;
        setProperty("imageName", name);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppTheme& t = AppTheme::of(this);
        const ColorScheme& s = t.scheme;
        ShapePainter p(this);
        if (!isClassicUi(t)) {
            p.setBrush(ColorOps::orElse(s.secondaryContainer, s.surfaceContainerHigh));
            p.drawEllipse(QRectF(rect()));
        }
        if (isDown() || underMouse()) {
            p.setBrush(withAlpha(s.primary, isDown() ? 0.16 : 0.08));
            p.drawEllipse(QRectF(rect()));
        }
        if (hasFocus()) {
            p.setPen(QPen(s.primary, 2));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
        }
        const QString name = property("imageName").toString();
        const GraphicColors ink{s.primary, s.primary, Qt::transparent};
        const QPixmap pm = ThemedGraphics::render(AppImages::resource(AppImages::modernPath(name)), QSize(kIcon, kIcon),
                                                  ink, devicePixelRatioF());
        if (!pm.isNull())
            p.drawPixmap(QRectF((width() - kIcon) / 2.0, (height() - kIcon) / 2.0, kIcon, kIcon), pm,
                         QRectF(pm.rect()));
    }
};

} // namespace

double SpringCurve::transform(double t) const
{
    const double zeta = std::clamp(damping, 0.05, 0.95);
    // The envelope e^(-ζωt) has fallen to 1/100 at t = 1.
    const double omega = std::log(100.0) / zeta;
    const double omegaD = omega * std::sqrt(1 - zeta * zeta);
    return 1
        - std::exp(-zeta * omega * t) * (std::cos(omegaD * t) + ((zeta * omega - 5) / omegaD) * std::sin(omegaD * t));
}

GoodsQtyStepper::GoodsQtyStepper(qint64 quantity, std::function<void(qint64)> onChanged, double springDamping,
                                 QWidget* parent)
    : QWidget(parent), quantity_(quantity), onChanged_(std::move(onChanged)), curve_{springDamping}
{
    setObjectName(u"GoodsQtyStepper"_s);
    setFixedSize(sizeHint());
    setupContent();
    retranslate();
    applyTheme();
    sync();
}

GoodsQtyStepper::~GoodsQtyStepper()
{
    // The field loses the focus as it goes; that is no commit.
    field_->removeEventFilter(this);
}

void GoodsQtyStepper::setupContent()
{
    field_ = new QLineEdit(format(quantity_), this);
    field_->setObjectName(u"GoodsQtyStepper.field"_s);
    field_->setAlignment(Qt::AlignCenter);
    // A paste of more digits is refused whole and said so, never cut to its first nine digits.
    auto* validator = new NumberInputValidator(NumberInput::integer(kMaxDigits), field_);
    field_->setValidator(validator);
    connect(validator, &NumberInputValidator::refused, field_, [this](const QString& message) {
        QToolTip::showText(field_->mapToGlobal(QPoint(0, field_->height())), message, field_);
        field_->setToolTip(message);
    });
    connect(field_, &QLineEdit::textEdited, field_, [this] {
        // A keystroke outside the digits stays shown and flagged until the field is left.
        const QString problem = NumberInput::problem(NumberInput::integer(kMaxDigits), field_->text());
        field_->setToolTip(problem);
        field_->setAccessibleDescription(problem);
    });
    field_->setInputMethodHints(Qt::ImhDigitsOnly);
    field_->installEventFilter(this);
    // Enter only gives the focus up; leaving the field commits.
    connect(field_, &QLineEdit::returnPressed, field_, [this] { field_->clearFocus(); });

    auto* less = new StepButton(this);
    less->setObjectName(u"GoodsQtyStepper.minus"_s);
    less->setImage(u"g减"_s);
    connect(less, &QAbstractButton::clicked, this, [this] { minus(); });
    minus_ = less;

    auto* more = new StepButton(this);
    more->setObjectName(u"GoodsQtyStepper.plus"_s);
    connect(more, &QAbstractButton::clicked, this, [this] { plus(); });
    plus_ = more;
    plus_->move(2 * kButton, 0);

    anim_ = new QVariantAnimation(this);
    anim_->setDuration(1000);
    anim_->setStartValue(0.0);
    anim_->setEndValue(1.0);
    connect(anim_, &QVariantAnimation::valueChanged, this, [this] { placeMinus(); });
    connect(anim_, &QVariantAnimation::finished, this, [this] { sync(); });
}

QString GoodsQtyStepper::format(qint64 n)
{
    return n == 0 ? QString() : QString::number(n);
}

void GoodsQtyStepper::setQuantity(qint64 quantity)
{
    quantity_ = quantity;
    // A step the page refused already wrote its number: the field goes back to the quantity kept.
    if (!field_->hasFocus() && field_->text() != format(quantity))
        field_->setText(format(quantity));
    sync();
}

void GoodsQtyStepper::plus()
{
    if (quantity_ == 0 && !ReducedMotion::enabled())
        anim_->start();
    // Plus stops where the field's digits end, so no count grows past what can be typed or shown.
    emitQuantity(std::min(quantity_ + 1, NumberInput::largestWhole(NumberInput::integer(kMaxDigits))));
}

void GoodsQtyStepper::minus()
{
    emitQuantity(std::max<qint64>(0, quantity_ - 1));
}

void GoodsQtyStepper::emitQuantity(qint64 n)
{
    field_->setText(format(n));
    if (onChanged_)
        onChanged_(n);
}

void GoodsQtyStepper::commitText()
{
    // A count typed outside the field's digits is refused and said so; the line keeps its quantity.
    const NumberRule rule = NumberInput::integer(kMaxDigits);
    if (const QString problem = NumberInput::problem(rule, field_->text()); !problem.isEmpty()) {
        field_->setText(format(quantity_));
        field_->setToolTip(problem);
        field_->setAccessibleDescription(problem);
        QToolTip::showText(field_->mapToGlobal(QPoint(0, field_->height())), problem, field_);
        return;
    }
    const qint64 n = std::max<qint64>(0, J::integer(Json(field_->text())));
    field_->setText(QString::number(n));
    if (onChanged_)
        onChanged_(n);
}

void GoodsQtyStepper::sync()
{
    const bool shown = quantity_ != 0;
    field_->setVisible(shown);
    minus_->setVisible(shown);
    const bool springing = anim_->state() == QAbstractAnimation::Running;
    static_cast<StepButton*>(plus_)->setImage(quantity_ == 0 || springing ? u"g加1"_s : u"g加"_s);
    placeMinus();
    plus_->raise();
}

void GoodsQtyStepper::placeMinus()
{
    // At rest the curve counts as settled, whatever its last value.
    const bool springing = anim_->state() == QAbstractAnimation::Running;
    const double c = springing ? curve_.transform(anim_->currentValue().toDouble()) : 1.0;
    minus_->move(int(std::round((1 - c) * kTravel)), 0);
}

bool GoodsQtyStepper::eventFilter(QObject* watched, QEvent* event)
{
    // A window that loses activation keeps its focus widget: only a real move away commits.
    if (watched == field_ && event->type() == QEvent::FocusOut && isVisible() && quantity_ != 0
        && static_cast<QFocusEvent*>(event)->reason() != Qt::ActiveWindowFocusReason
        && static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
        QPointer<GoodsQtyStepper> self = this;
        commitText();
        if (!self)
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

void GoodsQtyStepper::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    applyTheme();
}

bool GoodsQtyStepper::event(QEvent* event)
{
    // The field's look depends on the window it is shown in.
    if (isThemeChange(event) || event->type() == QEvent::Show)
        applyTheme();
    else if (event->type() == QEvent::LanguageChange)
        retranslate();
    return QWidget::event(event);
}

void GoodsQtyStepper::setItem(const QString& name, const QString& summary)
{
    itemName_ = name;
    itemSummary_ = summary;
    retranslate();
}

void GoodsQtyStepper::retranslate()
{
    field_->setAccessibleName(A11y::forItem(L10n::text(u"数量"_s, u"數量"_s, u"Quantity"_s), itemName_));
    const QString less = L10n::text(u"减少数量"_s, u"減少數量"_s, u"Decrease quantity"_s);
    const QString more = L10n::text(u"增加数量"_s, u"增加數量"_s, u"Increase quantity"_s);
    minus_->setToolTip(less);
    minus_->setAccessibleName(A11y::forItem(less, itemName_));
    plus_->setToolTip(more);
    plus_->setAccessibleName(A11y::forItem(more, itemName_));
    for (QWidget* w : {static_cast<QWidget*>(field_), minus_, plus_})
        w->setAccessibleDescription(itemSummary_);
}

void GoodsQtyStepper::applyTheme()
{
    // The outlined 48-high field belongs to the modern style on wide windows; elsewhere it is
    // the dense 40-high one.
    const bool outlined = !isClassicUi(AppTheme::of(this)) && WindowClass::of(this).isWide();
    const char* look = outlined ? "modern" : "classic";
    if (field_->property("tessaroField").toString() != QLatin1String(look)) {
        field_->setProperty("tessaroField", look);
        field_->style()->unpolish(field_);
        field_->style()->polish(field_);
    }
    const int h = outlined ? 48 : 40;
    field_->setGeometry(kButton, (kButton - h) / 2, kButton, h);
    update();
}
