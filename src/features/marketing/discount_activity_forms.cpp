/*
 * Builds the form of a discount activity and the two pages that use it, one to publish a new
 * activity and one to update, stop or resume an existing one. ActivityForm holds the fields and
 * the dates; a page fills it with setValue(), reads it back with value(), validates that and sends
 * it through RecordWrite. The edit page adds ActivityActions, a pair of buttons that lays itself
 * out stacked or in a row. Busy flags on the pages turn away a second tap while a request runs,
 * and guarded pointers cover pages closed during a wait.
 */
#include "features/marketing/discount_activity_forms.h"

#include "core/app/app_navigator.h"
#include "core/l10n/common_texts.h"
#include "core/l10n/l10n.h"
#include "core/net/api_exception.h"
#include "core/session/permission_codes.h"
#include "core/ui/adaptive/adaptive_grid.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/adaptive/section_card.h"
#include "core/ui/adaptive/window_class.h"
#include "core/ui/controls/bottom_button_bar.h"
#include "core/ui/controls/painted_button.h"
#include "core/ui/dialogs/date_pickers.h"
#include "core/ui/dialogs/dialogs.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/form/form_controls.h"
#include "core/ui/form/form_rows.h"
#include "core/ui/form/form_submit.h"
#include "core/ui/form/record_write.h"
#include "core/ui/form/tap_runs.h"
#include "core/ui/nav/frame_scheduler.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/ui/theme/app_theme.h"
#include "core/utils/detached_task.h"
#include "core/utils/error_text.h"
#include "features/account/account_expense.h"
#include "features/marketing/marketing_requests.h"
#include "features/marketing/widgets/marketing_b_logic.h"
#include "features/marketing/widgets/marketing_state_write.h"

#include <QDialog>
#include <QPainter>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

using namespace Qt::StringLiterals;
using namespace PageLayout;

namespace {

// The failure of a request other than the server's refusal, told in the user's words.
void tellOther(const QString& fallback)
{
    // std::current_exception() is null outside exception handling, so this has to be called from
    // within a catch block.
    Hud::message(errorText(std::current_exception(), fallback));
}

} // namespace

// ---- ActivityActions ---------------------------------------------------------------------------------

ActivityActions::ActivityActions(const QString& outlinedLabel, bool outlinedInErrorColour, const QString& filledLabel,
                                 QWidget* parent)
    : QFrame(parent)
{
    setObjectName(u"edit-discount-activity-actions"_s);
    // The colours are functions of the widget, so the scheme is looked up when they are called and
    // is not fixed at construction. In the error case label and border share one colour; otherwise
    // they take onSurface and outline.
    const auto colour = [outlinedInErrorColour](const QWidget* w) {
        const ColorScheme& s = AppTheme::of(w).scheme;
        return outlinedInErrorColour ? s.error : s.onSurface;
    };
    const auto outline = [outlinedInErrorColour](const QWidget* w) {
        const ColorScheme& s = AppTheme::of(w).scheme;
        return outlinedInErrorColour ? s.error : s.outline;
    };
    outlined_ = new PaintedButton(outlinedLabel, PaintedButton::outlinedLook(colour, outline), this);
    outlined_->setObjectName(u"edit-discount-activity-stop"_s);
    filled_ = new PaintedButton(
        filledLabel, PaintedButton::filledLook([](const QWidget* w) { return AppTheme::of(w).scheme.primary; }), this);
    filled_->setObjectName(u"edit-discount-activity-update"_s);
}

