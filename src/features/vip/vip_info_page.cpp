/*
 * Shows the member list with search, quick filters and a running total, and opens the chosen
 * member in a detail pane or page. Each appearance refreshes through the mixin; the list asks
 * fetch for pages, fetch stores the total of the newest reload, and the list's change signal makes
 * updateTotal write it to the footer and, in the modern look, to the summary card. The list and
 * the mixin share the filter state, and both are disposed before the widgets go.
 */
#include "features/vip/vip_info_page.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/model/j.h"
#include "core/session/permission_codes.h"
#include "core/session/purview.h"
#include "core/ui/a11y/announcer.h"
#include "core/ui/adaptive/list_detail_layout.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/list/list_detail_binding.h"
#include "core/ui/list/paged_list_view.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/theme_manager.h"
#include "core/ui/theme/ui_glyphs.h"
#include "core/utils/detached_task.h"
#include "core/utils/fmt.h"
#include "core/utils/no_figure.h"
#include "features/vip/add_vip_page.h"
#include "features/vip/vip_info_detail_page.h"
#include "features/vip/vip_list_cell.h"
#include "features/vip/vip_list_page_mixin.h"
#include "features/vip/vip_list_view.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

using namespace Qt::StringLiterals;
using PageLayout::Gap;
using PageLayout::Inset;

namespace {

// The modern look's total: a people icon, the caption and the number in large type.
class SummaryCard : public QFrame
{
public:
    // Hands its number label back through the reference, so the page can write the total without
    // knowing the card. Until then the label shows the dash for no figure.
    explicit SummaryCard(QLabel*& number)
    {
        setObjectName(u"vip-member-summary"_s);
        const AppTheme& t = AppTheme::of(this);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(PageLayout::marginsOf(Inset::card));
        row->setSpacing(PageLayout::spacingOf(Gap::card));
        icon_ = new QLabel(this);
        icon_->setFixedSize(40, 40);
        icon_->setAlignment(Qt::AlignCenter);
        row->addWidget(icon_);
        caption_ = new QLabel(L10n::text(u"会员总数"_s, u"會員總數"_s, u"Total members"_s), this);
        row->addWidget(caption_, 1);
        number_ = new QLabel(kNoFigure, this);
        number_->setObjectName(u"vip-member-summary-total"_s);
        row->addWidget(number_);
        number = number_;
        applyTheme(t);
    }

protected:
    // The pixmap and text colours are fixed when applied, so a theme change has to apply them
    // again. The event still goes on to QFrame for its normal handling.
    bool event(QEvent* e) override
    {
        if (isThemeChange(e))
            applyTheme(AppTheme::of(this));
        return QFrame::event(e);
    }
    void paintEvent(QPaintEvent*) override
    {
        const AppTheme& t = AppTheme::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        // The rounded panel is smaller than the widget: on a 300 by 80 card it is 275 wide and 71
        // high, which leaves a clear border around it.
        path.addRoundedRect(QRectF(rect()).adjusted(12.5, 4.5, -12.5, -4.5), 12, 12);
        p.fillPath(path, t.scheme.primaryContainer);
    }

private:
    void applyTheme(const AppTheme& t)
    {
        // These widget margins add to the layout's own, which keeps the content inside the painted
        // panel and not just inside the widget.
        setContentsMargins(PageLayout::inset(Gap::card, Gap::tight));
        icon_->setPixmap(UiGlyphs::pixmap(Glyph::account, t.scheme.onPrimaryContainer, 28, devicePixelRatioF()));
        UiText::apply(caption_, t, t.textTheme.titleSmall, t.scheme.onPrimaryContainer);
        UiText::apply(number_, t, t.textTheme.headlineMedium, t.scheme.onPrimaryContainer);
    }
    QLabel* icon_ = nullptr;
    QLabel* caption_ = nullptr;
    QLabel* number_ = nullptr;
};

} // namespace

