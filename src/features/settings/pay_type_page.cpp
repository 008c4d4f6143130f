/*
 * Lists the payment methods and provides the forms that add, edit and delete them. The add form
 * also serves funding accounts: accountMode_ switches its labels and the permission it asks for,
 * while the request code stays the same. Both forms read their two fields, refuse a blank name and
 * hand a request to RecordWrite, whose busy callback sets the flags and disables the buttons. The
 * edit form keeps a narrow and a wide save bar and has showActions() choose by window width, so
 * whatever changes the state of saving must reach both bars.
 */
#include "features/settings/pay_type_page.h"

#include "core/app/app_navigator.h"
#include "core/app/page_routes.h"
#include "core/l10n/common_texts.h"
#include "core/l10n/l10n.h"
#include "core/net/api_exception.h"
#include "core/print/legacy_format.h"
#include "core/session/permission_codes.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/adaptive/window_class.h"
#include "core/ui/controls/bottom_button_bar.h"
#include "core/ui/dialogs/dialogs.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/form/form_rows.h"
#include "core/ui/form/record_list_widgets.h"
#include "core/ui/form/record_write.h"
#include "core/ui/list/paged_list_view.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/report_image.h"
#include "core/utils/detached_task.h"
#include "features/settings/settings_requests.h"
#include "features/settings/widgets/settings_a_widgets.h"

#include <QApplication>
#include <QKeySequence>
#include <QPointer>
#include <QShortcut>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using PageLayout::Gap;

namespace {
// The pickers open the list to manage and the add form by name.
[[maybe_unused]] const bool kPayTypePageRoute =
    PageRoutes::add(u"PayTypePage"_s, [](const JsonMap&) -> AppPage* { return new PayTypePage; });
// The initializer registers the route during static initialization, and the flag itself is never
// read. Opened this way the form uses the constructor's default mode, whereas the list below asks
// for payment methods explicitly by passing false.
[[maybe_unused]] const bool kAddPayTypePageRoute =
    PageRoutes::add(u"AddPayTypePage"_s, [](const JsonMap&) -> AppPage* { return new AddPayTypePage; });
} // namespace

// ---- PayTypePage --------------------------------------------------------------------------------

PayTypePage::PayTypePage(QWidget* parent) : ManagedListPage(parent)
{
    // The entries are designated initializers and must keep the order of the option type's fields.
    // The edit callback passes the record to a constructor that takes it by value, so the page
    // works on its own copy.
    setup({.route = u"PayTypePage"_s,
           .title = L10n::text(u"支付方式"_s, u"付款方式"_s, u"Payment method"_s),
           .keyPrefix = u"pay-type"_s,
           .fetch = [](int page) { return SettingsRequests::payTypeList(page); },
           .row = [](const PayTypeModel& type, int, bool chosen, std::function<void()> tap) -> QWidget* {
               // The image is looked up by the method's name, not by its ID, so renaming a method
               // can change the picture its row shows.
               auto* row =
                   new SaCell(settingsRowContent(ReportImage::payType(type.NAME(), 40), type.NAME(), type.REMARK()),
                              std::move(tap));
               row->setSelected(chosen);
               row->setAccessibleName(type.NAME());
               // A record without a remark gets no accessible description, rather than an empty
               // one.
               if (!type.REMARK().isEmpty())
                   row->setAccessibleDescription(type.REMARK());
               row->setObjectName(u"pay-type-row-"_s + type.ID());
               return row;
           },
           .edit = [](const PayTypeModel& type) -> AppPage* { return new EditPayTypePage(type); },
           .add = []() -> AppPage* { return new AddPayTypePage(false); },
           .side = SettingsListSide::around()});
}

// ---- AddPayTypePage -----------------------------------------------------------------------------

AddPayTypePage::AddPayTypePage(bool accountMode, QWidget* parent) : AppPage(parent), accountMode_(accountMode)
{
    setObjectName(u"AddPayTypePage"_s);
    // The permission follows the mode, and save() makes the same choice for its purview. The two
    // must agree, or a user could open a form whose save asks for a different right.
    RecordWrite::guardOpen(this, accountMode_ ? PermissionCodes::kAccounts : PermissionCodes::kPayTypeSettings);
    setupContent();
}

