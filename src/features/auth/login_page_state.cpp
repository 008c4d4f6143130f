// The login page's state and behaviour: construction, the privacy consent and the agreement,
// sign-in with the shop picker, the demo and support, remembering the password, the focus of the
// first empty field, rebuilding for the window, language and theme, and the page's glow.
#include "features/auth/login_page.h"

#include "core/app/app_navigator.h"
#include "core/app/page_routes.h"
#include "core/l10n/l10n.h"
#include "core/model/j.h"
#include "core/net/api.h"
#include "core/platform/device_services.h"
#include "core/session/session.h"
#include "core/storage/pref_keys.h"
#include "core/storage/prefs.h"
#include "core/ui/adaptive/adaptive_dialog.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/layout_settle.h"
#include "core/ui/nav/frame_scheduler.h"
#include "core/ui/theme/app_style.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/paint_utils.h"
#include "core/ui/theme/preference_fields.h"
#include "core/ui/theme/theme_manager.h"
#include "core/ui/theme/ui_colors.h"
#include "core/utils/detached_task.h"
#include "features/auth/auth_fields.h"
#include "features/auth/auth_requests.h"
#include "features/auth/demo_login.h"
#include "features/auth/login_hero.h"
#include "features/auth/login_intro.h"
#include "features/auth/login_page_builder.h"
#include "features/auth/login_startup.h"
#include "features/auth/shop_picker_view.h"
#include "features/privacy/privacy_consent.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QFileInfo>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadialGradient>
#include <QTimer>
#include <QUuid>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

QCoro::Task<void> nothingToDo()
{
    co_return;
}

QString damagedPrefsNotice(const QString& keptAs)
{
    return L10n::text(
               u"设置文件已损坏，已使用默认设置启动；原文件已另存为 %1。"_s,
               u"設定檔已損毀，已使用預設設定啟動；原檔案已另存為 %1。"_s,
               u"The settings file was damaged, so the default settings are in use. The old file was kept as %1."_s)
        .arg(QFileInfo(keptAs).fileName());
}

QString newLoginSessionId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

} // namespace

LoginPage::LoginPage(QWidget* parent) : AppPage(parent)
{
    setObjectName(u"LoginPage"_s);
    agreed_ = Prefs::getBool(PrefKeys::privacyAgreed);
    initViewData();
    if (agreed_)
        startup();
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    scope_ = new LoginIntroScope(this);
    root->addWidget(scope_);
    // The layout depends on the size, which the page only gets once it is placed: built then, once.
}

bool LoginPage::event(QEvent* event)
{
    if (isThemeChange(event))
        applyTheme();
    return AppPage::event(event);
}

LoginPage::~LoginPage() = default;

void LoginPage::openMainShell()
{
    // The shell lists the shop home, which opens the shop picker of this area: it is reached by
    // its route name so the two areas do not include each other.
    if (AppPage* shell = PageRoutes::make(u"MainTabsPage"_s))
        AppNavigator::setRoot(shell);
}

void LoginPage::rebuildIfBuilt()
{
    if (content_)
        rebuild();
}

void LoginPage::showEvent(QShowEvent* event)
{
    if (!content_)
        rebuild();
    AppPage::showEvent(event);
    if (dependenciesSeen_)
        return;
    dependenciesSeen_ = true;
    if (agreed_)
        focusFirstEmptyField();
    if (!agreed_) {
        // The consent enters over the page once the page is on screen: it shows nothing in the
        // page's first frame, and making it before that frame would hold the frame back.
        consentAfterPaint_ = true;
        update();
    }
}

void LoginPage::askConsentAfterThisPaint()
{
    consentAfterPaint_ = false;
    QPointer<LoginPage> self = this;
    QTimer::singleShot(0, this, [self] {
        if (self)
            launchDetached([self] { return self->askConsent(); });
    });
}

QCoro::Task<void> LoginPage::askConsent()
{
    QPointer<LoginPage> self = this;
    const bool given = co_await PrivacyConsent::ensure(this);
    if (!self)
        co_return;
    // Said after the consent, which an empty store always asks for and which would cover it.
    if (const std::optional<QString> keptAs = Prefs::takeSetAsideFile())
        Hud::message(damagedPrefsNotice(*keptAs));
    agreed_ = given;
    if (agreement_)
        agreement_->setChecked(given);
    if (given) {
        startup();
        focusFirstEmptyField();
    }
}

