/*
 * Manages the company's employee records: a list with its edit page, an add form, an edit form,
 * and a picker that hands the chosen employee back when it closes. In both forms EmployeeForm
 * works on the page's data_ through a pointer, and save() validates data_, marks the field at
 * fault or submits the parameters built from it. A chosen photo is uploaded separately in the
 * background once the save has succeeded, because it is filed under the employee's ID. The picker
 * has a paged list of its own, which it reloads when it appears and disposes of in its destructor.
 */
#include "features/settings/employee_page.h"

#include "core/app/app_navigator.h"
#include "core/l10n/common_texts.h"
#include "core/l10n/l10n.h"
#include "core/net/api_exception.h"
#include "core/platform/server_image.h"
#include "core/ui/a11y/input_mode.h"
#include "core/ui/adaptive/adaptive_actions.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/adaptive/window_class.h"
#include "core/ui/controls/bottom_button_bar.h"
#include "core/ui/controls/painted_button.h"
#include "core/ui/dialogs/dialogs.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/form/record_list_widgets.h"
#include "core/ui/form/record_write.h"
#include "core/ui/list/paged_list_view.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/report_image.h"
#include "core/ui/theme/theme_manager.h"
#include "core/ui/theme/ui_glyphs.h"
#include "core/ui/theme/ui_style_probe.h"
#include "core/utils/detached_task.h"
#include "features/settings/settings_requests.h"
#include "features/settings/widgets/record_cell_content.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPointer>
#include <QShortcut>
#include <QVBoxLayout>
#include <stdexcept>

using namespace Qt::StringLiterals;
using PageLayout::Gap;

namespace {

// Shared by the add and the edit form, so both confirm a save in the same words.
QString savedText()
{
    return L10n::text(u"保存成功"_s, u"儲存成功"_s, u"Saved successfully"_s);
}

PagedListController<EmployeeModel>* employeeList(QObject* owner)
{
    // A fetch can fail after the page has closed. The weak pointer then reads null and the error
    // is dropped instead of being shown over some other page.
    QPointer<QObject> self = owner;
    auto* list = new PagedListController<EmployeeModel>([](int page) { return SettingsRequests::employees(page); },
                                                        [self](std::exception_ptr error) {
                                                            if (self)
                                                                Hud::message(PagedListNotifier::errorText(error));
                                                        });
    // The owner deletes the list as its child, so callers must not delete it themselves.
    list->setParent(owner);
    return list;
}

// The picker's row: photo, name and code, the mobile and the position.
class ChooseEmployeeContent : public RecordCellContent
{
public:
    explicit ChooseEmployeeContent(const EmployeeModel& e)
    {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(PageLayout::spacingOf(Gap::item, this));
        row->addWidget(ReportImage::emp(e.ID(), 40));
        auto* column = new QVBoxLayout;
        column->setSpacing(PageLayout::spacingOf(Gap::hair, this));
        auto* title = new QHBoxLayout;
        title->setSpacing(PageLayout::spacingOf(Gap::tight, this));
        auto* name = styled(new QLabel(e.NAME()), Line::name);
        title->addWidget(name);
        // Code and position get a label only when there is text; an empty label would still take
        // up the layout's spacing. The mobile is shown in every row, with its text taken from
        // EmployeeCell so that picker and list word it alike.
        if (!e.CODE().isEmpty()) {
            auto* code = styled(new QLabel(e.CODE()), Line::muted);
            title->addWidget(code);
        }
        // The stretch takes up the spare width and keeps the labels together at the left.
        title->addStretch(1);
        column->addLayout(title);
        auto* subtitle = new QHBoxLayout;
        subtitle->setSpacing(PageLayout::spacingOf(Gap::tight, this));
        auto* mobile = styled(new QLabel(EmployeeCell::mobileText(e)), Line::muted);
        mobile->setObjectName(u"choose-employee-mobile"_s);
        subtitle->addWidget(mobile);
        if (!e.POSITION().isEmpty()) {
            auto* position = styled(new QLabel(e.POSITION()), Line::muted);
            subtitle->addWidget(position);
        }
        subtitle->addStretch(1);
        column->addLayout(subtitle);
        row->addLayout(column, 1);
        // Comes last, when all the labels have been created and passed through styled().
        applyTheme();
    }
};

} // namespace

