/*
 * Shows a paged report as a table card in wide modern windows and as separate cards elsewhere.
 * Each appearance runs refresh(), which replaces rows_ with page 1, and scrolling to the end runs
 * loadMore(), which appends the next page. On success both go through rebuild(), which hands the
 * rows to lazy blocks that ask tableRow() or cardRow() for a row by its index in rows_.
 * generation_ lets a newer refresh outdate every request still under way. The sum header at the
 * end follows a ReportTab instead and shares only the label helpers.
 */
#include "core/report/report_simple_page.h"

#include "core/l10n/l10n.h"
#include "core/net/api.h"
#include "core/net/api_exception.h"
#include "core/report/report_row_shell.h"
#include "core/report/report_table_row.h"
#include "core/ui/adaptive/window_class.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/list/lazy_row_block.h"
#include "core/ui/list/paged_list_controller.h"
#include "core/ui/list/paged_list_view.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/ui_colors.h"
#include "core/ui/theme/ui_style_probe.h"
#include "core/utils/a11y_format.h"
#include "core/utils/detached_task.h"
#include "core/utils/error_text.h"

#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Empties the layout at once, while the widgets are deleted later from the event loop. Hiding them
// first keeps the old content from showing beside the new until then. Only widgets directly in the
// layout are reached, so nested content must sit inside one of them to go with it.
void clearWidgets(QLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
}

QLabel* secondaryLabel(const QString& text)
{
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

// The emphasised text of a record: semi-bold in the error colour.
void emphasize(QLabel* label)
{
    // A plain QLabel paints with WindowText, so changing that role recolours it. A label from
    // secondaryLabel() paints with PlaceholderText and would keep its colour.
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, UiColors::error(label));
    label->setPalette(p);
    QFont f = label->font();
    f.setWeight(QFont::DemiBold);
    label->setFont(f);
}

// A left and a right text; the right one emphasised in the error colour when asked.
QWidget* fieldPair(const QString& left, const QString& right, bool emphasizeRight, bool secondary)
{
    // Two empty texts give no widget at all, so the caller must test for null before adding the
    // line.
    if (left.isEmpty() && right.isEmpty())
        return nullptr;
    auto* pair = new QWidget;
    auto* row = new QHBoxLayout(pair);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    auto* l = secondary ? secondaryLabel(left) : new QLabel(left);
    l->setWordWrap(true);
    row->addWidget(l, 1);
    auto* r = secondary ? secondaryLabel(right) : new QLabel(right);
    r->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    if (emphasizeRight)
        emphasize(r);
    row->addWidget(r);
    return pair;
}

const int kMaxBody = 960;

// Runs an action when the widget it watches is clicked or activated from the keyboard.
class TapFilter : public QObject
{
public:
    // The filter is a child of its target and is deleted with it, so callers create it with new
    // and keep no pointer.
    TapFilter(QWidget* target, std::function<void()> action) : QObject(target), action_(std::move(action))
    {
        // Without a focus policy the target could not take the keyboard focus, and the key branch
        // below would not be reached.
        target->setFocusPolicy(Qt::StrongFocus);
        target->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonRelease) {
            action_();
            return true;
        }
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
                action_();
                return true;
            }
        }
        return false;
    }

private:
    std::function<void()> action_;
};

// A column is as wide as its widest text, up to its limit; its texts wrap inside that width.
int columnWidth(const QFontMetrics& fm, const QStringList& texts, int limit)
{
    // Each line of a text is measured by itself, with 2 pixels added. Lines of 90 and 150 pixels
    // under a limit of 200 give 152, while a line of 300 gives 200 and has to wrap.
    int widest = 0;
    for (const QString& t : texts)
        for (const QString& line : t.split(u'\n'))
            widest = std::max(widest, fm.horizontalAdvance(line.trimmed()) + 2);
    return std::min(widest, limit);
}

