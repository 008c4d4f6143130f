/*
 * A page listing members page by page, where rows are ticked and the ticked members handed to an
 * SMS or coupon page. The config supplies labels, preset ranges, row content and the interface to
 * ask. Chips, search, scan and refresh all lead to a load through fetch, whose first page resets
 * the ticks and settles the period before the request goes out. Ticks are held as ISSELECT in the
 * row models, with a count and select-all flags beside them. Code that changes ticks must
 * therefore update these together, then call refreshHeader and emit selectionChanged so that
 * header and rows follow.
 */
#include "features/service/widgets/service_vip_list.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/net/api_exception.h"
#include "core/platform/scanner.h"
#include "core/report/report_query.h"
#include "core/session/session.h"
#include "core/ui/a11y/announcer.h"
#include "core/ui/adaptive/adaptive_actions.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/adaptive/window_class.h"
#include "core/ui/controls/filter_chip.h"
#include "core/ui/controls/search_bar.h"
#include "core/ui/controls/tap_area.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/list/paged_list_view.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_images.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/report_image.h"
#include "core/ui/theme/shape_painter.h"
#include "core/ui/theme/theme_manager.h"
#include "core/ui/theme/ui_colors.h"
#include "core/ui/theme/ui_glyphs.h"
#include "core/utils/detached_task.h"
#include "features/marketing/add_direct_coupon_page.h"
#include "features/marketing/send_sms_page.h"
#include "features/marketing/widgets/marketing_b_logic.h"
#include "features/service/service_list_loads.h"
#include "features/service/service_requests.h"
#include "features/service/widgets/service_logic.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace PageLayout;

namespace {

constexpr double kMaxWidth = 960;
constexpr int kAvatar = 40;

void reportListError(std::exception_ptr error)
{
    reportListFailure(error, ListFailureShown::loading);
}

// The tooltip doubles as the accessible name because the button has no text. Without a glyph it
// stays blank for the caller to lay a picture on; context only supplies the theme colours.
QToolButton* trailingButton(std::optional<Glyph> glyph, const QString& tooltip, const QString& name, QWidget* context)
{
    auto* b = new QToolButton;
    b->setObjectName(name);
    b->setToolTip(tooltip);
    b->setAccessibleName(tooltip);
    b->setAutoRaise(true);
    if (glyph)
        b->setIcon(UiGlyphs::icon(*glyph, AppTheme::of(context).scheme.onSurfaceVariant, 20));
    b->setMinimumSize(40, 40);
    return b;
}

// One member row: avatar, the content and the tick at the end; the whole row toggles.
class VipRow : public TapArea
{
public:
    VipRow(const DynamicModel& model, const ServiceVipRowContent& content, std::function<void()> onToggle)
        : TapArea(std::move(onToggle), {.keys = true}), model_(model)
    {
        // Focus comes by keyboard only: a click that took it from the search field would trigger a
        // reload and lose the ticks.
        setFocusPolicy(Qt::TabFocus);
        setCursor(Qt::PointingHandCursor);
        const QString image = model.str(u"IMAGEURL"_s).trimmed();
        QWidget* avatar = ReportImage::url(image, u"g头像"_s, kAvatar);
        avatar->setFixedSize(kAvatar, kAvatar);
        check_ = new QCheckBox;
        check_->setObjectName(u"service-vip-tick"_s);
        check_->setFocusPolicy(Qt::NoFocus);
        // The box only displays the state. Mouse presses pass through to the row, which leaves one
        // way to toggle and keeps the box from changing on its own.
        check_->setAttribute(Qt::WA_TransparentForMouseEvents);
        // A row content without details gets an empty widget, so the layout below can be built the
        // same way.
        QWidget* details = content.details ? content.details : new QWidget;
        QWidget* lower = content.trailingIcon ? row({part(details, 1), content.trailingIcon}, Gap::tight) : details;
        QWidget* text = column({content.headline, lower}, Gap::hair);
        row({avatar, part(text, 1), check_}, Gap::card, Inset::card, this);
        spoken_ = content.spokenLabel;
        refresh();
    }
    void refresh()
    {
        // The state is read from the model on every call, at construction and after each
        // selectionChanged, so single ticks and select-all reach the row the same way.
        const bool on = ServiceVipList::isSelected(model_);
        check_->setChecked(on);
        setAccessibleName(spoken_);
        setAccessibleDescription(on ? L10n::text(u"已选中"_s, u"已選取"_s, u"Selected"_s) : QString());
        // The background colour depends on the box, so the row must be repainted along with it.
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppTheme& t = AppTheme::of(this);
        ShapePainter p(this, t.scheme.primary);
        p.setBrush(check_->isChecked() ? t.scheme.secondaryContainer : t.scheme.surfaceContainerLow);
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), t.components.cardRadius, t.components.cardRadius);
    }

