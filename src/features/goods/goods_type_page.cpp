/*
 * Provides the category pages: a managed list, a form that adds, a form that edits or deletes, and
 * a picker. The list and the picker are mostly callbacks handed to shared base classes, and both
 * draw their entries with the same row widget. Both forms save alike: the name is checked, the
 * field texts become request parameters, and submit() gets a callback that uploads a picked
 * picture under the category's ID. A null PID marks a top-level category; only then does the edit
 * form hold a card of sub-categories, which it loads again each time it appears.
 */
#include "features/goods/goods_type_page.h"

#include "core/app/app_navigator.h"
#include "core/app/page_routes.h"
#include "core/l10n/common_texts.h"
#include "core/l10n/l10n.h"
#include "core/model/j.h"
#include "core/net/api_exception.h"
#include "core/platform/server_image.h"
#include "core/platform/server_image_view.h"
#include "core/print/legacy_format.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/adaptive/section_card.h"
#include "core/ui/controls/bottom_button_bar.h"
#include "core/ui/dialogs/dialogs.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/form/form_rows.h"
#include "core/ui/list/paged_list_view.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/ui/theme/app_images.h"
#include "core/ui/theme/app_theme.h"
#include "core/utils/detached_task.h"
#include "core/utils/fmt.h"
#include "features/goods/goods_category_views.h"
#include "features/goods/goods_list_parts.h"
#include "features/goods/goods_requests.h"

#include <QLabel>
#include <QPainter>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using PageLayout::Gap;

namespace {
// The goods-type sidebar of the sale views opens this page by name.
[[maybe_unused]] const bool kGoodsTypeRoute =
    PageRoutes::add(u"GoodsTypePage"_s, [](const JsonMap&) { return new GoodsTypePage; });
} // namespace

namespace {

// The texts here are functions rather than constants, so the language is looked up when a page is
// built and not once at start-up.
QString basicInfoText()
{
    return L10n::text(u"基本信息"_s, u"基本資訊"_s, u"Basic information"_s);
}

QString categoryNameLabel()
{
    return L10n::text(u"分类名称"_s, u"分類名稱"_s, u"Category name"_s);
}

QString categoryNameHint()
{
    return L10n::text(u"请输入分类名称"_s, u"請輸入分類名稱"_s, u"Enter a category name"_s);
}

QString blankCategoryNameText()
{
    return L10n::text(u"分类名称不能为空"_s, u"分類名稱不能為空"_s, u"Category name cannot be empty"_s);
}

// Shared by both forms, so label, integer input and object name stay the same; the add form passes
// empty text and the edit form the stored number.
GoodsBFieldRow* orderRow(const QString& text)
{
    auto* row =
        new GoodsBFieldRow(L10n::text(u"排序位置"_s, u"排序位置"_s, u"Sort order"_s), text,
                           L10n::text(u"数值越小排越前面"_s, u"數值越小排越前面"_s, u"Lower numbers appear first"_s),
                           KeyboardType::number, InputFormats::integer);
    row->field()->setObjectName(u"goodsType.orderNo"_s);
    return row;
}

// Both forms find their notes field under the object name set here; the row itself is not marked
// as required.
GoodsBFieldRow* remarkRow(const QString& text)
{
    auto* row = new GoodsBFieldRow(
        L10n::text(u"备注说明"_s, u"備註說明"_s, u"Notes"_s), text,
        L10n::text(u"请输入备注说明(选填)"_s, u"請輸入備註說明（選填）"_s, u"Enter notes (optional)"_s));
    row->field()->setObjectName(u"goodsType.remark"_s);
    return row;
}

// The ID is the picture's name in the type image folder, the same folder and name the uploads use.
// Callers pass bytes once a picture has been picked, as it is not uploaded before the save. A new
// category has no ID yet and passes an empty one.
QWidget* typeImage(const QString& id, const std::optional<QByteArray>& bytes)
{
    return new ServerImageView({.folder = GoodsCatalogRequests::kTypeImageFolder,
                                .name = id,
                                .placeholder = u"g分类"_s,
                                .width = 72,
                                .height = 72,
                                .fit = ImageFit::contain,
                                .bytes = bytes});
}

// The page's body: the form card, then whatever follows it, then 48 of room to scroll past.
QVBoxLayout* bodyColumn(QWidget* content)
{
    // The column is returned so that the edit form can put its sub-category card under the form
    // card.
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, PageLayout::spacingOf(Gap::card, content), 0, 48);
    column->setSpacing(PageLayout::spacingOf(Gap::card, content));
    return column;
}

