// The signature application wizard's first step: the signature and its usage, the company, its
// legal person, its administrator and the authorisation letter, each period with its own field.
#include "features/sms_sign/sms_sign_apply_page.h"

#include "core/l10n/l10n.h"
#include "core/pay/pay_biz_order.h"
#include "core/platform/platform_channels.h"
#include "core/ui/adaptive/flow_layout.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/adaptive/section_card.h"
#include "core/ui/dialogs/date_pickers.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/form/form_controls.h"
#include "core/ui/form/form_rows.h"
#include "core/ui/text/elided_label.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/utils/detached_task.h"
#include "features/sms_sign/sms_sign_apply_parts.h"
#include "features/sms_sign/sms_sign_errors.h"
#include "features/sms_sign/sms_sign_texts.h"
#include "features/sms_sign/sms_validators.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>
#include <cmath>

using namespace Qt::StringLiterals;
using PageLayout::Gap;

namespace {

QString requiredText()
{
    return L10n::text(u"请填写此项"_s, u"請填寫此項"_s, u"This field is required"_s);
}

// A field under its title, in a card row.
QWidget* labelledRow(const QString& title, QWidget* control, QWidget* context)
{
    return SmsSignApplyParts::inRow(
        PageLayout::column({UiText::label(title, UiText::kBody, {}, {.wrap = true, .plain = true}, context), control},
                           Gap::tight),
        context);
}

// The two lines above the details cards: one phone per administrator, nothing kept on this device.
void addDetailsNotices(QVBoxLayout* column, QWidget* context)
{
    column->addWidget(new SmsSignApplyParts::LooseLine(UiText::label(
        L10n::text(
            u"每家企业的资质管理员请使用各自不同的手机号；公司账号登记的手机号已被其他企业资质使用时，建议先更换再申请。"_s,
            u"每家企業的資質管理員請使用各自不同的手機號；公司帳號登記的手機號已被其他企業資質使用時，建議先更換再申請。"_s,
            u"Use a different phone number for each company qualification administrator. If the number registered "
            u"on the company account is already used by another company qualification, change it before applying."_s),
        UiText::kSmall, u"sms-sign-phone-notice"_s, {.wrap = true, .plain = true}, context)));
    column->addWidget(new SmsSignApplyParts::LooseLine(
        UiText::label(L10n::text(u"企业资质资料只在本次填写中使用，不会保存在本机；补正时需要重新填写。"_s,
                                 u"企業資質資料只在本次填寫中使用，不會儲存在本機；補正時需要重新填寫。"_s,
                                 u"Qualification details are used only during this session and are not stored on "
                                 u"this device. You must enter them again when correcting."_s),
                      UiText::kSmall, u"sms-sign-memory-notice"_s, {.wrap = true, .plain = true}, context)));
}

} // namespace

