/*
 * Shows members with their balances, points and debts in a paged list that can be searched,
 * scanned for and sorted, with totals in a bar at the bottom. The constructor creates the list
 * controller, which loads through fetch(), and then the lasting parts: search bar, sort control,
 * header and the boxes for body and totals. Search, scan and sort change searchCode_ or sortType_
 * and reload; fetch() sends both, rejects stale answers and stores the totals, and a change of the
 * list redraws the bar. build() swaps the body between a table, from a width of 840, and cards.
 * Both read the same controller, so the swap itself fetches nothing.
 */
#include "features/reports/hyyecx_report_page.h"

#include "core/l10n/l10n.h"
#include "core/l10n/s.h"
#include "core/net/api_exception.h"
#include "core/platform/scanner.h"
#include "core/report/report_tab.h"
#include "core/session/session.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/adaptive/window_class.h"
#include "core/ui/controls/search_bar.h"
#include "core/ui/controls/segmented_control.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/list/paged_list_view.h"
#include "core/ui/list/paged_table.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/report_image.h"
#include "core/ui/theme/ui_style_probe.h"
#include "core/utils/detached_task.h"
#include "core/utils/fmt.h"
#include "features/reports/report_page_kit.h"
#include "features/reports/reports_requests.h"
#include "features/reports/widgets/report_table_fit.h"
#include "features/reports/widgets/report_texts.h"
#include "features/reports/widgets/vip_flag_chip.h"
#include "shared/models/login_model.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QResizeEvent>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// Replaces the device scanner when set; while it is empty, scan() uses the platform one.
HYYECXReportPage::Scanner HYYECXReportPage::scanner;