// The rows' scroll area, asking for the height of its rows: a dialog around the page takes its
// height from the page's hint, and QScrollArea answers the hint of its first content (the heading
// alone, before the answer) ever after, so the drill-down stayed a strip over its first row.
class RowsScrollArea : public QScrollArea
{
public:
    void follow(QWidget* content)
    {
        setWidget(content);
        content->installEventFilter(this);
    }
    QSize sizeHint() const override
    {
        QWidget* content = widget();
        if (!content)
            return QScrollArea::sizeHint();
        const int frame = 2 * frameWidth();
        const QSize hint = content->sizeHint();
        // Wrapped rows need a width before they have a height. The viewport's width is used once
        // there is one, and the content's own hint until then.
        const int width = viewport()->width() > 0 ? viewport()->width() : hint.width();
        const int height = content->hasHeightForWidth() ? content->heightForWidth(width) : hint.height();
        // The minimum hint is a floor under the height, and the frame is added on both sides
        // because the hint is for the whole scroll area, not for its viewport.
        return {hint.width() + frame, std::max(height, content->minimumSizeHint().height()) + frame};
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Rows came or went: the page, and a dialog sized to it, asks again.
        if (watched == widget() && event->type() == QEvent::LayoutRequest)
            updateGeometry();
        return QScrollArea::eventFilter(watched, event);
    }
};

} // namespace

// The wide layout's table in a filled card; the card scrolls sideways rather than squeezing its
// columns when the window is narrower than the table.
class ReportSimpleTable : public QFrame
{
public:
    ReportSimpleTable(QWidget* table, QWidget* parent) : QFrame(parent)
    {
        setObjectName(u"report-simple-card"_s);
        auto* box = new QVBoxLayout(this);
        box->setContentsMargins(0, 0, 0, 0);
        area_ = new QScrollArea;
        area_->setObjectName(u"report-simple-card-scroll"_s);
        area_->setFrameShape(QFrame::NoFrame);
        area_->setWidgetResizable(true);
        area_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        area_->viewport()->setAutoFillBackground(false);
        area_->setWidget(table);
        // The card paints the fill; setWidget would cover it with the window colour.
        table->setAutoFillBackground(false);
        box->addWidget(area_);
        table->adjustSize();
        table_ = table;
        table->installEventFilter(this);
        fitHeight();
    }
    QScrollArea* area() const { return area_; }
    // The card's height again, once the table holds its rows.
    void fit()
    {
        table_->adjustSize();
        fitHeight();
    }

protected:
    // Rows come and go as the page scrolls and stand-in heights become measured ones.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == table_ && (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Resize))
            fitHeight();
        return QFrame::eventFilter(watched, event);
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(AppTheme::of(this).scheme.surfaceContainerLow);
        p.drawRoundedRect(QRectF(rect()), 12, 12);
    }

private:
    // Only sideways: the page scrolls the rows, so the card is as high as the whole table.
    void fitHeight()
    {
        // The table must already have its layout when the card is made, since the height is taken
        // from it here.
        QLayout* column = table_->layout();
        // In a narrow window the table keeps its minimum width and scrolls sideways, so the height
        // is worked out for that width and not for the squeezed one.
        const int width = std::max(table_->width(), table_->minimumSizeHint().width());
        const int rows = column->hasHeightForWidth() ? column->totalHeightForWidth(width) : table_->sizeHint().height();
        // Room for the horizontal scroll bar is always included, so the bar appearing or going
        // does not change the card's height.
        const int h = rows + area_->horizontalScrollBar()->sizeHint().height();
        // Table events lead back here, so the height is set only when it differs. Setting it each
        // time would ask for another layout pass without need.
        if (area_->height() != h || area_->minimumHeight() != h)
            area_->setFixedHeight(h);
    }

    QScrollArea* area_;
    QWidget* table_ = nullptr;
};

// The request function is called anew for every load, so it can return changed filters. Without
// onTap the rows are neither clickable nor focusable through a TapFilter. The constructor only
// builds the empty page; the first load waits for viewWillAppear().
ReportSimplePage::ReportSimplePage(std::optional<QString> title, std::function<ReportRequest()> request, Tap onTap,
                                   bool showSum, QWidget* parent)
    : AppPage(parent), PageLifecycle(this), title_(std::move(title)), request_(std::move(request)),
      onTap_(std::move(onTap)), showSum_(showSum), refresh_(new PullRefreshController(this))
{
    setObjectName(u"ReportSimplePage"_s);
    setupContent();
}