private:
    DynamicModel model_;
    QCheckBox* check_ = nullptr;
    QString spoken_;
};

} // namespace

ServiceVipList::ServiceVipList(const ServiceVipListConfig& config, QWidget* parent)
    : AppPage(parent), PageLifecycle(this), config_(config)
{
    // Filled only when empty, so a scanner already in place is kept.
    if (!scanner)
        scanner = &Scanner::scanBarCode;
    list_ = new PagedListController<DynamicModel>([this](int page) { return fetch(page); }, reportListError);
    list_->setParent(this);
    // The summary follows every answer (its total) as well as the ticks.
    connect(list_, &PagedListNotifier::changed, this, [this] { refreshHeader(); });

    QWidget* chips = categoryChips();
    searchField();
    QWidget* summaryRow = selectionRow();
    auto* header = new PageBody(column({chips, search_, summaryRow}, Gap::item, Inset::bar), kMaxWidth, false);

    auto* view = new PagedListView(
        list_, [this](int index) { return cell(index); },
        new EmptyView(L10n::text(u"暂无数据"_s, u"暫無資料"_s, u"No data available"_s)));
    view->setObjectName(u"service-vip-list"_s);
    bindPagedListRefresh(this, list_);

    auto* refresh = new NavAction({.icon = Glyph::refresh,
                                   .tooltip = L10n::text(u"刷新"_s, u"重新整理"_s, u"Refresh"_s),
                                   .onPressed = [this] { reload(); }});
    refresh->setObjectName(u"service-vip-refresh"_s);
    QWidget* bar = sendBar();

    NavScaffoldOptions s;
    s.title = config_.pageTitle();
    s.header = header;
    s.body = new PageBody(view, kMaxWidth);
    s.bottomBar = bar;
    s.actions = {refresh};
    NavScaffold::mount(this, s);
    // Comes after all the builders, since refreshHeader uses the search field, both trailing
    // buttons, the summary and the select-all chip without checking them.
    refreshHeader();
}

// The range chips, in a strip that scrolls sideways when they do not fit.
QWidget* ServiceVipList::categoryChips()
{
    const QStringList labels = config_.rangeLabels();
    auto* chipStrip = new QWidget;
    auto* chipRow = new QHBoxLayout(chipStrip);
    chipRow->setContentsMargins(0, 0, 0, 0);
    chipRow->setSpacing(spacingOf(Gap::tight, this));
    // The position of a label is the category passed to selectCategory: 0 to 3 are the presets and
    // 4 opens the chooser, so the config must give its labels in that order.
    for (int i = 0; i < labels.size(); ++i) {
        auto* chip = new FilterChip(labels.at(i));
        chip->setObjectName(u"service-vip-category-"_s + QString::number(i));
        chip->setCheckable(true);
        // A click leaves the focus where it was: a focus change of the search field reloads.
        chip->setFocusPolicy(Qt::TabFocus);
        connect(chip, &QAbstractButton::clicked, this, [this, i] {
            // The task holds a QPointer instead of the bare page, which may be gone by the time it
            // runs.
            launchDetached([self = QPointer<ServiceVipList>(this), i]() -> QCoro::Task<void> {
                if (self)
                    co_await self->selectCategory(i);
            });
        });
        chips_ << chip;
        chipRow->addWidget(chip);
    }
    chipRow->addStretch(1);
    auto* chips = new QScrollArea;
    chips->setWidget(chipStrip);
    chips->setWidgetResizable(true);
    chips->setFrameShape(QFrame::NoFrame);
    chips->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chips->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The strip takes its height from the first chip, so rangeLabels must return at least one
    // label.
    chips->setFixedHeight(chips_.first()->sizeHint().height() + 4);
    chips->viewport()->setAutoFillBackground(false);
    return chips;
}