// One validity period: start, "~", end, the long-term tick and its error.
class SmsPeriodField : public QWidget
{
public:
    // Keeps no period of its own. Each edit reads the current period through read, changes one
    // part with copyWith() and hands the whole period to write, which is expected to store it and
    // call show() again. Without that call the buttons would keep their old captions.
    SmsPeriodField(const QString& label, const QString& name, std::function<SmsPeriod()> read,
                   std::function<void(SmsPeriod)> write)
        : read_(std::move(read)), write_(std::move(write))
    {
        setObjectName(name);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(PageLayout::spacingOf(Gap::tight, this));
        column->addWidget(UiText::label(label, UiText::kBody, {}, {.wrap = true, .plain = true}, this));
        auto* line = new QWidget;
        auto* flow = new FlowLayout(line, 8, 8);
        flow->setContentsMargins(0, 0, 0, 0);
        // Both buttons start without a caption; the first show() writes either the date or the
        // "Start date" and "End date" prompts.
        start_ = SmsSignApplyParts::button(QString(), name + u"-start"_s, false);
        end_ = SmsSignApplyParts::button(QString(), name + u"-end"_s, false);
        longTerm_ = new QCheckBox(L10n::text(u"长期"_s, u"長期"_s, u"Long term"_s));
        longTerm_->setObjectName(name + u"-long-term"_s);
        flow->addWidget(start_);
        flow->addWidget(new QLabel(u"~"_s));
        flow->addWidget(end_);
        flow->addWidget(longTerm_);
        column->addWidget(line);
        error_ = UiText::label(QString(), UiText::Role{&TextTheme::bodySmall, UiText::Ink::error}, name + u"-error"_s,
                               {.wrap = true, .plain = true}, this);
        column->addWidget(error_);
        // The handlers below wait for a date dialog, and the field may be deleted while it is
        // open, so they hold a QPointer and test it again after the await.
        QPointer<SmsPeriodField> self = this;
        connect(start_, &QPushButton::clicked, this, [self] {
            launchDetached([self]() -> QCoro::Task<void> {
                if (!self)
                    co_return;
                const SmsPeriod p = self->read_();
                // The picker opens on the chosen start, or on today by the page's replaceable
                // clock when there is none.
                const QDate initial = p.start.value_or(SmsSignApplyPage::clock()().date());
                const std::optional<QDate> picked = co_await SmsSignApplyPage::dayPicker()(self, initial);
                // The period is read again instead of reusing p, because the form may have changed
                // while the dialog was open and writing p back would undo that. A cancelled dialog
                // returns nothing and writes nothing.
                if (self && picked)
                    self->write_(self->read_().copyWith(*picked));
            });
        });
        connect(end_, &QPushButton::clicked, this, [self] {
            launchDetached([self]() -> QCoro::Task<void> {
                if (!self)
                    co_return;
                const SmsPeriod p = self->read_();
                // Opens on the chosen end, else on the start, else on today. With a start of 1
                // March and no end, the dialog begins at 1 March, close to the dates that make
                // sense.
                const QDate initial = p.end ? *p.end : p.start.value_or(SmsSignApplyPage::clock()().date());
                const std::optional<QDate> picked = co_await SmsSignApplyPage::dayPicker()(self, initial);
                if (self && picked)
                    self->write_(self->read_().copyWith(std::nullopt, *picked));
            });
        });
        connect(longTerm_, &QCheckBox::toggled, this, [self](bool on) {
            // Writes only when the tick differs from the form, so a toggle that merely mirrors the
            // stored value causes no write and no further refresh.
            if (self && self->read_().longTerm != on)
                self->write_(self->read_().copyWith(std::nullopt, std::nullopt, on));
        });
    }

    // Redraws the field from the form and sets its error line. Despite the name it does not make
    // the field itself visible; only the error label is shown or hidden.
    void show(const QString& error)
    {
        const SmsPeriod p = read_();
        start_->setText(p.start ? PayBizOrder::dateText(*p.start)
                                : L10n::text(u"开始日期"_s, u"開始日期"_s, u"Start date"_s));
        // A long-term period shows the fixed end date from longTermEnd(), whatever end is stored,
        // and locks the end button so that date cannot be edited. Without the tick the stored end
        // or the prompt is shown.
        if (p.longTerm)
            end_->setText(PayBizOrder::dateText(SmsPeriod::longTermEnd()));
        else
            end_->setText(p.end ? PayBizOrder::dateText(*p.end)
                                : L10n::text(u"结束日期"_s, u"結束日期"_s, u"End date"_s));
        end_->setEnabled(!p.longTerm);
        // Setting the tick from the form must not count as a user's edit, so toggled is held back
        // until the method returns.
        const QSignalBlocker blocker(longTerm_);
        longTerm_->setChecked(p.longTerm);
        error_->setText(error);
        // An empty error hides the label, so it takes no room under the dates.
        error_->setVisible(!error.isEmpty());
    }
    SmsPeriod period() const { return read_(); }

private:
    // The form owns the period and these two functions are the only way to it. They may be called
    // after the page is gone, so the ones given by periodRow() and personPeriodRow() check the
    // page first.
    std::function<SmsPeriod()> read_;
    std::function<void(SmsPeriod)> write_;
    QPushButton* start_ = nullptr;
    QPushButton* end_ = nullptr;
    QCheckBox* longTerm_ = nullptr;
    QLabel* error_ = nullptr;
};

// Each card method creates its widgets and stores the pointers that refreshDetails() later uses
// without null checks, so all five cards must exist before the first refresh. The period fields
// also need that refresh, as they are built with blank buttons.
QWidget* SmsSignApplyPage::detailsStep()
{
    auto* step = new QWidget;
    step->setObjectName(u"sms-sign-step-details"_s);
    auto* column = new QVBoxLayout(step);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(PageLayout::spacingOf(Gap::card, this));
    addDetailsNotices(column, this);
    column->addWidget(signCard());
    column->addWidget(companyCard());
    column->addWidget(legalCard());
    column->addWidget(adminCard());
    column->addWidget(letterCard());
    return step;
}