// No title at all and an empty title are different cases: the first leaves the bar blank, the
// second shows the general report name. The four key strings are replaced by a text in the current
// language, and any other string is shown as it is.
QString ReportSimplePage::titleFor(const std::optional<QString>& title)
{
    if (!title)
        return QString();
    if (title->isEmpty())
        return L10n::text(u"通用报表"_s, u"通用報表"_s, u"General report"_s);
    if (*title == u"__report_bill_day_sale_title__"_s)
        return L10n::text(u"日营业额"_s, u"日營業額"_s, u"Daily sales"_s);
    if (*title == u"__report_bill_shop_expense_title__"_s)
        return L10n::text(u"店铺支出"_s, u"店鋪支出"_s, u"Shop expense"_s);
    if (*title == u"__report_bill_vip_recharge_title__"_s)
        return L10n::text(u"会员充值"_s, u"會員儲值"_s, u"Member recharge"_s);
    if (*title == u"__report_bill_vip_sale_title__"_s)
        return L10n::text(u"会员消费"_s, u"會員消費"_s, u"Member sales"_s);
    return *title;
}

void ReportSimplePage::setupContent()
{
    auto* top = new QWidget;
    top_ = new QVBoxLayout(top);
    top_->setContentsMargins(10, 8, 10, 8);
    top_->setSpacing(4);

    auto* content = new QWidget;
    body_ = new QVBoxLayout(content);
    body_->setContentsMargins(0, 0, 0, 16);
    body_->setSpacing(UiStyleProbe::isClassic(this) ? 0 : 12);
    auto* rows = new RowsScrollArea;
    scroll_ = rows;
    scroll_->setObjectName(u"report-simple-rows"_s);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    rows->follow(content);
    // Reaching the end of the rows is noticed through this signal, which is what starts the next
    // page.
    connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { maybeLoadMore(); });

    NavScaffoldOptions o;
    o.title = titleFor(title_);
    o.header = top;
    o.body = scroll_;
    NavScaffold::mount(this, o);
    rebuildTop();
}

// Every appearance loads page 1 again, so coming back to the page replaces its rows.
void ReportSimplePage::viewWillAppear()
{
    launchDetached([self = QPointer<ReportSimplePage>(this)]() -> QCoro::Task<void> {
        if (self)
            co_await self->refresh();
    });
}

QString ReportSimplePage::message(std::exception_ptr error)
{
    return ::errorText(error, QString());
}

// Loads page 1 and returns true only if its answer was taken. After each co_await the page may be
// gone or a newer refresh may have begun, so both are tested before a member is touched, self
// first because generation_ is read through it.
QCoro::Task<bool> ReportSimplePage::refresh()
{
    QPointer<ReportSimplePage> self = this;
    const ReportRequest request = request_ ? request_() : ReportRequest();
    // PN is written into a shallow copy and not into the map that request_ returned.
    JsonMap params = request.params.shallowCopy();
    params.insert(u"PN"_s, qint64(1));
    // If one refresh holds 4 and a second one raises the counter to 5, the first sees 4 against 5
    // when its answer comes and drops it. A loadMore() begun before the second refresh is dropped
    // the same way.
    const int g = ++generation_;
    page_ = 1;
    isLastPage_ = false;
    // A page request still under way is outdated from here on and will not clear this flag itself,
    // so it is cleared for it.
    loadingMore_ = false;
    refresh_->resetFooter();
    try {
        const Json answer = co_await sendReportRequest(request.code, params);
        if (!self || g != self->generation_)
            co_return false;
        const JsonMap data = J::map(answer);
        QCoro::Task<PageResult<ReportModel>> reading = PageResult<ReportModel>::read(data.value(u"PageData"_s));
        PageResult<ReportModel> page = co_await std::move(reading);
        if (!self || g != self->generation_)
            co_return false;
        // No co_await may come between this and rebuild(). The blocks of the old list fetch rows
        // from rows_ by index, and rebuild() is what stops them.
        rows_ = std::move(page.items);
        pageData_ = page.pageData;
        if (showSum_)
            sumText_ = J::str(data.value(u"SumText"_s));
        // From now on an empty rows_ means a report without records; before the first answer it
        // only means that nothing has arrived.
        taken_ = true;
        rebuild();
        co_return true;
    } catch (...) {
        // Only the latest refresh reports its failure; an outdated one ends silently.
        if (self && g == self->generation_)
            Hud::message(message(std::current_exception()));
    }
    co_return false;
}

