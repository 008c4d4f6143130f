/*
 * Obtains consent to the terms and the privacy policy through dialogs whose sentence links to both
 * documents. ensure() returns at once when consent is stored; otherwise it asks, asks again after
 * a refusal, and then stores the agreement or exits the app. The dialogs share one alert that
 * takes its texts from a function, so it can refill itself when the language changes while it is
 * open. Its buttons pop the route with a bool that the awaiting coroutine receives, and a route
 * that ends without a value counts as a refusal. The gate dialog only returns the answer and
 * stores nothing.
 */
#include "features/privacy/privacy_consent.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/storage/pref_keys.h"
#include "core/storage/prefs.h"
#include "core/ui/a11y/a11y.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/dialogs/dialogs.h"
#include "core/ui/nav/navigator.h"
#include "core/ui/nav/route.h"
#include "core/ui/text/measured_label.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/ui_colors.h"
#include "features/privacy/legal_document_page.h"
#include "packages/talvo_ui/primary_action_button.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using PageLayout::Gap;

namespace {

// Holds the replaceable exit action. Empty is the normal state and means that exitApp() quits the
// application itself.
std::function<void()>& exitFunction()
{
    static std::function<void()> fn;
    return fn;
}

// Runs a document opening from a link without letting a failure reach the event loop.
void openDetached(bool policy)
{
    // The flag is passed as a parameter, not captured. The lambda object is gone when this
    // statement ends, while a parameter is copied into the coroutine's frame and stays valid
    // across the await.
    [](bool p) -> QCoro::Task<void> {
        try {
            co_await PrivacyConsent::openDocument(p);
        } catch (...) {}
    }(policy);
}

// A scroll area for `content`, which was made inside its viewport so that it is styled there once.
// The area and its viewport start at the width the content will be shown at (its preferred width,
// at least `leastWidth`): a new scroll area's default size would have the wrapped text laid out at
// widths it never shows first.
QScrollArea* scrollOf(QScrollArea* scroll, QWidget* content, int leastWidth)
{
    scroll->setFrameShape(QFrame::NoFrame);
    // The content follows the viewport's width, so the text wraps again on a resize and needs no
    // horizontal bar.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    const QSize hint = content->sizeHint();
    // With a least width of 272, a preferred width of 200 starts at 272 and one of 400 starts at
    // 400.
    const QSize start(std::max(hint.width(), leastWidth), hint.height());
    scroll->resize(start);
    scroll->viewport()->resize(start);
    scroll->setWidget(content);
    // Short content asks for its full height and long content for at most 220: a hint of 150 gives
    // 150, a hint of 600 gives 220 and scrolls.
    scroll->setMinimumHeight(std::min(hint.height(), 220));
    scroll->viewport()->setAutoFillBackground(false);
    // Not a Tab stop of its own: it would hold the keyboard with nothing to show for it. The links
    // inside take the Tab.
    scroll->setFocusPolicy(Qt::NoFocus);
    return scroll;
}

// Sets only the looks; the caller connects the click. The accept button below takes its action as
// a callback instead.
QPushButton* refuseButton(const QString& text, const QString& name, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setFlat(true);
    b->setMinimumSize(64, 40);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

QPushButton* acceptButton(const QString& text, const QString& name, std::function<void()> onPressed, QWidget* parent)
{
    auto* b = new PrimaryActionButton(text, parent);
    b->setObjectName(name);
    b->setMinimumHeight(40);
    b->setOnPressed(std::move(onPressed));
    return b;
}

// The consent frames are never narrower than this.
constexpr int kLeastWidth = 320;

// Ends the dialog with the answer, which show() or ask() is waiting for. Without a navigator
// nothing is popped and the wait goes on.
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
    // A replacement runs right here, before the task completes, and takes the place of quitting
    // altogether.
    if (exitFunction()) {
        exitFunction()();
    } else if (QCoreApplication* app = QCoreApplication::instance()) {
        // Queued, so the quit happens in a later turn of the event loop and ensure() can still
        // return false to its caller first.
        QMetaObject::invokeMethod(app, &QCoreApplication::quit, Qt::QueuedConnection);
    }
    // Nothing is awaited above, so this statement is what makes the function a coroutine.
    co_return;
}

QCoro::Task<void> PrivacyConsent::setAgreed(bool value)
{
    co_await Prefs::setBool(PrefKeys::privacyAgreed, value);
}

// The page is made without a parent and handed to the navigator. The task resumes when the push
// has completed.
QCoro::Task<void> PrivacyConsent::openDocument(bool policy)
{
    auto* page = new LegalDocumentPage(policy);
    co_await AppNavigator::push(page);
}

// Stored consent gives true with no dialog. Accepting either question stores the agreement and
// gives true. Refusing both exits the app and gives false, and nothing is stored, so the next call
// asks again.
QCoro::Task<bool> PrivacyConsent::ensure(QWidget* context)
{
    if (Prefs::getBool(PrefKeys::privacyAgreed))
        co_return true;
    // The widget may be destroyed while the first dialog is open. After a refusal that ends the
    // matter with false, without a second question or an exit. Acceptance does not depend on the
    // widget.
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
    // Awaited before returning, so the caller goes on only after the write's task has completed.
    co_await setAgreed(true);
    co_return true;
}

// ---- PrivacyRichText -------------------------------------------------------------------------

PrivacyRichText::PrivacyRichText(QString prefix, QString joiner, QString suffix, std::optional<QFont> font, bool dense,
                                 QWidget* parent)
    : MeasuredLabel(parent), prefix_(std::move(prefix)), joiner_(std::move(joiner)), suffix_(std::move(suffix)),
      dense_(dense)
{
    setObjectName(u"PrivacyRichText"_s);
    setWordWrap(true);
    setTextFormat(Qt::RichText);
    setTextInteractionFlags(Qt::TextBrowserInteraction);
    // The link targets are the plain words "service" and "policy", not addresses. Keeping Qt from
    // opening them lets linkActivated carry them to activate().
    setOpenExternalLinks(false);
    if (font) {
        setFont(*font);
    } else {
        const AppTheme& t = AppTheme::of(this);
        setFont(UiText::font(t, t.textTheme.bodyMedium));
    }
    connect(this, &QLabel::linkActivated, this, &PrivacyRichText::activate);
    A11y::exposeLinks(this);
    // Comes after the texts, format and font are set, because it builds the first markup and the
    // accessible name from them.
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

// Joins the pieces in the same order as render(), without markup. The English gate text gives
// "Before you continue, please read and agree to the Terms of Service and Privacy Policy."
QString PrivacyRichText::plainText() const
{
    return prefix_ + termsLabel() + joiner_ + policyLabel() + suffix_;
}

// "policy" opens the privacy policy and any other target opens the terms. The opening runs
// detached, so the dialog stays in place and its question remains unanswered.
void PrivacyRichText::activate(const QString& link)
{
    // Reading a document needs no agreement.
    openDetached(link == u"policy");
}

void PrivacyRichText::render()
{
    const AppTheme& t = AppTheme::of(this);
    // A thin space on both sides sets each link off from the words around it; the dense form
    // leaves it out.
    const QString pad = dense_ ? QString() : u"&#8201;"_s;
    auto link = [&](const QString& href, const QString& label) {
        // All four values are filled in by one call, so a percent sign followed by a digit inside
        // a label is not taken for a marker. The pad is used twice, before and after the link.
        return u"%1<a href=\"%2\" style=\"color:%3; text-decoration: underline;\">%4</a>%1"_s.arg(
            pad, href, t.scheme.primary.name(), label.toHtmlEscaped());
    };
    // Only the opening tag goes through arg(), before the texts are joined on, so percent signs in
    // them stay as they are. Each text is escaped because the label reads the result as HTML.
    setText(u"<span style=\"color:%1\">"_s.arg(t.scheme.onSurface.name()) + prefix_.toHtmlEscaped()
            + link(u"service"_s, termsLabel()) + joiner_.toHtmlEscaped() + link(u"policy"_s, policyLabel())
            + suffix_.toHtmlEscaped() + u"</span>"_s);
    // Gives screen readers the sentence without its tags.
    setAccessibleName(plainText());
}

void PrivacyRichText::setTexts(QString prefix, QString joiner, QString suffix)
{
    prefix_ = std::move(prefix);
    joiner_ = std::move(joiner);
    suffix_ = std::move(suffix);
    render();
}

// The link names and the colours are written into the markup, so a new language or palette shows
// only after it is built again.
void PrivacyRichText::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
        render();
    QLabel::changeEvent(event);
}

// Focus that arrives by a click or from code gets the base handling alone; only Tab and Backtab
// move on to a link.
void PrivacyRichText::focusInEvent(QFocusEvent* event)
{
    QLabel::focusInEvent(event);
    // Reached by Tab, the keyboard lands on the first link (the last one going back): the sentence
    // as a whole would be a stop that shows nothing.
    if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason)
        QLabel::focusNextPrevChild(event->reason() == Qt::TabFocusReason);
}

