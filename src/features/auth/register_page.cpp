#include "features/auth/register_page.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/net/api.h"
#include "core/storage/pref_keys.h"
#include "core/storage/prefs.h"
#include "core/ui/adaptive/adaptive_dialog.h"
#include "core/ui/hud.h"
#include "core/ui/navigator.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/ui_colors.h"
#include "core/ui/verify_code_button.h"
#include "core/ui/window_class.h"
#include "core/utils/detached_task.h"
#include "features/auth/auth_fields.h"
#include "features/auth/sms_code.h"
#include "features/auth/select_trade_page.h"
#include "packages/talvo_ui/app_fonts.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

QFont fontOf(const AppTheme& t, const TextStyle& st) { return AppFonts::font(t.fontFamily, st.size, st.weight); }

QString tradePlaceholder() { return L10n::text(u"请选择您的所属行业"_s, u"請選擇您所屬的行業"_s, u"Select your industry"_s); }

QWidget* groupOf(const QString& title, const QString& note, const QList<QWidget*>& fields, const AppTheme& t)
{
    auto* group = new QWidget;
    auto* col = new QVBoxLayout(group);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto* head = new QWidget(group);
    auto* row = new QHBoxLayout(head);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto* bar = new QFrame(head);
    bar->setFixedSize(3, 16);
    bar->setStyleSheet(u"background: %1; border-radius: 2px;"_s.arg(UiColors::css(t.scheme.primary)));
    auto* label = new QLabel(title, head);
    label->setObjectName(u"groupTitle"_s);
    label->setFont(fontOf(t, t.textTheme.titleSmall));
    label->setAccessibleDescription(u"heading"_s);
    row->addWidget(bar);
    row->addWidget(label, 1);
    col->addWidget(head);
    col->addSpacing(8);
    auto* noteLabel = new QLabel(note, group);
    noteLabel->setWordWrap(true);
    noteLabel->setFont(fontOf(t, t.textTheme.bodySmall));
    noteLabel->setStyleSheet(u"color: %1;"_s.arg(UiColors::css(t.scheme.onSurfaceVariant)));
    col->addWidget(noteLabel);
    col->addSpacing(12);
    for (int i = 0; i < fields.size(); ++i) {
        if (i > 0)
            col->addSpacing(12);
        col->addWidget(fields[i]);
    }
    col->addStretch(1);
    return group;
}

} // namespace

// ---- RegCompleteView -------------------------------------------------------------------------