void ServiceVipList::searchField()
{
    clear_ =
        trailingButton(Glyph::close, L10n::text(u"清空"_s, u"清除"_s, u"Clear"_s), u"service-vip-clear-search"_s, this);
    // The field leads with a magnifier already; the scan button shows the scan picture.
    scanButton_ =
        trailingButton(std::nullopt, L10n::text(u"扫码"_s, u"掃描"_s, u"Scan"_s), u"service-vip-scan"_s, this);
    QWidget* scanPicture = AppImages::image(u"g扫一扫"_s, ImageOptions{.width = 24, .height = 24}, scanButton_);
    scanPicture->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Centres the 24-pixel picture in the 40-pixel button, (40 - 24) / 2 = 8 on each side. Being
    // transparent for the mouse, it lets clicks reach the button.
    scanPicture->setGeometry(8, 8, 24, 24);
    // Each text change reloads at once, which leaves nothing for a submit to do. The scan button
    // shows again as soon as the text is empty.
    search_ = new AppSearchField({.hint = config_.searchHint(),
                                  .trailing = {clear_, scanButton_},
                                  .onChanged =
                                      [this](const QString& text) {
                                          showScan_ = text.isEmpty();
                                          refreshHeader();
                                          reload();
                                      },
                                  .onSubmitted = [](const QString&) {}});
    search_->setObjectName(u"service-vip-search"_s);
    search_->field()->installEventFilter(this);
    // Clearing goes through the field's change handler, which brings back the scan button and
    // reloads, so nothing more is needed here.
    connect(clear_, &QToolButton::clicked, this, [this] { search_->field()->clear(); });
    connect(scanButton_, &QToolButton::clicked, this, [this] {
        launchDetached([self = QPointer<ServiceVipList>(this)]() -> QCoro::Task<void> {
            if (self)
                co_await self->scan();
        });
    });
}

// The selection's summary and the select-all chip.
QWidget* ServiceVipList::selectionRow()
{
    summary_ = new QLabel;
    summary_->setObjectName(u"service-vip-summary"_s);
    selectAllButton_ = new FilterChip(config_.selectAllLabel());
    selectAllButton_->setObjectName(u"service-vip-select-all"_s);
    selectAllButton_->setCheckable(true);
    selectAllButton_->setFocusPolicy(Qt::TabFocus);
    // A click flips the checkable chip by itself; refreshHeader, at the end of selectAll, then
    // sets it to the state the page really has.
    connect(selectAllButton_, &QAbstractButton::clicked, this, [this] { selectAll(); });
    const AppTheme& t = AppTheme::of(this);
    UiText::apply(summary_, t, t.textTheme.bodyMedium, t.scheme.onSurfaceVariant);
    return PageLayout::row({part(summary_, 1), selectAllButton_}, Gap::item);
}

