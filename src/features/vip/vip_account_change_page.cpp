/*
 * Supplies the widgets and the send step that a derived page puts together into an adjustment
 * form. The row builders keep pointers to the controls they create, and change() later reads the
 * remark and the SMS choice through those pointers, so the rows must exist before it is called. A
 * press on the confirm bar runs the derived page's confirm(), while submit() holds the lock that
 * lets one request out at a time and greys the button through setSaving(). Pickers, timers and
 * requests finish later, so each guards against the page having closed meanwhile.
 */
#include "features/vip/vip_account_change_page.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/session/session.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/controls/bottom_button_bar.h"
#include "core/ui/controls/switches.h"
#include "core/ui/dialogs/date_pickers.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/form/form_controls.h"
#include "core/ui/form/form_rows.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/ui/theme/app_theme.h"
#include "core/utils/detached_task.h"
#include "features/account/account_submit.h"
#include "features/goods/choose_goods_page.h"

#include <QEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

QString remarkLabel()
{
    return L10n::text(u"备注说明"_s, u"備註說明"_s, u"Remark"_s);
}

QString remarkHint()
{
    return L10n::text(u"请输入备注说明"_s, u"請輸入備註說明"_s, u"Enter a remark"_s);
}

} // namespace

VipAccountChanagePage::VipAccountChanagePage(VipInfoModel member, QString prefix, QWidget* parent)
    : AppPage(parent), member_(std::move(member)), prefix_(std::move(prefix))
{}

// Both remark builders write the same remark_ pointer, so a page uses one of them; if both ran,
// change() would read the row built last.
FormInputRow* VipAccountChanagePage::remarkLineRow()
{
    auto* row = new FormInputRow(remarkLabel(), {.hint = remarkHint()});
    remark_ = row->field();
    remark_->setObjectName(prefix_ + u"Remark"_s);
    return row;
}

FormTextAreaRow* VipAccountChanagePage::remarkAreaRow()
{
    auto* row = new FormTextAreaRow(remarkLabel(), remarkHint(), 2);
    remark_ = row->field();
    remark_->setObjectName(prefix_ + u"Remark"_s);
    return row;
}

FormSwitchRow* VipAccountChanagePage::smsRow()
{
    auto* row = new FormSwitchRow(L10n::text(u"短信通知"_s, u"簡訊通知"_s, u"SMS notification"_s),
                                  Session::instance().loginModelOrEmpty().CompanyConfig().AUTOSENDCHANAGESMS(), {});
    sms_ = row->switchView();
    sms_->setObjectName(prefix_ + u"Sms"_s);
    return row;
}

BottomButtonBar* VipAccountChanagePage::confirmBar()
{
    QPointer<VipAccountChanagePage> self(this);
    bar_ = BottomButtonBar::single(
        L10n::text(u"确定"_s, u"確定"_s, u"Confirm"_s),
        [self]() -> QCoro::Task<void> {
            // The bar's handler holds only a weak pointer, so a press handled after the page is
            // destroyed ends here without reaching confirm().
            if (!self)
                co_return;
            QCoro::Task<void> confirming = self->confirm();
            co_await std::move(confirming);
        },
        QColor::fromRgba(BottomButtonBar::kLegacyOrange), true);
    bar_->button(0)->setObjectName(prefix_ + u"Confirm"_s);
    return bar_;
}

void VipAccountChanagePage::install(const QString& title, QWidget* column, QWidget* bottomBar)
{
    NavScaffoldOptions o;
    o.title = title;
    o.body = PageBody::scrolling(column, AppTheme::of(this).components.bodyWidth);
    o.bottomBar = bottomBar;
    NavScaffold::mount(this, o);
}

void VipAccountChanagePage::commitOnFocusOut(QLineEdit* editor, std::function<void()> commit)
{
    // Keyed by the editor, so registering the same one again replaces its earlier commit instead
    // of running both.
    commits_.insert(editor, std::move(commit));
    editor->installEventFilter(this);
}

