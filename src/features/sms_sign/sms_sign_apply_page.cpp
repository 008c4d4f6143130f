// The signature application wizard: its frame, the details, materials and confirmation steps.
#include "features/sms_sign/sms_sign_apply_page.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/pay/pay_biz_order.h"
#include "core/platform/platform_channels.h"
#include "core/ui/adaptive/flow_layout.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/adaptive/section_card.h"
#include "core/ui/date_pickers.h"
#include "core/ui/elided_label.h"
#include "core/ui/form/form_controls.h"
#include "core/ui/form/form_rows.h"
#include "core/ui/hud.h"
#include "core/ui/nav_scaffold.h"
#include "core/ui/page_layout.h"
#include "core/ui/painted_button.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/ui_style_probe.h"
#include "core/ui/ui_text.h"
#include "core/ui/window_class.h"
#include "core/utils/detached_task.h"
#include "features/sms_sign/sms_sign_errors.h"
#include "features/sms_sign/sms_sign_texts.h"
#include "features/sms_sign/sms_validators.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <cmath>

using namespace Qt::StringLiterals;
using PageLayout::Gap;

namespace {

// A line outside the cards takes their side margin once it is in a window, as the cards do, so
// it stands under their edges.
class LooseLine : public QWidget
{
public:
    explicit LooseLine(QWidget* part, Qt::Alignment alignment = {})
    {
        setObjectName(part->objectName() + u"-line"_s);
        auto* box = new QVBoxLayout(this);
        box->addWidget(part, 0, alignment);
        applyMargin();
    }

protected:
    void showEvent(QShowEvent* event) override
    {
        QWidget::showEvent(event);
        applyMargin();
    }

private:
    void applyMargin()
    {
        const int side = UiStyleProbe::isClassic(this) ? 0 : WindowClass::of(this).sidePadding();
        layout()->setContentsMargins(side, 0, side, 0);
    }
};

QString requiredText()
{
    return L10n::text(u"请填写此项"_s, u"請填寫此項"_s, u"This field is required"_s);
}

QWidget* inRow(QWidget* child, QWidget* context)
{
    return new FormRow(child, {.minHeight = 0, .padding = PageLayout::marginsOf(PageLayout::Inset::row, context)});
}

// A field under its title, in a card row.
QWidget* labelledRow(const QString& title, QWidget* control, QWidget* context)
{
    return inRow(
        PageLayout::column({UiText::label(title, UiText::kBody, {}, {.wrap = true, .plain = true}, context), control},
                           Gap::tight),
        context);
}

// The two lines above the details cards: one phone per administrator, nothing kept on this device.
void addDetailsNotices(QVBoxLayout* column, QWidget* context)
{
    column->addWidget(new LooseLine(UiText::label(
        L10n::text(
            u"每家企业的资质管理员请使用各自不同的手机号；公司账号登记的手机号已被其他企业资质使用时，建议先更换再申请。"_s,
            u"每家企業的資質管理員請使用各自不同的手機號；公司帳號登記的手機號已被其他企業資質使用時，建議先更換再申請。"_s,
            u"Use a different phone number for each company qualification administrator. If the number registered "
            u"on the company account is already used by another company qualification, change it before applying."_s),
        UiText::kSmall, u"sms-sign-phone-notice"_s, {.wrap = true, .plain = true}, context)));
    column->addWidget(new LooseLine(
        UiText::label(L10n::text(u"企业资质资料只在本次填写中使用，不会保存在本机；补正时需要重新填写。"_s,
                                 u"企業資質資料只在本次填寫中使用，不會儲存在本機；補正時需要重新填寫。"_s,
                                 u"Qualification details are used only during this session and are not stored on "
                                 u"this device. You must enter them again when correcting."_s),
                      UiText::kSmall, u"sms-sign-memory-notice"_s, {.wrap = true, .plain = true}, context)));
}

PaintedButton* button(const QString& text, const QString& name, bool filled)
{
    auto primary = [](const QWidget* w) { return AppTheme::of(w).scheme.primary; };
    auto* b = new PaintedButton(
        text, filled ? PaintedButton::filledLook(primary) : PaintedButton::outlinedLook(primary, [](const QWidget* w) {
            return AppTheme::of(w).scheme.outline;
        }));
    b->setObjectName(name);
    b->setMinimumSize(96, 44);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

PaintedButton* textButton(const QString& text, const QString& name)
{
    auto* b = new PaintedButton(
        text, PaintedButton::textLook([](const QWidget* w) { return AppTheme::of(w).scheme.primary; }));
    b->setObjectName(name);
    b->setMinimumHeight(40);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

// The three step marks: a numbered circle over each title, primary up to the current step.
class StepHeader : public QWidget
{
public:
    StepHeader(QStringList titles, int current) : titles_(std::move(titles)), current_(current)
    {
        setObjectName(u"sms-sign-steps"_s);
        setMinimumHeight(64);
        setAccessibleName(titles_.value(current_));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const AppTheme& t = AppTheme::of(this);
        const int n = int(titles_.size());
        const double w = double(width()) / n;
        for (int i = 0; i < n; ++i) {
            const bool reached = i <= current_;
            const QColor fill = reached ? t.scheme.primary : t.scheme.surfaceVariant;
            const QColor ink = reached ? t.scheme.onPrimary : t.scheme.onSurfaceVariant;
            const QPointF centre(w * i + w / 2, 16);
            p.setPen(Qt::NoPen);
            p.setBrush(fill);
            p.drawEllipse(centre, 14, 14);
            p.setPen(ink);
            p.setFont(UiText::font(this, t.textTheme.labelLarge));
            p.drawText(QRectF(centre.x() - 14, 2, 28, 28), Qt::AlignCenter, QString::number(i + 1));
            QFont f = UiText::font(this, t.textTheme.bodySmall);
            f.setBold(i == current_);
            p.setFont(f);
            p.setPen(reached ? t.scheme.primary : t.scheme.onSurfaceVariant);
            p.drawText(QRectF(w * i, 34, w, height() - 34), Qt::AlignHCenter | Qt::AlignTop, titles_.at(i));
        }
    }

private:
    QStringList titles_;
    int current_;
};

} // namespace

// One validity period: start, "~", end, the long-term tick and its error.
class SmsPeriodField : public QWidget
{
public:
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
        start_ = button(QString(), name + u"-start"_s, false);
        end_ = button(QString(), name + u"-end"_s, false);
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
        QPointer<SmsPeriodField> self = this;
        connect(start_, &QPushButton::clicked, this, [self] {
            launchDetached([self]() -> QCoro::Task<void> {
                if (!self)
                    co_return;
                const SmsPeriod p = self->read_();
                const QDate initial = p.start.value_or(SmsSignApplyPage::clock()().date());
                const std::optional<QDate> picked = co_await SmsSignApplyPage::dayPicker()(self, initial);
                if (self && picked)
                    self->write_(self->read_().copyWith(*picked));
            });
        });
        connect(end_, &QPushButton::clicked, this, [self] {
            launchDetached([self]() -> QCoro::Task<void> {
                if (!self)
                    co_return;
                const SmsPeriod p = self->read_();
                const QDate initial = p.end ? *p.end : p.start.value_or(SmsSignApplyPage::clock()().date());
                const std::optional<QDate> picked = co_await SmsSignApplyPage::dayPicker()(self, initial);
                if (self && picked)
                    self->write_(self->read_().copyWith(std::nullopt, *picked));
            });
        });
        connect(longTerm_, &QCheckBox::toggled, this, [self](bool on) {
            if (self && self->read_().longTerm != on)
                self->write_(self->read_().copyWith(std::nullopt, std::nullopt, on));
        });
    }

    void show(const QString& error)
    {
        const SmsPeriod p = read_();
        start_->setText(p.start ? PayBizOrder::dateText(*p.start)
                                : L10n::text(u"开始日期"_s, u"開始日期"_s, u"Start date"_s));
        if (p.longTerm)
            end_->setText(PayBizOrder::dateText(SmsPeriod::longTermEnd()));
        else
            end_->setText(p.end ? PayBizOrder::dateText(*p.end)
                                : L10n::text(u"结束日期"_s, u"結束日期"_s, u"End date"_s));
        end_->setEnabled(!p.longTerm);
        const QSignalBlocker blocker(longTerm_);
        longTerm_->setChecked(p.longTerm);
        error_->setText(error);
        error_->setVisible(!error.isEmpty());
    }
    SmsPeriod period() const { return read_(); }

private:
    std::function<SmsPeriod()> read_;
    std::function<void(SmsPeriod)> write_;
    QPushButton* start_ = nullptr;
    QPushButton* end_ = nullptr;
    QCheckBox* longTerm_ = nullptr;
    QLabel* error_ = nullptr;
};

SmsSignApplyPage::UploaderFactory& SmsSignApplyPage::uploaderFactory()
{
    static UploaderFactory factory = [] { return std::make_shared<HttpSmsOssUploader>(); };
    return factory;
}

SmsSignApplyPage::DayPicker& SmsSignApplyPage::dayPicker()
{
    static DayPicker picker = [](QWidget* context, QDate initial) -> QCoro::Task<std::optional<QDate>> {
        const std::optional<QDateTime> start = QDateTime(initial, QTime(0, 0));
        const std::optional<QDateTime> picked = co_await showDateSheet(context, start);
        // The picker's own range is wider than any document's.
        if (!picked || picked->date() < QDate(1990, 1, 1) || picked->date() > QDate(2100, 12, 31))
            co_return std::nullopt;
        co_return picked->date();
    };
    return picker;
}

std::function<QDateTime()>& SmsSignApplyPage::clock()
{
    static std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
    return now;
}

QString SmsSignApplyPage::periodError(const SmsPeriod& period, const QDateTime& now)
{
    if (!period.isComplete())
        return L10n::text(u"请选择完整的有效期"_s, u"請選擇完整的有效期"_s, u"Select a complete validity period"_s);
    if (period.endsBeforeStart())
        return L10n::text(u"结束日期不能早于开始日期"_s, u"結束日期不能早於開始日期"_s,
                          u"The end date cannot be before the start date"_s);
    if (period.isExpired(now))
        return L10n::text(u"已经过了有效期，请更新证照后再申请"_s, u"已經過了有效期，請更新證照後再申請"_s,
                          u"Already expired. Update the document before applying."_s);
    return QString();
}

SmsSignApplyPage::SmsSignApplyPage(Arguments arguments, QWidget* parent)
    : AppPage(parent), arguments_(std::move(arguments))
{
    setObjectName(u"SmsSignApplyPage"_s);
    flow_ = new SmsSignApplyFlow(arguments_.applyId, arguments_.contract, arguments_.gateway, uploaderFactory()(),
                                 arguments_.version, this);
    flow_->form().signName = arguments_.signName;
    flow_->form().usageScene = arguments_.usageScene;
    QPointer<SmsSignApplyPage> self = this;
    connect(flow_, &SmsSignApplyFlow::changed, this, [self] {
        if (self)
            self->refresh();
    });
    setupContent();
}

SmsSignApplyPage::~SmsSignApplyPage()
{
    if (cooldownTimer_)
        cooldownTimer_->stop();
}

QString SmsSignApplyPage::errorText(const std::exception_ptr& error) const
{
    return SmsSignTexts::error(L10n::current(), error, flow_->contract());
}

QCoro::Task<bool> SmsSignApplyPage::run(std::function<QCoro::Task<void>()> action, std::optional<QString> waitingText)
{
    if (busy_)
        co_return false;
    QPointer<SmsSignApplyPage> self = this;
    busy_ = true;
    refreshNavigation();
    refreshConfirm();
    Hud::waiting(waitingText);
    std::exception_ptr failure;
    try {
        co_await action();
    } catch (...) {
        failure = std::current_exception();
    }
    // The overlay goes first, so the message is not hidden under it.
    Hud::dismiss();
    if (!self)
        co_return !failure;
    if (failure)
        Hud::error(self->errorText(failure));
    self->busy_ = false;
    self->refreshNavigation();
    self->refreshConfirm();
    co_return !failure;
}

void SmsSignApplyPage::setupContent()
{
    auto* list = new QWidget;
    list->setObjectName(u"sms-sign-apply-list"_s);
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(PageLayout::inset(Gap::none, Gap::card, this));
    column->setSpacing(PageLayout::spacingOf(Gap::card, this));
    header_ = new QWidget;
    header_->setLayout(new QVBoxLayout);
    header_->layout()->setContentsMargins(0, 0, 0, 0);
    column->addWidget(header_);
    steps_ = {detailsStep(), materialsStep(), confirmStep()};
    for (QWidget* s : steps_)
        column->addWidget(s);

    auto* nav = new QWidget;
    nav->setObjectName(u"sms-sign-navigation"_s);
    auto* row = new QHBoxLayout(nav);
    row->setContentsMargins(PageLayout::marginsOf(PageLayout::Inset::row, this));
    row->setSpacing(PageLayout::spacingOf(Gap::item, this));
    row->addStretch(1);
    backButton_ = button(L10n::text(u"上一步"_s, u"上一步"_s, u"Back"_s), u"sms-sign-back"_s, false);
    nextButton_ = button(L10n::text(u"下一步"_s, u"下一步"_s, u"Next"_s), u"sms-sign-next"_s, true);
    submitButton_ =
        button(L10n::text(u"提交审核"_s, u"提交審核"_s, u"Submit for review"_s), u"sms-sign-submit"_s, true);
    row->addWidget(backButton_);
    row->addWidget(nextButton_);
    row->addWidget(submitButton_);
    QPointer<SmsSignApplyPage> self = this;
    connect(backButton_, &QPushButton::clicked, this, [self] {
        if (self)
            self->back();
    });
    connect(nextButton_, &QPushButton::clicked, this, [self] {
        launchDetached([self]() -> QCoro::Task<void> {
            if (self)
                co_await self->next();
        });
    });
    connect(submitButton_, &QPushButton::clicked, this, [self] {
        launchDetached([self]() -> QCoro::Task<void> {
            if (self)
                co_await self->submit();
        });
    });
    column->addWidget(nav);
    column->addStretch(1);

    NavScaffoldOptions o;
    o.title = L10n::text(u"申请自有签名"_s, u"申請自有簽名"_s, u"Apply for own signature"_s);
    o.body = PageBody::scrolling(list, 720);
    NavScaffold::mount(this, o);
    refresh();
}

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

AppTextField* SmsSignApplyPage::detailField(const QString& name, const QString& hint, const QString& text)
{
    QPointer<SmsSignApplyPage> self = this;
    auto* f = new AppTextField({.hint = hint, .textInputAction = InputAction::next});
    f->setObjectName(name);
    f->setText(text);
    connect(f, &AppTextField::textChanged, this, [self] {
        if (self && self->showErrors_)
            self->refreshDetails();
    });
    return f;
}

QWidget* SmsSignApplyPage::periodRow(const QString& label, const QString& name, SmsPeriod SmsSignForm::*member)
{
    QPointer<SmsSignApplyPage> self = this;
    auto* f = new SmsPeriodField(
        label, name, [self, member] { return self ? self->flow_->form().*member : SmsPeriod(); },
        [self, member](SmsPeriod p) {
            if (!self)
                return;
            self->flow_->form().*member = p;
            self->refreshDetails();
        });
    periods_.append(f);
    return inRow(f, this);
}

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
    return inRow(f, this);
}

