// The bill page: its load with the stale-answer guard, the checks that decide whether print and
// void are offered, the two actions with their re-checks, and the bill's sections in its body.
#include "core/ui/bill/bill_info_page.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/model/j.h"
#include "core/net/answer_parse.h"
#include "core/net/api.h"
#include "core/net/api_exception.h"
#include "core/print/print_manager.h"
#include "core/session/purview.h"
#include "core/ui/adaptive/flow_layout.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/adaptive/window_class.h"
#include "core/ui/bill/bill_info_navigation.h"
#include "core/ui/bill/bill_info_sections.h"
#include "core/ui/controls/painted_button.h"
#include "core/ui/dialogs/dialogs.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/list/lazy_row_block.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/ui/nav/navigator.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/color_ops.h"
#include "core/ui/theme/theme_palette.h"
#include "core/ui/theme/ui_glyphs.h"
#include "core/utils/detached_task.h"
#include "core/utils/error_text.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <iterator>

using namespace Qt::StringLiterals;

namespace {

// Scrolling up past the top of the bill stands for the pull of a refresh on the desktop.
class PullAtTop : public QObject
{
public:
    // The filter is a child of the area it watches, so it goes with the old content when rebuild()
    // replaces that, and area_ stays valid for as long as events arrive.
    PullAtTop(QScrollArea* area, std::function<void()> onPull) : QObject(area), area_(area), onPull_(std::move(onPull))
    {
        area->viewport()->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A positive vertical delta is a turn upwards, and a bar at its minimum has nothing left
        // above. A bill short enough to need no scrolling meets the second test constantly. The
        // event is passed on, and several turns may start several loads, which the generation in
        // load() sorts out.
        if (event->type() == QEvent::Wheel && static_cast<QWheelEvent*>(event)->angleDelta().y() > 0
            && area_->verticalScrollBar()->value() == area_->verticalScrollBar()->minimum())
            onPull_();
        return QObject::eventFilter(watched, event);
    }

private:
    QScrollArea* area_;
    std::function<void()> onPull_;
};

} // namespace

// ---- the page --------------------------------------------------------------------------------

BillInfoPage::BillInfoPage(int entryType, QString billId, QWidget* parent)
    : AppPage(parent), PageLifecycle(this), entryType_(entryType), billId_(std::move(billId))
{
    setObjectName(u"BillInfoPage"_s);
    setupContent();
    for (const QKeySequence& keys : {QKeySequence(Qt::Key_F5), QKeySequence(Qt::CTRL | Qt::Key_R)}) {
        auto* refresh = new QShortcut(keys, this);
        // The keys work while the focus is in this page or its children, so they do not reload it
        // from elsewhere in the window.
        refresh->setContext(Qt::WidgetWithChildrenShortcut);
        connect(refresh, &QShortcut::activated, this, &BillInfoPage::startLoad);
    }
}

void BillInfoPage::startLoad()
{
    // Loads may overlap: the generation lets only the newest change the page.
    launchDetached([self = QPointer<BillInfoPage>(this)]() -> QCoro::Task<void> {
        if (self)
            co_await self->load();
    });
}

JsonMap BillInfoPage::readParams(int entryType, const QString& billId)
{
    JsonMap m;
    m.insert(u"BillID"_s, billId);
    m.insert(u"Type"_s, entryType);
    return m;
}

// The first photo has the bill's id as its name and the later ones add D and a number from 0: id
// B7 with a count of 3 gives B7, B7D0, B7D1. A count of zero or less gives an empty list, and one
// above 6 is taken as 6.
QStringList BillInfoPage::photoNames(const QString& billId, qint64 count)
{
    QStringList names;
    const qint64 n = std::clamp<qint64>(count, 0, 6);
    for (qint64 i = 0; i < n; ++i)
        names << (i == 0 ? billId : billId + u"D"_s + QString::number(i - 1));
    return names;
}