namespace {

using ReportPageKit::money;

QString countText(double value)
{
    return Fmt::zi(value);
}

// A label in the money tone directly followed by its value.
QWidget* kv(const QString& label, const QString& value, Qt::Alignment align = Qt::AlignLeft)
{
    auto* t = new ReportsHiText({.text = label + value,
                                 .highlight = label,
                                 .style = ReportToneStyle::of(14, ReportTone::dark),
                                 .tone = ReportTone::money});
    // The stretch in front pushes the text to the right edge. Any other alignment returns the bare
    // text.
    if (align & Qt::AlignRight)
        return PageLayout::row({PageLayout::stretch(), t});
    return t;
}

// A label with the function that reads its value from a member. Table titles, table cells and
// cards all go through the same lists of these, so a label cannot part from its value.
struct Figure
{
    QString label;
    std::function<QString(const HYYECXReportModel&)> value;
    bool money = false;
};

// The left column of a card and columns 6 to 11 of the table. The order matters, because the table
// colours its amounts by column number.
QList<Figure> leftFigures(const S& s)
{
    return {{s.pick(u"充值金额:"_s, u"儲值金額:"_s, u"Recharge amount:"_s),
             [](const auto& m) { return money(m.raw(u"ADDMONEY"_s)); }, true},
            {s.pick(u"充值赠送:"_s, u"儲值贈送:"_s, u"Recharge gift:"_s),
             [](const auto& m) { return money(m.raw(u"GIFTMONEY"_s)); }, true},
            {s.pick(u"调整余额:"_s, u"調整餘額:"_s, u"Balance adjustment:"_s),
             [](const auto& m) { return money(m.raw(u"CHANGEMONEY"_s)); }, true},
            {s.pick(u"消费次数:"_s, u"消費次數:"_s, u"Visit count:"_s),
             [](const auto& m) { return countText(m.PAYCOUNT()); }},
            {s.pick(u"消费金额:"_s, u"消費金額:"_s, u"Spending amount:"_s),
             [](const auto& m) { return money(m.raw(u"PAYMONEY"_s)); }, true},
            {s.pick(u"当前余额:"_s, u"目前餘額:"_s, u"Current balance:"_s),
             [](const auto& m) { return money(m.raw(u"MONEY"_s)); }, true}};
}

// The right column of a card and the table's last six columns, 12 to 17. These are counts and
// points, so none of them is in the table's money colour.
QList<Figure> rightFigures(const S& s)
{
    return {{s.pick(u"调整次数:"_s, u"調整次數:"_s, u"Adjustment count:"_s),
             [](const auto& m) { return countText(m.CHANGECOUNT()); }},
            {s.pick(u"获得积分:"_s, u"獲得積分:"_s, u"Points earned:"_s),
             [](const auto& m) { return countText(m.GETINTEGRAL()); }},
            {s.pick(u"调整积分:"_s, u"調整積分:"_s, u"Points adjusted:"_s),
             [](const auto& m) { return countText(m.CHANGEINTEGRAL()); }},
            {s.pick(u"兑换次数:"_s, u"兌換次數:"_s, u"Redemption count:"_s),
             [](const auto& m) { return countText(m.EXCHANGECOUNT()); }},
            {s.pick(u"兑换积分:"_s, u"兌換積分:"_s, u"Points redeemed:"_s),
             [](const auto& m) { return countText(m.EXCHANGEINTEGRAL()); }},
            {s.pick(u"当前积分:"_s, u"目前積分:"_s, u"Current points:"_s),
             [](const auto& m) { return countText(m.INTEGRAL()); }}};
}

QString noneText(const S& s)
{
    return s.pick(u"无"_s, u"無"_s, u"None"_s);
}

// Shared by the table title and the card, which show the debt apart from the figure lists.
QString debtLabel(const S& s)
{
    return s.pick(u"欠款金额:"_s, u"欠款金額:"_s, u"Debt amount:"_s);
}

// The member's photo in a circle, the avatar placeholder while it loads or when there is none.
QWidget* memberPhoto(const QString& address, int size)
{
    QWidget* photo = ReportImage::url(address, u"g头像"_s, size);
    // The mask clips the square photo to a circle; it has to use the same size as the photo.
    photo->setMask(QRegion(0, 0, size, size, QRegion::Ellipse));
    return photo;
}

// The modern table: one card, the page's side margins around it.
QWidget* brandTable(QTableWidget* grid, int side)
{
    // Each layout takes its widget as a child, so the grid belongs to the card and the card to the
    // returned widget. Deleting that one widget frees them all.
    auto* card = new QFrame;
    card->setObjectName(u"hyyecx-balance-table-card"_s);
    card->setProperty("tessaroCard", true);
    auto* inside = new QVBoxLayout(card);
    inside->setContentsMargins(0, 0, 0, 0);
    inside->addWidget(grid);
    auto* outer = new QWidget;
    auto* margins = new QVBoxLayout(outer);
    margins->setContentsMargins(side, 0, side, 0);
    margins->addWidget(card);
    return outer;
}

} // namespace

// What the bar shows until a first answer has been stored.
HYYECXTotals HYYECXTotals::zero(const S& s)
{
    return {s.pick(u"总余额:0.00"_s, u"總餘額:0.00"_s, u"Total balance: 0.00"_s),
            s.pick(u"总积分:0"_s, u"總積分:0"_s, u"Total points: 0"_s),
            s.pick(u"总欠款:0.00"_s, u"總欠款:0.00"_s, u"Total debt: 0.00"_s)};
}

// Balance and points are taken from every answer, the debt only from page 1. If page 1 brings a
// debt of 120, the answer for page 2 renews the other two texts and carries the text with 120
// over, whatever its own TotalOweMoney holds.
HYYECXTotals HYYECXTotals::update(const HYYECXTotals& previous, const JsonMap& data, bool firstPage, const S& s)
{
    HYYECXTotals t;
    t.balance = s.p5HyyecxTotalMoney(Fmt::money(data.value(u"TotalMoney"_s)));
    t.points = s.p5HyyecxTotalIntegral(Fmt::zi(data.value(u"TotalIntegral"_s)));
    t.debt = firstPage ? s.p5HyyecxTotalOweMoney(Fmt::money(data.value(u"TotalOweMoney"_s))) : previous.debt;
    return t;
}