// The selected row's mark: a bar along its leading edge.
class SelectedMark : public QWidget
{
public:
    explicit SelectedMark(QWidget* parent) : QWidget(parent)
    {
        setObjectName(u"goodsType.selectedMark"_s);
        // The bar lies on top of the row, so without this a tap on its 4 pixels would not reach
        // the row.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFixedWidth(4);
    }

protected:
    // The colour is read from the theme at each paint, so no copy of it has to be kept up to date.
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), AppTheme::of(this).scheme.primary); }
};

} // namespace

// ---- GoodsTypePage ---------------------------------------------------------------------------

GoodsTypePage::GoodsTypePage(QWidget* parent) : ManagedListPage(parent)
{
    // The base class drives the list through these callbacks: it fetches by page number, builds a
    // row for each record, and creates the edit or add page when one is needed. None of them
    // captures the page, so they hold no pointer that could dangle.
    setup({.route = u"GoodsTypePage"_s,
           .title = L10n::text(u"分类列表"_s, u"分類列表"_s, u"Category list"_s),
           .keyPrefix = u"goodsType"_s,
           .fetch = [](int page) { return GoodsCatalogRequests::typeList(GoodsCatalogRequests::kTypeListCode, page); },
           .row = [](const GoodsTypeModel& type, int, bool chosen, std::function<void()> tap) -> QWidget* {
               auto* row = new GoodsBTypeRow(type, std::move(tap));
               // The object name carries the ID, so each row can be found by its record rather
               // than by its position.
               row->setObjectName(u"goodsType.row."_s + type.ID());
               if (chosen) {
                   auto* mark = new SelectedMark(row);
                   // The mark is in no layout and does not follow the row's height. 2000 is far
                   // more than a row needs, and a child widget is clipped to its parent, so the
                   // bar covers the full edge however tall the row becomes.
                   mark->setGeometry(0, 0, 4, 2000);
                   // The bar is purely visual, so the selection is also given as text for
                   // assistive tools and as a property.
                   row->setAccessibleDescription(L10n::text(u"已选中"_s, u"已選取"_s, u"Selected"_s));
                   row->setProperty("selected", true);
               }
               return row;
           },
           .edit = [](const GoodsTypeModel& type) -> AppPage* { return new EditGoodsTypePage(type); },
           .add = []() -> AppPage* { return new AddGoodsTypePage(); },
           .side = [](ManagedListSide side) -> QWidget* {
               // The list side gets a scaffold of its own, with the title, list and add action
               // supplied by the base class.
               auto* add = NavAction::add(side.onAdd);
               add->setObjectName(u"goodsType.add"_s);
               NavScaffoldOptions s;
               s.title = side.title;
               s.body = side.list;
               s.actions = {add};
               return new NavScaffold(s);
           },
           .choose = Choose::inPlace,
           .listName = u"goodsType.list"_s,
           // The edit page adds sub-categories on pages of its own; their return reloads.
           .editorReload = EditorReload::onSubpageReturn,
           .appearAlwaysReloads = true});
}

// ---- AddGoodsTypePage ------------------------------------------------------------------------

AddGoodsTypePage::AddGoodsTypePage(std::optional<GoodsTypeModel> parentType, QWidget* parent)
    : CategoryFormPage(parent), parentType_(std::move(parentType))
{
    setObjectName(u"AddGoodsTypePage"_s);
    // The parent category has to be stored before this call, because the page title is chosen from
    // it.
    setupContent();
}

