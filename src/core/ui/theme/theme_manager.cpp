#include "core/ui/theme/theme_manager.h"

#include "core/ui/form/form_controls.h"
#include "core/ui/theme/app_style.h"
#include "core/ui/theme/theme_controllers.h"

#include <QApplication>
#include <QPointer>
#include <QStyle>
#include <QWidget>

ThemeManager::ThemeManager() : current_(AppTheme::build(ThemePalette::blue, Brightness::light)) {}

namespace {

void replaceApplicationSheet(const QString& sheet)
{
    QStyle* styled = qApp->styleSheet().isEmpty() ? nullptr : QApplication::style();
    if (!styled) {
        // Set where there was none: Qt polishes each widget once.
        qApp->setStyleSheet(sheet);
        return;
    }
    // Qt replaces an application sheet by polishing every widget it has styled and then that
    // widget's whole subtree again, so a widget is polished once per ancestor; dropping the old
    // sheet first instead costs an unpolish by the sheet's style and a pass of the plain style.
    // Letting go of what the sheet's style has worked out (it keeps the widgets' own palettes
    // and fonts) leaves Qt nothing to walk, and each widget is then polished once, here.
    styled->unpolish(qApp);
    qApp->setStyleSheet(sheet);
    styled->polish(qApp);
    // A handler of the change may delete widgets of the list.
    const QList<QWidget*> all = QApplication::allWidgets();
    QList<QPointer<QWidget>> widgets;
    widgets.reserve(all.size());
    for (QWidget* w : all)
        if (w->windowType() != Qt::Desktop && w->testAttribute(Qt::WA_WState_Polished))
            widgets.append(w);
    for (const QPointer<QWidget>& w : widgets)
        if (w)
            w->style()->polish(w);
    QEvent change(QEvent::StyleChange);
    for (const QPointer<QWidget>& w : widgets)
        if (w) {
            QCoreApplication::sendEvent(w, &change);
            w->update();
        }
}

} // namespace

ThemeManager& ThemeManager::instance()
{
    static ThemeManager* m = new ThemeManager;
    return *m;
}

void ThemeManager::setTheme(const AppTheme& theme)
{
    current_ = theme;
    if (qApp) {
        if (!style_) {
            style_ = new AppStyle(theme);
            QApplication::setStyle(style_); // the application owns it from here
            FormWheelGuard::install();
        } else {
            style_->setTheme(theme);
        }
        // Each of these re-polishes every widget; skip the ones that would change nothing.
        const QFont font = AppStyle::fontFor(theme);
        if (QApplication::font() != font)
            QApplication::setFont(font);
        const QPalette palette = AppStyle::paletteFor(theme);
        if (QApplication::palette() != palette)
            QApplication::setPalette(palette);
        const QString sheet = AppStyle::styleSheetFor(theme);
        if (qApp->styleSheet() != sheet) {
            replaceApplicationSheet(sheet);
            // Settle the layouts the new sizes ask for now, so the next frame is not drawn with
            // the old ones.
            for (int round = 0; round < 4; ++round)
                QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        }
        // Subtrees with a theme of their own keep it.
        for (const Override& o : overrides_)
            if (o.widget) {
                o.widget->setPalette(AppStyle::paletteFor(*o.theme));
                if (o.sheet)
                    o.widget->setStyleSheet(AppStyle::styleSheetFor(*o.theme));
            }
        tellWidgets(QApplication::allWidgets());
    }
}

void ThemeManager::setWidgetTheme(QWidget* widget, const AppTheme& theme)
{
    setOverride(widget, theme, true);
}

void ThemeManager::setPaintedWidgetTheme(QWidget* widget, const AppTheme& theme)
{
    setOverride(widget, theme, false);
}

void ThemeManager::setOverride(QWidget* widget, const AppTheme& theme, bool sheet)
{
    std::erase_if(overrides_, [widget](const Override& e) { return !e.widget || e.widget == widget; });
    overrides_.push_back({widget, std::make_shared<AppTheme>(theme), sheet});
    widget->setPalette(AppStyle::paletteFor(theme));
    widget->setStyleSheet(sheet ? AppStyle::styleSheetFor(theme) : QString());
    QList<QWidget*> subtree = widget->findChildren<QWidget*>();
    subtree.prepend(widget);
    tellWidgets(subtree);
}

QEvent::Type ThemeManager::themeChangeEventType()
{
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
}

void ThemeManager::tellWidgets(const QList<QWidget*>& widgets)
{
    // A handler may rebuild its children (and delete some of those in the list).
    QList<QPointer<QWidget>> alive(widgets.begin(), widgets.end());
    for (const QPointer<QWidget>& w : alive)
        if (w) {
            QEvent event(themeChangeEventType());
            QCoreApplication::sendEvent(w, &event);
        }
}

void ThemeManager::clearWidgetTheme(QWidget* widget)
{
    const bool had = widgetTheme(widget) != nullptr;
    std::erase_if(overrides_, [widget](const Override& e) { return !e.widget || e.widget == widget; });
    if (!widget)
        return;
    widget->setStyleSheet(QString());
    if (!had)
        return;
    // Back to the application's palette, and every widget below hears it.
    widget->setPalette(QPalette());
    QList<QWidget*> subtree = widget->findChildren<QWidget*>();
    subtree.prepend(widget);
    tellWidgets(subtree);
}

const AppTheme* ThemeManager::widgetTheme(const QWidget* widget) const
{
    for (const Override& o : overrides_)
        if (o.widget && o.widget == widget)
            return o.theme.get();
    return nullptr;
}

const AppTheme& AppTheme::of(const QWidget* widget)
{
    const ThemeManager& m = ThemeManager::instance();
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (const AppTheme* t = m.widgetTheme(w))
            return *t;
    return m.current();
}

bool ThemeManager::systemIsDark() const
{
    // This Qt does not report the system's colour scheme; the platform layer tells us.
    return systemDark_.value_or(false);
}

void ThemeManager::rebuild()
{
    const ThemeMode mode = ThemeModeController::instance().value();
    const bool dark = mode == ThemeMode::dark || (mode == ThemeMode::system && systemIsDark());
    // The controllers are read once, here; the builder gets their values.
    setTheme(AppTheme::build(ThemeChoice::current(), dark ? Brightness::dark : Brightness::light,
                             highContrast_ ? 1.0 : 0.0));
}

void ThemeManager::followControllers()
{
    if (following_)
        return;
    following_ = true;
    const auto again = [this] { rebuild(); };
    connect(&UiStyleController::instance(), &UiStyleController::changed, this, again);
    connect(&ThemeModeController::instance(), &ThemeModeController::changed, this, again);
    connect(&ThemePaletteController::instance(), &ThemePaletteController::changed, this, again);
    connect(&ClassicThemePaletteController::instance(), &ClassicThemePaletteController::changed, this, again);
    rebuild();
}