// The bill type is the index: type 6 gives mode 5. Type 5 gives mode 0, which is a real mode, so
// callers must test the optional and not the number. Types 9 and 10 are valid bill types but lie
// past the table, and such bills get no print button.
std::optional<int> BillInfoPage::receiptModeFor(qint64 billType)
{
    // fastSale, goodsSale ×2, countSale, timeSale, exchange, rechargeMoney, rechargeCount, rechargeTime.
    static constexpr int kModes[] = {1, 2, 2, 3, 4, 0, 5, 6, 7};
    if (billType < 0 || billType >= qint64(std::size(kModes)))
        return std::nullopt;
    return kModes[billType];
}

std::optional<QString> BillInfoPage::voidCodeFor(int entryType)
{
    switch (entryType) {
    case 0:
        return u"210020534_v1"_s;
    case 1:
        return u"210020151_v1"_s;
    case 2:
        return u"210020814_v1"_s;
    default:
        return std::nullopt;
    }
}

// Works on the raw field because type 0 is a real type, and a missing or blank field must not pass
// for it. Numbers and numeric text are both taken: 7, 7.0 and " 7 " pass, while 7.5, -1 and 11
// fail.
bool BillInfoPage::hasValidBillType(const BillInfoModel& bill)
{
    const Json raw = bill.raw(u"BILLTYPE"_s);
    if (raw.isNull() || J::str(raw).trimmed().isEmpty())
        return false;
    double v = 0;
    if (raw.isNumber()) {
        v = raw.realValue();
    } else {
        bool ok = false;
        v = J::str(raw).trimmed().toDouble(&ok);
        if (!ok)
            return false;
    }
    if (!std::isfinite(v) || v != std::floor(v))
        return false;
    return v >= 0 && v <= 10;
}

// The types 0 to 10 are split among the entries without overlap: 0 to 5 and 9 belong to entry 0, 6
// to 8 to entry 1, and 10 to entry 2.
bool BillInfoPage::billTypeMatchesEntry(int entryType, qint64 t)
{
    switch (entryType) {
    case 0:
        return (t >= 0 && t <= 5) || t == 9;
    case 1:
        return t >= 6 && t <= 8;
    case 2:
        return t == 10;
    default:
        return false;
    }
}

// The -1 lies outside the valid types, so a bill with an unusable type is not mistaken for type 0.
qint64 BillInfoPage::sectionType(const BillInfoModel& bill)
{
    return hasValidBillType(bill) ? bill.BILLTYPE() : -1;
}

// The one gate for both actions: buildBottom() uses it to show the buttons, and print() and
// cancel() ask it before and after their question. It is stricter than load(), which accepts an
// answer without an id. A failed refresh leaves the old bill on screen, but error_ then closes the
// gate.
bool BillInfoPage::canWrite(const BillInfoModel& bill) const
{
    const QString id = bill.BILLID().trimmed();
    if (error_ || id.isEmpty() || id != billId_.trimmed() || !hasValidBillType(bill))
        return false;
    return billTypeMatchesEntry(entryType_, bill.BILLTYPE());
}

void BillInfoPage::setupContent()
{
    // The layout must exist before the first rebuild(), which puts the content into it.
    host_ = new QVBoxLayout(this);
    host_->setContentsMargins(0, 0, 0, 0);
    rebuild();
}

void BillInfoPage::viewWillAppear()
{
    startLoad();
}