QWidget* SmsSignApplyPage::idTypeRow(const QString& name, SmsPersonForm SmsSignForm::*person)
{
    QPointer<SmsSignApplyPage> self = this;
    auto* box = new QComboBox;
    box->setObjectName(name);
    for (SmsIdType t : SmsIdTypes::kAll)
        box->addItem(SmsIdTypes::label(L10n::current(), t), int(t));
    box->setCurrentIndex(int((flow_->form().*person).idType));
    connect(box, &QComboBox::activated, this, [self, person, box](int index) {
        if (self)
            (self->flow_->form().*person).idType = SmsIdType(box->itemData(index).toInt());
    });
    return labelledRow(L10n::text(u"证件类型"_s, u"證件類型"_s, u"ID type"_s), box, this);
}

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
    creditCode_ =
        detailField(u"sms-sign-credit-code"_s,
                    L10n::text(u"提交后不能修改，填错只能作废重申"_s, u"提交後不能修改，填錯只能作廢重申"_s,
                               u"Cannot be changed after submitting. A mistake requires cancelling and reapplying."_s),
                    QString());
    company->addChild(labelledRow(
        L10n::text(u"统一社会信用代码"_s, u"統一社會信用代碼"_s, u"Unified social credit code"_s), creditCode_, this));
    company->addChild(periodRow(L10n::text(u"营业执照有效期"_s, u"營業執照有效期"_s, u"Business license validity"_s),
                                u"sms-sign-period-license"_s, &SmsSignForm::businessLicenseValidityPeriod));
    return company;
}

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

