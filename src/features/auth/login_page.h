#pragma once

#include "core/ui/adaptive/window_class.h"
#include "core/ui/nav/app_page.h"
#include "core/ui/theme/kept_layer.h"
#include "core/ui/theme/theme_values.h"
#include "shared/models/login_model.h"

#include <QPointer>
#include <functional>
#include <qcoro/qcorotask.h>
#include <vector>

class QAbstractButton;
class QCheckBox;
class QLineEdit;
class QPushButton;
class LoginIntroScope;
class LoginHero;

// The first page of every run and the page after every logout: company code, account and
// password, the agreement, and the ways to registration, password reset, the demo and support.
class LoginPage : public AppPage
{
    Q_OBJECT
public:
    explicit LoginPage(QWidget* parent = nullptr);
    ~LoginPage() override;
    QString routeName() const override { return QStringLiteral("LoginPage"); }

    // The actions of the page's buttons.
    QCoro::Task<void> login();
    QCoro::Task<void> showTryUse();
    QCoro::Task<void> contactCustomerService();
    QCoro::Task<void> setAgreed(bool value);

    bool agreed() const { return agreed_; }
    bool loggingIn() const { return loggingIn_; }
    bool rememberPassword() const { return rememberPassword_; }
    bool isClassicLayout() const { return classic_; }
    WindowClass windowClass() const { return windowClass_; }

    // The successful end of every sign-in: the main shell becomes the only page.
    static void openMainShell();

    // Where the page's heroes paint every pixel opaque: the page's glow is left out there.
    QRegion glowCover() const;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    friend class LoginPageBuilder;

    QCoro::Task<void> askConsent();
    void startup();
    QCoro::Task<bool> ensureAgreed();
    void initViewData();
    QCoro::Task<void> pushAndRefill(AppPage* page);
    QCoro::Task<void> loadShop(LoginModel model, QString loginSessionId);
    QCoro::Task<void> tryLogin(QWidget* chooser, QString tradeMode);
    QCoro::Task<void> showClassicPreferences();
    void rebuild();
    void rebuildIfBuilt();
    void retranslate();
    void applyTheme();
    void syncEnabled();
    void setRememberPassword(bool on);
    void syncRememberTick();
    void passwordNotKept();
    void askConsentAfterThisPaint();
    void focusFirstEmptyField();
    void focusFirstEmptyFieldNow();
    void fieldSubmitted(const QString& key);

    QString code_, name_, pwd_;
    bool rememberPassword_ = false;
    bool agreed_ = false;
    bool obscurePassword_ = true;
    bool loggingIn_ = false;
    bool dependenciesSeen_ = false;
    bool startupDone_ = false;
    bool consentGateOpen_ = false;
    bool consentAfterPaint_ = false;
    // What the wide layouts' glow is drawn from; kept as a picture.
    struct Glow
    {
        RadialGradientSpec spec;
        double scale = 1;
        QColor surface;
        bool operator==(const Glow&) const = default;
    };
    KeptLayer<Glow> glow_;
    // Nothing could keep the password on this system; the tick is off and says why.
    bool passwordUnkeepable_ = false;

    bool classic_ = false;
    WindowClass windowClass_ = WindowClass::compact;
    int builtHeight_ = -1;
    int builtWidth_ = -1;
    bool rebuildPending_ = false;
    QWidget* content_ = nullptr;
    LoginIntroScope* scope_ = nullptr;
    QPointer<QPushButton> signIn_;
    QPointer<QAbstractButton> tryUse_;
    QPointer<QCheckBox> agreement_;
    QPointer<QCheckBox> remember_;
    // Set again at a language or theme change, while their widgets live: the page keeps its
    // widgets and only a change of style builds the other layout.
    std::vector<std::function<bool()>> retranslators_;
    std::vector<std::function<bool()>> restylers_;
};