// Creates a single-line field but does not connect it to the form: typed text reaches the checks
// through syncForm(), which refreshDetails() calls first.
AppTextField* SmsSignApplyPage::detailField(const QString& name, const QString& hint, const QString& text)
{
    QPointer<SmsSignApplyPage> self = this;
    auto* f = new AppTextField({.hint = hint, .textInputAction = InputAction::next});
    f->setObjectName(name);
    // Set before the signal is connected, so a prefilled value cannot trigger a refresh while the
    // other cards are still unbuilt.
    f->setText(text);
    connect(f, &AppTextField::textChanged, this, [self] {
        // Until errors are shown, typing changes nothing visible in this step, so the refresh is
        // skipped.
        if (self && self->showErrors_)
            self->refreshDetails();
    });
    return f;
}

// The member pointer chooses which period of the form the field edits, so one method serves both
// the business license and the authorisation letter.
QWidget* SmsSignApplyPage::periodRow(const QString& label, const QString& name, SmsPeriod SmsSignForm::*member)
{
    // Shared by both lambdas: once the page is gone, reading gives an empty period and writing
    // does nothing.
    QPointer<SmsSignApplyPage> self = this;
    auto* f = new SmsPeriodField(
        label, name, [self, member] { return self ? self->flow_->form().*member : SmsPeriod(); },
        [self, member](SmsPeriod p) {
            if (!self)
                return;
            self->flow_->form().*member = p;
            // Unlike the text fields, this refreshes whether or not errors are shown, because the
            // new date appears on the button only when show() runs.
            self->refreshDetails();
        });
    // refreshDetails() redraws exactly the fields in this list; one left out would keep its blank
    // captions and never show an error.
    periods_.append(f);
    return SmsSignApplyParts::inRow(f, this);
}

// Works like periodRow() for a period one level deeper. A member pointer cannot name a member
// inside another member, so this one selects the person and the lambdas add idValidityPeriod.
QWidget* SmsSignApplyPage::personPeriodRow(const QString& label, const QString& name,
                                           SmsPersonForm SmsSignForm::*person)
{
    QPointer<SmsSignApplyPage> self = this;
    auto* f = new SmsPeriodField(
        label, name, [self, person] { return self ? (self->flow_->form().*person).idValidityPeriod : SmsPeriod(); },
        [self, person](SmsPeriod p) {
            if (!self)
                return;
            (self->flow_->form().*person).idValidityPeriod = p;
            self->refreshDetails();
        });
    periods_.append(f);
    return SmsSignApplyParts::inRow(f, this);
}

QWidget* SmsSignApplyPage::idTypeRow(const QString& name, SmsPersonForm SmsSignForm::*person)
{
    QPointer<SmsSignApplyPage> self = this;
    auto* box = new QComboBox;
    box->setObjectName(name);
    for (SmsIdType t : SmsIdTypes::kAll)
        box->addItem(SmsIdTypes::label(L10n::current(), t), int(t));
    // Here the enum value is used directly as the row number, which holds only while kAll lists
    // the types in enum order starting from 0.
    box->setCurrentIndex(int((flow_->form().*person).idType));
    // activated fires on a user's choice and not on setCurrentIndex(), so no blocker is needed.
    // The choice goes straight into the form without a refresh, because none of the checks in
    // refreshDetails() look at the ID type.
    connect(box, &QComboBox::activated, this, [self, person, box](int index) {
        if (self)
            (self->flow_->form().*person).idType = SmsIdType(box->itemData(index).toInt());
    });
    return labelledRow(L10n::text(u"证件类型"_s, u"證件類型"_s, u"ID type"_s), box, this);
}

