#include "features/marketing/discount_activity_page.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/report/report_segment_bar.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/hud.h"
#include "core/ui/list/paged_list_view.h"
#include "core/ui/nav_scaffold.h"
#include "core/ui/page_layout.h"
#include "core/ui/shown_text.h"
#include "core/ui/tap_area.h"
#include "core/ui/theme/app_images.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/ui_text.h"
#include "core/ui/window_class.h"
#include "core/utils/detached_task.h"
#include "features/goods/goods_list_parts.h"
#include "features/marketing/discount_activity_forms.h"
#include "features/marketing/marketing_requests.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QVBoxLayout>
#include <algorithm>

using namespace Qt::StringLiterals;
using PageLayout::Gap;

namespace {

// The state tag keeps its taps: tapping it opens nothing.
// The state on a rounded tag: the accent colours while running, else muted. A tap on it does nothing.
class StateTag : public QLabel
{
public:
    StateTag(const QString& text, bool running) : QLabel(text), running_(running)
    {
        setContentsMargins(PageLayout::inset(Gap::item, Gap::hair, this));
        const AppTheme& t = AppTheme::of(nullptr);
        UiText::apply(this, t, t.textTheme.labelMedium,
                      running ? t.scheme.onPrimaryContainer : t.scheme.onSurfaceVariant);
    }
    bool running() const { return running_; }

protected:
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override { event->accept(); }
    void paintEvent(QPaintEvent* event) override
    {
        const ColorScheme& s = AppTheme::of(this).scheme;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(running_ ? s.primaryContainer : s.surfaceContainerHighest);
        p.drawRoundedRect(QRectF(rect()), 8, 8);
        p.end();
        QLabel::paintEvent(event);
    }

private:
    bool running_;
};

QLabel* line(const QString& text, const QString& name, bool title)
{
    auto* label = new QLabel;
    label->setObjectName(name);
    const AppTheme& t = AppTheme::of(nullptr);
    UiText::apply(label, t, title ? t.textTheme.titleMedium : t.textTheme.bodyMedium,
                  title ? t.scheme.onSurface : t.scheme.onSurfaceVariant);
    label->setText(ShownText::elided(label->fontMetrics(), text, 480));
    label->setToolTip(text);
    return label;
}

} // namespace

double DiscountActivityPage::segmentWidth() const
{
    const QScreen* screen = this->screen();
    const double screenWidth = std::clamp((screen ? screen->size().width() : 512) - 32.0, 0.0, 480.0);
    // Beside a detail the list side is 360 wide at least, less the padding of its body.
    return std::min(screenWidth, 312.0);
}

DiscountActivityPage::DiscountActivityPage(QWidget* parent) : AppPage(parent), PageLifecycle(this)
{
    setObjectName(u"DiscountActivityPage"_s);
    QPointer<DiscountActivityPage> self = this;
    list_ = new PagedListController<DiscountActivityModel>(
        [self](int page) { return MarketingRequests::activityList(page, self ? self->tab_ : 0); },
        [](std::exception_ptr error) { Hud::message(PagedListNotifier::errorText(error)); });
    list_->setParent(this);
    setupContent();
}

DiscountActivityPage::~DiscountActivityPage()
{
    list_->dispose();
    // The layout forgets the controller on its way out: it goes while the controller still stands.
    delete layout_;
}

QString DiscountActivityPage::stateText(const DiscountActivityModel& a)
{
    if (a.ISSTOP())
        return L10n::text(u"已停止"_s, u"已停止"_s, u"Stopped"_s);
    if (!a.ISVALID())
        return L10n::text(u"已失效"_s, u"已失效"_s, u"Expired"_s);
    return L10n::text(u"进行中"_s, u"進行中"_s, u"Active"_s);
}