QWidget* SmsSignApplyPage::letterCard()
{
    auto* letter = new SectionCard({.title = L10n::text(u"授权书"_s, u"授權書"_s, u"Authorization letter"_s)});
    letter->setObjectName(u"sms-sign-card-letter"_s);
    letter->addChild(periodRow(L10n::text(u"授权书有效期"_s, u"授權書有效期"_s, u"Authorization letter validity"_s),
                               u"sms-sign-period-letter"_s, &SmsSignForm::authorizationLetterValidityPeriod));
    return letter;
}

QWidget* SmsSignApplyPage::materialsStep()
{
    const SmsSignContract& c = flow_->contract();
    auto* step = new QWidget;
    step->setObjectName(u"sms-sign-step-materials"_s);
    auto* column = new QVBoxLayout(step);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(PageLayout::spacingOf(Gap::item, this));
    const QString f = SmsSignTexts::formats(c);
    const QString n = QString::number((c.maxBytes + 1048575) / 1048576);
    column->addWidget(new LooseLine(UiText::label(
        L10n::text(u"仅支持 %1 图片，单个文件不超过 %2 MB。"_s, u"僅支援 %1 圖片，單個檔案不超過 %2 MB。"_s,
                   u"Only %1 images up to %2 MB each are supported."_s)
            .arg(f, n),
        UiText::kSmall, u"sms-sign-materials-hint"_s, {.wrap = true, .plain = true}, this)));
    if (c.authorizationLetterTemplateUrl) {
        auto* download = textButton(
            L10n::text(u"下载授权书模板"_s, u"下載授權書範本"_s, u"Download the authorization letter template"_s),
            u"sms-sign-template-download"_s);
        QPointer<SmsSignApplyPage> self = this;
        const std::optional<QString> address = c.authorizationLetterTemplateUrl;
        connect(download, &QPushButton::clicked, this, [self, address] {
            if (self)
                self->openAddress(address);
        });
        column->addWidget(new LooseLine(download, Qt::AlignLeft));
    }
    auto* holder = new QWidget;
    slotsBox_ = new QVBoxLayout(holder);
    slotsBox_->setContentsMargins(0, 0, 0, 0);
    column->addWidget(holder);
    return step;
}

