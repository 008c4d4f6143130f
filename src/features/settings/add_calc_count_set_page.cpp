/*
 * Lists the prepaid visit plans and lets the user add, edit or delete one. The list page supplies
 * the row builder and the two pages that open for a new and for an existing plan. Each of those
 * pages owns a CalcCountSetFormData and lends its address to a CalcCountSetForm, which writes the
 * input straight into it. A save goes through calcCountSetRefused, which commits the fields and
 * validates them, and then turns the same data into request parameters for RecordWrite. Adding and
 * editing send the same request code and differ in the rule ID they pass.
 */
#include "features/settings/add_calc_count_set_page.h"

#include "core/app/app_navigator.h"
#include "core/l10n/common_texts.h"
#include "core/l10n/known_texts.h"
#include "core/l10n/l10n.h"
#include "core/net/api_exception.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/adaptive/window_class.h"
#include "core/ui/controls/bottom_button_bar.h"
#include "core/ui/controls/painted_button.h"
#include "core/ui/dialogs/dialogs.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/form/form_rows.h"
#include "core/ui/form/record_list_widgets.h"
#include "core/ui/form/record_write.h"
#include "core/ui/list/paged_list_view.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/ui/nav/route.h"
#include "core/ui/text/shown_text.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/report_image.h"
#include "core/ui/theme/theme_extensions.h"
#include "core/ui/theme/theme_manager.h"
#include "core/utils/a11y_format.h"
#include "core/utils/detached_task.h"
#include "core/utils/fmt.h"
#include "features/goods/choose_goods_page.h"
#include "features/pickers/pickers_requests.h"
#include "features/settings/settings_requests.h"
#include "features/settings/widgets/record_cell_content.h"
#include "features/settings/widgets/settings_a_widgets.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPointer>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using PageLayout::Gap;

namespace {

// The checks speak simplified Chinese; the user reads them in the language in force.
QString shownMessage(const QString& message)
{
    // The first string of each row is the exact wording of a failed check, and showError compares
    // against the same wording to find the field. Changing one here means changing it in the
    // checks and in showError too, or the translation and the focus no longer match.
    static const QList<QStringList> texts = {
        {u"规则名称不能为空"_s, u"規則名稱不能為空"_s, u"Plan name is required."_s},
        {u"请选择服务项目"_s, u"請選擇服務項目"_s, u"Select a service."_s},
        {u"充值金额不能小等于零"_s, u"儲值金額必須大於零"_s, u"Recharge amount must be greater than zero."_s},
        {u"充值次数不能小等于零"_s, u"儲值次數必須大於零"_s, u"Number of visits must be greater than zero."_s},
        {u"有效天数不能小等于零"_s, u"有效天數必須大於零"_s, u"Validity period must be greater than zero."_s},
    };
    return l10nKnownText(texts, message);
}

// The list card: the service picture, name, service and summary, the price in red with the arrow,
// and the notes under them when there are any.
class RuleCardContent : public RecordCellContent
{
public:
    explicit RuleCardContent(const AddCalcCountSetModel& rule)
    {
        // One column holds the whole card: a line with picture, texts and price, then the optional
        // notes. The text column has stretch 1 and the picture and price have 0, so long names
        // wrap in the space left over instead of pushing the price out.
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(PageLayout::spacingOf(Gap::tight, this));
        auto* line = new QHBoxLayout;
        line->setSpacing(PageLayout::spacingOf(Gap::item, this));
        line->addWidget(ReportImage::goods(rule.GOODSID(), {}, true, 56), 0, Qt::AlignTop);
        auto* text = new QVBoxLayout;
        text->setSpacing(PageLayout::spacingOf(Gap::hair, this));
        auto* name = styled(new QLabel(rule.NAME()), Line::name);
        name->setWordWrap(true);
        text->addWidget(name);
        auto* service = styled(new QLabel(rule.GOODSNAME()), Line::muted);
        service->setWordWrap(true);
        text->addWidget(service);
        // A narrow list column wraps between the terms, never inside one ("有效天数:180天").
        auto* summary =
            styled(new QLabel(ShownText::wholeWords(SettingsRequests::calcCountSetSummary(rule))), Line::muted);
        summary->setObjectName(u"calc-count-set-summary"_s);
        summary->setWordWrap(true);
        text->addWidget(summary);
        line->addLayout(text, 1);
        // The amount is formatted with two decimals, so a plan of 100 reads ¥100.00. The spoken
        // amount of the row is built separately, with A11yFormat::money in the page's row builder.
        auto* money = styled(new QLabel(u"¥"_s + Fmt::fixed(Json(rule.ADDMONEY()), 2)), Line::amount);
        money->setObjectName(u"calc-count-set-money"_s);
        line->addWidget(money, 0, Qt::AlignVCenter);
        column->addLayout(line);
        if (!rule.REMARK().isEmpty()) {
            // The notes stay inside the card's column: what does not fit on two lines is elided.
            auto* remark = styled(new ElidedLabel(rule.REMARK(), 2), Line::muted);
            remark->setObjectName(u"calc-count-set-remark"_s);
            column->addWidget(remark);
        }
        applyTheme();
    }
};

// Both the new and the changed plan take the form's input first; the first failed check is shown.
bool calcCountSetRefused(CalcCountSetForm* form, const CalcCountSetFormData& data)
{
    // The commit must come before the check: data is the very object the form writes to, so
    // validate() sees the text now in the fields. Checking first could judge stale values.
    form->commit();
    const std::optional<QString> problem = data.validate();
    if (problem)
        form->showError(*problem);
    // True means refused, with the error already on show; the callers then just return without
    // sending anything.
    return problem.has_value();
}

} // namespace

