// Adding a member: the self-registration QR segment and the manual form.

#include "features/vip/add_vip_page.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/net/api_exception.h"
#include "core/platform/scanner.h"
#include "core/session/session.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/bottom_button_bar.h"
#include "core/ui/date_pickers.h"
#include "core/ui/form/form_controls.h"
#include "core/ui/form/form_rows.h"
#include "core/ui/hud.h"
#include "core/ui/nav/frame_scheduler.h"
#include "core/ui/nav_scaffold.h"
#include "core/ui/segmented_control.h"
#include "core/ui/switches.h"
#include "core/ui/theme/app_images.h"
#include "core/ui/window_class.h"
#include "core/utils/detached_task.h"
#include "core/utils/fmt.h"
#include "features/settings/choose_discount_type_page.h"
#include "features/vip/vip_flag_page.h"
#include "features/vip/vip_form_sections.h"
#include "features/vip/vip_requests.h"
#include "features/vip/vip_we_chat_qr_list.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

bool isSixDigits(const QString& text)
{
    if (text.size() != 6)
        return false;
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

QWidget* section(const QString& title, const QList<QWidget*>& rows)
{
    return new FormSection(rows, false, new GradientSectionHeader(title));
}

} // namespace

struct AddVipPage::Form
{
    AppTextField *code = nullptr, *name = nullptr, *phone = nullptr, *password = nullptr, *tag = nullptr,
                 *qq = nullptr, *wechat = nullptr, *email = nullptr, *address = nullptr, *remark = nullptr;
    QWidget* codeRow = nullptr;
    QWidget* passwordHolder = nullptr;
    FormLabelRow* passwordRow = nullptr;
    FormSelectRow* birthday = nullptr;
    FormSelectRow* discount = nullptr;
    SegmentedControl* sex = nullptr;
    VipFormSections* sections = nullptr;

    AppTextField* field(Field f) const
    {
        switch (f) {
        case Field::code:
            return code;
        case Field::name:
            return name;
        case Field::phone:
            return phone;
        case Field::password:
            return password;
        }
        return nullptr;
    }
};

AddVipPage::AddVipPage(QWidget* parent) : AppPage(parent), f_(std::make_unique<Form>())
{
    setObjectName(u"AddVipPage"_s);
    const CompanyConfigModel config = Session::instance().loginModelOrEmpty().CompanyConfig();
    if (config.has(u"DISCOUNTTYPEID"_s))
        discountId_ = config.DISCOUNTTYPEID();
    discountText_ = config.str(u"DISCOUNTTYPENAME"_s);
    setupContent();
    // Side by side; either may answer first.
    launchDetached([this]() { return loadRegistrationCode(); });
    launchDetached([this]() { return loadCardNumber(); });
}

AddVipPage::~AddVipPage() = default;

void AddVipPage::setupContent()
{
    const bool wide = WindowClass::of(AppNavigator::state()).isWide();
    const int maxWidth = wide ? 1080 : 720;

    segments_ = new SegmentedControl(
        {.labels = {L10n::text(u"微信会员"_s, u"微信會員"_s, u"WeChat members"_s),
                    L10n::text(u"手工收入"_s, u"手動輸入"_s, u"Manual entry"_s)},
         .selected = 0,
         .onSelected = [this](int index) { setSegment(index); }});
    segments_->setObjectName(u"add-vip-segments"_s);
    auto* header = new PageBody(segments_, maxWidth);

    qrList_ = new VipWeChatQrList;
    auto* qrScroll = new QScrollArea;
    qrScroll->setObjectName(u"add-vip-qr-scroll"_s);
    qrScroll->setWidgetResizable(true);
    qrScroll->setFrameShape(QFrame::NoFrame);
    qrScroll->setWidget(qrList_);

    auto* form = PageBody::scrolling(buildForm(), maxWidth);
    form->setObjectName(u"add-vip-form-scroll"_s);

    stack_ = new QStackedWidget;
    stack_->addWidget(qrScroll);
    stack_->addWidget(form);

    saveBar_ = BottomButtonBar::single(L10n::text(u"保存"_s, u"儲存"_s, u"Save"_s), [this] { return save(); },
                                       QColor::fromRgba(BottomButtonBar::kLegacyOrange), true);
    saveBar_->setObjectName(u"add-vip-save-bar"_s);
    saveBar_->button(0)->setObjectName(u"add-vip-save"_s);

    NavScaffoldOptions o;
    o.title = L10n::text(u"添加会员"_s, u"新增會員"_s, u"Add member"_s);
    o.body = stack_;
    o.header = header;
    o.bottomBar = saveBar_;
    o.leading = new NavCloseButton;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new NavScaffold(o));
    setSegment(0);
}