QWidget* SmsSignApplyPage::slotRow(const QString& code, const SmsSlotState& state)
{
    const AppTheme& t = AppTheme::of(this);
    QString status;
    switch (state.phase) {
    case SmsSlotPhase::idle:
        status = state.isRegistered() ? L10n::text(u"已上传"_s, u"已上傳"_s, u"Uploaded"_s)
                                      : L10n::text(u"待上传"_s, u"待上傳"_s, u"Not uploaded"_s);
        break;
    case SmsSlotPhase::preparing:
        status = L10n::text(u"准备中"_s, u"準備中"_s, u"Preparing"_s);
        break;
    case SmsSlotPhase::uploading: {
        const QString p = QString::number(qint64(std::round(state.progress * 100)));
        status = L10n::text(u"上传中 %1%"_s, u"上傳中 %1%"_s, u"Uploading %1%"_s).arg(p);
        break;
    }
    case SmsSlotPhase::registering:
        status = L10n::text(u"登记中"_s, u"登記中"_s, u"Registering"_s);
        break;
    case SmsSlotPhase::failed:
        status = L10n::text(u"上传失败"_s, u"上傳失敗"_s, u"Upload failed"_s);
        break;
    }
    const QColor tone = state.phase == SmsSlotPhase::failed ? t.scheme.error
        : state.isRegistered()                              ? t.scheme.primary
                                                            : t.scheme.onSurface;
    auto* texts = new QWidget;
    auto* column = new QVBoxLayout(texts);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(PageLayout::spacingOf(Gap::hair, this));
    auto* title = UiText::label(SmsSignTexts::slotName(L10n::current(), code), UiText::kBody, {},
                                {.wrap = true, .plain = true}, this);
    column->addWidget(title);
    auto* statusLabel = new QLabel(status);
    statusLabel->setObjectName(u"sms-sign-slot-status-"_s + code);
    UiText::apply(statusLabel, t, t.textTheme.bodyMedium, tone);
    column->addWidget(statusLabel);
    if (state.fileName) {
        auto* file = new ElidedLabel(L10n::text(u"文件："_s, u"檔案："_s, u"File: "_s) + *state.fileName, 1);
        UiText::apply(file, t, t.textTheme.bodySmall, t.scheme.onSurfaceVariant);
        column->addWidget(file);
    }
    if (state.phase == SmsSlotPhase::failed && state.error)
        column->addWidget(UiText::label(errorText(state.error), UiText::Role{&TextTheme::bodySmall, UiText::Ink::error},
                                        u"sms-sign-slot-error-"_s + code, {.wrap = true, .plain = true}, this));
    if (state.phase == SmsSlotPhase::uploading) {
        auto* bar = new QProgressBar;
        bar->setRange(0, 1000);
        bar->setValue(int(std::round(state.progress * 1000)));
        bar->setTextVisible(false);
        bar->setMaximumHeight(6);
        column->addWidget(bar);
    }
    const QString action = state.phase == SmsSlotPhase::failed ? L10n::text(u"重试"_s, u"重試"_s, u"Retry"_s)
        : state.isRegistered() ? L10n::text(u"重新上传"_s, u"重新上傳"_s, u"Replace"_s)
                               : L10n::text(u"选择文件"_s, u"選擇檔案"_s, u"Choose file"_s);
    auto* pick = button(action, u"sms-sign-slot-action-"_s + code, false);
    pick->setEnabled(!state.inTransfer());
    QPointer<SmsSignApplyPage> self = this;
    connect(pick, &QPushButton::clicked, this, [self, code] {
        launchDetached([self, code]() -> QCoro::Task<void> {
            if (self)
                co_await self->pickMaterial(code);
        });
    });
    auto* line = new QWidget;
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(texts, 1);
    row->addWidget(pick, 0, Qt::AlignVCenter);
    auto* r = new FormRow(line, {.minHeight = 72, .padding = PageLayout::marginsOf(PageLayout::Inset::row, this)});
    r->setObjectName(u"sms-sign-slot-"_s + code);
    return r;
}

