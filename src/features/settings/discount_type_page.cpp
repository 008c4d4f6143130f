/*
 * Lists the company's member discount types and adds, edits or deletes one of them. Both forms get
 * their rows from discountFields(); save() reads the texts back from those rows, refuses a blank
 * name and hands a RecordWrite::Request to RecordWrite::submit, whose callbacks drive the busy
 * flags and the follow-up. The default switch works differently: it writes straight into the
 * page's isDefault_ through a pointer. A type saved as default goes on to makeCompanyDefault(),
 * which sets it on the company configuration taken from the session, and that configuration is
 * also what tells the edit form whether its record is the default.
 */
#include "features/settings/discount_type_page.h"

#include "core/app/app_navigator.h"
#include "core/app/page_routes.h"
#include "core/l10n/common_texts.h"
#include "core/l10n/l10n.h"
#include "core/l10n/s.h"
#include "core/net/api_exception.h"
#include "core/print/legacy_format.h"
#include "core/session/permission_codes.h"
#include "core/session/session.h"
#include "core/ui/adaptive/adaptive_actions.h"
#include "core/ui/adaptive/adaptive_page_pane.h"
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
#include "core/ui/theme/app_images.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/ui_style_probe.h"
#include "core/utils/detached_task.h"
#include "features/pickers/pickers_requests.h"
#include "features/settings/settings_requests.h"
#include "features/settings/widgets/settings_a_widgets.h"

#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using PageLayout::Gap;

namespace {
// The pickers open the list to manage and the add form by name.
[[maybe_unused]] const bool kDiscountTypePageRoute =
    PageRoutes::add(u"DiscountTypePage"_s, [](const JsonMap&) -> AppPage* { return new DiscountTypePage; });
// The constant is there so that PageRoutes::add runs during static initialisation; nothing here
// reads its value, hence maybe_unused. The edit page gets no route of its own: it needs a
// DiscountModel, so the list builds it directly.
[[maybe_unused]] const bool kAddDiscountTypePageRoute =
    PageRoutes::add(u"AddDiscountTypePage"_s, [](const JsonMap&) -> AppPage* { return new AddDiscountTypePage; });
} // namespace

