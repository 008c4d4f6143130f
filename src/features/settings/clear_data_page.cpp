/*
 * Builds the page that wipes a company's records, and guards that wipe with three gates: a
 * non-blank SMS code, an explicit yes to a question, and a flag that stops a second run while one
 * is busy. The option switches write straight into choice_, and the confirm switch sets confirmed_
 * through a dialog. Getting a code locks its button and starts a 60-tick countdown, which onTick
 * drives until sending is allowed again. clear() reads these members at the moment it is pressed
 * and hands one request to RecordWrite. Work that resumes after a wait checks a QPointer first,
 * because the page may be gone by then.
 */
#include "features/settings/clear_data_page.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/net/api_exception.h"
#include "core/print/legacy_format.h"
#include "core/session/session.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/adaptive/section_card.h"
#include "core/ui/controls/bottom_button_bar.h"
#include "core/ui/controls/painted_button.h"
#include "core/ui/controls/switches.h"
#include "core/ui/controls/verify_code_button.h"
#include "core/ui/dialogs/dialogs.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/form/form_controls.h"
#include "core/ui/form/form_rows.h"
#include "core/ui/form/record_write.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/ui_glyphs.h"
#include "core/utils/detached_task.h"
#include "features/settings/widgets/settings_a_widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>
#include <algorithm>

using namespace Qt::StringLiterals;
using PageLayout::Gap;

namespace {

// The countdown's real clock: one tick a second.
class PageTicker : public SecondTicker
{
public:
    explicit PageTicker(QObject* parent) : SecondTicker(parent)
    {
        // Connects signal to signal, so the page listens only to tick and never to the QTimer.
        // That is what lets another SecondTicker take this one's place without changes to the
        // page.
        connect(&timer_, &QTimer::timeout, this, &SecondTicker::tick);
    }
};

QString businessHelp()
{
    return L10n::text(u"此项必选，将清除充值消费等业务数据"_s, u"此項必選，將清除儲值、消費等業務資料"_s,
                      u"Required. This clears business data such as recharges and purchases."_s);
}

} // namespace

// A null ticker is replaced by a PageTicker, so ticker_ is never null afterwards and the other
// methods use it unchecked.
ClearDataPage::ClearDataPage(SecondTicker* ticker, QWidget* parent)
    : AppPage(parent), ticker_(ticker ? ticker : new PageTicker(this))
{
    setObjectName(u"ClearDataPage"_s);
    // The page becomes the parent of a ticker passed in from outside too, and so deletes it. The
    // caller must not delete it as well or share it with another page.
    ticker_->setParent(this);
    connect(ticker_, &SecondTicker::tick, this, &ClearDataPage::onTick);
    setupContent();
}

ClearDataPage::~ClearDataPage()
{
    // The ticker is a child and is deleted only later, by the base class destructor. Stopping it
    // here means it no longer runs while the page's own members are being destroyed.
    ticker_->stop();
}

// The name does three jobs: it is the key in switches_ and the tail of two object names. For
// example "goods" gives clear-data-switch-goods and clear-data-help-goods. It must be unique on
// the page, since a second insert under the same key would replace the first toggle, and the
// handlers look toggles up by this key.
QWidget* ClearDataPage::switchRow(const QString& name, const QString& label, const QString& help, bool value,
                                  std::function<void(bool)> onChanged)
{
    auto* line = new QWidget;
    auto* box = new QHBoxLayout(line);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(PageLayout::spacingOf(Gap::tight, line));
    box->addWidget(
        UiText::label(label, UiText::Role{&TextTheme::bodyLarge, UiText::Ink::normal}, {}, {.wrap = true}, this), 1);
    // A row with empty help gets no button at all; the confirm row uses this.
    if (!help.isEmpty()) {
        auto* info = new PaintedButton(QString(), PaintedButton::textLook([](const QWidget* w) {
                                           return AppTheme::of(w).scheme.onSurfaceVariant;
                                       }));
        info->setObjectName(u"clear-data-help-"_s + name);
        info->setIcon(UiGlyphs::icon(Glyph::document, AppTheme::of(this).scheme.onSurfaceVariant, 20));
        info->setMinimumSize(48, 48);
        info->setToolTip(L10n::text(u"查看说明"_s, u"查看說明"_s, u"Show details"_s));
        // The tooltip is the same on all the help buttons, so the label is added to tell them
        // apart for a screen reader, as in "Show details: Clear member data".
        info->setAccessibleName(info->toolTip() + u": "_s + label);
        connect(info, &QPushButton::clicked, info, [help] { Dialogs::alert(help); });
        box->addWidget(info);
    }
    // onChanged is moved into the switch here, so the parameter must not be used below this line.
    auto* toggle = new SevenSwitch({.value = value, .onChanged = std::move(onChanged), .semanticLabel = label});
    switches_.insert(name, toggle);
    box->addWidget(toggle);
    auto* row = new FormRow(line, {.minHeight = 56, .padding = PageLayout::marginsOf(PageLayout::Inset::row, this)});
    row->setObjectName(u"clear-data-switch-"_s + name);
    return row;
}