// ---- PrivacyDialog ---------------------------------------------------------------------------

namespace {
// The values are positional: title, text before the links, joiner, text after them, refusal,
// acceptance. The pieces are joined without separators, so the English ones carry their own
// spaces, as in " and ".
ConsentAlert::Texts privacyTexts(bool confirm)
{
    const QString joiner = L10n::text(u"和"_s, u"和"_s, u" and "_s);
    if (!confirm)
        return {
            L10n::text(u"服务协议和隐私政策"_s, u"服務協議和隱私政策"_s, u"Terms of Service and Privacy Policy"_s),
            L10n::text(
                u"请你务必审慎阅读、充分理解“服务协议”和“隐私政策”各条款，包括但不限于：为了更好的向你提供服务，我们需要收集你的设备标识、操作日志等信息用于分析、优化应用性能。你可阅读"_s,
                u"請你務必審慎閱讀、充分理解「服務協議」和「隱私政策」各條款，包括但不限於：為了更好地向你提供服務，我們需要收集你的設備標識、操作日誌等資訊用於分析、優化應用性能。你可閱讀"_s,
                u"Please read and make sure you understand the Terms of Service and Privacy Policy, including but not limited to the following: to serve you better, we need to collect information such as your device identifier and operation logs to analyze and improve app performance. You can read the "_s),
            joiner,
            L10n::text(u"了解详细信息。如果你同意，请点击下面按钮开始接受我们的服务。"_s,
                       u"了解詳細資訊。如果你同意，請點擊下面按鈕開始接受我們的服務。"_s,
                       u" for details. If you agree, tap the button below to start using our services."_s),
            L10n::text(u"暂不同意"_s, u"暫不同意"_s, u"Not now"_s),
            L10n::text(u"同意并接受"_s, u"同意並接受"_s, u"Agree and accept"_s)};
    // The second question names the consequence, because refusing it makes ensure() exit the app.
    return {L10n::text(u"确认提示"_s, u"確認提示"_s, u"Confirmation"_s),
            L10n::text(u"进入应用前，你需先同意"_s, u"進入應用前，你需先同意"_s,
                       u"Before using the app, you need to agree to the "_s),
            joiner,
            L10n::text(u"，否则将退出应用。"_s, u"，否則將退出應用。"_s, u", or the app will exit."_s),
            L10n::text(u"退出应用"_s, u"退出應用"_s, u"Exit app"_s),
            L10n::text(u"同意并继续"_s, u"同意並繼續"_s, u"Agree and continue"_s)};
}

ConsentAlert::Texts gateTexts()
{
    return {L10n::text(u"请先同意协议"_s, u"請先同意協議"_s, u"Agree to continue"_s),
            L10n::text(u"继续操作前，请先阅读并同意"_s, u"繼續操作前，請先閱讀並同意"_s,
                       u"Before you continue, please read and agree to the "_s),
            L10n::text(u"和"_s, u"和"_s, u" and "_s),
            L10n::text(u"。"_s, u"。"_s, u"."_s),
            L10n::text(u"取消"_s, u"取消"_s, u"Cancel"_s),
            L10n::text(u"同意并继续"_s, u"同意並繼續"_s, u"Agree and continue"_s)};
}
} // namespace

