/*
 * Shows the coupon records of a chosen month, as cards or as a table over one shared list
 * controller. month_ drives the data: the controller's fetch callback turns it into the request's
 * month, and pickMonth() changes it, updates the filter row and loads again. Both views are built
 * once in setupContent() and stay in a stack, where followWidth() picks the one that suits the
 * window. Each appearance of the page checks the width and reloads the records.
 */
#include "features/marketing/coupon_use_info_page.h"

#include "core/l10n/l10n.h"
#include "core/model/j.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/adaptive/window_class.h"
#include "core/ui/dialogs/date_pickers.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/form/form_rows.h"
#include "core/ui/list/paged_list_view.h"
#include "core/ui/list/paged_table.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/utils/detached_task.h"
#include "core/utils/fmt.h"
#include "features/marketing/marketing_requests.h"
#include "features/marketing/widgets/marketing_a_logic.h"
#include "shared/widgets/coupon_cards.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPointer>
#include <QStackedWidget>
#include <QTableWidget>

using namespace Qt::StringLiterals;
using PageLayout::Gap;

namespace {

QString noDetails()
{
    return L10n::text(u"暂无明细"_s, u"暫無明細"_s, u"No report details"_s);
}

// The table's amount and member columns, drawn as a coupon face and a member line.
constexpr int kAmountColumn = 3;
// Both indexes count from 0 in the column list of setupContent() and have to move with it: 3 is
// Amount, after Row, Operator and Coupon, and 6 is Member.
constexpr int kMemberColumn = 6;
constexpr int kFaceWidth = 96;
constexpr int kFaceHeight = 64;
constexpr int kFaceInset = 4;

} // namespace

CouponUseInfoPage::CouponUseInfoPage(QWidget* parent) : AppPage(parent), PageLifecycle(this)
{
    setObjectName(u"CouponUseInfoPage"_s);
    // A clock that has been set replaces the current time. month_ and list_ must both be ready
    // before setupContent(), which shows the month in the filter row and builds the table and the
    // cards over the list.
    month_ = clock ? clock() : QDateTime::currentDateTime();
    QPointer<CouponUseInfoPage> self = this;
    list_ = new PagedListController<CouponUseModel>(
        [self](int page) -> QCoro::Task<PageResult<CouponUseModel>> {
            // The month is worked out at each fetch, not when the controller is made, so a choice
            // made in pickMonth() applies from the next load. If the page is gone, the month is an
            // empty string.
            const QString month = self ? MarketingA::monthStr(self->month_) : QString();
            co_return co_await MarketingRequests::couponUse(page, month);
        },
        [](std::exception_ptr error) { Hud::message(PagedListNotifier::errorText(error)); });
    list_->setParent(this);
    setupContent();
}

CouponUseInfoPage::~CouponUseInfoPage()
{
    // The controller is a child of the page, so QObject deletes it only after this body has run;
    // it is still alive to be disposed here.
    list_->dispose();
}