// Creates the three cards first and then stacks them. The stretch at the end takes up spare
// height, so the cards stay together at the top on a tall window.
void ClearDataPage::setupContent()
{
    QWidget* switches = switchesCard();
    QWidget* confirm = confirmCard();
    QWidget* verification = verificationCard();

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(PageLayout::spacingOf(Gap::card, content));
    column->addWidget(switches);
    column->addWidget(confirm);
    column->addWidget(verification);
    column->addStretch(1);

    // The bar is kept in bar_ because clear() passes it to RecordWrite::busyOn.
    bar_ = BottomButtonBar::single(
        L10n::text(u"确认清除"_s, u"確認清除"_s, u"Clear now"_s), [this] { return clear(); },
        AppTheme::of(this).scheme.error, false);
    bar_->setObjectName(u"clear-data-clear"_s);
    NavScaffoldOptions o;
    o.title = L10n::text(u"系统重置"_s, u"系統重設"_s, u"System Reset"_s);
    o.body = PageBody::scrolling(content, AppTheme::of(this).components.bodyWidth);
    o.bottomBar = bar_;
    NavScaffold::mount(this, o);
}

// What to clear: business data (always), members, goods, expenses and the rest.
QWidget* ClearDataPage::switchesCard()
{
    // The handlers live in the switches, so they capture a QPointer and do nothing once the page
    // is gone.
    QPointer<ClearDataPage> self = this;
    auto* switches = new SectionCard({});
    switches->addChild(switchRow(u"business"_s,
                                 L10n::text(u"清除业务数据"_s, u"清除業務資料"_s, u"Clear business data"_s),
                                 businessHelp(), true, [self](bool on) {
                                     // Only turning the switch off needs an answer. Returning on
                                     // true also means that, should setValue(true) below report a
                                     // change, this handler would not go round again.
                                     if (!self || on)
                                         return;
                                     // Business data always go; the switch only says so.
                                     self->switches_.value(u"business"_s)->setValue(true);
                                     Dialogs::alert(businessHelp());
                                 }));
    // Makes a handler for one field of choice_ from a pointer to that member, so that the four
    // optional switches share one piece of code. With &ClearDataChoice::goods, switching on sets
    // choice_.goods to true and switching off sets it to false. Business data has no such handler
    // and leaves choice_ alone.
    const auto flag = [self](bool SettingsRequests::ClearDataChoice::*member) {
        return [self, member](bool on) {
            if (self)
                self->choice_.*member = on;
        };
    };
    switches->addChild(switchRow(u"members"_s, L10n::text(u"清除会员数据"_s, u"清除會員資料"_s, u"Clear member data"_s),
                                 L10n::text(u"选择此项，将清除所有会员信息"_s, u"選擇此項，將清除所有會員資料"_s,
                                            u"Selecting this option clears all member information."_s),
                                 false, flag(&SettingsRequests::ClearDataChoice::members)));
    switches->addChild(switchRow(u"goods"_s, L10n::text(u"清除商品数据"_s, u"清除商品資料"_s, u"Clear product data"_s),
                                 L10n::text(u"选择此项，将清除所有商品信息"_s, u"選擇此項，將清除所有商品資料"_s,
                                            u"Selecting this option clears all product information."_s),
                                 false, flag(&SettingsRequests::ClearDataChoice::goods)));
    switches->addChild(switchRow(u"expenses"_s,
                                 L10n::text(u"清除店铺支出"_s, u"清除店鋪支出"_s, u"Clear shop expenses"_s),
                                 L10n::text(u"选择此项，将清除所有支出数据"_s, u"選擇此項，將清除所有支出資料"_s,
                                            u"Selecting this option clears all expense data."_s),
                                 false, flag(&SettingsRequests::ClearDataChoice::expenses)));
    switches->addChild(switchRow(
        u"other"_s, L10n::text(u"清除其它数据"_s, u"清除其他資料"_s, u"Clear other data"_s),
        L10n::text(
            u"选择此项，将清除所有店铺资料、员工资料、用户资料、积分设置、支付方式、折扣类型等数据"_s,
            u"選擇此項，將清除所有店鋪資料、員工資料、使用者資料、積分設定、付款方式、折扣類型等資料"_s,
            u"Selecting this option clears all shop, employee, and user records, point settings, payment methods, discount types, and other data."_s),
        false, flag(&SettingsRequests::ClearDataChoice::other)));
    return switches;
}