// ---- CalcCountSetFormData -----------------------------------------------------------------------

CalcCountSetFormData::CalcCountSetFormData(const AddCalcCountSetModel& rule)
    : name(rule.NAME()), amount(Fmt::fixed(rule.raw(u"ADDMONEY"_s), 2)), count(Fmt::zi(rule.raw(u"QTY"_s))),
      days(Fmt::zi(rule.raw(u"DAYCOUNT"_s))), points(Fmt::zi(rule.raw(u"GETINTEGRAL"_s))), notes(rule.REMARK()),
      serviceName(rule.GOODSNAME()), serviceId(saRaw(rule, u"GOODSID"_s))
{}

// Gives the text of a failed check, or nullopt when the input may be sent. Points and notes are
// not passed on, so nothing typed there can be refused here. The arguments do not follow the order
// of the form, and amount, days, name and count are all strings, so a swapped pair could go
// unnoticed.
std::optional<QString> CalcCountSetFormData::validate() const
{
    return SettingsRequests::calcCountSetValidate(amount, days, serviceId, name, count);
}

// Builds the parameters of the save request from the current values without checking them, so
// validate() has to pass first. The rule ID comes from the page, because the form data does not
// hold it.
JsonMap CalcCountSetFormData::params(const std::optional<QString>& ruleId) const
{
    return SettingsRequests::calcCountSetParams(amount, days, points, serviceId, ruleId, name, count, notes);
}

// ---- CalcCountSetForm ---------------------------------------------------------------------------

std::function<QCoro::Task<std::optional<GoodsModel>>(QWidget*)> CalcCountSetForm::servicePicker;