// In Chinese the counter word depends on the page last loaded: a total of 12 ends in 位 after the
// first page and in 个 after a later one. English ignores the page and uses the singular for 1
// only, so 0 gives "0 members".
QString VipInfoPage::totalText(const Json& total, bool laterPage)
{
    // A count no figure stands for ("Infinity", NaN, its 64-bit limit) shows the dash, not 0.
    const QString n = Fmt::zi(total);
    const QString zh = laterPage ? u"个"_s : u"位"_s;
    const QString zhHant = laterPage ? u"個"_s : u"位"_s;
    return L10n::text(u"会员总数"_s + n + zh, u"會員總數"_s + n + zhHant,
                      n + (J::integer(total) == 1 ? u" member"_s : u" members"_s));
}

VipInfoPage::VipInfoPage(QWidget* parent) : AppPage(parent), PageLifecycle(this)
{
    setObjectName(u"VipInfoPage"_s);
    list_ = new PagedListController<VipInfoModel>(
        [this](int page) { return fetch(page); },
        [](std::exception_ptr error) { Hud::message(PagedListNotifier::errorText(error)); });
    list_->setParent(this);
    mixin_ = new VipListPageMixin(this, list_);
    mixin_->setParent(this);
    setupContent();
}

VipInfoPage::~VipInfoPage()
{
    // Both are children of the page and would be deleted later by the QObject base; disposing them
    // here stops them while the page's members are still valid.
    list_->dispose();
    mixin_->dispose();
}

void VipInfoPage::setupContent()
{
    ListDetailLayout::Options o;
    o.paneMode = true;
    o.listBuilder = [this](ListDetailLayout*) { return buildList(); };
    o.detailPageBuilder = [](const QVariant& item) { return new VipInfoDetailPage(item.value<VipInfoModel>()); };
    // Only the ID counts as identity, so a reloaded row with a new balance is still the same
    // member to the layout.
    o.itemIdentity = [](const QVariant& item) { return QVariant(item.value<VipInfoModel>().ID()); };
    // Back from an adjustment opened in the detail: balances and points may have changed.
    o.onDetailSubpageReturn = [this] { mixin_->refresh(); };
    auto* layout = new ListDetailLayout(o, this);
    layout->setObjectName(u"vip-info-layout"_s);
    layout_ = layout;
    // The rows carry the selection mark: a moved selection builds them again.
    bindListDetailItems(layout, list_, {}, [this] {
        if (view_)
            view_->rebuildAll();
    });
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(layout);
    // fetch stores the total before it returns its page, so a change raised once that page is
    // taken in draws the new figure.
    connect(list_, &PagedListNotifier::changed, this, [this] { updateTotal(); });
}

QWidget* VipInfoPage::buildHeader()
{
    const bool classic = isClassicUi(AppTheme::of(this));
    auto* header = new QWidget;
    header->setObjectName(u"vip-info-header"_s);
    auto* column = new QVBoxLayout(header);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QWidget* search = mixin_->buildSearchTitle(true, true);
    auto* searchRow = new QWidget;
    auto* line = new QHBoxLayout(searchRow);
    line->setContentsMargins(PageLayout::inset(Gap::section, Gap::item, Gap::section, Gap::tight));
    line->addWidget(search);
    column->addWidget(searchRow);
    column->addWidget(mixin_->buildQuickBar(true, false));
    if (classic) {
        auto* divider = new QFrame;
        divider->setProperty("tessaroDivider", true);
        divider->setFixedHeight(1);
        column->addWidget(divider);
    } else {
        // Filled by the SummaryCard constructor through its reference parameter. The classic look
        // builds no card, which is why updateTotal tests summary_ before writing.
        QLabel* number = nullptr;
        column->addWidget(new SummaryCard(number));
        summary_ = number;
    }
    return header;
}

