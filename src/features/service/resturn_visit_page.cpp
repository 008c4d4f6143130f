/*
 * Shows the after-sales follow-ups of a shop as a paged, filtered list and opens the record of one
 * of them beside or over it. The filters live in the page's fields; a change starts a load,
 * fetch() reads the fields into a query, and the controller's change signal leads through
 * syncItems() to rows that are rebuilt from scratch. Choosing a row makes the layout create a
 * record page from the row's ID alone. That page loads its data once when first shown, then builds
 * the member cards, a form if the visit is still pending, and the history. Code that resumes after
 * a wait checks a QPointer before it touches its page.
 */
#include "features/service/resturn_visit_page.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/net/api_exception.h"
#include "core/platform/device_services.h"
#include "core/platform/scanner.h"
#include "core/session/session.h"
#include "core/ui/adaptive/list_detail_layout.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/adaptive/section_card.h"
#include "core/ui/controls/filter_chip.h"
#include "core/ui/controls/painted_button.h"
#include "core/ui/controls/search_bar.h"
#include "core/ui/controls/segmented_control.h"
#include "core/ui/controls/tap_area.h"
#include "core/ui/dialogs/date_pickers.h"
#include "core/ui/dialogs/dialogs.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/form/form_controls.h"
#include "core/ui/form/record_write.h"
#include "core/ui/list/paged_list_view.h"
#include "core/ui/list/paged_scroll.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/ui/text/elided_label.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/report_image.h"
#include "core/ui/theme/shape_painter.h"
#include "core/ui/theme/ui_colors.h"
#include "core/ui/theme/ui_glyphs.h"
#include "core/utils/detached_task.h"
#include "core/utils/error_text.h"
#include "core/utils/fmt.h"
#include "features/service/service_list_loads.h"
#include "features/service/service_requests.h"
#include "features/service/widgets/service_logic.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace PageLayout;

namespace {

// Shared by the filter bar and the list body, so both keep to the same width.
constexpr double kVisitBodyWidth = 960;
// 15 days: 15 × 86,400,000 ms = 1,296,000,000 ms.
constexpr qint64 kHalfMonthMs = 1296000000;

// Simplified and traditional both map to "zh", so this separates Chinese from English and not one
// script from the other.
bool chinese()
{
    return L10n::text(u"zh"_s, u"zh"_s, u"en"_s) == u"zh";
}

void reportVisitListError(std::exception_ptr error)
{
    reportListFailure(error, ListFailureShown::loading);
}

// A list text that keeps to its lines (0: wraps as far as it needs), so a narrow pane never scrolls sideways.
QLabel* line(QWidget* context, const QString& value, int lines, bool title = false, bool muted = false)
{
    // Font and colours come from the theme of `context`, but the label is returned without a
    // parent and belongs to the layout it is put in.
    auto* l = new ElidedLabel(value, lines);
    const AppTheme& t = AppTheme::of(context);
    UiText::apply(l, t, title ? t.textTheme.titleSmall : t.textTheme.bodySmall,
                  muted ? t.scheme.onSurfaceVariant : t.scheme.onSurface);
    return l;
}

// The checked look carries the state. The chip is disabled and takes no focus, because it only
// reports the state and must not let the user flip it.
QWidget* statusChip(bool done)
{
    auto* c = new FilterChip(done ? L10n::text(u"已完成"_s, u"已完成"_s, u"Completed"_s)
                                  : L10n::text(u"未完成"_s, u"未完成"_s, u"Pending"_s));
    c->setCheckable(true);
    c->setChecked(done);
    c->setEnabled(false);
    c->setFocusPolicy(Qt::NoFocus);
    return c;
}

// One return-visit row; tapping opens its record. The row whose record is open is marked.
class VisitRow : public TapArea
{
public:
    // Whether the row is marked is fixed at construction. There is no setter, so moving the mark
    // means building the rows again, which is what rebuildRows() does.
    VisitRow(std::function<void()> onTap, bool selected)
        : TapArea(std::move(onTap), {.keys = true}), selected_(selected)
    {
        setFocusPolicy(Qt::TabFocus);
        setCursor(Qt::PointingHandCursor);
        setProperty("selected", selected);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppTheme& t = AppTheme::of(this);
        ShapePainter p(this, t.scheme.primary);
        p.setBrush(selected_ ? t.scheme.secondaryContainer : t.scheme.surfaceContainerLow);
        // The card is drawn one pixel inside the widget on each side, so a row of 300 by 80 paints
        // a card of 298 by 78 and its rounded edge is not cut off at the border.
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), t.components.cardRadius, t.components.cardRadius);
    }

private:
    bool selected_;
};

// Rows are the same item when their raw IDs are equal (15 and "15" are not).
QVariant visitIdentity(const QVariant& item)
{
    // Encoding the raw value keeps its JSON type visible in the text. The layout uses this to find
    // the open record after a reload and rowOf() to mark it, so both agree on what the same row
    // is.
    return QVariant(item.value<DynamicModel>().raw(u"ID"_s).encodeText());
}

// Uses the local day and the default QLocale, so the order of day and month follows that locale
// and not the language chosen through L10n.
QString mediumDate(qint64 ms)
{
    return QLocale().toString(QDateTime::fromMSecsSinceEpoch(ms).date(), QLocale::ShortFormat);
}

} // namespace

// ---- the list ----------------------------------------------------------------------------------------