// Builds the rows first, then the bar, and mounts both at the end. accountMode_ is read here for
// the texts, so it has to be final before this runs; changing it later would leave the old labels
// standing.
void AddPayTypePage::setupContent()
{
    // The word serves as the row's label and completes its hint: in account mode the English hint
    // reads "Enter Funding account". The space at the end of "Enter " is therefore needed.
    const QString kind = accountMode_ ? L10n::text(u"资金账户"_s, u"資金帳戶"_s, u"Funding account"_s)
                                      : L10n::text(u"支付方式"_s, u"付款方式"_s, u"Payment method"_s);
    // The callback captures the page and looks up name_ when it runs. Capturing the pointer itself
    // would not work, since name_ is assigned only after the row has been constructed.
    name_ = new FormInputRow(kind,
                             {.hint = L10n::text(u"请输入"_s, u"請輸入"_s, u"Enter "_s) + kind,
                              .onChanged =
                                  [this](const QString&) {
                                      // Typing takes the error away.
                                      if (!name_->field()->errorLabel()->text().isEmpty())
                                          name_->field()->setErrorText(QString());
                                  },
                              .required = true});
    name_->setObjectName(u"add-pay-type-name"_s);
    remark_ = new FormTextAreaRow(L10n::text(u"备注说明"_s, u"備註說明"_s, u"Notes"_s),
                                  L10n::text(u"请输入备注说明"_s, u"請輸入備註說明"_s, u"Enter notes"_s), 2);
    remark_->setObjectName(u"add-pay-type-remark"_s);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(PageLayout::inset(Gap::none, Gap::card, content));
    column->addWidget(
        saFormSections({{name_, remark_}}, {L10n::text(u"基本信息"_s, u"基本資訊"_s, u"Basic information"_s)}));
    // The stretch takes up the spare height, so the section stays at the top of a tall window
    // instead of being spread out.
    column->addStretch(1);

    bar_ = BottomButtonBar::single(
        CommonTexts::save(), [this] { return save(); }, QColor::fromRgba(BottomButtonBar::kLegacyOrange), true);
    bar_->setObjectName(u"add-pay-type-save"_s);
    NavScaffoldOptions o;
    o.title = accountMode_ ? L10n::text(u"添加资金账户"_s, u"新增資金帳戶"_s, u"Add funding account"_s)
                           : L10n::text(u"添加支付方式"_s, u"新增付款方式"_s, u"Add payment method"_s);
    auto* body = PageBody::scrolling(content, AppTheme::of(this).components.bodyWidth, false);
    o.body = body;
    o.bottomBar = bar_;
    NavScaffold::mount(this, o);
    PageBody::fitToWindow(body, this);
}

// The flag turns away a second save() and the disabled button shows it to the user. Index 0 is the
// only button of a bar made with single().
void AddPayTypePage::setSaving(bool on)
{
    saving_ = on;
    bar_->setButtonEnabled(0, !on);
}