RegCompleteView::RegCompleteView(const QString& mobile, const QString& password, QWidget* parent) : QFrame(parent)
{
    setObjectName(u"RegCompleteView"_s);
    const AppTheme& t = AppTheme::of(this);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(24, 24, 24, 24);
    col->setSpacing(0);
    auto* title = new QLabel(L10n::text(u"感谢你注册我们的应用"_s, u"感謝您註冊我們的應用程式"_s,
                                        u"Thank you for registering with us"_s), this);
    title->setObjectName(u"regTitle"_s);
    title->setWordWrap(true);
    title->setAlignment(Qt::AlignCenter);
    title->setFont(fontOf(t, t.textTheme.titleLarge));
    title->setStyleSheet(u"color: %1;"_s.arg(UiColors::css(t.scheme.primary)));
    col->addWidget(title);
    col->addSpacing(16);
    auto* intro = new QLabel(L10n::text(u"请牢记您的登录账号信息:"_s, u"請牢記您的登入帳號資訊："_s,
                                        u"Please save your login details:"_s), this);
    intro->setWordWrap(true);
    col->addWidget(intro);
    col->addSpacing(12);
    auto line = [&](const QString& label, const QString& value, bool selectable, const QString& name) {
        auto* l = new QLabel(label.toHtmlEscaped() + u"<b>"_s + value.toHtmlEscaped() + u"</b>"_s, this);
        l->setObjectName(name);
        l->setTextFormat(Qt::RichText);
        l->setMinimumHeight(48);
        if (selectable)
            l->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        col->addWidget(l);
    };
    line(L10n::text(u"商家代码:"_s, u"商家代碼："_s, u"Business code: "_s), mobile, true, u"regBusinessCode"_s);
    col->addSpacing(8);
    line(L10n::text(u"登录用户:"_s, u"登入使用者："_s, u"Login ID: "_s), mobile, true, u"regLoginId"_s);
    col->addSpacing(8);
    line(L10n::text(u"登录密码:"_s, u"登入密碼："_s, u"Password: "_s), masked(password), false, u"regPassword"_s);
    col->addSpacing(16);
    auto* note = new QLabel(L10n::text(u"在使用过程中如遇到疑问，可联系我们的客服。"_s, u"使用期間如有疑問，歡迎聯絡客服。"_s,
                                       u"Questions? Contact customer support."_s), this);
    note->setWordWrap(true);
    note->setStyleSheet(u"color: %1;"_s.arg(UiColors::css(t.scheme.onSurfaceVariant)));
    col->addWidget(note);
    col->addSpacing(16);
    auto* signIn = new QPushButton(L10n::text(u"马上登录"_s, u"立即登入"_s, u"Sign in now"_s), this);
    signIn->setObjectName(u"regSignIn"_s);
    signIn->setProperty("tessaroFilled", true);
    signIn->setMinimumHeight(48);
    auto* cancel = new QPushButton(L10n::text(u"取消"_s, u"取消"_s, u"Cancel"_s), this);
    cancel->setObjectName(u"regCancel"_s);
    cancel->setFlat(true);
    cancel->setMinimumHeight(48);
    col->addWidget(signIn);
    col->addSpacing(8);
    col->addWidget(cancel);
    connect(signIn, &QPushButton::clicked, this, [this] {
        if (Navigator* n = Navigator::of(this))
            n->pop(true);
    });
    connect(cancel, &QPushButton::clicked, this, [this] {
        if (Navigator* n = Navigator::of(this))
            n->pop(false);
    });
}

// ---- RegistPage ------------------------------------------------------------------------------