// The order counts: the list must exist before setupContent(), because build() hands it to the
// view and rebuildTotals() asks it for its page data.
HYYECXReportPage::HYYECXReportPage() : PageLifecycle(this)
{
    setObjectName(u"HYYECXReportPage"_s);
    QPointer<HYYECXReportPage> self = this;
    // The loader can be called when the page is already gone, so it holds a guard and ends as
    // stale.
    list_ = new PagedListController<HYYECXReportModel>(
        [self](int page) -> QCoro::Task<PageResult<HYYECXReportModel>> {
            if (!self)
                throw ReportsAStale();
            co_return co_await self->fetch(page);
        },
        &reportsAListError);
    list_->setParent(this);
    // Connected before the totals box exists; rebuildTotals() returns early until it does.
    connect(list_, &PagedListNotifier::changed, this, [this] { rebuildTotals(); });
    setupContent();
}

HYYECXReportPage::~HYYECXReportPage()
{
    // Later answers find the list disposed and change nothing.
    list_->dispose();
}

HYYECXTotals HYYECXReportPage::totals() const
{
    return totals_.value_or(HYYECXTotals::zero(L10n::current()));
}

// The position is the sort type sent with the request, so the order here is part of what the
// server is asked for.
QStringList HYYECXReportPage::sortTitles()
{
    const S& s = L10n::current();
    return {s.pick(u"最近消费"_s, u"最近消費"_s, u"Recent activity"_s),
            s.pick(u"余额排行"_s, u"餘額排行"_s, u"Balance ranking"_s),
            s.pick(u"积分排行"_s, u"積分排行"_s, u"Points ranking"_s),
            s.pick(u"欠款排行"_s, u"欠款排行"_s, u"Debt ranking"_s)};
}

// Only a null mode becomes "None"; an empty text stays empty.
QString HYYECXReportPage::activityOf(const HYYECXReportModel& m)
{
    const Json mode = m.raw(u"LASTMODE"_s);
    return mode.isNull() ? noneText(L10n::current()) : J::str(mode);
}

// Eighteen titles: six fixed ones, then six left and six right figures. tableCells() must follow
// the same order, and build() picks the coloured columns by position in this list.
QStringList HYYECXReportPage::tableTitles()
{
    const S& s = L10n::current();
    QStringList titles{s.pick(u"会员"_s, u"會員"_s, u"Member"_s),
                       s.pick(u"会员标记"_s, u"會員標記"_s, u"Membership label"_s),
                       s.pick(u"最近业务:"_s, u"最近業務:"_s, u"Recent activity:"_s),
                       s.pick(u"业务时间:"_s, u"業務時間:"_s, u"Activity time:"_s),
                       s.pick(u"手机号"_s, u"手機號"_s, u"Phone"_s),
                       debtLabel(s)};
    for (const Figure& f : leftFigures(s))
        titles << f.label;
    for (const Figure& f : rightFigures(s))
        titles << f.label;
    return titles;
}

// The debt sits at index 5, the last of the fixed cells, just before the figures begin at 6.
QStringList HYYECXReportPage::tableCells(const HYYECXReportModel& m)
{
    const S& s = L10n::current();
    QStringList cells{reportsANameCode(m.NAME(), m.CODE()),       m.VIPFLAG(),  activityOf(m),
                      reportsADateStr(m.LASTTIME(), noneText(s)), m.MOBILENO(), money(m.raw(u"OWEMONEY"_s))};
    for (const Figure& f : leftFigures(s))
        cells << f.value(m);
    for (const Figure& f : rightFigures(s))
        cells << f.value(m);
    return cells;
}