QWidget* ClearDataPage::confirmCard()
{
    QPointer<ClearDataPage> self = this;
    auto* confirm = new SectionCard({});
    confirm->addChild(switchRow(u"confirm"_s,
                                L10n::text(u"确认清除以上选择的数据"_s, u"確認清除以上選取的資料"_s,
                                           u"Confirm clearing the selected data above"_s),
                                QString(), false, [self](bool on) {
                                    // The switch's callback is an ordinary function, while
                                    // changeConfirm is a coroutine that waits for a dialog, so it
                                    // is launched detached and nobody awaits it here. The page is
                                    // checked again inside the task before it is used.
                                    if (self)
                                        launchDetached([self, on]() -> QCoro::Task<void> {
                                            if (self)
                                                co_await self->changeConfirm(on);
                                        });
                                }));
    return confirm;
}

// The code sent to the registrant's phone, asked for before anything is cleared.
QWidget* ClearDataPage::verificationCard()
{
    auto* verification = new SectionCard({});
    verification->setObjectName(u"clear-data-verification"_s);
    verification->addChild(codeNotice());
    verification->addChild(codeBlock());
    // Has to follow codeBlock(), which creates codeButton_. The button is built with an empty text
    // and gets its first label and enabled state here.
    refreshCodeButton();
    return verification;
}

QWidget* ClearDataPage::codeNotice()
{
    // The number shown is the login's company code, the same field getCode() reads when it asks
    // for the SMS.
    const QString phone = Session::instance().loginModelOrEmpty().CompanyCode();
    auto* notice = new QWidget;
    auto* noticeRow = new QHBoxLayout(notice);
    noticeRow->setContentsMargins(PageLayout::marginsOf(PageLayout::Inset::row, this));
    noticeRow->setSpacing(PageLayout::spacingOf(Gap::item, notice));
    auto* sms = new QLabel;
    sms->setPixmap(UiGlyphs::pixmap(Glyph::phone, AppTheme::of(this).scheme.primary, 24));
    noticeRow->addWidget(sms);
    auto* noticeText = UiText::label(
        L10n::text(u"短信验证码将发送至注册人手机["_s + phone + u"]"_s,
                   u"簡訊驗證碼將傳送至註冊人手機["_s + phone + u"]"_s,
                   u"The SMS verification code will be sent to the registrant's phone ["_s + phone + u"]."_s),
        UiText::kMuted, {}, {.wrap = true}, this);
    noticeText->setObjectName(u"clear-data-notice"_s);
    noticeRow->addWidget(noticeText, 1);
    return notice;
}