void LoginPage::startup()
{
    if (startupDone_)
        return;
    startupDone_ = true;
    LoginStartup::loadBannerList();
}

QCoro::Task<void> LoginPage::setAgreed(bool value)
{
    agreed_ = value;
    if (agreement_ && agreement_->isChecked() != value)
        agreement_->setChecked(value);
    QPointer<LoginPage> self = this;
    co_await Prefs::setBool(PrefKeys::privacyAgreed, value);
    if (self && value)
        startup();
}

QCoro::Task<bool> LoginPage::ensureAgreed()
{
    if (agreed_)
        co_return true;
    if (consentGateOpen_)
        co_return false;
    consentGateOpen_ = true;
    QPointer<LoginPage> self = this;
    bool accepted = false;
    try {
        accepted = co_await ConsentGateDialog::ask(this);
    } catch (...) {
        if (self)
            consentGateOpen_ = false;
        throw;
    }
    if (!self)
        co_return false;
    consentGateOpen_ = false;
    if (!accepted)
        co_return false;
    co_await setAgreed(true);
    co_return bool(self);
}

void LoginPage::initViewData()
{
    code_ = Prefs::getString(PrefKeys::authCode).value_or(QString());
    name_ = Prefs::getString(PrefKeys::userCode).value_or(QString());
    rememberPassword_ = Prefs::getBool(PrefKeys::savePassword);
    pwd_ = rememberPassword_ ? Prefs::getString(PrefKeys::password).value_or(QString()) : QString();
    // Known before any sign-in, so the tick never promises what this system cannot keep; the
    // notice stays for a keyring that answers here and refuses the password later.
    if (!Prefs::canKeepSecrets()) {
        passwordUnkeepable_ = true;
        rememberPassword_ = false;
    }
    syncRememberTick();
}

QCoro::Task<void> LoginPage::pushAndRefill(AppPage* page)
{
    QPointer<AppPage> guarded = page;
    QPointer<LoginPage> self = this;
    bool go = false;
    try {
        go = co_await ensureAgreed();
    } catch (...) {
        delete guarded.data();
        throw;
    }
    if (!go || !self) {
        delete guarded.data();
        co_return;
    }
    co_await AppNavigator::push(page);
    if (!self)
        co_return;
    initViewData();
    rebuildIfBuilt();
}

QCoro::Task<void> LoginPage::login()
{
    if (loggingIn_)
        co_return;
    QPointer<LoginPage> self = this;
    if (!co_await ensureAgreed() || !self)
        co_return;
    const QString code = code_, user = name_, password = pwd_;
    const bool remember = rememberPassword_ && !passwordUnkeepable_;
    bool failed = false;
    try {
        co_await Prefs::setBool(PrefKeys::savePassword, remember);
        const QString waiting = L10n::text(u"请求中..."_s, u"請求中..."_s, u"Signing in..."_s);
        Hud::waiting(waiting);
        if (self) {
            loggingIn_ = true;
            syncEnabled();
        }
        const LoginModel model = co_await AuthRequests::signIn(code, user, password, false);
        const QString sessionId = newLoginSessionId();
        Hud::dismiss();
        const std::optional<QString> storedCode = code, storedUser = user;
        // The password is kept only when the user asked for it; the silent re-login of this run
        // uses the credentials the client holds in memory.
        const std::optional<QString> storedPassword = remember ? std::optional<QString>(password) : std::nullopt;
        co_await Prefs::setString(PrefKeys::authCode, storedCode);
        co_await Prefs::setString(PrefKeys::userCode, storedUser);
        co_await Prefs::setString(PrefKeys::password, storedPassword);
        // Without a keyring the store keeps nothing rather than plain text; "remembered" must
        // not stay on then, or the next page would promise a password it cannot fill in.
        const bool unkept = remember && !Prefs::getString(PrefKeys::password).has_value();
        if (unkept)
            co_await Prefs::setBool(PrefKeys::savePassword, false);
        if (!self)
            co_return;
        loggingIn_ = false;
        syncEnabled();
        if (unkept)
            passwordNotKept();
        co_await loadShop(model, sessionId);
    } catch (const ApiException& e) {
        Hud::loading(e.message());
        failed = true;
    } catch (const std::exception& e) {
        Hud::loading(QString::fromUtf8(e.what()));
        failed = true;
    }
    if (!failed || !self)
        co_return;
    loggingIn_ = false;
    syncEnabled();
    // The disabled button gave the focus away; it goes back to the form to correct it.
    focusFirstEmptyField();
}

