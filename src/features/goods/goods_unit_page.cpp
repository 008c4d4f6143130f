#include "features/goods/goods_unit_page.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/model/j.h"
#include "core/print/legacy_format.h"
#include "core/ui/adaptive/list_detail_layout.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/adaptive/section_card.h"
#include "core/ui/bottom_button_bar.h"
#include "core/ui/dialogs.h"
#include "core/ui/form/form_rows.h"
#include "core/ui/hud.h"
#include "core/ui/input_mode.h"
#include "core/ui/list/paged_list_view.h"
#include "core/ui/tap_area.h"
#include "core/ui/nav_scaffold.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/app_tokens.h"
#include "core/ui/theme/theme_manager.h"
#include "core/ui/ui_text.h"
#include "core/ui/window_class.h"
#include "core/utils/detached_task.h"
#include "features/goods/goods_b_views.h"
#include "features/goods/goods_list_parts.h"
#include "features/goods/goods_requests.h"

#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QPainter>
#include <QRadioButton>
#include <QShortcut>
#include <QVBoxLayout>
#include <stdexcept>

using namespace Qt::StringLiterals;
namespace R = GoodsCatalogRequests;

namespace {

QString nameLabel()
{
    return L10n::text(u"单位名称"_s, u"單位名稱"_s, u"Unit name"_s);
}

QString nameHint()
{
    return L10n::text(u"请输入单位名称"_s, u"請輸入單位名稱"_s, u"Enter a unit name"_s);
}

QString blankNameText()
{
    return L10n::text(u"单位名称不能为空"_s, u"單位名稱不能為空"_s, u"Unit name cannot be empty"_s);
}


AppTextField* nameField(const QString& text)
{
    auto* field = new AppTextField({.hint = nameHint(), .textAlign = Qt::AlignLeft, .maxLines = 1, .required = true});
    field->setText(text);
    field->setObjectName(u"goodsUnit.name"_s);
    // Any edit takes a shown error away, even one that leaves the name blank.
    QObject::connect(field, &AppTextField::textChanged, field, [field] {
        if (!field->errorLabel()->text().isEmpty())
            field->setErrorText(QString());
    });
    return field;
}

AppTextField* remarkField(const QString& text)
{
    auto* field = new AppTextField({.hint = L10n::text(u"请输入备注说明(选填)"_s, u"請輸入備註說明（選填）"_s,
                                                       u"Enter notes (optional)"_s),
                                    .maxLines = 2,
                                    .minLines = 1});
    field->setText(text);
    field->setObjectName(u"goodsUnit.remark"_s);
    return field;
}

QWidget* formBody(const QString& title, AppTextField* name, AppTextField* remark)
{
    auto* card = new SectionCard({.title = title});
    card->addChild(new FormLabelRow(nameLabel(), name, {.required = true}));
    card->addChild(new FormLabelRow(L10n::text(u"备注说明"_s, u"備註說明"_s, u"Notes"_s), remark));
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 12, 0, 12);
    column->addWidget(card);
    column->addStretch(1);
    return PageBody::scrolling(content, 720);
}

QString errorMessage(std::exception_ptr error)
{
    return PagedListNotifier::errorText(error);
}

void showNameError(AppTextField* name)
{
    const QString text = blankNameText();
    name->setErrorText(text);
    Hud::toast(text);
    PageBody::reveal(name);
    name->editor()->setFocus(Qt::OtherFocusReason);
}