QWidget* ServiceVipList::sendBar()
{
    // Compact windows (or a bar under 600) outside a popup: the coupon button over a full-width SMS
    // button; otherwise both in one row at the end of the bar.
    QPointer<ServiceVipList> self = this;
    const auto sendBy = [self](bool coupon) {
        return [self, coupon]() -> QCoro::Task<void> {
            if (self)
                self->send(coupon);
            // Nothing is awaited; the co_return makes the lambda a coroutine, as its Task return
            // type requires.
            co_return;
        };
    };
    auto* bar = new AdaptiveActions({.label = config_.smsLabel(), .action = sendBy(false)},
                                    {{.label = config_.couponLabel(), .action = sendBy(true)}});
    bar->setObjectName(u"service-vip-send-actions"_s);
    bar->primaryButton()->setObjectName(u"service-vip-sms"_s);
    bar->secondaryButtons().first()->setObjectName(u"service-vip-coupon"_s);
    for (QPushButton* b : {bar->primaryButton(), bar->secondaryButtons().first()})
        b->setFocusPolicy(Qt::StrongFocus);
    return bar;
}

ServiceVipList::~ServiceVipList()
{
    // The list is a child object, deleted only after this class's own members are gone. Disposing
    // of it here happens while those members still exist.
    list_->dispose();
}

bool ServiceVipList::isSelected(const DynamicModel& row)
{
    return row.integer(u"ISSELECT"_s) == 1;
}

QList<VipInfoModel> ServiceVipList::selectedVips(const QList<DynamicModel>& rows)
{
    QList<VipInfoModel> out;
    for (const DynamicModel& r : rows) {
        if (!isSelected(r))
            continue;
        JsonMap m;
        // Only these three fields go along, and a field the row lacks stays absent instead of
        // becoming an empty value.
        for (const QString& key : {u"ID"_s, u"NAME"_s, u"MOBILENO"_s})
            if (r.has(key))
                m.insert(key, r.raw(key));
        out << VipInfoModel(m);
    }
    return mbUniqueVips(out);
}

void ServiceVipList::viewWillAppear()
{
    // An appearance claimed by the scan loads nothing here.
    if (scan_.holdAppearance())
        return;
    // The first appearance loads; later ones keep the list and its ticks.
    if (list_->loadCount() == 0 && !list_->loading())
        reload();
}

void ServiceVipList::reload()
{
    list_->reload();
}

// Runs inside fetch before the first page is asked for, because that page replaces the rows and
// their ticks. A preset is worked out afresh from the current time on every reload and goes back
// to the session's shop. Period 5, the chosen range, keeps the begin, end and shops that
// selectCategory stored and only sets the type.
void ServiceVipList::prepareFirstPage()
{
    selected_ = 0;
    selectAllMode_ = false;
    selectAllChip_ = false;
    type_ = 0;
    if (periodIndex_ >= 0 && periodIndex_ <= 3) {
        const QDateTime now = clock ? clock() : QDateTime::currentDateTime();
        const auto [b, e] = config_.presetRange(periodIndex_, now);
        begin_ = b;
        end_ = e;
        shopFilter_ = ServiceLogic::quotedShopId(Session::instance().loginModelOrEmpty().ShopID());
    } else if (periodIndex_ == 5) {
        type_ = 1;
    }
    refreshHeader();
    emit selectionChanged();
}

QCoro::Task<PageResult<DynamicModel>> ServiceVipList::fetch(int page)
{
    QPointer<ServiceVipList> self = this;
    if (page == 1) {
        // Every first page opens a new generation, which makes answers still under way for earlier
        // loads recognisable as outdated.
        ++generation_;
        prepareFirstPage();
    }
    const int kept = generation_;
    ServiceRequests::MemberCareQuery q;
    q.shopFilter = shopFilter_;
    q.page = page;
    q.begin = begin_;
    q.end = end_;
    q.filter = search_->field()->text();
    if (config_.sendsType)
        q.type = type_;
    QCoro::Task<PageResult<DynamicModel>> asking = ServiceRequests::memberCare(config_.interfaceCode, q);
    PageResult<DynamicModel> result = co_await std::move(asking);
    // The page is checked before its generation, as it may have been closed during the wait. An
    // outdated answer leaves by exception, so its rows are never returned as a result.
    if (!self || self->generation_ != kept)
        throw StaleListAnswer{};
    if (page > 1 && selectAllMode_) {
        for (DynamicModel& m : result.items)
            m.set(u"ISSELECT"_s, qint64(1));
        // In select-all mode further pages arrive ticked. The new rows are not in the list yet, so
        // 20 loaded and 20 arriving give 40. The sum is right because unticking any row ends the
        // mode.
        selected_ = list_->items.size() + result.items.size();
        if (selected_ > 0)
            selectAllChip_ = true;
    }
    co_return result;
}