QWidget* AddVipPage::buildForm()
{
    Form& f = *f_;
    auto clearing = [this](Field field) {
        return [this, field](const QString&) {
            if (field == Field::code)
                codeTouched_ = true;
            AppTextField* target = f_->field(field);
            if (target && !target->errorLabel()->text().isEmpty())
                target->setErrorText(QString());
        };
    };

    // Card number: typed, scanned or handed out by the server.
    f.code = new AppTextField({.hint = L10n::text(u"请输入会员卡号"_s, u"請輸入會員卡號"_s, u"Enter member card number"_s),
                               .keyboardType = KeyboardType::number,
                               .onChanged = clearing(Field::code)});
    f.code->setObjectName(u"add-vip-code"_s);
    auto* scanButton = new QToolButton;
    scanButton->setObjectName(u"add-vip-scan"_s);
    scanButton->setAutoRaise(true);
    scanButton->setMinimumSize(48, 48);
    const QString scanText = L10n::text(u"扫码"_s, u"掃描"_s, u"Scan"_s);
    scanButton->setToolTip(scanText);
    scanButton->setAccessibleName(scanText);
    QWidget* scanPicture = AppImages::image(u"g扫一扫"_s, ImageOptions{.width = 28, .height = 28}, scanButton);
    scanPicture->setAttribute(Qt::WA_TransparentForMouseEvents);
    scanPicture->setGeometry(10, 10, 28, 28);
    connect(scanButton, &QToolButton::clicked, this, [this] { launchDetached([this]() { return scan(); }); });
    auto* codeBox = new QWidget;
    auto* codeLine = new QHBoxLayout(codeBox);
    codeLine->setContentsMargins(0, 0, 0, 0);
    codeLine->addWidget(f.code, 1);
    codeLine->addWidget(scanButton);
    f.codeRow = new FormLabelRow(L10n::text(u"会员卡号"_s, u"會員卡號"_s, u"Member card number"_s), codeBox,
                                 FormLabelRow::Options{.required = true});

    auto* nameRow = new FormInputRow(L10n::text(u"会员姓名"_s, u"會員姓名"_s, u"Member name"_s),
                                     {.hint = L10n::text(u"请输入会员姓名"_s, u"請輸入會員姓名"_s, u"Enter member name"_s),
                                      .onChanged = clearing(Field::name),
                                      .required = true});
    f.name = nameRow->field();
    f.name->setObjectName(u"add-vip-name"_s);
    auto* phoneRow = new FormInputRow(
        L10n::text(u"手机号码"_s, u"手機號碼"_s, u"Phone number"_s),
        {.hint = L10n::text(u"请输入手机号码"_s, u"請輸入手機號碼"_s, u"Enter phone number"_s),
         .keyboardType = KeyboardType::phone,
         .onChanged = clearing(Field::phone),
         .required = true});
    f.phone = phoneRow->field();
    f.phone->setObjectName(u"add-vip-phone"_s);

    f.sex = new SegmentedControl({.labels = {L10n::text(u"男"_s, u"男"_s, u"Male"_s), L10n::text(u"女"_s, u"女"_s, u"Female"_s),
                                             L10n::text(u"未知"_s, u"未知"_s, u"Unknown"_s)},
                                  .selected = sex_,
                                  .onSelected = [this](int index) {
                                      if (index >= 0 && index <= 2)
                                          sex_ = index;
                                  }});
    f.sex->setObjectName(u"add-vip-sex"_s);
    // Narrow rows scroll the three choices sideways rather than squeezing them.
    auto* sexScroll = new QScrollArea;
    sexScroll->setObjectName(u"add-vip-sex-scroll"_s);
    sexScroll->setFrameShape(QFrame::NoFrame);
    sexScroll->setWidgetResizable(true);
    sexScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    sexScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    sexScroll->viewport()->setAutoFillBackground(false);
    sexScroll->setWidget(f.sex);
    sexScroll->setMinimumHeight(f.sex->sizeHint().height() + sexScroll->horizontalScrollBar()->sizeHint().height());
    auto* sexRow = new FormLabelRow(L10n::text(u"会员性别"_s, u"會員性別"_s, u"Member gender"_s), sexScroll);

    f.birthday = new FormSelectRow(L10n::text(u"会员生日"_s, u"會員生日"_s, u"Birthday"_s), QString(),
                                   {.placeholder = L10n::text(u"请选择会员生日"_s, u"請選擇會員生日"_s, u"Select birthday"_s),
                                    .onTap = [this] { launchDetached([this]() { return chooseBirthday(); }); }});
    f.birthday->setObjectName(u"add-vip-birthday"_s);

    f.discount = new FormSelectRow(L10n::text(u"消费折扣"_s, u"消費折扣"_s, u"Discount"_s), discountText_,
                                   {.onTap = [this] { launchDetached([this]() { return chooseDiscount(); }); },
                                    .valueMaxLines = 99});
    f.discount->setObjectName(u"add-vip-discount"_s);

    f.passwordHolder = new QWidget;
    f.passwordHolder->setObjectName(u"add-vip-password-holder"_s);
    auto* holderLayout = new QVBoxLayout(f.passwordHolder);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    holderLayout->setSpacing(0);
    f.password = new AppTextField({.hint = L10n::text(u"请输入消费密码"_s, u"請輸入消費密碼"_s, u"Enter payment password"_s),
                                   .keyboardType = KeyboardType::number,
                                   .obscureText = true,
                                   .onChanged = clearing(Field::password)});
    f.password->setObjectName(u"add-vip-password"_s);
    buildPasswordRow();

    auto* tagField = new AppTextField(
        {.hint = L10n::text(u"请输入会员标签(选填)"_s, u"請輸入會員標籤（選填）"_s, u"Enter member tag (optional)"_s)});
    f.tag = tagField;
    f.tag->setObjectName(u"add-vip-tag"_s);
    auto* tagRow = new FormLabelRow(L10n::text(u"会员标签"_s, u"會員標籤"_s, u"Member tag"_s), tagField,
                                    {.onTap = [this] { launchDetached([this]() { return chooseFlag(); }); },
                                     .arrow = true});
    tagRow->setObjectName(u"add-vip-tag-row"_s);

    auto input = [](const QString& label, const QString& hint, KeyboardType keyboard, const QString& name,
                    AppTextField*& out) {
        auto* row = new FormInputRow(label, {.hint = hint, .keyboardType = keyboard});
        out = row->field();
        out->setObjectName(name);
        return row;
    };
    QWidget* qqRow = input(L10n::text(u"QQ号码"_s, u"QQ號碼"_s, u"QQ number"_s),
                           L10n::text(u"请输入QQ号码(选填)"_s, u"請輸入QQ號碼（選填）"_s, u"Enter QQ number (optional)"_s),
                           KeyboardType::number, u"add-vip-qq"_s, f.qq);
    QWidget* wechatRow = input(L10n::text(u"微信号码"_s, u"微信號碼"_s, u"WeChat ID"_s),
                               L10n::text(u"请输入微信号码(选填)"_s, u"請輸入微信號碼（選填）"_s, u"Enter WeChat ID (optional)"_s),
                               KeyboardType::text, u"add-vip-wechat"_s, f.wechat);
    QWidget* emailRow =
        input(L10n::text(u"电子信箱"_s, u"電子信箱"_s, u"Email address"_s),
              L10n::text(u"请输入电子邮箱(选填)"_s, u"請輸入電子郵箱（選填）"_s, u"Enter email address (optional)"_s),
              KeyboardType::email, u"add-vip-email"_s, f.email);
    QWidget* addressRow = input(L10n::text(u"联系地址"_s, u"聯絡地址"_s, u"Address"_s),
                                L10n::text(u"请输入联系地址(选填)"_s, u"請輸入聯絡地址（選填）"_s, u"Enter address (optional)"_s),
                                KeyboardType::text, u"add-vip-address"_s, f.address);
    QWidget* remarkRow = input(L10n::text(u"备注说明"_s, u"備註說明"_s, u"Remark"_s),
                               L10n::text(u"备注说明(选填)"_s, u"備註說明（選填）"_s, u"Remark (optional)"_s),
                               KeyboardType::text, u"add-vip-remark"_s, f.remark);

    f.sections = new VipFormSections({
        section(L10n::text(u"基本信息"_s, u"基本資料"_s, u"Basic information"_s),
                {f.codeRow, nameRow, phoneRow, sexRow, f.birthday}),
        section(L10n::text(u"会员权益"_s, u"會員權益"_s, u"Membership"_s), {f.discount, f.passwordHolder, tagRow}),
        section(L10n::text(u"联系方式"_s, u"聯絡方式"_s, u"Contact details"_s), {qqRow, wechatRow, emailRow, addressRow}),
        section(L10n::text(u"其它信息"_s, u"其他資料"_s, u"Other information"_s), {remarkRow}),
    });
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 12, 0, 12);
    column->addWidget(f.sections);
    column->addStretch(1);
    return content;
}