// A unit in the list: its name, its notes when there are any, and a leading border that marks the
// chosen one.
class UnitListRow : public PosTapArea
{
public:
    UnitListRow(const GoodsUnitModel& unit, bool selected, std::function<void()> onTap)
        : PosTapArea(std::move(onTap)), selected_(selected)
    {
        setCursor(Qt::PointingHandCursor);
        column_ = new QVBoxLayout(this);
        column_->setSpacing(2);
        name_ = new QLabel(unit.NAME());
        name_->setObjectName(u"goodsUnit.rowName"_s);
        column_->addWidget(name_);
        if (!unit.REMARK().isEmpty()) {
            remark_ = new QLabel(unit.REMARK());
            remark_->setObjectName(u"goodsUnit.rowRemark"_s);
            column_->addWidget(remark_);
        }
        if (selected)
            setAccessibleDescription(L10n::text(u"已选中"_s, u"已選取"_s, u"Selected"_s));
        applyTheme();
    }
    bool isSelected() const { return selected_; }

protected:
    bool event(QEvent* event) override
    {
        if (isThemeChange(event))
            applyTheme();
        return QWidget::event(event);
    }
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        const int inset = FormStyle::labelInset(window()->width());
        column_->setContentsMargins(inset, 12, 10, 13);
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const AppTheme& t = AppTheme::of(this);
        if (selected_)
            p.fillRect(QRect(0, 0, 4, height()), t.scheme.primary);
        p.fillRect(QRect(10, height() - 1, width() - 20, 1), t.scheme.outlineVariant);
    }

private:
    void applyTheme()
    {
        const AppTheme& t = AppTheme::of(this);
        UiText::apply(name_, t, t.textTheme.titleMedium, t.scheme.onSurface);
        if (remark_)
            UiText::apply(remark_, t, t.textTheme.bodyMedium, t.scheme.onSurfaceVariant);
        update();
    }
    bool selected_;
    QVBoxLayout* column_ = nullptr;
    QLabel* name_ = nullptr;
    QLabel* remark_ = nullptr;
};

// The picker's row: name, notes when any, the radio at the end.
class UnitChoiceRow : public PosTapArea
{
public:
    UnitChoiceRow(const GoodsUnitModel& unit, std::function<void()> onTap)
        : PosTapArea(std::move(onTap), {.keys = true})
    {
        setCursor(Qt::PointingHandCursor);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(16, 10, 16, 10);
        auto* column = new QVBoxLayout;
        name_ = new QLabel(unit.NAME());
        column->addWidget(name_);
        if (!unit.REMARK().isEmpty()) {
            remark_ = new QLabel(unit.REMARK());
            column->addWidget(remark_);
        }
        row->addLayout(column, 1);
        auto* radio = new QRadioButton;
        radio->setAttribute(Qt::WA_TransparentForMouseEvents);
        radio->setFocusPolicy(Qt::NoFocus);
        row->addWidget(radio);
        setAccessibleName(unit.NAME());
        setFocusPolicy(Qt::TabFocus);
        applyTheme();
    }

protected:
    bool event(QEvent* event) override
    {
        if (isThemeChange(event))
            applyTheme();
        return QWidget::event(event);
    }
    void paintEvent(QPaintEvent*) override
    {
        if (!hasFocus())
            return;
        QPainter p(this);
        p.fillRect(rect(), AppTokens::focusOverlay(AppTheme::of(this).scheme));
    }

private:
    void applyTheme()
    {
        const AppTheme& t = AppTheme::of(this);
        UiText::apply(name_, t, t.textTheme.titleMedium, t.scheme.onSurface);
        if (remark_)
            UiText::apply(remark_, t, t.textTheme.bodyMedium, t.scheme.onSurfaceVariant);
    }
    QLabel* name_ = nullptr;
    QLabel* remark_ = nullptr;
};

} // namespace

// ---- GoodsUnitPage ---------------------------------------------------------------------------

GoodsUnitPage::GoodsUnitPage(QWidget* parent) : AppPage(parent), PageLifecycle(this)
{
    setObjectName(u"GoodsUnitPage"_s);
    list_ = new PagedListController<GoodsUnitModel>([](int page) { return R::unitList(R::kUnitListCode, page); });
    list_->setParent(this);
    setupContent();
}

GoodsUnitPage::~GoodsUnitPage()
{
    list_->dispose();
}

