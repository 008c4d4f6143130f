/*
 * Composes a text message to a list of members, shows an estimate of its length and cost, and
 * sends it. recount() passes the text, the signature and the number of members to mbSmsCount and
 * stores the result, while refreshLines() only writes stored values to the labels. recount() runs
 * once the widgets are built, when the editor loses the focus, and when loadAccount() brings the
 * account. loadAccount(), chooseVip() and send() are coroutines that may outlive the page, so each
 * checks a QPointer after its wait before it touches a member.
 */
#include "features/marketing/send_sms_page.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/net/api_exception.h"
#include "core/session/session.h"
#include "core/ui/adaptive/adaptive_grid.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/adaptive/section_card.h"
#include "core/ui/adaptive/window_class.h"
#include "core/ui/controls/bottom_button_bar.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/form/form_controls.h"
#include "core/ui/form/form_rows.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/utils/detached_task.h"
#include "core/utils/error_text.h"
#include "core/utils/fmt.h"
#include "features/marketing/marketing_requests.h"
#include "features/marketing/widgets/marketing_b_logic.h"
#include "features/vip/choose_vip_info_page.h"

#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace PageLayout;

namespace {

// A centred line whose number stands out in the error colour: before, the number, after.
QWidget* numberLine(QList<QLabel*>& parts, const QString& name, const AppTheme& t)
{
    // The list must be empty on entry: the row below takes its labels from positions 0 to 2, and
    // setNumberLine() relies on the same order. Only the middle label, the number, gets the error
    // colour and an object name.
    for (int i = 0; i < 3; ++i)
        parts << UiText::label(QString(), t, t.textTheme.bodyMedium, i == 1 ? t.scheme.error : t.scheme.onSurface,
                               i == 1 ? name + u"-number"_s : QString());
    auto* w = row({stretch(), parts.at(0), parts.at(1), parts.at(2), stretch()}, Gap::none);
    w->setObjectName(name);
    return w;
}

void setNumberLine(const QList<QLabel*>& parts, const QString& text, const QString& number)
{
    // Splits at the first place where the number occurs, so the wording before it must hold no
    // digits of its own. "Characters entered: 12 (including…" gives "Characters entered: ", "12"
    // and " (including…". If the number is not found, the whole text goes to the first label and
    // the other two are emptied.
    const qsizetype at = text.indexOf(number);
    parts.at(0)->setText(at < 0 ? text : text.left(at));
    parts.at(1)->setText(at < 0 ? QString() : number);
    parts.at(2)->setText(at < 0 ? QString() : text.mid(at + number.size()));
}

} // namespace

// The order matters: the signature is set before anything counts with it, and recount() needs the
// editor and the labels that setupContent() creates.
SendSmsPage::SendSmsPage(QList<VipInfoModel> vips, QWidget* parent)
    : AppPage(parent), PageLifecycle(this), dataArr_(mbUniqueVips(vips))
{
    setObjectName(u"SendSmsPage"_s);
    // No account is loaded yet, so the signature is worked out from the company name alone;
    // loadAccount() works it out again with the account.
    sign_ = mbSmsSign(std::nullopt, Session::instance().loginModelOrEmpty().CompanyName());
    setupContent();
    recount();
}

