#include "features/auth/select_trade_page.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/model/j.h"
#include "core/net/api.h"
#include "core/ui/adaptive/adaptive_grid.h"
#include "core/ui/hud.h"
#include "core/ui/input_mode.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/theme_manager.h"
#include "core/ui/ui_colors.h"
#include "features/auth/auth_fields.h"
#include "packages/talvo_ui/app_fonts.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Fire-and-forget start of a load; its failures are handled inside.
void startLoad(SelectTradePage* page)
{
    [](QPointer<SelectTradePage> p) -> QCoro::Task<void> {
        if (p)
            co_await p->initData();
    }(page);
}

// The page is built before it joins the window, where the input-mode scope lives; until then the
// desktop's pointer mode applies.
InputMode inputModeOf(const QWidget* w)
{
    try {
        return InputMode::of(w);
    } catch (const std::logic_error&) {
        return InputMode::pointer;
    }
}

QFont fontOf(const AppTheme& t, const TextStyle& st) { return AppFonts::font(t.fontFamily, st.size, st.weight); }

} // namespace

int SelectTradePage::classicCardWidth(int available, double textScale)
{
    if (available >= 280 && textScale <= 1.4)
        return (available - 20) / 2;
    return available;
}

SelectTradePage::SelectTradePage(QWidget* parent) : AppPage(parent)
{
    setObjectName(u"SelectTradePage"_s);

    auto* content = new QWidget;
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);

    // The kind switch, centred and at most 480 wide.
    auto* header = new QWidget(content);
    header->setObjectName(u"tradeSegments"_s);
    auto* hrow = new QHBoxLayout(header);
    hrow->setContentsMargins(16, 12, 16, 8);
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
        auto* b = new QPushButton(labels[i], segHolder);
        b->setObjectName(u"tradeSegment%1"_s.arg(i));
        b->setCheckable(true);
        b->setFixedHeight(40);
        group->addButton(b, i);
        segRow->addWidget(b, 1);
        segments_ << b;
    }
    hrow->addStretch(1);
    hrow->addWidget(segHolder, 4);
    hrow->addStretch(1);
    connect(group, &QButtonGroup::idClicked, this, [this](int id) { changeType(id); });
    col->addWidget(header);

    scroll_ = new QScrollArea(content);
    scroll_->setObjectName(u"tradeList"_s);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    col->addWidget(scroll_, 1);

    auto* bottom = authPrimaryAction(this, L10n::text(u"确认选择"_s, u"確認選擇"_s, u"Confirm selection"_s),
                                     [this] { confirm(); });
    bottom->setObjectName(u"tradeConfirm"_s);
    scaffold_ = new AuthPageScaffold(L10n::text(u"选择行业"_s, u"選擇行業"_s, u"Select an industry"_s), content,
                                     bottom, std::nullopt, this);
    {
        auto* refresh = new QToolButton;
        refresh->setObjectName(u"tradeRefresh"_s);
        refresh->setText(u"⟳"_s);
        QFont big = refresh->font();
        big.setPixelSize(22);
        refresh->setFont(big);
        refresh->setAutoRaise(true);
        refresh->setMinimumSize(48, 48);
        refresh->setToolTip(L10n::text(u"刷新"_s, u"重新整理"_s, u"Refresh"_s));
        refresh->setAccessibleName(refresh->toolTip());
        connect(refresh, &QToolButton::clicked, this, [this] { startLoad(this); });
        scaffold_->addBarAction(refresh);
        refresh_ = refresh;
    }
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scaffold_);

    // F5, Control+R and Meta+R reload, also while a load runs.
    for (const QKeySequence& key : {QKeySequence(Qt::Key_F5), QKeySequence(Qt::CTRL | Qt::Key_R),
                                    QKeySequence(Qt::META | Qt::Key_R)}) {
        auto* sc = new QShortcut(key, this);
        sc->setContext(Qt::WidgetWithChildrenShortcut);
        connect(sc, &QShortcut::activated, this, [this] { startLoad(this); });
    }
    refreshSegments();
    rebuildList();
    startLoad(this);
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
    const AppTheme& t = AppTheme::of(this);
    for (int i = 0; i < segments_.size(); ++i) {
        const bool on = i == segment_;
        segments_[i]->setChecked(on);
        const QColor bg = on ? (isClassicUi(t) ? t.scheme.primary : t.scheme.secondaryContainer) : t.scheme.surface;
        const QColor fg = on ? (isClassicUi(t) ? t.scheme.onPrimary : t.scheme.onSecondaryContainer) : t.scheme.onSurface;
        const QString radius = i == 0 ? u"border-top-left-radius: 20px; border-bottom-left-radius: 20px;"_s
                                      : u"border-top-right-radius: 20px; border-bottom-right-radius: 20px;"_s;
        segments_[i]->setStyleSheet(u"QPushButton { background: %1; color: %2; border: 1px solid %3; %4 padding: 0px 12px; min-height: 38px; max-height: 38px; }"_s
                                        .arg(UiColors::css(bg), UiColors::css(fg), UiColors::css(t.scheme.outline), radius));
    }
}

void SelectTradePage::changeType(int index)
{
    if (index < 0 || index > 1 || index == segment_)
        return;
    segment_ = index;
    refreshSegments();
    startLoad(this);
}