// Fetches the page after page_ and appends it. The result tells the footer what happened: success
// for added rows, noMore at the end, fail after an error, and none when a load is already running
// or a refresh has overtaken this one.
QCoro::Task<LoadMoreResult> ReportSimplePage::loadMore()
{
    if (isLastPage_)
        co_return LoadMoreResult::noMore;
    if (loadingMore_)
        co_return LoadMoreResult::none;
    QPointer<ReportSimplePage> self = this;
    const ReportRequest request = request_ ? request_() : ReportRequest();
    JsonMap params = request.params.shallowCopy();
    const int next = page_ + 1;
    params.insert(u"PN"_s, qint64(next));
    // The counter is read and not raised, because a further page belongs to the list that is
    // already shown.
    const int g = generation_;
    loadingMore_ = true;
    LoadMoreResult result = LoadMoreResult::none;
    try {
        const Json answer = co_await sendReportRequest(request.code, params);
        // loadingMore_ is left alone here: the refresh that raised the counter has cleared it, and
        // by now it may belong to a newer load.
        if (!self || g != self->generation_)
            co_return LoadMoreResult::none;
        const JsonMap data = J::map(answer);
        QCoro::Task<PageResult<ReportModel>> reading = PageResult<ReportModel>::read(data.value(u"PageData"_s));
        const PageResult<ReportModel> more = co_await std::move(reading);
        if (!self || g != self->generation_)
            co_return LoadMoreResult::none;
        // The total is compared with the rows held before this page is added. With a total of 45
        // and pages of 20, the count goes 20, 40, 45; the request after that finds 45 equal to 45,
        // drops its items and ends the paging.
        const PageData envelope = *more.pageData;
        // page_ moves on only once an answer has been read, so after a failure the next attempt
        // asks for the same page.
        page_ = next;
        // Paging ends on the count against TotalNumber or on an empty page, not on PageNumber.
        if (envelope.TotalNumber() != rows_.size() && !more.items.isEmpty()) {
            pageData_ = envelope;
            if (showSum_)
                sumText_ = J::str(data.value(u"SumText"_s));
            rows_ << more.items;
            result = LoadMoreResult::success;
            rebuild(true);
        } else {
            // Stops further requests until a refresh clears the flag.
            isLastPage_ = true;
            result = LoadMoreResult::noMore;
        }
    } catch (...) {
        if (!self || g != self->generation_)
            co_return LoadMoreResult::none;
        Hud::message(message(std::current_exception()));
        result = LoadMoreResult::fail;
    }
    loadingMore_ = false;
    co_return result;
}

// Called on each scroll step, so it returns early unless the bar is at its very end and no load is
// running or finished for good.
void ReportSimplePage::maybeLoadMore()
{
    QScrollBar* bar = scroll_->verticalScrollBar();
    if (bar->value() < bar->maximum() || isLastPage_ || loadingMore_)
        return;
    launchDetached([self = QPointer<ReportSimplePage>(this)]() -> QCoro::Task<void> {
        if (!self)
            co_return;
        // success and none both close the footer as processed; only the end of the list and an
        // error have states of their own.
        const LoadMoreResult r = co_await self->loadMore();
        if (self)
            self->refresh_->finishLoad(r == LoadMoreResult::noMore     ? RefreshIndicator::noMore
                                           : r == LoadMoreResult::fail ? RefreshIndicator::failed
                                                                       : RefreshIndicator::processed);
    });
}

// Called from setupContent() before any answer and from each rebuild(), so the label stays empty
// until pageData_ is set. A page that shows a sum keeps its top area even while the sum text is
// empty; other pages hide it when there is no label.
void ReportSimplePage::rebuildTop()
{
    clearWidgets(top_);
    const QString label = pageData_ ? ReportTab::pageLabelOf(L10n::current(), pageData_) : QString();
    top_->parentWidget()->setVisible(showSum_ || !label.isEmpty());
    if (showSum_ && !sumText_.isEmpty()) {
        auto* sum = new QLabel(sumText_);
        sum->setObjectName(u"report-simple-sum"_s);
        sum->setWordWrap(true);
        top_->addWidget(sum);
    }
    if (!label.isEmpty()) {
        auto* l = secondaryLabel(label);
        l->setObjectName(u"report-simple-label"_s);
        top_->addWidget(l);
    }
}