// ---- EmployeePage -------------------------------------------------------------------------------

EmployeePage::EmployeePage(QWidget* parent) : ManagedListPage(parent)
{
    // Only the side callback needs the page, because it stores the widgets that showChrome() later
    // shows or hides. Inside that lambda the parameter hides the method of the same name, hence
    // this->side.
    setup({.route = u"EmployeePage"_s,
           .title = L10n::text(u"员工档案"_s, u"員工檔案"_s, u"Employee records"_s),
           .keyPrefix = u"employee"_s,
           .fetch = [](int page) { return SettingsRequests::employees(page); },
           .row = [](const EmployeeModel& employee, int, bool chosen, std::function<void()> tap) -> QWidget* {
               auto* row = new EmployeeCell(employee, std::move(tap));
               row->setSelected(chosen);
               row->setObjectName(u"employee-row-"_s + employee.ID());
               return row;
           },
           .edit = [](const EmployeeModel& employee) -> AppPage* { return new EditEmployeePage(employee); },
           .add = []() -> AppPage* { return new AddEmployeePage; },
           .side = [this](ManagedListSide side) { return this->side(std::move(side)); },
           .choose = Choose::inPlace});
}

// Builds the list side with two ways to add, a strip above the list and an action in the title
// bar. Both call side.onAdd, and showChrome() leaves just one of them visible.
QWidget* EmployeePage::side(ManagedListSide side)
{
    addStrip_ = new QWidget;
    addStrip_->setObjectName(u"employee-add-strip"_s);
    addStrip_->setFixedHeight(48);
    auto* strip = new QHBoxLayout(addStrip_);
    strip->setContentsMargins(0, 0, 0, 0);
    auto* button =
        new PaintedButton(L10n::text(u"添加"_s, u"新增"_s, u"Add"_s),
                          PaintedButton::textLook([](const QWidget* w) { return AppTheme::of(w).scheme.primary; }));
    button->setIcon(UiGlyphs::icon(Glyph::add, AppTheme::of(button).scheme.primary, 20));
    button->setObjectName(u"employee-add-button"_s);
    // The strip is the context object, so the connection ends when the strip is destroyed.
    connect(button, &QPushButton::clicked, addStrip_, side.onAdd);
    strip->addWidget(button);
    strip->addStretch(1);
    auto* column = new QWidget;
    auto* box = new QVBoxLayout(column);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    box->addWidget(addStrip_);
    // The strip has a fixed height of 48; the stretch factor gives the list all the height that
    // remains, and the full height while the strip is hidden.
    box->addWidget(side.list, 1);

    auto* refresh = new NavAction({.icon = Glyph::refresh,
                                   .tooltip = L10n::text(u"刷新"_s, u"重新整理"_s, u"Refresh"_s),
                                   .onPressed = side.onRefresh});
    refresh->setObjectName(u"employee-refresh"_s);
    refresh->setFixedSize(48, 48);
    // Kept, like addAction_ and addStrip_, so that showChrome() can reach it after this method has
    // returned.
    refresh_ = refresh;
    auto* addAction = NavAction::add(side.onAdd);
    addAction->setObjectName(u"employee-add"_s);
    addAction_ = addAction;
    NavScaffoldOptions s;
    s.title = side.title;
    s.body = new PageBody(column, 960);
    s.actions = {refresh, addAction};
    return new NavScaffold(s);
}

// The window class and input mode are looked up from the widget, so they are asked again when the
// page is shown, even if its size has not changed since.
void EmployeePage::showEvent(QShowEvent* event)
{
    AppPage::showEvent(event);
    showChrome();
}

void EmployeePage::resizeEvent(QResizeEvent* event)
{
    AppPage::resizeEvent(event);
    showChrome();
}