QCoro::Task<void> LoginPage::loadShop(LoginModel model, QString loginSessionId)
{
    QPointer<LoginPage> self = this;
    const std::optional<bool> chosen = co_await ShopPickerView::show(this, model, true);
    if (!chosen.value_or(false) || !self)
        co_return;
    Session::instance().beginLogin(model, loginSessionId);
    Hud::dismiss();
    openMainShell();
}

QCoro::Task<void> LoginPage::showTryUse()
{
    QPointer<LoginPage> self = this;
    if (!co_await ensureAgreed() || !self)
        co_return;
    // Named before the await: g++ 12 mishandles temporaries inside co_await expressions.
    const std::function<QWidget*()> builder = [self] {
        return new TryUseView(
            [self](QWidget* chooser, QString mode) { return self ? self->tryLogin(chooser, mode) : nothingToDo(); });
    };
    co_await AdaptiveDialog::show(this, builder);
}

QCoro::Task<void> LoginPage::tryLogin(QWidget* chooser, QString tradeMode)
{
    QPointer<LoginPage> self = this;
    QPointer<QWidget> chooserAlive = chooser;
    try {
        const QString waiting = L10n::text(u"正在登陆..."_s, u"正在登入..."_s, u"Starting demo session..."_s);
        Hud::waiting(waiting);
        const AuthRequests::DemoAccount account = co_await AuthRequests::demoAccount(tradeMode);
        const LoginModel model =
            co_await AuthRequests::signIn(account.authCode, account.userCode, account.password, true);
        const QString sessionId = newLoginSessionId();
        Hud::dismiss();
        if (!self)
            co_return;
        if (!model.ShopID().isEmpty()) {
            if (chooserAlive)
                AppNavigator::pop(chooserAlive);
            Session::instance().beginLogin(model, sessionId);
            Hud::dismiss();
            openMainShell();
            co_return;
        }
        co_await loadShop(model, sessionId);
    } catch (const ApiException& e) {
        Hud::dismiss();
        Hud::error(e.message());
    }
}

QCoro::Task<void> LoginPage::contactCustomerService()
{
    // With no address there is nothing to agree to: the user only hears that it is not set up.
    if (WeChat::customerServiceUrl().isEmpty()) {
        co_await WeChat::showCustomerService();
        co_return;
    }
    QPointer<LoginPage> self = this;
    if (!co_await ensureAgreed() || !self)
        co_return;
    co_await WeChat::showCustomerService();
}

QCoro::Task<void> LoginPage::showClassicPreferences()
{
    const PreferenceFields::Builder fields = [](QWidget* p) {
        return QList<QWidget*>{PreferenceFields::uiStyle(p), PreferenceFields::themeMode(p),
                               PreferenceFields::themePalette(p), PreferenceFields::language(p)};
    };
    const PreferenceFields::Title title = [] { return L10n::text(u"界面风格"_s, u"介面風格"_s, u"Interface style"_s); };
    co_await PreferenceFields::showPanel(this, fields, title);
}

void LoginPage::setRememberPassword(bool on)
{
    rememberPassword_ = on;
    if (on)
        return;
    // Unticked means forgotten now, not at the next sign-in, which may never come.
    launchDetached([]() -> QCoro::Task<void> {
        co_await Prefs::setBool(PrefKeys::savePassword, false);
        co_await Prefs::setString(PrefKeys::password, std::nullopt);
    });
}

void LoginPage::syncRememberTick()
{
    if (!remember_)
        return;
    // It stays a Tab stop that refuses the tick, so a keyboard or screen reader user hears why it is
    // off; a disabled box would be passed by in silence.
    const QString reason = passwordUnkeepable_
        ? L10n::text(u"此系统没有可用的密钥环，无法记住密码"_s, u"此系統沒有可用的金鑰圈，無法記住密碼"_s,
                     u"No keyring answers on this system, so the password "
                     u"cannot be remembered"_s)
        : QString();
    remember_->setToolTip(reason);
    remember_->setAccessibleDescription(reason);
}

void LoginPage::passwordNotKept()
{
    const bool first = !passwordUnkeepable_;
    passwordUnkeepable_ = true;
    rememberPassword_ = false;
    if (remember_) {
        const QSignalBlocker quiet(remember_.data());
        remember_->setChecked(false);
    }
    syncRememberTick();
    if (first)
        Hud::message(L10n::text(u"此系统无法记住密码"_s, u"此系統無法記住密碼"_s,
                                u"This system cannot remember the password"_s));
}

