/*
 * Two list pages built on the same pattern: one shows bookings by state with arrival and cancel
 * actions, the other lets staff pick a member or a walk-in customer and opens the booking form. A
 * search or a scan stores the filter text and then loads the list; the controller calls fetch for
 * a page of rows, and the row builders read the items it holds. Each fetch remembers the load
 * counter, so an answer overtaken by a newer load is thrown away. Callbacks and coroutines hold
 * the page through a QPointer, because it can be closed while they wait.
 */
#include "features/service/book_manager_page.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/net/api_exception.h"
#include "core/platform/scanner.h"
#include "core/ui/a11y/announcer.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/controls/search_bar.h"
#include "core/ui/controls/segmented_control.h"
#include "core/ui/controls/tap_area.h"
#include "core/ui/dialogs/dialogs.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/form/form_rows.h"
#include "core/ui/form/record_write.h"
#include "core/ui/list/paged_list_view.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/shape_painter.h"
#include "core/ui/theme/theme_follower.h"
#include "core/ui/theme/ui_glyphs.h"
#include "core/utils/detached_task.h"
#include "core/utils/error_text.h"
#include "features/service/add_book_page.h"
#include "features/service/service_list_loads.h"
#include "features/service/widgets/service_book_card.h"
#include "features/vip/vip_list_cell.h"

#include <QLabel>
#include <QPainter>
#include <QPointer>

using namespace Qt::StringLiterals;
using namespace PageLayout;
using Status = ServiceRequests::BookingStatus;

namespace {

constexpr double kMaxWidth = 960;
constexpr int kWalkInIcon = 28;

void reportListError(std::exception_ptr error)
{
    reportListFailure(error, ListFailureShown::message);
}

// The margin sits on a wrapper box, so the row keeps its own layout and painted area; context is
// the widget the insets are worked out for.
QWidget* spaced(QWidget* row, QWidget* context)
{
    auto* box = column({row}, Gap::none);
    box->layout()->setContentsMargins(inset(Gap::none, Gap::tight, context));
    return box;
}

// The walk-in entry above the members.
class WalkInCard : public ThemeFollower<TapArea>
{
public:
    explicit WalkInCard(std::function<void()> onTap) : ThemeFollower(std::move(onTap), {.keys = true})
    {
        setObjectName(u"book-customer-walk-in"_s);
        setFocusPolicy(Qt::TabFocus);
        setCursor(Qt::PointingHandCursor);
        icon_ = new QLabel;
        title_ = new QLabel(L10n::text(u"散客预约"_s, u"散客預約"_s, u"Guest appointment"_s));
        line_ = new QLabel(L10n::text(u"非会员预约"_s, u"非會員預約"_s, u"Non-member appointment"_s));
        // One accessible name joins both labels, so the card is read as a single control with its
        // title and its explanation.
        setAccessibleName(title_->text() + u'\n' + line_->text());
        row({icon_, part(column({title_, line_}, Gap::hair), 1), new FormArrow}, Gap::card, Inset::card, this);
        // Must come last: applyTheme styles the icon and the labels, which exist only from here
        // on.
        applyTheme();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppTheme& t = AppTheme::of(this);
        ShapePainter p(this, t.scheme.primary);
        p.setBrush(t.scheme.surfaceContainerLow);
        // Drawn one pixel in on each side, so a stroke centred on the edge is not cut off by the
        // widget: a 300 by 60 card draws a shape of 298 by 58.
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), t.components.cardRadius, t.components.cardRadius);
    }

private:
    void applyTheme()
    {
        const AppTheme& t = AppTheme::of(this);
        // Rendered for the widget's current pixel ratio, so the icon stays sharp on high-density
        // screens.
        icon_->setPixmap(UiGlyphs::pixmap(Glyph::account, t.scheme.primary, kWalkInIcon, devicePixelRatioF()));
        UiText::apply(title_, t, t.textTheme.titleSmall, t.scheme.onSurface);
        UiText::apply(line_, t, t.textTheme.bodySmall, t.scheme.onSurfaceVariant);
        update();
    }
    QLabel* icon_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* line_ = nullptr;
};

} // namespace

