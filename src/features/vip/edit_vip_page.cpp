// Editing a member: the four sections of the add form without the payment password, save and delete.

#include "features/vip/edit_vip_page.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/model/j.h"
#include "core/net/api_exception.h"
#include "core/platform/scanner.h"
#include "core/session/purview.h"
#include "core/ui/adaptive/adaptive_actions.h"
#include "core/ui/adaptive/adaptive_grid.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/adaptive/section_card.h"
#include "core/ui/date_pickers.h"
#include "core/ui/dialogs.h"
#include "core/ui/form/form_controls.h"
#include "core/ui/form/form_rows.h"
#include "core/ui/hud.h"
#include "core/ui/nav/frame_scheduler.h"
#include "core/ui/nav_scaffold.h"
#include "core/ui/segmented_control.h"
#include "core/ui/theme/app_images.h"
#include "core/ui/ui_style_probe.h"
#include "core/ui/window_class.h"
#include "core/utils/detached_task.h"
#include "core/utils/fmt.h"
#include "features/settings/choose_discount_type_page.h"
#include "features/vip/vip_flag_page.h"
#include "features/vip/vip_requests.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

QToolButton* iconButton(const QString& image, const QString& tooltip, const QString& name)
{
    auto* button = new QToolButton;
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setMinimumSize(48, 48);
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    QWidget* picture = AppImages::image(image, ImageOptions{.width = 26, .height = 26}, button);
    picture->setAttribute(Qt::WA_TransparentForMouseEvents);
    picture->setGeometry(11, 11, 26, 26);
    return button;
}

QWidget* withTrailing(QWidget* field, QWidget* trailing)
{
    auto* box = new QWidget;
    auto* line = new QHBoxLayout(box);
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(field, 1);
    line->addWidget(trailing);
    return box;
}

QWidget* card(const QString& title, const QList<QWidget*>& rows)
{
    auto* section = new SectionCard({.title = title});
    section->addChild(new FormSection(rows, true));
    return section;
}

// A masked value the user may not change: shown, announced as read-only, never edited.
QWidget* readOnlyRow(const QString& label, const QString& value, const QString& name)
{
    auto* field = new AppTextField({.enabled = false});
    field->setText(value);
    field->setObjectName(name);
    field->setAccessibleName(label + u", "_s + value);
    field->setAccessibleDescription(L10n::text(u"只读"_s, u"唯讀"_s, u"Read only"_s));
    return new FormLabelRow(label, field);
}

} // namespace

struct EditVipPage::Form
{
    AppTextField *code = nullptr, *name = nullptr, *phone = nullptr, *tag = nullptr, *qq = nullptr,
                 *wechat = nullptr, *email = nullptr, *address = nullptr, *remark = nullptr;
    FormSelectRow* birthday = nullptr;
    FormSelectRow* discount = nullptr;
    SegmentedControl* sex = nullptr;

    AppTextField* field(Field f) const
    {
        switch (f) {
        case Field::code:
            return code;
        case Field::name:
            return name;
        case Field::phone:
            return phone;
        }
        return nullptr;
    }
};

EditVipPage::EditVipPage(VipInfoModel record, QWidget* parent)
    : AppPage(parent), record_(std::move(record)), f_(std::make_unique<Form>())
{
    setObjectName(u"EditVipPage"_s);
    sex_ = int(J::integer(record_.raw(u"SEX"_s)));
    if (record_.has(u"BIRTHDATE"_s))
        birthday_ = Fmt::longToDate(record_.raw(u"BIRTHDATE"_s));
    if (record_.has(u"DISCOUNTTYPEID"_s))
        discountId_ = J::str(record_.raw(u"DISCOUNTTYPEID"_s));
    discountText_ = record_.DISCOUNTTYPENAME();
    hideVipInfo_ = !Purview::instance().check(kShowMemberInfoPermission);
    classic_ = UiStyleProbe::isClassic(this);
    setupContent();
}

EditVipPage::~EditVipPage() = default;