void LoginPage::focusFirstEmptyField()
{
    // After the frame: a dialog closing in this turn hands the focus back first.
    QPointer<LoginPage> self = this;
    FrameScheduler::instance().addPostFrameCallback([self] {
        if (self)
            self->focusFirstEmptyFieldNow();
    });
}

void LoginPage::focusFirstEmptyFieldNow()
{
    if (!agreed_ || !isVisible())
        return;
    QLineEdit* target = nullptr;
    for (const QString& key : {u"LoginPage.codeField"_s, u"LoginPage.nameField"_s, u"LoginPage.pwdField"_s}) {
        auto* edit = findChild<QLineEdit*>(key);
        if (edit && edit->text().isEmpty()) {
            target = edit;
            break;
        }
        if (edit)
            target = edit; // all filled: the password, the likeliest to correct
    }
    if (!target)
        return;
    target->setFocus(Qt::OtherFocusReason);
    if (!target->text().isEmpty())
        target->selectAll();
}

void LoginPage::fieldSubmitted(const QString& key)
{
    // Enter goes on to the next field, and from the password signs in as the button does.
    const QStringList order = {u"LoginPage.codeField"_s, u"LoginPage.nameField"_s, u"LoginPage.pwdField"_s};
    const qsizetype at = order.indexOf(key);
    if (at < 0)
        return;
    for (qsizetype i = at + 1; i < order.size(); ++i) {
        if (auto* next = findChild<QLineEdit*>(order[i]); next && next->isVisible()) {
            next->setFocus(Qt::TabFocusReason);
            next->selectAll();
            return;
        }
    }
    if (signIn_ && signIn_->isEnabled() && signIn_->isVisible())
        signIn_->click();
}

void LoginPage::syncEnabled()
{
    if (signIn_)
        signIn_->setEnabled(!loggingIn_);
    // The classic demo link waits for the sign-in; the modern one stays available.
    if (tryUse_)
        tryUse_->setEnabled(!loggingIn_);
}

void LoginPage::rebuild()
{
    classic_ = isClassicUi(AppTheme::of(this));
    windowClass_ = WindowClass::forWidth(width() > 0 ? width() : 1000);
    builtHeight_ = height();
    builtWidth_ = width();
    // The focused field goes with the old widgets; its namesake in the new layout takes it over.
    const QWidget* focused = QApplication::focusWidget();
    const QString focusedKey = focused && isAncestorOf(focused) ? focused->objectName() : QString();
    if (content_) {
        // The old layout goes with its scope: the wide one lays its row on the scope itself, one
        // level fewer in every style walk of the page.
        auto* next = new LoginIntroScope(this);
        next->setProgress(scope_->progress());
        next->setActive(scope_->active());
        delete scope_;
        scope_ = next;
        layout()->addWidget(scope_);
    }
    retranslators_.clear();
    restylers_.clear();
    signIn_.clear();
    tryUse_.clear();
    agreement_.clear();
    QWidget* body = classic_ ? buildClassicLogin(this, scope_) : buildModernLogin(this, windowClass_, scope_);
    content_ = body;
    if (body != scope_) {
        auto* l = new QVBoxLayout(scope_);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(body);
    }
    syncEnabled();
    update();
    if (QWidget* again = focusedKey.isEmpty() ? nullptr : findChild<QWidget*>(focusedKey))
        again->setFocus(Qt::OtherFocusReason);
    else if (dependenciesSeen_)
        focusFirstEmptyField();
}

void LoginPage::resizeEvent(QResizeEvent* event)
{
    AppPage::resizeEvent(event);
    if (!content_) {
        rebuild();
        return;
    }
    const WindowClass wc = WindowClass::forWidth(width());
    const bool wideHeightChanged = !classic_ && wc.isWide() && height() != builtHeight_;
    const bool classicNarrowChanged = classic_ && (width() <= 340) != (builtWidth_ <= 340);
    if (wc != windowClass_ || wideHeightChanged || classicNarrowChanged) {
        if (rebuildPending_)
            return;
        rebuildPending_ = true;
        QPointer<LoginPage> self = this;
        QMetaObject::invokeMethod(
            this,
            [self] {
                if (!self)
                    return;
                self->rebuildPending_ = false;
                self->rebuild();
            },
            Qt::QueuedConnection);
    }
}

void LoginPage::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    AppPage::changeEvent(event);
}

