/*
 * Lists goods or services by whether they have commission rules, and opens the dialogs that edit
 * one item or many. Tabs, search text, focus changes and successful saves all end in reload(),
 * whose fetch() reads the current text, mode and tab; a scan fills the list directly instead. The
 * page shares session_ with its dialogs: tapRow() puts loaded rules there, submitSingle() takes
 * the item from it and afterSaved() empties the rules. Work that outlasts an await checks a
 * QPointer before touching the page again.
 */
#include "features/commission/goods_commission_set_page.h"

#include "core/l10n/l10n.h"
#include "core/model/j.h"
#include "core/net/api_exception.h"
#include "core/session/session.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/controls/search_bar.h"
#include "core/ui/controls/segmented_control.h"
#include "core/ui/controls/tap_area.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/form/form_rows.h"
#include "core/ui/list/paged_list_view.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/ui/text/elided_label.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_images.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/shape_painter.h"
#include "core/ui/theme/ui_glyphs.h"
#include "core/utils/detached_task.h"
#include "features/commission/commission_requests.h"
#include "shared/widgets/goods_thumbnail.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QToolButton>

using namespace Qt::StringLiterals;
using PageLayout::Gap;
using PageLayout::Inset;

namespace {

QString noGoodsText()
{
    return L10n::text(u"没有此商品信息"_s, u"沒有此商品資訊"_s, u"No product information is available."_s);
}

// One item of the list as a card; a tap anywhere on it opens the item.
class ItemRow : public TapArea
{
public:
    explicit ItemRow(std::function<void()> onTap) : TapArea(std::move(onTap), {.keys = true})
    {
        setCursor(Qt::PointingHandCursor);
        // Strong focus accepts the Tab key as well as a click, so the card can be reached from the
        // keyboard.
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppTheme& t = AppTheme::of(this);
        ShapePainter p(this);
        p.setBrush(t.scheme.surface);
        p.drawRoundedRect(QRectF(rect()), t.components.cardRadius, t.components.cardRadius);
    }
};

// The theme is read from the context because the new button has no parent yet. The icon colour is
// fixed at creation.
QToolButton* trailingButton(Glyph glyph, const QString& tooltip, const QString& name, QWidget* context)
{
    auto* b = new QToolButton;
    b->setObjectName(name);
    b->setToolTip(tooltip);
    b->setAccessibleName(tooltip);
    b->setAutoRaise(true);
    b->setIcon(UiGlyphs::icon(glyph, AppTheme::of(context).scheme.onSurfaceVariant, 20));
    b->setMinimumSize(40, 40);
    return b;
}

// The list that a scan fills without asking the list request.
class ItemList : public PagedListController<GoodsModel>
{
public:
    using PagedListController<GoodsModel>::PagedListController;
    // Replaces the rows rather than adding to them, and sets the page number as after a first
    // page. Without notify() the view would not learn of the new rows.
    void showFound(const QList<GoodsModel>& found)
    {
        items = found;
        page_ = 1;
        notify();
    }
};

} // namespace

// Any mode other than "goods" makes this the services page, with mode 1.
GoodsCommissionSetPage::GoodsCommissionSetPage(const QString& mode, QWidget* parent)
    : AppPage(parent), goodMode_(mode == u"goods"_s ? 0 : 1)
{
    setObjectName(u"GoodsCommissionSetPage"_s);
    QPointer<GoodsCommissionSetPage> self = this;
    // An error can arrive after the page has gone, so the error handler checks self before it
    // shows anything.
    list_ = new ItemList([this](int page) { return fetch(page); },
                         [self](std::exception_ptr error) {
                             if (self)
                                 Hud::message(PagedListNotifier::errorText(error));
                         });
    list_->setParent(this);
    // The order matters: the view is built on list_, so the controller comes first, and the first
    // load starts once the search field and the view exist.
    setupContent();
    reload();
}

GoodsCommissionSetPage::~GoodsCommissionSetPage()
{
    // Child widgets are deleted only after this destructor body, in the base class. Taking the
    // filter off now keeps the field's last focus events away from a half-destroyed page.
    if (search_)
        search_->field()->removeEventFilter(this);
    list_->dispose();
}