void EditVipPage::setupContent()
{
    const WindowClass windowClass = WindowClass::of(AppNavigator::state());
    auto* grid = new AdaptiveGrid({.minTileWidth = 360, .spacing = 16});
    grid->setObjectName(u"edit-vip-sections"_s);
    for (QWidget* section : buildSections())
        grid->addTile(section);

    actions_ = new AdaptiveActions(
        {.label = L10n::text(u"保存"_s, u"儲存"_s, u"Save"_s), .action = [this] { return save(); }, .prominent = !classic_},
        {{.label = L10n::text(u"删除"_s, u"刪除"_s, u"Delete"_s), .action = [this] { return remove(); },
          .destructive = true}});
    actions_->setObjectName(u"edit-vip-actions"_s);
    actions_->primaryButton()->setObjectName(u"edit-vip-save"_s);
    actions_->secondaryButtons().value(0)->setObjectName(u"edit-vip-delete"_s);

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 12, 0, 12);
    column->setSpacing(16);
    column->addWidget(grid);
    const bool compact = windowClass == WindowClass::compact;
    if (!compact)
        column->addWidget(actions_);
    column->addStretch(1);

    NavScaffoldOptions o;
    o.title = L10n::text(u"编辑会员"_s, u"編輯會員"_s, u"Edit member"_s);
    o.body = PageBody::scrolling(content, windowClass.isWide() ? 1080 : 720);
    if (compact)
        o.bottomBar = actions_;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new NavScaffold(o));
}