void EmployeePage::showChrome()
{
    // Touch input reloads with a pull; only a pointer gets the button.
    bool pointer = true;
    // When the input mode cannot be determined and the lookup throws, pointer stays true: the
    // refresh button is shown, so reloading does not depend on a pull gesture.
    try {
        pointer = InputMode::of(this) == InputMode::pointer;
    } catch (const std::logic_error&) {}
    const bool wide = WindowClass::of(this).isWide();
    // The checks cover a show or resize that arrives before side() has made these widgets.
    if (refresh_)
        refresh_->setVisible(pointer);
    // A wide window shows the strip and hides the title bar action; a narrow one does the reverse,
    // so there is one add control at a time.
    if (addAction_)
        addAction_->setVisible(!wide);
    if (addStrip_)
        addStrip_->setVisible(wide);
}

// ---- AddEmployeePage ----------------------------------------------------------------------------

AddEmployeePage::AddEmployeePage(QWidget* parent) : AppPage(parent)
{
    setObjectName(u"AddEmployeePage"_s);
    setupContent();
}

void AddEmployeePage::setupContent()
{
    // The form writes what is typed into data_, so save() never has to read the input fields.
    // There is no ID yet, hence nullopt.
    form_ = new EmployeeForm(&data_, std::nullopt);
    // An error goes as soon as its field has text again.
    connect(form_, &EmployeeForm::codeEdited, this, [this](const QString& text) {
        // setErrors() takes both errors at once, so the other field's error is passed along
        // unchanged and stays visible. Emptying the field does not clear its error.
        if (codeError_ && !text.isEmpty()) {
            codeError_.reset();
            form_->setErrors(codeError_, nameError_);
        }
    });
    connect(form_, &EmployeeForm::nameEdited, this, [this](const QString& text) {
        if (nameError_ && !text.isEmpty()) {
            nameError_.reset();
            form_->setErrors(codeError_, nameError_);
        }
    });

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(PageLayout::spacingOf(Gap::card, content));
    column->addWidget(form_);
    // The same save is offered twice: in this strip under the form and in the bar at the bottom.
    // showActions() picks between them by window width.
    const WideSaveStrip strip = wideSaveStrip(this, u"employee-add-save"_s, [this] { return save(); });
    strip_ = strip.strip;
    strip_->setObjectName(u"employee-add-save-strip"_s);
    stripSave_ = strip.save;
    column->addWidget(strip_);
    column->addStretch(1);

    bar_ = BottomButtonBar::single(
        CommonTexts::save(), [this] { return save(); }, QColor::fromRgba(BottomButtonBar::kLegacyOrange), true);
    bar_->setObjectName(u"employee-add-bar"_s);
    body_ = mountEditForm(this, L10n::text(u"添加员工"_s, u"新增員工"_s, u"Add employee"_s), content, bar_);
    // Has to follow mountEditForm(), which returns the body_ that showActions() passes on.
    showActions();
}

void AddEmployeePage::resizeEvent(QResizeEvent* event)
{
    AppPage::resizeEvent(event);
    showActions();
}

void AddEmployeePage::showActions()
{
    showActionsFor(this, WindowClass::of(this).isWide(), strip_, bar_, body_);
}

// Both buttons are switched, including the hidden one: a resize during the write can swap them,
// and the one that appears must be disabled too.
void AddEmployeePage::setSaving(bool on)
{
    saving_ = on;
    stripSave_->setEnabled(!on);
    bar_->setButtonEnabled(0, !on);
}

QCoro::Task<void> AddEmployeePage::save()
{
    if (saving_)
        co_return;
    // validate() yields a value when something is wrong, so entering this branch means the save is
    // refused.
    if (data_.validate()) {
        QString message;
        // The code is looked at first and one error is shown at a time. With both fields blank
        // only the code is marked; once it is filled in, the next save marks the name.
        if (data_.code.trimmed().isEmpty()) {
            message = L10n::text(u"员工工号不能为空"_s, u"員工工號不可為空"_s, u"Employee ID is required"_s);
            codeError_ = message;
            nameError_.reset();
        } else {
            message = L10n::text(u"员工姓名不能为空"_s, u"員工姓名不可為空"_s, u"Employee name is required"_s);
            nameError_ = message;
            codeError_.reset();
        }
        form_->setErrors(codeError_, nameError_);
        Hud::toast(message);
        co_return;
    }
    // Errors left from an earlier attempt are removed before the write starts.
    codeError_.reset();
    nameError_.reset();
    form_->setErrors(codeError_, nameError_);
    const JsonMap params = data_.params(QString());
    // Copied now, so choosing another photo while the write runs does not change which one is
    // uploaded for it.
    const std::optional<QByteArray> photo = data_.photo;
    RecordWrite::Request write{
        .code = SettingsRequests::kSaveEmployeeCode,
        .params = params,
        .busy = [this](bool on) { setSaving(on); },
        // Only now is there a name to keep the photo under.
        .done =
            [photo](const Json& data) {
                const QString outId = SettingsRequests::outIdOf(data);
                // If no photo was chosen, or the answer carries no ID to file it under, nothing is
                // uploaded.
                if (photo && !outId.isEmpty())
                    ServerImage::uploadInBackground(*photo, u"empimage"_s, outId);
            },
        .doneText = savedText(),
    };
    co_await RecordWrite::submit(this, std::move(write));
}