bool ActivityActions::stacked() const
{
    // A popup or a dialog keeps the buttons in a row whatever the width, so both are ruled out
    // before the window is measured. The dialog may be any ancestor, which is why the whole parent
    // chain is walked. Elsewhere a compact window stacks them, and so does a bar narrower than
    // kStackWidth in a larger window.
    if (AppNavigator::isAdaptivePopup(this))
        return false;
    for (const QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (qobject_cast<const QDialog*>(w))
            return false;
    return WindowClass::of(this) == WindowClass::compact || width() < kStackWidth;
}

QList<QRect> ActivityActions::arrange(int width, bool stack, QSize outlined, QSize filled)
{
    const QRect content(kPadding, kPadding, std::max(0, width - 2 * kPadding), 0);
    // Both buttons get the height of the taller one, and at least kMinHeight, so that they line up
    // in a row and match when stacked. The content rectangle has height 0 because only its left,
    // top and width are used.
    const int h = std::max({kMinHeight, outlined.height(), filled.height()});
    if (stack)
        return {QRect(content.left(), content.top(), content.width(), h),
                QRect(content.left(), content.top() + h + kGap, content.width(), h)};
    // In a row each button keeps its own hinted width, at least kMinWidth, and the pair is pushed
    // to the right edge: the filled one ends there and the outlined one stands kGap before it. The
    // outlined button comes first in the result in both layouts, and place() relies on that.
    const int fw = std::max(kMinWidth, filled.width());
    const int ow = std::max(kMinWidth, outlined.width());
    // Left plus width is the edge just past the content. QRect::right() is one less: with left 10
    // and width 80 it gives 89, while the buttons should end at 90.
    const int right = content.left() + content.width();
    return {QRect(right - fw - kGap - ow, content.top(), ow, h), QRect(right - fw, content.top(), fw, h)};
}

void ActivityActions::place()
{
    const bool stack = stacked();
    const QList<QRect> r = arrange(width(), stack, outlined_->sizeHint(), filled_->sizeHint());
    outlined_->setGeometry(r[0]);
    filled_->setGeometry(r[1]);
    // bottom() is the last row inside the rectangle, so 1 is added before the padding: a button at
    // top 10 with height 40 has bottom() 49 and really ends at 50. The filled button is the lower
    // one when stacked, so its bottom decides the height in both layouts.
    const int wanted = r[1].bottom() + 1 + kPadding;
    // Setting the height can cause another resize event, which calls place() again. The test ends
    // that loop, because the second pass finds the height already right.
    if (height() != wanted)
        setFixedHeight(wanted);
    // stacked_ remembers the layout last placed, and paintEvent() reads it to choose the
    // background. A repaint is asked for only when the layout switches.
    if (stack != stacked_) {
        stacked_ = stack;
        update();
    }
}

void ActivityActions::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    place();
}

void ActivityActions::showEvent(QShowEvent* event)
{
    QFrame::showEvent(event);
    // The layout depends on the parent chain and the window, which may have changed since the last
    // resize, for instance when the bar was put into a dialog. It is worked out again when the bar
    // is shown.
    place();
}

void ActivityActions::paintEvent(QPaintEvent*)
{
    // The stacked buttons stand on the surface container, the row on the page.
    if (!stacked_)
        return;
    QPainter p(this);
    p.fillRect(rect(), AppTheme::of(this).scheme.surfaceContainer);
}

// ---- ActivityForm ----------------------------------------------------------------------------------