QList<QWidget*> EditVipPage::buildSections()
{
    Form& f = *f_;
    auto clearing = [this](Field field) {
        return [this, field](const QString&) {
            AppTextField* target = f_->field(field);
            if (target && !target->errorLabel()->text().isEmpty())
                target->setErrorText(QString());
        };
    };
    auto input = [this](const QString& label, const QString& hint, KeyboardType keyboard, const QString& value,
                        const QString& name, AppTextField*& out, bool required = false,
                        std::function<void(const QString&)> onChanged = {}) {
        auto* row = new FormInputRow(label, {.hint = hint, .keyboardType = keyboard, .onChanged = onChanged,
                                             .required = required});
        out = row->field();
        out->setText(value);
        out->setObjectName(name);
        return row;
    };

    QList<QWidget*> basic;
    const QString codeLabel = L10n::text(u"会员卡号"_s, u"會員卡號"_s, u"Member card number"_s);
    if (hideVipInfo_) {
        basic << readOnlyRow(codeLabel, record_.CODEDISPLAY(), u"edit-vip-code-display"_s);
    } else {
        f.code = new AppTextField({.hint = L10n::text(u"请输入会员卡号"_s, u"請輸入會員卡號"_s, u"Enter member card number"_s),
                                   .keyboardType = KeyboardType::number,
                                   .onChanged = clearing(Field::code),
                                   .clearButton = true});
        f.code->setText(record_.CODE());
        f.code->setObjectName(u"edit-vip-code"_s);
        QToolButton* scanButton =
            iconButton(u"g扫一扫"_s, L10n::text(u"扫码"_s, u"掃描"_s, u"Scan"_s), u"edit-vip-scan"_s);
        connect(scanButton, &QToolButton::clicked, this, [this] { launchDetached([this]() { return scan(); }); });
        basic << new FormLabelRow(codeLabel, withTrailing(f.code, scanButton), FormLabelRow::Options{.required = true});
    }
    basic << input(L10n::text(u"会员姓名"_s, u"會員姓名"_s, u"Member name"_s),
                   L10n::text(u"请输入会员姓名"_s, u"請輸入會員姓名"_s, u"Enter member name"_s), KeyboardType::text,
                   record_.NAME(), u"edit-vip-name"_s, f.name, true, clearing(Field::name));
    const QString phoneLabel = L10n::text(u"手机号码"_s, u"手機號碼"_s, u"Phone number"_s);
    if (hideVipInfo_)
        basic << readOnlyRow(phoneLabel, record_.MOBILENODISPLAY(), u"edit-vip-phone-display"_s);
    else
        basic << input(phoneLabel, L10n::text(u"请输入手机号码"_s, u"請輸入手機號碼"_s, u"Enter phone number"_s),
                       KeyboardType::phone, record_.MOBILENO(), u"edit-vip-phone"_s, f.phone, true,
                       clearing(Field::phone));

    // A stored value outside the three choices selects none and goes back unchanged.
    f.sex = new SegmentedControl({.labels = {L10n::text(u"男"_s, u"男"_s, u"Male"_s), L10n::text(u"女"_s, u"女"_s, u"Female"_s),
                                             L10n::text(u"未知"_s, u"未知"_s, u"Unknown"_s)},
                                  .selected = (sex_ >= 0 && sex_ <= 2) ? sex_ : -1,
                                  .onSelected = [this](int index) {
                                      if (index >= 0 && index <= 2)
                                          sex_ = index;
                                  }});
    f.sex->setObjectName(u"edit-vip-sex"_s);
    basic << new FormLabelRow(L10n::text(u"会员性别"_s, u"會員性別"_s, u"Member gender"_s), f.sex);

    f.birthday = new FormSelectRow(
        L10n::text(u"会员生日"_s, u"會員生日"_s, u"Birthday"_s),
        birthday_ ? Fmt::displayDate(*birthday_, L10n::current()) : QString(),
        {.placeholder = L10n::text(u"请选择会员生日"_s, u"請選擇會員生日"_s, u"Select birthday"_s),
         .onTap = [this] { launchDetached([this]() { return chooseBirthday(); }); },
         .leading = AppImages::image(u"g生日"_s, ImageOptions{.width = 22, .height = 22})});
    f.birthday->setObjectName(u"edit-vip-birthday"_s);
    basic << f.birthday;

    f.discount = new FormSelectRow(L10n::text(u"消费折扣"_s, u"消費折扣"_s, u"Discount"_s), discountText_,
                                   {.placeholder = L10n::text(u"请选择"_s, u"請選擇"_s, u"Select"_s),
                                    .onTap = [this] { launchDetached([this]() { return chooseDiscount(); }); }});
    f.discount->setObjectName(u"edit-vip-discount"_s);
    f.tag = new AppTextField(
        {.hint = L10n::text(u"请输入会员标签(选填)"_s, u"請輸入會員標籤（選填）"_s, u"Enter member tag (optional)"_s)});
    f.tag->setText(record_.VIPFLAG());
    f.tag->setObjectName(u"edit-vip-tag"_s);
    QToolButton* flagButton = iconButton(u"g会员"_s, L10n::text(u"选择会员标识"_s, u"選擇會員標識"_s, u"Select member tag"_s),
                                         u"edit-vip-choose-flag"_s);
    connect(flagButton, &QToolButton::clicked, this, [this] { launchDetached([this]() { return chooseFlag(); }); });
    QList<QWidget*> membership{
        f.discount, new FormLabelRow(L10n::text(u"会员标签"_s, u"會員標籤"_s, u"Member tag"_s), withTrailing(f.tag, flagButton))};

    QList<QWidget*> contact{
        input(L10n::text(u"QQ号码"_s, u"QQ號碼"_s, u"QQ number"_s),
              L10n::text(u"请输入QQ号码(选填)"_s, u"請輸入QQ號碼（選填）"_s, u"Enter QQ number (optional)"_s),
              KeyboardType::number, record_.QQ(), u"edit-vip-qq"_s, f.qq),
        input(L10n::text(u"微信号码"_s, u"微信號碼"_s, u"WeChat ID"_s),
              L10n::text(u"请输入微信号码(选填)"_s, u"請輸入微信號碼（選填）"_s, u"Enter WeChat ID (optional)"_s),
              KeyboardType::text, record_.WECHAT(), u"edit-vip-wechat"_s, f.wechat),
        input(L10n::text(u"电子信箱"_s, u"電子信箱"_s, u"Email address"_s),
              L10n::text(u"请输入电子邮箱(选填)"_s, u"請輸入電子郵箱（選填）"_s, u"Enter email address (optional)"_s),
              KeyboardType::email, record_.EMAIL(), u"edit-vip-email"_s, f.email),
        input(L10n::text(u"联系地址"_s, u"聯絡地址"_s, u"Address"_s),
              L10n::text(u"请输入联系地址(选填)"_s, u"請輸入聯絡地址（選填）"_s, u"Enter address (optional)"_s),
              KeyboardType::text, record_.ADDRESS(), u"edit-vip-address"_s, f.address),
    };

    auto* remarkRow = new FormTextAreaRow(L10n::text(u"备注说明"_s, u"備註說明"_s, u"Remark"_s),
                                          L10n::text(u"备注说明(选填)"_s, u"備註說明（選填）"_s, u"Remark (optional)"_s), 3);
    f.remark = remarkRow->field();
    f.remark->setText(record_.REMARK());
    f.remark->setObjectName(u"edit-vip-remark"_s);

    return {card(L10n::text(u"基本信息"_s, u"基本資料"_s, u"Basic information"_s), basic),
            card(L10n::text(u"会员权益"_s, u"會員權益"_s, u"Membership"_s), membership),
            card(L10n::text(u"联系方式"_s, u"聯絡方式"_s, u"Contact details"_s), contact),
            card(L10n::text(u"其它信息"_s, u"其他資料"_s, u"Other information"_s), {remarkRow})};
}

void EditVipPage::setSaving(bool saving)
{
    saving_ = saving;
    // The classic look keeps the button live; the save itself ignores the tap.
    if (!classic_)
        actions_->primaryButton()->setEnabled(!saving);
}

void EditVipPage::showValidationError(Field field, const QString& message)
{
    AppTextField* target = f_->field(field);
    target->setErrorText(message);
    Hud::toast(message);
    QPointer<AppTextField> guard = target;
    FrameScheduler::instance().addPostFrameCallback([guard] {
        if (!guard || !guard->isVisible())
            return;
        PageBody::reveal(guard);
        guard->editor()->setFocus(Qt::OtherFocusReason);
    });
}