void AddVipPage::buildPasswordRow()
{
    Form& f = *f_;
    // The label carries the required mark only while a password is asked for, so the row is
    // made again when the switch moves.
    if (f.passwordRow) {
        f.password->setParent(nullptr);
        f.passwordRow->hide();
        f.passwordRow->deleteLater();
    }
    auto* control = new QWidget;
    auto* box = new QVBoxLayout(control);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(8);
    auto* toggle = new SegmentSwitch(L10n::text(u"无需"_s, u"不需要"_s, u"Not required"_s),
                                     L10n::text(u"需要"_s, u"需要"_s, u"Required"_s), passwordRequired_,
                                     [this](bool on) {
                                         if (on == passwordRequired_)
                                             return;
                                         passwordRequired_ = on;
                                         f_->password->setText(QString());
                                         f_->password->setErrorText(QString());
                                         // Not inside the switch's own signal: the row goes.
                                         QMetaObject::invokeMethod(this, [this] { buildPasswordRow(); },
                                                                   Qt::QueuedConnection);
                                     });
    toggle->setObjectName(u"add-vip-password-switch"_s);
    box->addWidget(toggle, 0, Qt::AlignLeft);
    box->addWidget(f.password);
    f.password->setVisible(passwordRequired_);
    f.passwordRow = new FormLabelRow(L10n::text(u"消费密码"_s, u"消費密碼"_s, u"Payment password"_s), control,
                                     FormLabelRow::Options{.required = passwordRequired_});
    f.passwordRow->setObjectName(u"add-vip-password-row"_s);
    f.passwordHolder->layout()->addWidget(f.passwordRow);
}