ActivityForm::ActivityForm(const QString& prefix, bool add, QWidget* parent) : QWidget(parent), add_(add)
{
    // Makes one text row. A row given a key takes part in validation: editing it removes the error
    // only if that error is its own, so typing in the first offer leaves an error on the title
    // standing. Rows without a key never touch the check.
    const auto textRow = [&](const QString& name, const QString& label, const QString& hint, bool required,
                             std::optional<QString> key = std::nullopt, bool phone = false) {
        auto* row = new FormInputRow(label,
                                     {.hint = hint,
                                      .keyboardType = phone ? KeyboardType::phone : KeyboardType::text,
                                      .onChanged =
                                          [this, key](const QString&) {
                                              if (key && check_ == key)
                                                  setCheck(std::nullopt);
                                          },
                                      .required = required});
        row->setObjectName(prefix + name);
        if (!add) {
            QToolButton* clear = row->field()->clearButton();
            clear->setToolTip(L10n::text(u"清空"_s, u"清除"_s, u"Clear"_s));
            clear->setAccessibleName(clear->toolTip());
        }
        return row;
    };
    // The key handed to a required row is an identifier, not text for display: setCheck() and the
    // add page's save() compare the same literal, and activityCheckText() supplies the words
    // shown. Changing it in one place alone breaks the match.
    caption_ =
        textRow(u"caption"_s, L10n::text(u"活动主题"_s, u"活動主題"_s, add ? u"Activity title"_s : u"Activity name"_s),
                L10n::text(u"请输入活动主题"_s, u"請輸入活動主題"_s,
                           add ? u"Enter an activity title"_s : u"Enter an activity name"_s),
                true, u"活动主题不能为空"_s);
    remark1_ = textRow(u"remark1"_s, L10n::text(u"优惠内容一"_s, u"優惠內容一"_s, u"Offer details 1"_s),
                       L10n::text(u"请输入优惠内容1"_s, u"請輸入優惠內容1"_s, u"Enter offer details 1"_s), true,
                       u"优惠内容1不能为空"_s);
    remark2_ = textRow(u"remark2"_s, L10n::text(u"优惠内容二"_s, u"優惠內容二"_s, u"Offer details 2"_s),
                       L10n::text(u"请输入优惠内容2"_s, u"請輸入優惠內容2"_s, u"Enter offer details 2"_s), false);
    remark3_ = textRow(u"remark3"_s, L10n::text(u"优惠内容三"_s, u"優惠內容三"_s, u"Offer details 3"_s),
                       L10n::text(u"请输入优惠内容3"_s, u"請輸入優惠內容3"_s, u"Enter offer details 3"_s), false);
    tel_ = textRow(u"tel"_s, L10n::text(u"联系电话"_s, u"聯絡電話"_s, u"Phone"_s),
                   L10n::text(u"请输入联系电话"_s, u"請輸入聯絡電話"_s, u"Enter a phone number"_s), false, std::nullopt,
                   true);
    address_ = textRow(u"address"_s, L10n::text(u"联系地址"_s, u"聯絡地址"_s, u"Address"_s),
                       L10n::text(u"请输入联系地址"_s, u"請輸入聯絡地址"_s, u"Enter an address"_s), false);

    const auto dateRow = [&](const QString& name, const QString& label, bool begin) {
        // The row starts with an empty value and so shows its placeholder until showDates() fills
        // it. The begin flag tells pickDate() which end of the period was tapped.
        auto* row = new FormSelectRow(label, QString(),
                                      {.placeholder = L10n::text(u"请选择日期"_s, u"請選擇日期"_s, u"Select a date"_s),
                                       .onTap = tapRuns(this, [this, begin] { return pickDate(begin); })});
        row->setObjectName(prefix + name);
        return row;
    };
    beginRow_ = dateRow(u"begin-date"_s, L10n::text(u"开始日期"_s, u"開始日期"_s, u"Start date"_s), true);
    endRow_ = dateRow(u"end-date"_s, L10n::text(u"截止日期"_s, u"截止日期"_s, u"End date"_s), false);

    const auto card = [&](const QString& name, const QString& title, QList<QWidget*> rows) {
        auto* c = new SectionCard({.title = title});
        c->setObjectName(prefix + u"section-"_s + name);
        c->addChild(new FormSection(rows));
        return c;
    };
    auto* grid = new AdaptiveGrid({.minTileWidth = 360});
    grid->addTile(card(u"activity"_s,
                       add ? L10n::text(u"活动信息"_s, u"活動資訊"_s, u"Activity details"_s)
                           : L10n::text(u"活动内容"_s, u"活動內容"_s, u"Activity details"_s),
                       {caption_, remark1_, remark2_, remark3_}));
    grid->addTile(
        card(u"period"_s, L10n::text(u"活动时间"_s, u"活動時間"_s, u"Activity period"_s), {beginRow_, endRow_}));
    grid->addTile(card(u"contact"_s,
                       L10n::text(u"联系信息"_s, u"聯絡資訊"_s, add ? u"Contact details"_s : u"Contact information"_s),
                       {tel_, address_}));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(grid);
    column->addStretch(1);
}