namespace {

// One text for both the field error and the toast in refuseBlankName(), so the two cannot drift
// apart.
QString nameMissing()
{
    return L10n::text(u"折扣类型不能为空"_s, u"折扣類型不能為空"_s, u"Discount type cannot be empty"_s);
}

// The name, rate and notes rows and the default switch; typing a name takes its error away.
DiscountTypeFields discountFields(const QString& keyPrefix, bool* isDefault, bool editing)
{
    // isDefault is kept by the switch's callback after this function returns, so it must stay
    // valid for as long as the switch can be toggled; both forms pass the address of their own
    // member. The rows are created without a parent, and the caller has to place them in its
    // layout.
    DiscountTypeFields f;
    FormInputRow* name = nullptr;
    // The pointer is also kept in a local because the lambda below captures it by value; capturing
    // f by reference would dangle once f has been returned.
    f.name = name = new FormInputRow(
        L10n::text(u"折扣类型"_s, u"折扣類型"_s, u"Discount type"_s),
        {.hint = L10n::text(u"请输入折扣类型"_s, u"請輸入折扣類型"_s, u"Enter discount type"_s), .required = true});
    f.name->setObjectName(keyPrefix + u"-name"_s);
    // Any edit clears the error, even one that leaves the name blank; the next save tests it
    // again. The row is the connection's context object, so the handler goes away together with
    // it.
    QObject::connect(f.name->field(), &AppTextField::textChanged, f.name, [name](const QString&) {
        if (!name->field()->errorLabel()->text().isEmpty())
            name->field()->setErrorText(QString());
    });
    f.rate = new FormInputRow(L10n::text(u"折  扣  率"_s, u"折  扣  率"_s, u"Discount rate"_s),
                              {.hint = L10n::text(u"请输入折扣率"_s, u"請輸入折扣率"_s, u"Enter discount rate"_s),
                               .keyboardType = KeyboardType::decimal,
                               // One point at most: a rate of two points could only be refused by the server.
                               .inputFormat = InputFormat::decimal,
                               .textAlign = Qt::AlignRight});
    f.rate->setObjectName(keyPrefix + u"-rate"_s);
    // The editing flag changes only the English wording ("Remark" or "Remarks"); the Chinese texts
    // are the same in both branches.
    f.remark = new FormTextAreaRow(editing ? L10n::text(u"备注说明"_s, u"備註說明"_s, u"Remark"_s)
                                           : L10n::text(u"备注说明"_s, u"備註說明"_s, u"Remarks"_s),
                                   editing ? L10n::text(u"请输入备注说明"_s, u"請輸入備註說明"_s, u"Enter a remark"_s)
                                           : L10n::text(u"请输入备注说明"_s, u"請輸入備註說明"_s, u"Enter remarks"_s),
                                   3);
    f.remark->setObjectName(keyPrefix + u"-remark"_s);
    // *isDefault is read once here for the switch's first position. The caller has to set it
    // before calling discountFields(), as a later change to the variable would not move the
    // switch.
    f.isDefault = new FormSwitchRow(L10n::text(u"是否默认"_s, u"是否預設"_s, u"Set as default"_s), *isDefault,
                                    [isDefault](bool on) { *isDefault = on; });
    f.isDefault->setObjectName(keyPrefix + u"-default"_s);
    return f;
}

// Returns true when the save has to stop. Only the name is tested; rate and notes are not looked
// at.
bool refuseBlankName(const DiscountTypeFields& f)
{
    if (!LegacyFormat::blank(f.name->field()->text()))
        return false;
    // Moving the focus does not change the text, so the textChanged handler leaves this error
    // standing until the user types.
    f.name->field()->setErrorText(nameMissing());
    f.name->field()->editor()->setFocus(Qt::OtherFocusReason);
    Hud::toast(nameMissing());
    return true;
}

// The company's default discount type, told to every page that reads it.
void makeCompanyDefault(const QString& id, const QString& name)
{
    const std::optional<LoginModel>& login = Session::instance().loginModel();
    // Without a login there is no company configuration to update and no one to tell.
    if (!login)
        return;
    CompanyConfigModel config = login->CompanyConfig();
    config.set(u"DISCOUNTTYPEID"_s, id);
    config.set(u"DISCOUNTTYPENAME"_s, name);
    // Comes once, after both keys have been set, so that ID and name are announced as a pair.
    Session::instance().notifyListeners();
}

} // namespace

// ---- DiscountTypePage ---------------------------------------------------------------------------

QString discountRateText(const S* messages, const Json& rate)
{
    QString label = u"折扣率"_s;
    if (messages)
        label = messages->kind() == S::Kind::En ? u"Discount rate"_s : u"折  扣  率"_s;
    // The range 0x3400 to 0x9FFF holds the common Chinese ideographs. One such character is enough
    // to treat the whole label as Chinese.
    bool han = false;
    for (const QChar c : label)
        han = han || (c.unicode() >= 0x3400 && c.unicode() <= 0x9FFF);
    // "折  扣  率" is spaced out to line up in the form and becomes "折扣率" here. "Discount rate" has
    // no character in the range, so it is only trimmed and keeps its inner space.
    if (han)
        label.remove(QRegularExpression(u"\\s"_s));
    else
        label = label.trimmed();
    // The separating space is added after the stripping above, which would otherwise remove it
    // from a Chinese label.
    return label + u' ' + PickersRequests::discountRateValue(rate);
}