void SendSmsPage::setupContent()
{
    QPointer<SendSmsPage> self = this;
    recipientsRow_ =
        new FormSelectRow(L10n::text(u"选择会员"_s, u"選擇會員"_s, u"Select members"_s), QString(), {.onTap = [self] {
                              // The tap starts a coroutine of its own. The page is checked at the
                              // tap and again when the coroutine begins.
                              if (self)
                                  launchDetached([self]() -> QCoro::Task<void> {
                                      if (self)
                                          co_await self->chooseVip();
                                  });
                          }});
    recipientsRow_->setObjectName(u"send-sms-recipients"_s);
    recipientsRow_->setFocusPolicy(Qt::StrongFocus);

    content_ = new AppTextField({.keyboardType = KeyboardType::multiline,
                                 .maxLines = std::nullopt,
                                 .minLines = 5,
                                 .semanticLabel = L10n::text(u"短信内容"_s, u"簡訊內容"_s, u"SMS content"_s)});
    content_->setObjectName(u"send-sms-content"_s);
    // The filter sits on the inner editor, since that is the widget that gets the focus events;
    // eventFilter() compares against the same object.
    content_->editor()->installEventFilter(this);

    const AppTheme& t = AppTheme::of(this);
    balance_ = UiText::label(QString(), t, t.textTheme.bodyMedium, t.scheme.onSurface, u"send-sms-balance"_s);
    signLine_ = UiText::label(QString(), t, t.textTheme.bodyMedium, t.scheme.onSurface, u"send-sms-sign"_s);
    QWidget* chars = numberLine(charParts_, u"send-sms-characters"_s, t);
    QWidget* bill = numberLine(billParts_, u"send-sms-billable"_s, t);
    QLabel* note =
        UiText::label(L10n::text(u"注意这是预估值，会员姓名会占用的几个字是没算进去的，如（张三：）算三个字"_s,
                                 u"注意這是預估值，會員姓名會佔用的字數未計算在內，例如（張三：）算三個字"_s,
                                 u"This is an estimate. Characters used by a member's name are not included; for "
                                 u"example, “Zhang San:” adds three characters."_s),
                      t, t.textTheme.bodySmall, t.scheme.onSurfaceVariant, QString(), {.wrap = true});
    note->setAlignment(Qt::AlignCenter);
    auto* details = column({balance_, signLine_, chars, bill, note}, Gap::tight, Inset::card);

    QLabel* noticeText = UiText::label(mbSmsNotice(), t, t.textTheme.bodySmall, t.scheme.onSurfaceVariant,
                                       u"send-sms-notice"_s, {.wrap = true});
    // The notice starts folded, in step with the unchecked button and its right-pointing arrow.
    noticeText->hide();
    auto* expand = new QToolButton;
    expand->setObjectName(u"send-sms-notice-toggle"_s);
    expand->setText(L10n::text(u"业务须知"_s, u"業務須知"_s, u"Business notice"_s));
    expand->setCheckable(true);
    expand->setAutoRaise(true);
    expand->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    expand->setArrowType(Qt::RightArrow);
    // With the notice label as context, the connection ends when that label is destroyed, so the
    // handler cannot run on a deleted label.
    connect(expand, &QToolButton::toggled, noticeText, [noticeText, expand](bool open) {
        noticeText->setVisible(open);
        expand->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
    });
    auto* notice = column({expand, noticeText}, Gap::tight, Inset::card);

    const auto card = [](const QString& title, QWidget* child, const QString& name) {
        // The grid parts the cards; a card's own window margin would widen every gap.
        auto* c = new SectionCard({.title = title, .margin = QMargins()});
        c->setObjectName(name);
        c->addChild(child);
        return c;
    };
    auto* members = card(L10n::text(u"通知客户"_s, u"通知客戶"_s, u"Notify customers"_s),
                         new FormSection({recipientsRow_}), u"send-sms-section-members"_s);
    auto* text = card(L10n::text(u"短信内容"_s, u"簡訊內容"_s, u"SMS content"_s),
                      column({content_}, Gap::none, Inset::card), u"send-sms-section-content"_s);
    auto* info =
        card(L10n::text(u"短信信息"_s, u"簡訊資訊"_s, u"SMS details"_s), details, u"send-sms-section-details"_s);
    auto* rules =
        card(L10n::text(u"业务须知"_s, u"業務須知"_s, u"Business notice"_s), notice, u"send-sms-section-notice"_s);
    // Two columns where two 360-wide ones fit (a body of 744 or more), else one column in the
    // order members, content, details, notice.
    const int gap = spacingOf(Gap::loose, this);
    auto* grid =
        new AdaptiveGrid({.minTileWidth = 360, .spacing = double(gap), .runSpacing = double(gap), .maxColumns = 2});
    grid->setObjectName(u"send-sms-grid"_s);
    grid->addTile(column({members, text, stretch()}, Gap::loose));
    grid->addTile(column({info, rules, stretch()}, Gap::loose));
    auto* body = column({grid, stretch()}, Gap::section, Inset::page);
    // The button returns the task of send(), so the bar receives the running send and not just a
    // click.
    action_ = BottomButtonBar::single(
        L10n::text(u"确认发送"_s, u"確認發送"_s, u"Send"_s), [this] { return send(); },
        QColor::fromRgba(BottomButtonBar::kLegacyOrange), true);
    action_->setObjectName(u"send-sms-confirm"_s);
    NavScaffoldOptions o;
    o.title = L10n::text(u"发送短信"_s, u"發送簡訊"_s, u"Send SMS"_s);
    body_ = PageBody::scrolling(body, AppTheme::of(this).components.bodyWidth);
    o.body = body_;
    o.bottomBar = action_;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new NavScaffold(o));
    // Fits the body once now; later changes of size go through resizeEvent().
    fitBody();
}