// ---- bookings ------------------------------------------------------------------------------------

BookManagerPage::BookManagerPage(QWidget* parent) : AppPage(parent), PageLifecycle(this)
{
    setObjectName(u"BookManagerPage"_s);
    // The scanner is static and shared by every instance; one that was set before the page is
    // built is kept.
    if (!scanner)
        scanner = &Scanner::scanBarCode;
    list_ = new PagedListController<BookManagerModel>([this](int page) { return fetch(page); }, reportListError);
    list_->setParent(this);

    // The labels must stand in the order of the Status values, because the selected index is cast
    // straight to Status: index 1 becomes the state the second label names.
    segments_ = new SegmentedControl({.labels = {L10n::text(u"预约中"_s, u"預約中"_s, u"Pending"_s),
                                                 L10n::text(u"已到店"_s, u"已到店"_s, u"Arrived"_s),
                                                 L10n::text(u"已取消"_s, u"已取消"_s, u"Canceled"_s)},
                                      .selected = 0,
                                      .onSelected = [this](int i) { setStatus(Status(i)); }});
    segments_->setObjectName(u"book-manager-status"_s);
    search_ = new LegacySearchBar(
        {.hint = L10n::text(u"请输入商品编码或名称"_s, u"請輸入商品編碼或名稱"_s, u"Enter product code or name"_s),
         .onSearch =
             [this](const QString& text) {
                 // Stored before the reload, since fetch takes the filter from the member and not
                 // from an argument.
                 filter_ = text;
                 reload();
             },
         .onScan = [this] { launchDetached([this] { return scan(); }); }});
    search_->setObjectName(u"book-manager-search"_s);
    auto* header = new PageBody(column({segments_, search_}, Gap::item, Inset::bar), kMaxWidth, false);
    auto* view = new PagedListView(list_, [this](int index) { return cell(index); });
    view->setObjectName(u"book-manager-list"_s);
    bindPagedListRefresh(this, list_);
    NavScaffoldOptions s;
    s.title = L10n::text(u"预约管理"_s, u"預約管理"_s, u"Appointment management"_s);
    s.header = header;
    s.body = new PageBody(view, kMaxWidth);
    NavScaffold::mount(this, s);
}

BookManagerPage::~BookManagerPage()
{
    // Runs before the QObject base deletes its children, so the controller, a child of this page,
    // still exists here.
    list_->dispose();
}

void BookManagerPage::setStatus(Status status)
{
    if (status == status_)
        return;
    // Set before the control is told: should setSelected call back with the same index, the check
    // above ends that call, and the reload already asks for the new state.
    status_ = status;
    segments_->setSelected(int(status));
    reload();
}

void BookManagerPage::reload()
{
    list_->reload();
}

QCoro::Task<PageResult<BookManagerModel>> BookManagerPage::fetch(int page)
{
    // Taken before the wait, because touching a member afterwards is only allowed once self is
    // known to be alive.
    QPointer<BookManagerPage> self = this;
    const int kept = startListLoad(counter_, page);
    QCoro::Task<PageResult<BookManagerModel>> asking = ServiceRequests::bookings(filter_, page, status_);
    PageResult<BookManagerModel> result = co_await std::move(asking);
    // If this load kept 4 and a newer one has moved the counter to 5, the rows belong to an old
    // filter or state. Throwing keeps them out, where an empty result would look like a real page
    // without bookings.
    if (!self || self->counter_ != kept)
        throw StaleListAnswer{};
    co_return result;
}

