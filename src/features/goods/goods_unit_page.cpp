/*
 * Builds the unit list, the add and edit forms and the picker on shared page bases. The list and
 * the picker each hand their base a function that fetches one page of units and another that makes
 * a row, and both can open the add form. The two forms build their fields and card with the same
 * helpers, then pass the typed texts to submit under the same save code. The edit form also holds
 * the record it was opened with and refuses to save or delete when that record has no ID.
 */
#include "features/goods/goods_unit_page.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/model/j.h"
#include "core/print/legacy_format.h"
#include "core/ui/a11y/input_mode.h"
#include "core/ui/adaptive/list_detail_layout.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/adaptive/section_card.h"
#include "core/ui/adaptive/window_class.h"
#include "core/ui/controls/bottom_button_bar.h"
#include "core/ui/controls/tap_area.h"
#include "core/ui/dialogs/dialogs.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/form/form_rows.h"
#include "core/ui/list/paged_list_view.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/app_tokens.h"
#include "core/ui/theme/theme_follower.h"
#include "core/utils/detached_task.h"
#include "features/goods/goods_category_views.h"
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
using PageLayout::Gap;
using PageLayout::Inset;

namespace {

QString unitNameLabel()
{
    return L10n::text(u"单位名称"_s, u"單位名稱"_s, u"Unit name"_s);
}

QString unitNameHint()
{
    return L10n::text(u"请输入单位名称"_s, u"請輸入單位名稱"_s, u"Enter a unit name"_s);
}

QString blankUnitNameText()
{
    return L10n::text(u"单位名称不能为空"_s, u"單位名稱不能為空"_s, u"Unit name cannot be empty"_s);
}

// Both forms use this, the add page with an empty text and the edit page with the stored name. The
// field has no parent yet; formBody puts it into a row.
AppTextField* nameField(const QString& text)
{
    auto* field =
        new AppTextField({.hint = unitNameHint(), .textAlign = Qt::AlignLeft, .maxLines = 1, .required = true});
    // The text is set before the handler is connected, so filling in a stored name does not count
    // as an edit.
    field->setText(text);
    field->setObjectName(u"goodsUnit.name"_s);
    // Any edit takes a shown error away, even one that leaves the name blank.
    QObject::connect(field, &AppTextField::textChanged, field, [field] {
        // Without a shown error there is nothing to clear, so ordinary typing leaves the error
        // label alone.
        if (!field->errorLabel()->text().isEmpty())
            field->setErrorText(QString());
    });
    return field;
}

// Notes are optional, so unlike the name this field is not marked required and carries no handler
// that clears an error.
AppTextField* remarkField(const QString& text)
{
    auto* field = new AppTextField(
        {.hint = L10n::text(u"请输入备注说明(选填)"_s, u"請輸入備註說明（選填）"_s, u"Enter notes (optional)"_s),
         .maxLines = 2,
         .minLines = 1});
    field->setText(text);
    field->setObjectName(u"goodsUnit.remark"_s);
    return field;
}

// Puts both fields into one card and returns a scrolling body that is ready for the scaffold. The
// caller keeps its own pointers to the fields, because save() reads the texts from them.
QWidget* formBody(const QString& title, AppTextField* name, AppTextField* remark)
{
    auto* card = new SectionCard({.title = title});
    card->addChild(new FormLabelRow(unitNameLabel(), name, {.required = true}));
    card->addChild(new FormLabelRow(L10n::text(u"备注说明"_s, u"備註說明"_s, u"Notes"_s), remark));
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(PageLayout::inset(Gap::none, Gap::card, content));
    column->addWidget(card);
    // The stretch takes the spare height, so on a tall window the card stays at the top.
    column->addStretch(1);
    // The function is given no page, so it looks the theme up through the name field.
    return PageBody::scrolling(content, AppTheme::of(name).components.bodyWidth);
}

// A unit in the list: its name, its notes when there are any, and a leading border that marks the
// chosen one.
class UnitListRow : public ThemeFollower<TapArea>
{
public:
    // The choice is fixed when the row is built and there is no setter, so showing another unit as
    // chosen takes new rows.
    UnitListRow(const GoodsUnitModel& unit, bool selected, std::function<void()> onTap)
        : ThemeFollower(std::move(onTap)), selected_(selected)
    {
        setCursor(Qt::PointingHandCursor);
        column_ = new QVBoxLayout(this);
        column_->setSpacing(PageLayout::spacingOf(Gap::hair, this));
        name_ = new QLabel(unit.NAME());
        name_->setObjectName(u"goodsUnit.rowName"_s);
        column_->addWidget(name_);
        // Without notes no label is made and remark_ stays null, so the row has no empty second
        // line.
        if (!unit.REMARK().isEmpty()) {
            remark_ = new QLabel(unit.REMARK());
            remark_->setObjectName(u"goodsUnit.rowRemark"_s);
            column_->addWidget(remark_);
        }
        // The leading border is only painted, so the choice is also given as a description that a
        // screen reader can speak.
        if (selected)
            setAccessibleDescription(L10n::text(u"已选中"_s, u"已選取"_s, u"Selected"_s));
        // This has to follow the creation of the labels, since applyTheme() uses name_ without a
        // null check.
        applyTheme();
    }
    bool isSelected() const { return selected_; }

protected:
    // The margins are set here and not in the constructor because the left inset depends on the
    // window's width, which a row under construction cannot know. It goes by the whole window, not
    // by the width of the row.
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        const int inset = FormStyle::labelInset(window()->width());
        column_->setContentsMargins(inset, PageLayout::spacingOf(Gap::card, this), 10, 13);
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const AppTheme& t = AppTheme::of(this);
        if (selected_)
            p.fillRect(QRect(0, 0, 4, height()), t.scheme.primary);
        // The divider stops 10 pixels short of both edges: on a row 300 wide it covers x 10 to
        // 289. The selection border covers x 0 to 3, so the two never touch.
        p.fillRect(QRect(10, height() - 1, width() - 20, 1), t.scheme.outlineVariant);
    }

private:
    void applyTheme()
    {
        const AppTheme& t = AppTheme::of(this);
        UiText::apply(name_, t, t.textTheme.titleMedium, t.scheme.onSurface);
        if (remark_)
            UiText::apply(remark_, t, t.textTheme.bodyMedium, t.scheme.onSurfaceVariant);
        // The labels carry their new style themselves, but the border and the divider are painted
        // with theme colours and need a repaint.
        update();
    }
    bool selected_;
    QVBoxLayout* column_ = nullptr;
    QLabel* name_ = nullptr;
    // Null when the unit has no notes; test it before use.
    QLabel* remark_ = nullptr;
};