void SendSmsPage::resizeEvent(QResizeEvent* event)
{
    AppPage::resizeEvent(event);
    fitBody();
}

void SendSmsPage::fitBody()
{
    PageBody::fitToWindow(body_, this);
}

void SendSmsPage::recount()
{
    // Reads the editor's text as it stands, untrimmed, so spaces and line breaks are passed to the
    // count too.
    const MbSmsCount c = mbSmsCount(content_->text(), sign_, dataArr_.size());
    characters_ = c.characters;
    billable_ = c.billable;
    refreshLines();
}

void SendSmsPage::refreshLines()
{
    recipientsRow_->setValue(mbSelectedVipsText(dataArr_.size()));
    // Until an account is there, the balance is formatted from a null Json, so the line can be
    // drawn from the first recount on.
    const QString b = Fmt::zi(account_ ? account_->SMSNumber() : Json());
    balance_->setText(L10n::text(u"短信余额:"_s + b + u"条"_s, u"簡訊餘額："_s + b + u"條"_s, u"SMS balance: "_s + b));
    signLine_->setText(L10n::text(u"短信签名:"_s, u"簡訊簽名："_s, u"SMS signature: "_s) + sign_);
    // The same strings go into the sentence and to setNumberLine() as the part to look for, so the
    // search matches exactly what was inserted.
    const QString n = QString::number(characters_), m = QString::number(billable_);
    setNumberLine(
        charParts_,
        L10n::text(u"当前已经输入"_s + n + u"个字(包含短信签名和退订回T)"_s,
                   u"目前已輸入"_s + n + u"個字（包含簡訊簽名和退訂回T）"_s,
                   u"Characters entered: "_s + n + u" (including the SMS signature and Reply T unsubscribe text)"_s),
        n);
    setNumberLine(billParts_,
                  L10n::text(u"当前内容按照"_s + m + u"条短信计费(预估)"_s,
                             u"目前內容依照"_s + m + u"條簡訊計費（預估）"_s, u"Estimated billable messages: "_s + m),
                  m);
}

bool SendSmsPage::eventFilter(QObject* watched, QEvent* event)
{
    // The estimate is brought up to date on leaving the field, not at each keystroke. The event is
    // passed on afterwards, so the editor still handles its own loss of focus.
    if (content_ && watched == content_->editor() && event->type() == QEvent::FocusOut)
        recount();
    return AppPage::eventFilter(watched, event);
}

void SendSmsPage::viewWillAppear()
{
    // The account is asked for at each call of this hook, so a balance that changed while the page
    // was out of view is read again.
    launchDetached([self = QPointer<SendSmsPage>(this)]() -> QCoro::Task<void> {
        if (self)
            co_await self->loadAccount();
    });
}