RegistPage::RegistPage(QWidget* parent) : AppPage(parent)
{
    setObjectName(u"RegistPage"_s);
    const AppTheme& t = AppTheme::of(this);
    const bool classic = isClassicUi(t);

    auto makeField = [this](const QString& name, AuthFieldOptions o) {
        o.onChanged = [this, name](const QString&) { clearError(name); };
        auto* f = new UiStyleAuthTextField(std::move(o));
        f->setObjectName(u"reg."_s + name);
        fields_.insert(name, f);
        return f;
    };
    makeField(u"phone"_s, AuthFieldOptions(L10n::text(u"手机号码"_s, u"手機號碼"_s, u"Mobile"_s),
                                           L10n::text(u"请输入手机号码"_s, u"請輸入手機號碼"_s, u"Enter your mobile number"_s),
                                           AuthKeyboard::phone, true));
    eye_ = new EyeButton(true, [this] {
        obscured_ = !obscured_;
        fields_.value(u"password"_s)->setObscured(obscured_);
        eye_->setObscured(obscured_);
    });
    makeField(u"password"_s, AuthFieldOptions(L10n::text(u"登录密码"_s, u"登入密碼"_s, u"Password"_s),
                                              L10n::text(u"请输入登录密码"_s, u"請輸入登入密碼"_s, u"Enter your password"_s),
                                              AuthKeyboard::visiblePassword, true)
                                 .withObscured(true)
                                 .withSuffix(eye_));
    makeField(u"code"_s, AuthFieldOptions(L10n::text(u"验证码"_s, u"驗證碼"_s, u"Code"_s),
                                          L10n::text(u"请输入验证码"_s, u"請輸入驗證碼"_s, u"Enter the verification code"_s),
                                          AuthKeyboard::number, true));
    makeField(u"company"_s, AuthFieldOptions(L10n::text(u"商家名称"_s, u"商家名稱"_s, u"Business"_s),
                                             L10n::text(u"请输入商家名称"_s, u"請輸入商家名稱"_s, u"Enter a business name"_s),
                                             AuthKeyboard::text, true));
    makeField(u"contact"_s, AuthFieldOptions(L10n::text(u"联系人"_s, u"聯絡人"_s, u"Contact"_s),
                                             L10n::text(u"请输入联系人"_s, u"請輸入聯絡人"_s, u"Enter a contact name"_s),
                                             AuthKeyboard::text, true));
    makeField(u"invitation"_s, AuthFieldOptions(L10n::text(u"邀请码"_s, u"邀請碼"_s, u"Invite code"_s),
                                                L10n::text(u"邀请人商家代码(没有就不填)"_s, u"邀請人商家代碼（沒有可不填）"_s,
                                                           u"Inviter's business code (optional)"_s),
                                                AuthKeyboard::phone));

    codeButton_ = new VerifyCodeButton([this]() { return getVerifyCode(); });
    codeButton_->setObjectName(u"reg.getCode"_s);
    auto* codeRow = new VerifyCodeRow(fields_.value(u"code"_s), codeButton_, classic ? 400 : 300);

    // The industry: a row that opens the picker, with its error under it.
    auto* trade = new QWidget;
    trade->setObjectName(u"reg.trade"_s);
    auto* tradeCol = new QVBoxLayout(trade);
    tradeCol->setContentsMargins(0, 0, 0, 0);
    tradeCol->setSpacing(4);
    auto* tradeButton = new QPushButton(trade);
    tradeButton->setObjectName(u"reg.tradeButton"_s);
    tradeButton->setFlat(true);
    tradeButton->setMinimumHeight(classic ? 56 : 56);
    tradeButton->setCursor(Qt::PointingHandCursor);
    tradeButton->setFocusPolicy(Qt::StrongFocus);
    auto* tradeRow = new QHBoxLayout(tradeButton);
    tradeRow->setContentsMargins(classic ? 16 : 12, 4, classic ? 16 : 8, 4);
    auto* tradeLabel = new QLabel(tradeButton);
    tradeLabel->setTextFormat(Qt::RichText);
    tradeLabel->setText(L10n::text(u"所在行业"_s, u"所屬行業"_s, u"Industry"_s).toHtmlEscaped()
                        + u"<span style=\"color:%1\"> *</span>"_s.arg(t.scheme.error.name()));
    tradeLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    tradeLabel->setFont(fontOf(t, classic ? t.textTheme.bodyLarge : t.textTheme.bodyMedium));
    tradeValue_ = new QLabel(tradeButton);
    tradeValue_->setObjectName(u"reg.tradeValue"_s);
    tradeValue_->setWordWrap(true);
    tradeValue_->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* chevron = new QLabel(u"›"_s, tradeButton);
    chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
    if (classic) {
        tradeLabel->setFixedWidth(112);
        tradeValue_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        QFont f = tradeValue_->font();
        f.setPixelSize(16);
        tradeValue_->setFont(f);
        tradeRow->addWidget(tradeLabel);
        tradeRow->addWidget(tradeValue_, 1);
        tradeButton->setStyleSheet(u"QPushButton#reg\\.tradeButton { background: %1; border: none; border-bottom: 1px solid %2;"
                                   " border-radius: 0; text-align: left; }"
                                   "QPushButton#reg\\.tradeButton:focus { border-bottom: 2px solid %3; }"_s.arg(
                                       UiColors::css(t.scheme.surface), UiColors::css(t.scheme.outlineVariant),
                                       UiColors::css(t.scheme.primary)));
    } else {
        auto* stack = new QVBoxLayout;
        stack->setSpacing(2);
        stack->addWidget(tradeLabel);
        stack->addWidget(tradeValue_);
        tradeRow->addLayout(stack, 1);
        tradeButton->setStyleSheet(u"QPushButton#reg\\.tradeButton { background: %1; border: 1px solid %2; border-radius: 14px; text-align: left; }"
                                   "QPushButton#reg\\.tradeButton:focus { border: 2px solid %3; }"_s.arg(
                                       UiColors::css(t.scheme.surfaceContainerLow), UiColors::css(t.scheme.outlineVariant),
                                       UiColors::css(t.scheme.primary)));
    }
    tradeRow->addWidget(chevron);
    tradeError_ = new QLabel(trade);
    tradeError_->setObjectName(u"authError"_s);
    tradeError_->setWordWrap(true);
    tradeError_->setStyleSheet(u"color: %1;"_s.arg(UiColors::css(t.scheme.error)));
    tradeError_->setContentsMargins(classic ? 16 : 0, 0, classic ? 16 : 0, classic ? 8 : 0);
    tradeError_->hide();
    tradeCol->addWidget(tradeButton);
    tradeCol->addWidget(tradeError_);
    tradeField_ = tradeButton;
    connect(tradeButton, &QPushButton::clicked, this, [this] { launchDetached([this] { return chooseTrade(); }); });

    const QString submit = L10n::text(u"完成注册"_s, u"完成註冊"_s, u"Complete registration"_s);
    action_ = authPrimaryAction(this, submit, [this] { launchDetached([this] { return saveAction(); }); });
    const QString title = L10n::text(u"商家注册"_s, u"商家註冊"_s, u"Business registration"_s);

    QList<QWidget*> ordered = {fields_.value(u"phone"_s), fields_.value(u"password"_s), codeRow,
                               fields_.value(u"company"_s), fields_.value(u"contact"_s), trade,
                               fields_.value(u"invitation"_s)};
    if (classic) {
        classicBody_ = new ClassicAuthFormBody(ordered);
        scaffold_ = new AuthPageScaffold(title, classicBody_, action_, std::nullopt, this);
    } else {
        group1_ = groupOf(L10n::text(u"基本信息"_s, u"基本資訊"_s, u"Basic information"_s),
                          L10n::text(u"请填写完整的商家信息"_s, u"請填寫完整的商家資訊"_s, u"Complete your business information"_s),
                          ordered.mid(0, 3), t);
        group2_ = groupOf(L10n::text(u"商家信息"_s, u"商家資訊"_s, u"Business information"_s),
                          L10n::text(u"完善商家信息，让顾客更容易找到您"_s, u"完善商家資訊，讓顧客更容易找到您"_s,
                                     u"Help customers find your business"_s),
                          ordered.mid(3), t);
        auto* card = new QFrame;
        card->setObjectName(u"reg.card"_s);
        card->setProperty("tessaroCard", true);
        groupGrid_ = new QGridLayout(card);
        groupGrid_->setContentsMargins(16, 16, 16, 16);
        groupGrid_->setHorizontalSpacing(16);
        groupGrid_->setVerticalSpacing(24);
        layoutGroups();
        auto* column = new AuthCentredColumn(card, 1080, QMargins(16, 24, 16, 24));
        modernScroll_ = new QScrollArea;
        modernScroll_->setFrameShape(QFrame::NoFrame);
        modernScroll_->setWidgetResizable(true);
        modernScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        modernScroll_->setWidget(column);
        scaffold_ = new AuthPageScaffold(
            title, modernScroll_, action_,
            AuthPageScaffold::BrandHeader{
                L10n::text(u"开启您的数字化经营之旅"_s, u"開啟您的數位化經營之旅"_s, u"Start your digital business journey"_s),
                L10n::text(u"让每一次经营\n都更简单"_s, u"讓每一次經營\n都更簡單"_s, u"Make every day\nof business simpler"_s), 156},
            this);
    }
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scaffold_);
    refreshTrade();
}