QWidget* VipInfoPage::buildList()
{
    QWidget* empty = mixin_->buildEmpty([this] { addMember(); });
    auto* view = new VipListView(
        list_, [this](int index) { return row(index); }, empty);
    view->setObjectName(u"vip-info-list"_s);
    view_ = view;
    bindPagedListRefresh(this, list_);
    // The search and the total head the list itself, so the detail beside it never covers them.
    auto* column = new QWidget;
    auto* box = new QVBoxLayout(column);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    box->addWidget(buildHeader());
    box->addWidget(view, 1);

    // Starts from the stored answer, so a list built again shows the last known total before
    // another page arrives.
    auto* footer = new QLabel(totalText(totalAnswer_, laterPage_));
    footer->setObjectName(u"vip-info-total"_s);
    footer->setAlignment(Qt::AlignCenter);
    footer->setFixedHeight(48);
    const AppTheme& t = AppTheme::of(this);
    UiText::apply(footer, t, t.textTheme.titleSmall, t.scheme.onSurface);
    footer_ = footer;

    // The bar belongs to the list's strip: on wide windows the detail stands beside it, not over it.
    NavScaffoldOptions s;
    s.title = L10n::text(u"会员管理"_s, u"會員管理"_s, u"Member management"_s);
    if (!isClassicUi(t))
        s.subtitle = L10n::text(u"会员沉淀 · 精细运营 · 提升复购"_s, u"會員沉澱 · 精細營運 · 提升回購"_s,
                                u"Build relationships · Grow repeat visits"_s);
    auto* add = new NavAction(
        {.label = L10n::text(u"添加会员"_s, u"新增會員"_s, u"Add member"_s), .onPressed = [this] { addMember(); }});
    add->setObjectName(u"vip-info-add"_s);
    s.actions = {add};
    s.body = column;
    s.bottomBar = footer;
    return new NavScaffold(s);
}

VipListCell* VipInfoPage::row(int index)
{
    // A copy, so the cell and its options are built from one record; the index must be that of a
    // loaded row.
    const VipInfoModel member = list_->items.at(index);
    VipListCellOptions o;
    o.quickIndex = mixin_->filter().quickIndex;
    o.brand = !isClassicUi(AppTheme::of(this));
    // The options need the row's place in the list-detail layout before the cell is constructed
    // from them.
    vipRowInListDetail(o, this, layout_, member);
    auto* cell = new VipListCell(member, o);
    cell->setObjectName(u"vip-list-row-"_s + member.ID());
    return cell;
}

QCoro::Task<PageResult<VipInfoModel>> VipInfoPage::fetch(int page)
{
    // The page can be destroyed while either await is pending, so members are read afterwards only
    // once this pointer has been checked.
    QPointer<VipInfoPage> self = this;
    // A first page opens a new generation and later pages join the current one. If page 2 started
    // in generation 5 and a reload moves reloads_ to 6 before it answers, 5 no longer matches and
    // its total is dropped.
    const int reload = page == 1 ? ++reloads_ : reloads_;
    QCoro::Task<JsonMap> call = mixin_->requestPage(page);
    const JsonMap answer = co_await std::move(call);
    QCoro::Task<PageResult<VipInfoModel>> reading = PageResult<VipInfoModel>::read(Json(answer));
    PageResult<VipInfoModel> result = co_await std::move(reading);
    // A reload started after this request makes its total stale as well as its rows.
    if (!self || reload != reloads_)
        co_return result;
    totalAnswer_ = answer.value(u"VipCount"_s);
    laterPage_ = page > 1;
    co_return result;
}

void VipInfoPage::updateTotal()
{
    const QString text = totalText(totalAnswer_, laterPage_);
    // The list signals more changes than the total has, so the footer is rewritten and announced
    // only when its text differs. In English a second page with the same count stays silent.
    if (footer_ && footer_->text() != text) {
        footer_->setText(text);
        Announcer::announce(footer_, text);
    }
    if (summary_)
        summary_->setText(totalAnswer_.isNull() ? kNoFigure : Fmt::zi(totalAnswer_));
}

// Reached from both the bar's action and the empty list's button, so the permission check sits
// here and covers the two.
void VipInfoPage::addMember()
{
    if (!Purview::guard(PermissionCodes::kAddMember))
        return;
    // From the page's own context: inside the detail pane when the page sits in one.
    AppNavigator::pushFrom(new AddVipPage, this);
}

void VipInfoPage::viewWillAppear()
{
    // Goes through the mixin, as the return from a detail's subpage does, and runs on each
    // appearance, so changes made on a page above show on return.
    mixin_->refresh();
}
