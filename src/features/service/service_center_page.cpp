/*
 * Builds the hub of service tiles from serviceNavSections() and puts server counts on four of
 * them. Entry ids are mapped to fixed Chinese tile keys, and these keys tie together the page
 * factories, permission codes, count fields and the strings given to the menu hub. setupContent()
 * mounts the scaffold around a callback that reads the counts; loadCounts() stores new counts and
 * then rebuilds the hub. A change of language or of classic style mounts the content anew, while
 * the counts stay in the page and so survive it.
 */
#include "features/service/service_center_page.h"

#include "core/l10n/l10n.h"
#include "core/net/api_exception.h"
#include "core/session/purview.h"
#include "core/session/session.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/ui/theme/theme_manager.h"
#include "core/ui/theme/ui_style_probe.h"
#include "core/utils/detached_task.h"
#include "features/service/service_nav_entries.h"
#include "features/service/service_requests.h"
#include "shared/nav/menu_hub.h"

#include <QEvent>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace {

// Serves as both tile key and simplified title. The tile is not in serviceNavSections(), so
// sections() and setupContent() each append it themselves.
const QString kComplaints = u"客诉管理"_s;

// Entry id → tile key, section id → section key: the keys never follow the language.
const QHash<QString, QString>& tileKeys()
{
    // A new entry id needs a row here: value() gives an empty string for an unknown id, so two
    // unmapped entries would share one empty key and entryByTitle() would keep only the later.
    static const QHash<QString, QString> keys = {
        {u"service.month_add"_s, u"本月新增"_s},    {u"service.birthday"_s, u"本月生日"_s},
        {u"service.invalid_vip"_s, u"过期提醒"_s},  {u"service.book_service"_s, u"预约项目"_s},
        {u"service.book_manager"_s, u"预约管理"_s}, {u"service.book_customer"_s, u"客户预约"_s},
        {u"service.return_visit"_s, u"售后回访"_s},
    };
    return keys;
}

const QHash<QString, QString>& sectionKeys()
{
    static const QHash<QString, QString> keys = {
        {u"service.customer"_s, u"客户服务"_s},
        {u"service.booking"_s, u"预约服务"_s},
        {u"service.after_sales"_s, u"售后服务"_s},
    };
    return keys;
}

const QList<NavSection>& navSections()
{
    // serviceNavSections() builds a new list at each call; this one copy serves the lookups and
    // the hub. It does not freeze a language, because a title is a function that is called with
    // the language set when it is shown.
    static const QList<NavSection> sections = serviceNavSections();
    return sections;
}

const QHash<QString, NavEntry>& entryByTitle()
{
    static const QHash<QString, NavEntry> entries = [] {
        QHash<QString, NavEntry> out;
        for (const NavSection& s : navSections())
            for (const NavEntry& e : s.entries)
                out.insert(tileKeys().value(e.id), e);
        return out;
    }();
    return entries;
}

// The complaints tile has no page: once permissions are loaded it does nothing at all.
NavEntry complaintsEntry()
{
    // Made with an action instead of a page factory and absent from entryByTitle(), so pageFor()
    // returns null for its key and purviewCodes() has no row for it.
    return NavEntry::makeAction(u"service.complaints"_s,
                                navTitle(kComplaints, u"客訴管理"_s, u"Complaint management"_s),
                                [](QWidget*) { Purview::guardCompleted(); });
}

// The line under a section's title, chosen by the section.
NavTitle sectionDescription(const QString& sectionKey)
{
    if (sectionKey == u"客户服务")
        return navTitle(u"维护客户关系，提升服务质量"_s, u"維護顧客關係，提升服務品質"_s,
                        u"Build stronger customer relationships"_s);
    if (sectionKey == u"预约服务")
        return navTitle(u"高效预约管理，提升到店率"_s, u"高效預約管理，提升到店率"_s, u"Manage bookings and visits"_s);
    // Reached by after-sales and by any section key not matched above, so a new section gets this
    // text until it has its own case.
    return navTitle(u"及时响应客户需求"_s, u"及時回應顧客需求"_s, u"Respond to customer needs"_s);
}

// Null tells badge() that the tile carries no count. The names must match the keys that
// ServiceRequests::hubCounts() fills: a misspelt one would show 0 without any error.
const char* countKeyOf(const QString& tileKey)
{
    if (tileKey == u"本月新增")
        return "ADDCOUNT";
    if (tileKey == u"本月生日")
        return "DAYCOUNT";
    if (tileKey == u"过期提醒")
        return "INVCOUNT";
    if (tileKey == u"预约管理")
        return "SERVICECOUNT";
    return nullptr;
}

} // namespace

const QList<std::pair<QString, QStringList>>& ServiceCenterPage::sections()
{
    static const QList<std::pair<QString, QStringList>> list = [] {
        QList<std::pair<QString, QStringList>> out;
        for (const NavSection& s : navSections()) {
            QStringList tiles;
            for (const NavEntry& e : s.entries)
                tiles << tileKeys().value(e.id);
            // Has to agree with the same step in setupContent(), so that this list and the visible
            // hub match: after-sales gives 售后回访, then 客诉管理.
            if (s.id == u"service.after_sales")
                tiles << kComplaints;
            out.append({sectionKeys().value(s.id), tiles});
        }
        return out;
    }();
    return list;
}

const QHash<QString, QString>& ServiceCenterPage::purviewCodes()
{
    static const QHash<QString, QString> codes = [] {
        QHash<QString, QString> out;
        // An entry without a code gets no row, so a lookup finds nothing instead of an empty code.
        for (auto it = entryByTitle().begin(); it != entryByTitle().end(); ++it)
            if (it->code)
                out.insert(it.key(), *it->code);
        return out;
    }();
    return codes;
}

