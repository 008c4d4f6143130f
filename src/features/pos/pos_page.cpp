/*
 * Builds the checkout screen: a walk-in row fixed above a paged member list, with the chosen
 * member's page opened through a list-detail layout. keyword_ is the one filter: typing and
 * scanning both set it and then reload, and the list controller reads it when it requests a page.
 * Rows keep no selected state; they ask the layout while painting, so a selection change needs a
 * repaint and no rebuild. A scan and the page's reappearing are tied together by scanning_ and
 * refreshPending_, which hold back the reload until the scan's result is known.
 */
#include "features/pos/pos_page.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/theme/shape_painter.h"
#include "features/pos/vip_goods_sale_page.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/model/j.h"
#include "core/ui/adaptive/list_detail_layout.h"
#include "core/ui/adaptive/window_class.h"
#include "core/ui/controls/search_bar.h"
#include "core/ui/controls/tap_area.h"
#include "core/ui/list/paged_list_controller.h"
#include "core/ui/list/paged_list_view.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/ui/nav/navigator.h"
#include "core/ui/text/elided_label.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_images.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/report_image.h"
#include "core/ui/theme/theme_manager.h"
#include "core/ui/theme/ui_glyphs.h"
#include "core/utils/detached_task.h"
#include "core/utils/fmt.h"
#include "features/pos/pos_vip_page.h"
#include "features/pos/temp_sale_page.h"
#include "features/vip/vip_requests.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>

using namespace Qt::StringLiterals;
using PageLayout::Gap;
using PageLayout::Inset;