void GoodsUnitPage::setupContent()
{
    ListDetailLayout::Options o;
    o.paneMode = true;
    o.itemIdentity = [](const QVariant& item) { return QVariant(item.value<GoodsUnitModel>().ID()); };
    o.detailPageBuilder = [](const QVariant& item) -> AppPage* {
        return new EditGoodsUnitPage(item.value<GoodsUnitModel>());
    };
    o.listBuilder = [this](ListDetailLayout*) -> QWidget* {
        auto* view = new PagedListView(list_, [this](int index) { return cell(index); });
        view->setObjectName(u"goodsUnit.list"_s);
        bindPagedListRefresh(this, list_);
        QList<QWidget*> actions;
        // Shown once the page knows its input mode (see showEvent).
        refresh_ = new NavAction({.icon = Glyph::refresh,
                                  .tooltip = L10n::text(u"刷新"_s, u"重新整理"_s, u"Refresh"_s),
                                  .onPressed = [this] { reload(); }});
        refresh_->setObjectName(u"goodsUnit.refresh"_s);
        actions << refresh_;
        auto* add = new NavAction({.icon = Glyph::add,
                                   .tooltip = L10n::text(u"添加"_s, u"新增"_s, u"Add"_s),
                                   .onPressed = [this] { launchDetached([this] { return openAddUnit(); }); }});
        add->setObjectName(u"goodsUnit.add"_s);
        actions << add;
        NavScaffoldOptions s;
        s.title = L10n::text(u"单位列表"_s, u"單位列表"_s, u"Unit list"_s);
        s.body = new PageBody(view, 960);
        s.actions = actions;
        return new NavScaffold(s);
    };
    layout_ = new ListDetailLayout(o, this);
    bindListDetailItems(layout_, list_);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(layout_);

    const auto shortcut = [this](const QKeySequence& keys, std::function<void()> run) {
        auto* s = new QShortcut(keys, this);
        s->setContext(Qt::WidgetWithChildrenShortcut);
        connect(s, &QShortcut::activated, this, run);
    };
    // F5, Ctrl+R and Meta+R come with the list's refresh binding.
    for (const QKeySequence& keys : {QKeySequence(Qt::CTRL | Qt::Key_N), QKeySequence(Qt::META | Qt::Key_N)})
        shortcut(keys, [this] { launchDetached([this] { return openAddUnit(); }); });
}

QWidget* GoodsUnitPage::cell(int index)
{
    const GoodsUnitModel unit = list_->items.at(index);
    const QVariant chosen = layout_ ? layout_->selectedItem() : QVariant();
    const bool selected = chosen.isValid() && chosen.value<GoodsUnitModel>().ID() == unit.ID();
    QPointer<GoodsUnitPage> self = this;
    auto* row = new UnitListRow(unit, selected, [self, unit] {
        if (self)
            self->layout_->select(QVariant::fromValue(unit));
    });
    row->setObjectName(u"goodsUnit.row."_s + unit.ID());
    row->setProperty("selected", selected);
    return row;
}

void GoodsUnitPage::showEvent(QShowEvent* event)
{
    AppPage::showEvent(event);
    // Touch input reloads with a pull; only a pointer gets the button.
    bool pointer = true;
    try {
        pointer = InputMode::of(this) == InputMode::pointer;
    } catch (const std::logic_error&) {
    }
    refresh_->setVisible(pointer);
}

void GoodsUnitPage::viewWillAppear()
{
    // While the add dialog is open its close reloads; reloading here too would load twice.
    if (!addOpen_)
        reload();
}

void GoodsUnitPage::reload()
{
    launchDetached([list = QPointer<PagedListController<GoodsUnitModel>>(list_)]() -> QCoro::Task<void> {
        if (list)
            co_await list->loadData();
    });
}

QCoro::Task<void> GoodsUnitPage::openAddUnit()
{
    const bool compact = WindowClass::of(this) == WindowClass::compact;
    if (!compact) {
        if (addOpen_)
            co_return;
        addOpen_ = true;
    }
    QPointer<GoodsUnitPage> self = this;
    co_await AppNavigator::pushAdaptive(new AddGoodsUnitPage(), PresentKind::dialog);
    // A full page: this page's own appearance reloads.
    if (compact || !self)
        co_return;
    self->addOpen_ = false;
    co_await self->list_->loadData();
}

