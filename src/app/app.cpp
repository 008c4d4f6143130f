#include "app/app.h"

#include "app/app_services.h"
#include "core/app/app_navigator.h"
#include "core/engine/engine_binding.h"
#include "core/engine/method_channel.h"
#include "core/l10n/l10n.h"
#include "core/l10n/locale_controller.h"
#include "core/l10n/qt_translations.h"
#include "core/l10n/s.h"
#include "core/session/purview.h"
#include "core/ui/a11y/a11y.h"
#include "core/ui/a11y/input_mode.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/form/keyboard_accessory_host.h"
#include "core/ui/nav/frame_scheduler.h"
#include "core/ui/nav/navigator.h"
#include "core/ui/text/shown_text.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QJsonObject>
#include <QPointer>
#include <QVBoxLayout>

App::App(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("appRoot"));
    // The kit's accessible names and roles answer from the first widget on.
    A11y::install();
    // No label lays out more of a server's text than it can show, on any page.
    ShownText::guardLabels();
    AppServices& services = AppServices::current();

    // 1. Appearance and language, synchronously from the preference store.
    services.loadAppearance();
    LocaleController::instance().loadFromPrefs();

    // 2. Presence, told whether the application is in the foreground.
    services.attachPresence(QGuiApplication::applicationState() == Qt::ApplicationActive);

    // 3. Every page the user now sees, and the current one right away.
    TextNotifier* page = AppNavigator::presencePage();
    presencePageConnection_ = connect(page, &TextNotifier::valueChanged, this,
                                      [](const QString& name) { AppServices::current().reportPresencePage(name); });
    services.reportPresencePage(page->value());

    // 4. Logout on the bus's "LogOut"; the client serial number means nothing here.
    logoutSub_ = AppEvents::on(AppEvents::kLogOut, [](const std::optional<QString>&) { App::logout(); });

    // 5. and 6. The update adapter starts after the first frame, if the root is still there.
    QPointer<App> self = this;
    FrameScheduler::instance().addPostFrameCallback([self] {
        if (!self)
            return;
        AppServices::current().startUpdates();
    });

    // Permission gates speak through the message layer.
    Purview::instance().setNoticeHandler([](Purview::NoticeKind kind, const QString& text) {
        if (kind == Purview::NoticeKind::Loading) [[maybe_unused]]
            auto shown = Hud::loading(text);
        else [[maybe_unused]]
            auto shown = Hud::error(text);
    });

    // 7. Application lifecycle.
    lifecycleConnection_ =
        connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive)
                AppServices::current().resumeUpdates();
            AppServices::current().presenceLifecycle(int(state));
        });

    build();
    localeConnection_ =
        connect(&LocaleController::instance(), &LocaleController::valueChanged, this, [this] { applyLocale(); });
}

App::~App()
{
    disconnect(presencePageConnection_);
    logoutSub_.cancel();
    Purview::instance().setNoticeHandler({});
    disconnect(lifecycleConnection_);
    disconnect(localeConnection_);
    AppServices& services = AppServices::current();
    // The observer belongs to the update adapter, so it leaves the navigator first.
    if (AppNavigator::state() == navigator_) {
        if (NavigatorObserver* updates = services.updateRouteObserver())
            navigator_->removeObserver(updates);
    }
    services.disposeUpdates();
    services.disposePresence();
}

void App::build()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    navigator_ = new Navigator;
    navigator_->setObjectName(QStringLiteral("rootNavigator"));
    // Outside in: input mode, keyboard accessory (blocked while the HUD blocks), the HUD's layer.
    QWidget* content = Hud::init()(navigator_);
    keyboardHost_ = new KeyboardAccessoryHost(content, Hud::blocksInteractionNotifier());
    scope_ = new InputModeScope(keyboardHost_);
    layout->addWidget(scope_);

    AppNavigator::install(navigator_);
    if (NavigatorObserver* updates = AppServices::current().updateRouteObserver())
        navigator_->addObserver(updates);
    applyLocale();
    // Whatever was saved, the application starts on the login page.
    AppNavigator::setRoot(AppServices::current().makeLoginPage());
}

QString App::windowTitleFor(const S& set)
{
    return set.pick(QStringLiteral("Tessaro"), QStringLiteral("Tessaro"), QStringLiteral("Talvu Mercavo"));
}

void App::applyLocale()
{
    const Locale locale = LocaleController::instance().resolvedLocale();
    std::shared_ptr<const S> set = S::delegate().load(locale);
    L10n::setCurrent(set);
    QtTranslations::apply(locale);
    S::attach(this, set);
    const QString title = windowTitleFor(*set);
    if (EngineBinding::isBound()) {
        MethodChannel(QStringLiteral("window_manager"))
            .invoke(QStringLiteral("setTitle"), QJsonObject{{QStringLiteral("title"), title}});
    } else if (isWindow()) {
        setWindowTitle(title);
    }
    // Pages pick their texts again. Qt hands the change on to every child after the widget's own
    // handler, so a page may rebuild its children while it handles it; one delivery reaches all.
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(this, &change);
}

void App::logout()
{
    AppServices& services = AppServices::current();
    services.stopPresence();
    services.clearSession();
    services.resetPurview();
    services.clearApiSession();
    AppNavigator::setRoot(services.makeLoginPage());
}