namespace {

// The first texts of a page set its columns' widths; rows beyond wrap inside them. These are the
// rows built before and around the first frame (the view and the margin beyond it): measuring
// every text of a 100,000-row answer took longer than showing its first rows, and 500 of them
// still a fifth of it.
constexpr int kMeasuredRows = LazyRowBlock::kMarginRows + 2 * LazyRowBlock::kRunRows;

// The order here is the column index used everywhere else: tableCells(), columnLimit(), widths_
// and heads_ must change together with it.
QStringList tableHeads()
{
    return {L10n::text(u"行号"_s, u"行號"_s, u"Row"_s),
            L10n::text(u"操作时间"_s, u"操作時間"_s, u"Operation time"_s),
            L10n::text(u"类型"_s, u"類型"_s, u"Type"_s),
            L10n::text(u"说明 / 金额"_s, u"說明 / 金額"_s, u"Details / amount"_s),
            L10n::text(u"操作员 / 单号"_s, u"操作員 / 單號"_s, u"Operator / bill"_s),
            L10n::text(u"备注"_s, u"備註"_s, u"Remark"_s)};
}

// Per column of a record: the first text and, for a pair, the second.
QList<ReportTableRow::Cell> tableCells(const ReportModel& r)
{
    const QString rowWord = L10n::text(u"行号 "_s, u"行號 "_s, u"Row "_s);
    return {{rowWord + QString::number(r.RN()), {}},
            {r.DATESTR(), {}},
            {r.CAPTION(), r.CAPTION1()},
            {r.SM(), r.CAPTION2()},
            {r.USERNAME(), r.CAPTION3()},
            {r.REMARK(), {}}};
}

// Used between the headings and inside the rows alike, which keeps the columns in line.
constexpr int kColumnGap = 24;

// Columns 2 to 4 are the ones that hold a pair of texts, and they may grow a little wider.
int columnLimit(int c)
{
    return c >= 2 && c <= 4 ? 220 : 200;
}

// Blocks that go build no more rows of the old list before their deletion runs.
void stopBlocks(QLayout* layout)
{
    for (int i = 0; i < layout->count(); ++i)
        if (QWidget* w = layout->itemAt(i)->widget())
            for (LazyRowBlock* block : w->findChildren<LazyRowBlock*>())
                block->truncate(0);
}

} // namespace

// Starting at 0 forgets the old widths and begins with the headings. Any other start only widens:
// a column at 120 grows to 180 for a text measured at 180, and column 2 stops at 220 for one
// measured at 300. At most kMeasuredRows rows from the start are read.
void ReportSimplePage::measureColumns(int from)
{
    const QFontMetrics fm(font());
    if (from == 0) {
        widths_.clear();
        for (const QString& head : tableHeads())
            widths_ << columnWidth(fm, {head}, 200);
    }
    const int to = std::min(int(rows_.size()), from + kMeasuredRows);
    for (int i = from; i < to; ++i) {
        const auto cells = tableCells(rows_.at(i));
        for (int c = 0; c < cells.size() && c < widths_.size(); ++c)
            widths_[c] = std::max(widths_[c], columnWidth(fm, {cells[c].first, cells[c].second}, columnLimit(c)));
    }
}