// The picker's row: name, notes when any, the radio at the end.
class UnitChoiceRow : public ThemeFollower<TapArea>
{
public:
    // The row as a whole is the control. It takes the tap and the focus, while the radio is there
    // for its looks and is never checked by this class.
    UnitChoiceRow(const GoodsUnitModel& unit, std::function<void()> onTap)
        : ThemeFollower(std::move(onTap), {.keys = true})
    {
        setCursor(Qt::PointingHandCursor);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(PageLayout::marginsOf(Inset::row, this));
        auto* column = new QVBoxLayout;
        name_ = new QLabel(unit.NAME());
        column->addWidget(name_);
        if (!unit.REMARK().isEmpty()) {
            remark_ = new QLabel(unit.REMARK());
            column->addWidget(remark_);
        }
        row->addLayout(column, 1);
        auto* radio = new QRadioButton;
        // Clicks fall through the radio to the row, so pressing it picks the unit instead of
        // merely switching the radio on.
        radio->setAttribute(Qt::WA_TransparentForMouseEvents);
        // Keeps the radio out of the tab order, otherwise each unit would take two stops.
        radio->setFocusPolicy(Qt::NoFocus);
        row->addWidget(radio);
        setAccessibleName(unit.NAME());
        // Tab can reach the row but a click does not focus it, so a mouse press does not bring up
        // the focus overlay.
        setFocusPolicy(Qt::TabFocus);
        applyTheme();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // The row paints nothing of its own unless it has the focus; the labels and the radio draw
        // themselves.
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

GoodsUnitPage::GoodsUnitPage(QWidget* parent) : ManagedListPage(parent)
{
    // The side callback stores the refresh button in refresh_, and showEvent() uses that pointer
    // without a check, so the callback must have run before the page is first shown.
    setup({.route = u"GoodsUnitPage"_s,
           .title = L10n::text(u"单位列表"_s, u"單位列表"_s, u"Unit list"_s),
           .keyPrefix = u"goodsUnit"_s,
           .fetch = [](int page) { return GoodsCatalogRequests::unitList(GoodsCatalogRequests::kUnitListCode, page); },
           .row = [](const GoodsUnitModel& unit, int, bool chosen, std::function<void()> tap) -> QWidget* {
               auto* row = new UnitListRow(unit, chosen, std::move(tap));
               row->setObjectName(u"goodsUnit.row."_s + unit.ID());
               // UnitListRow is local to this source file, so other code cannot call isSelected();
               // the property makes the same state readable by name.
               row->setProperty("selected", chosen);
               return row;
           },
           .edit = [](const GoodsUnitModel& unit) -> AppPage* { return new EditGoodsUnitPage(unit); },
           .add = []() -> AppPage* { return new AddGoodsUnitPage(); },
           .side = [this](ManagedListSide side) -> QWidget* {
               // Shown once the page knows its input mode (see showEvent).
               refresh_ = new NavAction({.icon = Glyph::refresh,
                                         .tooltip = L10n::text(u"刷新"_s, u"重新整理"_s, u"Refresh"_s),
                                         .onPressed = side.onRefresh});
               refresh_->setObjectName(u"goodsUnit.refresh"_s);
               auto* add = new NavAction({.icon = Glyph::add,
                                          .tooltip = L10n::text(u"添加"_s, u"新增"_s, u"Add"_s),
                                          .onPressed = side.onAdd});
               add->setObjectName(u"goodsUnit.add"_s);
               NavScaffoldOptions s;
               s.title = side.title;
               s.body = new PageBody(side.list, 960);
               s.actions = {refresh_, add};
               return new NavScaffold(s);
           },
           .choose = Choose::inPlace,
           .addInPane = false,
           .listName = u"goodsUnit.list"_s,
           .appearAlwaysReloads = true});
}

void GoodsUnitPage::showEvent(QShowEvent* event)
{
    AppPage::showEvent(event);
    // Touch input reloads with a pull; only a pointer gets the button.
    bool pointer = true;
    // When no input mode can be determined, the lookup throws and pointer keeps its starting value
    // of true. The button then stays visible, so there is still a way to reload.
    try {
        pointer = InputMode::of(this) == InputMode::pointer;
    } catch (const std::logic_error&) {}
    // This runs on each show, so a mode that changed while the page was hidden takes effect when
    // it comes back.
    refresh_->setVisible(pointer);
}

// ---- AddGoodsUnitPage ------------------------------------------------------------------------

AddGoodsUnitPage::AddGoodsUnitPage(QWidget* parent) : CategoryFormPage(parent)
{
    setObjectName(u"AddGoodsUnitPage"_s);
    setupContent();
}

void AddGoodsUnitPage::setupContent()
{
    // The fields come first because formBody() needs them, and the members must be set before
    // save() can run.
    name_ = nameField(QString());
    remark_ = remarkField(QString());
    bar_ = BottomButtonBar::single(
        L10n::text(u"保存"_s, u"儲存"_s, u"Save"_s), [this] { return save(); },
        QColor::fromRgba(BottomButtonBar::kLegacyOrange), true);
    bar_->setObjectName(u"goodsUnit.saveBar"_s);
    NavScaffoldOptions o;
    o.title = L10n::text(u"新增单位"_s, u"新增單位"_s, u"Add unit"_s);
    o.body = formBody(L10n::text(u"基本信息"_s, u"基本資訊"_s, u"Basic information"_s), name_, remark_);
    o.bottomBar = bar_;
    setScaffold(o);
}

QCoro::Task<void> AddGoodsUnitPage::save()
{
    // A refused name ends the save here, before any request is made.
    if (!nameReady(name_, blankUnitNameText()))
        co_return;
    // The last argument is 0 because the save button is the only one in this bar; the edit page
    // passes 1, where save comes second after delete.
    co_await submit(GoodsCatalogRequests::kUnitSaveCode,
                    GoodsCatalogRequests::addUnitParams(name_->text(), remark_->text()),
                    L10n::text(u"新增单位成功"_s, u"新增單位成功"_s, u"Unit added successfully"_s), bar_, 0);
}

// ---- EditGoodsUnitPage -----------------------------------------------------------------------

EditGoodsUnitPage::EditGoodsUnitPage(GoodsUnitModel goodsUnit, QWidget* parent)
    : CategoryFormPage(parent), goodsUnit_(std::move(goodsUnit))
{
    setObjectName(u"EditGoodsUnitPage"_s);
    // setupContent() fills the fields from goodsUnit_, which the initializer list has already set.
    setupContent();
}

void EditGoodsUnitPage::setupContent()
{
    name_ = nameField(goodsUnit_.NAME());
    remark_ = remarkField(goodsUnit_.REMARK());
    // The order of the callbacks matters: delete comes first and save second, which matches the 1
    // that save() passes to submit.
    bar_ = new GoodsBDeleteSaveBar([this] { return remove(); }, [this] { return save(); });
    NavScaffoldOptions o;
    o.title = L10n::text(u"编辑单位"_s, u"編輯單位"_s, u"Edit unit"_s);
    // This page's traditional title reads 資料, as it always has.
    o.body = formBody(L10n::text(u"基本信息"_s, u"基本資料"_s, u"Basic information"_s), name_, remark_);
    o.bottomBar = bar_;
    setScaffold(o);
}

QCoro::Task<void> EditGoodsUnitPage::save()
{
    // The name is checked before the ID, so a blank name is reported first even when the record
    // has no ID either.
    if (!nameReady(name_, blankUnitNameText()))
        co_return;
    // Without an ID the server would take the save for a new unit.
    if (!GoodsCatalogRequests::recordId(goodsUnit_)) {
        Hud::message(GoodsCatalogRequests::missingIdText());
        co_return;
    }
    // The opened record goes along with the typed texts, which are read only at this point, so
    // edits made right up to the press are included.
    co_await submit(GoodsCatalogRequests::kUnitSaveCode,
                    GoodsCatalogRequests::editUnitParams(goodsUnit_, name_->text(), remark_->text()),
                    L10n::text(u"保存成功"_s, u"儲存成功"_s, u"Saved successfully"_s), bar_, 1);
}

// The name field is not checked here: a unit can be deleted even after its name was blanked in the
// form.
QCoro::Task<void> EditGoodsUnitPage::remove()
{
    if (!GoodsCatalogRequests::recordId(goodsUnit_)) {
        Hud::message(GoodsCatalogRequests::missingIdText());
        co_return;
    }
    // The parameters come from the opened record and not from the fields, so unsaved typing has no
    // influence on what is deleted.
    co_await confirmRemove(GoodsCatalogRequests::kUnitDeleteCode, GoodsCatalogRequests::deleteParams(goodsUnit_), bar_);
}

// ---- ChooseGoodsUnitPage ---------------------------------------------------------------------

ChooseGoodsUnitPage::ChooseGoodsUnitPage(QWidget* parent)
    : ChooseCategoryPage(
        u"ChooseGoodsUnitPage"_s,
        [](int page) { return GoodsCatalogRequests::unitList(GoodsCatalogRequests::kUnitPickerCode, page); },
        {.prefix = u"chooseGoodsUnit"_s,
         .title = L10n::text(u"选择单位"_s, u"選擇單位"_s, u"Select a unit"_s),
         .makeAdd = [] { return static_cast<AppPage*>(new AddGoodsUnitPage()); },
         .makeManage = [] { return static_cast<AppPage*>(new GoodsUnitPage()); }},
        [](const GoodsUnitModel& unit, std::function<void()> pick) -> QWidget* {
            // The picker's callback becomes the row's tap handler, so one press on the row makes
            // the choice without a separate confirm step.
            return new UnitChoiceRow(unit, std::move(pick));
        },
        parent)
{}