// Builds the rows from the values already in data and keeps the pointer, not a copy, so data must
// stay alive as long as the form takes input. The editing flag changes titles, hints, the kind of
// service row and the grouping; the stored values and the checks are the same in both modes.
CalcCountSetForm::CalcCountSetForm(CalcCountSetFormData* data, bool editing, QWidget* parent)
    : QWidget(parent), data_(data)
{
    setObjectName(u"calc-count-set-form"_s);
    // Makes one text row bound to one string of the form data. The target pointer is captured by
    // value and points into data_, so each edit lands in that string at once.
    const auto input = [this](QString label, QString hint, InputFormat format, KeyboardType keyboard, bool required,
                              QString* target, Qt::Alignment align, TextStyle style, QString key) {
        auto* row = new FormInputRow(label,
                                     {.hint = hint,
                                      .keyboardType = keyboard,
                                      .inputFormat = format,
                                      .onChanged =
                                          [this, target](const QString& text) {
                                              *target = text;
                                              // Typing in one row removes the errors of the others
                                              // as well, because showError marks a single field
                                              // and that mark is outdated once the input changes.
                                              clearErrors();
                                          },
                                      .required = required,
                                      .textAlign = align,
                                      .style = style});
        // The row starts with the stored value: that of the opened rule when editing, the default
        // of the form data when adding.
        row->field()->setText(*target);
        row->setObjectName(key);
        return row;
    };
    const TextStyle red = FormTextStyles::amount();
    const TextStyle plain = FormTextStyles::body();
    name_ = input(editing ? L10n::text(u"规则名称"_s, u"規則名稱"_s, u"Rule name"_s)
                          : L10n::text(u"规则名称"_s, u"規則名稱"_s, u"Plan name"_s),
                  editing ? L10n::text(u"请输入规则名称"_s, u"請輸入規則名稱"_s, u"Enter a rule name"_s)
                          : L10n::text(u"请输入规则名称"_s, u"請輸入規則名稱"_s, u"Enter a plan name"_s),
                  InputFormat::none, KeyboardType::text, true, &data_->name, Qt::AlignRight, plain,
                  u"calc-count-set-name"_s);
    // Without a service ID the name is left out too, so the row shows its placeholder. A rule that
    // has a GOODSNAME but no GOODSID therefore looks unchosen, which agrees with the check that
    // goes by the ID.
    const bool noService = !data_->serviceId;
    QPointer<CalcCountSetForm> self = this;
    const QString serviceTitle = L10n::text(u"服务项目"_s, u"服務項目"_s, u"Service"_s);
    const QString serviceValue = noService ? QString() : data_->serviceName;
    // The tap callback cannot await, so it starts the choice as a detached task. The form is held
    // through a QPointer and tested both at the tap and when the task starts, since it may have
    // been deleted by then.
    auto chooseService = [self] {
        if (self)
            launchDetached([self]() -> QCoro::Task<void> {
                if (self)
                    co_await self->chooseService();
            });
    };
    // The editor marks the service as required; the add form's settings row never does.
    if (editing)
        service_ = new FormSelectRow(
            serviceTitle, serviceValue,
            {.placeholder = L10n::text(u"请选择服务项目"_s, u"請選擇服務項目"_s, u"Choose a service"_s),
             .onTap = chooseService,
             .required = true,
             .valueMaxLines = 2});
    else
        service_ =
            new SaLabelRow(serviceTitle, serviceValue,
                           L10n::text(u"请选择服务项目"_s, u"請選擇服務項目"_s, u"Select a service"_s), chooseService);
    // Both kinds of service row are used through service_ from here on, for setValue, setErrorText
    // and the focus, so the rest of the form need not know the mode.
    service_->setObjectName(editing ? u"edit-calc-count-set-service"_s : u"calc-count-set-service"_s);
    amount_ = input(editing ? L10n::text(u"充值金额"_s, u"儲值金額"_s, u"Recharge amount"_s)
                            : L10n::text(u"充值金额"_s, u"儲值金額"_s, u"Recharge amount"_s),
                    editing ? L10n::text(u"请输入充值金额"_s, u"請輸入儲值金額"_s, u"Enter recharge amount"_s)
                            : L10n::text(u"请输入充值金额"_s, u"請輸入儲值金額"_s, u"Enter a recharge amount"_s),
                    InputFormat::money, KeyboardType::decimal, true, &data_->amount, Qt::AlignRight, red,
                    u"calc-count-set-amount"_s);
    count_ = input(editing ? L10n::text(u"充值次数"_s, u"儲值次數"_s, u"Recharge count"_s)
                           : L10n::text(u"充值次数"_s, u"儲值次數"_s, u"Number of visits"_s),
                   editing ? L10n::text(u"请输入充值次数"_s, u"請輸入儲值次數"_s, u"Enter recharge count"_s)
                           : L10n::text(u"请输入充值次数"_s, u"請輸入儲值次數"_s, u"Enter the number of visits"_s),
                   InputFormat::integer, KeyboardType::number, true, &data_->count, Qt::AlignRight, red,
                   u"calc-count-set-count"_s);
    days_ = input(
        editing ? L10n::text(u"有效天数"_s, u"有效天數"_s, u"Validity days"_s)
                : L10n::text(u"有效天数"_s, u"有效天數"_s, u"Validity period (days)"_s),
        editing ? L10n::text(u"请输入有效天数"_s, u"請輸入有效天數"_s, u"Enter validity days"_s)
                : L10n::text(u"请输入有效天数"_s, u"請輸入有效天數"_s, u"Enter the validity period in days"_s),
        InputFormat::integer, KeyboardType::number, true, &data_->days, Qt::AlignRight, red, u"calc-count-set-days"_s);
    // The one input row that is not required. It is also missing from clearErrors, because no
    // check ever puts an error on it.
    points_ = input(L10n::text(u"获得积分"_s, u"獲得積分"_s, u"Points earned"_s),
                    editing ? L10n::text(u"请输入获得积分"_s, u"請輸入獲得積分"_s, u"Enter points earned"_s)
                            : L10n::text(u"请输入获得积分"_s, u"請輸入獲得積分"_s, u"Enter points earned"_s),
                    InputFormat::integer, KeyboardType::number, false, &data_->points, Qt::AlignRight, red,
                    u"calc-count-set-points"_s);
    notes_ = new FormTextAreaRow(L10n::text(u"备注说明"_s, u"備註說明"_s, u"Notes"_s),
                                 L10n::text(u"请输入备注说明"_s, u"請輸入備註說明"_s, u"Enter notes"_s), 3);
    notes_->setObjectName(u"calc-count-set-notes"_s);
    notes_->field()->setText(data_->notes);
    // Unlike the input rows, the notes leave the errors standing while the user types, as no check
    // depends on them.
    connect(notes_->field(), &AppTextField::textChanged, this, [this](const QString& text) { data_->notes = text; });

    // Groups and titles run in parallel and need the same length: two sections when editing, three
    // when adding. Each row must appear in exactly one group of either branch, or it would be left
    // outside the layout.
    QList<QList<QWidget*>> groups;
    QStringList titles;
    if (editing) {
        groups = {{name_, service_, amount_, count_, days_}, {points_, notes_}};
        titles = {L10n::text(u"基本信息"_s, u"基本資料"_s, u"Basic information"_s),
                  L10n::text(u"其它"_s, u"其他"_s, u"Other information"_s)};
    } else {
        groups = {{name_, service_}, {amount_, count_, days_, points_}, {notes_}};
        titles = {L10n::text(u"基本信息"_s, u"基本資料"_s, u"Basic details"_s),
                  L10n::text(u"充值设置"_s, u"儲值設定"_s, u"Recharge settings"_s),
                  L10n::text(u"其他"_s, u"其他"_s, u"Other"_s)};
    }
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(saFormSections(groups, titles));
}