// ---- AddGoodsUnitPage ------------------------------------------------------------------------

AddGoodsUnitPage::AddGoodsUnitPage(QWidget* parent) : AppPage(parent)
{
    setObjectName(u"AddGoodsUnitPage"_s);
    setupContent();
}

void AddGoodsUnitPage::setupContent()
{
    name_ = nameField(QString());
    remark_ = remarkField(QString());
    bar_ = BottomButtonBar::single(L10n::text(u"保存"_s, u"儲存"_s, u"Save"_s), [this] { return save(); },
                                   QColor::fromRgba(BottomButtonBar::kLegacyOrange), true);
    bar_->setObjectName(u"goodsUnit.saveBar"_s);
    NavScaffoldOptions o;
    o.title = L10n::text(u"新增单位"_s, u"新增單位"_s, u"Add unit"_s);
    o.body = formBody(L10n::text(u"基本信息"_s, u"基本資訊"_s, u"Basic information"_s), name_, remark_);
    o.bottomBar = bar_;
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(new NavScaffold(o));
}

QCoro::Task<void> AddGoodsUnitPage::save()
{
    if (saving_)
        co_return;
    if (LegacyFormat::blank(name_->text())) {
        showNameError(name_);
        co_return;
    }
    QPointer<AddGoodsUnitPage> self = this;
    saving_ = true;
    bar_->setButtonEnabled(0, false);
    try {
        co_await R::saveUnit(R::addUnitParams(name_->text(), remark_->text()));
        Hud::loading(L10n::text(u"新增单位成功"_s, u"新增單位成功"_s, u"Unit added successfully"_s));
        if (self)
            AppNavigator::pop(self);
    } catch (...) {
        Hud::message(errorMessage(std::current_exception()));
        if (self) {
            self->saving_ = false;
            self->bar_->setButtonEnabled(0, true);
        }
    }
}

// ---- EditGoodsUnitPage -----------------------------------------------------------------------

EditGoodsUnitPage::EditGoodsUnitPage(GoodsUnitModel goodsUnit, QWidget* parent)
    : AppPage(parent), goodsUnit_(std::move(goodsUnit))
{
    setObjectName(u"EditGoodsUnitPage"_s);
    setupContent();
}

void EditGoodsUnitPage::setupContent()
{
    name_ = nameField(goodsUnit_.NAME());
    remark_ = remarkField(goodsUnit_.REMARK());
    bar_ = new GoodsBDeleteSaveBar([this] { return remove(); }, [this] { return save(); });
    NavScaffoldOptions o;
    o.title = L10n::text(u"编辑单位"_s, u"編輯單位"_s, u"Edit unit"_s);
    // This page's traditional title reads 資料, as it always has.
    o.body = formBody(L10n::text(u"基本信息"_s, u"基本資料"_s, u"Basic information"_s), name_, remark_);
    o.bottomBar = bar_;
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(new NavScaffold(o));
}

QCoro::Task<void> EditGoodsUnitPage::save()
{
    if (saving_)
        co_return;
    if (LegacyFormat::blank(name_->text())) {
        showNameError(name_);
        co_return;
    }
    // Without an ID the server would take the save for a new unit.
    if (!R::recordId(goodsUnit_)) {
        Hud::message(R::missingIdText());
        co_return;
    }
    QPointer<EditGoodsUnitPage> self = this;
    saving_ = true;
    bar_->setButtonEnabled(1, false);
    try {
        co_await R::saveUnit(R::editUnitParams(goodsUnit_, name_->text(), remark_->text()));
        Hud::loading(L10n::text(u"保存成功"_s, u"儲存成功"_s, u"Saved successfully"_s));
        if (self)
            AppNavigator::pop(self);
    } catch (...) {
        Hud::message(errorMessage(std::current_exception()));
        if (self) {
            self->saving_ = false;
            self->bar_->setButtonEnabled(1, true);
        }
    }
}