// The name and the purpose are the only inputs that start with text from the page's arguments; the
// company and person fields begin empty.
QWidget* SmsSignApplyPage::signCard()
{
    auto* sign = new SectionCard({.title = L10n::text(u"签名信息"_s, u"簽名資訊"_s, u"Signature"_s)});
    sign->setObjectName(u"sms-sign-card-sign"_s);
    signName_ = detailField(u"sms-sign-name"_s,
                            L10n::text(u"2 到 12 个字，中文、字母或数字"_s, u"2 到 12 個字，中文、字母或數字"_s,
                                       u"2 to 12 characters: Chinese, letters or digits"_s),
                            arguments_.signName);
    sign->addChild(labelledRow(L10n::text(u"签名名称"_s, u"簽名名稱"_s, u"Signature name"_s), signName_, this));
    usage_ = usageField();
    sign->addChild(labelledRow(L10n::text(u"用途说明"_s, u"用途說明"_s, u"Purpose"_s), usage_, this));
    return sign;
}

// Built apart from detailField() because the purpose may span several lines: Enter starts a new
// line instead of moving on, and the box is 3 to 4 lines high. Text, signal and refresh follow the
// same rules as there.
AppTextField* SmsSignApplyPage::usageField()
{
    QPointer<SmsSignApplyPage> self = this;
    auto* usage =
        new AppTextField({.hint = L10n::text(u"说明短信的使用场景，例如会员通知、预约提醒"_s,
                                             u"說明簡訊的使用場景，例如會員通知、預約提醒"_s,
                                             u"Describe how messages are used, for example member notices or booking "
                                             u"reminders"_s),
                          .keyboardType = KeyboardType::multiline,
                          .maxLines = 4,
                          .minLines = 3,
                          .textInputAction = InputAction::newline});
    usage->setObjectName(u"sms-sign-usage"_s);
    usage->setText(arguments_.usageScene);
    connect(usage, &AppTextField::textChanged, this, [self] {
        if (self && self->showErrors_)
            self->refreshDetails();
    });
    return usage;
}

QWidget* SmsSignApplyPage::companyCard()
{
    auto* company = new SectionCard({.title = L10n::text(u"企业信息"_s, u"企業資訊"_s, u"Company"_s)});
    company->setObjectName(u"sms-sign-card-company"_s);
    enterprise_ = detailField(u"sms-sign-enterprise"_s, QString(), QString());
    company->addChild(labelledRow(L10n::text(u"企业名称（与营业执照一致）"_s, u"企業名稱（與營業執照一致）"_s,
                                             u"Company name (as on the business license)"_s),
                                  enterprise_, this));
    // The hint warns before typing that a wrong code cannot be corrected later; in this step the
    // field is only checked for being filled in.
    creditCode_ =
        detailField(u"sms-sign-credit-code"_s,
                    L10n::text(u"提交后不能修改，填错只能作废重申"_s, u"提交後不能修改，填錯只能作廢重申"_s,
                               u"Cannot be changed after submitting. A mistake requires cancelling and reapplying."_s),
                    QString());
    company->addChild(labelledRow(
        L10n::text(u"统一社会信用代码"_s, u"統一社會信用代碼"_s, u"Unified social credit code"_s), creditCode_, this));
    // The name is also the prefix for the field's parts, giving "sms-sign-period-license-start",
    // "-end", "-long-term" and "-error", so it has to be unique among the periods.
    company->addChild(periodRow(L10n::text(u"营业执照有效期"_s, u"營業執照有效期"_s, u"Business license validity"_s),
                                u"sms-sign-period-license"_s, &SmsSignForm::businessLicenseValidityPeriod));
    return company;
}

// The ID type and the validity period write into the form through the member pointer given here,
// so both rows must name the same person. The name and number are plain fields kept in legalName_
// and legalNumber_.
QWidget* SmsSignApplyPage::legalCard()
{
    auto* legal = new SectionCard({.title = L10n::text(u"法人信息"_s, u"法人資訊"_s, u"Legal representative"_s)});
    legal->setObjectName(u"sms-sign-card-legal"_s);
    legalName_ = detailField(u"sms-sign-legal-name"_s, QString(), QString());
    legal->addChild(labelledRow(L10n::text(u"法定代表人姓名"_s, u"法定代表人姓名"_s, u"Legal representative name"_s),
                                legalName_, this));
    legal->addChild(idTypeRow(u"sms-sign-legal-id-type"_s, &SmsSignForm::legalRepresentative));
    legalNumber_ = detailField(u"sms-sign-legal-id-number"_s, QString(), QString());
    legal->addChild(labelledRow(L10n::text(u"证件号"_s, u"證件號"_s, u"ID number"_s), legalNumber_, this));
    legal->addChild(personPeriodRow(L10n::text(u"证件有效期"_s, u"證件有效期"_s, u"ID validity"_s),
                                    u"sms-sign-period-legal"_s, &SmsSignForm::legalRepresentative));
    return legal;
}