void AddGoodsTypePage::setupContent()
{
    auto* card = new SectionCard({.title = basicInfoText()});
    // There is no record yet, so the picture starts without an ID and without bytes.
    imageBar_ = new GoodsBImageBar(typeImage(QString(), std::nullopt),
                                   [this] { launchDetached([this] { return pickImage(); }); });
    card->addChild(imageBar_);
    auto* nameRow = new FormInputRow(categoryNameLabel(),
                                     {.hint = categoryNameHint(), .required = true, .textAlign = Qt::AlignLeft});
    name_ = nameRow->field();
    name_->setObjectName(u"goodsType.name"_s);
    // Any edit takes a shown error away, even one that leaves the name blank.
    connect(name_, &AppTextField::textChanged, this, [this] {
        // The shown label is tested first, so ordinary typing does not reset an error that is not
        // there.
        if (!name_->errorLabel()->text().isEmpty())
            name_->setErrorText(QString());
    });
    card->addChild(nameRow);
    auto* order = orderRow(QString());
    orderNo_ = order->field();
    card->addChild(order);
    auto* remark = remarkRow(QString());
    remark_ = remark->field();
    card->addChild(remark);

    auto* content = new QWidget;
    bodyColumn(content)->addWidget(card);

    bar_ = BottomButtonBar::single(
        CommonTexts::save(), [this] { return save(); }, QColor::fromRgba(BottomButtonBar::kLegacyOrange), true);
    bar_->setObjectName(u"goodsType.saveBar"_s);

    NavScaffoldOptions o;
    // Without a parent the title is the plain one; with a parent it names the category the new one
    // will belong to.
    o.title = !parentType_
        ? L10n::text(u"新增分类"_s, u"新增分類"_s, u"Add category"_s)
        : L10n::text(u"新增【"_s + parentType_->NAME() + u"】子类"_s, u"新增【"_s + parentType_->NAME() + u"】子類"_s,
                     u"Add a subcategory to “"_s + parentType_->NAME() + u"”"_s);
    o.leading = new NavCloseButton;
    o.body = PageBody::scrolling(content, AppTheme::of(this).components.bodyWidth);
    o.bottomBar = bar_;
    setScaffold(o);
}

// Only holds the picked picture and previews it. Nothing is uploaded until save() succeeds, so
// leaving the form drops the picture.
QCoro::Task<void> AddGoodsTypePage::pickImage()
{
    QPointer<AddGoodsTypePage> self = this;
    const std::optional<QByteArray> bytes = co_await goodsPhotoPicker(this, false);
    // The page may have closed while the picker was open, and a cancelled picker gives no bytes;
    // an earlier picture then stays.
    if (!self || !bytes)
        co_return;
    image_ = bytes;
    imageBar_->setImage(typeImage(QString(), image_));
}

// The picture cannot go along with the request, because it is stored under an ID that first
// appears in the server's answer. So the record is saved first and the picture follows in the
// callback.
QCoro::Task<void> AddGoodsTypePage::save()
{
    if (!nameReady(name_, blankCategoryNameText()))
        co_return;
    const JsonMap params =
        GoodsCatalogRequests::addTypeParams(parentType_, {name_->text(), orderNo_->text(), remark_->text()});
    // The picture is captured by value and the page is not captured at all, so the upload does not
    // depend on the form still being open.
    const auto then = [image = image_](const Json& data) {
        const QString id = J::str(J::map(data).value(u"ID"_s));
        // Without an ID the picture would be stored under no name at all.
        if (image && !id.isEmpty())
            ServerImage::uploadInBackground(*image, GoodsCatalogRequests::kTypeImageFolder, id);
    };
    co_await submit(GoodsCatalogRequests::kTypeSaveCode, params,
                    L10n::text(u"新增分类成功"_s, u"新增分類成功"_s, u"Category added successfully"_s), bar_, 0, then);
}

// ---- EditGoodsTypePage -----------------------------------------------------------------------

EditGoodsTypePage::EditGoodsTypePage(GoodsTypeModel goodsType, QWidget* parent)
    : CategoryFormPage(parent), PageLifecycle(this), goodsType_(std::move(goodsType))
{
    setObjectName(u"EditGoodsTypePage"_s);
    setupContent();
}

// Only a null PID counts as top-level. The picker indents its rows by the same test, so both must
// change together.
bool EditGoodsTypePage::isTop() const
{
    return goodsType_.raw(u"PID"_s).isNull();
}