QWidget* BookManagerPage::cell(int index)
{
    // A copy, because the action callbacks may run after the list has replaced its items.
    const BookManagerModel booking = list_->items.at(index);
    ServiceBookCard::Options o;
    o.detail = booking.EMPNAME();
    // The state the page is filtered by decides here, not a field of the booking, so arrived and
    // cancelled lists show plain cards.
    if (status_ == Status::pending) {
        ServiceBookActions actions;
        // A booking without its identifier, or one whose change is on its way, offers neither.
        const QString id = booking.ID();
        if (!id.isEmpty() && !changing_.contains(id)) {
            QPointer<BookManagerPage> self = this;
            actions.onArrive = [self, booking] {
                if (self)
                    launchDetached([self, booking] { return self->changeStatus(booking, Status::arrived); });
            };
            actions.onCancel = [self, booking] {
                if (self)
                    launchDetached([self, booking] { return self->changeStatus(booking, Status::cancelled); });
            };
        }
        o.actions = actions;
    }
    return spaced(new ServiceBookCard(booking, o), this);
}

// Asks first, then marks the booking as changing, sends the change and frees the mark again. The
// booking is taken by value, so the coroutine does not depend on the row that started it.
QCoro::Task<void> BookManagerPage::changeStatus(BookManagerModel booking, Status to)
{
    const QString id = booking.ID();
    if (id.isEmpty() || changing_.contains(id))
        co_return;
    QPointer<BookManagerPage> self = this;
    const bool arrival = to == Status::arrived;
    const QString question = arrival
        ? L10n::text(u"您是否要进行到店确认?"_s, u"您是否要進行到店確認？"_s, u"Confirm the customer’s arrival?"_s)
        : L10n::text(u"您是否要取消预约?"_s, u"您是否要取消預約？"_s, u"Cancel this appointment?"_s);
    const bool confirmed = co_await Dialogs::ask(question);
    // Checked a second time because the mark is set only after the answer: if two questions for
    // one booking are open, the first confirmed one sends and the other stops here.
    if (!confirmed || !self || self->changing_.contains(id))
        co_return;
    changing_.insert(id);
    // Has the rows built again; cell now finds the id in changing_ and leaves out both actions.
    list_->notify();
    const JsonMap params = ServiceRequests::bookingStatusParams(id, to);
    RecordWrite::Request write{
        .code = ServiceRequests::kBookingStatusCode,
        .params = params,
        // After a lost answer the list reads what the server holds now.
        .refresh =
            [self] {
                launchDetached([self]() -> QCoro::Task<void> {
                    if (self)
                        co_await self->list_->loadData();
                });
            },
        .pop = false,
        .errorBar = true,
        .doneText = arrival ? L10n::text(u"已经到店确认"_s, u"已經到店確認"_s, u"Arrival confirmed"_s)
                            : L10n::text(u"已经取消"_s, u"已經取消"_s, u"Appointment canceled"_s),
    };
    // Stays empty when the submit throws or gives back nothing, and then the load at the end is
    // skipped.
    std::optional<Json> taken;
    try {
        QCoro::Task<std::optional<Json>> sending = RecordWrite::submit(this, std::move(write));
        taken = co_await std::move(sending);
    } catch (...) {
        // The failure is told and not passed on, so control reaches the clean-up below; otherwise
        // the id would stay marked and the booking could not be changed again on this page.
        Hud::message(
            errorText(std::current_exception(), L10n::text(u"操作失败"_s, u"操作失敗"_s, u"The operation failed"_s)));
    }
    if (!self)
        co_return;
    // Freed before the notification, so the rebuilt row offers its actions again if the booking is
    // still listed.
    changing_.remove(id);
    list_->notify();
    if (taken)
        co_await list_->loadData();
}

QCoro::Task<void> BookManagerPage::scan()
{
    QPointer<BookManagerPage> self = this;
    QCoro::Task<ServiceScan::Outcome> scanning = scan_.scan(this, scanner);
    const ServiceScan::Outcome outcome = co_await std::move(scanning);
    // An outcome can ask for a reload without a code; the list is then loaded with the filter it
    // already had.
    if (!self || !outcome.reload)
        co_return;
    // The code filters; the search field keeps what it shows.
    if (outcome.code)
        filter_ = *outcome.code;
    co_await list_->loadData();
}

void BookManagerPage::viewWillAppear()
{
    // When the scan object claims this appearance, no reload is started here; scan decides by its
    // outcome whether to load.
    if (scan_.holdAppearance())
        return;
    reload();
}

