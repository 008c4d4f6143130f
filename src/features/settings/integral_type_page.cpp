/*
 * Shows the list of points multipliers and the add and edit forms that write them to the server.
 * The list page is pure configuration: it hands ManagedListPage callbacks that fetch, draw, edit
 * and add. Both forms check their input with the shared validate(), have the rate computed, build
 * the same parameter map and pass it to RecordWrite::submit(), which reports back through
 * callbacks. The flags saving_ and deleting_ stop a second run while one is under way. Each form
 * must create form_ and settle isDefault_ before formRows() is called, because the rows are wired
 * to the one and start from the other.
 */
#include "features/settings/integral_type_page.h"

#include "core/app/app_navigator.h"
#include "core/app/page_routes.h"
#include "core/l10n/common_texts.h"
#include "core/l10n/l10n.h"
#include "core/model/j.h"
#include "core/net/api_exception.h"
#include "core/print/legacy_format.h"
#include "core/session/permission_codes.h"
#include "core/session/session.h"
#include "core/ui/adaptive/adaptive_actions.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/adaptive/window_class.h"
#include "core/ui/controls/bottom_button_bar.h"
#include "core/ui/dialogs/dialogs.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/form/form_rows.h"
#include "core/ui/form/record_list_widgets.h"
#include "core/ui/form/record_write.h"
#include "core/ui/list/paged_list_view.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/ui/theme/app_images.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/ui_style_probe.h"
#include "core/utils/detached_task.h"
#include "core/utils/fmt.h"
#include "features/pickers/pickers_requests.h"
#include "features/settings/settings_requests.h"
#include "features/settings/widgets/settings_a_widgets.h"
#include "features/settings/widgets/settings_b_integral.h"

#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
// The pickers open the list to manage and the add form by name.
[[maybe_unused]] const bool kIntegralTypePageRoute =
    PageRoutes::add(u"IntegralTypePage"_s, [](const JsonMap&) -> AppPage* { return new IntegralTypePage; });
// The flag exists only so that its initializer calls PageRoutes::add() during static
// initialization; nothing reads it, hence maybe_unused. The route's parameters are ignored, so a
// form opened by name starts out blank.
[[maybe_unused]] const bool kAddIntegralTypePageRoute =
    PageRoutes::add(u"AddIntegralTypePage"_s, [](const JsonMap&) -> AppPage* { return new AddIntegralTypePage; });
} // namespace

namespace {

// A function, not a constant, so the text is asked for again with each row drawn. It begins with a
// space because it is appended straight to the name: "Standard" becomes "Standard [Current
// default]".
QString defaultMark()
{
    return L10n::text(u" [当前默认]"_s, u" [目前預設]"_s, u" [Current default]"_s);
}

// "ID", "Money", "Integral", "Rate" (left out when the rate is absent), then "Name" where given
// and "IsDef".
JsonMap integralParams(const std::optional<QString>& id, IntegralTypeForm* form, const std::optional<QString>& name,
                       bool isDefault)
{
    JsonMap params;
    // Only a disengaged optional leaves the key out. An engaged but empty one still sends "ID",
    // which is what the add form does.
    if (id)
        params.insert(u"ID"_s, *id);
    // The form holds the amounts as text; they are turned into integers here, so the request
    // carries numbers for both.
    params.insert(u"Money"_s, J::integer(Json(form->money())));
    params.insert(u"Integral"_s, J::integer(Json(form->points())));
    const Json rate = form->rate().param();
    if (!rate.isNull())
        params.insert(u"Rate"_s, rate);
    if (name)
        params.insert(u"Name"_s, *name);
    // The flag travels as the text "true" or "false", not as a JSON boolean, and is sent in both
    // cases.
    params.insert(u"IsDef"_s, isDefault ? u"true"_s : u"false"_s);
    return params;
}

} // namespace

// ---- IntegralTypePage ---------------------------------------------------------------------------

IntegralTypePage::IntegralTypePage(QWidget* parent) : ManagedListPage(parent)
{
    // These are designated initializers, so the entries must stay in the order in which the
    // options type declares its fields; a swapped pair does not compile.
    setup({.route = u"IntegralTypePage"_s,
           .title = L10n::text(u"积分系数"_s, u"積分係數"_s, u"Points multiplier"_s),
           .keyPrefix = u"integral-type"_s,
           .fetch = [](int page) { return PickersRequests::integralTypes(page); },
           .row = [](const IntegralTypeModel& type, int, bool chosen, std::function<void()> tap) -> QWidget* {
               // The list marks the record's own flag; the picker the session's default.
               const QString title = type.NAME() + (type.ISDEF() ? defaultMark() : QString());
               auto* icon = AppImages::image(u"yy积分设置"_s, ImageOptions{.width = 32, .height = 32});
               auto* row = new SaCell(settingsRowContent(icon, title, PickersRequests::integralRateText(type.RATE())),
                                      std::move(tap));
               // The look of the chosen row comes from the argument alone, so the row keeps no
               // state of its own.
               row->setSelected(chosen);
               row->setAccessibleName(title);
               // The object name carries the record's ID, so a record with ID 7 gives
               // "integral-type-row-7" wherever it stands in the list.
               row->setObjectName(u"integral-type-row-"_s + type.ID());
               return row;
           },
           .edit = [](const IntegralTypeModel& type) -> AppPage* { return new EditIntegralTypePage(type); },
           .add = []() -> AppPage* { return new AddIntegralTypePage; },
           .side = SettingsListSide::around(false, false),
           .emptyView = true,
           .addInPane = false});
}