MarketingA::Activity ActivityForm::value() const
{
    // The values are matched to the members of Activity by position, so the order here must follow
    // its declaration. The dates come from begin_ and end_, because the date rows hold only
    // formatted text.
    return {caption_->field()->text(),
            remark1_->field()->text(),
            remark2_->field()->text(),
            remark3_->field()->text(),
            tel_->field()->text(),
            address_->field()->text(),
            begin_,
            end_};
}

void ActivityForm::setValue(const MarketingA::Activity& a)
{
    caption_->field()->setText(a.caption);
    remark1_->field()->setText(a.remark1);
    remark2_->field()->setText(a.remark2);
    remark3_->field()->setText(a.remark3);
    tel_->field()->setText(a.tel);
    address_->field()->setText(a.address);
    // The dates are stored before showDates(), which formats these two members into the rows.
    begin_ = a.begin;
    end_ = a.end;
    showDates();
}

void ActivityForm::showDates()
{
    // The rows don't follow begin_ and end_ by themselves, so this has to run after either of them
    // changes.
    beginRow_->setValue(MarketingA::dateStr(begin_));
    endRow_->setValue(MarketingA::dateStr(end_));
}

void ActivityForm::setCheck(const std::optional<QString>& key)
{
    // At most one check is active. Each call sets both rows, so marking the first offer also
    // clears an earlier error on the title, and nullopt clears both, since an empty optional
    // equals neither key.
    check_ = key;
    const QString text = key ? MarketingA::activityCheckText(*key, add_) : QString();
    caption_->field()->setErrorText(key == u"活动主题不能为空"_s ? text : QString());
    remark1_->field()->setErrorText(key == u"优惠内容1不能为空"_s ? text : QString());
}

QCoro::Task<void> ActivityForm::pickDate(bool begin)
{
    // The form may be deleted while the picker is open, so it is touched afterwards only through
    // self. A cancelled picker leaves the rows alone; otherwise both are written again from begin_
    // and end_, not just the one tapped.
    QPointer<ActivityForm> self = this;
    QCoro::Task<std::optional<QDateTime>> asking = pickRangeEnd(this, begin, begin_, end_);
    const std::optional<QDateTime> picked = co_await std::move(asking);
    if (self && picked)
        self->showDates();
}

// ---- AddDiscountActivityPage -------------------------------------------------------------------------

AddDiscountActivityPage::AddDiscountActivityPage(QWidget* parent) : AppPage(parent)
{
    setObjectName(u"AddDiscountActivityPage"_s);
    RecordWrite::guardOpen(this, PermissionCodes::kDiscountActivities);
    form_ = new ActivityForm(u"addDiscountActivity."_s, true);
    // The time is read once and used for both ends, so the default period is measured from a
    // single moment. A clock that has been set replaces the current time.
    const QDateTime now = clock ? clock() : QDateTime::currentDateTime();
    MarketingA::Activity start;
    start.begin = now;
    start.end = MarketingA::addCalendar(now, 1);
    form_->setValue(start);
    bar_ = BottomButtonBar::single(
        L10n::text(u"确定发布"_s, u"確認發布"_s, u"Publish activity"_s), [this] { return save(); },
        QColor::fromRgba(BottomButtonBar::kLegacyOrange), true);
    bar_->setObjectName(u"addDiscountActivity.publish"_s);
    bar_->setGrowsWithTextScale(true);
    NavScaffoldOptions o;
    o.title = L10n::text(u"添加优惠活动"_s, u"新增優惠活動"_s, u"Add discount activity"_s);
    auto* body =
        PageBody::scrolling(column({form_}, Gap::section, Inset::page), AppTheme::of(this).components.bodyWidth);
    body->setObjectName(u"addDiscountActivity.scrollView"_s);
    body_ = body;
    o.body = body;
    o.bottomBar = bar_;
    NavScaffold::mount(this, o);
}

void AddDiscountActivityPage::resizeEvent(QResizeEvent* event)
{
    AppPage::resizeEvent(event);
    // The single column below expanded windows, else the wide body; the window, not the dialog, decides.
    PageBody::fitToWindow(body_, this);
}