// Reads the fields once more just before a check, so the data matches what is on screen even if a
// change was not reported through onChanged. The service is absent because chooseService() writes
// it to the data directly.
void CalcCountSetForm::commit()
{
    data_->name = name_->field()->text();
    data_->amount = amount_->field()->text();
    data_->count = count_->field()->text();
    data_->days = days_->field()->text();
    data_->points = points_->field()->text();
    data_->notes = notes_->field()->text();
}

// Covers the rows that a check can mark: four inputs and the service. Inputs without an error text
// are skipped, so an ordinary keystroke does not reset fields that have nothing to clear.
void CalcCountSetForm::clearErrors()
{
    for (FormInputRow* row : {name_, amount_, count_, days_})
        if (row && !row->field()->errorLabel()->text().isEmpty())
            row->field()->setErrorText(QString());
    if (service_)
        service_->setErrorText(QString());
}

// Finds the field by the untranslated message, so the comparisons work in any language; the
// translation is used only for display. For example, 充值次数不能小等于零 marks the count row, and an
// English user reads "Number of visits must be greater than zero." A message that matches no
// branch ends up on the days row, so a new check needs its own branch here.
void CalcCountSetForm::showError(const QString& message)
{
    // Old errors go first, so at most one field is marked after a refused save.
    clearErrors();
    const QString shown = shownMessage(message);
    QWidget* focus = nullptr;
    if (message == u"规则名称不能为空"_s) {
        name_->field()->setErrorText(shown);
        focus = name_->field()->editor();
    } else if (message == CalcCountSetFormData::kNoService) {
        service_->setErrorText(shown);
        focus = service_;
    } else if (message == u"充值金额不能小等于零"_s) {
        amount_->field()->setErrorText(shown);
        focus = amount_->field()->editor();
    } else if (message == u"充值次数不能小等于零"_s) {
        count_->field()->setErrorText(shown);
        focus = count_->field()->editor();
    } else {
        days_->field()->setErrorText(shown);
        focus = days_->field()->editor();
    }
    // The toast repeats the text of the marked field, so the reason is seen even when that field
    // is scrolled out of view.
    Hud::toast(shown);
    QPointer<QWidget> target = focus;
    // The focus moves on the next turn of the event loop, after the click or key that started the
    // save has been handled and can no longer take it back. The timer ends with the form, and the
    // QPointer covers a row that is deleted earlier.
    QTimer::singleShot(0, this, [target] {
        if (target)
            target->setFocus(Qt::OtherFocusReason);
    });
}

