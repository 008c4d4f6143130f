/*
 * Shows the business settings as three cards of rows, with the chosen entry's page in a pane
 * beside them. A tap runs open(), which asks the entry's permission gate and then selects its id
 * in the ListDetailLayout; the layout calls back to build the page for that id. entries_ and rows_
 * are the shared state: buildList() fills both from sections(), and the gate, the page builder and
 * the row marks work from them. A language change rebuilds both.
 */
#include "features/settings/trade_config_page.h"

#include "core/l10n/l10n.h"
#include "core/session/purview.h"
#include "core/ui/adaptive/list_detail_layout.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/adaptive/section_card.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_images.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/shape_painter.h"
#include "core/ui/theme/ui_style_probe.h"
#include "features/settings/trade_config_nav_entries.h"
#include "features/settings/widgets/settings_a_widgets.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>
#include <stdexcept>

using namespace Qt::StringLiterals;
using PageLayout::Gap;

namespace {

// The 30 x 30 box of a row's icon; the modern look tints it as a rounded square.
class IconBox : public QWidget
{
public:
    explicit IconBox(const QString& image, QWidget* parent = nullptr) : QWidget(parent)
    {
        setFixedSize(30, 30);
        // The classic icon fills the box; the modern one leaves 3 pixels of tint on each side, (30
        // - 24) / 2.
        const double side = UiStyleProbe::isClassic(this) ? 30 : 24;
        auto* box = new QHBoxLayout(this);
        box->setContentsMargins(0, 0, 0, 0);
        box->addWidget(AppImages::image(image, {.width = side, .height = side}), 0, Qt::AlignCenter);
        // Decorative: the row's title says what it is.
        setAccessibleName(QString());
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (UiStyleProbe::isClassic(this))
            return;
        ShapePainter p(this);
        p.setBrush(AppTheme::of(this).scheme.primaryContainer);
        p.drawRoundedRect(rect(), 8, 8);
    }
};

QString pageTitle()
{
    return L10n::text(u"营业设置"_s, u"營業設定"_s, u"Business settings"_s);
}

} // namespace

// A section whose entries are all hidden stays in the result as an empty list, so buildList() has
// to cope with one.
QList<QList<NavEntry>> TradeConfigPage::sections()
{
    QList<QList<NavEntry>> out;
    for (const QList<NavEntry>& section : tradeConfigNavSections()) {
        QList<NavEntry> shown;
        for (const NavEntry& e : section)
            if (e.visible())
                shown << e;
        out << shown;
    }
    return out;
}

// buildList() reaches this for each visible entry through cell(), so a new row in the settings
// table needs a key here too, or building the page throws as soon as the entry is visible.
QString TradeConfigPage::iconKey(const QString& id)
{
    static const QHash<QString, QString> keys = {
        {u"points"_s, u"积分设置"_s},         {u"payment"_s, u"支付方式"_s},  {u"discount"_s, u"消费折扣"_s},
        {u"shop-profile"_s, u"门店档案"_s},   {u"employee"_s, u"员工档案"_s}, {u"user-management"_s, u"用户管理"_s},
        {u"recharge-count"_s, u"充次设置"_s}, {u"config"_s, u"参数设置"_s},   {u"system-reset"_s, u"系统重置"_s},
        {u"print"_s, u"打印设置"_s},
    };
    const auto it = keys.constFind(id);
    if (it == keys.constEnd())
        throw std::logic_error("settings hub entry without an icon key");
    return *it;
}

TradeConfigPage::TradeConfigPage(QWidget* parent) : AppPage(parent)
{
    setObjectName(u"TradeConfigPage"_s);
    QPointer<TradeConfigPage> self = this;
    ListDetailLayout::Options o;
    o.paneMode = true;
    // buildList() at the end of the constructor adds to listBox_, so the layout must have called
    // this builder by then.
    o.listBuilder = [this](ListDetailLayout*) -> QWidget* {
        list_ = new QWidget;
        listBox_ = new QVBoxLayout(list_);
        listBox_->setContentsMargins(0, 0, 0, 0);
        // The modern look pads the list like a page body; the classic one runs it edge to edge.
        auto* body = new PageBody(list_, 960, !UiStyleProbe::isClassic(this));
        auto* scroll = new QScrollArea;
        scroll->setObjectName(u"trade-config-list"_s);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setFocusPolicy(Qt::NoFocus); // Tab goes from row to row; the list scrolls to the focus
        scroll->setWidget(body);
        // The bar belongs to the list side, so its title stays in view beside an open pane.
        scaffold_ = new NavScaffold({.title = pageTitle(), .body = scroll});
        return scaffold_;
    };
    o.itemIdentity = [](const QVariant& item) { return item; };
    // An item is just the entry's id. One that is not among the entries shown now gets no page.
    o.detailPageBuilder = [self](const QVariant& item) -> AppPage* {
        if (self)
            for (const NavEntry& e : self->entries_)
                if (e.id == item.toString())
                    return e.page();
        return nullptr;
    };
    o.emptyDetail = [] { return new QWidget; };
    // The layout keeps its last choice once the pane has gone; the rows show only what stands open.
    o.onDetailClosed = [self](const PageResultValue&) {
        if (!self)
            return;
        self->paneOpen_ = false;
        self->markSelected();
    };
    layout_ = new ListDetailLayout(o, this);
    connect(layout_, &ListDetailLayout::selectionChanged, this, [this] { markSelected(); });
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(layout_);
    buildList();
}