// Loads one page for the list controller. The search text and sort type are read before the first
// wait; after it the page is reached only through self, since this may no longer exist. A failed
// request leaves by exception before the totals are touched, so the bar keeps its old texts.
QCoro::Task<PageResult<HYYECXReportModel>> HYYECXReportPage::fetch(int page)
{
    QPointer<HYYECXReportPage> self = this;
    // Taken before the request goes out, so that a load begun during either wait can be told from
    // this one.
    const int token = serial_.begin(page);
    const JsonMap params =
        ReportsRequests::balanceInquiryParams({.page = page,
                                               .shopId = Session::instance().loginModelOrEmpty().ShopID(),
                                               .vipCode = searchCode_,
                                               .sortType = sortType_});
    const Json answer = co_await sendReportRequest(ReportsRequests::kBalanceInquiryCode, params);
    // A page that closed meanwhile, or a newer first page, makes this answer stale.
    if (!self)
        throw ReportsAStale();
    self->serial_.check(token);
    // A long answer becomes members on the readers' thread, not the window's.
    QCoro::Task<PageResult<HYYECXReportModel>> reading = PageResult<HYYECXReportModel>::read(answer);
    PageResult<HYYECXReportModel> result = co_await std::move(reading);
    // Reading was a second wait, in which the page may have closed or a newer search begun, so
    // both checks are repeated before anything is stored.
    if (!self)
        throw ReportsAStale();
    self->serial_.check(token);
    const JsonMap data = J::map(answer);
    // Stored before the result is returned, so the totals are already new when the list takes in
    // the page and reports its change.
    self->totals_ = HYYECXTotals::update(self->totals(), data, page == 1, L10n::current());
    co_return result;
}

void HYYECXReportPage::reload()
{
    list_->reload();
}

// An appearance during a scan is only noted. scan() decides once it has its result, so a scanned
// code leads to one reload for the new search and not to an extra one for the old.
void HYYECXReportPage::viewWillAppear()
{
    if (scanning_) {
        refreshPending_ = true;
        return;
    }
    reload();
}

void HYYECXReportPage::search(const QString& text)
{
    searchCode_ = text;
    reload();
}

// Waits for a code and then does one of three things: a code becomes the search and reloads, no
// code with a noted appearance reloads the old search, and no code without one does nothing. A
// second call during a scan returns at once.
QCoro::Task<void> HYYECXReportPage::scan()
{
    if (scanning_)
        co_return;
    scanning_ = true;
    // Clears a mark left by an earlier scan, which would otherwise cause a reload after this one.
    refreshPending_ = false;
    QPointer<HYYECXReportPage> self = this;
    const Scanner read = scanner ? scanner : Scanner(&::Scanner::scanBarCode);
    // Empty means that no code was read. An empty text is still a code and would replace the
    // search.
    std::optional<QString> code;
    try {
        code = co_await read(this);
    } catch (...) {
        // A scanner that fails ends the scan here: nothing reloads and the user is told.
        if (self)
            self->scanning_ = false;
        Hud::error(PagedListNotifier::errorText(std::current_exception()));
        co_return;
    }
    // The page can be destroyed while the scanner is open, so no member is touched before this
    // check.
    if (!self)
        co_return;
    scanning_ = false;
    // A result that arrives while the page is hidden is dropped. scanning_ is already false by
    // now, so the next appearance reloads as usual.
    if (!isVisible())
        co_return;
    if (code) {
        searchCode_ = *code;
        reload();
    } else if (refreshPending_) {
        reload();
    }
}

// Ignores a negative index and the one already chosen, so tapping the current sort does not
// reload.
void HYYECXReportPage::changeSort(int index)
{
    if (index < 0 || index == sortType_)
        return;
    // Set before the control is told: if setSelected() reports back through onSelected, the index
    // already matches and the call ends there.
    sortType_ = index;
    if (sort_)
        sort_->setSelected(index);
    reload();
}

// Creates once the parts that last as long as the page. build() later only rearranges the search
// bar and sort control and replaces the body, so typed text and the chosen sort survive a change
// of width.
void HYYECXReportPage::setupContent()
{
    const S& s = L10n::current();
    QPointer<HYYECXReportPage> self = this;
    search_ = new LegacySearchBar(
        {.hint = s.pick(u"会员姓名、手机、卡号"_s, u"會員姓名、手機、卡號"_s, u"Member name, phone, or card number"_s),
         .onSearch =
             [self](const QString& text) {
                 if (self)
                     self->search(text);
             },
         .onScan =
             [self] {
                 // The guard is checked here and again inside the task, so it holds whenever the
                 // task starts to run.
                 if (self)
                     launchDetached([self]() -> QCoro::Task<void> {
                         if (self)
                             co_await self->scan();
                     });
             }});
    search_->setObjectName(u"hyyecx-search"_s);
    sort_ = new SegmentedControl(
        {.labels = sortTitles(), .selected = sortType_, .maxLines = 1, .onSelected = [self](int i) {
             if (self)
                 self->changeSort(i);
         }});
    sort_->setObjectName(u"hyyecx-sort"_s);
    header_ = new QWidget;
    header_->setObjectName(u"hyyecx-header"_s);
    auto* content = new QWidget;
    bodyBox_ = new QVBoxLayout(content);
    bodyBox_->setContentsMargins(0, 0, 0, 0);
    bodyBox_->setSpacing(0);
    bodyBox_->addWidget(header_);
    auto* bottom = new QWidget;
    totalsBox_ = new QVBoxLayout(bottom);
    totalsBox_->setContentsMargins(0, 0, 0, 0);
    NavScaffold::mount(this,
                       {.title = s.pick(u"余额查询"_s, u"餘額查詢"_s, u"Balance inquiry"_s),
                        .body = content,
                        .brandHeader = !UiStyleProbe::isClassic(this),
                        .headerHeight = 88,
                        .bottomBar = bottom});
    // Starts with the cards; the first resize to 840 or more swaps in the table.
    build(false);
}