// ---- the shared form checks ---------------------------------------------------------------------

QWidget* IntegralTypeFormPage::formRows()
{
    // Editing a field clears only that field's own error; the other one stays until its field is
    // edited too. form_ must exist by now, and a second call would connect these handlers twice.
    connect(form_, &IntegralTypeForm::moneyEdited, this, [this](const QString&) { form_->setMoneyError(QString()); });
    connect(form_, &IntegralTypeForm::pointsEdited, this, [this](const QString&) { form_->setPointsError(QString()); });
    // The switch starts from the present isDefault_ and writes each change back to it. A value
    // assigned to the member later would not reach the switch.
    return new FormSection(form_->rows(isDefault_, [this](bool on) { isDefault_ = on; }));
}

// Stops at the first failure, so one error is set and one toast shown per attempt. The checks run
// in the order empty amount, zero amount, empty points. Points of 0 pass, as only the divisor must
// not be zero.
bool IntegralTypeFormPage::validate()
{
    const auto refuse = [this](FormInputRow* row, const QString& message, bool money) {
        if (money)
            form_->setMoneyError(message);
        else
            form_->setPointsError(message);
        Hud::toast(message);
        // Row and editor are held weakly because both are used after this call has returned, when
        // the form may have been taken down. The timer also has the page as its context, so it
        // does not fire once the page is destroyed.
        QPointer<QWidget> editor = row->field()->editor();
        QPointer<FormInputRow> failed = row;
        // After the frame, once the error line is laid out: the row scrolls into view, then takes
        // the focus.
        QTimer::singleShot(0, this, [failed, editor] {
            if (!failed)
                return;
            PageBody::reveal(failed, 0.25, 120, [editor] {
                if (editor)
                    editor->setFocus(Qt::OtherFocusReason);
            });
        });
        // Returning false from the helper lets each check report and leave in a single return
        // statement.
        return false;
    };
    const QString money = form_->money();
    if (LegacyFormat::blank(money))
        return refuse(form_->moneyRow(),
                      L10n::text(u"消费金额不能为空"_s, u"消費金額不可為空"_s, u"Purchase amount cannot be empty."_s),
                      true);
    // Nothing is spent per point with 0: the rate would go as "inf" or "nan".
    if (J::integer(Json(money)) == 0)
        return refuse(form_->moneyRow(),
                      L10n::text(u"消费金额不能为零"_s, u"消費金額不能為零"_s, u"Purchase amount cannot be zero."_s),
                      true);
    if (LegacyFormat::blank(form_->points()))
        return refuse(form_->pointsRow(),
                      L10n::text(u"获得积分不能为空"_s, u"獲得積分不可為空"_s, u"Points earned cannot be empty."_s),
                      false);
    return true;
}

// ---- AddIntegralTypePage ------------------------------------------------------------------------

AddIntegralTypePage::AddIntegralTypePage(QWidget* parent) : IntegralTypeFormPage(parent)
{
    setObjectName(u"AddIntegralTypePage"_s);
    // The same permission code is named again as the purview of the save, so a change here belongs
    // there too.
    RecordWrite::guardOpen(this, PermissionCodes::kPointsSettings);
    // Has to come before formRows(), which connects to form_ and asks it for its rows.
    form_ = new IntegralTypeForm({}, {}, this);
    bar_ = BottomButtonBar::single(
        CommonTexts::save(), [this] { return save(); }, QColor::fromRgba(BottomButtonBar::kLegacyOrange), true);
    bar_->setObjectName(u"add-integral-type-save"_s);
    NavScaffoldOptions o;
    o.title = L10n::text(u"添加积分系数"_s, u"新增積分係數"_s, u"Add points multiplier"_s);
    o.body = PageBody::scrolling(formRows(), AppTheme::of(this).components.bodyWidth, false);
    o.bottomBar = bar_;
    NavScaffold::mount(this, o);
}

QCoro::Task<void> AddIntegralTypePage::save()
{
    // The order matters: while a save is running, a second press ends here without validating, so
    // it brings up no toast and moves no focus.
    if (saving_ || !validate())
        co_return;
    // integralParams() reads form_->rate(), so the computation has to be settled first.
    form_->ensureComputed();
    // The empty string makes the optional engaged, so "ID" is sent with no content, while nullopt
    // leaves "Name" out altogether.
    const JsonMap params = integralParams(QString(), form_, std::nullopt, isDefault_);
    RecordWrite::Request write{
        .code = SettingsRequests::kSaveIntegralTypeCode,
        .params = params,
        .purview = PermissionCodes::kPointsSettings,
        .busy = RecordWrite::busyOn(saving_, bar_),
        // The list it came from reads itself again when the form closes.
        .refresh = [this] { AppNavigator::pop(this); },
        .doneText = L10n::text(u"保存成功"_s, u"儲存成功"_s, u"Saved successfully."_s),
    };
    co_await RecordWrite::submit(this, std::move(write));
}

