/*
 * Shows the industries of one of two kinds as cards and returns the chosen one to whoever opened
 * the page. The state is segment_, trades_, selected_ and loading_; rebuildList throws the list
 * away and draws it anew from them after each change. Loads start through startLoad and run in
 * initData, where generation_ makes sure that only the latest request may fill the list. A click
 * on a card goes through select, and confirm pops the page with the selected TradeModel as its
 * result.
 */
#include "features/auth/select_trade_page.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/net/api_exception.h"
#include "core/ui/a11y/input_mode.h"
#include "core/ui/adaptive/adaptive_grid.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/adaptive/section_card.h"
#include "core/ui/controls/bottom_button_bar.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/form/form_rows.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/theme_manager.h"
#include "core/ui/theme/ui_glyphs.h"
#include "core/ui/theme/ui_style_probe.h"
#include "features/auth/auth_fields.h"
#include "features/auth/auth_requests.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using PageLayout::Gap;
using PageLayout::Inset;

namespace {

// Fire-and-forget start of a load; its failures are handled inside.
void startLoad(SelectTradePage* page)
{
    // The page is passed as a parameter and not captured: parameters are copied into the
    // coroutine's frame, while captures would die with the temporary lambda at the first
    // suspension. The task starts at once and its handle is dropped.
    [](QPointer<SelectTradePage> p) -> QCoro::Task<void> {
        if (p)
            co_await p->initData();
    }(page);
}

// The page is built before it joins the window, where the input-mode scope lives; until then the
// desktop's pointer mode applies.
InputMode inputModeOf(const QWidget* w)
{
    // The lookup throws std::logic_error when it finds no scope, which is expected here and not an
    // error.
    try {
        return InputMode::of(w);
    } catch (const std::logic_error&) {
        return InputMode::pointer;
    }
}

// One half of the kind switch, painted from the theme at each paint: the outer end rounded,
// filled while it is the current kind.
class TradeSegment : public QAbstractButton
{
public:
    TradeSegment(const QString& label, bool leading, QWidget* parent) : QAbstractButton(parent), leading_(leading)
    {
        setText(label);
        setFont(UiText::font(AppTheme::of(parent), AppTheme::of(parent).textTheme.labelLarge));
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override
    {
        const int h = int(AppTheme::of(this).components.buttonMinHeight) - 8;
        // Wide enough for the text plus 24, and as high as the larger of two values: with a theme
        // minimum of 48 and a font 18 high, max(40, 38) gives 40.
        return QSize(fontMetrics().horizontalAdvance(text()) + 24, std::max(h, fontMetrics().height() + 20));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppTheme& t = AppTheme::of(this);
        const bool classic = isClassicUi(t);
        const bool on = isChecked();
        const QColor bg = on ? (classic ? t.scheme.primary : t.scheme.secondaryContainer) : t.scheme.surface;
        const QColor fg = on ? (classic ? t.scheme.onPrimary : t.scheme.onSecondaryContainer) : t.scheme.onSurface;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Half a pixel in on each side, so the one pixel outline falls on whole pixels and is not
        // cut off at the edge.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const double radius = r.height() / 2;
        // A pill cut in half: the outer end round, the inner edge straight.
        QPainterPath path;
        path.addRoundedRect(r, radius, radius);
        QPainterPath inner;
        // Squares off the inner half: the right one for the leading segment, the left one for the
        // other. Uniting the shapes before drawing gives a single outline with no line through the
        // middle.
        inner.addRect(leading_ ? r.adjusted(r.width() / 2, 0, 0, 0) : r.adjusted(0, 0, -r.width() / 2, 0));
        path = path.united(inner);
        p.setPen(QPen(hasFocus() ? t.scheme.primary : t.scheme.outline, hasFocus() ? 2 : 1));
        p.setBrush(bg);
        p.drawPath(path);
        p.setPen(fg);
        p.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    bool leading_;
};

} // namespace

int SelectTradePage::classicCardWidth(int available, double textScale)
{
    // Two cards share the width minus the 20 pixel gap of the grid: 300 gives 140 each. Below 280,
    // or with text larger than 1.4 times, one card takes the full width, which classicColumns
    // reads as one column.
    if (available >= 280 && textScale <= 1.4)
        return (available - 20) / 2;
    return available;
}

SelectTradePage::SelectTradePage(QWidget* parent) : AppPage(parent)
{
    setObjectName(u"SelectTradePage"_s);
    setupContent();
    // F5, Control+R and Meta+R reload, also while a load runs.
    for (const QKeySequence& key :
         {QKeySequence(Qt::Key_F5), QKeySequence(Qt::CTRL | Qt::Key_R), QKeySequence(Qt::META | Qt::Key_R)}) {
        auto* sc = new QShortcut(key, this);
        // Limits the keys to times when the focus is on this page or inside it.
        sc->setContext(Qt::WidgetWithChildrenShortcut);
        connect(sc, &QShortcut::activated, this, [this] { startLoad(this); });
    }
    // Needs the scroll area made by setupContent. It puts content on the page before the first
    // request starts.
    rebuildList();
    startLoad(this);
}

void SelectTradePage::setupContent()
{
    // The kind switch, centred and at most 480 wide.
    auto* header = new QWidget;
    header->setObjectName(u"tradeSegments"_s);
    auto* hrow = new QHBoxLayout(header);
    hrow->setContentsMargins(PageLayout::inset(Gap::section, Gap::card, Gap::section, Gap::item));
    hrow->setSpacing(0);
    auto* group = new QButtonGroup(header);
    group->setExclusive(true);
    const QStringList labels = {L10n::text(u"服务类型"_s, u"服務類型"_s, u"Services"_s),
                                L10n::text(u"零售类型"_s, u"零售類型"_s, u"Retail"_s)};
    auto* segHolder = new QWidget(header);
    segHolder->setMaximumWidth(480);
    auto* segRow = new QHBoxLayout(segHolder);
    segRow->setContentsMargins(0, 0, 0, 0);
    segRow->setSpacing(0);
    for (int i = 0; i < 2; ++i) {
        auto* b = new TradeSegment(labels[i], i == 0, segHolder);
        b->setObjectName(u"tradeSegment%1"_s.arg(i));
        // The button's id is its kind index, so idClicked delivers exactly what changeType
        // compares with segment_.
        group->addButton(b, i);
        segRow->addWidget(b, 1);
        segments_ << b;
    }
    hrow->addStretch(1);
    // The holder gets four of six parts: 600 pixels to share give it 400, and from 720 on its
    // maximum of 480 applies.
    hrow->addWidget(segHolder, 4);
    hrow->addStretch(1);
    connect(group, &QButtonGroup::idClicked, this, [this](int id) { changeType(id); });
    refreshSegments();

    scroll_ = new QScrollArea;
    scroll_->setObjectName(u"tradeList"_s);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->viewport()->setAutoFillBackground(false);

    refresh_ = new NavAction({.icon = Glyph::refresh,
                              .tooltip = L10n::text(u"刷新"_s, u"重新整理"_s, u"Refresh"_s),
                              .onPressed = [this] { startLoad(this); }});
    refresh_->setObjectName(u"tradeRefresh"_s);
    auto* confirm = BottomButtonBar::single(
        L10n::text(u"确认选择"_s, u"確認選擇"_s, u"Confirm selection"_s),
        [this]() -> QCoro::Task<void> {
            // confirm() is an ordinary method, wrapped in a coroutine because the button expects a
            // task. The this-> is required, as the local variable being declared has the same
            // name.
            this->confirm();
            co_return;
        },
        QColor::fromRgba(BottomButtonBar::kLegacyOrange), true);
    confirm->setObjectName(u"tradeConfirm"_s);

    NavScaffoldOptions o;
    o.title = L10n::text(u"选择行业"_s, u"選擇行業"_s, u"Select an industry"_s);
    o.body = scroll_;
    o.header = header;
    o.bottomBar = confirm;
    o.actions = {refresh_};
    NavScaffold::mount(this, o);
}

void SelectTradePage::showEvent(QShowEvent* event)
{
    // Pointer input: a refresh button and an always visible scrollbar; touch: pull to refresh only.
    const bool pointer = inputModeOf(this) == InputMode::pointer;
    refresh_->setVisible(pointer);
    scroll_->setVerticalScrollBarPolicy(pointer ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
    AppPage::showEvent(event);
}

void SelectTradePage::refreshSegments()
{
    for (int i = 0; i < segments_.size(); ++i) {
        // setChecked does not emit idClicked, so this cannot lead back into changeType.
        segments_[i]->setChecked(i == segment_);
        segments_[i]->update();
    }
}

void SelectTradePage::changeType(int index)
{
    // Clicking the current kind again does not reload. A real change may come during a load; the
    // older answer is then dropped by its generation.
    if (index < 0 || index > 1 || index == segment_)
        return;
    segment_ = index;
    refreshSegments();
    startLoad(this);
}

QCoro::Task<void> SelectTradePage::initData()
{
    QPointer<SelectTradePage> self = this;
    // Numbers this load. If load 1 is still waiting when a switch starts load 2, answer 1 finds
    // generation_ at 2 and is discarded. It leaves loading_ set, because load 2 is still running.
    const int generation = ++generation_;
    loading_ = true;
    // Redraws before the request goes out, so that cards can no longer be picked and the refresh
    // button is disabled.
    rebuildList();
    const AuthRequests::TradeKind kind =
        segment_ == 0 ? AuthRequests::TradeKind::services : AuthRequests::TradeKind::retail;
    try {
        QList<TradeModel> answer = co_await AuthRequests::trades(kind);
        if (!self || generation != self->generation_)
            co_return; // a newer request owns the list now
        // The selection belonged to the old list, so a successful load always starts without one.
        self->selected_.reset();
        self->trades_ = std::move(answer);
        self->loading_ = false;
        self->rebuildList();
    } catch (const ApiException& e) {
        if (!self || generation != self->generation_)
            co_return;
        // A failure leaves trades_ and selected_ as they were; the redraw only makes the cards
        // pickable again.
        self->loading_ = false;
        self->rebuildList();
        Hud::message(e.message());
    }
}

void SelectTradePage::select(const TradeModel& trade)
{
    if (loading_)
        return;
    selected_ = trade;
    rebuildList();
}

void SelectTradePage::confirm()
{
    if (!selected_) {
        Hud::toast(L10n::text(u"请选择一个行业"_s, u"請選擇一個行業"_s, u"Choose an industry"_s));
        return;
    }
    // chooseTrade on the registration page unpacks this value as a TradeModel, so the type must
    // stay the same on both sides.
    AppNavigator::pop(this, QVariant::fromValue(*selected_));
}

QWidget* SelectTradePage::buildCard(const TradeModel& trade, bool selected)
{
    std::function<void()> pick;
    // While a load runs the card gets an empty callback. The trade is captured by value because
    // trades_ may be replaced while the card still exists.
    if (!loading_)
        pick = [this, trade] { select(trade); };
    if (UiStyleProbe::isClassic(this)) {
        // The classic look keeps its image buttons, the chosen one in the highlight colour.
        auto* b = new ClassicAuthButton(trade.NAME(), pick, selected);
        b->setObjectName(u"tradeCard"_s);
        b->setProperty("tradeId", trade.ID());
        b->setAccessibleDescription(selected ? L10n::text(u"已选中"_s, u"已選取"_s, u"Selected"_s) : QString());
        return b;
    }
    auto* card = new FormChoiceRow(trade.NAME(), {.selected = selected, .onPick = pick});
    card->setObjectName(u"tradeCard"_s);
    card->setProperty("tradeId", trade.ID());
    card->radio()->setObjectName(u"tradeRadio"_s);
    card->setAccessibleDescription(selected ? L10n::text(u"已选中"_s, u"已選取"_s, u"Selected"_s) : QString());
    return card;
}

void SelectTradePage::rebuildList()
{
    const bool classic = UiStyleProbe::isClassic(this);
    if (refresh_)
        refresh_->setEnabled(!loading_);
    auto* body = new QWidget;
    auto* bodyCol = new QVBoxLayout(body);
    bodyCol->setContentsMargins(0, 0, 0, 0);
    auto centredText = [&](const QString& text, const QString& name) {
        auto* l = new QLabel(text, body);
        l->setObjectName(name);
        l->setAlignment(Qt::AlignCenter);
        l->setContentsMargins(PageLayout::marginsOf(Inset::dialog));
        l->setAccessibleDescription(text);
        bodyCol->addWidget(l);
    };
    QWidget* cards = nullptr;
    // The progress bar appears only when there is nothing to show yet. A reload with trades
    // present keeps the old cards visible until the answer comes.
    if (loading_ && trades_.isEmpty()) {
        auto* bar = new QProgressBar(body);
        bar->setObjectName(u"tradeLoading"_s);
        // An empty range makes Qt show a busy bar without a percentage.
        bar->setRange(0, 0);
        bar->setTextVisible(false);
        bar->setFixedSize(160, 4);
        bodyCol->addSpacing(PageLayout::spacingOf(Gap::loose));
        bodyCol->addWidget(bar, 0, Qt::AlignHCenter);
        bodyCol->addSpacing(PageLayout::spacingOf(Gap::loose));
    } else if (trades_.isEmpty()) {
        centredText(L10n::text(u"暂无数据"_s, u"暫無資料"_s, u"No data available"_s), u"tradeEmpty"_s);
    } else if (classic) {
        cards = new QWidget(body);
        auto* grid = new QGridLayout(cards);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setSpacing(20);
        const int columns = classicColumns();
        for (int i = 0; i < trades_.size(); ++i) {
            // Compared by ID because selected_ is a separate copy, not a reference into trades_.
            const bool on = selected_ && selected_->ID() == trades_[i].ID();
            // Fills row by row: with two columns, index 3 goes to row 1, column 1.
            grid->addWidget(buildCard(trades_[i], on), i / columns, i % columns);
        }
        bodyCol->addWidget(cards);
    } else {
        AdaptiveGrid::Options gridOptions;
        gridOptions.minTileWidth = 280;
        gridOptions.spacing = 12;
        gridOptions.runSpacing = 12;
        auto* grid = new AdaptiveGrid(gridOptions, body);
        for (const TradeModel& trade : trades_)
            grid->addTile(buildCard(trade, selected_ && selected_->ID() == trade.ID()));
        auto* section = new SectionCard({.margin = QMargins(0, 0, 0, 0)});
        auto* inset = new QWidget;
        auto* insetCol = new QVBoxLayout(inset);
        insetCol->setContentsMargins(PageLayout::marginsOf(Inset::page));
        insetCol->addWidget(grid);
        section->addChild(inset);
        bodyCol->addWidget(section);
    }
    Q_UNUSED(cards);
    bodyCol->addStretch(1);
    // Remembered so that resizeEvent can tell when the column count has really changed.
    shownColumns_ = classicColumns();
    bodyCol->setContentsMargins(PageLayout::inset(Gap::none, Gap::card, Gap::none, Gap::section));
    auto* host = new PageBody(body, AppTheme::of(this).components.bodyWidth);
    host->setObjectName(u"tradeListHost"_s);
    host->setAutoFillBackground(false);
    // Taken out first because setWidget would delete the old content immediately. This method can
    // run inside the click of a card in that content, so the card has to survive until control is
    // back in the event loop.
    QWidget* old = scroll_->takeWidget();
    scroll_->setWidget(host);
    if (old)
        old->deleteLater();
}

int SelectTradePage::classicColumns() const
{
    // At most 720, after taking off 32: a viewport of 400 leaves 368 and gives two columns, one of
    // 300 leaves 268 and gives one. A viewport under 32 counts as 0, which also gives one, so
    // rebuildList never divides by zero.
    const int available = std::max(0, std::min(720, scroll_->viewport()->width() - 32));
    return classicCardWidth(available, 1.0) < available ? 2 : 1;
}

void SelectTradePage::resizeEvent(QResizeEvent* event)
{
    AppPage::resizeEvent(event);
    // Only the classic grid depends on this count. Rebuilding just when it changes spares a full
    // redraw at each step of a window drag.
    if (isClassicUi(AppTheme::of(this)) && classicColumns() != shownColumns_)
        rebuildList();
}
