/*
 * Closes the account once a code sent to the registered phone has been entered and a last question
 * answered with yes. getCode() requests the code and starts a 60-second countdown that onTick()
 * takes down; confirm() checks the input, asks, sends the request and posts the log-out event.
 * Both first pass mayDelete(). canSend_, countdown_, sentBefore_ and submitting_ hold the state,
 * and refresh() carries it over to the buttons, so a change to them is not visible until refresh()
 * has run.
 */
#include "features/me/un_register_page.h"

#include "core/app/app_events.h"
#include "core/l10n/l10n.h"
#include "core/net/api_exception.h"
#include "core/session/purview.h"
#include "core/session/session.h"
#include "core/ui/adaptive/adaptive_actions.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/adaptive/section_card.h"
#include "core/ui/controls/verify_code_button.h"
#include "core/ui/dialogs/dialogs.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/form/form_controls.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/utils/detached_task.h"
#include "features/me/me_requests.h"
#include "features/me/my_entries.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int kSeconds = 60;
constexpr int kButtonMaxWidth = 160;
constexpr int kButtonMin = 48;

// The page's own clock: a one-second timer behind the ticker's signal.
class PageTicker : public SecondTicker
{
public:
    explicit PageTicker(QObject* parent) : SecondTicker(parent)
    {
        // Passes the timer's timeout straight on as the tick signal, so the page depends on the
        // SecondTicker interface alone and can be given another clock.
        connect(&timer_, &QTimer::timeout, this, &SecondTicker::tick);
    }
};

} // namespace

// A null ticker means the page makes its own clock.
UnRegisterPage::UnRegisterPage(SecondTicker* ticker, QWidget* parent)
    : AppPage(parent), ticker_(ticker ? ticker : new PageTicker(this))
{
    // The page takes ownership of a ticker handed in, so the caller must not delete it. For the
    // page's own ticker this changes nothing.
    ticker_->setParent(this);
    setObjectName(u"UnRegisterPage"_s);
    connect(ticker_, &SecondTicker::tick, this, &UnRegisterPage::onTick);
    setupContent();
}

UnRegisterPage::~UnRegisterPage()
{
    // The ticker still exists here, because child objects are deleted later by the QObject
    // destructor. Stopping it first means no tick arrives while the page is being taken apart.
    ticker_->stop();
}

QString UnRegisterPage::codeButtonText() const
{
    // The number appears after the first tick: right after sending, countdown_ is 60, which is not
    // below kSeconds, so the button is disabled but keeps its plain text. One second later it
    // reads "Resend in 59s". While the request is still under way countdown_ is empty and the
    // plain text stays too.
    if (!canSend_ && countdown_ && *countdown_ < kSeconds) {
        const QString n = QString::number(*countdown_);
        return L10n::text(n + u"后重发"_s, n + u" 秒後重新傳送"_s, u"Resend in "_s + n + u"s"_s);
    }
    if (sentBefore_)
        return L10n::text(u"重新发送"_s, u"重新傳送"_s, u"Resend code"_s);
    return L10n::text(u"获取验证码"_s, u"取得驗證碼"_s, u"Get code"_s);
}