void EditGoodsTypePage::setupContent()
{
    auto* card = new SectionCard({.title = basicInfoText()});
    // Starts with the ID and no bytes, so the view is pointed at the picture stored for this
    // category.
    imageBar_ = new GoodsBImageBar(typeImage(goodsType_.ID(), std::nullopt),
                                   [this] { launchDetached([this] { return pickImage(); }); });
    card->addChild(imageBar_);
    name_ = new AppTextField({.hint = categoryNameHint(), .textAlign = Qt::AlignLeft, .maxLines = 1, .required = true});
    name_->setText(goodsType_.NAME());
    name_->setObjectName(u"goodsType.name"_s);
    // Only a name that is no longer blank takes the error away here.
    connect(name_, &AppTextField::textChanged, this, [this](const QString& text) {
        // Differs from the add form: with the error shown, typing only spaces keeps it, and the
        // first visible character clears it.
        if (!name_->errorLabel()->text().isEmpty() && !LegacyFormat::blank(text))
            name_->setErrorText(QString());
    });
    card->addChild(new FormLabelRow(categoryNameLabel(), name_, {.required = true}));
    auto* order = orderRow(Fmt::zi(goodsType_.ORDERNO()));
    orderNo_ = order->field();
    card->addChild(order);
    auto* remark = remarkRow(goodsType_.REMARK());
    remark_ = remark->field();
    card->addChild(remark);

    auto* content = new QWidget;
    QVBoxLayout* column = bodyColumn(content);
    column->addWidget(card);
    // For a sub-category subCard_ stays null. loadData() returns early on the same test, which is
    // what keeps showSubTypes() from using a null card.
    if (isTop()) {
        subCard_ = new SectionCard({.title = L10n::text(u"子类"_s, u"子類"_s, u"Subcategories"_s)});
        subCard_->setObjectName(u"goodsType.subTypes"_s);
        column->addWidget(subCard_);
    }
    column->addStretch(1);

    bar_ = new GoodsBDeleteSaveBar([this] { return remove(); }, [this] { return save(); });

    // This category goes along as the parent of the new one. It is the stored record, so a name
    // typed here but not yet saved does not appear in the new page's title.
    auto* add = NavAction::add([this] { AppNavigator::pushFrom(new AddGoodsTypePage(goodsType_), this); });
    add->setObjectName(u"goodsType.addSub"_s);
    NavScaffoldOptions o;
    o.title = L10n::text(u"编辑分类"_s, u"編輯分類"_s, u"Edit category"_s);
    o.actions = {add};
    o.body = PageBody::scrolling(content, AppTheme::of(this).components.bodyWidth);
    o.bottomBar = bar_;
    setScaffold(o);
}

// Runs on each appearance, not just the first, so a sub-category added, renamed or deleted on a
// page above shows up on return.
void EditGoodsTypePage::viewWillAppear()
{
    launchDetached([this] { return loadData(); });
}

// Fetches the sub-categories of a top-level category and rebuilds the card. On failure the error
// is shown and the rows already there stay, since subTypes_ is replaced only after a successful
// answer.
QCoro::Task<void> EditGoodsTypePage::loadData()
{
    if (!isTop())
        co_return;
    QPointer<EditGoodsTypePage> self = this;
    try {
        QList<GoodsTypeModel> rows = co_await GoodsCatalogRequests::subTypes(goodsType_);
        // The page can be gone once the request returns, so this check has to come before the
        // members are written.
        if (!self)
            co_return;
        subTypes_ = std::move(rows);
        showSubTypes();
    } catch (...) {
        // Touches no member, so it needs no check that the page still exists.
        Hud::error(PagedListNotifier::errorText(std::current_exception()));
    }
}

// Needs subCard_ to exist, so it is only called after loadData() has ruled out sub-categories.
void EditGoodsTypePage::showSubTypes()
{
    // The card keeps only its title; the rows are put in again.
    for (GoodsBTypeRow* old : subCard_->findChildren<GoodsBTypeRow*>()) {
        // deleteLater() acts only once control is back in the event loop. Hiding first keeps the
        // old rows from showing beside the new ones until then.
        old->hide();
        old->deleteLater();
    }
    QPointer<EditGoodsTypePage> self = this;
    for (const GoodsTypeModel& sub : subTypes_) {
        // The record is captured by value because subTypes_ is replaced on the next load, which
        // would leave a reference dangling.
        auto* row = new GoodsBTypeRow(sub, [self, sub] {
            if (self)
                AppNavigator::pushFrom(new EditGoodsTypePage(sub), self);
        });
        row->setObjectName(u"goodsType.sub."_s + sub.ID());
        subCard_->addChild(row);
    }
}