void RegistPage::layoutGroups()
{
    if (!groupGrid_)
        return;
    const bool wide = WindowClass::of(this).isWide();
    if (groupsPlaced_ && wide == groupsWide_)
        return;
    groupsPlaced_ = true;
    groupsWide_ = wide;
    groupGrid_->removeWidget(group1_);
    groupGrid_->removeWidget(group2_);
    if (wide) {
        groupGrid_->addWidget(group1_, 0, 0);
        groupGrid_->addWidget(group2_, 0, 1);
    } else {
        groupGrid_->addWidget(group1_, 0, 0);
        groupGrid_->addWidget(group2_, 1, 0);
    }
}

void RegistPage::resizeEvent(QResizeEvent* event)
{
    AppPage::resizeEvent(event);
    layoutGroups();
}

std::optional<QString> RegistPage::errorOf(const QString& name) const
{
    if (!errors_.contains(name))
        return std::nullopt;
    return errors_.value(name);
}

void RegistPage::clearError(const QString& name)
{
    if (!errors_.remove(name))
        return;
    if (name == u"trade")
        refreshTrade();
    else if (auto* f = fields_.value(name))
        f->setErrorText(std::nullopt);
}

QWidget* RegistPage::focusTarget(const QString& name) const
{
    if (name == u"trade")
        return tradeField_;
    UiStyleAuthTextField* f = fields_.value(name);
    return (f ? f : fields_.value(u"invitation"_s))->lineEdit();
}