ResturnVisitPage::ResturnVisitPage(QWidget* parent) : AppPage(parent), PageLifecycle(this)
{
    setObjectName(u"ResturnVisitPage"_s);
    // A scanner that is already set is kept; the camera scan is only the fallback.
    if (!scanner)
        scanner = &Scanner::scanBarCode;
    shopId_ = Session::instance().loginModelOrEmpty().ShopID();
    // The first period reaches 15 days to either side of now: opened on 16 June, the list covers 1
    // June to 1 July. Planned visits lie ahead, so the range does not stop at today.
    const qint64 now = ServiceLogic::secMs(QDateTime::currentDateTime());
    begin_ = now - kHalfMonthMs;
    end_ = now + kHalfMonthMs;
    // The controller calls fetch() for each page it wants and reports failures through the second
    // argument. As a child of the page it is deleted along with it.
    list_ = new PagedListController<DynamicModel>([this](int page) { return fetch(page); }, reportVisitListError);
    list_->setParent(this);
    connect(list_, &PagedListNotifier::changed, this, [this] { syncItems(); });

    // The order matters: filterBar() creates the search field that fetch() reads, rowsScroll()
    // creates the box that rebuildRows() fills, and detailLayout() needs the finished list side.
    QWidget* header = filterBar();
    QScrollArea* scroll = rowsScroll();
    QWidget* listSide = listSideOf(header, scroll);
    detailLayout(listSide);
    column({part(layout_, 1)}, Gap::none, Inset::none, this);
    // The buttons were created without text and the list has no rows yet, so both are drawn once
    // here. No request goes out from the constructor; the first one starts in viewWillAppear().
    refreshButtons();
    rebuildRows();
}

// The date and status filters over the search field.
QWidget* ResturnVisitPage::filterBar()
{
    dateButton_ = new PaintedButton(QString(), PaintedButton::outlinedLook(UiColors::primary, UiColors::outline));
    dateButton_->setObjectName(u"visit-date"_s);
    statusButton_ = new PaintedButton(QString(), PaintedButton::outlinedLook(UiColors::primary, UiColors::outline));
    statusButton_->setObjectName(u"visit-status"_s);
    statusButton_->setToolTip(L10n::text(u"回访状态"_s, u"回訪狀態"_s, u"Follow-up Status"_s));
    for (PaintedButton* b : {dateButton_, statusButton_})
        b->setMinimumHeight(40);
    // The task starts detached from the click, so it holds the page through a QPointer and does
    // nothing if the page is already gone.
    connect(dateButton_, &QAbstractButton::clicked, this, [this] {
        launchDetached([self = QPointer<ResturnVisitPage>(this)]() -> QCoro::Task<void> {
            if (self)
                co_await self->chooseDate();
        });
    });
    connect(statusButton_, &QAbstractButton::clicked, this, [this] {
        launchDetached([self = QPointer<ResturnVisitPage>(this)]() -> QCoro::Task<void> {
            if (self)
                co_await self->chooseStatus();
        });
    });
    search_ = new AppSearchField(
        {.hint = L10n::text(u"会员姓名、手机、卡号"_s, u"會員姓名、手機、卡號"_s, u"Name, phone or card #"_s),
         .onChanged =
             [this](const QString& t) {
                 // The scan button is offered only while the field is empty. Each change of the
                 // text starts a load at once, without a delay; answers to the earlier texts are
                 // dropped in fetch().
                 showScan_ = t.isEmpty();
                 search_->scanButton()->setVisible(showScan_);
                 reload();
             },
         .onScan =
             [this] {
                 launchDetached([self = QPointer<ResturnVisitPage>(this)]() -> QCoro::Task<void> {
                     if (self)
                         co_await self->scan();
                 });
             },
         .scanName = u"visit-scan"_s,
         .scanTip = L10n::text(u"扫码搜索会员"_s, u"掃碼搜尋會員"_s, u"Scan to search members"_s)});
    search_->setObjectName(u"visit-search"_s);
    // Lets eventFilter() see the field gain and lose focus.
    search_->field()->installEventFilter(this);
    return new PageBody(
        column({row({part(dateButton_, 1), part(statusButton_, 1)}, Gap::tight), search_}, Gap::item, Inset::bar),
        kVisitBodyWidth, false);
}

QScrollArea* ResturnVisitPage::rowsScroll()
{
    rows_ = new QWidget;
    rowsBox_ = new QVBoxLayout(rows_);
    rowsBox_->setContentsMargins(marginsOf(Inset::page, this));
    rowsBox_->setSpacing(spacingOf(Gap::tight, this));
    auto* scroll = new QScrollArea;
    scroll->setObjectName(u"visit-list"_s);
    scroll->setWidget(rows_);
    // The rows take the width of the view, and with the horizontal bar off their texts have to
    // elide or wrap instead of running wider.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return scroll;
}

// Wraps filters and rows in a titled frame with a refresh action. PagedScroll needs both the
// scroll area and the controller, so this runs after the two exist.
QWidget* ResturnVisitPage::listSideOf(QWidget* header, QScrollArea* scroll)
{
    auto* refresh = new NavAction({.icon = Glyph::refresh,
                                   .tooltip = L10n::text(u"刷新"_s, u"重新整理"_s, u"Refresh"_s),
                                   .onPressed = [this] { reload(); }});
    refresh->setObjectName(u"visit-refresh"_s);
    // Scrolling to the end asks for the next page.
    PagedScroll::bind(scroll, list_);
    NavScaffoldOptions s;
    s.title = L10n::text(u"售后回访"_s, u"售後回訪"_s, u"After-sales Follow-up"_s);
    s.header = header;
    s.body = new PageBody(scroll, kVisitBodyWidth);
    s.actions = {refresh};
    return new NavScaffold(s);
}