void ServiceVipList::refreshHeader()
{
    for (int i = 0; i < chips_.size(); ++i) {
        chips_.at(i)->setChecked(i == chipIndex_);
        // The chip in force cannot be chosen again.
        chips_.at(i)->setEnabled(i != chipIndex_);
    }
    // Until there is page data the total counts as 0.
    const qint64 total = list_->pageData() ? list_->pageData()->TotalNumber() : 0;
    const QString text = config_.summaryText(total, selected_);
    summary_->setText(text);
    // This method runs on every keystroke and list change; comparing with the last announced text
    // keeps a screen reader from hearing the same summary again.
    if (text != announced_) {
        announced_ = text;
        Announcer::announce(summary_, text);
    }
    selectAllButton_->setChecked(selectAllChip_);
    const bool focused = search_->field()->hasFocus();
    // Clearing is offered only while the field has both focus and text; the scan button follows
    // its own flag, set by typing, focus changes and scans.
    clear_->setVisible(focused && !search_->field()->text().isEmpty());
    scanButton_->setVisible(showScan_);
}

QWidget* ServiceVipList::cell(int index)
{
    const DynamicModel model = list_->items.at(index);
    QPointer<ServiceVipList> self = this;
    auto* r = new VipRow(model, config_.rowBuilder(this, model), [self, index] {
        if (self)
            self->toggle(index);
    });
    r->setObjectName(u"service-vip-check-"_s + QString::number(index));
    // The row is the context object, so the connection ends when the row is deleted.
    connect(this, &ServiceVipList::selectionChanged, r, [r] { r->refresh(); });
    auto* box = column({r}, Gap::none);
    box->layout()->setContentsMargins(inset(Gap::none, Gap::tight, this));
    return box;
}

void ServiceVipList::toggle(int index)
{
    // A row may outlast the list state it was built for, so its index is checked again.
    if (index < 0 || index >= list_->items.size())
        return;
    DynamicModel m = list_->items.at(index);
    if (isSelected(m)) {
        --selected_;
        // One unticked row ends select-all: later pages arrive unticked and the next press of the
        // chip ticks everything again. Ticking that row by hand does not bring the mode back.
        selectAllMode_ = false;
        selectAllChip_ = false;
        m.set(u"ISSELECT"_s, qint64(0));
    } else {
        m.set(u"ISSELECT"_s, qint64(1));
        ++selected_;
    }
    refreshHeader();
    emit selectionChanged();
}

void ServiceVipList::selectAll()
{
    // The count starts over instead of adding to earlier ticks: with 3 of 20 rows ticked by hand,
    // select-all ends at 20, not 23.
    selected_ = 0;
    for (DynamicModel& m : list_->items) {
        if (selectAllMode_) {
            m.set(u"ISSELECT"_s, qint64(0));
            selectAllChip_ = false;
            selected_ = 0;
        } else {
            m.set(u"ISSELECT"_s, qint64(1));
            selectAllChip_ = true;
            ++selected_;
        }
    }
    // Flipped only after the loop, which needs the old mode to tell whether this press ticks or
    // clears.
    selectAllMode_ = !selectAllMode_;
    refreshHeader();
    emit selectionChanged();
}