QWidget* SmsSignApplyPage::confirmStep()
{
    auto* step = new QWidget;
    step->setObjectName(u"sms-sign-step-confirm"_s);
    auto* column = new QVBoxLayout(step);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(PageLayout::spacingOf(Gap::card, this));
    column->addWidget(summaryCard());
    column->addWidget(codeCard());
    column->addWidget(termsStaleLine());
    column->addWidget(termsCheckLine());
    if (flow_->contract().termsUrl)
        column->addWidget(termsOpenLine());
    return step;
}

QWidget* SmsSignApplyPage::summaryCard()
{
    auto* summary = new SectionCard(
        {.title = L10n::text(u"申请内容"_s, u"申請內容"_s, u"Application summary"_s), .dividers = true});
    summary->setObjectName(u"sms-sign-summary"_s);
    const QString titles[] = {L10n::text(u"签名名称"_s, u"簽名名稱"_s, u"Signature name"_s),
                              L10n::text(u"企业名称（与营业执照一致）"_s, u"企業名稱（與營業執照一致）"_s,
                                         u"Company name (as on the business license)"_s),
                              L10n::text(u"用途说明"_s, u"用途說明"_s, u"Purpose"_s)};
    for (int i = 0; i < 3; ++i) {
        summary_[i] = UiText::label(QString(), UiText::kBody, {}, {.wrap = true, .plain = true}, this);
        summary_[i]->setObjectName(u"sms-sign-summary-"_s + QString::number(i));
        summary->addChild(
            inRow(PageLayout::column(
                      {UiText::label(titles[i], UiText::kSmall, {}, {.wrap = true, .plain = true}, this), summary_[i]},
                      Gap::hair),
                  this));
    }
    return summary;
}

// The phone code card: why no code can be asked yet or none is needed, the code with its send button, and
// where it was sent.
QWidget* SmsSignApplyPage::codeCard()
{
    auto* code = new SectionCard(
        {.title = L10n::text(u"管理员手机验证码"_s, u"管理員手機驗證碼"_s, u"Administrator phone code"_s)});
    code->setObjectName(u"sms-sign-code-card"_s);
    auto* box = new QWidget;
    auto* codeColumn = new QVBoxLayout(box);
    codeColumn->setContentsMargins(0, 0, 0, 0);
    codeColumn->setSpacing(PageLayout::spacingOf(Gap::tight, this));
    codeMissing_ =
        UiText::label(L10n::text(u"请先上传齐全 6 项材料再获取验证码。"_s, u"請先上傳齊全 6 項材料再取得驗證碼。"_s,
                                 u"Upload all 6 materials before requesting a code."_s),
                      UiText::kSmall, u"sms-sign-code-missing"_s, {.wrap = true, .plain = true}, this);
    codeNotRequired_ = UiText::label(
        L10n::text(u"无需验证码：本公司已有可复用的已通过资质。"_s, u"無需驗證碼：本公司已有可複用的已通過資質。"_s,
                   u"No code needed: the company already has a reusable approved qualification."_s),
        UiText::kBody, {}, {.wrap = true, .plain = true}, this);
    codeNotRequired_->setObjectName(u"sms-sign-code-not-required"_s);
    codeRow_ = codeEntryRow();
    codeSent_ =
        UiText::label(L10n::text(u"验证码已发送至公司账号登记的手机号，10 分钟内有效。"_s,
                                 u"驗證碼已發送至公司帳號登記的手機號，10 分鐘內有效。"_s,
                                 u"A code was sent to the phone number registered on the company account. It is valid "
                                 u"for 10 minutes."_s),
                      UiText::kSmall, u"sms-sign-code-sent"_s, {.wrap = true, .plain = true}, this);
    codeColumn->addWidget(codeMissing_);
    codeColumn->addWidget(codeNotRequired_);
    codeColumn->addWidget(codeRow_);
    codeColumn->addWidget(codeSent_);
    code->addChild(inRow(box, this));
    return code;
}