QCoro::Task<void> EditVipPage::save()
{
    if (saving_)
        co_return;
    const Form& f = *f_;
    // Masked values are not the user's to fix: they go back as stored, unchecked.
    if (!hideVipInfo_ && f.code->text().trimmed().isEmpty()) {
        showValidationError(Field::code, L10n::text(u"请输入会员卡号"_s, u"請輸入會員卡號"_s, u"Enter a member card number"_s));
        co_return;
    }
    if (f.name->text().trimmed().isEmpty()) {
        showValidationError(Field::name, L10n::text(u"请输入会员姓名"_s, u"請輸入會員姓名"_s, u"Enter a member name"_s));
        co_return;
    }
    if (!hideVipInfo_ && f.phone->text().size() != 11) {
        showValidationError(Field::phone,
                            L10n::text(u"请输入有效手机号码"_s, u"請輸入有效手機號碼"_s, u"Enter a valid phone number"_s));
        co_return;
    }
    VipRequests::VipEdit edit;
    edit.code = hideVipInfo_ ? record_.CODE() : f.code->text();
    edit.name = f.name->text();
    edit.phone = hideVipInfo_ ? record_.MOBILENO() : f.phone->text();
    edit.tag = f.tag->text();
    edit.qq = f.qq->text();
    edit.wechat = f.wechat->text();
    edit.email = f.email->text();
    edit.address = f.address->text();
    edit.remark = f.remark->text();
    edit.sex = sex_;
    edit.birthday = birthday_;
    edit.discountId = discountId_;

    QPointer<EditVipPage> self = this;
    setSaving(true);
    try {
        QCoro::Task<void> saving = VipRequests::editVip(record_, edit);
        co_await std::move(saving);
    } catch (const ApiException& e) {
        Hud::message(e.message());
        if (self)
            self->setSaving(false);
        co_return;
    }
    Hud::loading(L10n::text(u"修改会员成功！"_s, u"會員修改成功！"_s, u"Member updated"_s));
    if (self)
        AppNavigator::pop(self);
}

QCoro::Task<void> EditVipPage::remove()
{
    if (deleting_)
        co_return;
    QPointer<EditVipPage> self = this;
    // Held while the question is open: a second press must not ask again.
    deleting_ = true;
    QCoro::Task<bool> asking =
        Dialogs::ask(L10n::text(u"您是否要删除这个会员？"_s, u"確定要刪除此會員嗎？"_s, u"Delete this member?"_s));
    const bool confirmed = co_await std::move(asking);
    if (!self)
        co_return;
    if (!confirmed) {
        deleting_ = false;
        co_return;
    }
    try {
        QCoro::Task<void> deleting = VipRequests::deleteVip(record_);
        co_await std::move(deleting);
    } catch (const ApiException& e) {
        Hud::message(e.message());
        if (self)
            self->deleting_ = false;
        co_return;
    }
    Hud::loading(L10n::text(u"删除会员成功！"_s, u"會員刪除成功！"_s, u"Member deleted"_s));
    if (self)
        AppNavigator::popToRoot();
}

QCoro::Task<void> EditVipPage::scan()
{
    QPointer<EditVipPage> self = this;
    QCoro::Task<std::optional<QString>> scanning = Scanner::scanBarCode(this);
    const std::optional<QString> code = co_await std::move(scanning);
    if (!self || !code)
        co_return;
    // An error shown under the field stays until the next typing or save.
    f_->code->setText(*code);
}

QCoro::Task<void> EditVipPage::chooseFlag()
{
    QPointer<EditVipPage> self = this;
    QCoro::Task<PageResultValue> shown = AppNavigator::pushAdaptive(new VipFlagPage, PresentKind::dialog, true, this);
    const PageResultValue picked = co_await std::move(shown);
    if (!self || !picked.canConvert<VipFlagModel>())
        co_return;
    f_->tag->setText(picked.value<VipFlagModel>().VIPFLAG());
}

QCoro::Task<void> EditVipPage::chooseDiscount()
{
    QPointer<EditVipPage> self = this;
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

QCoro::Task<void> EditVipPage::chooseBirthday()
{
    QPointer<EditVipPage> self = this;
    const QDateTime start = birthday_.value_or(QDateTime::currentDateTime());
    QCoro::Task<std::optional<QDateTime>> sheet = showDateSheet(this, start);
    const std::optional<QDateTime> picked = co_await std::move(sheet);
    if (!self || !picked)
        co_return;
    birthday_ = picked;
    f_->birthday->setValue(Fmt::displayDate(*birthday_, L10n::current()));
}