// Lets the user pick the service, through servicePicker when one is set and through the goods page
// otherwise. Both ways end in the same optional, so the code after them is shared.
QCoro::Task<void> CalcCountSetForm::chooseService()
{
    // Taken before the first co_await, because the form may be deleted while the picker is open
    // and its members may not be touched until this has been tested.
    QPointer<CalcCountSetForm> self = this;
    std::optional<GoodsModel> picked;
    if (servicePicker) {
        QCoro::Task<std::optional<GoodsModel>> choice = servicePicker(this);
        picked = co_await std::move(choice);
    } else {
        // Mode 1: services only.
        QCoro::Task<PageResultValue> shown =
            AppNavigator::pushAdaptive(new ChooseGoodsPage(1), PresentKind::largeDialog, true, this);
        const PageResultValue result = co_await std::move(shown);
        // A page closed without a choice returns no GoodsModel; picked then stays empty and the
        // service chosen before is kept.
        if (result.canConvert<GoodsModel>())
            picked = result.value<GoodsModel>();
    }
    if (!self || !picked)
        co_return;
    // ID and name change together: the ID is what gets checked and sent, the name is what the row
    // shows. Setting only one would let the user see a different service from the one saved.
    data_->serviceId = saRaw(*picked, u"ID"_s);
    data_->serviceName = picked->str(u"NAME"_s);
    service_->setValue(data_->serviceName);
    clearErrors();
}

// ---- AddCalcCountSetPage ------------------------------------------------------------------------

AddCalcCountSetPage::AddCalcCountSetPage(QWidget* parent) : ManagedListPage(parent)
{
    // The list behaviour comes from ManagedListPage; this only describes the data source, the row,
    // the pages to open and the layout.
    setup({.route = u"AddCalcCountSetPage"_s,
           .title = L10n::text(u"充次设置"_s, u"充次設定"_s, u"Count recharge settings"_s),
           .keyPrefix = u"calc-count-set"_s,
           .fetch = [](int page) { return PickersRequests::calcCountSets(page); },
           .row = [](const AddCalcCountSetModel& rule, int, bool chosen, std::function<void()> tap) -> QWidget* {
               auto* row = new SaCell(new RuleCardContent(rule), std::move(tap));
               row->setSelected(chosen);
               const QString summary = SettingsRequests::calcCountSetSummary(rule);
               const QString amount = A11yFormat::money(Json(rule.ADDMONEY()), L10n::current());
               // The row is spoken as one sentence with the same summary as the card. The four
               // values go into a single arg() call, which replaces all places in one pass, so a
               // plan name that itself contains "%2" is read as written and does not swallow the
               // service name.
               row->setAccessibleName(
                   L10n::text(u"%1，服务项目：%2，%3，金额 %4"_s.arg(rule.NAME(), rule.GOODSNAME(), summary, amount),
                              u"%1，服務項目：%2，%3，金額 %4"_s.arg(rule.NAME(), rule.GOODSNAME(), summary, amount),
                              u"%1, service: %2, %3, amount %4"_s.arg(rule.NAME(), rule.GOODSNAME(), summary, amount)));
               if (!rule.REMARK().isEmpty())
                   row->setAccessibleDescription(rule.REMARK());
               // The rule ID makes the object name distinct for each plan, so a row can be found
               // whatever its position in the list.
               row->setObjectName(u"calc-count-set-row-"_s + rule.ID());
               return row;
           },
           .edit = [](const AddCalcCountSetModel& rule) -> AppPage* { return new EditAddCalcCountSetPage(rule); },
           .add = []() -> AppPage* { return new AddAddCalcCountSetPage; },
           .side = SettingsListSide::around(),
           .choose = Choose::inPlace,
           .emptyView = true});
}