// The same rows as legalCard(), bound to qualificationAdmin. The object names carry "admin"
// instead of "legal" to keep the two sets apart.
QWidget* SmsSignApplyPage::adminCard()
{
    auto* admin = new SectionCard(
        {.title = L10n::text(u"资质管理员信息"_s, u"資質管理員資訊"_s, u"Qualification administrator"_s)});
    admin->setObjectName(u"sms-sign-card-admin"_s);
    adminName_ = detailField(u"sms-sign-admin-name"_s, QString(), QString());
    admin->addChild(
        labelledRow(L10n::text(u"资质管理员姓名"_s, u"資質管理員姓名"_s, u"Administrator name"_s), adminName_, this));
    admin->addChild(idTypeRow(u"sms-sign-admin-id-type"_s, &SmsSignForm::qualificationAdmin));
    adminNumber_ = detailField(u"sms-sign-admin-id-number"_s, QString(), QString());
    admin->addChild(labelledRow(L10n::text(u"证件号"_s, u"證件號"_s, u"ID number"_s), adminNumber_, this));
    admin->addChild(personPeriodRow(L10n::text(u"证件有效期"_s, u"證件有效期"_s, u"ID validity"_s),
                                    u"sms-sign-period-admin"_s, &SmsSignForm::qualificationAdmin));
    return admin;
}

// The letter's period sits directly in the form, so periodRow() is enough. Built last, it follows
// the license, legal person and administrator periods in periods_.
QWidget* SmsSignApplyPage::letterCard()
{
    auto* letter = new SectionCard({.title = L10n::text(u"授权书"_s, u"授權書"_s, u"Authorization letter"_s)});
    letter->setObjectName(u"sms-sign-card-letter"_s);
    letter->addChild(periodRow(L10n::text(u"授权书有效期"_s, u"授權書有效期"_s, u"Authorization letter validity"_s),
                               u"sms-sign-period-letter"_s, &SmsSignForm::authorizationLetterValidityPeriod));
    return letter;
}

// Checks the whole step and redraws its errors and period fields. It reports nothing to the caller
// and does not turn errors on; that depends on showErrors_ alone.
void SmsSignApplyPage::refreshDetails()
{
    // Has to come first, so that the checks below see what the fields hold now and not the form
    // from the previous refresh.
    syncForm();
    const SmsSignForm& f = flow_->form();
    const SmsSignContract& c = flow_->contract();
    // The checks run every time, but until showErrors_ is set their result is replaced by an empty
    // text, so an untouched form is not full of errors. The empty text also clears messages that
    // no longer apply.
    auto shown = [this](const QString& text) { return showErrors_ ? text : QString(); };
    const std::optional<SmsSignNameIssue> issue = SmsValidators::signName(f.signName, c);
    signName_->setErrorText(shown(issue ? SmsSignTexts::signNameIssue(L10n::current(), *issue, c) : QString()));
    QString usageError;
    // The blank check comes first, so a purpose made only of spaces reads as required; the length
    // limit is tested only for real text and comes from the contract.
    if (f.usageScene.trimmed().isEmpty())
        usageError = requiredText();
    else if (!SmsValidators::usageSceneValid(f.usageScene, c))
        usageError = L10n::text(u"用途说明不能超过 %1 个字"_s, u"用途說明不能超過 %1 個字"_s,
                                u"The purpose cannot exceed %1 characters"_s)
                         .arg(c.usageSceneMaxLength);
    usage_->setErrorText(shown(usageError));
    // These six share one rule: not empty after trimming, so "  " counts as missing. The text is
    // taken from the widgets themselves, and no format is checked here.
    for (AppTextField* field : {enterprise_, creditCode_, legalName_, legalNumber_, adminName_, adminNumber_})
        field->setErrorText(shown(field->text().trimmed().isEmpty() ? requiredText() : QString()));
    // Taken once, so all periods are judged against the same moment even when the refresh runs
    // around midnight.
    const QDateTime now = clock()();
    for (SmsPeriodField* p : periods_)
        p->show(shown(periodError(p->period(), now)));
}