void LoginPage::retranslate()
{
    // The new texts change sizes at every level of the form: all laid out before the next paint,
    // not a level a turn (a tile kept its old height and cut its longer text).
    const LayoutSettleScope settle(this);
    std::erase_if(retranslators_, [](const std::function<bool()>& run) { return !run(); });
    syncRememberTick();
}

void LoginPage::applyTheme()
{
    if (!content_)
        return;
    // Only the other style needs the other layout; colours and fonts change in place.
    if (isClassicUi(AppTheme::of(this)) != classic_) {
        rebuild();
        return;
    }
    std::erase_if(restylers_, [](const std::function<bool()>& run) { return !run(); });
    for (QWidget* w : findChildren<QWidget*>())
        w->update();
    update();
}

namespace {

// The glow over the page's surface, centred and sized as the theme's gradient says, left out where `skip`
// lies (an opaque hero paints over it there).
void drawGlow(QPainter& p, const RadialGradientSpec& g, double scale, const QColor& surface, const QRect& area,
              const QRegion& skip)
{
    const QPointF centre(area.width() / 2.0 * (1 + g.center.x()), area.height() / 2.0 * (1 + g.center.y()));
    QRadialGradient radial(centre, g.radius * std::max(area.width(), area.height()) / 2.0 * scale);
    for (qsizetype i = 0; i < g.colors.size(); ++i)
        radial.setColorAt(g.stops.size() == g.colors.size() ? g.stops[i]
                                                            : double(i) / std::max<qsizetype>(1, g.colors.size() - 1),
                          g.colors[i]);
    // The glow covers the whole page: the surface under it is blended in, not painted first.
    for (const QRect& part : QRegion(area).subtracted(skip))
        PaintUtils::fillRadialOver(&p, part, radial, surface);
}

// Everything drawGlow() depends on besides the size; the first part is its version: change it when
// the drawing changes.
QString glowKey(const RadialGradientSpec& g, double scale, const QColor& surface, const QRegion& skip)
{
    QString key = QStringLiteral("login-glow-1/%1,%2,%3/%4/%5:")
                      .arg(g.center.x(), 0, 'g', 17)
                      .arg(g.center.y(), 0, 'g', 17)
                      .arg(g.radius, 0, 'g', 17)
                      .arg(scale, 0, 'g', 17)
                      .arg(surface.rgba(), 0, 16);
    for (const QColor& c : g.colors)
        key += QString::number(c.rgba(), 16) + u',';
    key += u':';
    for (double stop : g.stops)
        key += QString::number(stop, 'g', 17) + u',';
    for (const QRect& r : skip)
        key += QStringLiteral("/%1,%2,%3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    return key;
}

} // namespace

QRegion LoginPage::glowCover() const
{
    QRegion cover;
    for (const LoginHero* hero : findChildren<LoginHero*>())
        if (hero->isVisible() && hero->paintsOpaque())
            cover += hero->visibleRegion().translated(hero->mapTo(this, QPoint(0, 0)));
    return cover;
}

void LoginPage::paintEvent(QPaintEvent*)
{
    if (consentAfterPaint_)
        askConsentAfterThisPaint();
    const AppTheme& t = AppTheme::of(this);
    QPainter p(this);
    if (classic_ || windowClass_ == WindowClass::compact) {
        p.fillRect(rect(), t.scheme.surface);
        return;
    }
    // The ambient glow of wide layouts; at the completed intro its scale is 1.
    const RadialGradientSpec g = ambientOf(t).page;
    const double scale = LoginIntroTimeline::waves(LoginIntroScope::progressOf(this));
    const double dpr = devicePixelRatioF();
    // The hero beside the form is opaque: the glow beneath it would be painted twice.
    const QRegion cover = glowCover();
    // The glow is opaque and covers the whole page, and a radial gradient over the whole window is
    // much of the page's painting: it is kept as a picture, except at a fractional scale or over
    // a translucent surface.
    if (dpr != std::round(dpr) || t.scheme.surface.alpha() != 255) {
        glow_.forget();
        drawGlow(p, g, scale, t.scheme.surface, rect(), cover);
        return;
    }
    // A start finds the glow it drew last time in the paint cache.
    glow_.paint(
        p, this, Glow{g, scale, t.scheme.surface},
        [&](QPainter& to) { drawGlow(to, g, scale, t.scheme.surface, rect(), cover); }, cover, u"login-glow"_s,
        glowKey(g, scale, t.scheme.surface, cover));
}
