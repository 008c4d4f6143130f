/*
 * Shows the registration gift rules of one period segment beside an editor for the selected rule,
 * and opens the page that adds one. The list controller fetches through regGiftList with the
 * current segment, while the layout handles selection and builds the editor. Rows reload on each
 * appearance, on a segment change and after an editor or add page closes. appearTick_ ties these
 * together: a close reloads only if the page has not appeared again since the opening, as that
 * appearance has already reloaded.
 */
#include "features/marketing/reg_gift_page.h"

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
#include "features/marketing/add_reg_gift_page.h"
#include "features/marketing/edit_reg_gift_page.h"
#include "features/marketing/marketing_requests.h"
#include "features/marketing/widgets/mb_gift_rows.h"

#include <QPointer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using PageLayout::Gap;

RegGiftPage::RegGiftPage(QWidget* parent) : AppPage(parent), PageLifecycle(this)
{
    setObjectName(u"RegGiftPage"_s);
    QPointer<RegGiftPage> self = this;
    // The segment is read at each fetch, not captured, so changeSegment only has to set it and
    // reload. The list must exist before setupContent, which hands it to the layout.
    list_ = new PagedListController<RegGiftModel>(
        [self](int page) { return MarketingRequests::regGiftList(page, self ? self->segment_ : 0); },
        [](std::exception_ptr error) { Hud::message(PagedListNotifier::errorText(error)); });
    list_->setParent(this);
    setupContent();
}

RegGiftPage::~RegGiftPage()
{
    // The order matters: members are destroyed before the QWidget base deletes its children, so a
    // layout left to Qt would outlive controller_, which it still refers to.
    controller_.detach(layout_);
    list_->dispose();
    // The layout forgets the controller on its way out: it goes while the controller still stands.
    delete layout_;
}

void RegGiftPage::setupContent()
{
    QPointer<RegGiftPage> self = this;
    ListDetailLayout::Options o;
    o.paneMode = true;
    o.controller = &controller_;
    // Each load creates new model objects, so rows are matched by bill identifier, as cell does
    // for the selection.
    o.itemIdentity = [](const QVariant& item) { return QVariant(item.value<RegGiftModel>().BILLID()); };
    o.detailPageBuilder = [](const QVariant& item) -> AppPage* {
        return new EditRegGiftPage(item.value<RegGiftModel>());
    };
    o.onDetailClosed = [self](const PageResultValue&) {
        if (self)
            self->onDetailResult();
    };
    o.listBuilder = [this](ListDetailLayout*) -> QWidget* {
        auto* view = new PagedListView(
            list_, [this](int index) { return cell(index); }, new EmptyView);
        view->setObjectName(u"regGift.list"_s);
        bindPagedListRefresh(this, list_);
        auto* segments = new MbGiftSegments(segment_, [this](int i) { changeSegment(i); });
        segments->setObjectName(u"regGift.segments"_s);
        auto* body = new QWidget;
        auto* column = new QVBoxLayout(body);
        column->setContentsMargins(PageLayout::inset(Gap::card, Gap::item, Gap::card, Gap::none, body));
        column->setSpacing(PageLayout::spacingOf(Gap::item, body));
        column->addWidget(segments);
        column->addWidget(view, 1);
        auto* add = NavAction::add([this] { launchDetached([this] { return openAdd(); }); });
        add->setObjectName(u"regGift.add"_s);
        NavScaffoldOptions s;
        s.title = L10n::text(u"注册好礼"_s, u"註冊好禮"_s, u"Registration gifts"_s);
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

QWidget* RegGiftPage::cell(int index)
{
    const RegGiftModel rule = list_->items.at(index);
    // A row may be built before layout_ is assigned; nothing counts as selected then.
    const QVariant chosen = layout_ ? layout_->selectedItem() : QVariant();
    const bool selected = chosen.isValid() && chosen.value<RegGiftModel>().BILLID() == rule.BILLID();
    const QString period = mbActivityDateText(rule.BEGINDATE(), rule.ENDDATE(), [](const QString& b, const QString& e) {
        return L10n::current().p5MarketingBActivityDateRange(b, e);
    });
    QPointer<RegGiftPage> self = this;
    auto* row = new MbGiftRuleCard(rule.NAME(), rule.REMARK(), period, selected, true, [self, rule] {
        if (!self)
            return;
        // Noted before select, so a close reported from within that call already finds the tick.
        self->detailTick_ = self->appearTick_;
        self->layout_->select(QVariant::fromValue(rule));
    });
    row->setObjectName(u"regGift.row."_s + rule.BILLID());
    return row;
}

void RegGiftPage::viewWillAppear()
{
    // Makes ticks noted earlier stale: an editor opened at tick 3 and closed at tick 4 causes no
    // second reload.
    ++appearTick_;
    reload();
}

void RegGiftPage::reload()
{
    list_->reload();
}

void RegGiftPage::changeSegment(int index)
{
    // Set before the reload, whose fetch reads it.
    segment_ = index;
    reload();
}

void RegGiftPage::refreshAddReturnIfNeeded(int tick)
{
    // The end of an add can be reported both by onDetailResult and by openAdd. The first report at
    // an unchanged tick reloads and sets the flag; the second stops here.
    if (tick != appearTick_ || addReturnRefreshed_)
        return;
    addReturnRefreshed_ = true;
    reload();
}

void RegGiftPage::onDetailResult()
{
    // A pending add takes precedence and leaves detailTick_ alone; openAdd clears the pending
    // state itself.
    if (pendingAddSerial_ && pendingAddTick_) {
        refreshAddReturnIfNeeded(*pendingAddTick_);
        return;
    }
    if (!detailTick_)
        return;
    if (*detailTick_ == appearTick_)
        reload();
    // Used up by this close, so another one without a new selection does not reload.
    detailTick_.reset();
}

QCoro::Task<void> RegGiftPage::openAdd()
{
    // The serial tells overlapping adds apart: if add 2 starts before add 1 ends, the end of add 1
    // finds 2 pending and leaves its state untouched.
    const int serial = ++addSerial_;
    pendingAddSerial_ = serial;
    pendingAddTick_ = appearTick_;
    addReturnRefreshed_ = false;
    QPointer<RegGiftPage> self = this;
    auto* page = new AddRegGiftPage;
    QPointer<AddRegGiftPage> added = page;
    // Both pointers are guarded because either page may be gone by the time this runs; without the
    // add page it returns an empty result.
    const std::function<QCoro::Task<PageResultValue>()> asDialog = [self, added]() -> QCoro::Task<PageResultValue> {
        if (!added)
            co_return PageResultValue();
        co_return co_await AppNavigator::pushAdaptive(added, PresentKind::dialog, true, self);
    };
    const auto closed = [self, serial] {
        if (!self || self->pendingAddSerial_ != serial)
            return;
        if (self->pendingAddTick_)
            self->refreshAddReturnIfNeeded(*self->pendingAddTick_);
        self->pendingAddSerial_.reset();
        self->pendingAddTick_.reset();
        self->addReturnRefreshed_ = false;
    };
    try {
        QCoro::Task<PageResultValue> shown = controller_.openInRightPane(page, asDialog);
        co_await std::move(shown);
    } catch (...) {
        // The pending state must be cleared on failure too, or later editor closes would keep
        // taking the add branch in onDetailResult. The exception then goes on to the caller.
        closed();
        throw;
    }
    closed();
}