QCoro::Task<void> AddPayTypePage::save()
{
    // saving_ changes only through the busy callback of the request, so an attempt refused for its
    // name leaves the form ready for the next try.
    if (saving_)
        co_return;
    const QString name = name_->field()->text();
    if (LegacyFormat::blank(name)) {
        const QString kind = accountMode_ ? L10n::text(u"资金账户"_s, u"資金帳戶"_s, u"Funding account"_s)
                                          : L10n::text(u"支付方式"_s, u"付款方式"_s, u"Payment method"_s);
        // The message is put together from the kind and a fixed ending, for example "Funding
        // account is required.", so the ending has to carry its own leading space in English.
        const QString message = kind + L10n::text(u"不能为空"_s, u"不可為空"_s, u" is required."_s);
        name_->field()->setErrorText(message);
        name_->field()->editor()->setFocus(Qt::OtherFocusReason);
        Hud::toast(message);
        co_return;
    }
    // A new record passes an empty ID. Name and remark are read before the request is awaited, so
    // later typing does not alter what is sent.
    const JsonMap params = SettingsRequests::savePayTypeParams(QString(), name, remark_->field()->text());
    // Accounts and payment methods share the request code and the parameters; only the purview
    // tells them apart here.
    RecordWrite::Request write{
        .code = SettingsRequests::kSavePayTypeCode,
        .params = params,
        .purview = accountMode_ ? PermissionCodes::kAccounts : PermissionCodes::kPayTypeSettings,
        .busy = [this](bool on) { setSaving(on); },
        // The list it came from reads itself again when the form closes.
        .refresh = [this] { AppNavigator::pop(this); },
        .doneText = L10n::text(u"保存成功"_s, u"儲存成功"_s, u"Saved successfully"_s),
    };
    co_await RecordWrite::submit(this, std::move(write));
}

// ---- EditPayTypePage ----------------------------------------------------------------------------

EditPayTypePage::EditPayTypePage(PayTypeModel type, QWidget* parent)
    : RecordEditPage(parent), type_(std::move(type)), id_(saRaw(type_, u"ID"_s))
{
    // id_ is read from type_ in the initializer list, so the class must declare type_ before id_;
    // the parameter has already been moved from at that point.
    setObjectName(u"EditPayTypePage"_s);
    RecordWrite::guardOpen(this, PermissionCodes::kPayTypeSettings);
    setupContent();
}

// Fills the rows from type_, then builds the bars, the optional delete action and the scaffold.
// showActions() comes last because it uses both bars and the body.
void EditPayTypePage::setupContent()
{
    // Unlike the add form's name row, this one gets no onChanged handler; save() takes the error
    // away itself once the name passes.
    name_ = new FormInputRow(
        L10n::text(u"支付方式"_s, u"付款方式"_s, u"Payment method"_s),
        {.hint = L10n::text(u"请输入支付方式"_s, u"請輸入付款方式"_s, u"Enter a payment method"_s), .required = true});
    name_->setObjectName(u"edit-pay-type-name"_s);
    name_->field()->setText(type_.NAME());
    remark_ = new FormTextAreaRow(L10n::text(u"备注说明"_s, u"備註說明"_s, u"Notes"_s),
                                  L10n::text(u"请输入备注说明"_s, u"請輸入備註說明"_s, u"Enter notes"_s), 3);
    remark_->setObjectName(u"edit-pay-type-remark"_s);
    remark_->field()->setText(type_.REMARK());
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(PageLayout::inset(Gap::none, Gap::card, content));
    // The outer list holds sections and the inner ones their rows, so this makes two sections of
    // one row each, matched by position with the two titles. The add form puts both rows into a
    // single section.
    column->addWidget(saFormSections({{name_}, {remark_}},
                                     {L10n::text(u"基本信息"_s, u"基本資料"_s, u"Basic information"_s),
                                      L10n::text(u"其它"_s, u"其他"_s, u"Other"_s)}));
    column->addStretch(1);

    // One callback serves both bars, so either save button leads to the same save(). The stack is
    // what gets mounted; the two bars are kept to be switched and disabled separately.
    const EditSaveBars bars = editSaveBars(
        this, [this] { return save(); }, u"edit-pay-type"_s);
    narrowBar_ = bars.narrow;
    wideBar_ = bars.wide;
    // The delete action's callback holds the page weakly, so a press handled after the page is
    // gone does nothing.
    QPointer<EditPayTypePage> self = this;

    NavScaffoldOptions o;
    o.title = L10n::text(u"编辑支付方式"_s, u"編輯付款方式"_s, u"Edit payment method"_s);
    // Without its ID the delete would name nothing.
    if (id_) {
        delete_ = new NavAction({.label = L10n::text(u"删除"_s, u"刪除"_s, u"Delete"_s),
                                 .tooltip = L10n::text(u"删除"_s, u"刪除"_s, u"Delete"_s),
                                 .onPressed = [self] {
                                     // The press handler cannot wait for a coroutine, so the
                                     // removal is launched detached. The page is tested here and
                                     // again inside the coroutine, just before remove() is called
                                     // on it.
                                     if (self)
                                         launchDetached([self]() -> QCoro::Task<void> {
                                             if (self)
                                                 co_await self->remove();
                                         });
                                 }});
        delete_->setObjectName(u"edit-pay-type-delete"_s);
        o.actions = {delete_};
    }
    auto* body = PageBody::scrolling(content, AppTheme::of(this).components.bodyWidth, false);
    // Kept as a member because showActions() needs the body again after this function has
    // returned.
    body_ = body;
    o.body = body;
    o.bottomBar = bars.stack;
    NavScaffold::mount(this, o);
    showActions();
}