ConsentAlert::ConsentAlert(const QString& name, const QString& refuseName, const QString& acceptName,
                           std::function<Texts()> texts, QWidget* parent)
    : QFrame(parent), texts_(std::move(texts))
{
    setObjectName(name);
    // Read once here to fill the widgets. The function itself is kept, so retranslate() can ask it
    // again in another language.
    const Texts now = texts_();
    auto* scroll = new QScrollArea(this);
    sentence_ = new PrivacyRichText(now.before, now.joiner, now.after, std::nullopt, false, scroll->viewport());
    auto* col = new QVBoxLayout(this);
    const QMargins margins = PageLayout::inset(Gap::loose, Gap::loose, Gap::loose, Gap::section);
    col->setContentsMargins(margins);
    col->setSpacing(PageLayout::spacingOf(Gap::section));
    heading_ = new MeasuredLabel(now.title, this);
    heading_->setObjectName(u"dialogTitle"_s);
    heading_->setWordWrap(true);
    const AppTheme& t = AppTheme::of(this);
    heading_->setFont(UiText::font(t, t.textTheme.titleLarge));
    col->addWidget(heading_);
    // The least width is what remains of the 320 frame inside the margins; side margins of 24 each
    // would leave 272. The stretch gives spare height to the sentence, not to the heading or the
    // buttons.
    col->addWidget(scrollOf(scroll, sentence_, kLeastWidth - margins.left() - margins.right()), 1);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->setSpacing(PageLayout::spacingOf(Gap::item));
    // Made here, after the sentence, in the order Tab takes: a button moved in is styled again.
    refuse_ = refuseButton(now.refuse, refuseName, this);
    accept_ = acceptButton(
        now.accept, acceptName, [this] { popWith(this, true); }, this);
    row->addWidget(refuse_);
    row->addWidget(accept_);
    col->addLayout(row);
    setMinimumWidth(kLeastWidth);
    // Pops false, where the accept button's callback pops true.
    connect(refuse_, &QPushButton::clicked, this, [this] { popWith(this, false); });
    // The dialog's keyboard starts on the emphasised action, ringed, so Enter and Space answer
    // at once; Tab goes on to the links, the refusal and back, in reading order.
    setFocusProxy(accept_);
    // Each call places its second widget right after its first, so these two have to run in this
    // order to chain sentence, refusal and acceptance.
    QWidget::setTabOrder(sentence_, refuse_);
    QWidget::setTabOrder(refuse_, accept_);
}