void AddVipPage::setSegment(int segment)
{
    if (QWidget* focused = focusWidget())
        focused->clearFocus();
    segments_->setSelected(segment);
    stack_->setCurrentIndex(segment);
    saveBar_->setVisible(segment == 1);
}

void AddVipPage::setSaving(bool saving)
{
    saving_ = saving;
    saveBar_->setButtonEnabled(0, !saving);
}

void AddVipPage::showValidationError(Field field, const QString& message)
{
    AppTextField* target = f_->field(field);
    target->setErrorText(message);
    target->editor()->setFocus(Qt::OtherFocusReason);
    QPointer<AppTextField> guard = target;
    FrameScheduler::instance().addPostFrameCallback([guard] {
        if (guard && guard->isVisible())
            PageBody::reveal(guard);
    });
    Hud::toast(message);
}

QCoro::Task<void> AddVipPage::save()
{
    if (saving_)
        co_return;
    const Form& f = *f_;
    if (f.code->text().trimmed().isEmpty()) {
        showValidationError(Field::code, L10n::text(u"请输入会员卡号"_s, u"請輸入會員卡號"_s, u"Enter a member card number"_s));
        co_return;
    }
    if (f.name->text().trimmed().isEmpty()) {
        showValidationError(Field::name, L10n::text(u"请输入会员姓名"_s, u"請輸入會員姓名"_s, u"Enter a member name"_s));
        co_return;
    }
    // Untrimmed: blanks in a number make it too long.
    if (f.phone->text().size() != 11) {
        showValidationError(Field::phone,
                            L10n::text(u"请输入有效手机号码"_s, u"請輸入有效手機號碼"_s, u"Enter a valid phone number"_s));
        co_return;
    }
    if (passwordRequired_ && !isSixDigits(f.password->text())) {
        showValidationError(Field::password, L10n::text(u"消费密码只能是6位数字"_s, u"消費密碼只能是6位數字"_s,
                                                        u"The payment password must contain exactly 6 digits"_s));
        co_return;
    }
    VipRequests::NewVip vip;
    vip.code = f.code->text();
    vip.name = f.name->text();
    vip.sex = sex_;
    vip.phone = f.phone->text();
    vip.address = f.address->text();
    vip.discountId = discountId_;
    vip.birthday = birthday_;
    vip.wechat = f.wechat->text();
    vip.email = f.email->text();
    if (passwordRequired_)
        vip.password = f.password->text();
    vip.tag = f.tag->text();
    vip.remark = f.remark->text();
    vip.qq = f.qq->text();

    QPointer<AddVipPage> self = this;
    setSaving(true);
    try {
        QCoro::Task<void> adding = VipRequests::addVip(vip);
        co_await std::move(adding);
    } catch (const ApiException& e) {
        Hud::message(e.message());
        if (self)
            self->setSaving(false);
        co_return;
    }
    Hud::loading(L10n::text(u"添加会员成功！"_s, u"新增會員成功！"_s, u"Member added!"_s));
    if (self)
        AppNavigator::pop(self);
}