// A block calls this when row i comes near the view, possibly long after the list was built. It
// therefore takes the current widths_, so a row made after a column grew needs no correction.
QWidget* ReportSimplePage::tableRow(int i)
{
    // The tap action keeps this record rather than the index, so it does not depend on what rows_
    // holds when the tap comes.
    const ReportModel r = rows_.at(i);
    // One widget paints the record's texts, so one click anywhere in it, between its texts too,
    // opens the record, and the keyboard and screen readers meet it once.
    auto* row = new ReportTableRow(tableCells(r), {2, 3}, widths_, kColumnGap, 72);
    row->setObjectName(u"report-simple-row"_s);
    row->setAccessibleName(rowSemantic(r));
    if (onTap_) {
        QPointer<ReportSimplePage> self = this;
        row->setCursor(Qt::PointingHandCursor);
        row->setAccessibleDescription(
            L10n::text(u"双击打开明细"_s, u"點兩下開啟明細"_s, u"Activate to open details."_s));
        new TapFilter(row, [self, r] {
            if (self && self->onTap_)
                self->onTap_(self, r);
        });
    }
    return row;
}

// The holder carries the side inset, and the tap filter sits on the cell inside it, so a click in
// the empty margin opens nothing.
QWidget* ReportSimplePage::cardRow(int i)
{
    const ReportModel r = rows_.at(i);
    auto* cell = new ReportSimpleCell(r);
    cell->setAccessibleName(rowSemantic(r));
    auto* holder = new QWidget;
    auto* h = new QHBoxLayout(holder);
    h->setContentsMargins(inset_, 0, inset_, 0);
    h->addWidget(cell);
    if (onTap_) {
        cell->setCursor(Qt::PointingHandCursor);
        cell->setAccessibleDescription(
            L10n::text(u"双击打开明细"_s, u"點兩下開啟明細"_s, u"Activate to open details."_s));
        QPointer<ReportSimplePage> self = this;
        new TapFilter(cell, [self, r] {
            if (self && self->onTap_)
                self->onTap_(self, r);
        });
    }
    return holder;
}

// Brings the headings and the rows already built to the new widths. Rows not built yet take them
// from widths_ in tableRow().
void ReportSimplePage::applyWidths()
{
    for (int c = 0; c < heads_.size() && c < widths_.size(); ++c)
        if (heads_.at(c))
            heads_.at(c)->setFixedWidth(widths_.at(c));
    for (QWidget* row : builtRowsInBlocks(rowsBox_))
        if (auto* line = qobject_cast<ReportTableRow*>(row))
            line->setWidths(widths_);
}