// Changes the texts in place. The widgets stay, and with them the keyboard focus and the route
// whose result is being awaited.
void ConsentAlert::retranslate()
{
    const Texts now = texts_();
    heading_->setText(now.title);
    sentence_->setTexts(now.before, now.joiner, now.after);
    refuse_->setText(now.refuse);
    accept_->setText(now.accept);
}

void ConsentAlert::changeEvent(QEvent* event)
{
    // Also while it waits for the answer: the language may follow the system's.
    if (event->type() == QEvent::LanguageChange && heading_)
        retranslate();
    QFrame::changeEvent(event);
}

// The text function captures the flag by value because the base constructor already calls it,
// before confirm_ is set.
PrivacyDialog::PrivacyDialog(bool confirm, QWidget* parent)
    : ConsentAlert(
        u"PrivacyDialog"_s, u"privacy-refuse"_s, u"privacy-accept"_s, [confirm] { return privacyTexts(confirm); },
        parent),
      confirm_(confirm)
{}

QCoro::Task<bool> PrivacyDialog::show(bool confirm)
{
    Navigator* root = AppNavigator::state();
    // With no root navigator the question cannot be shown, and the answer is a refusal, so consent
    // is never assumed.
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
    // Done after the push, once the dialog has been handed to the navigator. The alert's focus
    // proxy passes the focus on to the accept button.
    content->setFocus(Qt::OtherFocusReason);
    const PageResultValue result = co_await route->result();
    // A route that ends without a value gives an invalid result, which reads as a refusal.
    co_return result.isValid() && result.toBool();
}

// ---- ConsentGateDialog -----------------------------------------------------------------------

ConsentGateDialog::ConsentGateDialog(QWidget* parent)
    : ConsentAlert(u"ConsentGateDialog"_s, u"LoginConsentGate.cancel"_s, u"LoginConsentGate.accept"_s, gateTexts,
                   parent)
{}

// The context has no influence on the dialog. As in PrivacyDialog::show(), only an explicit true
// from the accept button counts as consent.
QCoro::Task<bool> ConsentGateDialog::ask(QWidget* context)
{
    Q_UNUSED(context);
    auto* content = new ConsentGateDialog;
    const PageResultValue result = co_await Dialogs::showDialog(content, false, QString::fromLatin1(kRouteName));
    co_return result.isValid() && result.toBool();
}