// Each call first takes a new generation, then either refuses at once or sends the request, and on
// return changes the page only if no later call has come since. After the first wait the page may
// be gone, so from there on its members are reached through self alone.
QCoro::Task<void> BillInfoPage::load()
{
    QPointer<BillInfoPage> self = this;
    // Raised before the refusals below, so that they retire a request still under way too. print()
    // and cancel() compare the same counter, so a new load also voids a question that is waiting
    // for its answer.
    const int g = ++loadGeneration_;
    if (billId_.trimmed().isEmpty()) {
        bill_.reset();
        goods_.reset();
        loading_ = false;
        error_ = L10n::text(u"单据编号为空，无法读取详情。"_s, u"單據編號為空，無法讀取詳情。"_s,
                            u"Bill ID is missing, so its details cannot be loaded."_s);
        rebuild();
        co_return;
    }
    if (!BillEntry::isValid(entryType_)) {
        bill_.reset();
        goods_.reset();
        loading_ = false;
        error_ = L10n::text(u"单据类型不受支持。"_s, u"單據類型不受支持。"_s, u"This bill type is not supported."_s);
        rebuild();
        co_return;
    }
    loading_ = true;
    error_.reset();
    // bill_ is left in place: a refresh keeps the old bill under a thin progress bar, while a
    // first load has none and shows the spinner.
    rebuild();
    const QString wanted = billId_.trimmed();
    std::optional<QString> failure;
    try {
        const JsonMap data = co_await Api::callMap(kLoadCode, readParams(entryType_, billId_));
        const JsonMap obj = J::map(data.value(u"obj"_s));
        if (obj.isEmpty())
            throw ApiException(L10n::text(u"未找到单据信息，请重试。"_s, u"未找到單據信息，請重試。"_s,
                                          u"Bill details were not found. Please try again."_s));
        const BillInfoModel model(obj);
        // An answer that carries another id is refused, but one without an id is shown; canWrite()
        // then withholds both actions.
        const QString got = model.BILLID().trimmed();
        if (!got.isEmpty() && got != wanted)
            throw ApiException(L10n::text(u"返回的单据编号与请求不符。"_s, u"返回的單據編號與請求不符。"_s,
                                          u"The returned bill ID does not match the request."_s));
        // A long bill's lines become models and their total off the window's thread; the answer is
        // no one else's meanwhile.
        auto goods = std::make_shared<BillGoods>();
        // The work holds shared ownership of the goods and its own copy of the model, so it can
        // finish even if the page closes meanwhile.
        if (model.raw(u"GoodsList"_s).listValue().size() >= AnswerParse::kOffThreadRows) {
            std::function<void()> work = [goods, model] { *goods = BillGoods::read(model); };
            QCoro::Task<void> reading = AnswerParse::runOffThread(std::move(work));
            co_await std::move(reading);
        } else {
            *goods = BillGoods::read(model);
        }
        // A success that has gone stale falls through to the common test below the handler and
        // ends there.
        if (self && g == self->loadGeneration_) {
            // Built once, loaded: a build still loading and then another one styled and laid out
            // every line of a long bill twice.
            self->bill_ = model;
            self->goods_ = std::move(goods);
            self->loading_ = false;
            self->rebuild();
            co_return;
        }
    } catch (...) {
        // The text is taken here, where the exception is still current, but shown only after the
        // test for staleness, so an outdated failure raises no message.
        failure = errorText(std::current_exception(), u"Error"_s);
    }
    if (!self || g != self->loadGeneration_)
        co_return; // a newer load or a closed page: this answer changes nothing
    // The bill from an earlier load is not cleared, so the failure panel appears above it.
    if (failure)
        self->error_ = *failure;
    self->loading_ = false;
    self->rebuild();
    if (failure)
        Hud::error(*failure);
}

// The buttons get their enabled state when they are built, so a change of busy_ shows only through
// a rebuild.
void BillInfoPage::setBusy(bool busy)
{
    busy_ = busy;
    rebuild();
}

QCoro::Task<void> BillInfoPage::print()
{
    if (busy_ || loading_ || !bill_ || bill_->ISCANCEL() || !canWrite(*bill_))
        co_return;
    const BillInfoModel bill = *bill_;
    // Fixed before the question. The bill on screen afterwards must still lead to the same mode,
    // or nothing is printed.
    const std::optional<int> mode = receiptModeFor(bill.BILLTYPE());
    if (!mode || !Purview::guard(kPrintPermission))
        co_return;
    QPointer<BillInfoPage> self = this;
    const int g = loadGeneration_;
    // Set before the first wait, so a second click finds busy_ and returns at the top.
    setBusy(true);
    try {
        const bool yes = co_await Dialogs::ask(L10n::text(u"您是否要重新打印小票？"_s, u"您是否要重新打印小票？"_s,
                                                          u"Do you want to print this receipt again?"_s));
        // A load meanwhile may have changed the bill: print only what is still shown.
        if (yes && self && g == self->loadGeneration_ && self->bill_ && self->canWrite(*self->bill_)
            && receiptModeFor(self->bill_->BILLTYPE()) == mode && Purview::guard(kPrintPermission)) {
            const bool printed = co_await PrintManager::instance().printWithBillID(self->bill_->BILLID(), *mode);
            if (self && !printed)
                Hud::message(L10n::text(u"小票未打印，请检查打印机设置后重试。"_s,
                                        u"小票未打印，請檢查打印機設置後重試。"_s,
                                        u"The receipt was not printed. Check the printer settings and try again."_s));
        }
    } catch (...) {
        if (self)
            Hud::error(errorText(std::current_exception(), u"Error"_s));
    }
    // Reached after a refusal, a print and a failure alike, so the buttons come back in each case.
    if (self)
        self->setBusy(false);
}