void UnRegisterPage::setupContent()
{
    // Read once for the texts on the page. getCode() and confirm() read the session again when
    // they run.
    const LoginModel login = Session::instance().loginModelOrEmpty();
    const AppTheme& t = AppTheme::of(this);

    auto* notice =
        new SectionCard({.title = L10n::text(u"注销须知"_s, u"註銷須知"_s, u"Before deleting your account"_s)});
    auto* noticeText = new QLabel(L10n::text(
        u"1.注销账号后，您将无法登录、使用该账号原验证手机相关产品与服务，即您将无法再以此账号登录、使用相关产品与服务。\n\n 2.账号注销具有不可逆转和不可撤销性，账号一旦注销完成，将无法恢复。如果您在注销后以相同手机号码再次向我们申请账号，此时该账号将默认为新的用户账号。"_s,
        u"1.註銷帳號後，您將無法登入或使用與該帳號原驗證手機相關的產品與服務，也無法再以此帳號登入、使用相關產品與服務。\n\n 2.帳號註銷具有不可逆轉且不可撤銷性，註銷完成後將無法恢復。若您之後使用相同手機號碼再次申請帳號，該帳號將視為新帳號。"_s,
        u"1. After your account is deleted, you will no longer be able to sign in or use products and services associated with the verification phone number on this account.\n\n 2. Account deletion is permanent and cannot be undone. Once deletion is complete, the account cannot be restored. If you apply for an account again with the same phone number, it will be treated as a new account."_s));
    noticeText->setObjectName(u"un-register-notice"_s);
    noticeText->setWordWrap(true);
    noticeText->setContentsMargins(PageLayout::marginsOf(PageLayout::Inset::row, noticeText));
    UiText::apply(noticeText, t, t.textTheme.bodyMedium, t.scheme.onSurface);
    notice->addChild(noticeText);

    // The company code serves as the phone number here, and the same value goes into both
    // requests.
    const QString phone = login.CompanyCode();
    auto* phoneLine = new QLabel(L10n::text(
        u"短信验证码将发送至注册人手机["_s + phone + u"]"_s, u"簡訊驗證碼將傳送至註冊人手機["_s + phone + u"]"_s,
        u"A verification code will be sent to the registered phone ["_s + phone + u"]"_s));
    phoneLine->setObjectName(u"un-register-phone"_s);
    phoneLine->setAlignment(Qt::AlignCenter);
    phoneLine->setWordWrap(true);
    UiText::apply(phoneLine, t, t.textTheme.bodyMedium, t.scheme.onSurfaceVariant);

    code_ =
        new AppTextField({.hint = L10n::text(u"请输入验证码"_s, u"請輸入驗證碼"_s, u"Enter the verification code"_s),
                          .keyboardType = KeyboardType::phone,
                          .textInputAction = InputAction::done,
                          .semanticLabel = L10n::text(u"验证码"_s, u"驗證碼"_s, u"Code"_s)});
    code_->setObjectName(u"un-register-code-field"_s);
    QPointer<UnRegisterPage> self = this;
    // Testing codeError_ first spares the field a call on each keystroke when no error is shown.
    // The error text and codeError_ therefore have to be set together, as confirm() does.
    connect(code_, &AppTextField::textChanged, this, [self] {
        // Any edit takes a shown refusal away.
        if (self && !self->codeError_.isEmpty()) {
            self->codeError_.clear();
            self->code_->setErrorText(QString());
        }
    });
    codeButton_ = new QPushButton(codeButtonText());
    codeButton_->setObjectName(u"un-register-get-code"_s);
    codeButton_->setMaximumWidth(kButtonMaxWidth);
    codeButton_->setMinimumSize(kButtonMin, kButtonMin);
    // A click handler cannot await, so the coroutine runs detached and tests the page before using
    // it.
    connect(codeButton_, &QPushButton::clicked, this, [self] {
        launchDetached([self]() -> QCoro::Task<void> {
            if (self)
                co_await self->getCode();
        });
    });
    auto* codeRow = new QWidget;
    auto* row = new QHBoxLayout(codeRow);
    row->setContentsMargins(QMargins());
    row->setSpacing(PageLayout::spacingOf(PageLayout::Gap::item, codeRow));
    auto* label = new QLabel(L10n::text(u"验证码"_s, u"驗證碼"_s, u"Code"_s));
    UiText::apply(label, t, t.textTheme.bodyLarge, t.scheme.onSurface);
    row->addWidget(label);
    row->addWidget(code_, 1);
    row->addWidget(codeButton_);

    auto* codeCard = new SectionCard({});
    auto* inner = new QWidget;
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(PageLayout::marginsOf(PageLayout::Inset::row, inner));
    column->setSpacing(PageLayout::spacingOf(PageLayout::Gap::item, inner));
    column->addWidget(phoneLine);
    column->addWidget(codeRow);
    codeCard->addChild(inner);

    auto* content = new QWidget;
    auto* list = new QVBoxLayout(content);
    list->setContentsMargins(QMargins());
    list->setSpacing(PageLayout::spacingOf(PageLayout::Gap::card, content));
    list->addWidget(notice);
    list->addWidget(codeCard);
    list->addStretch(1);
    auto* body = PageBody::scrolling(content, AppTheme::of(this).components.bodyWidth);
    body->setObjectName(u"un-register-page-scroll"_s);

    actions_ = new AdaptiveActions({.label = L10n::text(u"确认注销"_s, u"確認註銷"_s, u"Delete account"_s),
                                    .action = [self]() -> QCoro::Task<void> {
                                        if (self)
                                            co_await self->confirm();
                                    },
                                    .prominent = true});
    actions_->setObjectName(u"un-register-confirm"_s);
    NavScaffoldOptions o;
    o.title = L10n::text(u"账号注销"_s, u"帳號註銷"_s, u"Close account"_s);
    o.body = body;
    o.bottomBar = actions_;
    NavScaffold::mount(this, o);
}

// Can be called as often as needed, since it derives the look from the state each time. Both
// buttons must have been built before.
void UnRegisterPage::refresh()
{
    codeButton_->setText(codeButtonText());
    codeButton_->setEnabled(canSend_);
    if (QPushButton* b = actions_->primaryButton())
        b->setEnabled(!submitting_);
    // Ticks call refresh() each second, also while a deletion is being submitted. Without the test
    // for an existing effect, each of them would replace it with a new one.
    if (submitting_ && !actions_->graphicsEffect()) {
        auto* dim = new QGraphicsOpacityEffect(actions_);
        dim->setOpacity(0.6);
        actions_->setGraphicsEffect(dim);
    } else if (!submitting_) {
        // Setting null deletes the effect, which the widget owns, and ends the dimming.
        actions_->setGraphicsEffect(nullptr);
    }
}