void RegistPage::showError(const QString& name, const QString& message)
{
    errors_.insert(name, message);
    if (name == u"trade")
        refreshTrade();
    else if (auto* f = fields_.value(name))
        f->setErrorText(message);
    QWidget* target = focusTarget(name);
    target->setFocus(Qt::OtherFocusReason);
    if (classicBody_) {
        classicBody_->scrollTo(name == u"trade" ? tradeField_ : static_cast<QWidget*>(fields_.value(name)));
    } else if (modernScroll_) {
        QWidget* w = name == u"trade" ? tradeField_ : static_cast<QWidget*>(fields_.value(name));
        const int y = w->mapTo(modernScroll_->widget(), QPoint(0, 0)).y();
        modernScroll_->verticalScrollBar()->setValue(std::max(0, y - int(modernScroll_->viewport()->height() * 0.35)));
    }
    Hud::toast(message);
}

void RegistPage::refreshTrade()
{
    const AppTheme& t = AppTheme::of(this);
    const bool none = !tradeName_.has_value();
    tradeValue_->setText(none ? tradePlaceholder() : *tradeName_);
    tradeValue_->setStyleSheet(u"color: %1;"_s.arg(UiColors::css(none ? t.components.hintColor.isValid()
                                                                              ? t.components.hintColor
                                                                              : t.scheme.onSurfaceVariant
                                                                        : t.scheme.onSurface)));
    const std::optional<QString> error = errorOf(u"trade"_s);
    tradeError_->setVisible(error.has_value());
    tradeError_->setText(error.value_or(QString()));
    tradeField_->setAccessibleName(L10n::text(u"所在行业"_s, u"所屬行業"_s, u"Industry"_s));
    tradeField_->setAccessibleDescription(error.value_or(QString()));
}

void RegistPage::setTrade(const QString& id, const QString& name)
{
    tradeId_ = id;
    tradeName_ = name;
    errors_.remove(u"trade"_s);
    refreshTrade();
}

void RegistPage::setBusy(bool busy)
{
    busy_ = busy;
    setAuthPrimaryActionEnabled(action_, busy ? std::function<void()>() : [this] { launchDetached([this] { return saveAction(); }); });
}

QCoro::Task<bool> RegistPage::getVerifyCode()
{
    QPointer<RegistPage> self = this;
    const QString mobile = fields_.value(u"phone"_s)->text();
    if (mobile.size() != 11) {
        showError(u"phone"_s, SmsCode::invalidMobileText());
        co_return false;
    }
    co_return co_await SmsCode::request(mobile);
}

QCoro::Task<void> RegistPage::chooseTrade()
{
    QPointer<RegistPage> self = this;
    auto* picker = new SelectTradePage;
    const PageResultValue result = co_await AppNavigator::pushAdaptive(picker, PresentKind::dialog, true, this);
    if (!self || !result.isValid() || !result.canConvert<TradeModel>())
        co_return;
    const TradeModel trade = result.value<TradeModel>();
    self->setTrade(trade.ID(), trade.NAME());
}