// ---- AddAddCalcCountSetPage ---------------------------------------------------------------------

AddAddCalcCountSetPage::AddAddCalcCountSetPage(QWidget* parent) : AppPage(parent)
{
    setObjectName(u"AddAddCalcCountSetPage"_s);
    // The form works on this page's own data_, the same object that save() validates and sends.
    form_ = new CalcCountSetForm(&data_, false);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(PageLayout::spacingOf(Gap::card, content));
    column->addWidget(form_);
    // The save button exists twice, in the strip inside the body and in the bottom bar. Both call
    // save(), and showActions() shows one of them at a time.
    const WideSaveStrip strip = wideSaveStrip(this, u"calc-count-set-add-save"_s, [this] { return save(); });
    strip_ = strip.strip;
    stripSave_ = strip.save;
    // The button keeps the foot of the body: an error line under a field does not push it down.
    column->addStretch(1);
    column->addWidget(strip_);
    bar_ = BottomButtonBar::single(
        CommonTexts::save(), [this] { return save(); }, QColor::fromRgba(BottomButtonBar::kLegacyOrange), true);
    bar_->setObjectName(u"calc-count-set-add-bar"_s);
    body_ = mountEditForm(this, L10n::text(u"添加充次规则"_s, u"新增儲值次數規則"_s, u"Add prepaid visit plan"_s),
                          content, bar_);
    // Sets a first state so that the two buttons are never both on show; the resize and show
    // events decide again once the page has its place and size.
    showActions();
}

// A resize can cross the limit between narrow and wide, so the place of the button is decided
// again each time.
void AddAddCalcCountSetPage::resizeEvent(QResizeEvent* event)
{
    AppPage::resizeEvent(event);
    showActions();
}

// The route and its frame may be known only after construction, so the choice made there is
// repeated when the page appears.
void AddAddCalcCountSetPage::showEvent(QShowEvent* event)
{
    AppPage::showEvent(event);
    showActions();
}

// A wide window with a route that fills it puts the button in the body; a narrow window, or any
// other frame, uses the bar. A page without a route counts as unframed, so there the width alone
// decides.
void AddAddCalcCountSetPage::showActions()
{
    // In a dialog over a wide window the end of the body can sit below the fold: only a page of
    // its own keeps the button there, a dialog keeps it in the bar.
    const Route* route = Route::of(this);
    const bool framed = route && route->frame() != RouteFrame::fill;
    const bool inBody = WindowClass::of(this).isWide() && !framed;
    strip_->setVisible(inBody);
    bar_->setVisible(!inBody);
    // Comes after the switch, so the body is fitted with the strip already shown or hidden.
    PageBody::fitToWindow(body_, this);
}

// Ignores a second press while a save is running, then checks the input before anything is sent.
// The guard relies on the busy callback below to set and reset saving_.
QCoro::Task<void> AddAddCalcCountSetPage::save()
{
    if (saving_)
        co_return;
    if (calcCountSetRefused(form_, data_))
        co_return;
    // A new plan has no ID yet. The argument becomes an optional that holds a null string, which
    // is not the same as std::nullopt.
    const JsonMap params = data_.params(QString());
    RecordWrite::Request write{
        .code = SettingsRequests::kSaveCalcCountSetCode,
        .params = params,
        .busy =
            [this](bool on) {
                // Both buttons are switched, not just the visible one: a resize during the save
                // can bring up the other, and it must be disabled as well.
                saving_ = on;
                stripSave_->setEnabled(!on);
                bar_->setButtonEnabled(0, !on);
            },
        .doneText = L10n::text(u"保存成功"_s, u"儲存成功"_s, u"Saved successfully."_s),
    };
    co_await RecordWrite::submit(this, std::move(write));
}