QWidget* SmsSignApplyPage::codeEntryRow()
{
    QPointer<SmsSignApplyPage> self = this;
    phoneCode_ = new AppTextField(
        {.hint = L10n::text(u"验证码（4 到 8 位数字）"_s, u"驗證碼（4 到 8 位數字）"_s, u"Code (4 to 8 digits)"_s),
         .keyboardType = KeyboardType::number,
         .textInputAction = InputAction::done,
         .semanticLabel =
             L10n::text(u"验证码（4 到 8 位数字）"_s, u"驗證碼（4 到 8 位數字）"_s, u"Code (4 to 8 digits)"_s)});
    phoneCode_->setObjectName(u"sms-sign-code-input"_s);
    if (QLineEdit* edit = phoneCode_->lineEdit()) {
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(u"[0-9]{0,8}"_s), edit));
        edit->setMaxLength(8);
    }
    connect(phoneCode_, &AppTextField::textChanged, this, [self] {
        if (self && self->showErrors_)
            self->refreshConfirm();
    });
    sendButton_ = button(QString(), u"sms-sign-code-send"_s, false);
    connect(sendButton_, &QPushButton::clicked, this, [self] {
        launchDetached([self]() -> QCoro::Task<void> {
            if (self)
                co_await self->sendCode();
        });
    });
    auto* row = new QWidget;
    auto* codeLine = new QHBoxLayout(row);
    codeLine->setContentsMargins(0, 0, 0, 0);
    codeLine->setSpacing(PageLayout::spacingOf(Gap::item, this));
    codeLine->addWidget(phoneCode_, 1);
    codeLine->addWidget(sendButton_, 0, Qt::AlignTop);
    return row;
}

QWidget* SmsSignApplyPage::termsStaleLine()
{
    termsStale_ = UiText::label(
        L10n::text(u"代理授权条款已更新，请返回刷新后重新确认。"_s, u"代理授權條款已更新，請返回重新整理後重新確認。"_s,
                   u"The agency authorization terms were updated. Go back and refresh to confirm again."_s),
        UiText::Role{&TextTheme::bodySmall, UiText::Ink::error}, u"sms-sign-terms-stale"_s,
        {.wrap = true, .plain = true}, this);
    return new LooseLine(termsStale_);
}

QWidget* SmsSignApplyPage::termsCheckLine()
{
    QPointer<SmsSignApplyPage> self = this;
    const QString v = flow_->contract().termsVersion;
    terms_ =
        new QCheckBox(L10n::text(u"我已阅读并同意代理授权条款（版本 %1）"_s, u"我已閱讀並同意代理授權條款（版本 %1）"_s,
                                 u"I have read and agree to the agency authorization terms (version %1)"_s)
                          .arg(v));
    terms_->setObjectName(u"sms-sign-terms-check"_s);
    connect(terms_, &QCheckBox::toggled, this, [self](bool on) {
        if (self)
            self->setTermsAccepted(on);
    });
    return new LooseLine(terms_);
}

QWidget* SmsSignApplyPage::termsOpenLine()
{
    QPointer<SmsSignApplyPage> self = this;
    auto* open = textButton(L10n::text(u"查看条款"_s, u"查看條款"_s, u"View terms"_s), u"sms-sign-terms-open"_s);
    const std::optional<QString> address = flow_->contract().termsUrl;
    connect(open, &QPushButton::clicked, this, [self, address] {
        if (self)
            self->openAddress(address);
    });
    return new LooseLine(open, Qt::AlignLeft);
}

void SmsSignApplyPage::syncForm()
{
    SmsSignForm& f = flow_->form();
    f.signName = signName_->text();
    f.usageScene = usage_->text();
    f.enterpriseName = enterprise_->text();
    f.unifiedSocialCreditCode = creditCode_->text();
    f.legalRepresentative.name = legalName_->text();
    f.legalRepresentative.idNumber = legalNumber_->text();
    f.qualificationAdmin.name = adminName_->text();
    f.qualificationAdmin.idNumber = adminNumber_->text();
}

bool SmsSignApplyPage::infoValid() const
{
    const SmsSignForm& f = flow_->form();
    const SmsSignContract& c = flow_->contract();
    if (SmsValidators::signName(f.signName, c) || !SmsValidators::usageSceneValid(f.usageScene, c))
        return false;
    for (const QString& t : {f.enterpriseName, f.unifiedSocialCreditCode, f.legalRepresentative.name,
                             f.legalRepresentative.idNumber, f.qualificationAdmin.name, f.qualificationAdmin.idNumber})
        if (t.trimmed().isEmpty())
            return false;
    const QDateTime now = clock()();
    for (const SmsPeriod& p : {f.businessLicenseValidityPeriod, f.legalRepresentative.idValidityPeriod,
                               f.qualificationAdmin.idValidityPeriod, f.authorizationLetterValidityPeriod})
        if (!periodError(p, now).isEmpty())
            return false;
    return true;
}