// Checks before and after its question as print() does, but a success normally closes the page
// with true. openBillInfo() hands that on as its result and runs the caller's onChanged.
QCoro::Task<void> BillInfoPage::cancel()
{
    if (busy_ || loading_ || !bill_ || bill_->ISCANCEL() || !canWrite(*bill_))
        co_return;
    const std::optional<QString> code = voidCodeFor(entryType_);
    if (!code || !Purview::guard(kVoidPermission))
        co_return;
    QPointer<BillInfoPage> self = this;
    const int g = loadGeneration_;
    setBusy(true);
    try {
        const bool yes = co_await Dialogs::ask(
            L10n::text(u"您是否要作废单据？"_s, u"您是否要作廢單據？"_s, u"Do you want to void this bill?"_s));
        if (yes && self && g == self->loadGeneration_ && self->bill_ && self->canWrite(*self->bill_)
            && voidCodeFor(self->entryType_) == code && Purview::guard(kVoidPermission)) {
            JsonMap params;
            params.insert(u"BillId"_s, self->bill_->BILLID());
            co_await Api::call(*code, params);
            // If a load began while the call was out, the page is neither closed nor reloaded from
            // here, and that newer load decides what is shown.
            if (self && g == self->loadGeneration_) {
                Hud::loading(L10n::text(u"单据已作废。"_s, u"單據已作廢。"_s, u"Bill voided."_s));
                Navigator* nav = Navigator::of(self);
                // Without a page to go back to, this one stays open and loads again to show the
                // bill as it now is.
                if (nav && nav->canPop()) {
                    // Set directly and not through setBusy(), whose rebuild would be wasted on a
                    // page that is closing.
                    self->busy_ = false;
                    AppNavigator::pop(self, true);
                    co_return;
                }
                self->busy_ = false; // the reload below must not find the page busy
                co_await self->load();
            }
        }
    } catch (...) {
        if (self)
            Hud::error(errorText(std::current_exception(), u"Error"_s));
    }
    if (self)
        self->setBusy(false);
}

// Stands alone when there is no bill, or above the old bill when a refresh has failed. The default
// text serves the state before a load has left an error.
QWidget* BillInfoPage::buildFailure()
{
    const AppTheme& t = AppTheme::of(this);
    auto* box = new QWidget;
    box->setObjectName(u"bill-failure"_s);
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(24, 24, 24, 24);
    col->setSpacing(12);
    auto* text = new QLabel(
        error_.value_or(L10n::text(u"单据尚未加载"_s, u"單據尚未加載"_s, u"Bill details have not loaded"_s)));
    text->setObjectName(u"bill-failure-text"_s);
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignCenter);
    UiText::apply(text, t, t.textTheme.bodyLarge, t.scheme.onSurface);
    col->addWidget(text);
    auto* retry =
        new PaintedButton(L10n::text(u"重新加载"_s, u"重新加載"_s, u"Retry"_s),
                          PaintedButton::filledLook([](const QWidget* w) { return AppTheme::of(w).scheme.primary; }));
    retry->setObjectName(u"bill-retry"_s);
    retry->setIcon(UiGlyphs::icon(Glyph::refresh, t.scheme.onPrimary, 18));
    retry->setEnabled(!loading_);
    connect(retry, &QPushButton::clicked, this, [this] {
        launchDetached([self = QPointer<BillInfoPage>(this)]() -> QCoro::Task<void> {
            if (self)
                co_await self->load();
        });
    });
    col->addWidget(retry, 0, Qt::AlignHCenter);
    return box;
}