// ---- EditEmployeePage ---------------------------------------------------------------------------

EditEmployeePage::EditEmployeePage(EmployeeModel employee, QWidget* parent)
    : AppPage(parent), employee_(std::move(employee)), id_(saRaw(employee_, u"ID"_s)), data_(employee_)
{
    // id_ and data_ are both read from employee_, since the parameter has already been moved from.
    // Members are initialised in the order of their declaration, so employee_ has to be declared
    // ahead of the other two.
    setObjectName(u"EditEmployeePage"_s);
    setupContent();
}

void EditEmployeePage::setupContent()
{
    form_ = new EmployeeForm(&data_, id_.value_or(QString()));
    // The delete action depends on the record having an ID. remove() checks this again for calls
    // that do not come from the button.
    actions_ = editRecordActions(
        id_.has_value(), [this] { return save(); }, [this] { return remove(); }, u"employee-edit-actions"_s);
    NavScaffoldOptions o;
    o.title = L10n::text(u"编辑员工资料"_s, u"編輯員工資料"_s, u"Edit employee profile"_s);
    auto* body = PageBody::scrolling(form_, AppTheme::of(this).components.bodyWidth, false);
    body_ = body;
    o.body = body;
    o.bottomBar = actions_;
    NavScaffold::mount(this, o);
}

void EditEmployeePage::resizeEvent(QResizeEvent* event)
{
    AppPage::resizeEvent(event);
    PageBody::fitToWindow(body_, this);
}

// The first flag covers either write and the second only a delete: saving gives true and false,
// deleting gives true and true.
void EditEmployeePage::setBusy()
{
    // A delete under way holds the save too.
    showEditRecordBusy(this, actions_, saving_ || deleting_, deleting_);
}

QCoro::Task<void> EditEmployeePage::save()
{
    // Testing both flags keeps a save from starting while a delete of the same record is running.
    if (saving_ || deleting_)
        co_return;
    if (data_.validate()) {
        // These errors live for this one call only. Both are handed to the form, so a field that
        // is now valid loses the mark of the previous attempt.
        std::optional<QString> codeError, nameError;
        QString message;
        if (data_.code.trimmed().isEmpty()) {
            message = L10n::text(u"员工工号不能为空"_s, u"員工工號不能為空"_s, u"Employee code is required."_s);
            codeError = message;
        } else {
            message = L10n::text(u"员工姓名不能为空"_s, u"員工姓名不能為空"_s, u"Employee name is required."_s);
            nameError = message;
        }
        form_->setErrors(codeError, nameError);
        Hud::toast(message);
        co_return;
    }
    form_->setErrors(std::nullopt, std::nullopt);
    const JsonMap params = data_.params(id_);
    const std::optional<QByteArray> photo = data_.photo;
    // The record already has its ID, so the photo's name is taken from here and not from the
    // server's answer as in the add form.
    const QString id = id_.value_or(QString());
    RecordWrite::Request write{
        .code = SettingsRequests::kSaveEmployeeCode,
        .params = params,
        .busy =
            [this](bool on) {
                // The flag has to change before setBusy() runs, as that reads the members.
                saving_ = on;
                setBusy();
            },
        .done =
            [photo, id](const Json&) {
                if (photo && !id.isEmpty())
                    ServerImage::uploadInBackground(*photo, u"empimage"_s, id);
            },
        .doneText = savedText(),
    };
    co_await RecordWrite::submit(this, std::move(write));
}