// Rebuilds only when the limit is crossed: from 839 to 840 the table replaces the cards, from 900
// to 1000 nothing is rebuilt.
void HYYECXReportPage::resizeEvent(QResizeEvent* event)
{
    AppPage::resizeEvent(event);
    const bool wide = event->size().width() >= 840;
    if (wide != wide_ || !built_)
        build(wide);
}

// Lays out the header and makes the body anew for the given form. It can run many times, so each
// step must undo what the other form left behind.
void HYYECXReportPage::build(bool wide)
{
    built_ = true;
    wide_ = wide;
    // A widget that has a layout does not accept another, so the old one goes first. Deleting a
    // layout leaves its widgets alive, which is why search_ and sort_ can be placed again.
    delete header_->layout();
    const int side = WindowClass::of(this).sidePadding();
    if (wide) {
        search_->setFixedWidth(360);
        auto* row = PageLayout::rowLayout({search_, PageLayout::part(sort_, 1, Qt::AlignLeft | Qt::AlignVCenter)},
                                          PageLayout::Gap::section);
        row->setContentsMargins(side, 0, side, 0);
        header_->setLayout(row);
    } else {
        // setFixedWidth() in the wide form sets both the minimum and the maximum, so both are
        // released here; otherwise the bar would stay 360 wide.
        search_->setMinimumWidth(0);
        search_->setMaximumWidth(QWIDGETSIZE_MAX);
        auto* col =
            PageLayout::columnLayout({search_, PageLayout::part(sort_, 0, Qt::AlignHCenter)}, PageLayout::Gap::snug);
        col->setContentsMargins(side, 0, side, 0);
        header_->setLayout(col);
    }
    // Only the view is deleted. The list controller belongs to the page and keeps the loaded
    // members for the next view.
    delete body_;
    const AppTheme& t = AppTheme::of(this);
    if (wide) {
        // Money in the error colour, as the shop reads amounts owed and held.
        static const QList<int> moneyColumns{5, 6, 7, 8, 10, 11};
        QList<PagedTableColumn> columns;
        // The money columns are positions in these titles: 5 is the debt and 6 to 11 are the left
        // figures, without 9, the visit count. A title inserted before them shifts the numbers.
        const QStringList titles = tableTitles();
        for (int c = 0; c < titles.size(); ++c)
            columns << PagedTableColumn{titles.at(c), 0, Qt::AlignLeft | Qt::AlignVCenter,
                                        moneyColumns.contains(c) ? t.scheme.error : QColor()};
        // Stays empty in the classic style, so the grid gets no card around it there.
        PagedDataTable::TableWrapper wrapper;
        if (!UiStyleProbe::isClassic(this))
            wrapper = [side](QTableWidget* grid) { return brandTable(grid, side); };
        auto* table = PagedDataTable::of<HYYECXReportModel>(
            list_, columns, [](const HYYECXReportModel& m, int) { return tableCells(m); }, nullptr, nullptr,
            std::move(wrapper));
        table->setObjectName(u"hyyecx-table"_s);
        QPointer<HYYECXReportPage> page = this;
        // The member cell: the photo in a circle beside the name and card number, painted by the
        // table; only the rows near the view ask for their photos.
        table->setCellPictures([page](int index, int column) -> std::optional<PagedTableCellPicture> {
            // Pictures belong to the member column alone, and none are given once the page is
            // gone.
            if (column != 0 || !page)
                return std::nullopt;
            return PagedTableCellPicture{
                .address = page->list_->items.value(index).IMAGEURL(),
                .placeholder = u"g头像"_s,
                .inset = PageLayout::inset(PageLayout::Gap::section, PageLayout::Gap::none, page).left(),
                .size = 40,
                .gap = PageLayout::spacingOf(PageLayout::Gap::item, page),
                .round = true};
        });
        QTableWidget* grid = table->table();
        // Sized to the texts and scrolled sideways: eighteen shared widths would cut every amount.
        fitReportTableColumns(grid);
        // The widths follow the rows in view and a few more, not all thousand.
        grid->horizontalHeader()->setResizeContentsPrecision(40);
        body_ = table;
    } else {
        QPointer<HYYECXReportPage> self = this;
        // Cards are built on request by index; an empty widget stands in if the page no longer
        // exists.
        auto* view = new PagedListView(list_, [self](int i) { return self ? self->card(i) : new QWidget; });
        view->setObjectName(u"hyyecx-cards"_s);
        body_ = view;
    }
    // The body takes all the height the header leaves.
    bodyBox_->addWidget(body_, 1);
    // The bar's arrangement depends on wide_, so it is redone even though the totals are the same.
    rebuildTotals();
}