QCoro::Task<void> SelectTradePage::initData()
{
    QPointer<SelectTradePage> self = this;
    const int generation = ++generation_;
    loading_ = true;
    rebuildList();
    JsonMap params;
    params.insert(u"Type"_s, qint64(segment_ + 1));
    try {
        const JsonMap answer = co_await Api::callMap(kTradesCode, params);
        if (!self || generation != self->generation_)
            co_return; // a newer request owns the list now
        self->selected_.reset();
        self->trades_ = J::list<TradeModel>(answer.value(u"List"_s));
        self->loading_ = false;
        self->rebuildList();
    } catch (const ApiException& e) {
        if (!self || generation != self->generation_)
            co_return;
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
    AppNavigator::pop(this, QVariant::fromValue(*selected_));
}

QWidget* SelectTradePage::buildCard(const TradeModel& trade, bool selected)
{
    const AppTheme& t = AppTheme::of(this);
    if (isClassicUi(t)) {
        auto* b = new ClassicAuthButton(trade.NAME(), nullptr, selected);
        b->setObjectName(u"tradeCard"_s);
        b->setProperty("tradeId", trade.ID());
        if (!loading_)
            b->setOnPressed([this, trade] { select(trade); });
        b->setAccessibleDescription(selected ? L10n::text(u"已选中"_s, u"已選取"_s, u"Selected"_s) : QString());
        return b;
    }
    auto* card = new QFrame;
    card->setObjectName(u"tradeCard"_s);
    card->setProperty("tradeId", trade.ID());
    card->setStyleSheet(u"QFrame#tradeCard { background: %1; border: 1px solid %2; border-radius: 12px; }"_s.arg(
        UiColors::css(selected ? t.scheme.secondaryContainer : t.scheme.surface), UiColors::css(t.scheme.outlineVariant)));
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(16, 8, 16, 8);
    auto* name = new QLabel(trade.NAME(), card);
    name->setWordWrap(true);
    name->setFont(fontOf(t, t.textTheme.titleMedium));
    name->setStyleSheet(u"background: transparent; border: none;"_s);
    auto* radio = new QRadioButton(card);
    radio->setObjectName(u"tradeRadio"_s);
    radio->setChecked(selected);
    radio->setEnabled(!loading_);
    radio->setAccessibleName(trade.NAME());
    row->addWidget(name, 1);
    row->addWidget(radio);
    connect(radio, &QRadioButton::toggled, this, [this, trade](bool on) {
        if (on)
            select(trade);
    });
    return card;
}

void SelectTradePage::rebuildList()
{
    const AppTheme& t = AppTheme::of(this);
    const bool classic = isClassicUi(t);
    if (refresh_)
        refresh_->setEnabled(!loading_);
    auto* body = new QWidget;
    auto* bodyCol = new QVBoxLayout(body);
    bodyCol->setContentsMargins(0, 0, 0, 0);
    auto centredText = [&](const QString& text, const QString& name) {
        auto* l = new QLabel(text, body);
        l->setObjectName(name);
        l->setAlignment(Qt::AlignCenter);
        l->setContentsMargins(24, 24, 24, 24);
        l->setAccessibleDescription(text);
        bodyCol->addWidget(l);
    };
    QWidget* cards = nullptr;
    if (loading_ && trades_.isEmpty()) {
        auto* bar = new QProgressBar(body);
        bar->setObjectName(u"tradeLoading"_s);
        bar->setRange(0, 0);
        bar->setTextVisible(false);
        bar->setFixedSize(160, 4);
        bodyCol->addSpacing(24);
        bodyCol->addWidget(bar, 0, Qt::AlignHCenter);
        bodyCol->addSpacing(24);
    } else if (trades_.isEmpty()) {
        centredText(L10n::text(u"暂无数据"_s, u"暫無資料"_s, u"No data available"_s), u"tradeEmpty"_s);
    } else if (classic) {
        cards = new QWidget(body);
        auto* grid = new QGridLayout(cards);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setSpacing(20);
        const int columns = classicColumns();
        for (int i = 0; i < trades_.size(); ++i) {
            const bool on = selected_ && selected_->ID() == trades_[i].ID();
            grid->addWidget(buildCard(trades_[i], on), i / columns, i % columns);
        }
        bodyCol->addWidget(cards);
    } else {
        auto* card = new QFrame(body);
        card->setProperty("tessaroCard", true);
        auto* cardCol = new QVBoxLayout(card);
        cardCol->setContentsMargins(16, 16, 16, 16);
        AdaptiveGrid::Options gridOptions;
        gridOptions.minTileWidth = 280;
        gridOptions.spacing = 12;
        gridOptions.runSpacing = 12;
        auto* grid = new AdaptiveGrid(gridOptions, card);
        auto* radios = new QButtonGroup(grid);
        for (const TradeModel& trade : trades_) {
            const bool on = selected_ && selected_->ID() == trade.ID();
            QWidget* tile = buildCard(trade, on);
            grid->addTile(tile);
            if (auto* r = tile->findChild<QRadioButton*>())
                radios->addButton(r);
        }
        cardCol->addWidget(grid);
        bodyCol->addWidget(card);
    }
    Q_UNUSED(cards);
    bodyCol->addStretch(1);
    shownColumns_ = classicColumns();
    auto* host = new AuthCentredColumn(body, 720, QMargins(16, 12, 16, 16));
    host->setObjectName(u"tradeListHost"_s);
    QWidget* old = scroll_->takeWidget();
    scroll_->setWidget(host);
    if (old)
        old->deleteLater();
}

int SelectTradePage::classicColumns() const
{
    const int available = std::max(0, std::min(720, scroll_->viewport()->width() - 32));
    return classicCardWidth(available, 1.0) < available ? 2 : 1;
}

void SelectTradePage::resizeEvent(QResizeEvent* event)
{
    AppPage::resizeEvent(event);
    if (isClassicUi(AppTheme::of(this)) && classicColumns() != shownColumns_)
        rebuildList();
}