// ---- EditIntegralTypePage -----------------------------------------------------------------------

EditIntegralTypePage::EditIntegralTypePage(IntegralTypeModel type, QWidget* parent)
    : IntegralTypeFormPage(parent), type_(std::move(type)), id_(saRaw(type_, u"ID"_s))
{
    // id_ was read from the member type_, not from the parameter, which had been moved from by
    // then. This works because the class declares type_ before id_.
    setObjectName(u"EditIntegralTypePage"_s);
    RecordWrite::guardOpen(this, PermissionCodes::kPointsSettings);
    // The switch starts from the session's configured default, not from the record's ISDEF flag
    // that the list marks. It must be set before formRows() hands it to the switch.
    isDefault_ = sbSameId(id_, saRaw(Session::instance().loginModelOrEmpty().CompanyConfig(), u"INTEGRALTYPEID"_s));
    form_ = new IntegralTypeForm({},
                                 {.money = Fmt::zi(type_.MONEY()),
                                  .integral = Fmt::zi(type_.INTEGRAL()),
                                  .rate = IntegralRate::fromModel(type_.raw(u"RATE"_s)),
                                  .description = type_.NAME()},
                                 this);
    // Without an ID the bar is told to offer no delete; remove() tests the ID again for callers
    // that do not come through the bar.
    actions_ = editRecordActions(
        id_.has_value(), [this] { return save(); }, [this] { return remove(); }, u"edit-integral-type-actions"_s);
    NavScaffoldOptions o;
    o.title = L10n::text(u"编辑积分系数"_s, u"編輯積分係數"_s, u"Edit points multiplier"_s);
    o.body = PageBody::scrolling(formRows(), AppTheme::of(this).components.bodyWidth, false);
    o.bottomBar = actions_;
    NavScaffold::mount(this, o);
}

// Save and delete each change their own flag and then call this, so the bar is worked out from
// both flags together, not from the one that changed last.
void EditIntegralTypePage::setBusy()
{
    showEditRecordBusy(this, actions_, saving_, deleting_);
}

QCoro::Task<void> EditIntegralTypePage::save()
{
    if (saving_ || !validate())
        co_return;
    form_->ensureComputed();
    // Rate, name and default flag are copied before the request starts. The callback below then
    // works with the values that were sent, even if the form is edited meanwhile, and needs no
    // pointer to the page.
    const IntegralRate rate = form_->rate();
    // The name is made anew from the rate and the two amounts, so changed amounts also change the
    // name that is sent. It depends on the rate computed just above.
    const QString name = IntegralRate::nameFor(rate, form_->money(), form_->points());
    const bool isDefault = isDefault_;
    const JsonMap params = integralParams(id_, form_, name, isDefault);
    const QString recordId = id_.value_or(QString());
    RecordWrite::Request write{
        .code = SettingsRequests::kSaveIntegralTypeCode,
        .params = params,
        .purview = PermissionCodes::kPointsSettings,
        .busy =
            [this](bool on) {
                saving_ = on;
                setBusy();
            },
        // Only a saved default changes the session's, and every page hears of it.
        .done =
            [isDefault, recordId, rate, name](const Json& data) {
                if (!isDefault)
                    return;
                // With nobody logged in there is no configuration to update, and the save simply
                // ends.
                if (const std::optional<LoginModel>& login = Session::instance().loginModel()) {
                    const QString savedId = SettingsRequests::savedIdOf(data);
                    CompanyConfigModel config = login->CompanyConfig();
                    // An answer without its ID still names the record just saved.
                    config.set(u"INTEGRALTYPEID"_s, savedId.isEmpty() ? recordId : savedId);
                    // ID, name and rate describe one record, so the three keys are written as a
                    // set and the listeners are notified once, after the last of them.
                    config.set(u"INTEGRALTYPENAME"_s, name);
                    config.set(u"INTEGRALTYPERATE"_s, rate.floatValue());
                    Session::instance().notifyListeners();
                }
            },
        .doneText = L10n::text(u"保存成功"_s, u"儲存成功"_s, u"Saved successfully."_s),
    };
    co_await RecordWrite::submit(this, std::move(write));
}

QCoro::Task<void> EditIntegralTypePage::remove()
{
    // A missing ID ends the call before anything is asked or sent, so removeTypeAsked() below gets
    // an engaged id_.
    if (deleting_ || !id_)
        co_return;
    std::function<void(bool)> busy = [this](bool on) {
        deleting_ = on;
        setBusy();
    };
    QCoro::Task<void> removing = removeTypeAsked(this, SettingsRequests::kDeleteIntegralTypeCode, id_,
                                                 PermissionCodes::kPointsSettings, std::move(busy));
    co_await std::move(removing);
}