void SmsSignApplyPage::refresh()
{
    auto* box = static_cast<QVBoxLayout*>(header_->layout());
    while (QLayoutItem* item = box->takeAt(0)) {
        if (item->widget())
            item->widget()->deleteLater();
        delete item;
    }
    box->addWidget(new StepHeader({L10n::text(u"填写资料"_s, u"填寫資料"_s, u"Details"_s),
                                   L10n::text(u"上传材料"_s, u"上傳材料"_s, u"Materials"_s),
                                   L10n::text(u"确认提交"_s, u"確認提交"_s, u"Confirm"_s)},
                                  step_));
    for (int i = 0; i < steps_.size(); ++i)
        steps_.at(i)->setVisible(i == step_);
    refreshDetails();
    refreshMaterials();
    refreshConfirm();
    refreshNavigation();
}

void SmsSignApplyPage::refreshDetails()
{
    syncForm();
    const SmsSignForm& f = flow_->form();
    const SmsSignContract& c = flow_->contract();
    auto shown = [this](const QString& text) { return showErrors_ ? text : QString(); };
    const std::optional<SmsSignNameIssue> issue = SmsValidators::signName(f.signName, c);
    signName_->setErrorText(shown(issue ? SmsSignTexts::signNameIssue(L10n::current(), *issue, c) : QString()));
    QString usageError;
    if (f.usageScene.trimmed().isEmpty())
        usageError = requiredText();
    else if (!SmsValidators::usageSceneValid(f.usageScene, c))
        usageError = L10n::text(u"用途说明不能超过 %1 个字"_s, u"用途說明不能超過 %1 個字"_s,
                                u"The purpose cannot exceed %1 characters"_s)
                         .arg(c.usageSceneMaxLength);
    usage_->setErrorText(shown(usageError));
    for (AppTextField* field : {enterprise_, creditCode_, legalName_, legalNumber_, adminName_, adminNumber_})
        field->setErrorText(shown(field->text().trimmed().isEmpty() ? requiredText() : QString()));
    const QDateTime now = clock()();
    for (SmsPeriodField* p : periods_)
        p->show(shown(periodError(p->period(), now)));
}

void SmsSignApplyPage::refreshMaterials()
{
    if (slotsCard_) {
        slotsBox_->removeWidget(slotsCard_);
        slotsCard_->hide();
        slotsCard_->deleteLater();
    }
    auto* card = new SectionCard({.dividers = true});
    card->setObjectName(u"sms-sign-slots"_s);
    for (const QString& code : kSmsMaterialSlotCodes)
        card->addChild(slotRow(code, flow_->slot(code)));
    slotsCard_ = card;
    slotsBox_->addWidget(card);
}

bool SmsSignApplyPage::codeValid() const
{
    if (flow_->phoneCodeNotRequired())
        return true;
    static const QRegularExpression digits(u"^[0-9]{4,8}$"_s);
    return digits.match(phoneCode_->text().trimmed()).hasMatch();
}

void SmsSignApplyPage::refreshConfirm()
{
    if (!summary_[0])
        return;
    const SmsSignForm& f = flow_->form();
    summary_[0]->setText(f.signName.trimmed());
    summary_[1]->setText(f.enterpriseName.trimmed());
    summary_[2]->setText(f.usageScene.trimmed());
    const bool all = flow_->allMaterialsRegistered();
    const bool notRequired = flow_->phoneCodeNotRequired();
    codeMissing_->setVisible(!all);
    codeNotRequired_->setVisible(all && notRequired);
    codeRow_->setVisible(all && !notRequired);
    codeSent_->setVisible(all && !notRequired && flow_->phoneCodeStatus() == u"SENT");
    sendButton_->setText(cooldown_ == 0
                             ? L10n::text(u"获取验证码"_s, u"取得驗證碼"_s, u"Get code"_s)
                             : L10n::text(u"%1 秒后重发"_s, u"%1 秒後重發"_s, u"Resend in %1s"_s).arg(cooldown_));
    sendButton_->setEnabled(!busy_ && cooldown_ == 0 && all);
    phoneCode_->setErrorText(showErrors_ && !codeValid()
                                 ? L10n::text(u"验证码应为 4 到 8 位数字"_s, u"驗證碼應為 4 到 8 位數字"_s,
                                              u"The code must be 4 to 8 digits"_s)
                                 : QString());
    const bool termsOk = flow_->contract().termsVersionAccepted();
    // Its line goes with it, so a hidden notice leaves no gap.
    termsStale_->parentWidget()->setVisible(!termsOk);
    terms_->setEnabled(termsOk);
    const QSignalBlocker blocker(terms_);
    terms_->setChecked(termsAccepted_);
}

void SmsSignApplyPage::refreshNavigation()
{
    if (!backButton_)
        return;
    backButton_->setVisible(step_ > 0);
    backButton_->setEnabled(!busy_);
    nextButton_->setVisible(step_ < 2);
    nextButton_->setEnabled(!busy_ && (step_ != 1 || flow_->allMaterialsRegistered()));
    submitButton_->setVisible(step_ == 2);
    submitButton_->setEnabled(!busy_ && termsAccepted_ && flow_->allMaterialsRegistered()
                              && flow_->contract().termsVersionAccepted());
}

void SmsSignApplyPage::setTermsAccepted(bool on)
{
    termsAccepted_ = on && flow_->contract().termsVersionAccepted();
    refreshConfirm();
    refreshNavigation();
}