QCoro::Task<void> AddVipPage::loadRegistrationCode()
{
    QPointer<AddVipPage> self = this;
    try {
        const std::optional<QString> code = co_await VipRequests::registrationCode();
        if (self)
            self->qrList_->setCode(code);
    } catch (const ApiException& e) {
        // A page closed meanwhile has nothing left to explain.
        if (self)
            Hud::error(e.message());
    }
}

QCoro::Task<void> AddVipPage::loadCardNumber()
{
    if (!Session::instance().loginModelOrEmpty().CompanyConfig().AUTOGENVIPCODE())
        co_return;
    QPointer<AddVipPage> self = this;
    try {
        const QString code = co_await VipRequests::newCardNumber();
        // A number the cashier typed or scanned in the meantime wins.
        if (self && !self->codeTouched_)
            self->f_->code->setText(code);
    } catch (const ApiException& e) {
        if (self)
            Hud::message(e.message());
    }
}

QCoro::Task<void> AddVipPage::scan()
{
    QPointer<AddVipPage> self = this;
    // Named before the await: g++ 12 destroys temporaries of a co_await expression twice.
    QCoro::Task<std::optional<QString>> scanning = Scanner::scanBarCode(this);
    const std::optional<QString> code = co_await std::move(scanning);
    if (!self || !code)
        co_return;
    codeTouched_ = true;
    f_->code->setText(*code);
    f_->code->setErrorText(QString());
}

QCoro::Task<void> AddVipPage::chooseFlag()
{
    QPointer<AddVipPage> self = this;
    QCoro::Task<PageResultValue> shown = AppNavigator::pushAdaptive(new VipFlagPage, PresentKind::dialog, true, this);
    const PageResultValue picked = co_await std::move(shown);
    if (!self || !picked.canConvert<VipFlagModel>())
        co_return;
    f_->tag->setText(picked.value<VipFlagModel>().VIPFLAG());
}

QCoro::Task<void> AddVipPage::chooseDiscount()
{
    QPointer<AddVipPage> self = this;
    QCoro::Task<PageResultValue> shown =
        AppNavigator::pushAdaptive(new ChooseDiscountTypePage, PresentKind::dialog, true, this);
    const PageResultValue picked = co_await std::move(shown);
    if (!self || !picked.canConvert<DiscountModel>())
        co_return;
    const DiscountModel discount = picked.value<DiscountModel>();
    discountId_ = discount.ID();
    discountText_ = discount.NAME();
    f_->discount->setValue(discountText_);
}

QCoro::Task<void> AddVipPage::chooseBirthday()
{
    QPointer<AddVipPage> self = this;
    const QDateTime start = birthday_.value_or(QDateTime::currentDateTime());
    QCoro::Task<std::optional<QDateTime>> sheet = showDateSheet(this, start);
    const std::optional<QDateTime> picked = co_await std::move(sheet);
    if (!self || !picked)
        co_return;
    birthday_ = picked;
    f_->birthday->setValue(Fmt::dateToDateStr(*birthday_));
}