namespace {

// Joins the parts of a row's spoken name. It follows the default QLocale, so the full-width comma
// is used for any locale whose name starts with "zh", such as zh_CN or zh_TW.
QString separator()
{
    return QLocale().name().startsWith(u"zh"_s) ? u"，"_s : u", "_s;
}

// Members are told apart by the text of their ID, both for the layout's item identity and for the
// row highlight. A reload makes new model objects, so comparing the objects themselves would not
// do.
QString memberId(const QVariant& item)
{
    return J::str(item.value<VipInfoModel>().raw(u"ID"_s));
}

// A small rounded label: primary, danger or plain (tertiary) colours.
class PosVipBadge : public QWidget
{
public:
    enum class Tone { primary, danger, plain };
    PosVipBadge(const QString& text, Tone tone) : text_(text), tone_(tone)
    {
        setObjectName(u"PosPage.badge"_s);
        setAccessibleName(text);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    QString text() const { return text_; }
    bool isDanger() const { return tone_ == Tone::danger; }
    QSize sizeHint() const override
    {
        // Leaves 6 pixels at each side and 2 above and below the text: a text 30 wide and 14 high
        // gives 42 by 18. The font must be the one paintEvent uses, because the fixed size policy
        // gives the text no more room than this.
        const AppTheme& t = AppTheme::of(this);
        const QFontMetrics fm(UiText::font(t, t.textTheme.labelSmall));
        return {fm.horizontalAdvance(text_) + 12, fm.height() + 4};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppTheme& t = AppTheme::of(this);
        const ColorScheme& s = t.scheme;
        const QColor bg = tone_ == Tone::primary ? s.primaryContainer
            : tone_ == Tone::danger              ? s.errorContainer
                                                 : s.tertiaryContainer;
        const QColor fg = tone_ == Tone::primary ? s.onPrimaryContainer
            : tone_ == Tone::danger              ? s.onErrorContainer
                                                 : s.onTertiaryContainer;
        ShapePainter p(this);
        p.setBrush(bg);
        p.drawRoundedRect(rect(), 4, 4);
        p.setPen(fg);
        p.setFont(UiText::font(t, t.textTheme.labelSmall));
        p.drawText(rect(), Qt::AlignCenter, text_);
    }

private:
    QString text_;
    Tone tone_;
};

// A tappable row of the list: a plain row with a divider (classic) or a card (modern).
class PosRow : public TapArea
{
public:
    // An empty selected function is allowed and means the row is never highlighted; the walk-in
    // row is made that way.
    PosRow(std::function<void()> onTap, std::function<bool()> selected)
        : TapArea(std::move(onTap), {.keys = true}), selected_(std::move(selected))
    {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppTheme& t = AppTheme::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool classic = isClassicUi(t);
        // Asked afresh at every paint, so update() on the row is enough after the selection
        // changes.
        const bool chosen = selected_ && selected_();
        // The selection colour wins in both styles. A modern card falls back to the surface colour
        // when the theme sets no valid card colour.
        const QColor fill = chosen ? t.scheme.secondaryContainer
            : classic              ? t.scheme.surface
                                   : (t.components.cardColor.isValid() ? t.components.cardColor : t.scheme.surface);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        if (classic) {
            p.drawRect(rect());
            // Drawn after the fill, which would otherwise cover it. The line lies inside the row's
            // last pixel row and starts 16 pixels in, so the rows need no spacing between them.
            p.fillRect(QRect(16, height() - 1, width() - 16, 1), t.components.dividerColor);
        } else {
            p.drawRoundedRect(QRectF(rect()), t.components.cardRadius, t.components.cardRadius);
        }
    }

private:
    std::function<bool()> selected_;
};

QWidget* chevron(const AppTheme& t)
{
    auto* c = new QLabel;
    c->setPixmap(UiGlyphs::pixmap(Glyph::chevronRight, t.scheme.onSurfaceVariant, 20));
    return c;
}

// The header action shows its text when the button fits 40 % of the width (48 to 144 wide).
bool heldLabelFits(const QString& text, const QFont& font, const AppTheme& t, int width)
{
    // The button is as wide as its text plus padding on both sides, but not narrower than the
    // theme's minimum, so even a short text is measured at that minimum.
    const double button = qMax(QFontMetricsF(font).horizontalAdvance(text) + 2 * t.components.buttonPaddingH,
                               t.components.buttonMinWidth);
    // At a width of 1000, 40 % is 400 and the cap of 144 applies; at 300 the limit is 120; at 100
    // it would be 40 and is raised to 48. A button of 130 therefore fits the first and not the
    // second.
    return button <= qBound(48.0, 0.4 * width, 144.0);
}

} // namespace

PosPage::PosPage(QWidget* parent) : AppPage(parent), PageLifecycle(this)
{
    setObjectName(u"PosPage"_s);
    // Must exist before setupContent, since the list pane takes the raw pointer. The function
    // reads keyword_ at the time of each request, so a new filter needs no new controller.
    list_ = std::make_unique<PagedListController<VipInfoModel>>(
        [this](int page) { return VipRequests::vipList(keyword_, page); });
    setupContent();
}

PosPage::~PosPage()
{
    // Runs while the list view still exists: the child widgets are deleted later by the QWidget
    // base, after list_ itself has gone.
    list_->dispose();
}

JsonMap PosPage::listParams(const QString& keyword, int page)
{
    return VipRequests::vipListParams(keyword, page);
}

// The tags are fixed keys, not shown text: memberRow compares them literally and puts the
// translated word in the badge. Points of 120, a balance of 0 and status 2 give 积分 and 挂失, in that
// order. A new tag needs its own branch in memberRow, where anything unknown is shown as blocked.
QStringList PosPage::vipTags(const VipInfoModel& member)
{
    QStringList tags;
    if (J::integer(member.raw(u"INTEGRAL"_s)) != 0)
        tags << u"积分"_s;
    if (J::integer(member.raw(u"MONEY"_s)) != 0)
        tags << u"余额"_s;
    if (J::integer(member.raw(u"STATUS"_s)) == 2)
        tags << u"挂失"_s;
    return tags;
}

void PosPage::setupContent()
{
    const AppTheme& t = AppTheme::of(this);
    const QString heldText = L10n::text(u"挂单列表"_s, u"掛單列表"_s, u"Held transactions"_s);
    auto openHeld = [this] {
        launchDetached([self = QPointer<PosPage>(this)]() -> QCoro::Task<void> {
            if (!self)
                co_return;
            co_await AppNavigator::pushAdaptive(new TempSalePage, PresentKind::dialog, true, self.data());
        });
    };
    // The width is read once, while the page is built, so a later resize does not swap the text
    // for the icon. Without a navigator 1000 is assumed, which gives the widest limit of 144.
    const Navigator* root = AppNavigator::state();
    const bool fits = heldLabelFits(heldText, UiText::font(t, t.textTheme.labelLarge), t, root ? root->width() : 1000);
    auto* held = fits ? new NavAction({.label = heldText, .onPressed = openHeld})
                      : new NavAction({.iconView = AppImages::image(u"g打印小票"_s, {.width = 24.0, .height = 24.0}),
                                       .tooltip = heldText,
                                       .onPressed = openHeld});
    held->setObjectName(u"PosPage.heldSales"_s);

    search_ = new LegacySearchBar(
        {.hint = L10n::text(u"会员姓名、手机、卡号"_s, u"會員姓名、手機、卡號"_s, u"Name, phone or card #"_s),
         .onSearch = [this](const QString& text) { search(text); },
         .onScan = [this] { launchDetached([this] { return scan(); }); }});
    search_->setObjectName(u"PosPage.search"_s);

    ListDetailLayout::Options o;
    o.paneMode = true;
    o.listBuilder = [this](ListDetailLayout* layout) { return buildList(layout); };
    o.detailPageBuilder = [](const QVariant& item) -> AppPage* { return new PosVipPage(item.value<VipInfoModel>()); };
    // Lets the layout match a member by ID across reloads, where the same member arrives as
    // another object.
    o.itemIdentity = [](const QVariant& item) { return QVariant(memberId(item)); };
    layout_ = new ListDetailLayout(o);
    layout_->setObjectName(u"PosPage.layout"_s);
    // Only the highlight changes, so the rows are repainted and not rebuilt. They are found by the
    // object name prefix that memberRow sets, as PosRow has no meta-object of its own to search
    // for; the two prefixes must stay the same or the old highlight remains on screen.
    connect(layout_, &ListDetailLayout::selectionChanged, this, [this] {
        for (QWidget* row : findChildren<QWidget*>())
            if (row->objectName().startsWith(u"pos-vip-row-"_s))
                row->update();
    });

    QWidget* body =
        PageLayout::column({PageLayout::row({search_}, Gap::none, Inset::compact), PageLayout::part(layout_, 1)});

    NavScaffoldOptions n;
    n.title = L10n::text(u"收银结账"_s, u"收銀結帳"_s, u"Checkout"_s);
    n.body = body;
    n.actions = {held};
    NavScaffold::mount(this, n);
}

// Use the layout parameter while building: layout_ is not assigned until the ListDetailLayout
// constructor has returned. The tap handlers may use layout_, because they run later.
QWidget* PosPage::buildList(ListDetailLayout* layout)
{
    const AppTheme& t = AppTheme::of(this);
    const bool classic = isClassicUi(t);
    auto* pane = new QWidget;
    auto* column = new QVBoxLayout(pane);
    // Classic rows touch each other and the pane's edges, parted by their own divider line; modern
    // cards need the margin and the gap.
    column->setContentsMargins(classic ? QMargins() : PageLayout::inset(Gap::card, Gap::none));
    column->setSpacing(classic ? 0 : PageLayout::spacingOf(Gap::item));

    // The walk-in row heads the list and stays when no member matches.
    const QString title = L10n::text(u"散客消费"_s, u"散客消費"_s, u"Guest sale"_s);
    const QString subtitle = L10n::text(u"非会员消费结账"_s, u"非會員消費結帳"_s, u"Checkout for non-members"_s);
    auto* guest = new PosRow(
        [this] {
            // The task is detached from the tap, so the page is held through a QPointer and
            // checked before layout_ is reached. The sale page is pushed from the list area, not
            // from the whole page.
            launchDetached([self = QPointer<PosPage>(this)]() -> QCoro::Task<void> {
                if (self)
                    co_await AppNavigator::push(new VipGoodsSalePage, self->layout_->listArea());
            });
        },
        {});
    guest->setObjectName(classic ? u"pos-guest-row"_s : u"pos-guest-card"_s);
    guest->setAccessibleName(title + separator() + subtitle);
    auto* gl = new QHBoxLayout(guest);
    gl->setContentsMargins(PageLayout::inset(Gap::section, Gap::card, Gap::card, Gap::card));
    gl->setSpacing(PageLayout::spacingOf(Gap::card));
    gl->addWidget(AppImages::image(classic ? u"jz散客结账"_s : u"g会员"_s, {.width = 40.0, .height = 40.0}));
    auto* texts = new QVBoxLayout;
    texts->addWidget(UiText::label(title, t, t.textTheme.titleMedium, t.scheme.onSurface, u"PosPage.guestTitle"_s));
    texts->addWidget(
        UiText::label(subtitle, t, t.textTheme.bodySmall, t.scheme.onSurfaceVariant, u"PosPage.guestSubtitle"_s));
    gl->addLayout(texts, 1);
    gl->addWidget(chevron(t));
    column->addWidget(guest);

    auto* view = new PagedListView(
        list_.get(), [this](int index) { return memberRow(index); }, new QWidget);
    view->setObjectName(u"pos-vip-list"_s);
    // Rows follow the pane's width; a long badge line is cut rather than scrolled sideways.
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    column->addWidget(view, 1);
    // Every change hands the layout the complete list loaded so far, not just the latest page. The
    // layout is the connection's context, so the connection ends with it.
    connect(list_.get(), &PagedListNotifier::changed, layout, [this, layout] {
        QVariantList items;
        for (const VipInfoModel& m : list_->items)
            items << QVariant::fromValue(m);
        layout->setItems(items);
    });
    return pane;
}

// Builds one row in two densities. The rich form, for the modern style in a wide window, shows the
// phone and puts the values into the badges; otherwise the badges carry only the word. The spoken
// name has the points and balance in both forms.
QWidget* PosPage::memberRow(int index)
{
    // value() gives a default member for an index past the end, where operator[] would be out of
    // bounds.
    const VipInfoModel m = list_->items.value(index);
    const AppTheme& t = AppTheme::of(this);
    const bool classic = isClassicUi(t);
    const bool rich = !classic && WindowClass::of(this).isWide();
    const QString id = J::str(m.raw(u"ID"_s));

    const QString card = rich ? m.CODEDISPLAY() : m.CODE();
    const QString phone = rich ? m.MOBILENODISPLAY() : QString();
    const QString points = rich ? Fmt::zi(m.raw(u"INTEGRAL"_s)) : J::str(m.raw(u"INTEGRAL"_s));
    // A balance that is NaN or infinite is formatted as 0 in the rich form. The other form takes
    // the field's own text and does not use this number.
    const double money = J::dbl(m.raw(u"MONEY"_s));
    const QString balance = rich ? Fmt::money(Json(std::isfinite(money) ? money : 0.0)) : J::str(m.raw(u"MONEY"_s));

    // The member is captured by value, so a tap still has its data after the list has been
    // reloaded. The highlight function first checks that something is selected, since an invalid
    // variant would turn into a default member and its ID would be compared.
    auto* row = new PosRow(
        [this, m] {
            QPointer<PosPage> self(this);
            // Selecting rebuilds nothing of the list; a later turn keeps the tap's own event intact.
            QMetaObject::invokeMethod(
                this,
                [self, m] {
                    if (self)
                        self->layout_->select(QVariant::fromValue(m));
                },
                Qt::QueuedConnection);
        },
        [this, id] { return layout_->selectedItem().isValid() && memberId(layout_->selectedItem()) == id; });
    row->setObjectName(u"pos-vip-row-"_s + id);
    auto* box = new QHBoxLayout(row);
    box->setContentsMargins(PageLayout::inset(Gap::section, Gap::item, Gap::card, Gap::item));
    box->setSpacing(PageLayout::spacingOf(Gap::card));
    const int avatar = classic ? 40 : 48;
    // The classic style goes through ReportImage even with a blank address, naming 头像 as the
    // picture to use; the modern style shows the member image instead. The address is trimmed
    // first, so one made of spaces counts as blank.
    QWidget* picture = !m.IMAGEURL().trimmed().isEmpty() || classic
        ? ReportImage::url(m.IMAGEURL().trimmed(), u"g头像"_s, avatar)
        : AppImages::image(u"g会员"_s, {.width = double(avatar), .height = double(avatar)});
    box->addWidget(picture, 0, Qt::AlignTop);

    auto* lines = new QVBoxLayout;
    lines->setSpacing(PageLayout::spacingOf(Gap::hair));
    auto* name = new ElidedLabel(m.NAME(), 2);
    name->setObjectName(u"PosPage.name"_s);
    UiText::apply(name, t, t.textTheme.titleMedium, t.scheme.onSurface);
    lines->addWidget(name);
    if (!phone.isEmpty())
        lines->addWidget(UiText::label(phone, t, t.textTheme.bodySmall, t.scheme.onSurfaceVariant, u"PosPage.phone"_s));
    if (!card.isEmpty())
        lines->addWidget(UiText::label(card, t, t.textTheme.bodySmall, t.scheme.onSurfaceVariant, u"PosPage.card"_s));

    // The source depends only on whether the member has an OPENID, so each row carries exactly one
    // source badge, ahead of the tags.
    const bool manual = !m.has(u"OPENID"_s);
    const QString source = manual ? L10n::text(u"手工添加"_s, u"手動新增"_s, u"Manually added"_s)
                                  : L10n::text(u"微信会员"_s, u"微信會員"_s, u"WeChat member"_s);
    auto* badges = new QHBoxLayout;
    badges->setSpacing(PageLayout::spacingOf(Gap::tight));
    badges->addWidget(new PosVipBadge(source, PosVipBadge::Tone::primary));
    // Collects what a screen reader says for the whole row, in the order shown here. With 120
    // points a narrow window shows just "Points", while the spoken part is "Points 120".
    QStringList spoken{m.NAME()};
    if (!card.isEmpty())
        spoken << L10n::text(u"卡号 "_s, u"卡號 "_s, u"Card number "_s) + card;
    if (!phone.isEmpty())
        spoken << L10n::text(u"tel."_s, u"電話："_s, u"Phone: "_s) + phone;
    spoken << source;
    for (const QString& tag : vipTags(m)) {
        if (tag == u"积分"_s) {
            const QString word = L10n::text(u"积分"_s, u"積分"_s, u"Points"_s);
            badges->addWidget(new PosVipBadge(rich ? word + u' ' + points : word, PosVipBadge::Tone::plain));
            spoken << word + u' ' + points;
        } else if (tag == u"余额"_s) {
            const QString word = L10n::text(u"余额"_s, u"餘額"_s, u"Balance"_s);
            badges->addWidget(new PosVipBadge(rich ? word + u' ' + balance : word, PosVipBadge::Tone::plain));
            spoken << word + u' ' + balance;
        } else {
            const QString word = L10n::text(u"挂失"_s, u"掛失"_s, u"Blocked"_s);
            badges->addWidget(new PosVipBadge(word, PosVipBadge::Tone::danger));
            spoken << word;
        }
    }
    // Takes up the spare width, so the badges stay together at the left.
    badges->addStretch(1);
    lines->addLayout(badges);
    box->addLayout(lines, 1);
    box->addWidget(chevron(t), 0, Qt::AlignVCenter);
    row->setAccessibleName(spoken.join(separator()));
    return row;
}

void PosPage::viewWillAppear()
{
    // A scan dialog on top hides the page too: reload once it closes instead.
    if (scanning_) {
        // Only noted here; scan() does the reload once it has its result. Reloading now would
        // fetch the old keyword's list just before a scanned code replaces it.
        refreshPending_ = true;
        return;
    }
    reload();
}

void PosPage::reload()
{
    list_->reload();
}

void PosPage::search(const QString& text)
{
    // Set before the reload, because the request reads keyword_ when it is made. An empty text is
    // passed on like any other.
    keyword_ = text;
    reload();
}

// Runs one scan at a time; a second call while one is open returns at once. A code filters the
// list, and a scan ended without one reloads only if the page reappeared meanwhile.
QCoro::Task<void> PosPage::scan()
{
    if (scanning_)
        co_return;
    scanning_ = true;
    // Clears what an earlier scan may have left set: the branch that applies a code does not reset
    // it.
    refreshPending_ = false;
    QPointer<PosPage> self = this;
    std::optional<QString> code;
    try {
        code = co_await scanner(this);
    } catch (...) {
        // Without this reset a failed scan would block every later one, and viewWillAppear would
        // go on putting off its reload. The page may have gone during the wait, so it is checked
        // first.
        if (self)
            self->scanning_ = false;
        throw;
    }
    // The page can be destroyed while the scanner is open. No member may be touched after the wait
    // until this check has passed.
    if (!self)
        co_return;
    scanning_ = false;
    if (code) {
        // The field keeps what the cashier typed; only the filter follows the code.
        keyword_ = *code;
        // Also serves a refresh noted during the scan, so one request is enough.
        reload();
    } else if (refreshPending_) {
        refreshPending_ = false;
        reload();
    }
}