void GoodsCommissionSetPage::setupContent()
{
    auto* tabs = new SegmentedControl({.labels = {L10n::text(u"未配置提成"_s, u"尚未設定抽成"_s, u"Not configured"_s),
                                                  L10n::text(u"已配置提成"_s, u"已設定抽成"_s, u"Configured"_s)},
                                       .selected = 0,
                                       .onSelected = [this](int i) { switchTab(i); }});
    tabs->setObjectName(u"goodsCommission.tabs"_s);
    // Must run before the header is put together, since it creates the search_ that the header
    // takes.
    buildSearch();
    QWidget* header =
        PageLayout::column({PageLayout::space(Gap::card), tabs, search_, PageLayout::space(Gap::card)}, Gap::card);

    auto* empty = new EmptyView(noGoodsText());
    empty->setObjectName(u"goodsCommission.empty"_s);
    // If the empty view has some other kind of layout, the cast gives null and the picture is
    // simply left out.
    if (auto* emptyColumn = qobject_cast<QVBoxLayout*>(empty->layout()))
        emptyColumn->insertWidget(1, AppImages::image(u"g商品"_s, ImageOptions{.width = 120, .height = 120}), 0,
                                  Qt::AlignHCenter);
    auto* view = new PagedListView(
        list_, [this](int index) { return row(index); }, empty);
    empty->hide();
    empty->setParent(view);
    view->setObjectName(u"goodsCommission.list"_s);
    bindPagedListRefresh(this, list_);

    auto* batchAction = new NavAction(
        {.label = L10n::text(u"批量设置"_s, u"批次設定"_s, u"Set in bulk"_s), .onPressed = [this] { batch(); }});
    batchAction->setObjectName(u"goodsCommission.batch"_s);

    NavScaffoldOptions o;
    o.title = goodMode_ == 0 ? L10n::text(u"商品消费提成"_s, u"商品消費抽成"_s, u"Product sales commission"_s)
                             : L10n::text(u"服务消费提成"_s, u"服務消費抽成"_s, u"Service commission"_s);
    o.header = new PageBody(header, 960);
    o.body = view;
    o.actions = {batchAction};
    NavScaffold::mount(this, o);
}

// The search field with its clear and scan buttons; leaving the field reloads the list.
void GoodsCommissionSetPage::buildSearch()
{
    auto* clear = trailingButton(Glyph::close, L10n::text(u"清空"_s, u"清除"_s, u"Clear"_s),
                                 u"goodsCommission.search.clear"_s, this);
    clear_ = clear;
    search_ = new AppSearchField(
        {.hint = L10n::text(u"请输入商品名称或编码"_s, u"請輸入商品名稱或編碼"_s, u"Enter a product name or code"_s),
         .trailing = {clear},
         .onChanged =
             [this](const QString& text) {
                 // quietText_ marks text the page sets itself: such a change updates the buttons
                 // but does not start a reload.
                 if (!quietText_)
                     searchChanged(text);
                 refreshTrailing();
             },
         // The field gives up the focus, and that reloads.
         .onSubmitted = [this](const QString&) { search_->field()->clearFocus(); },
         .onScan =
             [this] {
                 launchDetached([self = QPointer<GoodsCommissionSetPage>(this)]() -> QCoro::Task<void> {
                     if (self)
                         co_await self->scan();
                 });
             },
         .scanName = u"goodsCommission.scan"_s});
    scan_ = search_->scanButton();
    search_->setObjectName(u"goodsCommission.search"_s);
    search_->field()->installEventFilter(this);
    // The text is cleared quietly and the change handled once by hand. Otherwise clear() would
    // reload as well, giving two requests for one tap; and on an already empty field it would
    // signal nothing.
    connect(clear, &QToolButton::clicked, this, [this] {
        quietText_ = true;
        search_->field()->clear();
        quietText_ = false;
        searchChanged(QString());
    });
    refreshTrailing();
}

bool GoodsCommissionSetPage::eventFilter(QObject* watched, QEvent* event)
{
    // Focus changes of a hidden page are ignored, and visibility is checked again when the queued
    // call runs, as the page may have been hidden in between.
    if (search_ && watched == search_->field()
        && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) && isVisible()) {
        // Focus also moves while windows close: the reload waits for the next turn.
        const bool lost = event->type() == QEvent::FocusOut;
        QMetaObject::invokeMethod(
            this,
            [self = QPointer<GoodsCommissionSetPage>(this), lost] {
                if (!self || !self->isVisible())
                    return;
                // Only leaving the field decides this: left empty, the scan button returns; left
                // with "12" in it, the button stays hidden. Gaining focus keeps the current state.
                if (lost)
                    self->showScan_ = self->search_->field()->text().isEmpty();
                self->refreshTrailing();
                self->reload();
            },
            Qt::QueuedConnection);
    }
    // The event is passed on, so the field still does its own focus handling.
    return AppPage::eventFilter(watched, event);
}