// Without a bill this is the spinner or the failure panel. With one, it is a column of progress
// bar, failure panel and sections, where the first two appear as loading_ and error_ call for
// them.
QWidget* BillInfoPage::buildBody()
{
    const AppTheme& t = AppTheme::of(this);
    const bool classic = isClassicUi(t);
    if (!bill_) {
        auto* holder = new QWidget;
        auto* col = new QVBoxLayout(holder);
        if (loading_) {
            auto* spinner = new QProgressBar;
            spinner->setObjectName(u"bill-spinner"_s);
            // Equal limits of 0 make the bar a busy indicator with no share of progress.
            spinner->setRange(0, 0);
            spinner->setTextVisible(false);
            spinner->setFixedSize(160, 4);
            col->addStretch(1);
            col->addWidget(spinner, 0, Qt::AlignCenter);
            col->addStretch(1);
        } else {
            col->addWidget(buildFailure(), 0, Qt::AlignTop);
            col->addStretch(1);
        }
        return holder;
    }
    auto* column = new QWidget;
    column->setObjectName(u"bill-column"_s);
    auto* col = new QVBoxLayout(column);
    col->setContentsMargins(0, 0, 0, classic ? 0 : 24);
    col->setSpacing(0);
    if (loading_) {
        auto* bar = new QProgressBar;
        bar->setObjectName(u"bill-progress"_s);
        bar->setRange(0, 0);
        bar->setTextVisible(false);
        bar->setFixedHeight(3);
        col->addWidget(bar);
    }
    if (error_)
        col->addWidget(buildFailure());
    // The goods are passed as a plain pointer while goods_ keeps them. pendingLines_ goes in by
    // address, and rebuild() works through it once the new content is in place.
    auto* sections =
        new BillSectionsView(billSections(*bill_, billId_, classic, &pendingLines_, goods_.get()), !classic);
    const int maxWidth = classic ? 960 : 1280;
    // About the width the page body will give it: the page's within the body's padding and limit.
    if (width() > 0) {
        const WindowClass windowClass = WindowClass::of(this);
        const int pad = classic && windowClass == WindowClass::compact ? 0 : windowClass.sidePadding();
        // In the modern look a page filling a window 1000 wide has padding 24 and expects 1000 -
        // 48 = 952. At 1500 the padding is 32, and the 1436 left is held to 1280. A classic page
        // in a compact window has no padding and expects its full width.
        sections->expectWidth(std::min(width() - 2 * pad, maxWidth));
    }
    col->addWidget(sections);
    QScrollArea* scroll = PageBody::scrolling(column, maxWidth);
    scroll->setObjectName(u"bill-scroll"_s);
    new PullAtTop(scroll, [this] { startLoad(); });
    return scroll;
}