void ResturnVisitPage::detailLayout(QWidget* listSide)
{
    // The record stands beside the list on wide windows and over it on narrow ones.
    ListDetailLayout::Options o;
    o.paneMode = true;
    o.itemIdentity = visitIdentity;
    // The record page gets the ID and nothing else of the row, and asks for the rest itself, so it
    // does not depend on how old the list's data is.
    o.detailPageBuilder = [](const QVariant& item) -> AppPage* {
        return new ResturnVisitLogPage(item.value<DynamicModel>().str(u"ID"_s));
    };
    // Work done in the record can change a row's state and visit count, so the list is asked for
    // again on return.
    o.onDetailSubpageReturn = [this] { reload(); };
    // A closed record leaves no row marked.
    o.onDetailClosed = [self = QPointer<ResturnVisitPage>(this)](const PageResultValue&) {
        if (!self)
            return;
        // Cleared separately from the layout's selection, because rowOf() marks a row only when a
        // record is open and the selected item matches.
        self->recordOpen_ = false;
        self->rebuildRows();
    };
    // Hands over the list that was built beforehand instead of making a new one, so the fields
    // that point into it stay valid.
    o.listBuilder = [listSide](ListDetailLayout*) -> QWidget* { return listSide; };
    layout_ = new ListDetailLayout(o, this);
    layout_->setObjectName(u"visit-layout"_s);
    connect(layout_, &ListDetailLayout::selectionChanged, this, [this] { rebuildRows(); });
}

// The controller is told to stop while the page's own members still exist. Its deletion comes
// later, when the page's children are destroyed.
ResturnVisitPage::~ResturnVisitPage()
{
    list_->dispose();
}

// Appearing normally refreshes the list, but scan_ can hold this back for an appearance that
// belongs to a scan. In that case scan() does the loading, once the code is in the search field.
void ResturnVisitPage::viewWillAppear()
{
    if (scan_.holdAppearance())
        return;
    reload();
}

void ResturnVisitPage::reload()
{
    list_->reload();
}

// The query is filled from the filters before the wait, so later changes cannot alter a request
// under way. If another load has moved counter_ on meanwhile, the answer is thrown away: when "13"
// is typed and then "138", a late answer for "13" cannot overwrite the newer rows.
QCoro::Task<PageResult<DynamicModel>> ResturnVisitPage::fetch(int page)
{
    QPointer<ResturnVisitPage> self = this;
    const int kept = startListLoad(counter_, page);
    ServiceRequests::ReturnVisitQuery q{shopId_, page, begin_, end_, search_->field()->text(), filterIndex_};
    QCoro::Task<PageResult<DynamicModel>> asking = ServiceRequests::returnVisits(q);
    PageResult<DynamicModel> result = co_await std::move(asking);
    // The page is tested first, because counter_ can be read only while it exists. Throwing
    // instead of returning an empty result keeps a dropped answer from looking like a real empty
    // page.
    if (!self || self->counter_ != kept)
        throw StaleListAnswer{};
    co_return result;
}

// An empty statusLabel_ means that no status has been chosen yet, which is shown as "All".
void ResturnVisitPage::refreshButtons()
{
    dateButton_->setText(mediumDate(begin_) + u" – "_s + mediumDate(end_));
    statusButton_->setText(statusLabel_.isEmpty() ? L10n::text(u"全部"_s, u"全部"_s, u"All"_s) : statusLabel_);
}

// Groups appear in the order in which their key is first met, and rows keep their order within a
// group. Rows with keys A, B, A give A with the first and third row, then B with the second, so a
// day continued on a later page joins its existing group. The search is linear over the groups
// found so far.
QList<std::pair<QString, QList<DynamicModel>>> ResturnVisitPage::group(const QList<DynamicModel>& rows)
{
    QList<std::pair<QString, QList<DynamicModel>>> out;
    for (const DynamicModel& r : rows) {
        const QString key = ServiceLogic::visitGroupKey(r.raw(u"RETURNVISITDATE"_s));
        auto it = std::find_if(out.begin(), out.end(), [&](const auto& g) { return g.first == key; });
        if (it == out.end())
            out.append({key, {r}});
        else
            it->second.append(r);
    }
    return out;
}

QString ResturnVisitPage::groupHeader(const QString& key, qint64 count)
{
    // Chinese shows the key as it stands, followed by the count.
    const QString n = QString::number(count);
    if (chinese())
        return key + u' ' + n + L10n::text(u"条"_s, u"筆"_s, u"条"_s);
    // Only the part of the key before the first space is read as a date. A key starting with
    // "2024-03-05" and three rows give "Follow-ups for Tuesday, March 5, 2024: 3"; if that part is
    // no date, the whole key is shown instead.
    const QDate day = QDate::fromString(key.section(u' ', 0, 0), u"yyyy-MM-dd"_s);
    const QString d = day.isValid() ? QLocale(QLocale::English).toString(day, u"dddd, MMMM d, yyyy"_s) : key;
    return u"Follow-ups for "_s + d + u": "_s + n;
}