bool VipAccountChanagePage::eventFilter(QObject* watched, QEvent* event)
{
    // The reason for the focus loss is not looked at, so switching to another window commits as
    // well. The event is then passed on, because the editor still has to process its own focus
    // loss.
    if (event->type() == QEvent::FocusOut) {
        const auto commit = commits_.constFind(watched);
        if (commit != commits_.constEnd())
            (*commit)();
    }
    return AppPage::eventFilter(watched, event);
}

void VipAccountChanagePage::refuse(FormSelectRow* row, const QString& message)
{
    row->setErrorText(message);
    Hud::toast(message);
    // The timer dies with the page, its context object, but the row could be deleted sooner, hence
    // the separate weak pointer.
    QPointer<FormSelectRow> target(row);
    // Next turn: the error line has taken its room by then.
    QTimer::singleShot(0, this, [target] {
        if (!target)
            return;
        PageBody::reveal(target);
        target->setFocus();
    });
}

void VipAccountChanagePage::refuse(AppTextField* field, QWidget* reveal, const QString& message)
{
    field->setErrorText(message);
    field->editor()->setFocus();
    QPointer<QWidget> target(reveal);
    QTimer::singleShot(0, this, [target] {
        if (target)
            PageBody::reveal(target);
    });
    Hud::toast(message);
}

void VipAccountChanagePage::pickService(std::function<void(const GoodsModel&)> chosen)
{
    QPointer<VipAccountChanagePage> self(this);
    launchDetached([self, chosen = std::move(chosen)]() -> QCoro::Task<void> {
        QCoro::Task<PageResultValue> shown =
            AppNavigator::pushAdaptive(new ChooseGoodsPage(1), PresentKind::largeDialog);
        const PageResultValue picked = co_await std::move(shown);
        // An invalid value means the picker was closed without a choice, and the callback is then
        // not run.
        if (self && picked.isValid())
            chosen(picked.value<GoodsModel>());
    });
}

void VipAccountChanagePage::pickDate(const std::optional<QDateTime>& current,
                                     std::function<void(const QDateTime&)> chosen)
{
    QPointer<VipAccountChanagePage> self(this);
    // Copied out before the coroutine starts, since current is a reference that may not outlive
    // the wait. Without a date the sheet opens at the present moment.
    const QDateTime initial = current.value_or(QDateTime::currentDateTime());
    launchDetached([self, initial, chosen = std::move(chosen)]() -> QCoro::Task<void> {
        QCoro::Task<std::optional<QDateTime>> sheet = showDateSheet(self, initial);
        const std::optional<QDateTime> day = co_await std::move(sheet);
        if (self && day)
            chosen(*day);
    });
}

AccountRequests::AccountChange VipAccountChanagePage::change() const
{
    // Reads both pointers unchecked: a remark row and smsRow() must have been built first.
    return {remark_->text(), sms_->value()};
}

QCoro::Task<void> VipAccountChanagePage::submit(QString code, JsonMap params, QString notice, PageResultValue result)
{
    // Nothing is awaited between this test and setting the flag, so a second press during a
    // request finds the flag set and returns.
    if (saving_)
        co_return;
    setSaving(true);
    QPointer<VipAccountChanagePage> self(this);
    // Named before the await: g++ 12 destroys temporaries of a throwing co_await expression twice.
    QCoro::Task<bool> sending =
        AccountSubmit::send(this, std::move(code), std::move(params), std::move(notice), std::move(result));
    const bool done = co_await std::move(sending);
    // After a success the flag stays set, so this page instance cannot send the same change again;
    // a failure unlocks it if the page still exists.
    if (!done && self)
        self->setSaving(false);
}

void VipAccountChanagePage::setSaving(bool on)
{
    // saving_ is private, so an override has to call this version or the lock in submit() never
    // changes. The bar may be null when confirmBar() has not been called.
    saving_ = on;
    if (bar_)
        bar_->setButtonEnabled(0, !on);
}