// Either extends the list in place or builds it from nothing. Extending keeps the built rows and
// needs an appended page, an existing list in the same layout and more rows than are covered. If
// the window has changed between wide and narrow since the last build, the whole list is made
// again.
void ReportSimplePage::rebuild(bool appended)
{
    rebuildTop();
    const bool wide = !UiStyleProbe::isClassic(this) && WindowClass::of(this) >= WindowClass::expanded;
    // A further page adds its rows to the ones there; wider columns widen the few rows built.
    if (appended && rowsBox_ && wide == wide_ && built_ > 0 && int(rows_.size()) > built_) {
        if (wide_) {
            // Widening touches every built row, so it runs only if the new page really changed a
            // width.
            const QList<int> before = widths_;
            measureColumns(built_);
            if (widths_ != before)
                applyWidths();
            appendRows(rowsHost_, rowsBox_, built_, int(rows_.size()) - built_, [this](int i) { return tableRow(i); });
        } else {
            appendRows(scroll_->widget(), rowsBox_, built_, int(rows_.size()) - built_,
                       [this](int i) { return cardRow(i); });
        }
        built_ = int(rows_.size());
        return;
    }
    stopBlocks(body_);
    clearWidgets(body_);
    // These point into widgets now waiting for deletion. Clearing them, with built_ at 0, also
    // makes the next appended page take the full path if this one ends in the empty message.
    rowsBox_ = nullptr;
    rowsHost_ = nullptr;
    built_ = 0;
    if (taken_ && rows_.isEmpty()) {
        auto* empty = new QLabel(L10n::text(u"暂无明细"_s, u"暫無明細"_s, u"No report details"_s));
        empty->setObjectName(u"report-simple-empty"_s);
        empty->setAlignment(Qt::AlignCenter);
        empty->setContentsMargins(32, 32, 32, 32);
        empty->setAccessibleName(empty->text());
        body_->addWidget(empty);
        body_->addStretch(1);
        return;
    }
    const int w = scroll_->viewport()->width();
    const int m =
        WindowClass::of(this) == WindowClass::compact ? 16 : (WindowClass::of(this) == WindowClass::large ? 32 : 24);
    // At a viewport width of 1200 with m at 32 this is (1200 - 1024) / 2 = 88, and the table's
    // margins of 88 + 32 on each side leave 960. A viewport narrower than 2 * m + 960 gives 0.
    inset_ = qMax(0, (w - (2 * m + kMaxBody)) / 2);
    wide_ = wide;
    if (wide_) {
        // The card stands in the page before its rows are built: a built row moved into the
        // window later is styled again under the application's sheet, every widget of it.
        auto* holder = new QWidget;
        auto* h = new QHBoxLayout(holder);
        h->setContentsMargins(inset_ + m, 8, inset_ + m, 8);
        body_->addWidget(holder);
        auto* table = new QWidget;
        table->setObjectName(u"report-simple-table"_s);
        auto* column = new QVBoxLayout(table);
        column->setContentsMargins(16, 0, 16, 8);
        column->setSpacing(0);
        // Must come before the headings and the row block, which both take their widths from
        // widths_.
        measureColumns(0);
        const QStringList heads = tableHeads();
        heads_.clear();
        auto* headRow = new QHBoxLayout;
        headRow->setSpacing(kColumnGap);
        for (int c = 0; c < heads.size(); ++c) {
            auto* head = secondaryLabel(heads.at(c));
            head->setObjectName(u"report-simple-head"_s);
            head->setFixedWidth(widths_.value(c));
            head->setMinimumHeight(56);
            headRow->addWidget(head, 0, Qt::AlignVCenter);
            heads_ << head;
        }
        headRow->addStretch(1);
        column->addLayout(headRow);
        rowsBox_ = new QVBoxLayout;
        rowsBox_->setSpacing(0);
        column->addLayout(rowsBox_);
        column->addStretch(1);
        rowsHost_ = table;
        auto* card = new ReportSimpleTable(table, holder);
        h->addWidget(card);
        // Only the rows near the page's view are widgets; the card's height stands for all of them.
        addRowBlock(table, rowsBox_, 0, int(rows_.size()), [this](int i) { return tableRow(i); });
        card->fit();
    } else {
        auto* rows = new QWidget;
        rows->setObjectName(u"report-simple-cards"_s);
        rowsBox_ = new QVBoxLayout(rows);
        rowsBox_->setContentsMargins(0, 0, 0, 0);
        rowsBox_->setSpacing(body_->spacing());
        body_->addWidget(rows);
        rowsHost_ = rows;
        addRowBlock(scroll_->widget(), rowsBox_, 0, int(rows_.size()), [this](int i) { return cardRow(i); });
    }
    body_->addStretch(1);
    // Counts the rows handed to blocks, not the widgets that exist; the next page starts at this
    // index.
    built_ = int(rows_.size());
}

// Joins the record into one sentence for screen readers, with the date and the amount in spoken
// form where they can be parsed and as the raw text where they cannot.
QString ReportSimplePage::rowSemantic(const ReportModel& row)
{
    const S& s = L10n::current();
    const bool en = s.kind() == S::Kind::En;
    QString time = row.DATESTR();
    // The formats are tried from the most exact to the date alone, which is given midnight as its
    // time.
    QDateTime when = QDateTime::fromString(row.DATESTR(), u"yyyy-MM-dd HH:mm:ss"_s);
    if (!when.isValid())
        when = QDateTime::fromString(row.DATESTR(), u"yyyy-MM-dd HH:mm"_s);
    if (!when.isValid())
        when = QDateTime(QDate::fromString(row.DATESTR(), u"yyyy-MM-dd"_s), QTime(0, 0));
    if (when.isValid()) {
        time = A11yFormat::date(when, s);
        // The time is added only if the text itself contains a clock time, so the midnight filled
        // in for a plain date is not read out.
        static const QRegularExpression clock(u"\\d{1,2}:\\d{2}"_s);
        if (clock.match(row.DATESTR()).hasMatch())
            time += (en ? u" at "_s : u" "_s) + QLocale().toString(when.time(), QLocale::ShortFormat);
    }
    QString amountText = row.CAPTION2();
    amountText.remove(u'¥').remove(u'￥').remove(u',');
    amountText = amountText.trimmed();
    bool number = false;
    const double amount = amountText.toDouble(&number);
    const QString money = number ? A11yFormat::money(Json(amount), s) : row.CAPTION2();
    const QString sep = en ? u", "_s : u"，"_s;
    QString out = s.pick(u"记录 行号 "_s, u"記錄 行號 "_s, u"Record Row "_s) + QString::number(row.RN());
    for (const QString& part : {time, row.CAPTION(), row.CAPTION1(), row.SM()})
        out += sep + part;
    out += s.pick(u"，金额 "_s, u"，金額 "_s, u", amount "_s) + money;
    out += s.pick(u"，操作员 "_s, u"，操作員 "_s, u", operator "_s) + row.USERNAME();
    out += s.pick(u"，单号 "_s, u"，單號 "_s, u", bill "_s) + row.CAPTION3();
    out += s.pick(u"，备注 "_s, u"，備註 "_s, u", remark "_s) + row.REMARK();
    return out;
}