// Zero has a wording of its own. In English 1 gives "Followed up 1 time" and 2 gives "Followed up
// 2 times".
QString ResturnVisitPage::countLabel(qint64 n)
{
    if (n == 0)
        return L10n::text(u"尚未回访"_s, u"尚未回訪"_s, u"No follow-up yet"_s);
    const QString c = QString::number(n);
    return L10n::text(u"已回访"_s + c + u"次"_s, u"已回訪"_s + c + u"次"_s,
                      u"Followed up "_s + c + (n == 1 ? u" time"_s : u" times"_s));
}

QWidget* ResturnVisitPage::rowOf(const DynamicModel& r)
{
    const QString id = r.str(u"ID"_s);
    const QVariant item = QVariant::fromValue(r);
    const QVariant open = layout_ ? layout_->selectedItem() : QVariant();
    // The layout's selection is not enough for the mark, since recordOpen_ is cleared when the
    // record closes. Items are compared by encoded ID, not as whole rows, so a reload that changes
    // other fields keeps the mark.
    const bool selected = recordOpen_ && open.isValid() && visitIdentity(open) == visitIdentity(item);
    QPointer<ResturnVisitPage> self = this;
    // The selection rebuilds the rows, this one too: it is chosen in a later turn.
    auto* row = new VisitRow(
        [self, item] {
            // The item is captured by value because this row may be deleted before the queued call
            // runs. The page is checked again inside that call, as it can go away between the two
            // turns.
            if (self)
                QMetaObject::invokeMethod(
                    self.data(),
                    [self, item] {
                        if (!self || !self->layout_)
                            return;
                        // Must be set before select(): the selection signal rebuilds the rows, and
                        // rowOf() would leave the new one unmarked if the flag were still false.
                        self->recordOpen_ = true;
                        self->layout_->select(item);
                    },
                    Qt::QueuedConnection);
        },
        selected);
    row->setObjectName(u"visit-row-"_s + id);
    const bool done = r.boolean(u"ISRETURNVISIT"_s);
    const QString name = r.str(u"VIPNAME"_s), phone = r.str(u"MOBILENO"_s), goods = r.str(u"GOODSNAME"_s);
    const QString count = countLabel(r.integer(u"RETURNVISITCOUNT"_s));
    QWidget* photo = ReportImage::url(r.str(u"IMAGEURL"_s), u"g头像"_s, 40);
    photo->setFixedSize(40, 40);
    auto* countView = line(this, count, 2, false, true);
    countView->setAlignment(Qt::AlignRight);
    auto* chevron = new QLabel;
    chevron->setPixmap(
        UiGlyphs::pixmap(Glyph::chevronRight, AppTheme::of(this).scheme.onSurfaceVariant, 18, devicePixelRatioF()));
    // The namespace is spelled out because the local variable `row` hides the function of that
    // name. Passing the variable last lays the parts out on the tappable row itself.
    PageLayout::row(
        {photo,
         part(column({line(this, name, 1, true), line(this, phone, 1, false, true), line(this, goods, 1, false, true)},
                     Gap::hair),
              1),
         column({statusChip(done), countView}, Gap::hair), chevron},
        Gap::card, Inset::card, row);
    // The whole row is read as one sentence made of the texts on show, without the empty ones: a
    // pending visit with a name alone reads "Li, Pending, No follow-up yet".
    QStringList spoken;
    for (const QString& s : {name, phone, goods,
                             done ? L10n::text(u"已完成"_s, u"已完成"_s, u"Completed"_s)
                                  : L10n::text(u"未完成"_s, u"未完成"_s, u"Pending"_s),
                             count})
        if (!s.isEmpty())
            spoken << s;
    row->setAccessibleName(spoken.join(u", "_s));
    return row;
}

void ResturnVisitPage::syncItems()
{
    // The layout finds the open row again among the loaded ones; the rows follow once.
    if (layout_) {
        QVariantList items;
        for (const DynamicModel& r : std::as_const(list_->items))
            items << QVariant::fromValue(r);
        // setItems() may change the selection, whose signal also rebuilds the rows. With the
        // layout's signals held back, only the call below does so, after the layout has its new
        // items.
        const QSignalBlocker quiet(layout_);
        layout_->setItems(items);
    }
    rebuildRows();
}