// Returns null when neither action may be offered, for instance on a voided bill. Once canWrite()
// has passed, the entry type is 0 to 2 and has a void code, but types 9 and 10 have no receipt
// mode, so their bar holds the void button alone.
QWidget* BillInfoPage::buildBottom()
{
    if (!bill_ || bill_->ISCANCEL() || !canWrite(*bill_))
        return nullptr;
    const std::optional<QString> code = voidCodeFor(entryType_);
    const std::optional<int> mode = receiptModeFor(bill_->BILLTYPE());
    if (!code && !mode)
        return nullptr;
    const bool classic = isClassicUi(AppTheme::of(this));
    // During a load or an action the buttons keep their place and are only disabled.
    const bool enabled = !busy_ && !loading_;
    auto* bar = new QWidget;
    bar->setObjectName(u"bill-actions"_s);
    auto* outer = new QHBoxLayout(bar);
    outer->setContentsMargins(classic ? 12 : 16, classic ? 12 : 16, classic ? 12 : 16, classic ? 12 : 16);
    auto* row = new QWidget;
    row->setObjectName(u"bill-actions-row"_s);
    QLayout* h = nullptr;
    if (classic) {
        // Natural widths in a centred row that wraps when the window is too narrow for them.
        auto* flow = new FlowLayout(row, 12, 8);
        flow->setRowAlignment(Qt::AlignHCenter);
        h = flow;
    } else {
        auto* even = new QHBoxLayout(row);
        even->setSpacing(12);
        row->setMaximumWidth(560);
        h = even;
    }
    h->setContentsMargins(0, 0, 0, 0);
    // Captures by reference and so must be used within this function alone. The click handler
    // outlives it and therefore holds its own copy of run.
    auto add = [&](PaintedButton* b, const QString& key, std::function<QCoro::Task<void>()> run) {
        b->setObjectName(key);
        b->setEnabled(enabled);
        connect(b, &QPushButton::clicked, this, [run] { launchDetached(run); });
        // The cast picks out the modern row, where equal stretch gives the buttons equal widths;
        // in the classic flow they keep their natural size.
        if (auto* even = qobject_cast<QHBoxLayout*>(h)) {
            b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            even->addWidget(b, 1);
        } else {
            h->addWidget(b);
        }
    };
    // The handlers hold a guarded pointer and do nothing if the page has gone by the time they
    // run.
    QPointer<BillInfoPage> self = this;
    if (code) {
        const QString label = L10n::text(u"作废"_s, u"作廢"_s, u"Void"_s);
        PaintedButton* voidButton = classic
            ? new PaintedButton(
                label, PaintedButton::filledLook([](const QWidget* w) { return AppTheme::of(w).scheme.primary; }))
            : new PaintedButton(label,
                                PaintedButton::outlinedLook(
                                    [](const QWidget* w) { return AppTheme::of(w).scheme.error; },
                                    [](const QWidget* w) {
                                        const AppTheme& t = AppTheme::of(w);
                                        return w->isEnabled() ? t.scheme.error : withAlpha(t.scheme.onSurface, 0.12);
                                    }));
        add(voidButton, u"bill-cancel"_s, [self]() -> QCoro::Task<void> {
            if (self)
                co_await self->cancel();
        });
    }
    if (mode) {
        add(new PaintedButton(
                L10n::text(u"打印"_s, u"打印"_s, u"Print"_s),
                PaintedButton::outlinedLook([](const QWidget* w) { return AppTheme::of(w).scheme.primary; },
                                            [](const QWidget* w) { return AppTheme::of(w).scheme.outline; })),
            u"bill-print"_s, [self]() -> QCoro::Task<void> {
                if (self)
                    co_await self->print();
            });
    }
    // Modern buttons share a centred row of at most 560.
    outer->addWidget(row, 1);
    return bar;
}

// Builds the whole content afresh from bill_, goods_, error_, loading_ and busy_. Nothing is
// updated in place, so code that changes one of these has to call this for the change to show.
void BillInfoPage::rebuild()
{
    const bool classic = isClassicUi(AppTheme::of(this));
    NavScaffoldOptions o;
    o.title = L10n::text(u"单据详情"_s, u"單據詳情"_s, u"Bill details"_s);
    o.body = buildBody();
    o.brandHeader = !classic;
    o.headerHeight = 88;
    o.bottomBar = buildBottom();
    auto* next = new NavScaffold(o);
    // There is no old content on the first call, from setupContent().
    if (content_) {
        host_->removeWidget(content_);
        // Deletion waits for the event loop, so the old content is taken out of the layout and
        // hidden at once; otherwise it could still be seen beside the new one.
        content_->hide();
        // Deferred because a rebuild can start from inside the old content, by its Retry button or
        // by the wheel filter on its scroll area, and that object must outlive its own handler.
        content_->deleteLater();
    }
    content_ = next;
    scaffold_ = next;
    host_->addWidget(next);
    // Runs after the new content has joined the page's layout. The exchange empties the list
    // first, so the next rebuild starts with none left over, and a block that has gone meanwhile
    // is skipped. The cast relies on the list holding nothing but LazyRowBlock objects.
    for (const auto& [block, count] : std::exchange(pendingLines_, {}))
        if (block)
            static_cast<LazyRowBlock*>(block.data())->extend(count);
}