QCoro::Task<void> UnRegisterPage::getCode()
{
    // The checks run before canSend_ is touched, so a refusal leaves the button usable and starts
    // no countdown.
    if (!canSend_)
        co_return;
    const LoginModel login = Session::instance().loginModelOrEmpty();
    if (!mayDelete())
        co_return;
    if (login.isTest()) {
        const QString refusal = L10n::text(u"体验账套不允许清除数据."_s, u"體驗帳套不允許清除資料。"_s,
                                           u"Demo accounts cannot clear data."_s);
        co_await Dialogs::alert(refusal);
        co_return;
    }
    // Cleared before the await, so a second click during the request returns at the top.
    canSend_ = false;
    refresh();
    QPointer<UnRegisterPage> self = this;
    try {
        co_await MeRequests::sendUnregisterCode(login.CompanyCode());
    } catch (const ApiException&) {
        // Silent: the button is usable again at once.
        if (self) {
            self->canSend_ = true;
            self->refresh();
        }
        co_return;
    }
    if (!self)
        co_return;
    // The countdown begins once the server has accepted the request, not at the click. The ticker
    // is stopped first so that a run still going is not started a second time.
    countdown_ = kSeconds;
    ticker_->stop();
    ticker_->start();
    refresh();
}

void UnRegisterPage::onTick()
{
    // A tick without a countdown has nothing to count, so the clock is switched off.
    if (!countdown_) {
        ticker_->stop();
        return;
    }
    countdown_ = *countdown_ - 1;
    // The 60th tick takes the count from 1 to 0. The count is then emptied rather than left at 0,
    // the button is released, and sentBefore_ turns its text into "Resend code" from now on.
    if (*countdown_ <= 0) {
        ticker_->stop();
        countdown_.reset();
        canSend_ = true;
        sentBefore_ = true;
    }
    refresh();
}

// Tells the user about a refusal itself, so callers just return on false.
bool UnRegisterPage::mayDelete() const
{
    // Only the company's own account may close the company; the menu hides the entry from others.
    if (myPageMayCloseAccount())
        return true;
    Hud::loading(Purview::deniedMessage());
    return false;
}

// Goes through permission, code, question and request in that order. Each way out before the
// request leaves the account untouched, and the page must be tested again after each await.
QCoro::Task<void> UnRegisterPage::confirm()
{
    if (submitting_)
        co_return;
    if (!mayDelete())
        co_return;
    // Copied before the question is asked, so the request carries the code as it was when the
    // button was pressed. Trimming is for the empty test alone; the text is sent as typed.
    const QString code = code_->text();
    if (code.trimmed().isEmpty()) {
        const QString missing = L10n::text(u"请输入验证码"_s, u"請輸入驗證碼"_s, u"Enter the verification code"_s);
        codeError_ = missing;
        code_->setErrorText(missing);
        code_->setFocus(Qt::OtherFocusReason);
        Hud::toast(missing);
        refresh();
        co_return;
    }
    // It cannot be undone: one last word from the owner.
    submitting_ = true;
    // The flag is set before the question, not after it, so a second press while the dialog is
    // open cannot start another deletion.
    refresh();
    QPointer<UnRegisterPage> self = this;
    const QString question =
        L10n::text(u"账号注销后将无法恢复，确定要注销吗？"_s, u"帳號註銷後將無法恢復，確定要註銷嗎？"_s,
                   u"A deleted account cannot be restored. Delete the account?"_s);
    QCoro::Task<bool> asking = Dialogs::ask(question, QString(), true);
    const bool yes = co_await std::move(asking);
    // If the page goes away while the question is open, nothing is sent, whatever the answer.
    if (!self)
        co_return;
    // A no unlocks the button and leaves the code in the field for another try.
    if (!yes) {
        submitting_ = false;
        refresh();
        co_return;
    }
    const QString phone = Session::instance().loginModelOrEmpty().CompanyCode();
    try {
        co_await MeRequests::unregister(phone, code);
    } catch (const ApiException& e) {
        Hud::error(e.message());
        // The server's reason is also put on the field, where the next edit clears it. The code
        // stays and the button is released, so the user can correct it and try again.
        if (self) {
            self->submitting_ = false;
            self->codeError_ = e.message();
            self->code_->setErrorText(e.message());
            self->refresh();
        }
        co_return;
    }
    // The account is gone whether or not the page still stands: sign out.
    Hud::loading(L10n::text(u"账号已注销"_s, u"帳號已註銷"_s, u"Account deleted"_s));
    // Neither this event nor the message above touches the page, so no test of self is needed.
    // submitting_ stays set, which keeps the button locked after a successful deletion.
    AppEvents::post(AppEvents::kLogOut);
}