// Clears the box and builds its content again from the controller's state and the current
// selection. It runs after each list change, selection change and closing of a record, so nothing
// that must last may be stored in a row widget.
void ResturnVisitPage::rebuildRows()
{
    // takeAt() passes ownership of the layout item but leaves the widget alive. Old widgets are
    // hidden at once and deleted later, because one of them may still be handling the click that
    // led here. The stretch at the end has no widget, hence the check.
    while (QLayoutItem* item = rowsBox_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    // Waits for loaded(), so the empty note does not flash up while the first answer is still
    // under way.
    if (list_->loaded() && list_->items.isEmpty()) {
        auto* none = UiText::label(L10n::text(u"暂无数据"_s, u"暫無資料"_s, u"No data available"_s), UiText::kSmall, {},
                                   {}, this);
        none->setObjectName(u"visit-empty"_s);
        none->setAlignment(Qt::AlignCenter);
        rowsBox_->addWidget(none);
    }
    for (const auto& [key, rows] : group(list_->items)) {
        // The number in the header counts the rows loaded so far, so it can grow when the next
        // page brings more of the same day.
        auto* header = line(this, groupHeader(key, rows.size()), 0, true, true);
        header->setObjectName(u"visit-day"_s);
        rowsBox_->addWidget(header);
        for (const DynamicModel& r : rows)
            rowsBox_->addWidget(rowOf(r));
    }
    if (!list_->items.isEmpty()) {
        // The last page is tested before loading, so a finished list keeps its closing text. The
        // button works only when neither holds; otherwise it just serves as a line of text.
        const QString label = list_->isLastPage()
            ? L10n::text(u"已经全部加载完毕"_s, u"已載入全部資料"_s, u"All items have been loaded"_s)
            : list_->loading()
            ? L10n::text(u"正在加载更多的数据..."_s, u"正在載入更多資料..."_s, u"Loading more data..."_s)
            : L10n::text(u"点击或上拉加载更多"_s, u"點擊或上拉以載入更多"_s, u"Tap or pull up to load more"_s);
        auto* more = new PaintedButton(label, PaintedButton::textLook(UiColors::primary));
        more->setObjectName(u"visit-more"_s);
        more->setEnabled(!list_->isLastPage() && !list_->loading());
        // The list is the connection's context: a click reaches it only while it lives.
        connect(more, &QAbstractButton::clicked, list_,
                [list = list_] { launchDetached([list] { return list->loadMore(); }); });
        rowsBox_->addWidget(more);
    }
    rowsBox_->addStretch(1);
    // Lay the rows out now: the end of the list is measured a turn after this change, and a
    // range not grown yet would read as a page too short for the view and ask for the next one.
    rowsBox_->activate();
}

// The dialog works with days, so the stored milliseconds are turned into local dates first.
// Cancelling leaves the period and the rows as they are.
QCoro::Task<void> ResturnVisitPage::chooseDate()
{
    QPointer<ResturnVisitPage> self = this;
    const QDate b = QDateTime::fromMSecsSinceEpoch(begin_).date();
    const QDate e = QDateTime::fromMSecsSinceEpoch(end_).date();
    QCoro::Task<std::optional<std::pair<QDateTime, QDateTime>>> asking = showDateRangeDialog(this, b, e);
    const std::optional<std::pair<QDateTime, QDateTime>> picked = co_await std::move(asking);
    if (!self || !picked)
        co_return;
    // The days as the user saw them: local midnights of the first and the last day.
    self->begin_ = ServiceLogic::localDayMs(picked->first.date());
    self->end_ = ServiceLogic::localDayMs(picked->second.date());
    self->refreshButtons();
    // The fields and the button text are updated before the load, because fetch() takes the period
    // from the fields.
    co_await self->list_->loadData();
}

QCoro::Task<void> ResturnVisitPage::chooseStatus()
{
    QPointer<ResturnVisitPage> self = this;
    // The position in this list matters, not the wording: chooseStatus() derives the filter from
    // it, so both language lists must keep the same order.
    const QStringList choices = chinese() ? QStringList{u"全部"_s, u"未完成"_s, u"已完成"_s}
                                          : QStringList{u"All"_s, u"Pending"_s, u"Completed"_s};
    QCoro::Task<std::optional<QString>> asking =
        Dialogs::select(choices, L10n::text(u"回访状态"_s, u"回訪狀態"_s, u"Follow-up Status"_s));
    const std::optional<QString> picked = co_await std::move(asking);
    // Cancelling gives -1 and leaves the filter unchanged.
    const int at = picked ? int(choices.indexOf(*picked)) : -1;
    if (!self || at < 0)
        co_return;
    // The shift by one makes "All" -1, "Pending" 0 and "Completed" 1, which is the value the query
    // carries.
    self->filterIndex_ = at - 1;
    self->statusLabel_ = *picked;
    self->refreshButtons();
    co_await self->list_->loadData();
}

// Empties the search, runs the scanner and searches for the code it returns. An outcome without a
// code can still ask for a load, which then runs with whatever the field holds.
QCoro::Task<void> ResturnVisitPage::scan()
{
    QPointer<ResturnVisitPage> self = this;
    {
        // Clearing the field would otherwise announce a text change and start a load before the
        // scanner has even opened.
        const QSignalBlocker quiet(search_->field());
        search_->field()->clear();
    }
    QCoro::Task<ServiceScan::Outcome> scanning = scan_.scan(this, scanner);
    const ServiceScan::Outcome outcome = co_await std::move(scanning);
    if (!self || !outcome.reload)
        co_return;
    if (outcome.code) {
        // Also set silently, so the code leads to the one load below and not to a second one from
        // the change handler.
        const QSignalBlocker quiet(self->search_->field());
        self->search_->field()->setText(*outcome.code);
    }
    co_await self->list_->loadData();
}

// Reloads when the search field gains or loses focus. The event is passed on to the base class and
// never swallowed, so the field still handles its own focus.
bool ResturnVisitPage::eventFilter(QObject* watched, QEvent* event)
{
    if (search_ && watched == search_->field()
        && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        // Queued so that the focus change finishes first. By then the page may be hidden or gone,
        // as when leaving it is what took the focus away, and no load is wanted.
        QMetaObject::invokeMethod(
            this,
            [self = QPointer<ResturnVisitPage>(this)] {
                if (self && self->isVisible())
                    self->reload();
            },
            Qt::QueuedConnection);
    }
    return AppPage::eventFilter(watched, event);
}

// ---- the record ----------------------------------------------------------------------------------------

ResturnVisitLogPage::ResturnVisitLogPage(QString detailId, QWidget* parent)
    : AppPage(parent), detailId_(std::move(detailId))
{
    // Builds just the frame and an empty column; the cards follow in build() when the answer has
    // arrived.
    setObjectName(u"ResturnVisitLogPage"_s);
    content_ = new QWidget;
    column_ = new QVBoxLayout(content_);
    column_->setContentsMargins(marginsOf(Inset::page, this));
    column_->setSpacing(spacingOf(Gap::section, this));
    NavScaffoldOptions s;
    s.title = L10n::text(u"售后回访记录"_s, u"售後回訪記錄"_s, u"After-sales Follow-up Records"_s);
    s.body = PageBody::scrolling(content_, 1200);
    NavScaffold::mount(this, s);
}

void ResturnVisitLogPage::showEvent(QShowEvent* event)
{
    AppPage::showEvent(event);
    // A page can be shown several times, for instance after being covered. Loading just once
    // matters because build() appends to the column without clearing it, so a second run would
    // show the cards twice.
    if (started_)
        return;
    started_ = true;
    launchDetached([self = QPointer<ResturnVisitLogPage>(this)]() -> QCoro::Task<void> {
        if (self)
            co_await self->load();
    });
}

QString ResturnVisitLogPage::logTitle(const DynamicModel& record)
{
    // WRITETIME is in milliseconds since the epoch and shown in local time, with the weekday in
    // the app's language: RN 2 can give "Visit 2, recorded 2024-03-05 14:30:00 Tuesday".
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(record.integer(u"WRITETIME"_s));
    const QLocale locale = chinese() ? QLocale(QLocale::Chinese) : QLocale(QLocale::English);
    const QString t = at.toString(u"yyyy-MM-dd HH:mm:ss"_s) + u' ' + locale.toString(at.date(), u"dddd"_s);
    const QString rn = QString::number(record.integer(u"RN"_s));
    return L10n::text(u"第"_s + rn + u"次回访 记录时间："_s + t, u"第"_s + rn + u"次回訪 記錄時間："_s + t,
                      u"Visit "_s + rn + u", recorded "_s + t);
}

// Fetches the member and the past visits in a single answer. The fields are filled before build(),
// which reads them to decide which cards to show.
QCoro::Task<void> ResturnVisitLogPage::load()
{
    QPointer<ResturnVisitLogPage> self = this;
    JsonMap answer;
    try {
        QCoro::Task<JsonMap> asking = ServiceRequests::returnVisitRecord(detailId_);
        answer = co_await std::move(asking);
    } catch (const ApiException& e) {
        // Uses the exception's text and no member, so this branch needs no check of the page. The
        // column stays empty after a failure.
        Hud::loading(e.message());
        co_return;
    }
    if (!self)
        co_return;
    self->vip_ = DynamicModel(J::map(answer.value(u"VipData"_s)));
    // The form's state starts from the stored one, and the segments change this copy while vip_
    // keeps what the server sent.
    self->completed_ = self->vip_.boolean(u"ISRETURNVISIT"_s);
    self->history_.clear();
    for (const JsonMap& m : J::mapList(answer.value(u"List"_s)))
        self->history_ << DynamicModel(m);
    self->loaded_ = true;
    self->build();
}

void ResturnVisitLogPage::build()
{
    QWidget* card = memberCard();
    QWidget* figures = figuresCard();
    column_->addWidget(card);
    column_->addWidget(figures);
    // A visit already completed gets no form, so remark_ and saveButton_ are created only for a
    // pending one. Code that uses them has to allow for their absence.
    if (!vip_.boolean(u"ISRETURNVISIT"_s))
        column_->addWidget(visitForm());
    addHistory();
    column_->addStretch(1);
}

// The member's photo, name, phone and card number, with a button that calls them.
QWidget* ResturnVisitLogPage::memberCard()
{
    const AppTheme& t = AppTheme::of(this);
    const DynamicModel& v = vip_;
    QWidget* photo = ReportImage::url(v.str(u"IMAGEURL"_s), u"g头像白"_s, 72);
    photo->setFixedSize(72, 72);
    photo->setAccessibleName(L10n::text(u"会员头像"_s, u"會員頭像"_s, u"Member avatar"_s));
    // SEX is compared as text: "0" is Mr, "1" is Ms, and any other value, empty included, reads
    // "Not set".
    const QString sex = v.str(u"SEX"_s) == u"0" ? L10n::text(u"先生"_s, u"先生"_s, u"Mr"_s)
        : v.str(u"SEX"_s) == u"1"               ? L10n::text(u"女士"_s, u"女士"_s, u"Ms"_s)
                                                : L10n::text(u"未设置"_s, u"未設定"_s, u"Not set"_s);
    const QString phone = v.str(u"MOBILENO"_s);
    const QString pay = QString::number(v.integer(u"PAYCOUNT"_s));
    auto* call = new QToolButton;
    call->setObjectName(u"visit-call"_s);
    call->setIcon(UiGlyphs::icon(Glyph::phone, t.scheme.primary, 22));
    call->setToolTip(L10n::text(u"拨打 "_s, u"撥打 "_s, u"Call "_s) + phone);
    // The button shows only an icon, so the tooltip with the number doubles as its spoken name.
    call->setAccessibleName(call->toolTip());
    call->setAutoRaise(true);
    connect(call, &QToolButton::clicked, this, [this] {
        launchDetached([self = QPointer<ResturnVisitLogPage>(this)]() -> QCoro::Task<void> {
            if (self)
                co_await self->call();
        });
    });
    QWidget* info = column(
        {UiText::label(v.str(u"NAME"_s) + u"  "_s + sex, UiText::Role{&TextTheme::titleSmall, UiText::Ink::normal}, {},
                       {}, this),
         UiText::label(L10n::text(u"tel."_s, u"電話："_s, u"Phone: "_s) + phone, UiText::kSmall, {}, {}, this),
         UiText::label(L10n::text(u"消费:"_s + pay + u"次"_s, u"消費："_s + pay + u"次"_s, u"Transactions: "_s + pay),
                       UiText::kSmall, {}, {}, this),
         UiText::label(L10n::text(u"No."_s, u"No."_s, u"No. "_s) + v.str(u"CODE"_s), UiText::kSmall, {}, {}, this)},
        Gap::hair);
    // The data can hold the literal word "无" (none) instead of an empty flag. It is compared as
    // stored, whatever the display language, and gets no chip.
    if (v.has(u"VIPFLAG"_s) && !v.str(u"VIPFLAG"_s).isEmpty() && v.str(u"VIPFLAG"_s) != u"无") {
        auto* flag = new FilterChip(v.str(u"VIPFLAG"_s));
        flag->setObjectName(u"visit-vip-flag"_s);
        flag->setEnabled(false);
        info->layout()->addWidget(flag);
    }
    auto* card = new SectionCard({});
    card->addChild(PageLayout::row({photo, part(info, 1), call}, Gap::card, Inset::card));
    return card;
}

QWidget* ResturnVisitLogPage::figuresCard()
{
    // A missing key shows as 0, while a value that is present is shown exactly as it came. The key
    // also ends the object name, as in "visit-figure-MONEY".
    const auto figure = [this](const QString& label, const QString& key) {
        const QString value = vip_.has(key) ? vip_.str(key) : u"0"_s;
        auto* w =
            column({UiText::label(label, UiText::kSmall, {}, {}, this),
                    UiText::label(value, UiText::Role{&TextTheme::titleSmall, UiText::Ink::normal}, {}, {}, this)},
                   Gap::hair, Inset::card);
        w->setObjectName(u"visit-figure-"_s + key);
        return w;
    };
    auto* figures = new SectionCard({});
    figures->addChild(
        PageLayout::row({part(figure(L10n::text(u"积分"_s, u"積分"_s, u"Points"_s), u"INTEGRAL"_s), 1),
                         part(figure(L10n::text(u"余额（¥）"_s, u"餘額（¥）"_s, u"Balance (¥)"_s), u"MONEY"_s), 1),
                         part(figure(L10n::text(u"优惠券"_s, u"優惠券"_s, u"Coupons"_s), u"COUPONNUM"_s), 1)},
                        Gap::tight));
    return figures;
}

// The follow-up form of a member not yet visited: remark, state and save.
QWidget* ResturnVisitLogPage::visitForm()
{
    auto* form = new SectionCard({.title = L10n::text(u"售后回访"_s, u"售後回訪"_s, u"After-sales Follow-up"_s)});
    form->setObjectName(u"visit-form"_s);
    // Has to come first: it creates remark_ and counter_, which the column below puts in place.
    remarkField();
    // Segment 0 is pending and 1 completed. Switching only changes completed_; nothing is sent
    // until the user saves.
    auto* segments = new SegmentedControl({.labels = {L10n::text(u"未完成"_s, u"未完成"_s, u"Pending"_s),
                                                      L10n::text(u"已完成"_s, u"已完成"_s, u"Completed"_s)},
                                           .selected = completed_ ? 1 : 0,
                                           .onSelected = [this](int i) { completed_ = i == 1; }});
    segments->setObjectName(u"visit-completed"_s);
    saveButton_ =
        new PaintedButton(L10n::text(u"保存"_s, u"儲存"_s, u"Save"_s), PaintedButton::filledLook(UiColors::primary));
    saveButton_->setObjectName(u"visit-save"_s);
    saveButton_->setMinimumSize(200, 44);
    connect(saveButton_, &QAbstractButton::clicked, this, [this] {
        launchDetached([self = QPointer<ResturnVisitLogPage>(this)]() -> QCoro::Task<void> {
            if (self)
                co_await self->save();
        });
    });
    form->addChild(column({UiText::label(L10n::text(u"备注说明"_s, u"備註說明"_s, u"Remark"_s),
                                         UiText::Role{&TextTheme::bodySmall, UiText::Ink::normal}, {}, {}, this),
                           remark_, counter_, segments, PageLayout::row({stretch(), saveButton_})},
                          Gap::item, Inset::card));
    return form;
}

// The remark field and its counter.
void ResturnVisitLogPage::remarkField()
{
    remark_ = new AppTextField({.hint = L10n::text(u"备注说明(选填)"_s, u"備註說明（選填）"_s, u"Remark (optional)"_s),
                                .keyboardType = KeyboardType::multiline,
                                .maxLines = 6,
                                .minLines = 4,
                                .semanticLabel = L10n::text(u"备注说明"_s, u"備註說明"_s, u"Remark"_s)});
    remark_->setObjectName(u"visit-remark"_s);
    counter_ = UiText::label(u"0/200"_s, UiText::kSmall, {}, {}, this);
    counter_->setObjectName(u"visit-remark-count"_s);
    counter_->setAlignment(Qt::AlignRight);
    // The limit and the live count depend on the multi-line editor; without one the field has
    // neither.
    if (QPlainTextEdit* area = remark_->textEdit()) {
        // At most 200 characters: a paste that would pass them keeps only what fits.
        auto last = std::make_shared<std::pair<QString, std::pair<int, int>>>();
        // `last` is shared by both handlers and holds the text with its selection, which the text
        // handler passes to visitRemark() as the state before the edit.
        connect(area, &QPlainTextEdit::cursorPositionChanged, this, [area, last] {
            const QTextCursor c = area->textCursor();
            *last = {area->toPlainText(), {c.selectionStart(), c.selectionEnd()}};
        });
        connect(area, &QPlainTextEdit::textChanged, this, [this, area, last] {
            const QString now = area->toPlainText();
            const QString kept = ServiceLogic::visitRemark(last->first, last->second.first, last->second.second, now);
            if (kept != now) {
                // setPlainText() would call this same handler again, so the editor's signals are
                // held back while the text is replaced.
                const QSignalBlocker quiet(area);
                // Places the caret after the part of the paste that was kept. With 195 characters,
                // the caret at 10 and 20 pasted, 200 are kept: 10 + 200 - 195 + 0 = 15, behind the
                // 5 that fitted. If 4 characters had been selected, they are replaced too and the
                // caret lands at 19.
                const int caret = std::min<int>(int(kept.size()),
                                                last->second.first + int(kept.size()) - int(last->first.size())
                                                    + (last->second.second - last->second.first));
                area->setPlainText(kept);
                QTextCursor c = area->textCursor();
                // Replacing the whole text puts the caret back at the start, so it is set again,
                // clamped to the length because a position outside the text is not valid.
                c.setPosition(std::clamp(caret, 0, int(kept.size())));
                area->setTextCursor(c);
            }
            *last = {area->toPlainText(), {area->textCursor().selectionStart(), area->textCursor().selectionEnd()}};
            // size() counts UTF-16 units, so an emoji outside the basic plane adds 2 to the number
            // shown.
            counter_->setText(QString::number(area->toPlainText().size()) + u"/200"_s);
        });
    }
}

// The heading over the visits so far, and one card for each.
void ResturnVisitLogPage::addHistory()
{
    // The heading appears even without visits, with a note card below it. Visits keep the order in
    // which the answer listed them.
    column_->addWidget(UiText::label(L10n::text(u"售后回访"_s, u"售後回訪"_s, u"After-sales Follow-up"_s),
                                     UiText::Role{&TextTheme::titleSmall, UiText::Ink::normal}, {}, {}, this));
    if (history_.isEmpty()) {
        auto* none = new SectionCard({});
        none->addChild(UiText::label(L10n::text(u"暂无数据"_s, u"暫無資料"_s, u"No data available"_s), UiText::kSmall,
                                     {}, {}, this));
        none->setObjectName(u"visit-history-empty"_s);
        column_->addWidget(none);
    }
    for (const DynamicModel& h : history_) {
        auto* c = new SectionCard({.title = logTitle(h)});
        c->setObjectName(u"visit-history"_s);
        auto* remark =
            UiText::label(h.str(u"REMARK"_s), UiText::Role{&TextTheme::bodySmall, UiText::Ink::normal}, {}, {}, this);
        remark->setWordWrap(true);
        c->addChild(column({remark}, Gap::none, Inset::card));
        column_->addWidget(c);
    }
}

// The flag stops a second save() and the disabled button shows it. The button exists only together
// with the form.
void ResturnVisitLogPage::setBusy(bool busy)
{
    saving_ = busy;
    if (saveButton_)
        saveButton_->setEnabled(!busy);
}

// Sends the remark and the chosen state under this record's ID. It returns at once while another
// save runs or when there is no form, and it refuses an empty remark before anything is sent.
QCoro::Task<void> ResturnVisitLogPage::save()
{
    if (saving_ || !remark_)
        co_return;
    const QString remark = remark_->text();
    if (remark.isEmpty()) {
        Hud::toast(L10n::text(u"回访内容不能为空"_s, u"回訪內容不可為空"_s, u"Follow-up notes cannot be empty"_s));
        co_return;
    }
    QPointer<ResturnVisitLogPage> self = this;
    RecordWrite::Request write{
        .code = ServiceRequests::kSaveReturnVisitCode,
        .params = ServiceRequests::saveReturnVisitParams(detailId_, remark, completed_),
        .busy = [this](bool on) { setBusy(on); },
        .doneText = L10n::text(u"保存成功"_s, u"儲存成功"_s, u"Saved successfully"_s),
    };
    try {
        QCoro::Task<std::optional<Json>> sending = RecordWrite::submit(this, std::move(write));
        co_await std::move(sending);
    } catch (...) {
        // The message is shown even if the page has been closed meanwhile, since the user should
        // learn that the write failed. Only the release of the button needs the page, and it makes
        // another attempt possible.
        Hud::loading(errorText(std::current_exception(), L10n::text(u"保存失败"_s, u"儲存失敗"_s, u"Saving failed"_s)));
        if (self)
            self->setBusy(false);
    }
}

// An empty or one-character number brings up a notice instead of a call. This checks the length
// alone, so any longer text is handed to the phone as it is.
QCoro::Task<void> ResturnVisitLogPage::call()
{
    const QString phone = vip_.str(u"MOBILENO"_s);
    if (phone.size() < 2) {
        co_await Dialogs::alert(L10n::text(u"电话号码有误"_s, u"電話號碼有誤"_s, u"Invalid phone number"_s));
        co_return;
    }
    co_await Phone::call(phone);
}