AppPage* ServiceCenterPage::pageFor(const QString& tileKey)
{
    const auto it = entryByTitle().constFind(tileKey);
    if (it == entryByTitle().constEnd() || !it->page)
        return nullptr;
    // Each call runs the factory again, and nothing here keeps the pointer or sets a parent, so
    // the caller has to take the page over.
    return it->page();
}

ServiceCenterPage::ServiceCenterPage(QWidget* parent) : AppPage(parent), PageLifecycle(this)
{
    setObjectName(u"ServiceCenterPage"_s);
    // Read once, at construction: loadCounts() keeps asking for this shop even if the session
    // later changes. It is the only place that sets shopId_.
    shopId_ = Session::instance().loginModelOrEmpty().ShopID();
    setupContent();
}

qint64 ServiceCenterPage::badge(const QString& tileKey) const
{
    const char* key = countKeyOf(tileKey);
    return key ? counts_.value(QString::fromLatin1(key), 0) : 0;
}

void ServiceCenterPage::setupContent()
{
    classic_ = UiStyleProbe::isClassic(this);
    QPointer<ServiceCenterPage> self = this;
    // The callback holds a QPointer, so running it after the page is gone gives badges of 0
    // instead of touching a dead object. It reads the counts when it runs, which is why new counts
    // need a rebuild() to show.
    auto hubSections = [self]() -> QList<MenuHubSection> {
        QList<MenuHubSection> out;
        for (const NavSection& s : navSections()) {
            const QString key = sectionKeys().value(s.id);
            MenuHubSection hub;
            hub.key = u"service-section-"_s + key;
            const NavTitle title = s.title;
            hub.title = [title, key](const S& set) { return title(set); };
            hub.description = sectionDescription(key);
            for (const NavEntry& e : s.entries) {
                const QString tile = tileKeys().value(e.id);
                hub.items << MenuHubItem{u"fw"_s + tile, u"service-action-"_s + tile, e, self ? self->badge(tile) : 0,
                                         u"service-icon-"_s + tile};
            }
            if (s.id == u"service.after_sales")
                hub.items << MenuHubItem{u"fw"_s + kComplaints, u"service-action-"_s + kComplaints, complaintsEntry(),
                                         0, u"service-icon-"_s + kComplaints};
            out << hub;
        }
        return out;
    };
    hub_ = new MenuHubBody(hubSections, MenuHubLook{.maxWidth = 1200});
    NavScaffoldOptions o;
    o.title = L10n::text(u"服务中心"_s, u"服務中心"_s, u"Services"_s);
    if (!classic_) {
        o.subtitle = L10n::text(u"专业服务 · 始终在您身边"_s, u"專業服務 · 始終在您身邊"_s,
                                u"Professional support by your side"_s);
        o.brandHeader = true;
        o.headerHeight = 176;
        o.artwork = u"assets/support_ambient.png"_s;
        o.motto = L10n::text(u"用心服务\n让经营更简单"_s, u"用心服務\n讓經營更簡單"_s,
                             u"Thoughtful service\nSimpler business"_s);
    }
    o.body = hub_;
    o.showBack = false;
    // On a second run the page still has its old layout, and Qt does not accept another one while
    // it is set. The widgets go through deleteLater() because this can run inside event handling,
    // where an immediate delete could pull an object from under its caller. Items returned by
    // takeAt() belong to this loop and are deleted at once.
    if (auto* old = layout()) {
        QLayoutItem* item = nullptr;
        while ((item = old->takeAt(0))) {
            if (item->widget())
                item->widget()->deleteLater();
            delete item;
        }
        delete old;
    }
    scaffold_ = NavScaffold::mount(this, o);
}

bool ServiceCenterPage::event(QEvent* event)
{
    // classic_ holds the style of the last mount, so a theme change that leaves the style as it
    // was does not rebuild the content.
    const bool styleChanged = isThemeChange(event) && UiStyleProbe::isClassic(this) != classic_;
    if (event->type() == QEvent::LanguageChange || styleChanged)
        setupContent();
    return AppPage::event(event);
}

void ServiceCenterPage::viewWillAppear()
{
    // Runs detached so that appearing does not wait for the server. Each appearance asks again, so
    // requests can overlap; the tickets in loadCounts() sort out their answers.
    launchDetached([self = QPointer<ServiceCenterPage>(this)]() -> QCoro::Task<void> {
        if (self)
            co_await self->loadCounts();
    });
}

QCoro::Task<void> ServiceCenterPage::loadCounts()
{
    QPointer<ServiceCenterPage> self = this;
    const int ticket = ++asked_;
    QHash<QString, qint64> counts;
    try {
        QCoro::Task<QHash<QString, qint64>> asking = ServiceRequests::hubCounts(shopId_);
        counts = co_await std::move(asking);
    } catch (const ApiException& e) {
        // Uses nothing of the page, which may be gone by now. counts_ and applied_ stay as they
        // were, so the tiles keep their last numbers.
        Hud::loading(e.message());
        co_return;
    }
    // The page is tested first, since its members cannot be read once it is destroyed. With
    // tickets 1 and 2 under way, an answer to 2 sets applied_ to 2, and a later answer to 1 is
    // dropped because 1 < 2; if 1 arrives first, both are applied in turn.
    if (!self || ticket < self->applied_)
        co_return;
    self->applied_ = ticket;
    self->counts_ = counts;
    self->hub_->rebuild();
}
