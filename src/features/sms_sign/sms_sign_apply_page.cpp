// The signature application wizard: its frame, the details, materials and confirmation steps.
#include "features/sms_sign/sms_sign_apply_page.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/platform/platform_channels.h"
#include "core/ui/adaptive/flow_layout.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/adaptive/section_card.h"
#include "core/ui/adaptive/window_class.h"
#include "core/ui/controls/painted_button.h"
#include "core/ui/dialogs/date_pickers.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/form/form_controls.h"
#include "core/ui/form/form_rows.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/ui/text/elided_label.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/utils/detached_task.h"
#include "features/sms_sign/sms_sign_apply_parts.h"
#include "features/sms_sign/sms_sign_errors.h"
#include "features/sms_sign/sms_sign_texts.h"
#include "features/sms_sign/sms_validators.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QUrl>
#include <QVBoxLayout>
#include <cmath>

using namespace Qt::StringLiterals;
using PageLayout::Gap;

namespace {

// The three step marks: a numbered circle over each title, primary up to the current step.
class StepHeader : public QWidget
{
public:
    // current is a zero-based index into titles. The accessible name uses value(), which gives an
    // empty string for an index out of range instead of failing.
    StepHeader(QStringList titles, int current) : titles_(std::move(titles)), current_(current)
    {
        setObjectName(u"sms-sign-steps"_s);
        setMinimumHeight(64);
        setAccessibleName(titles_.value(current_));
    }

protected:
    // Divides the width into equal columns, one per title, and centres a circle and its title in
    // each. With three titles and a width of 360, the columns are 120 wide and the circles sit at
    // 60, 180 and 300.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const AppTheme& t = AppTheme::of(this);
        const int n = int(titles_.size());
        const double w = double(width()) / n;
        for (int i = 0; i < n; ++i) {
            // With current_ at 1, the first two marks are in the primary colour and the third is
            // muted. Only the current title is bold, which sets it apart from the steps already
            // passed.
            const bool reached = i <= current_;
            const QColor fill = reached ? t.scheme.primary : t.scheme.surfaceVariant;
            const QColor ink = reached ? t.scheme.onPrimary : t.scheme.onSurfaceVariant;
            // A centre at 16 with radius 14 spans 2 to 30 vertically, so the titles starting at 34
            // clear the circles. The minimum height of 64 leaves them 30.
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

// Returns a reference to one shared static, so assigning to it changes the uploader for pages
// created afterwards. A page calls the factory once, in its constructor, and an existing page
// keeps the uploader it was given.
SmsSignApplyPage::UploaderFactory& SmsSignApplyPage::uploaderFactory()
{
    static UploaderFactory factory = [] { return std::make_shared<HttpSmsOssUploader>(); };
    return factory;
}

// Shared and replaceable in the same way as uploaderFactory. The default opens the date sheet at
// midnight of the initial day and drops the time from the answer.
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

// The source of the current time for validity checks. It is replaceable, so those checks can run
// against a fixed moment.
std::function<QDateTime()>& SmsSignApplyPage::clock()
{
    static std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
    return now;
}

// Returns the message for the first rule that fails, or an empty string when the period is
// acceptable; infoValid depends on that empty result. Completeness comes first because the later
// checks need the dates to be there, and a reversed period is reported as reversed even if it has
// also expired.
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
    // The flow is created and its form seeded before setupContent, because building and refreshing
    // the steps reads from it.
    flow_ = new SmsSignApplyFlow(arguments_.applyId, arguments_.contract, arguments_.gateway, uploaderFactory()(),
                                 arguments_.version, this);
    flow_->form().signName = arguments_.signName;
    flow_->form().usageScene = arguments_.usageScene;
    QPointer<SmsSignApplyPage> self = this;
    // Any change the flow announces redraws the whole page, so the flow needs no knowledge of the
    // widgets.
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

// Runs one action at a time behind the waiting overlay. The result is true only if the action ran
// and did not throw; false also covers a call turned away because another action was still
// running. Errors are shown here, so callers need only test the result.
QCoro::Task<bool> SmsSignApplyPage::run(std::function<QCoro::Task<void>()> action, std::optional<QString> waitingText)
{
    if (busy_)
        co_return false;
    QPointer<SmsSignApplyPage> self = this;
    // Set before the first suspension, so a second click cannot get past the check above. The two
    // refreshes then read it to update the controls.
    busy_ = true;
    refreshNavigation();
    refreshConfirm();
    Hud::waiting(waitingText);
    // The exception is stored instead of handled in the catch block, so the steps after it run the
    // same way for success and failure.
    std::exception_ptr failure;
    try {
        co_await action();
    } catch (...) {
        failure = std::current_exception();
    }
    // The overlay goes first, so the message is not hidden under it.
    Hud::dismiss();
    // The page can be destroyed during the action. The result is still reported, but no member may
    // be touched from here on, so callers must check their own pointer even when they get true.
    if (!self)
        co_return !failure;
    if (failure)
        Hud::error(self->errorText(failure));
    // Cleared before the refreshes, which would otherwise leave the buttons disabled.
    self->busy_ = false;
    self->refreshNavigation();
    self->refreshConfirm();
    co_return !failure;
}

// Builds the widgets that live as long as the page: a header holder, the three steps and the
// navigation row. The order matters, because the refresh at the end uses all of them.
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
    // The steps all exist from the start and are only shown or hidden later, so what was typed
    // stays in its fields when the user moves back and forth.
    steps_ = {detailsStep(), materialsStep(), confirmStep()};
    for (QWidget* s : steps_)
        column->addWidget(s);

    auto* nav = new QWidget;
    nav->setObjectName(u"sms-sign-navigation"_s);
    auto* row = new QHBoxLayout(nav);
    row->setContentsMargins(PageLayout::marginsOf(PageLayout::Inset::row, this));
    row->setSpacing(PageLayout::spacingOf(Gap::item, this));
    row->addStretch(1);
    backButton_ = SmsSignApplyParts::button(L10n::text(u"上一步"_s, u"上一步"_s, u"Back"_s), u"sms-sign-back"_s, false);
    nextButton_ = SmsSignApplyParts::button(L10n::text(u"下一步"_s, u"下一步"_s, u"Next"_s), u"sms-sign-next"_s, true);
    submitButton_ = SmsSignApplyParts::button(L10n::text(u"提交审核"_s, u"提交審核"_s, u"Submit for review"_s),
                                              u"sms-sign-submit"_s, true);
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
    o.body = PageBody::scrolling(list, AppTheme::of(this).components.bodyWidth);
    NavScaffold::mount(this, o);
    refresh();
}

// Copies the eight text inputs into the form exactly as typed, without trimming. The validity
// periods are not touched here. infoValid reads the form and not the widgets, so an edit counts
// only after it has passed through this method.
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

// Decides whether the details step may be left. It reads only the form and the contract, changes
// nothing and shows nothing; the messages come from refreshDetails.
bool SmsSignApplyPage::infoValid() const
{
    const SmsSignForm& f = flow_->form();
    const SmsSignContract& c = flow_->contract();
    // The two validators answer in opposite senses: signName yields a value when something is
    // wrong, while usageSceneValid is true when all is well.
    if (SmsValidators::signName(f.signName, c) || !SmsValidators::usageSceneValid(f.usageScene, c))
        return false;
    for (const QString& t : {f.enterpriseName, f.unifiedSocialCreditCode, f.legalRepresentative.name,
                             f.legalRepresentative.idNumber, f.qualificationAdmin.name, f.qualificationAdmin.idNumber})
        if (t.trimmed().isEmpty())
            return false;
    // Read once, so all four periods are judged against the same moment.
    const QDateTime now = clock()();
    for (const SmsPeriod& p : {f.businessLicenseValidityPeriod, f.legalRepresentative.idValidityPeriod,
                               f.qualificationAdmin.idValidityPeriod, f.authorizationLetterValidityPeriod})
        if (!periodError(p, now).isEmpty())
            return false;
    return true;
}

// Brings every part of the page in line with step_, busy_ and the flow's state. It may be called
// at any time after setupContent has built the widgets.
void SmsSignApplyPage::refresh()
{
    auto* box = static_cast<QVBoxLayout*>(header_->layout());
    // takeAt hands over the layout item but not its widget, so each is disposed of separately. The
    // widget waits for the event loop and the item can go at once.
    while (QLayoutItem* item = box->takeAt(0)) {
        if (item->widget())
            item->widget()->deleteLater();
        delete item;
    }
    // A StepHeader cannot change its step after construction, so moving to another step needs a
    // new one.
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

// Sets which buttons show and which can be pressed: Next alone on step 0, Back and Next on step 1,
// Back and Submit on step 2. It returns early while the buttons have not been built.
void SmsSignApplyPage::refreshNavigation()
{
    if (!backButton_)
        return;
    backButton_->setVisible(step_ > 0);
    backButton_->setEnabled(!busy_);
    nextButton_->setVisible(step_ < 2);
    // Only the materials step holds Next back until everything is registered. On the details step
    // it stays enabled even with invalid input, because pressing it is what reveals the errors.
    nextButton_->setEnabled(!busy_ && (step_ != 1 || flow_->allMaterialsRegistered()));
    submitButton_->setVisible(step_ == 2);
    // The phone code is not part of this condition. submit checks it on the press, so that its
    // error can be shown.
    submitButton_->setEnabled(!busy_ && termsAccepted_ && flow_->allMaterialsRegistered()
                              && flow_->contract().termsVersionAccepted());
}

// Moves one step forward if the current one is complete. Leaving the details step saves them
// first, and step_ changes only once that has succeeded, so a failed save keeps the user where the
// input can be corrected.
QCoro::Task<void> SmsSignApplyPage::next()
{
    if (step_ == 0) {
        // Errors stay hidden until the first attempt to go on, so an untouched form does not open
        // full of messages.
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
        // Both tests are needed, since run can return true after the page has been destroyed.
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
    // Ignored while an action runs, because a save in progress sets step_ itself when it finishes.
    if (step_ == 0 || busy_)
        return;
    step_ -= 1;
    refresh();
}

// Opens a web address outside the app. No address is a silent no-op, while a malformed one, a
// scheme other than http or https, a refusal by the launcher and an exception all end in the same
// message.
void SmsSignApplyPage::openAddress(const std::optional<QString>& address)
{
    if (!address)
        return;
    const QUrl url(*address, QUrl::StrictMode);
    bool opened = false;
    // QUrl stores the scheme in lower case, so an address written with "HTTPS" also passes this
    // comparison.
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

// Validates the confirmation step, sends the application through run and closes the page on
// success. After a failure the page stays open with its input, and run has already shown the
// error.
QCoro::Task<void> SmsSignApplyPage::submit()
{
    showErrors_ = true;
    refreshConfirm();
    if (!termsAccepted_ || !codeValid())
        co_return;
    QPointer<SmsSignApplyPage> self = this;
    // The code and the consent are copied before anything suspends, so what is sent is what was on
    // screen at the press.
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
    // Comes last because the page is finished after it. The true value tells whoever opened the
    // page that an application was submitted.
    AppNavigator::pop(self, QVariant(true));
}
