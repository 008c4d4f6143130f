#include "features/sms_group/sms_group_widgets.h"

#include "core/ui/adaptive/section_card.h"
#include "core/ui/host_cover.h"
#include "core/ui/painted_button.h"
#include "core/ui/retire_widget.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/ui_style_probe.h"
#include "core/ui/ui_text.h"
#include "core/ui/window_class.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>

using namespace Qt::StringLiterals;

namespace {

const char* kToneProperty = "smsGroupTone";

QColor toneColor(const QWidget* w, SmsGroupWidgets::Tone tone)
{
    const AppTheme& theme = AppTheme::of(w);
    switch (tone) {
    case SmsGroupWidgets::Tone::error:
        return theme.scheme.error;
    case SmsGroupWidgets::Tone::muted:
    case SmsGroupWidgets::Tone::small:
        return theme.scheme.onSurfaceVariant;
    case SmsGroupWidgets::Tone::tertiary:
        // A scheme without its own tertiary colour answers the secondary one.
        return theme.scheme.tertiary.isValid() ? theme.scheme.tertiary : theme.scheme.secondary;
    case SmsGroupWidgets::Tone::normal:
    case SmsGroupWidgets::Tone::title:
        return theme.scheme.onSurface;
    }
    return {};
}

} // namespace

QLabel* SmsGroupWidgets::text(const QString& text, const QString& name, Tone tone)
{
    auto* label = new QLabel(text);
    label->setObjectName(name);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    setTone(label, tone);
    return label;
}

void SmsGroupWidgets::setTone(QLabel* label, Tone tone)
{
    label->setProperty(kToneProperty, int(tone));
    const AppTheme& theme = AppTheme::of(label);
    const TextStyle& style = tone == Tone::title ? theme.textTheme.titleMedium
        : tone == Tone::small                    ? theme.textTheme.bodySmall
                                                 : theme.textTheme.bodyMedium;
    UiText::apply(label, theme, style, toneColor(label, tone));
}

PaintedButton* SmsGroupWidgets::button(const QString& label, const QString& name, ButtonKind kind,
                                       std::function<void()> onPress)
{
    PaintedButton::LookFn look;
    switch (kind) {
    case ButtonKind::filled:
        look = PaintedButton::filledLook([](const QWidget* w) { return AppTheme::of(w).scheme.primary; });
        break;
    case ButtonKind::outlined:
        look = PaintedButton::outlinedLook([](const QWidget* w) { return AppTheme::of(w).scheme.primary; },
                                           [](const QWidget* w) { return AppTheme::of(w).scheme.outline; });
        break;
    case ButtonKind::text:
        look = PaintedButton::textLook([](const QWidget* w) { return AppTheme::of(w).scheme.primary; });
        break;
    case ButtonKind::danger:
        look = PaintedButton::textLook([](const QWidget* w) { return AppTheme::of(w).scheme.error; });
        break;
    }
    auto* b = new PaintedButton(label, look);
    b->setObjectName(name);
    b->setAccessibleName(label);
    b->setFocusPolicy(Qt::StrongFocus);
    QObject::connect(b, &QPushButton::clicked, b, [onPress = std::move(onPress)] {
        if (onPress)
            onPress();
    });
    return b;
}

QWidget* SmsGroupWidgets::spinner(const QString& name)
{
    auto* strip = new QWidget;
    strip->setObjectName(name);
    strip->setMinimumHeight(96);
    auto* arc = new BusyCover(strip, name + u"-arc"_s, [](const QWidget* w) { return AppTheme::of(w).scheme.primary; });
    arc->show();
    return strip;
}

NavScaffold* SmsGroupWidgets::remount(QWidget* page, NavScaffold* old, NavScaffoldOptions options)
{
    QWidget* focused = page->focusWidget();
    const QString focusName = focused ? focused->objectName() : QString();
    if (!page->layout()) {
        auto* layout = new QVBoxLayout(page);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    if (old)
        retireWidget(old);
    auto* scaffold = new NavScaffold(std::move(options));
    page->layout()->addWidget(scaffold);
    // A rebuilt body shows now, not a turn later.
    if (page->isVisible())
        scaffold->show();
    if (!focusName.isEmpty())
        if (auto* again = scaffold->findChild<QWidget*>(focusName); again && again->isEnabled())
            again->setFocus();
    return scaffold;
}

namespace {

// Takes the cards' side margin again once it is in a window, as the cards do.
class LooseFrame : public QWidget
{
public:
    void applyMargin()
    {
        const int side = UiStyleProbe::isClassic(this) ? 0 : WindowClass::of(this).sidePadding();
        layout()->setContentsMargins(side, 0, side, 0);
    }

protected:
    void showEvent(QShowEvent* event) override
    {
        QWidget::showEvent(event);
        applyMargin();
    }
};

} // namespace

QWidget* SmsGroupWidgets::loose(QWidget* part)
{
    if (qobject_cast<SectionCard*>(part))
        return part;
    auto* frame = new LooseFrame;
    frame->setObjectName(part->objectName() + u"-frame"_s);
    auto* h = new QVBoxLayout(frame);
    h->addWidget(part);
    frame->applyMargin();
    return frame;
}

QWidget* SmsGroupWidgets::divider()
{
    auto* line = new QWidget;
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    QPalette quiet = line->palette();
    quiet.setColor(QPalette::Window, AppTheme::of(line).scheme.outlineVariant);
    line->setPalette(quiet);
    return line;
}