QCoro::Task<void> SmsSignApplyPage::next()
{
    if (step_ == 0) {
        showErrors_ = true;
        refreshDetails();
        if (!infoValid())
            co_return;
        QPointer<SmsSignApplyPage> self = this;
        std::function<QCoro::Task<void>()> save = [self]() -> QCoro::Task<void> {
            if (self)
                co_await self->flow_->saveBasics();
        };
        const std::optional<QString> waiting = L10n::text(u"正在保存…"_s, u"正在儲存…"_s, u"Saving..."_s);
        const bool saved = co_await run(save, waiting);
        if (saved && self) {
            self->step_ = 1;
            self->refresh();
        }
        co_return;
    }
    if (step_ == 1 && flow_->allMaterialsRegistered()) {
        step_ = 2;
        refresh();
    }
}

void SmsSignApplyPage::back()
{
    if (step_ == 0 || busy_)
        return;
    step_ -= 1;
    refresh();
}

QCoro::Task<void> SmsSignApplyPage::pickMaterial(QString slotCode)
{
    QPointer<SmsSignApplyPage> self = this;
    const SmsSignContract contract = flow_->contract();
    std::optional<QString> path;
    try {
        const FilePicker::TypeGroup group{u"images"_s, contract.allowedExtensions};
        path = co_await PlatformChannels::filePicker().pickFile(group);
    } catch (...) {
        if (self)
            Hud::error(self->errorText(std::current_exception()));
        co_return;
    }
    if (!self || !path)
        co_return;
    // Only the file's own name leaves the machine, never the folders it lies in.
    const QFileInfo info(*path);
    const QString name = info.fileName();
    if (const std::optional<SmsMaterialIssue> issue = SmsValidators::material(contract, name, info.size())) {
        const SmsClientError kind = *issue == SmsMaterialIssue::badExtension ? SmsClientError::badExtension
            : *issue == SmsMaterialIssue::emptyFile                          ? SmsClientError::emptyFile
                                                                             : SmsClientError::tooLarge;
        Hud::error(SmsSignTexts::clientError(L10n::current(), kind, contract));
        co_return;
    }
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly)) {
        Hud::error(SmsSignTexts::clientError(L10n::current(), SmsClientError::emptyFile, contract));
        co_return;
    }
    const QByteArray bytes = file.readAll();
    try {
        co_await flow_->uploadMaterial(slotCode, bytes, name);
    } catch (...) {
        if (self)
            Hud::error(self->errorText(std::current_exception()));
    }
    if (self)
        self->refresh();
}

void SmsSignApplyPage::openAddress(const std::optional<QString>& address)
{
    if (!address)
        return;
    const QUrl url(*address, QUrl::StrictMode);
    bool opened = false;
    if (url.isValid() && (url.scheme() == u"https" || url.scheme() == u"http")) {
        try {
            opened = PlatformChannels::urlLauncher().open(url.toString());
        } catch (...) {
            opened = false;
        }
    }
    if (!opened)
        Hud::error(L10n::text(u"无法打开链接"_s, u"無法開啟連結"_s, u"Could not open the link"_s));
}

QCoro::Task<void> SmsSignApplyPage::sendCode()
{
    QPointer<SmsSignApplyPage> self = this;
    auto sent = std::make_shared<bool>(false);
    std::function<QCoro::Task<void>()> request = [self, sent]() -> QCoro::Task<void> {
        if (!self)
            co_return;
        const QString status = co_await self->flow_->requestPhoneCode();
        *sent = status == u"SENT";
    };
    const bool ok = co_await run(request, std::nullopt);
    if (!ok || !self)
        co_return;
    if (*sent) {
        Hud::success(
            L10n::text(u"验证码已发送至公司账号登记的手机号，10 分钟内有效。"_s,
                       u"驗證碼已發送至公司帳號登記的手機號，10 分鐘內有效。"_s,
                       u"A code was sent to the phone number registered on the company account. It is valid for "
                       u"10 minutes."_s));
        self->startCooldown();
    } else {
        self->refresh();
    }
}

void SmsSignApplyPage::startCooldown()
{
    if (!cooldownTimer_) {
        cooldownTimer_ = new QTimer(this);
        cooldownTimer_->setInterval(1000);
        connect(cooldownTimer_, &QTimer::timeout, this, &SmsSignApplyPage::cooldownTick);
    }
    cooldownTimer_->stop();
    cooldown_ = 60;
    refreshConfirm();
    cooldownTimer_->start();
}

void SmsSignApplyPage::cooldownTick()
{
    if (cooldown_ > 0)
        cooldown_ -= 1;
    if (cooldown_ <= 0 && cooldownTimer_)
        cooldownTimer_->stop();
    refreshConfirm();
}

QCoro::Task<void> SmsSignApplyPage::submit()
{
    showErrors_ = true;
    refreshConfirm();
    if (!termsAccepted_ || !codeValid())
        co_return;
    QPointer<SmsSignApplyPage> self = this;
    const QString code = phoneCode_->text();
    const bool accepted = termsAccepted_;
    std::function<QCoro::Task<void>()> send = [self, accepted, code]() -> QCoro::Task<void> {
        if (self)
            co_await self->flow_->submit(accepted, code);
    };
    const std::optional<QString> waiting = L10n::text(u"正在提交…"_s, u"正在提交…"_s, u"Submitting..."_s);
    const bool done = co_await run(send, waiting);
    if (!done || !self)
        co_return;
    Hud::success(L10n::text(u"已提交，正在审核"_s, u"已提交，正在審核"_s, u"Submitted. Review in progress."_s));
    AppNavigator::pop(self, QVariant(true));
}