void CouponUseInfoPage::setupContent()
{
    QPointer<CouponUseInfoPage> self = this;
    // One handler serves the filter row, the table's cells and the cards: a tap on any of them
    // opens the month picker. The pointer is tested again inside the detached task before the page
    // is used.
    const auto pick = [self] {
        if (self)
            launchDetached([self]() -> QCoro::Task<void> {
                if (self)
                    co_await self->pickMonth();
            });
    };
    monthRow_ = new FormSelectRow(L10n::text(u"使用月份"_s, u"使用月份"_s, u"Usage month"_s),
                                  MarketingA::monthStr(month_), {.onTap = pick, .arrow = true});
    monthRow_->setObjectName(u"couponUse.monthFilter"_s);

    const QList<PagedTableColumn> columns = {{L10n::text(u"行号"_s, u"行號"_s, u"Row"_s), 64},
                                             {L10n::text(u"操作员"_s, u"操作員"_s, u"Operator"_s)},
                                             {L10n::text(u"优惠券"_s, u"優惠券"_s, u"Coupon"_s)},
                                             {L10n::text(u"金额"_s, u"金額"_s, u"Amount"_s)},
                                             {L10n::text(u"领取时间"_s, u"領取時間"_s, u"Received at"_s)},
                                             {L10n::text(u"使用时间"_s, u"使用時間"_s, u"Used at"_s)},
                                             {L10n::text(u"会员"_s, u"會員"_s, u"Member"_s)},
                                             {L10n::text(u"说明"_s, u"說明"_s, u"Note"_s)}};
    auto* table = PagedDataTable::of<CouponUseModel>(
        list_, columns,
        [](const CouponUseModel& r, int) {
            const QString kind = r.ISLITMITVIP() ? L10n::text(u"定向"_s, u"定向"_s, u"Targeted"_s)
                                                 : L10n::text(u"自领"_s, u"自領"_s, u"Self-claim"_s);
            const QString money =
                couponMoneyText(r.raw(u"MONEY"_s)) + u" / "_s + couponMoneyText(r.raw(u"LIMITMONEY"_s));
            // These strings fill the columns by position, so their order and number have to match
            // the eight entries of the column list.
            return QStringList{Fmt::zi(r.raw(u"RN"_s)),
                               r.USERNAME(),
                               L10n::text(u"优惠券 "_s, u"優惠券 "_s, u"Coupon "_s) + r.COUPONCODE() + u" · "_s + kind,
                               money,
                               L10n::text(u"领取时间 "_s, u"領取時間 "_s, u"Received "_s) + r.RECEIVETIME(),
                               L10n::text(u"使用时间 "_s, u"使用時間 "_s, u"Used "_s) + r.USETIME(),
                               r.VIPNAME() + u' ' + r.VIPCODE(),
                               r.SM()};
        },
        new EmptyView(noDetails()));
    table->setObjectName(u"couponUse.table"_s);
    QPointer<CouponUseInfoPage> page = this;
    table->setCellWidgets([page](int index, int column) -> QWidget* {
        // An index past the end of the items gets no widget, since at() requires a valid one; the
        // list may have become shorter since the row was made.
        if (!page || index >= page->list_->items.size())
            return nullptr;
        const CouponUseModel& r = page->list_->items.at(index);
        if (column == kAmountColumn) {
            auto* cell = new QWidget;
            auto* box = new QHBoxLayout(cell);
            box->setContentsMargins(0, kFaceInset, 0, kFaceInset);
            box->addWidget(new CouponFace(r.raw(u"MONEY"_s), r.raw(u"LIMITMONEY"_s), kFaceWidth, kFaceHeight));
            box->addStretch(1);
            cell->setObjectName(u"couponUse.face."_s + QString::number(index));
            return cell;
        }
        if (column == kMemberColumn) {
            // A record without the MOBILENO field passes nullopt, which keeps a missing number
            // distinct from one that is present but empty.
            const std::optional<QString> mobile =
                r.has(u"MOBILENO"_s) ? std::optional<QString>(r.MOBILENO()) : std::nullopt;
            return new CouponVipLine(r.IMAGEURL(), r.VIPNAME(), r.VIPCODE(), mobile, true);
        }
        return nullptr;
    });
    // Rows at least as tall as a face with its inset.
    table->table()->verticalHeader()->setMinimumSectionSize(kFaceHeight + 2 * kFaceInset);
    // Minimum and default are both 64 + 2 * 4 = 72, so a row also starts at the height its face
    // needs.
    table->table()->verticalHeader()->setDefaultSectionSize(kFaceHeight + 2 * kFaceInset);
    connect(table->table(), &QTableWidget::cellClicked, this, [pick](int, int) { pick(); });

    auto* empty = new EmptyView(noDetails());
    auto* cards = new PagedListView(
        list_,
        [this, pick](int index) -> QWidget* {
            auto* card = new CouponUseCard(list_->items.at(index), pick);
            card->setObjectName(u"couponUse.row."_s + QString::number(index));
            return card;
        },
        empty);
    empty->hide();
    empty->setParent(cards);
    cards->setObjectName(u"couponUse.cards"_s);
    bindPagedListRefresh(this, list_);

    stack_ = new QStackedWidget;
    // The order sets the stack's indexes, on which followWidth() relies: cards are 0 and the table
    // is 1.
    stack_->addWidget(cards);
    stack_->addWidget(table);

    NavScaffoldOptions o;
    o.title = L10n::text(u"优惠卡券使用情况"_s, u"優惠卡券使用情況"_s, u"Coupon use report"_s);
    o.body = PageLayout::column({new FormSection({monthRow_}), PageLayout::part(stack_, 1)}, Gap::snug);
    NavScaffold::mount(this, o);
    followWidth();
}

void CouponUseInfoPage::followWidth()
{
    stack_->setCurrentIndex(WindowClass::of(this).isWide() ? 1 : 0);
}

void CouponUseInfoPage::resizeEvent(QResizeEvent* event)
{
    AppPage::resizeEvent(event);
    followWidth();
}

void CouponUseInfoPage::viewWillAppear()
{
    // The window may have changed width while the page was out of sight, so the view is chosen
    // again before the records are fetched.
    followWidth();
    reload();
}

void CouponUseInfoPage::reload()
{
    list_->reload();
}

QCoro::Task<void> CouponUseInfoPage::pickMonth()
{
    // The page can be closed while the date sheet is open, so after the wait it is reached only
    // through self. A cancelled sheet returns no date and leaves month, row and list as they were.
    QPointer<CouponUseInfoPage> self = this;
    QCoro::Task<std::optional<QDateTime>> asking = showDateSheet(this, month_);
    const std::optional<QDateTime> picked = co_await std::move(asking);
    if (!self || !picked)
        co_return;
    // month_ keeps the whole date, which is also where the next sheet starts, and monthStr()
    // reduces it for display and request. It is set before loadData(), whose fetch reads it.
    self->month_ = *picked;
    self->monthRow_->setValue(MarketingA::monthStr(*picked));
    co_await self->list_->loadData();
}
