#include "features/marketing/coupon_page.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/report/report_segment_bar.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/bottom_button_bar.h"
#include "core/ui/hud.h"
#include "core/ui/list/paged_grid_rows.h"
#include "core/ui/list/paged_list_view.h"
#include "core/ui/nav_scaffold.h"
#include "core/ui/page_layout.h"
#include "core/ui/window_class.h"
#include "core/utils/detached_task.h"
#include "features/goods/goods_list_parts.h"
#include "features/marketing/add_coupon_page.h"
#include "features/marketing/coupon_info_page.h"
#include "features/marketing/coupon_use_info_page.h"
#include "features/marketing/marketing_requests.h"
#include "shared/widgets/coupon_cards.h"

#include <QEvent>
#include <QPointer>
#include <QScreen>
#include <QShortcut>
#include <QVBoxLayout>
#include <algorithm>

using namespace Qt::StringLiterals;
using PageLayout::Gap;

CouponPage::CouponPage(QWidget* parent) : AppPage(parent), PageLifecycle(this)
{
    setObjectName(u"CouponPage"_s);
    QPointer<CouponPage> self = this;
    list_ = new PagedListController<CouponModel>(
        [self](int page) { return MarketingRequests::couponList(page, self ? self->tab_ : 0); },
        [](std::exception_ptr error) { Hud::message(PagedListNotifier::errorText(error)); });
    list_->setParent(this);
    rows_ = new PagedGridRows(list_, this);
    setupContent();
}

CouponPage::~CouponPage()
{
    list_->dispose();
    // The layout forgets the controller on its way out: it goes while the controller still stands.
    delete layout_;
}

int CouponPage::columnsFor(bool wide, double listWidth)
{
    if (!wide)
        return 1;
    return std::clamp(int(listWidth / 320), 1, 12);
}

void CouponPage::setupContent()
{
    ListDetailLayout::Options o;
    o.paneMode = true;
    o.controller = &controller_;
    o.itemIdentity = [](const QVariant& item) { return QVariant(item.value<CouponModel>().BILLID()); };
    o.detailPageBuilder = [](const QVariant& item) -> AppPage* {
        return new CouponInfoPage(item.value<CouponModel>());
    };
    o.onDetailSubpageReturn = [this] { reload(); };
    o.listBuilder = [this](ListDetailLayout*) -> QWidget* {
        auto* view = new PagedListView(rows_, [this](int row) {
            return rows_->rowWidget(
                row, [this](int index) { return cell(index); }, 0);
        });
        view->setObjectName(u"coupon.list"_s);
        view->installEventFilter(this);
        listView_ = view;
        bindPagedListRefresh(this, list_);

        const QScreen* screen = this->screen();
        const double screenWidth = std::clamp((screen ? screen->size().width() : 512) - 32.0, 0.0, 480.0);
        // Beside a detail the list side is at most 400 wide.
        const double width = std::min(screenWidth, 368.0);
        auto* segments = new ReportSegmentBar({.titles = {L10n::text(u"发行中"_s, u"發行中"_s, u"Active"_s),
                                                          L10n::text(u"已失效"_s, u"已失效"_s, u"Expired"_s)},
                                               .index = tab_,
                                               .onChanged = [this](int i) { changeSegment(i); },
                                               .width = width});
        segments->setObjectName(u"coupon.segments"_s);

        auto* usage = BottomButtonBar::single(
            L10n::text(u"使用情况"_s, u"使用情況"_s, u"Usage"_s),
            [this]() -> QCoro::Task<void> {
                openUsageInfo();
                co_return;
            },
            QColor::fromRgba(BottomButtonBar::kLegacyOrange), true);
        usage->setObjectName(u"coupon.usage"_s);

        auto* add = NavAction::add([this] { openAdd(); });
        add->setObjectName(u"coupon.add"_s);

        auto* header = new QWidget;
        auto* headerColumn = new QVBoxLayout(header);
        headerColumn->setContentsMargins(PageLayout::inset(Gap::none, Gap::item, header));
        headerColumn->addWidget(segments, 0, Qt::AlignHCenter);

        NavScaffoldOptions s;
        s.title = L10n::text(u"优惠卡券"_s, u"優惠卡券"_s, u"Coupons"_s);
        s.header = header;
        s.body = view;
        s.bottomBar = usage;
        s.actions = {add};
        return new NavScaffold(s);
    };
    layout_ = new ListDetailLayout(o, this);
    bindListDetailItems(layout_, list_);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(layout_);

    auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_N), this);
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    connect(shortcut, &QShortcut::activated, this, [this] { openAdd(); });
}

bool CouponPage::eventFilter(QObject* watched, QEvent* event)
{
    // The type first: the list sends events while it is destroyed, when reading the pointer as a
    // list view would be a cast to a type the object no longer has.
    if (event->type() == QEvent::Resize && watched == listView_)
        fitColumns();
    return AppPage::eventFilter(watched, event);
}

void CouponPage::fitColumns()
{
    if (listView_)
        rows_->setColumns(columnsFor(WindowClass::of(this).isWide(), listView_->width()));
}

QWidget* CouponPage::cell(int index)
{
    const CouponModel coupon = list_->items.at(index);
    const QVariant chosen = layout_ ? layout_->selectedItem() : QVariant();
    const bool selected = chosen.isValid() && chosen.value<CouponModel>().BILLID() == coupon.BILLID();
    QPointer<CouponPage> self = this;
    auto* card = CouponCard::coupon(coupon, CouponCard::kDefaultMargin, [self, coupon] {
        if (self)
            self->layout_->select(QVariant::fromValue(coupon));
    });
    card->setObjectName(u"coupon-row-"_s + coupon.BILLID());
    card->setProperty("selected", selected);
    return card;
}

void CouponPage::viewWillAppear()
{
    // While the issue dialog is open its close reloads.
    if (!addOpen_)
        reload();
}

void CouponPage::reload()
{
    list_->reload();
}

void CouponPage::changeSegment(int index)
{
    // The selected segment tapped again asks nothing.
    if (index == tab_)
        return;
    tab_ = index;
    reload();
}

void CouponPage::openAdd()
{
    if (addOpen_)
        return;
    addOpen_ = true;
    QPointer<CouponPage> self = this;
    launchDetached([self]() -> QCoro::Task<void> {
        QCoro::Task<PageResultValue> shown =
            AppNavigator::pushAdaptive(new AddCouponPage, PresentKind::dialog, true, self.data());
        co_await std::move(shown);
        if (!self)
            co_return;
        self->addOpen_ = false;
        // Page 1 again, with what was issued.
        self->reload();
    });
}

void CouponPage::openUsageInfo()
{
    // Beside the list on wide windows, unless a pane already stands over this page.
    if (WindowClass::of(this) >= WindowClass::expanded && !AppNavigator::hostRouteCoveredByPane(this)) {
        AdaptivePaneOptions options;
        options.onDetailSubpageReturn = [self = QPointer<CouponPage>(this)] {
            if (self)
                self->reload();
        };
        AppNavigator::pushAdaptivePane(new CouponUseInfoPage, std::move(options));
        return;
    }
    [[maybe_unused]] auto shown = AppNavigator::push(new CouponUseInfoPage, this);
}