std::optional<std::pair<QString, QString>> RegistPage::firstFailure() const
{
    // In this order, nothing trimmed; the first failure is the one reported.
    auto text = [this](const QString& name) { return fields_.value(name)->text(); };
    if (text(u"phone"_s).size() != 11)
        return std::pair{u"phone"_s, SmsCode::invalidMobileText()};
    if (text(u"password"_s).isEmpty())
        return std::pair{u"password"_s, L10n::text(u"请输入登录密码"_s, u"請輸入登入密碼"_s, u"Enter your password"_s)};
    if (text(u"code"_s).isEmpty())
        return std::pair{u"code"_s, L10n::text(u"请输入验证码"_s, u"請輸入驗證碼"_s, u"Enter the verification code"_s)};
    if (text(u"company"_s).isEmpty())
        return std::pair{u"company"_s, L10n::text(u"请输入商家名称"_s, u"請輸入商家名稱"_s, u"Enter a business name"_s)};
    if (text(u"contact"_s).isEmpty())
        return std::pair{u"contact"_s, L10n::text(u"请输入商家联系人"_s, u"請輸入商家聯絡人"_s, u"Enter a business contact"_s)};
    if (tradeId_.isEmpty())
        return std::pair{u"trade"_s, tradePlaceholder()};
    return std::nullopt;
}

JsonMap RegistPage::registrationParams() const
{
    auto text = [this](const QString& name) { return fields_.value(name)->text(); };
    const QString mobile = text(u"phone"_s);
    JsonMap params;
    params.insert(u"mobileno"_s, mobile);
    params.insert(u"companyname"_s, text(u"company"_s));
    params.insert(u"tradeid"_s, tradeId_);
    params.insert(u"licenseno"_s, QString());
    params.insert(u"linker"_s, text(u"contact"_s));
    params.insert(u"phoneno"_s, mobile);
    params.insert(u"address"_s, QString());
    params.insert(u"qq"_s, QString());
    params.insert(u"provinceid"_s, QString());
    params.insert(u"cityid"_s, QString());
    params.insert(u"districtid"_s, QString());
    params.insert(u"remark"_s, QString());
    params.insert(u"verifycode"_s, text(u"code"_s));
    params.insert(u"password"_s, text(u"password"_s));
    params.insert(u"shareauthcode"_s, text(u"invitation"_s));
    params.insert(u"regversion"_s, u"3"_s);
    params.insert(u"smssinger"_s, QString());
    params.insert(u"platform"_s, qint64(0));
    return params;
}

QCoro::Task<void> RegistPage::saveAction()
{
    if (busy_)
        co_return;
    QPointer<RegistPage> self = this;
    if (const auto failure = firstFailure()) {
        showError(failure->first, failure->second);
        co_return;
    }
    auto text = [this](const QString& name) { return fields_.value(name)->text(); };
    const QString mobile = text(u"phone"_s);
    setBusy(true);
    if (registeredMobile_ && *registeredMobile_ == mobile) {
        // Already registered from this page: show the details again instead of a second account request.
        co_await regComplete();
        co_return;
    }
    const JsonMap params = registrationParams();
    try {
        co_await Api::call(kRegisterCode, params);
    } catch (const ApiException& e) {
        Hud::message(e.message());
        if (self)
            self->setBusy(false);
        co_return;
    }
    if (!self)
        co_return;
    registeredMobile_ = mobile;
    co_await regComplete();
}

QCoro::Task<void> RegistPage::regComplete()
{
    QPointer<RegistPage> self = this;
    const QString mobile = fields_.value(u"phone"_s)->text();
    const QString password = fields_.value(u"password"_s)->text();
    std::function<QWidget*()> builder = [mobile, password] { return new RegCompleteView(mobile, password); };
    const PageResultValue result = co_await AdaptiveDialog::show(this, builder);
    if (!self)
        co_return;
    if (result.isValid() && result.toBool()) {
        co_await Prefs::setString(PrefKeys::authCode, mobile);
        co_await Prefs::setString(PrefKeys::userCode, mobile);
        co_await Prefs::setString(PrefKeys::password, password);
        if (self)
            AppNavigator::pop(self);
        co_return;
    }
    self->setBusy(false);
}