// All that is particular to this list is handed to ManagedListPage::setup as callbacks. The
// lambdas written here capture nothing, so they do not depend on the page object.
DiscountTypePage::DiscountTypePage(QWidget* parent) : ManagedListPage(parent)
{
    setup({.route = u"DiscountTypePage"_s,
           .title = L10n::text(u"消费折扣"_s, u"消費折扣"_s, u"Discount"_s),
           .keyPrefix = u"discount-type"_s,
           .fetch = [](int page) -> QCoro::Task<PageResult<DiscountModel>> {
               // The answer has to be complete before its pageData is replaced; whatever paging it
               // carried is dropped on purpose.
               PageResult<DiscountModel> result = co_await PickersRequests::discountTypes(page);
               // One answer holds the whole list: there is no further page to ask for.
               result.pageData = PageData(JsonMap{{u"PN"_s, 1}, {u"PageNumber"_s, 1}});
               co_return result;
           },
           .row = [](const DiscountModel& discount, int, bool chosen, std::function<void()> tap) -> QWidget* {
               // The message set is passed by address and is never null here; the null case of
               // discountRateText() is for other callers.
               const QString rateLine = discountRateText(&L10n::current(), discount.raw(u"RATE"_s));
               auto* icon = AppImages::image(u"yy消费折扣"_s, ImageOptions{.width = 32, .height = 32});
               auto* row = new SaCell(settingsRowContent(icon, discount.NAME(), rateLine), std::move(tap));
               row->setSelected(chosen);
               // Joins both lines of the row for screen readers, for example "Gold, Discount rate
               // 0.90".
               row->setAccessibleName(discount.NAME() + u", "_s + rateLine);
               row->setObjectName(u"discount-type-"_s + discount.ID());
               return row;
           },
           .edit = [](const DiscountModel& discount) -> AppPage* { return new EditDiscountTypePage(discount); },
           .add = []() -> AppPage* { return new AddDiscountTypePage; },
           .side = SettingsListSide::around(false, false),
           .choose = Choose::inPlace,
           .emptyView = true});
}

// ---- AddDiscountTypePage ------------------------------------------------------------------------

AddDiscountTypePage::AddDiscountTypePage(QWidget* parent) : AppPage(parent)
{
    setObjectName(u"AddDiscountTypePage"_s);
    // The same permission goes along as purview in save(), so opening the form and writing the
    // record ask for the same right.
    RecordWrite::guardOpen(this, PermissionCodes::kDiscountTypeSettings);
    setupContent();
}

void AddDiscountTypePage::setupContent()
{
    // isDefault_ still has its initial false, so the switch of a new type starts off.
    fields_ = discountFields(u"add-discount-type"_s, &isDefault_, false);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(PageLayout::inset(Gap::none, Gap::card, content));
    column->addWidget(saFormSections({{fields_.name, fields_.rate, fields_.remark}, {fields_.isDefault}},
                                     {L10n::text(u"基本信息"_s, u"基本資訊"_s, u"Basic information"_s),
                                      L10n::text(u"其它选项"_s, u"其他選項"_s, u"Other options"_s)}));
    column->addStretch(1);
    bar_ = BottomButtonBar::single(
        CommonTexts::save(), [this] { return save(); }, QColor::fromRgba(BottomButtonBar::kLegacyOrange), true);
    bar_->setObjectName(u"add-discount-type-save"_s);
    NavScaffoldOptions o;
    o.title = L10n::text(u"添加消费折扣"_s, u"新增消費折扣"_s, u"Add discount type"_s);
    // Kept in a member because resizeEvent() has to fit this body again whenever the page changes
    // size.
    body_ = PageBody::scrolling(content, AppTheme::of(this).components.bodyWidth, false);
    o.body = body_;
    o.bottomBar = bar_;
    NavScaffold::mount(this, o);
}

void AddDiscountTypePage::resizeEvent(QResizeEvent* event)
{
    AppPage::resizeEvent(event);
    PageBody::fitToWindow(body_, this);
}

QCoro::Task<void> AddDiscountTypePage::save()
{
    // saving_ is tested first, so a second tap during a write ends here without another toast or
    // request.
    if (saving_ || refuseBlankName(fields_))
        co_return;
    // Name and switch are copied before the write starts. The done callback uses these copies, so
    // typing while the answer is pending cannot change what becomes the default.
    const QString name = fields_.name->field()->text();
    const bool isDefault = isDefault_;
    const JsonMap params = SettingsRequests::saveDiscountTypeParams(QString(), name, fields_.rate->field()->text(),
                                                                    fields_.remark->field()->text(), isDefault);
    RecordWrite::Request write{
        .code = SettingsRequests::kSaveDiscountTypeCode,
        .params = params,
        .purview = PermissionCodes::kDiscountTypeSettings,
        .busy = RecordWrite::busyOn(saving_, bar_),
        // Only a saved default changes the company's.
        .done =
            [isDefault, name](const Json& data) {
                // A new type has no ID until the server has answered, so it is read from the
                // answer; the edit form uses the ID it already has.
                if (isDefault)
                    makeCompanyDefault(SettingsRequests::savedIdOf(data), name);
            },
        // The list it came from reads itself again when the form closes.
        .refresh = [this] { AppNavigator::pop(this); },
        .doneText = L10n::text(u"保存成功"_s, u"儲存成功"_s, u"Saved successfully."_s),
    };
    co_await RecordWrite::submit(this, std::move(write));
}