// ---- the customer of a new booking ---------------------------------------------------------------

BookCustomerPage::BookCustomerPage(QWidget* parent) : AppPage(parent), PageLifecycle(this)
{
    setObjectName(u"BookCustomerPage"_s);
    if (!scanner)
        scanner = &Scanner::scanBarCode;
    list_ = new PagedListController<VipInfoModel>([this](int page) { return fetch(page); }, reportListError);
    list_->setParent(this);
    auto* search = new LegacySearchBar(
        {.hint = L10n::text(u"会员姓名、手机、卡号"_s, u"會員姓名、手機、卡號"_s, u"Name, phone or card #"_s),
         .onSearch =
             [this](const QString& text) {
                 name_ = text;
                 reload();
             },
         .onScan = [this] { launchDetached([this] { return scan(); }); }});
    search->setObjectName(u"book-customer-search"_s);
    QPointer<BookCustomerPage> self = this;
    auto* view = new PagedListView(list_, [this, self](int index) -> QWidget* {
        const VipInfoModel member = list_->items.at(index);
        // The tap carries its own copy of the member, so a list reloaded in the meantime cannot
        // change who is booked.
        auto* row = new VipListCell(member, {.onTap = [self, member] {
                                        if (self)
                                            self->book(member);
                                    }});
        row->setObjectName(u"book-customer-member-"_s + member.ID());
        return spaced(row, this);
    });
    view->setObjectName(u"book-customer-list"_s);
    bindPagedListRefresh(this, list_);
    auto* walkIn = new WalkInCard([self] {
        if (self)
            self->book(std::nullopt);
    });
    // The walk-in card stands outside the list, so it remains available when no members are found;
    // the list takes the remaining height.
    auto* body = column({walkIn, part(view, 1)}, Gap::item);
    NavScaffoldOptions s;
    s.title = L10n::text(u"客户预约"_s, u"客戶預約"_s, u"Customer appointments"_s);
    s.header = new PageBody(column({search}, Gap::none, Inset::bar), kMaxWidth, false);
    s.body = new PageBody(body, kMaxWidth);
    NavScaffold::mount(this, s);
}

BookCustomerPage::~BookCustomerPage()
{
    list_->dispose();
}

// No member means a walk-in customer. The pushed page is not waited for, so this call returns at
// once.
void BookCustomerPage::book(std::optional<VipInfoModel> member)
{
    [[maybe_unused]] auto shown = AppNavigator::push(new AddBookPage(std::move(member)), this);
}

void BookCustomerPage::reload()
{
    list_->reload();
}

QCoro::Task<PageResult<VipInfoModel>> BookCustomerPage::fetch(int page)
{
    QPointer<BookCustomerPage> self = this;
    // The counter belongs to this page alone, and name_ is read as each load starts, so further
    // pages ask with the text set at that moment.
    const int kept = startListLoad(counter_, page);
    QCoro::Task<PageResult<VipInfoModel>> asking = ServiceRequests::bookMembers(name_, page);
    PageResult<VipInfoModel> result = co_await std::move(asking);
    if (!self || self->counter_ != kept)
        throw StaleListAnswer{};
    co_return result;
}

QCoro::Task<void> BookCustomerPage::scan()
{
    QPointer<BookCustomerPage> self = this;
    QCoro::Task<ServiceScan::Outcome> scanning = scan_.scan(this, scanner);
    const ServiceScan::Outcome outcome = co_await std::move(scanning);
    if (!self || !outcome.reload)
        co_return;
    if (outcome.code) {
        name_ = *outcome.code;
        // The code goes into name_ without being written to the search field here, so the
        // announcement is what tells a screen reader user which text now filters the members.
        Announcer::announce(this,
                            L10n::text(u"扫码内容"_s, u"掃碼內容"_s, u"Scanned content"_s) + u": "_s + *outcome.code);
    }
    co_await list_->loadData();
}

void BookCustomerPage::viewWillAppear()
{
    if (scan_.holdAppearance())
        return;
    reload();
}