// The direct call to rebuild() shows what the tab already holds; the connection only covers later
// changes. A null tab is allowed and leaves both labels hidden.
ReportSumHeader::ReportSumHeader(ReportTab* tab, QWidget* parent) : QFrame(parent), tab_(tab)
{
    setObjectName(u"report-sum-header"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 5, 0, 0);
    sum_ = secondaryLabel(QString());
    sum_->setObjectName(u"report-sum-text"_s);
    label_ = secondaryLabel(QString());
    label_->setObjectName(u"report-sum-label"_s);
    column->addWidget(sum_);
    column->addWidget(label_);
    if (tab)
        connect(tab, &ReportTab::changed, this, [this] { rebuild(); });
    rebuild();
}

// Empty while the tab has no response yet, and also once the tab is gone.
QString ReportSumHeader::sumText() const
{
    return tab_ && tab_->response() ? J::str(tab_->response()->value(u"SumText"_s)) : QString();
}

QString ReportSumHeader::label() const
{
    return tab_ && tab_->pageData() ? tab_->pageLabelFor(L10n::current()) : QString();
}

// Uses the same inset rule as the report rows, so the texts start where rows of that width do: at
// 1200 the inset is 120 on each side.
void ReportSumHeader::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    const int inset = int(reportRowInset(this, event->size().width()));
    setContentsMargins(inset, 0, inset, 0);
}

// An empty label is hidden so that it takes no height in the column.
void ReportSumHeader::rebuild()
{
    sum_->setText(sumText());
    sum_->setVisible(!sum_->text().isEmpty());
    label_->setText(label());
    label_->setVisible(!label_->text().isEmpty());
}

ReportSimpleCell::ReportSimpleCell(const ReportModel& row, QWidget* parent) : QFrame(parent)
{
    setObjectName(u"report-simple-cell"_s);
    const bool classic = UiStyleProbe::isClassic(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(classic ? 10 : 16, classic ? 10 : 16, classic ? 10 : 16, classic ? 10 : 16);
    column->setSpacing(classic ? 10 : 12);
    // The lines with a fixed word in them always exist. The two made only of record fields are
    // null when both of their texts are empty, which the loop below skips.
    const QList<QWidget*> lines = {
        fieldPair(L10n::text(u"行号 "_s, u"行號 "_s, u"Row "_s) + QString::number(row.RN()),
                  L10n::text(u"操作时间 "_s, u"操作時間 "_s, u"Operation time "_s) + row.DATESTR(), false, true),
        fieldPair(row.CAPTION(), row.CAPTION1(), true, false),
        fieldPair(row.SM(), row.CAPTION2(), true, false),
        fieldPair(L10n::text(u"操作员:"_s, u"操作員:"_s, u"Operator: "_s) + row.USERNAME(), row.CAPTION3(), true,
                  false),
    };
    for (QWidget* line : lines) {
        if (line)
            column->addWidget(line);
    }
    // The test is on the field and not on its text, so a remark that is an empty string still gets
    // its line.
    if (row.has(u"REMARK"_s) || row.raw(u"REMARK"_s).isString()) {
        if (classic)
            column->addSpacing(10);
        column->addWidget(secondaryLabel(row.REMARK()));
    }
}