QCoro::Task<void> ServiceVipList::selectCategory(int index)
{
    QPointer<ServiceVipList> self = this;
    if (index >= 0 && index <= 3) {
        // The period must be set before loading, because the first page derives its dates from it.
        chipIndex_ = periodIndex_ = index;
        refreshHeader();
        co_await list_->loadData();
        co_return;
    }
    if (index != 4)
        co_return;
    const int previous = chipIndex_;
    // The chip is highlighted while the chooser is open, but periodIndex_ stays as it was: until a
    // range is confirmed, a reload still uses the old period.
    chipIndex_ = 4;
    refreshHeader();
    const ReportQuery query(4, QDateTime::fromMSecsSinceEpoch(begin_), QDateTime::fromMSecsSinceEpoch(end_),
                            shopFilter_, 0, JsonMap());
    QCoro::Task<std::optional<ReportOtherResult>> asking = ReportOther::dateShop(this, query);
    const std::optional<ReportOtherResult> result = co_await std::move(asking);
    if (!self)
        co_return;
    if (!result) {
        // A dismissed chooser only restores the chip; nothing is loaded, so rows and ticks stay.
        chipIndex_ = previous;
        refreshHeader();
        co_return;
    }
    begin_ = result->begin.toMSecsSinceEpoch();
    end_ = result->end.toMSecsSinceEpoch();
    shopFilter_ = result->shops;
    // Marks the range just stored as chosen, so that prepareFirstPage does not overwrite it with a
    // preset.
    periodIndex_ = 5;
    co_await list_->loadData();
}

QCoro::Task<void> ServiceVipList::scan()
{
    QPointer<ServiceVipList> self = this;
    {
        // Emptying the field silently avoids a reload before the scan. The block ends with this
        // scope, so the field is not muted while the scan is awaited.
        const QSignalBlocker quiet(search_->field());
        search_->field()->clear();
    }
    QCoro::Task<ServiceScan::Outcome> scanning = scan_.scan(this, scanner);
    const ServiceScan::Outcome outcome = co_await std::move(scanning);
    // Without a code the field stays empty and the list is not asked for again.
    if (!self || !outcome.code)
        co_return;
    {
        // Set silently as well, so that the scanned code causes the single load below and not a
        // second one from the change handler.
        const QSignalBlocker quiet(search_->field());
        search_->field()->setText(*outcome.code);
    }
    // The muted change handler could not hide the scan button, so it is done here.
    showScan_ = false;
    refreshHeader();
    co_await list_->loadData();
}

void ServiceVipList::send(bool coupon)
{
    // Only rows loaded so far can be sent, even in select-all mode.
    const QList<VipInfoModel> vips = selectedVips(list_->items);
    AppPage* page =
        coupon ? static_cast<AppPage*>(new AddDirectCouponPage(vips)) : static_cast<AppPage*>(new SendSmsPage(vips));
    [[maybe_unused]] auto shown = AppNavigator::push(page);
}

bool ServiceVipList::eventFilter(QObject* watched, QEvent* event)
{
    if (search_ && watched == search_->field()
        && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        // A sheet or dialog over the page takes the focus and gives it back: that is no change of
        // the search, so it neither reloads nor clears the ticks (a dismissed filter asks nothing).
        if (event->type() == QEvent::FocusOut) {
            QWidget* to = QApplication::focusWidget();
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            // Focus counts as merely away when it went to a widget outside the page, when the
            // window was deactivated or when a popup opened. The flag then lets the matching
            // return pass without a reload.
            focusAway_ =
                (to && !isAncestorOf(to)) || reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
            if (focusAway_)
                return AppPage::eventFilter(watched, event);
        } else if (focusAway_) {
            focusAway_ = false;
            return AppPage::eventFilter(watched, event);
        }
        // Focus also moves while windows close: the reload waits for the next turn.
        QMetaObject::invokeMethod(
            this,
            [self = QPointer<ServiceVipList>(this)] {
                // By the next turn the page may be closed or hidden, and then there is nothing to
                // reload.
                if (!self || !self->isVisible())
                    return;
                const QLineEdit* f = self->search_->field();
                // The scan button gives way only while the field has focus and text, so leaving a
                // filled field shows it again.
                self->showScan_ = !(f->hasFocus() && !f->text().isEmpty());
                self->refreshHeader();
                self->reload();
            },
            Qt::QueuedConnection);
    }
    return AppPage::eventFilter(watched, event);
}
