#include "features/privacy/privacy_consent.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/storage/pref_keys.h"
#include "core/storage/prefs.h"
#include "core/ui/dialogs.h"
#include "core/ui/nav/navigator.h"
#include "core/ui/nav/route.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/ui_colors.h"
#include "core/ui/ui_text.h"
#include "features/privacy/legal_document_page.h"
#include "packages/talvo_ui/primary_action_button.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

std::function<void()>& exitFunction()
{
    static std::function<void()> fn;
    return fn;
}

// Runs a document opening from a link without letting a failure reach the event loop.
void openDetached(bool policy)
{
    [](bool p) -> QCoro::Task<void> {
        try {
            co_await PrivacyConsent::openDocument(p);
        } catch (...) {}
    }(policy);
}

QScrollArea* scrollOf(QWidget* content)
{
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(content);
    scroll->setMinimumHeight(std::min(content->sizeHint().height(), 220));
    scroll->viewport()->setAutoFillBackground(false);
    return scroll;
}

QPushButton* refuseButton(const QString& text, const QString& name)
{
    auto* b = new QPushButton(text);
    b->setObjectName(name);
    b->setFlat(true);
    b->setMinimumSize(64, 40);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

QPushButton* acceptButton(const QString& text, const QString& name, std::function<void()> onPressed)
{
    auto* b = new PrimaryActionButton(text);
    b->setObjectName(name);
    b->setMinimumHeight(40);
    b->setOnPressed(std::move(onPressed));
    return b;
}

void popWith(QWidget* from, bool value)
{
    if (Navigator* n = Navigator::of(from))
        n->pop(QVariant(value));
}

} // namespace

// ---- PrivacyConsent --------------------------------------------------------------------------

void PrivacyConsent::setExitFunction(std::function<void()> exit)
{
    exitFunction() = std::move(exit);
}

QCoro::Task<void> PrivacyConsent::exitApp()
{
    if (exitFunction()) {
        exitFunction()();
    } else if (QCoreApplication* app = QCoreApplication::instance()) {
        QMetaObject::invokeMethod(app, &QCoreApplication::quit, Qt::QueuedConnection);
    }
    co_return;
}

QCoro::Task<void> PrivacyConsent::setAgreed(bool value)
{
    co_await Prefs::setBool(PrefKeys::privacyAgreed, value);
}

QCoro::Task<void> PrivacyConsent::openDocument(bool policy)
{
    auto* page = new LegalDocumentPage(policy);
    co_await AppNavigator::push(page);
}

QCoro::Task<bool> PrivacyConsent::ensure(QWidget* context)
{
    if (Prefs::getBool(PrefKeys::privacyAgreed))
        co_return true;
    QPointer<QWidget> ctx = context;
    const bool accepted = co_await PrivacyDialog::show(false);
    if (!accepted) {
        if (!ctx)
            co_return false;
        const bool confirmed = co_await PrivacyDialog::show(true);
        if (!confirmed) {
            co_await exitApp();
            co_return false;
        }
    }
    co_await setAgreed(true);
    co_return true;
}

// ---- PrivacyRichText -------------------------------------------------------------------------

PrivacyRichText::PrivacyRichText(QString prefix, QString joiner, QString suffix, std::optional<QFont> font, bool dense,
                                 QWidget* parent)
    : QLabel(parent), prefix_(std::move(prefix)), joiner_(std::move(joiner)), suffix_(std::move(suffix)), dense_(dense)
{
    setObjectName(u"PrivacyRichText"_s);
    setWordWrap(true);
    setTextFormat(Qt::RichText);
    setTextInteractionFlags(Qt::TextBrowserInteraction);
    setOpenExternalLinks(false);
    if (font) {
        setFont(*font);
    } else {
        const AppTheme& t = AppTheme::of(this);
        setFont(UiText::font(t, t.textTheme.bodyMedium));
    }
    connect(this, &QLabel::linkActivated, this, &PrivacyRichText::activate);
    render();
}