// The code field and the button that sends one.
QWidget* ClearDataPage::codeBlock()
{
    QPointer<ClearDataPage> self = this;
    // Kept in code_ because clear() reads the text straight from the field; no copy of it is held
    // elsewhere.
    code_ =
        new AppTextField({.hint = L10n::text(u"请输入验证码"_s, u"請輸入驗證碼"_s, u"Enter the verification code"_s),
                          .keyboardType = KeyboardType::phone,
                          .semanticLabel = L10n::text(u"验证码"_s, u"驗證碼"_s, u"Code"_s)});
    code_->setObjectName(u"clear-data-code"_s);
    auto* codeBox = new QWidget;
    auto* codeColumn = new QVBoxLayout(codeBox);
    codeColumn->setContentsMargins(PageLayout::marginsOf(PageLayout::Inset::row, this));
    codeColumn->setSpacing(PageLayout::spacingOf(Gap::tight, codeBox));
    codeColumn->addWidget(UiText::label(L10n::text(u"验证码"_s, u"驗證碼"_s, u"Code"_s),
                                        UiText::Role{&TextTheme::bodyLarge, UiText::Ink::normal}, {}, {.wrap = true},
                                        this));
    codeColumn->addWidget(code_);
    codeButton_ = new PaintedButton(
        QString(), PaintedButton::textLook([](const QWidget* w) { return AppTheme::of(w).scheme.primary; }));
    codeButton_->setObjectName(u"clear-data-get-code"_s);
    codeButton_->setIcon(UiGlyphs::icon(Glyph::phone, AppTheme::of(this).scheme.primary, 18));
    // Wide enough for the longest label, the counting one in English.
    codeButton_->setMinimumSize(168, 48);
    connect(codeButton_, &QPushButton::clicked, this, [self] {
        if (self)
            launchDetached([self]() -> QCoro::Task<void> {
                if (self)
                    co_await self->getCode();
            });
    });
    codeColumn->addWidget(codeButton_, 0, Qt::AlignRight);
    return codeBox;
}

// Derives the button's text, width and enabled state from allowSend_, countdown_ and sentOnce_.
// Call it after changing them, as the button does not follow them by itself.
void ClearDataPage::refreshCodeButton()
{
    QString label;
    // Both conditions matter. While a request is still on its way allowSend_ is false but there is
    // no countdown yet, so the button is disabled and keeps its "Get code" or "Resend" label.
    if (!allowSend_ && countdown_) {
        const QString n = QString::number(*countdown_);
        label = L10n::text(n + u"后重发"_s, n + u"秒後重新傳送"_s, u"Resend in "_s + n + u"s"_s);
    } else if (sentOnce_) {
        label = L10n::text(u"重新发送"_s, u"重新傳送"_s, u"Resend"_s);
    } else {
        label = L10n::text(u"获取验证码"_s, u"取得驗證碼"_s, u"Get code"_s);
    }
    // The text is set before the width is worked out from the same label. A label 80 pixels wide
    // gives 152, so the minimum stays at 168; one of 120 pixels gives 192.
    codeButton_->setText(label);
    // The icon, the padding and the whole label: a counting label never shows cut.
    codeButton_->setMinimumWidth(std::max(168, codeButton_->fontMetrics().horizontalAdvance(label) + 72));
    codeButton_->setEnabled(allowSend_);
}

// Switching off takes effect at once, without a question. Switching on puts the toggle back to off
// while the dialog is open, so a refusal needs no undoing.
QCoro::Task<void> ClearDataPage::changeConfirm(bool on)
{
    SevenSwitch* toggle = switches_.value(u"confirm"_s);
    if (!on) {
        confirmed_ = false;
        co_return;
    }
    // The switch turns on only once the question is answered with yes.
    toggle->setValue(false);
    QPointer<ClearDataPage> self = this;
    const QString question =
        L10n::text(u"您确认要清除以上数据?数据不可恢复."_s, u"您確定要清除以上資料嗎？資料無法復原。"_s,
                   u"Are you sure you want to clear the selected data? This cannot be undone."_s);
    // The page can be closed while the question is open, so self is tested before any member is
    // touched. confirmed_ is still as it was if the answer is no.
    const bool yes = co_await Dialogs::ask(question);
    if (!yes || !self)
        co_return;
    confirmed_ = true;
    self->switches_.value(u"confirm"_s)->setValue(true);
}