QCoro::Task<void> AddDiscountActivityPage::save()
{
    // saving_ is switched through the busy callback of the request below, so another tap during a
    // running request ends here and doesn't publish the activity twice.
    if (saving_)
        co_return;
    const MarketingA::Activity a = form_->value();
    if (const std::optional<QString> failed = MarketingA::validateActivity(a.caption, a.remark1)) {
        form_->setCheck(failed);
        Hud::toast(MarketingA::activityCheckText(*failed, true));
        // Only two checks exist in this form, so a key that isn't the title's means the first
        // offer. The pointer is guarded because the callback below runs later, when the row may be
        // gone.
        QPointer<FormInputRow> row = *failed == u"活动主题不能为空"_s ? form_->caption() : form_->remark1();
        // Scrolling and focus wait until the frame has been drawn, as the error text just set can
        // change the height of the row. The row is brought into view first and then takes the
        // focus.
        FrameScheduler::instance().addPostFrameCallback([row] {
            if (!row)
                return;
            PageBody::reveal(row);
            row->field()->editor()->setFocus(Qt::OtherFocusReason);
        });
        co_return;
    }
    const JsonMap params = MarketingA::activityParams(a);
    QPointer<AddDiscountActivityPage> self = this;
    RecordWrite::Request write{
        .code = MarketingRequests::kAddActivityCode,
        .params = params,
        .purview = PermissionCodes::kDiscountActivities,
        .busy = RecordWrite::busyOn(saving_, bar_),
        .doneText = L10n::text(u"发布成功"_s, u"發布成功"_s, u"Activity published"_s),
    };
    // Whatever submit() throws is caught here, so nothing leaves this task. The message is shown
    // only while the page still exists.
    try {
        co_await RecordWrite::submit(this, std::move(write));
    } catch (...) {
        if (self)
            tellOther(CommonTexts::operationFailed());
    }
}

// ---- EditDiscountActivityPage ------------------------------------------------------------------------

EditDiscountActivityPage::EditDiscountActivityPage(DiscountActivityModel activity, QWidget* parent)
    : AppPage(parent), model_(std::move(activity)), billId_(AccountExpense::rawStr(model_, u"BILLID"_s))
{
    // billId_ is read from model_, because the activity parameter has already been moved from.
    // Members are initialised in the order of their declaration, so model_ has to be declared
    // before billId_.
    setObjectName(u"EditDiscountActivityPage"_s);
    RecordWrite::guardOpen(this, PermissionCodes::kDiscountActivities);
    form_ = new ActivityForm(u"edit-discount-activity-"_s, false);
    form_->setValue({model_.CAPTION(), model_.REMARK1(), model_.REMARK2(), model_.REMARK3(), model_.TEL(),
                     model_.ADDRESS(), mbDate(model_.BEGINDATE()), mbDate(model_.ENDDATE())});
    NavScaffoldOptions o;
    o.title = L10n::text(u"优惠活动详情"_s, u"優惠活動詳情"_s, u"Discount activity details"_s);
    o.body =
        PageBody::scrolling(column({form_}, Gap::section, Inset::page), AppTheme::of(this).components.wideBodyWidth);
    // Without an identifier there is no activity to update, stop or resume.
    if (billId_) {
        // The state at opening decides the outlined button: a running activity offers Stop in the
        // error colour, a stopped one offers Resume in the neutral colours.
        const bool stopped = model_.ISSTOP();
        actions_ = new ActivityActions(stopped ? L10n::text(u"恢复"_s, u"恢復"_s, u"Resume"_s)
                                               : L10n::text(u"停止"_s, u"停止"_s, u"Stop"_s),
                                       !stopped, L10n::text(u"修改"_s, u"修改"_s, u"Update"_s));
        QPointer<EditDiscountActivityPage> self = this;
        // Both buttons start their action through this one helper, which takes a pointer to the
        // member coroutine. The page is tested when the step starts, so a page deleted before then
        // is not called.
        const auto run = [self](QCoro::Task<void> (EditDiscountActivityPage::*action)()) {
            launchDetached([self, action]() -> QCoro::Task<void> {
                // Named first: GCC 12 destroys a temporary closure in a co_await twice.
                std::function<QCoro::Task<void>()> step = [self, action]() -> QCoro::Task<void> {
                    if (self)
                        co_await (self.data()->*action)();
                };
                QCoro::Task<void> submitted = FormSubmit::run<void>(std::move(step));
                co_await std::move(submitted);
            });
        };
        connect(actions_->outlined(), &QPushButton::clicked, this,
                [run] { run(&EditDiscountActivityPage::stopOrResume); });
        connect(actions_->filled(), &QPushButton::clicked, this, [run] { run(&EditDiscountActivityPage::save); });
        o.bottomBar = actions_;
    }
    NavScaffold::mount(this, o);
}