QString PrivacyRichText::termsLabel()
{
    return L10n::text(u"《服务协议》"_s, u"《服務協議》"_s, u"Terms of Service"_s);
}

QString PrivacyRichText::policyLabel()
{
    return L10n::text(u"《隐私政策》"_s, u"《隱私政策》"_s, u"Privacy Policy"_s);
}

QString PrivacyRichText::plainText() const
{
    return prefix_ + termsLabel() + joiner_ + policyLabel() + suffix_;
}

void PrivacyRichText::activate(const QString& link)
{
    // Reading a document needs no agreement.
    openDetached(link == u"policy");
}

void PrivacyRichText::render()
{
    const AppTheme& t = AppTheme::of(this);
    const QString pad = dense_ ? QString() : u"&#8201;"_s;
    auto link = [&](const QString& href, const QString& label) {
        return u"%1<a href=\"%2\" style=\"color:%3; text-decoration: underline;\">%4</a>%1"_s.arg(
            pad, href, t.scheme.primary.name(), label.toHtmlEscaped());
    };
    setText(u"<span style=\"color:%1\">"_s.arg(t.scheme.onSurface.name()) + prefix_.toHtmlEscaped()
            + link(u"service"_s, termsLabel()) + joiner_.toHtmlEscaped() + link(u"policy"_s, policyLabel())
            + suffix_.toHtmlEscaped() + u"</span>"_s);
    setAccessibleName(plainText());
}

void PrivacyRichText::setTexts(QString prefix, QString joiner, QString suffix)
{
    prefix_ = std::move(prefix);
    joiner_ = std::move(joiner);
    suffix_ = std::move(suffix);
    render();
}

void PrivacyRichText::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
        render();
    QLabel::changeEvent(event);
}

// ---- PrivacyDialog ---------------------------------------------------------------------------

namespace {
struct DialogTexts
{
    QString title, before, after, refuse, accept;
};

DialogTexts privacyTexts(bool confirm)
{
    if (!confirm)
        return {
            L10n::text(u"服务协议和隐私政策"_s, u"服務協議和隱私政策"_s, u"Terms of Service and Privacy Policy"_s),
            L10n::text(
                u"请你务必审慎阅读、充分理解“服务协议”和“隐私政策”各条款，包括但不限于：为了更好的向你提供服务，我们需要收集你的设备标识、操作日志等信息用于分析、优化应用性能。你可阅读"_s,
                u"請你務必審慎閱讀、充分理解「服務協議」和「隱私政策」各條款，包括但不限於：為了更好地向你提供服務，我們需要收集你的設備標識、操作日誌等資訊用於分析、優化應用性能。你可閱讀"_s,
                u"Please read and make sure you understand the Terms of Service and Privacy Policy, including but not limited to the following: to serve you better, we need to collect information such as your device identifier and operation logs to analyze and improve app performance. You can read the "_s),
            L10n::text(u"了解详细信息。如果你同意，请点击下面按钮开始接受我们的服务。"_s,
                       u"了解詳細資訊。如果你同意，請點擊下面按鈕開始接受我們的服務。"_s,
                       u" for details. If you agree, tap the button below to start using our services."_s),
            L10n::text(u"暂不同意"_s, u"暫不同意"_s, u"Not now"_s),
            L10n::text(u"同意并接受"_s, u"同意並接受"_s, u"Agree and accept"_s)};
    return {L10n::text(u"确认提示"_s, u"確認提示"_s, u"Confirmation"_s),
            L10n::text(u"进入应用前，你需先同意"_s, u"進入應用前，你需先同意"_s,
                       u"Before using the app, you need to agree to the "_s),
            L10n::text(u"，否则将退出应用。"_s, u"，否則將退出應用。"_s, u", or the app will exit."_s),
            L10n::text(u"退出应用"_s, u"退出應用"_s, u"Exit app"_s),
            L10n::text(u"同意并继续"_s, u"同意並繼續"_s, u"Agree and continue"_s)};
}

// Title, scrolling sentence and the two actions in a dialog frame.
void buildAlert(QFrame* self, const QString& title, PrivacyRichText* text, QPushButton* refuse, QPushButton* accept)
{
    auto* col = new QVBoxLayout(self);
    col->setContentsMargins(24, 24, 24, 16);
    col->setSpacing(16);
    auto* heading = new QLabel(title, self);
    heading->setObjectName(u"dialogTitle"_s);
    heading->setWordWrap(true);
    const AppTheme& t = AppTheme::of(self);
    heading->setFont(UiText::font(t, t.textTheme.titleLarge));
    col->addWidget(heading);
    col->addWidget(scrollOf(text), 1);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->setSpacing(8);
    refuse->setParent(self);
    accept->setParent(self);
    row->addWidget(refuse);
    row->addWidget(accept);
    col->addLayout(row);
    self->setMinimumWidth(320);
}
} // namespace