QCoro::Task<void> EditGoodsTypePage::pickImage()
{
    QPointer<EditGoodsTypePage> self = this;
    const std::optional<QByteArray> bytes = co_await goodsPhotoPicker(this, false);
    if (!self || !bytes)
        co_return;
    image_ = bytes;
    // The ID is passed along with the new bytes, as the picture still belongs to the same
    // category.
    imageBar_->setImage(typeImage(goodsType_.ID(), image_));
}

// Checks run from cheap to final: a blank name stops first, then a missing ID, and only then are
// parameters built and sent.
QCoro::Task<void> EditGoodsTypePage::save()
{
    if (!nameReady(name_, blankCategoryNameText()))
        co_return;
    // Without an ID the server would take the save for a new category.
    const std::optional<QString> id = GoodsCatalogRequests::recordId(goodsType_);
    if (!id) {
        Hud::message(GoodsCatalogRequests::missingIdText());
        co_return;
    }
    const JsonMap params =
        GoodsCatalogRequests::editTypeParams(goodsType_, {name_->text(), orderNo_->text(), remark_->text()});
    // Unlike when adding, the ID is known beforehand, so the answer is ignored. Picture and ID are
    // copied into the callback and do not rely on the page. With no new picture picked, nothing is
    // uploaded and the stored one is left alone.
    const auto then = [image = image_, id = *id](const Json&) {
        if (image && !id.isEmpty())
            ServerImage::uploadInBackground(*image, GoodsCatalogRequests::kTypeImageFolder, id);
    };
    co_await submit(GoodsCatalogRequests::kTypeSaveCode, params,
                    L10n::text(u"保存成功"_s, u"儲存成功"_s, u"Saved successfully"_s), bar_, 1, then);
}

// The ID is checked before confirmRemove(), so the user is not asked to confirm a deletion that
// could not name its record.
QCoro::Task<void> EditGoodsTypePage::remove()
{
    if (!GoodsCatalogRequests::recordId(goodsType_)) {
        Hud::message(GoodsCatalogRequests::missingIdText());
        co_return;
    }
    co_await confirmRemove(GoodsCatalogRequests::kTypeDeleteCode, GoodsCatalogRequests::deleteParams(goodsType_), bar_);
}

// ---- ChooseGoodsTypePage ---------------------------------------------------------------------

ChooseGoodsTypePage::ChooseGoodsTypePage(QWidget* parent)
    : ChooseCategoryPage(
        u"ChooseGoodsTypePage"_s,
        [](int page) { return GoodsCatalogRequests::typeList(GoodsCatalogRequests::kTypePickerCode, page); },
        {.prefix = u"chooseGoodsType"_s,
         .title = L10n::text(u"选择分类"_s, u"選擇分類"_s, u"Select a category"_s),
         .makeAdd = [] { return static_cast<AppPage*>(new AddGoodsTypePage()); },
         .makeManage = [] { return static_cast<AppPage*>(new GoodsTypePage()); }},
        [](const GoodsTypeModel& type, std::function<void()> pick) -> QWidget* {
            // The whole row is the tap target: pick is handed to it, and the radio button added
            // below has no handler of its own.
            auto* row = new GoodsBTypeRow(type, std::move(pick));
            // Sub-categories stand further in.
            if (!type.raw(u"PID"_s).isNull())
                row->setLeadingInset(70);
            auto* radio = new QRadioButton;
            // Mouse events pass through to the row and the button takes no focus, so neither a
            // click nor a key can toggle it without picking the category.
            radio->setAttribute(Qt::WA_TransparentForMouseEvents);
            radio->setFocusPolicy(Qt::NoFocus);
            row->addTrailing(radio);
            return row;
        },
        parent)
{}