QCoro::Task<void> EditEmployeePage::remove()
{
    // Without its ID the delete would name nothing.
    if (saving_ || deleting_ || !id_)
        co_return;
    // Dereferencing id_ below relies on the check above.
    RecordWrite::Request write{
        .code = SettingsRequests::kDeleteEmployeeCode,
        .params = SettingsRequests::deleteParams(*id_),
        .busy =
            [this](bool on) {
                deleting_ = on;
                setBusy();
            },
        .doneText = L10n::text(u"删除成功"_s, u"刪除成功"_s, u"Deleted successfully"_s),
    };
    const QString question = L10n::text(u"您是否要删除?"_s, u"您是否要刪除?"_s, u"Are you sure you want to delete?"_s);
    co_await RecordWrite::removeAsked(this, question, std::move(write));
}

// ---- ChooseEmployeePage -------------------------------------------------------------------------

ChooseEmployeePage::ChooseEmployeePage(QWidget* parent) : AppPage(parent), PageLifecycle(this)
{
    setObjectName(u"ChooseEmployeePage"_s);
    // Has to exist before setupContent(), which builds the view and the refresh binding on it.
    list_ = employeeList(this);
    setupContent();
}

ChooseEmployeePage::~ChooseEmployeePage()
{
    // The list is a child of the page and is deleted later, in the QObject destructor, so the
    // pointer is still valid here.
    list_->dispose();
}

void ChooseEmployeePage::setupContent()
{
    auto* view = new PagedListView(list_, [this](int index) { return cell(index); });
    view->setObjectName(u"choose-employee-list"_s);
    bindPagedListRefresh(this, list_);
    // The handlers below hold the page weakly and do nothing once it has gone.
    QPointer<ChooseEmployeePage> self = this;
    auto* add = NavAction::add([self] {
        if (self)
            AppNavigator::push(new AddEmployeePage, self);
    });
    add->setObjectName(u"choose-employee-add"_s);
    auto* bar = BottomButtonBar::single(
        L10n::text(u"编辑模式"_s, u"編輯模式"_s, u"Edit mode"_s),
        [self]() -> QCoro::Task<void> {
            if (self)
                AppNavigator::push(new EmployeePage, self);
            // Nothing is awaited; the co_return makes the lambda a coroutine, so it returns the
            // task the button bar takes.
            co_return;
        },
        QColor::fromRgba(BottomButtonBar::kLegacyOrange), true);
    bar->setObjectName(u"choose-employee-edit-mode"_s);
    NavScaffoldOptions o;
    o.title = L10n::text(u"选择员工"_s, u"選擇員工"_s, u"Choose employee"_s);
    o.body = view;
    o.actions = {add};
    o.bottomBar = bar;
    NavScaffold::mount(this, o);
}

void ChooseEmployeePage::viewWillAppear()
{
    // Loading here and not in the constructor means that an employee added or changed on a page
    // opened from this one shows up on return.
    list_->reload();
}

QWidget* ChooseEmployeePage::cell(int index)
{
    // The row is built from a copy, while the tap carries only the index and looks the employee up
    // again in tapRow().
    const EmployeeModel employee = list_->items.at(index);
    QPointer<ChooseEmployeePage> self = this;
    auto* row = new SaCell(new ChooseEmployeeContent(employee), [self, index] {
        if (self)
            self->tapRow(index);
    });
    row->setAccessibleName(EmployeeCell::spokenLabel(employee));
    row->setObjectName(u"choose-employee-row-"_s + employee.ID());
    return row;
}

void ChooseEmployeePage::tapRow(int index)
{
    // A reload can shorten the list between building a row and tapping it. If row 12 was built and
    // only 10 items remain, the tap is ignored.
    if (index < 0 || index >= list_->itemCount())
        return;
    // The chosen employee travels as the page's result. QVariant holds its own copy, so the result
    // stays valid after the list has been destroyed with the page.
    AppNavigator::pop(this, QVariant::fromValue(list_->items.at(index)));
}