// ---- EditDiscountTypePage -----------------------------------------------------------------------

EditDiscountTypePage::EditDiscountTypePage(DiscountModel discount, QWidget* parent)
    : AppPage(parent), discount_(std::move(discount)), id_(saRaw(discount_, u"ID"_s))
{
    // id_ is read from the member discount_, since the parameter has been moved from by then. This
    // relies on discount_ being declared before id_ in the class.
    setObjectName(u"EditDiscountTypePage"_s);
    RecordWrite::guardOpen(this, PermissionCodes::kDiscountTypeSettings);
    // Must come before setupContent(), which passes the flag on to set the switch's first
    // position.
    isDefault_ = sbSameId(id_, saRaw(Session::instance().loginModelOrEmpty().CompanyConfig(), u"DISCOUNTTYPEID"_s));
    setupContent();
}

void EditDiscountTypePage::setupContent()
{
    fields_ = discountFields(u"edit-discount-type"_s, &isDefault_, true);
    fields_.name->field()->setText(discount_.NAME());
    // Uses the same formatter as the rate line in the list, so both write a rate the same way.
    fields_.rate->field()->setText(PickersRequests::discountRateValue(discount_.RATE()));
    fields_.remark->field()->setText(discount_.REMARK());
    auto* section = new FormSection({fields_.name, fields_.rate, fields_.remark, fields_.isDefault});
    actions_ = editRecordActions(
        id_.has_value(), [this] { return save(); }, [this] { return remove(); }, u"edit-discount-type-actions"_s);
    NavScaffoldOptions o;
    o.title = L10n::text(u"编辑消费折扣"_s, u"編輯消費折扣"_s, u"Edit discount type"_s);
    o.body = PageBody::scrolling(section, AppTheme::of(this).components.bodyWidth, false);
    o.bottomBar = actions_;
    NavScaffold::mount(this, o);
}

// Save and delete share one display of their state. Each busy callback sets its own flag first and
// then calls this, which reads both.
void EditDiscountTypePage::setBusy()
{
    showEditRecordBusy(this, actions_, saving_, deleting_);
}

QCoro::Task<void> EditDiscountTypePage::save()
{
    if (saving_ || refuseBlankName(fields_))
        co_return;
    const QString name = fields_.name->field()->text();
    const bool isDefault = isDefault_;
    const JsonMap params = SettingsRequests::saveDiscountTypeParams(id_, name, fields_.rate->field()->text(),
                                                                    fields_.remark->field()->text(), isDefault);
    // The done callback holds ID, name and switch by value and so does not touch the page.
    const QString id = id_.value_or(QString());
    RecordWrite::Request write{
        .code = SettingsRequests::kSaveDiscountTypeCode,
        .params = params,
        .purview = PermissionCodes::kDiscountTypeSettings,
        .busy =
            [this](bool on) {
                saving_ = on;
                setBusy();
            },
        .done =
            [isDefault, id, name](const Json&) {
                if (isDefault)
                    makeCompanyDefault(id, name);
            },
        .doneText = L10n::text(u"保存成功"_s, u"儲存成功"_s, u"Saved successfully."_s),
    };
    co_await RecordWrite::submit(this, std::move(write));
}

QCoro::Task<void> EditDiscountTypePage::remove()
{
    // The delete action is tied to the same ID, but remove() is public and can be called without
    // it, so the test is repeated here.
    if (deleting_ || !id_)
        co_return;
    std::function<void(bool)> busy = [this](bool on) {
        deleting_ = on;
        setBusy();
    };
    // A QCoro task starts running when it is called, so the removal is already under way here; the
    // co_await below only waits for its end.
    QCoro::Task<void> removing = removeTypeAsked(this, SettingsRequests::kDeleteDiscountTypeCode, id_,
                                                 PermissionCodes::kDiscountTypeSettings, std::move(busy));
    co_await std::move(removing);
}