QCoro::Task<void> SendSmsPage::loadAccount()
{
    QPointer<SendSmsPage> self = this;
    std::optional<CompanyAccountModel> account;
    try {
        QCoro::Task<std::optional<CompanyAccountModel>> asking =
            MarketingRequests::smsAccount(Session::instance().loginModelOrEmpty().CompanyID());
        account = co_await std::move(asking);
    } catch (const ApiException& e) {
        // The message appears only while the page is on view. On this path account_ and sign_ keep
        // their earlier values, so the page remains usable without a balance.
        if (self && self->isVisible())
            Hud::error(e.message());
        co_return;
    }
    if (!self)
        co_return;
    self->account_ = account;
    // The signature counts towards the length, so a new one has to be followed by recount() and
    // not just by refreshLines().
    self->sign_ = mbSmsSign(account, Session::instance().loginModelOrEmpty().CompanyName());
    self->recount();
}

QCoro::Task<void> SendSmsPage::chooseVip()
{
    QPointer<SendSmsPage> self = this;
    // Waits until the chooser closes; its result comes back as a variant.
    const PageResultValue picked =
        co_await AppNavigator::pushAdaptive(new ChooseVipInfoPage(true), PresentKind::largeDialog, true, this);
    // A chooser closed without a result, or with one of another type, leaves the present selection
    // as it is.
    if (!self || !picked.isValid() || !picked.canConvert<QList<VipInfoModel>>())
        co_return;
    // The picked list replaces the old one rather than adding to it, and passes through
    // mbUniqueVips() like the list given to the constructor.
    self->dataArr_ = mbUniqueVips(picked.value<QList<VipInfoModel>>());
    self->refreshLines();
}

// Keeps the flag and the button together: send() tests the flag, so a call that does not come from
// the button is held back as well.
void SendSmsPage::setBusy(bool busy)
{
    sending_ = busy;
    action_->setButtonEnabled(0, !busy);
}

QCoro::Task<void> SendSmsPage::send()
{
    // No wait lies between this test and setBusy(true), so two calls cannot both get past it and
    // send the message twice.
    if (sending_)
        co_return;
    // Taking the focus away gives the editor its focus-out event if it was being edited, so the
    // estimate is recounted before the send.
    if (QWidget* focused = window() ? window()->focusWidget() : nullptr)
        focused->clearFocus();
    if (dataArr_.isEmpty()) {
        Hud::toast(L10n::text(u"请先选择会员"_s, u"請先選擇會員"_s, u"Select at least one member first"_s));
        co_return;
    }
    const QString text = content_->text();
    // Text made only of spaces or line breaks counts as empty. The trimming serves this test
    // alone; the text itself is passed on as typed.
    if (text.trimmed().isEmpty()) {
        Hud::toast(L10n::text(u"短信内容不能为空"_s, u"簡訊內容不能為空"_s, u"SMS content is required"_s));
        co_return;
    }
    // Built before the first wait, so the request carries the members and text that were just
    // checked, whatever is edited on the page meanwhile.
    const JsonMap params = MarketingRequests::sendSmsParams(dataArr_, text);
    QPointer<SendSmsPage> self = this;
    setBusy(true);
    try {
        co_await MarketingRequests::send(MarketingRequests::kSendSmsCode, params);
    } catch (const ApiException& e) {
        // Each failure path frees the button again, so the user can retry with the members and
        // text still in place. If the page is gone, the error is dropped without a message.
        if (self) {
            Hud::message(e.message());
            self->setBusy(false);
        }
        co_return;
    } catch (...) {
        // Anything other than an ApiException is turned into text by errorText(), with a general
        // wording handed in beside it.
        if (self) {
            Hud::message(
                errorText(std::current_exception(), L10n::text(u"发送失败"_s, u"發送失敗"_s, u"Sending failed"_s)));
            self->setBusy(false);
        }
        co_return;
    }
    if (!self)
        co_return;
    Hud::loading(L10n::text(u"发送成功"_s, u"發送成功"_s, u"Sent successfully"_s));
    // The button is not enabled again on success, because the page is popped here.
    AppNavigator::pop(self);
}