// Builds one member's card from top to bottom: photo with name and last activity, phone and debt,
// then the two columns of figures.
QWidget* HYYECXReportPage::card(int index)
{
    const S& s = L10n::current();
    const HYYECXReportModel m = list_->items.value(index);
    const AppTheme& t = AppTheme::of(this);
    // The highlight includes the square brackets, so they take the primary colour together with
    // the card number.
    auto* name = new ReportsHiText({.text = reportsANameCode(m.NAME(), m.CODE()),
                                    .highlight = u"["_s + m.CODE() + u"]"_s,
                                    .style = t.textTheme.titleMedium,
                                    .color = t.scheme.primary});
    // Without a flag the name stands alone, so no empty chip is drawn.
    QWidget* nameLine = m.VIPFLAG().isEmpty()
        ? static_cast<QWidget*>(name)
        : PageLayout::row({PageLayout::part(name, 1), new VipFlagChip(m.VIPFLAG())}, PageLayout::Gap::tight);
    const auto light = ReportToneStyle::of(14, ReportTone::light);
    auto* recent =
        new ReportsAText(s.pick(u"最近业务:"_s, u"最近業務:"_s, u"Recent activity:"_s) + activityOf(m), light);
    auto* when = new ReportsAText(s.pick(u"业务时间:"_s, u"業務時間:"_s, u"Activity time:"_s)
                                      + reportsADateStr(m.LASTTIME(), noneText(s)),
                                  light);
    QWidget* lines = PageLayout::column({nameLine, PageLayout::space(PageLayout::Gap::tight), recent, when});
    QWidget* top = PageLayout::row({memberPhoto(m.IMAGEURL(), 40), PageLayout::part(lines, 1)}, PageLayout::Gap::card);
    auto* phone = new ReportsAText(m.MOBILENO(), ReportToneStyle::of(14, ReportTone::dark));
    QWidget* debt = kv(debtLabel(s), money(m.raw(u"OWEMONEY"_s)), Qt::AlignRight);
    // At text scale 1 the product is 19.6, so phone and debt share a line. At 1.05 it is 20.58 and
    // the debt moves below the phone.
    QWidget* phoneLine = UiText::scale() * 14 * 1.4 >= 20 ? PageLayout::column({phone, debt})
                                                          : PageLayout::row({PageLayout::part(phone, 1), debt});
    // Both lists hold six figures, so the two columns pair up line by line; a figure added to one
    // side alone would leave the other short.
    auto* left = new QWidget;
    auto* leftCol = PageLayout::columnLayout({}, PageLayout::Gap::tight);
    left->setLayout(leftCol);
    for (const Figure& f : leftFigures(s))
        leftCol->addWidget(kv(f.label, f.value(m)));
    auto* right = new QWidget;
    auto* rightCol = PageLayout::columnLayout({}, PageLayout::Gap::tight);
    right->setLayout(rightCol);
    for (const Figure& f : rightFigures(s))
        rightCol->addWidget(kv(f.label, f.value(m), Qt::AlignRight));
    QWidget* figures = PageLayout::row({PageLayout::part(left, 1), PageLayout::part(right, 1)}, PageLayout::Gap::snug);
    auto* card = new QFrame;
    card->setObjectName(u"hyyecx-card"_s);
    card->setProperty("tessaroCard", true);
    // The column itself has no gap, so each distance is given by a space entry and can differ
    // between the parts.
    PageLayout::column(
        {top, PageLayout::space(PageLayout::Gap::card), phoneLine, PageLayout::space(PageLayout::Gap::snug), figures},
        PageLayout::Gap::none, PageLayout::Inset::card, card);
    return PageLayout::column({card}, PageLayout::Gap::none, PageLayout::Inset::row);
}