// The class expanded itself already counts as wide. The width is asked for on each call and
// nothing is remembered, so calling this repeatedly does no harm to the choice.
void EditPayTypePage::showActions()
{
    showActionsFor(this, WindowClass::of(this) >= WindowClass::expanded, wideBar_, narrowBar_, body_);
}

// Save is button 0 in the narrow bar but button 1 in the wide one. Both are switched, so that a
// window resized during a save does not bring up a bar whose button is still enabled.
void EditPayTypePage::setSaving(bool on)
{
    saving_ = on;
    narrowBar_->setButtonEnabled(0, !on);
    wideBar_->setButtonEnabled(1, !on);
}

void EditPayTypePage::setDeleting(bool on)
{
    deleting_ = on;
    // The action is created only for a record with an ID, so there may be nothing to disable.
    if (delete_)
        delete_->setEnabled(!on);
}

QCoro::Task<void> EditPayTypePage::save()
{
    if (saving_)
        co_return;
    const QString name = name_->field()->text();
    // The trimmed text is used for the test alone. A name of three spaces is refused, while " Cash
    // " is handed on with its spaces.
    if (name.trimmed().isEmpty()) {
        const QString message =
            L10n::text(u"支付方式不能为空"_s, u"付款方式不能為空"_s, u"Payment method is required"_s);
        name_->field()->setErrorText(message);
        name_->field()->editor()->setFocus(Qt::OtherFocusReason);
        Hud::toast(message);
        co_return;
    }
    // Removes the error left by an earlier refused attempt before the request starts, so it does
    // not stand beside a name that has passed.
    name_->field()->setErrorText(QString());
    const JsonMap params = SettingsRequests::savePayTypeParams(id_, name, remark_->field()->text());
    // No refresh callback is set here, whereas the add form uses one to pop itself.
    RecordWrite::Request write{
        .code = SettingsRequests::kSavePayTypeCode,
        .params = params,
        .purview = PermissionCodes::kPayTypeSettings,
        .busy = [this](bool on) { setSaving(on); },
        .doneText = L10n::text(u"保存成功"_s, u"儲存成功"_s, u"Payment method saved"_s),
    };
    co_await RecordWrite::submit(this, std::move(write));
}

QCoro::Task<void> EditPayTypePage::remove()
{
    // The ID is tested here as well as when the action is built, so a direct call without one ends
    // before the user is asked anything.
    if (deleting_ || !id_)
        co_return;
    // The request is prepared before the question is put and goes along with it. deleting_ is set
    // only through the busy callback, separately from saving_, and that callback greys out the
    // delete action but not the save buttons.
    RecordWrite::Request write{
        .code = SettingsRequests::kDeletePayTypeCode,
        .params = SettingsRequests::deleteParamsOf(id_),
        .purview = PermissionCodes::kPayTypeSettings,
        .busy = [this](bool on) { setDeleting(on); },
        .doneText = L10n::text(u"删除成功"_s, u"刪除成功"_s, u"Payment method deleted"_s),
    };
    const QString question = L10n::text(u"您是否要删除?"_s, u"是否確定要刪除？"_s, u"Delete this payment method?"_s);
    co_await RecordWrite::removeAsked(this, question, std::move(write));
}