QCoro::Task<void> EditGoodsUnitPage::remove()
{
    if (deleting_)
        co_return;
    if (!R::recordId(goodsUnit_)) {
        Hud::message(R::missingIdText());
        co_return;
    }
    QPointer<EditGoodsUnitPage> self = this;
    // Held while the question is open too, so a second press asks nothing.
    deleting_ = true;
    const bool confirmed =
        co_await Dialogs::ask(L10n::text(u"您是否要删除?"_s, u"您是否要刪除?"_s, u"Are you sure you want to delete?"_s));
    if (!self)
        co_return;
    if (!confirmed) {
        deleting_ = false;
        co_return;
    }
    bar_->setButtonEnabled(0, false);
    try {
        co_await R::deleteUnit(R::deleteParams(goodsUnit_));
        Hud::loading(L10n::text(u"删除成功"_s, u"刪除成功"_s, u"Deleted successfully"_s));
        if (self)
            AppNavigator::pop(self);
    } catch (...) {
        Hud::message(errorMessage(std::current_exception()));
        if (self) {
            self->deleting_ = false;
            self->bar_->setButtonEnabled(0, true);
        }
    }
}

// ---- ChooseGoodsUnitPage ---------------------------------------------------------------------

ChooseGoodsUnitPage::ChooseGoodsUnitPage(QWidget* parent) : AppPage(parent), PageLifecycle(this)
{
    setObjectName(u"ChooseGoodsUnitPage"_s);
    list_ = new PagedListController<GoodsUnitModel>([](int page) { return R::unitList(R::kUnitPickerCode, page); });
    list_->setParent(this);
    setupContent();
}

ChooseGoodsUnitPage::~ChooseGoodsUnitPage()
{
    list_->dispose();
}

void ChooseGoodsUnitPage::setupContent()
{
    auto* view = new PagedListView(list_, [this](int index) { return cell(index); });
    view->setObjectName(u"chooseGoodsUnit.list"_s);
    bindPagedListRefresh(this, list_);
    auto* add = NavAction::add([this] { AppNavigator::pushFrom(new AddGoodsUnitPage(), this); });
    add->setObjectName(u"chooseGoodsUnit.add"_s);
    auto* bar = BottomButtonBar::single(L10n::text(u"编辑模式"_s, u"編輯模式"_s, u"Edit mode"_s),
                                        [this]() -> QCoro::Task<void> {
                                            AppNavigator::pushFrom(new GoodsUnitPage(), this);
                                            co_return;
                                        },
                                        QColor::fromRgba(BottomButtonBar::kLegacyOrange), true);
    bar->setObjectName(u"chooseGoodsUnit.editMode"_s);
    NavScaffoldOptions o;
    o.title = L10n::text(u"选择单位"_s, u"選擇單位"_s, u"Select a unit"_s);
    o.actions = {add};
    o.body = view;
    o.bottomBar = bar;
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(new NavScaffold(o));
}

QWidget* ChooseGoodsUnitPage::cell(int index)
{
    const GoodsUnitModel unit = list_->items.at(index);
    QPointer<ChooseGoodsUnitPage> self = this;
    auto* row = new UnitChoiceRow(unit, [self, unit] {
        QMetaObject::invokeMethod(
            self.data(), [self, unit] { AppNavigator::pop(self, QVariant::fromValue(unit)); }, Qt::QueuedConnection);
    });
    row->setObjectName(u"chooseGoodsUnit.row."_s + unit.ID());
    return row;
}

void ChooseGoodsUnitPage::viewWillAppear()
{

    launchDetached([list = QPointer<PagedListController<GoodsUnitModel>>(list_)]() -> QCoro::Task<void> {
        if (list)
            co_await list->loadData();
    });
}