// Replaces the whole bar instead of updating its labels, because the arrangement and the paging
// line can change along with the texts. It runs after every list change and every build().
void HYYECXReportPage::rebuildTotals()
{
    if (!totalsBox_)
        return;
    delete totalsBar_;
    const HYYECXTotals t = totals();
    const AppTheme& theme = AppTheme::of(this);
    // Captures the theme by reference, which holds because the helper is used only within this
    // call.
    auto text = [&theme](const QString& value, const char* name) {
        auto* l = new QLabel(value);
        l->setObjectName(QString::fromLatin1(name));
        l->setWordWrap(true);
        UiText::apply(l, theme, theme.textTheme.titleSmall, theme.scheme.onSurface);
        return l;
    };
    auto* bar = new QFrame;
    bar->setObjectName(UiStyleProbe::isClassic(this) ? u"hyyecx-summary"_s : u"hyyecx-summary-card"_s);
    bar->setProperty("tessaroCard", !UiStyleProbe::isClassic(this));
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(PageLayout::spacingOf(wide_ ? PageLayout::Gap::loose : PageLayout::Gap::card, bar));
    grid->setVerticalSpacing(PageLayout::spacingOf(PageLayout::Gap::tight, bar));
    QLabel* balance = text(t.balance, "hyyecx-total-balance");
    QLabel* points = text(t.points, "hyyecx-total-points");
    QLabel* debt = text(t.debt, "hyyecx-total-debt");
    // In the narrow form the points end at the right edge, opposite the balance; in the wide form
    // they start their own column.
    points->setAlignment(wide_ ? Qt::AlignLeft : Qt::AlignRight);
    // Wide: three equal columns in one row. Narrow: balance and points share the first row and the
    // debt goes under the balance.
    if (wide_) {
        grid->addWidget(balance, 0, 0);
        grid->addWidget(points, 0, 1);
        grid->addWidget(debt, 0, 2);
        for (int c = 0; c < 3; ++c)
            grid->setColumnStretch(c, 1);
    } else {
        grid->addWidget(balance, 0, 0);
        grid->addWidget(points, 0, 1);
        grid->addWidget(debt, 1, 0);
    }
    auto* col = PageLayout::columnLayout({}, PageLayout::Gap::tight, PageLayout::Inset::bar);
    // The paging line appears only in the narrow form, and only when there is page data with a
    // label. It is added before the grid and so stands above the totals.
    if (!wide_ && list_->pageData()) {
        const QString label = list_->pageData()->label();
        if (!label.isEmpty()) {
            QLabel* paging = text(label, "hyyecx-paging");
            UiText::apply(paging, theme, theme.textTheme.bodySmall, theme.scheme.onSurfaceVariant);
            paging->setAlignment(Qt::AlignRight);
            col->addWidget(paging);
        }
    }
    col->addLayout(grid);
    bar->setLayout(col);
    // Remembered so that the next call can delete this bar; otherwise the bars would pile up in
    // the box.
    totalsBar_ = bar;
    totalsBox_->addWidget(bar);
}