void DiscountActivityPage::setupContent()
{
    ListDetailLayout::Options o;
    o.paneMode = true;
    o.controller = &controller_;
    o.itemIdentity = [](const QVariant& item) { return QVariant(item.value<DiscountActivityModel>().BILLID()); };
    o.detailPageBuilder = [](const QVariant& item) -> AppPage* {
        return new EditDiscountActivityPage(item.value<DiscountActivityModel>());
    };
    o.onDetailSubpageReturn = [this] { reload(); };
    o.listBuilder = [this](ListDetailLayout*) -> QWidget* {
        auto* empty = new QWidget;
        auto* emptyColumn = new QVBoxLayout(empty);
        emptyColumn->setContentsMargins(PageLayout::marginsOf(PageLayout::Inset::page, empty));
        emptyColumn->addWidget(AppImages::image(u"da优惠"_s, ImageOptions{.width = 64, .height = 64}), 0,
                               Qt::AlignHCenter);
        emptyColumn->addWidget(line(L10n::text(u"暂无优惠活动"_s, u"暫無優惠活動"_s, u"No discount activities yet"_s),
                                    u"discountActivity.emptyText"_s, false),
                               0, Qt::AlignHCenter);
        auto* publish = new QPushButton(L10n::text(u"发布优惠活动"_s, u"發佈優惠活動"_s, u"Publish activity"_s));
        publish->setObjectName(u"discountActivity.emptyAdd"_s);
        connect(publish, &QPushButton::clicked, this, [this] { launchDetached([this] { return openAdd(); }); });
        emptyColumn->addWidget(publish, 0, Qt::AlignHCenter);
        auto* view = new PagedListView(
            list_, [this](int index) { return cell(index); }, empty);
        empty->hide();
        empty->setParent(view);
        view->setObjectName(u"discountActivity.list"_s);
        bindPagedListRefresh(this, list_);

        auto* segments = new ReportSegmentBar({.titles = {L10n::text(u"进行中"_s, u"進行中"_s, u"In progress"_s),
                                                          L10n::text(u"已失效"_s, u"已失效"_s, u"Expired"_s)},
                                               .index = tab_,
                                               .onChanged = [this](int i) { changeSegment(i); },
                                               .width = segmentWidth()});
        segments->setObjectName(u"discountActivity.segments"_s);
        auto* body = new QWidget;
        auto* column = new QVBoxLayout(body);
        column->setContentsMargins(PageLayout::inset(Gap::none, Gap::item, Gap::none, Gap::none, body));
        column->addWidget(segments, 0, Qt::AlignHCenter);
        column->addWidget(view, 1);

        auto* refresh = new NavAction({.icon = Glyph::refresh,
                                       .tooltip = L10n::text(u"刷新"_s, u"重新整理"_s, u"Refresh"_s),
                                       .onPressed = [this] { reload(); }});
        refresh->setObjectName(u"discountActivity.refresh"_s);
        auto* add = NavAction::add([this] { launchDetached([this] { return openAdd(); }); });
        add->setObjectName(u"discountActivity.add"_s);
        NavScaffoldOptions s;
        s.title = L10n::text(u"优惠活动"_s, u"優惠活動"_s, u"Discount activities"_s);
        s.body = new PageBody(body, 960);
        s.actions = {refresh, add};
        return new NavScaffold(s);
    };
    layout_ = new ListDetailLayout(o, this);
    bindListDetailItems(layout_, list_);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(layout_);
    for (const QKeySequence& keys : {QKeySequence(Qt::CTRL | Qt::Key_N), QKeySequence(Qt::META | Qt::Key_N)}) {
        auto* s = new QShortcut(keys, this);
        s->setContext(Qt::WidgetWithChildrenShortcut);
        connect(s, &QShortcut::activated, this, [this] { launchDetached([this] { return openAdd(); }); });
    }
}

QWidget* DiscountActivityPage::cell(int index)
{
    const DiscountActivityModel a = list_->items.at(index);
    const QVariant chosen = layout_ ? layout_->selectedItem() : QVariant();
    const bool selected = chosen.isValid() && chosen.value<DiscountActivityModel>().BILLID() == a.BILLID();
    QPointer<DiscountActivityPage> self = this;
    auto* row = new TapArea(
        [self, a] {
            if (self)
                self->layout_->select(QVariant::fromValue(a));
        },
        {.keys = true});
    row->setObjectName(u"discountActivity.row."_s + a.BILLID());
    row->setProperty("selected", selected);
    row->setFocusPolicy(Qt::TabFocus);
    row->setCursor(Qt::PointingHandCursor);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(PageLayout::marginsOf(PageLayout::Inset::row, row));
    h->addWidget(AppImages::image(u"da优惠"_s, ImageOptions{.width = 40, .height = 40}), 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->addWidget(line(a.CAPTION(), u"discountActivity.caption"_s, true));
    column->addWidget(line(a.REMARK1(), u"discountActivity.remark1"_s, false));
    column->addWidget(line(a.DATENAME(), u"discountActivity.period"_s, false));
    auto* tag = new StateTag(stateText(a), !a.ISSTOP() && a.ISVALID());
    tag->setObjectName(u"discountActivity.state"_s);
    column->addWidget(tag, 0, Qt::AlignLeft);
    h->addLayout(column, 1);
    h->addWidget(line(u"›"_s, u"discountActivity.chevron"_s, true));
    row->setAccessibleName(a.CAPTION() + u", "_s + stateText(a));
    return row;
}

void DiscountActivityPage::viewWillAppear()
{
    if (!addOpen_)
        reload();
}

void DiscountActivityPage::reload()
{
    list_->reload();
}

void DiscountActivityPage::changeSegment(int index)
{
    if (index == tab_)
        return;
    tab_ = index;
    reload();
}

QCoro::Task<void> DiscountActivityPage::openAdd()
{
    if (WindowClass::of(this) == WindowClass::compact) {
        AppNavigator::pushAdaptive(new AddDiscountActivityPage, PresentKind::dialog, true, this);
        co_return;
    }
    if (addOpen_)
        co_return;
    addOpen_ = true;
    QPointer<DiscountActivityPage> self = this;
    QCoro::Task<PageResultValue> shown =
        AppNavigator::pushAdaptive(new AddDiscountActivityPage, PresentKind::dialog, true, this);
    co_await std::move(shown);
    if (!self)
        co_return;
    self->addOpen_ = false;
    self->reload();
}
