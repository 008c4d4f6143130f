/*
 * Shows gift rules as a segmented, paged list beside a detail pane that edits the chosen one, with
 * an add action that opens the page for a new rule. The loader reads segment_ at each call, so
 * changing the segment takes effect through a reload. Reloads come from the page appearing, from a
 * change of segment, and from the closing of an editor or the add page. appearTick_ counts
 * appearances: an opening notes the count, and its closing reloads only if the count is unchanged,
 * since a later appearance has already reloaded.
 */
#include "features/marketing/add_gift_page.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/l10n/s.h"
#include "core/report/report_segment_bar.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/hud.h"
#include "core/ui/list/paged_list_view.h"
#include "core/ui/nav_scaffold.h"
#include "core/ui/page_layout.h"
#include "core/utils/detached_task.h"
#include "features/goods/goods_list_parts.h"
#include "features/marketing/add_add_gift_page.h"
#include "features/marketing/edit_add_gift_page.h"
#include "features/marketing/marketing_requests.h"
#include "features/marketing/widgets/mb_gift_rows.h"

#include <QPointer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using PageLayout::Gap;

AddGiftPage::AddGiftPage(QWidget* parent) : AppPage(parent), PageLifecycle(this)
{
    setObjectName(u"AddGiftPage"_s);
    QPointer<AddGiftPage> self = this;
    // The list must exist before setupContent(), whose builders and bindings take list_. The
    // loader holds a QPointer because a load can be asked for while the page is going away; it
    // then falls back to segment 0.
    list_ = new PagedListController<AddGiftModel>(
        [self](int page) { return MarketingRequests::addGiftList(page, self ? self->segment_ : 0); },
        [](std::exception_ptr error) { Hud::message(PagedListNotifier::errorText(error)); });
    list_->setParent(this);
    setupContent();
}

AddGiftPage::~AddGiftPage()
{
    // The order matters. Child widgets are otherwise deleted in the QWidget destructor, by which
    // time controller_ is already destroyed, so layout_ has to be deleted by hand here.
    controller_.detach(layout_);
    list_->dispose();
    // The layout forgets the controller on its way out: it goes while the controller still stands.
    delete layout_;
}

void AddGiftPage::setupContent()
{
    QPointer<AddGiftPage> self = this;
    ListDetailLayout::Options o;
    o.paneMode = true;
    o.controller = &controller_;
    // A reload brings new copies of the rules, so identity rests on BILLID, the same key cell()
    // uses to mark the selected row.
    o.itemIdentity = [](const QVariant& item) { return QVariant(item.value<AddGiftModel>().BILLID()); };
    o.detailPageBuilder = [](const QVariant& item) -> AppPage* {
        return new EditAddGiftPage(item.value<AddGiftModel>());
    };
    o.onDetailClosed = [self](const PageResultValue&) {
        if (self)
            self->onDetailResult();
    };
    o.listBuilder = [this](ListDetailLayout*) -> QWidget* {
        auto* view = new PagedListView(list_, [this](int index) { return cell(index); });
        view->setObjectName(u"addGift.list"_s);
        bindPagedListRefresh(this, list_);
        auto* segments = new MbGiftSegments(segment_, [this](int i) { changeSegment(i); });
        segments->setObjectName(u"addGift.segments"_s);
        auto* body = new QWidget;
        auto* column = new QVBoxLayout(body);
        column->setContentsMargins(PageLayout::inset(Gap::none, Gap::item, Gap::none, Gap::none, body));
        column->setSpacing(PageLayout::spacingOf(Gap::item, body));
        column->addWidget(segments);
        column->addWidget(view, 1);
        auto* add = NavAction::add([this] { launchDetached([this] { return openAdd(); }); });
        add->setObjectName(u"addGift.add"_s);
        NavScaffoldOptions s;
        s.title = L10n::text(u"充值好礼"_s, u"充值好禮"_s, u"Recharge gifts"_s);
        s.body = new PageBody(body, 960);
        s.actions = {add};
        return new NavScaffold(s);
    };
    layout_ = new ListDetailLayout(o, this);
    bindListDetailItems(layout_, list_);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(layout_);
}

QWidget* AddGiftPage::cell(int index)
{
    const AddGiftModel rule = list_->items.at(index);
    // The null check covers a cell built while the ListDetailLayout constructor is still running,
    // before layout_ is assigned.
    const QVariant chosen = layout_ ? layout_->selectedItem() : QVariant();
    const bool selected = chosen.isValid() && chosen.value<AddGiftModel>().BILLID() == rule.BILLID();
    const QString period = mbActivityDateText(rule.BEGINDATE(), rule.ENDDATE(), [](const QString& b, const QString& e) {
        return L10n::current().p5MarketingBActivityDateRange(b, e);
    });
    QPointer<AddGiftPage> self = this;
    // The tap handler keeps its own copy of the rule, so it does not depend on the index, which
    // may mean another rule after a reload.
    auto* row = new MbGiftRuleCard(rule.NAME(), rule.REMARK(), period, selected, false, [self, rule] {
        if (!self)
            return;
        // Noted before the selection opens the editor, because onDetailResult() does nothing
        // without it.
        self->detailTick_ = self->appearTick_;
        self->layout_->select(QVariant::fromValue(rule));
    });
    row->setObjectName(u"addGift.row."_s + rule.BILLID());
    return row;
}

void AddGiftPage::viewWillAppear()
{
    // Counted before reloading, so an editor or add page opened earlier sees a newer tick when it
    // closes and skips its own reload.
    ++appearTick_;
    reload();
}

void AddGiftPage::reload()
{
    list_->reload();
}

void AddGiftPage::changeSegment(int index)
{
    // Set first, because the loader reads segment_ when the reload asks for a page.
    segment_ = index;
    reload();
}

void AddGiftPage::onDetailResult()
{
    // While the add page is open its own closing step takes care of the reload. Without a noted
    // tick there was no tap to answer.
    if (addOpen_ || !detailTick_)
        return;
    // A list that appeared again meanwhile has reloaded already.
    if (*detailTick_ == appearTick_)
        reload();
    // Cleared so that one tap leads to one reload at most. For example, a rule tapped at tick 3
    // and closed at tick 3 reloads; closed at tick 4, it does not.
    detailTick_.reset();
}

QCoro::Task<void> AddGiftPage::openAdd()
{
    // A second press while the add page is open is dropped; addOpen_ is cleared again on both ways
    // out below.
    if (addOpen_)
        co_return;
    addOpen_ = true;
    const int tick = appearTick_;
    QPointer<AddGiftPage> self = this;
    auto* page = new AddAddGiftPage;
    QPointer<AddAddGiftPage> added = page;
    const std::function<QCoro::Task<PageResultValue>()> asDialog = [self, added]() -> QCoro::Task<PageResultValue> {
        // The page may have been deleted before this is called, in which case there is nothing to
        // push and an empty result is returned.
        if (!added)
            co_return PageResultValue();
        co_return co_await AppNavigator::pushAdaptive(added, PresentKind::dialog, true, self);
    };
    const auto closed = [self, tick] {
        if (!self)
            return;
        self->addOpen_ = false;
        if (self->appearTick_ == tick)
            self->reload();
    };
    try {
        QCoro::Task<PageResultValue> shown = controller_.openInRightPane(page, asDialog);
        co_await std::move(shown);
    } catch (...) {
        // Run before the exception goes on; otherwise addOpen_ would stay true, blocking the add
        // action and the reload after an editor closes.
        closed();
        throw;
    }
    closed();
}