// ---- EditAddCalcCountSetPage --------------------------------------------------------------------

EditAddCalcCountSetPage::EditAddCalcCountSetPage(AddCalcCountSetModel rule, QWidget* parent)
    : RecordEditPage(parent), rule_(std::move(rule)), id_(saRaw(rule_, u"ID"_s)), data_(rule_)
{
    // The rule has been moved into rule_ by now, and id_ and data_ were read from rule_, not from
    // the parameter. That depends on rule_ being declared before them in the class, since members
    // are initialised in the order of declaration.
    setObjectName(u"EditAddCalcCountSetPage"_s);
    form_ = new CalcCountSetForm(&data_, true);
    const EditSaveBars bars = editSaveBars(
        this, [this] { return save(); }, u"edit-calc-count-set"_s);
    narrowBar_ = bars.narrow;
    wideBar_ = bars.wide;
    QPointer<EditAddCalcCountSetPage> self = this;
    NavScaffoldOptions o;
    o.title = L10n::text(u"编辑充次规则"_s, u"編輯計次充值規則"_s, u"Edit recharge count rule"_s);
    // Without its ID the delete would name nothing.
    if (id_) {
        // The action is made only for a rule with an ID, so delete_ may be used only where id_ is
        // known to be set; remove() makes sure of that before its busy callback can run.
        delete_ = new NavAction({.label = L10n::text(u"删除"_s, u"刪除"_s, u"Delete"_s), .onPressed = [self] {
                                     if (self)
                                         launchDetached([self]() -> QCoro::Task<void> {
                                             if (self)
                                                 co_await self->remove();
                                         });
                                 }});
        delete_->setObjectName(u"edit-calc-count-set-delete"_s);
        o.actions = {delete_};
    }
    body_ = PageBody::scrolling(form_, AppTheme::of(this).components.bodyWidth, false);
    o.body = body_;
    o.bottomBar = bars.stack;
    NavScaffold::mount(this, o);
    showActions();
}

// Only the width decides here, while the add page also looks at the frame of its route.
void EditAddCalcCountSetPage::showActions()
{
    showActionsFor(this, WindowClass::of(this).isWide(), wideBar_, narrowBar_, body_);
}

// Locks or unlocks saving in both bars, as either may be the visible one. The save button has
// index 0 in the narrow bar but index 1 in the wide bar, so a change to the order of the buttons
// has to be followed here.
void EditAddCalcCountSetPage::setSaving(bool on)
{
    saving_ = on;
    narrowBar_->setButtonEnabled(0, !on);
    wideBar_->setButtonEnabled(1, !on);
}

// Runs the same steps as the add page: guard, check, parameters, submit. The busy callback goes
// through setSaving(), which also sets the flag tested first.
QCoro::Task<void> EditAddCalcCountSetPage::save()
{
    if (saving_)
        co_return;
    if (calcCountSetRefused(form_, data_))
        co_return;
    // The ID of the opened rule goes along, which is what sets this request apart from adding a
    // plan. It was read once at construction, so edits in the form cannot change it.
    const JsonMap params = data_.params(id_);
    RecordWrite::Request write{
        .code = SettingsRequests::kSaveCalcCountSetCode,
        .params = params,
        .busy = [this](bool on) { setSaving(on); },
        .doneText = L10n::text(u"保存成功"_s, u"儲存成功"_s, u"Saved successfully."_s),
    };
    co_await RecordWrite::submit(this, std::move(write));
}

// Stops when a delete is already running or the rule has no ID. The second test also protects the
// busy callback, which uses delete_ without testing it.
QCoro::Task<void> EditAddCalcCountSetPage::remove()
{
    if (deleting_ || !id_)
        co_return;
    RecordWrite::Request write{
        .code = SettingsRequests::kDeleteCalcCountSetCode,
        .params = SettingsRequests::deleteParamsOf(id_),
        .busy =
            [this](bool on) {
                deleting_ = on;
                delete_->setEnabled(!on);
            },
    };
    co_await removeAskedWithDefaults(this, std::move(write));
}