// The field's callbacks lead here too, so a call before search_ is assigned must do nothing. The
// scan button follows showScan_ and not the text, because a quiet change, such as a scanned code
// being filled in, leaves the button as it was.
void GoodsCommissionSetPage::refreshTrailing()
{
    if (!search_)
        return;
    const bool focused = search_->field()->hasFocus();
    clear_->setVisible(focused && !search_->field()->text().isEmpty());
    scan_->setVisible(showScan_);
}

QWidget* GoodsCommissionSetPage::row(int index)
{
    // A copy, so the tap handler keeps its item even after the list has been reloaded or replaced.
    const GoodsModel goods = list_->items.at(index);
    const AppTheme& t = AppTheme::of(this);
    QPointer<GoodsCommissionSetPage> self = this;
    auto* card = new ItemRow([self, goods] {
        if (self)
            launchDetached([self, goods]() -> QCoro::Task<void> {
                // Checked again inside the coroutine, which holds only the QPointer and not the
                // page.
                if (self)
                    co_await self->tapRow(goods);
            });
    });
    card->setObjectName(u"goodsCommission.row."_s + goods.ID());
    auto* line = new QHBoxLayout(card);
    line->setContentsMargins(PageLayout::marginsOf(Inset::card));
    line->setSpacing(PageLayout::spacingOf(Gap::section));
    line->addWidget(new GoodsThumb(goods, 48, 6, false), 0, Qt::AlignVCenter);
    auto* text = new QVBoxLayout;
    text->setSpacing(PageLayout::spacingOf(Gap::tight));
    auto* name = new ElidedLabel(goods.str(u"NAME"_s), 2);
    name->setObjectName(u"goodsCommission.row.name"_s);
    UiText::apply(name, t, t.textTheme.bodyLarge, t.scheme.onSurface);
    // An item without rules shows the hint to tap in place of its remark.
    auto* remark = new ElidedLabel(isConfig_ ? goods.str(u"REMARK"_s)
                                             : L10n::text(u"点击进行设置"_s, u"點選進行設定"_s, u"Tap to configure"_s),
                                   2);
    remark->setObjectName(u"goodsCommission.row.remark"_s);
    UiText::apply(remark, t, t.textTheme.bodySmall, t.scheme.onSurfaceVariant);
    text->addWidget(name);
    text->addWidget(remark);
    line->addLayout(text, 1);
    auto* price = new QLabel(GoodsCommissionCalc::price(goods.raw(u"PRICE"_s)));
    price->setObjectName(u"goodsCommission.row.price"_s);
    // A theme without semantic colours falls back to its error colour for the price.
    UiText::apply(price, t, t.textTheme.titleSmall, t.semanticColors ? t.semanticColors->money : t.scheme.error);
    line->addWidget(price, 0, Qt::AlignVCenter);
    line->addSpacing(PageLayout::spacingOf(Gap::item));
    line->addWidget(new FormArrow, 0, Qt::AlignVCenter);
    auto* holder = new QWidget;
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(PageLayout::inset(Gap::none, Gap::none, Gap::none, Gap::item));
    // The same 960 as the header's PageBody, so change both together to keep rows and header in
    // line.
    column->addWidget(new PageBody(card, 960));
    return holder;
}

// Text, mode and tab are read at the moment of the call, so every change has to be stored before
// reload(). Without a search field yet, the filter is empty.
QCoro::Task<PageResult<GoodsModel>> GoodsCommissionSetPage::fetch(int page)
{
    return CommissionRequests::items({.filter = search_ ? search_->field()->text() : QString(),
                                      .page = page,
                                      .goodsMode = goodMode_,
                                      .isConfig = isConfig_});
}

void GoodsCommissionSetPage::reload()
{
    list_->reload();
}

void GoodsCommissionSetPage::switchTab(int index)
{
    // Set before reload(), because fetch() reads it: tab 0 lists items without rules, tab 1 those
    // with rules.
    isConfig_ = index == 1;
    reload();
}

void GoodsCommissionSetPage::searchChanged(const QString& text)
{
    showScan_ = text.isEmpty();
    refreshTrailing();
    reload();
}