PrivacyDialog::PrivacyDialog(bool confirm, QWidget* parent) : QFrame(parent), confirm_(confirm)
{
    setObjectName(u"PrivacyDialog"_s);
    const DialogTexts texts = privacyTexts(confirm);
    auto* refuse = refuseButton(texts.refuse, u"privacy-refuse"_s);
    auto* accept = acceptButton(texts.accept, u"privacy-accept"_s, [this] { popWith(this, true); });
    auto* sentence = new PrivacyRichText(texts.before, L10n::text(u"和"_s, u"和"_s, u" and "_s), texts.after);
    buildAlert(this, texts.title, sentence, refuse, accept);
    connect(refuse, &QPushButton::clicked, this, [this] { popWith(this, false); });
}

QCoro::Task<bool> PrivacyDialog::show(bool confirm)
{
    Navigator* root = AppNavigator::state();
    if (!root)
        co_return false;
    auto* content = new PrivacyDialog(confirm);
    auto* route = new Route(RouteKind::popup, QString::fromLatin1(kRouteName), content);
    route->setFrame(RouteFrame::dialog);
    route->setMaxFrameWidth(560);
    // Only the two buttons end it: no barrier tap, Escape is swallowed, maybe-pops are refused.
    route->setBarrierDismissible(false);
    route->setBindsEscape(true);
    route->setWillPop([] { return false; });
    root->push(route);
    const PageResultValue result = co_await route->result();
    co_return result.isValid() && result.toBool();
}

// ---- ConsentGateDialog -----------------------------------------------------------------------

ConsentGateDialog::ConsentGateDialog(QWidget* parent) : QFrame(parent)
{
    setObjectName(u"ConsentGateDialog"_s);
    auto* cancel = refuseButton(L10n::text(u"取消"_s, u"取消"_s, u"Cancel"_s), u"LoginConsentGate.cancel"_s);
    auto* accept = acceptButton(L10n::text(u"同意并继续"_s, u"同意並繼續"_s, u"Agree and continue"_s),
                                u"LoginConsentGate.accept"_s, [this] { popWith(this, true); });
    auto* sentence =
        new PrivacyRichText(L10n::text(u"继续操作前，请先阅读并同意"_s, u"繼續操作前，請先閱讀並同意"_s,
                                       u"Before you continue, please read and agree to the "_s),
                            L10n::text(u"和"_s, u"和"_s, u" and "_s), L10n::text(u"。"_s, u"。"_s, u"."_s));
    buildAlert(this, L10n::text(u"请先同意协议"_s, u"請先同意協議"_s, u"Agree to continue"_s), sentence, cancel,
               accept);
    connect(cancel, &QPushButton::clicked, this, [this] { popWith(this, false); });
}

QCoro::Task<bool> ConsentGateDialog::ask(QWidget* context)
{
    Q_UNUSED(context);
    auto* content = new ConsentGateDialog;
    const PageResultValue result = co_await Dialogs::showDialog(content, false, QString::fromLatin1(kRouteName));
    co_return result.isValid() && result.toBool();
}