void TradeConfigPage::buildList()
{
    // The rows are children of the cards deleted below, so the pointers to them go first. On the
    // first build cards_ is null and the delete does nothing.
    entries_.clear();
    rows_.clear();
    delete cards_;
    cards_ = new QWidget(list_);
    auto* column = new QVBoxLayout(cards_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(PageLayout::spacingOf(Gap::section, cards_));
    for (const QList<NavEntry>& section : sections()) {
        // The list's body already pads the modern look; the card adds only its space above and below.
        SectionCard::Options look;
        if (!UiStyleProbe::isClassic(this))
            look.margin = PageLayout::inset(Gap::none, Gap::card, this);
        auto* card = new SectionCard(look);
        for (const NavEntry& e : section) {
            entries_ << e;
            card->addChild(cell(e));
        }
        if (!section.isEmpty())
            rows_.value(section.last().id)->setDivider(false); // rows are divided, the card ends bare
        column->addWidget(card);
    }
    column->addStretch(1);
    listBox_->addWidget(cards_);
    // One flat list across the cards, in the order shown: the layout knows ids, not sections.
    QVariantList items;
    for (const NavEntry& e : entries_)
        items << QVariant(e.id);
    layout_->setItems(items);
    markSelected();
}

QWidget* TradeConfigPage::cell(const NavEntry& entry)
{
    auto* content = new QWidget;
    auto* line = new QHBoxLayout(content);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(PageLayout::spacingOf(Gap::item, content));
    auto* icon = new IconBox(u"yy"_s + iconKey(entry.id));
    icon->setObjectName(u"trade-config-icon-yy"_s + iconKey(entry.id));
    line->addWidget(icon);
    // The title is read in the current language, which is why a language change needs new rows.
    const QString title = entry.title(L10n::current());
    auto* text = new QLabel(title);
    text->setObjectName(u"trade-config-title"_s);
    text->setWordWrap(true); // a long title (in English) takes a second line beside an open pane
    QFont font = UiText::font(content, AppTheme::of(content).textTheme.titleMedium);
    font.setWeight(QFont::DemiBold);
    text->setFont(font);
    line->addWidget(text, 1);
    QPointer<TradeConfigPage> self = this;
    auto* row = new SaCell(content, [self, id = entry.id] {
        if (self)
            self->open(id);
    });
    row->setObjectName(u"trade-config-"_s + entry.id);
    row->setAccessibleName(title);
    rows_.insert(entry.id, row);
    return row;
}

bool TradeConfigPage::open(const QString& id)
{
    for (const NavEntry& e : entries_) {
        if (e.id != id)
            continue;
        // The tests on the code also protect *e.code, which is read only for an entry that has
        // one. The print entry has an empty code, so it goes through guardCompleted().
        const bool allowed = (e.needsLoadedPermissions || !e.code || e.code->isEmpty()) ? Purview::guardCompleted()
                                                                                        : Purview::guard(*e.code);
        if (allowed) {
            layout_->select(QVariant(e.id));
            paneOpen_ = true;
            // On a first opening, a selectionChanged sent from within select() would still find
            // paneOpen_ false and mark nothing, so the rows are marked again once the flag is set.
            markSelected();
        }
        return allowed;
    }
    return false;
}

void TradeConfigPage::markSelected()
{
    // With no pane open the chosen id is empty, which matches no row, so each mark is cleared.
    const QString chosen = paneOpen_ ? layout_->selectedItem().toString() : QString();
    for (auto it = rows_.cbegin(); it != rows_.cend(); ++it)
        it.value()->setSelected(it.key() == chosen);
}

void TradeConfigPage::changeEvent(QEvent* event)
{
    AppPage::changeEvent(event);
    // scaffold_ is null until the list builder has run, and a change event may arrive before that.
    // The rebuild leaves paneOpen_ alone, so buildList() can mark the open entry among the new
    // rows.
    if (event->type() == QEvent::LanguageChange && scaffold_) {
        scaffold_->setTitle(pageTitle());
        buildList();
    }
}