// Sends the SMS request and starts the countdown only if it succeeds. A failed request unlocks the
// button right away, with no waiting time.
QCoro::Task<void> ClearDataPage::getCode()
{
    if (!allowSend_)
        co_return;
    const LoginModel login = Session::instance().loginModelOrEmpty();
    // Checked before allowSend_ changes, so a demo login sees the message, no request goes out and
    // the button stays enabled.
    if (login.isTest()) {
        const QString refusal = L10n::text(u"体验账套不允许清除数据."_s, u"體驗帳套不允許清除資料。"_s,
                                           u"Data cannot be cleared in a demo account."_s);
        co_await Dialogs::alert(refusal);
        co_return;
    }
    // Set before the request is awaited, so a second press meanwhile stops at the check above.
    // Otherwise two quick presses could send two codes.
    allowSend_ = false;
    refreshCodeButton();
    const JsonMap params = SettingsRequests::clearDataSmsParams(saRaw(login, u"CompanyCode"_s));
    // Must be taken before the wait below, while the page certainly still exists; both the failure
    // path and the success path depend on it.
    QPointer<ClearDataPage> self = this;
    try {
        co_await SettingsRequests::send(SettingsRequests::kClearDataSmsCode, params);
    } catch (const ApiException&) {
        // No message here: the user may simply ask again.
        if (self) {
            self->allowSend_ = true;
            self->refreshCodeButton();
        }
        co_return;
    }
    if (!self)
        co_return;
    // Set only after a successful send. If the very first request fails, the button goes back to
    // "Get code" instead of "Resend".
    sentOnce_ = true;
    ticker_->stop();
    // The label is not refreshed here; it changes at the next tick, which first subtracts one. The
    // count that starts at 60 therefore first shows as 59.
    countdown_ = 60;
    ticker_->start();
}

void ClearDataPage::onTick()
{
    // A tick without a countdown only stops the ticker. It also protects the line below, since an
    // empty optional must not be dereferenced.
    if (!countdown_) {
        ticker_->stop();
        return;
    }
    *countdown_ -= 1;
    // The 60th tick brings the count to 0. The optional is emptied, not left at 0, and sending is
    // allowed before the refresh below, so the button comes back enabled with the "Resend" label.
    if (*countdown_ <= 0) {
        countdown_.reset();
        allowSend_ = true;
        ticker_->stop();
    }
    refreshCodeButton();
}

// The checks run in a fixed order: already busy, blank code, not confirmed. Only the last one
// shows a message, so with a blank code and no confirmation nothing appears.
QCoro::Task<void> ClearDataPage::clear()
{
    if (clearing_)
        co_return;
    const QString code = code_->text();
    if (LegacyFormat::blank(code))
        co_return;
    if (!confirmed_) {
        Hud::toast(L10n::text(u"请先确认清除以上的数据"_s, u"請先確認清除以上資料"_s,
                              u"Please confirm the selected data before clearing it."_s));
        co_return;
    }
    // Built from the code and switches as they stand at this press, before the wait begins.
    const JsonMap params = SettingsRequests::clearDataParams(
        saRaw(Session::instance().loginModelOrEmpty(), u"CompanyCode"_s), code, choice_);
    // busyOn is given clearing_, the flag tested at the top, together with the bar. This method
    // does not set the flag itself.
    RecordWrite::Request write{
        .code = SettingsRequests::kClearDataCode,
        .params = params,
        .busy = RecordWrite::busyOn(clearing_, bar_),
        .errorBar = true,
        .doneText = L10n::text(u"数据已清除"_s, u"資料已清除"_s, u"Data cleared."_s),
    };
    co_await RecordWrite::submit(this, std::move(write));
}