// On the configured tab the item's rules are loaded into the session before the dialog opens. If
// that fails, the message is shown and no dialog appears.
QCoro::Task<void> GoodsCommissionSetPage::tapRow(GoodsModel goods)
{
    QPointer<GoodsCommissionSetPage> self = this;
    if (isConfig_) {
        try {
            QCoro::Task<QList<GoodsCommissionModel>> loading = CommissionRequests::itemRules(goods);
            QList<GoodsCommissionModel> rules = co_await std::move(loading);
            // The page may have closed during the request, and session_ is its member, so this
            // check must come first.
            if (!self)
                co_return;
            session_->rules = rules;
        } catch (const ApiException& e) {
            Hud::message(e.message());
            co_return;
        }
    }
    // The item's own kind picks the dialog, whatever the page lists.
    SingleCommissionSubmit submit = [self](JsonList rules) -> QCoro::Task<bool> {
        // The dialog can outlive the page. In that case nothing is sent, and false tells the
        // dialog that nothing was saved.
        if (!self)
            co_return false;
        co_return co_await self->submitSingle(std::move(rules));
    };
    if (J::integer(goods.raw(u"GOODSMODE"_s)) != 0)
        co_await showServiceCommissionDialog(this, isConfig_, goods, submit, session_);
    else
        co_await showGoodsCommissionDialog(this, isConfig_, goods, submit, session_);
}

QCoro::Task<bool> GoodsCommissionSetPage::submitSingle(JsonList rules)
{
    // The submit callback carries only the rules, so the item comes from the session, where it is
    // the one whose dialog opened last. If none is set, an empty model is used.
    const GoodsModel goods = session_->goods.value_or(GoodsModel());
    return saved(CommissionRequests::saveItem(goods, std::move(rules)));
}

QCoro::Task<bool> GoodsCommissionSetPage::submitBatch(int scope, JsonList rules)
{
    return saved(CommissionRequests::saveBatch(scope, goodMode_, std::move(rules)));
}

// The common end of single and batch saves. An ApiException becomes a message and false, which
// leaves the dialog open; other exceptions go on to the awaiting caller. Success returns true even
// if the page has gone meanwhile, since the save itself went through.
QCoro::Task<bool> GoodsCommissionSetPage::saved(QCoro::Task<void> saving)
{
    QPointer<GoodsCommissionSetPage> self = this;
    try {
        co_await std::move(saving);
    } catch (const ApiException& e) {
        Hud::message(e.message());
        co_return false;
    }
    if (self)
        afterSaved();
    co_return true;
}

// Runs before saved() returns true, so the shared rules are already empty when the dialog learns
// of the success. The optional stays set and holds an empty list.
void GoodsCommissionSetPage::afterSaved()
{
    if (session_->rules)
        session_->rules->clear();
    reload();
}

void GoodsCommissionSetPage::batch()
{
    QPointer<GoodsCommissionSetPage> self = this;
    BatchCommissionSubmit submit = [self](int scope, JsonList rules) -> QCoro::Task<bool> {
        if (!self)
            co_return false;
        co_return co_await self->submitBatch(scope, std::move(rules));
    };
    const bool services = goodMode_ != 0;
    // Tab and mode are copied at the tap, so the dialog is opened with the values of that moment.
    const bool isConfig = isConfig_;
    const int mode = goodMode_;
    // The coroutine's own shared pointer keeps the session alive should the page be destroyed
    // while the dialog is open.
    CommissionSessionPtr session = session_;
    launchDetached([self, services, isConfig, mode, session, submit]() -> QCoro::Task<void> {
        if (services)
            co_await showBatchServiceDialog(self, session, isConfig, mode, submit);
        else
            co_await showBatchGoodsDialog(self, session, submit);
    });
}

QCoro::Task<void> GoodsCommissionSetPage::scan()
{
    QPointer<GoodsCommissionSetPage> self = this;
    // Emptying the field before the scan does not reload.
    quietText_ = true;
    search_->field()->clear();
    quietText_ = false;
    QCoro::Task<std::optional<QString>> scanning = scanner(this);
    const std::optional<QString> code = co_await std::move(scanning);
    // No code means the scan gave no result; the rows on display are then left alone.
    if (!self || !code)
        co_return;
    // Quiet again: a normal text change would start a list request, which could replace the scan's
    // own result.
    quietText_ = true;
    search_->field()->setText(*code);
    quietText_ = false;
    const QString shopId = Session::instance().loginModelOrEmpty().ShopID();
    try {
        QCoro::Task<PageResult<GoodsModel>> looking = CommissionRequests::scan(*code, goodMode_, shopId);
        const PageResult<GoodsModel> found = co_await std::move(looking);
        if (!self)
            co_return;
        if (found.items.isEmpty())
            Hud::loading(noGoodsText());
        // The cast holds because the constructor creates list_ as an ItemList; keep the two in
        // step. An empty result is shown as well, so earlier rows do not stay on display.
        static_cast<ItemList*>(list_)->showFound(found.items);
    } catch (const ApiException& e) {
        // On failure the rows stay as they were, while the field keeps the scanned code.
        Hud::message(e.message());
    }
}