QCoro::Task<void> EditDiscountActivityPage::save()
{
    // Without an identifier actions_ was never created, so this test also protects the busy
    // callback, which uses its button.
    if (saving_ || !billId_)
        co_return;
    const MarketingA::Activity a = form_->value();
    if (const std::optional<QString> failed = MarketingA::validateActivity(a.caption, a.remark1)) {
        // Here a failed check is told by a toast alone; setCheck() isn't called, so no row is
        // marked and the focus stays where it is.
        Hud::toast(MarketingA::activityCheckText(*failed, false));
        co_return;
    }
    // Unlike the add page, this one passes the identifier along with the values, so that the
    // request names the activity to change.
    const JsonMap params = MarketingA::activityParams(a, billId_, true);
    QPointer<EditDiscountActivityPage> self = this;
    RecordWrite::Request write{
        .code = MarketingRequests::kUpdateActivityCode,
        .params = params,
        .purview = PermissionCodes::kDiscountActivities,
        .busy =
            [this](bool on) {
                // saving_ belongs to the update and switching_ to stopping or resuming. Each turns
                // away a repeat of its own action and disables its own button only.
                saving_ = on;
                actions_->filled()->setEnabled(!on);
            },
        .doneText = L10n::text(u"修改成功"_s, u"修改成功"_s, u"Activity updated"_s),
    };
    try {
        co_await RecordWrite::submit(this, std::move(write));
    } catch (...) {
        if (self)
            tellOther(CommonTexts::operationFailed());
    }
}

QCoro::Task<void> EditDiscountActivityPage::stopOrResume()
{
    // The identifier is tested here, which makes the dereference of billId_ at the end valid.
    if (switching_ || !billId_)
        co_return;
    // The codes, questions and messages for both directions are filled in each time; the direction
    // itself is given by ISSTOP() when run() is called.
    const MarketingStateWrite write{
        .stopCode = MarketingRequests::kStopActivityCode,
        .resumeCode = MarketingRequests::kResumeActivityCode,
        .stopQuestion = L10n::text(u"您是否要停止发布这个优惠活动?"_s, u"您是否要停止發佈這個優惠活動?"_s,
                                   u"Stop publishing this discount activity?"_s),
        .resumeQuestion = L10n::text(u"您是否要恢复发布这个优惠活动?"_s, u"您是否要恢復發佈這個優惠活動?"_s,
                                     u"Resume publishing this discount activity?"_s),
        .stoppedText = L10n::text(u"已经停止"_s, u"已經停止"_s, u"Activity stopped"_s),
        .resumedText = L10n::text(u"已经恢复"_s, u"已經恢復"_s, u"Activity resumed"_s),
        .purview = PermissionCodes::kDiscountActivities,
        .busy =
            [this](bool on) {
                switching_ = on;
                actions_->outlined()->setEnabled(!on);
            },
    };
    QCoro::Task<void> switched = write.run(this, model_.ISSTOP(), *billId_);
    // write lives in this coroutine and run() is called on it, so the result has to be awaited
    // here: returning earlier would destroy write while run() could still be using it.
    co_await std::move(switched);
}
