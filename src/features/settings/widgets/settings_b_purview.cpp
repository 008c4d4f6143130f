/*
 * Lays a flat list of permission entries out as a tree of categories and sections, and derives the
 * titles, counts and submit list from that tree. Categories and sections are known only by their
 * position, which shifts with the trade type. buildPurviewTree, purviewTitles, purviewSectionTitle
 * and dashboardIndex must therefore keep to one order, and a change in one needs the same change
 * in the others. Entries share their values with the loaded list, so a tick in the tree shows
 * there too, unless the tree went through purviewTreeCopy first.
 */
#include "features/settings/widgets/settings_b_purview.h"

#include "core/l10n/l10n.h"
#include "core/session/purview.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace {

// Walks the codes on the outside, so the section follows the order of the codes and not that of
// the server's list. A code without an entry leaves no gap, so a position in the section can't be
// turned back into a code number.
PurviewSection fill(const QList<UserPurviewModel>& entries, const QStringList& codes)
{
    PurviewSection section;
    for (const QString& code : codes) {
        for (const UserPurviewModel& e : entries) {
            if (e.MODULECODE() == code) {
                section.append(e);
                // Stops at the first match, so a code that was sent twice appears once and is
                // counted once.
                break;
            }
        }
    }
    return section;
}

// Holds bare pointers to string literals, which last as long as the program, so a Label can be
// copied freely.
struct Label
{
    const char16_t* zh;
    const char16_t* hant;
    const char16_t* en;
};

// The language is chosen at each call, so the static tables keep all three texts and follow a
// later change of language.
QString pick(const Label& l)
{
    return L10n::text(QString::fromUtf16(l.zh), QString::fromUtf16(l.hant), QString::fromUtf16(l.en));
}

// Built once, on the first call. The keys must match the labelKey texts of the dashboard
// catalogue: a catalogue key without a row here gives an empty title, and purviewItemTitle does
// not fall back to the server's name in that case.
const QHash<QString, Label>& dashboardLabels()
{
    static const QHash<QString, Label> labels = {
        {u"dashboardPermissionCategory"_s, {u"仪表盘", u"儀表板", u"Dashboard"}},
        {u"dashboardPermissionGroupOverview"_s, {u"经营总览", u"經營總覽", u"Business overview"}},
        {u"dashboardPermissionGroupRegistration"_s, {u"新增会员分析", u"新增會員分析", u"New member analysis"}},
        {u"dashboardPermissionGroupVisits"_s, {u"消费到店分析", u"消費到店分析", u"Visit activity analysis"}},
        {u"dashboardPermissionGroupSpending"_s, {u"消费金额分析", u"消費金額分析", u"Spending analysis"}},
        {u"dashboardPermissionGroupLoyalty"_s, {u"期内复购分析", u"期內復購分析", u"Repeat purchase analysis"}},
        {u"dashboardPermissionGroupValue"_s, {u"高价值会员分析", u"高價值會員分析", u"High-value member analysis"}},
        {u"dashboardPermissionGroupChurn"_s, {u"90天未消费筛选", u"90天未消費篩選", u"90-day inactive members"}},
        {u"dashboardPermissionGroupGoods"_s, {u"商品分析", u"商品分析", u"Product analysis"}},
        {u"dashboardPermissionGroupServices"_s, {u"服务分析", u"服務分析", u"Service analysis"}},
        {u"dashboardPermissionOverviewSale"_s, {u"销售金额", u"銷售金額", u"Sales amount"}},
        {u"dashboardPermissionOverviewRecharge"_s, {u"会员充值", u"會員儲值", u"Member recharge"}},
        {u"dashboardPermissionOverviewExpense"_s, {u"店铺支出", u"店鋪支出", u"Shop expenses"}},
        {u"dashboardPermissionOverviewRegistration"_s, {u"新增会员", u"新增會員", u"New members"}},
        {u"dashboardPermissionOverviewSalesTrend"_s, {u"销售金额趋势", u"銷售金額趨勢", u"Sales amount trend"}},
        {u"dashboardPermissionOverviewRechargeTrend"_s, {u"会员充值趋势", u"會員儲值趨勢", u"Member recharge trend"}},
        {u"dashboardPermissionOverviewCustomerMix"_s, {u"消费构成", u"消費構成", u"Customer sales mix"}},
        {u"dashboardPermissionOverviewPayments"_s, {u"收款方式", u"收款方式", u"Payment methods"}},
        {u"dashboardPermissionRegistrationSummary"_s, {u"新增会员指标", u"新增會員指標", u"New member metrics"}},
        {u"dashboardPermissionRegistrationTrend"_s, {u"新增会员趋势", u"新增會員趨勢", u"New member trend"}},
        {u"dashboardPermissionRegistrationGroups"_s,
         {u"首消转化分布", u"首消轉化分布", u"First-purchase conversion groups"}},
        {u"dashboardPermissionRegistrationDetails"_s, {u"新增会员明细", u"新增會員明細", u"New member details"}},
        {u"dashboardPermissionVisitsSummary"_s, {u"消费到店指标", u"消費到店指標", u"Visit activity metrics"}},
        {u"dashboardPermissionVisitsTrend"_s, {u"消费到店趋势", u"消費到店趨勢", u"Visit activity trend"}},
        {u"dashboardPermissionVisitsGroups"_s, {u"到店频次分布", u"到店頻次分布", u"Visit frequency groups"}},
        {u"dashboardPermissionVisitsDetails"_s, {u"消费到店明细", u"消費到店明細", u"Visit activity details"}},
        {u"dashboardPermissionSpendingSummary"_s, {u"消费金额指标", u"消費金額指標", u"Spending metrics"}},
        {u"dashboardPermissionSpendingTrend"_s, {u"消费金额趋势", u"消費金額趨勢", u"Spending trend"}},
        {u"dashboardPermissionSpendingGroups"_s, {u"消费金额分布", u"消費金額分布", u"Spending groups"}},
        {u"dashboardPermissionSpendingDetails"_s, {u"消费金额明细", u"消費金額明細", u"Spending details"}},
        {u"dashboardPermissionLoyaltySummary"_s, {u"期内复购指标", u"期內復購指標", u"Repeat purchase metrics"}},
        {u"dashboardPermissionLoyaltyTrend"_s, {u"期内复购趋势", u"期內復購趨勢", u"Repeat purchase trend"}},
        {u"dashboardPermissionLoyaltyGroups"_s, {u"期内复购分布", u"期內復購分布", u"Repeat purchase groups"}},
        {u"dashboardPermissionLoyaltyDetails"_s, {u"期内复购明细", u"期內復購明細", u"Repeat purchase details"}},
        {u"dashboardPermissionValueSummary"_s, {u"高价值会员指标", u"高價值會員指標", u"High-value member metrics"}},
        {u"dashboardPermissionValueGroups"_s, {u"会员价值分布", u"會員價值分布", u"Member value groups"}},
        {u"dashboardPermissionValueDetails"_s, {u"高价值会员明细", u"高價值會員明細", u"High-value member details"}},
        {u"dashboardPermissionChurnSummary"_s,
         {u"90天未消费指标", u"90天未消費指標", u"90-day inactive member metrics"}},
        {u"dashboardPermissionChurnGroups"_s, {u"最近消费分布", u"最近消費分布", u"Last purchase groups"}},
        {u"dashboardPermissionChurnDetails"_s,
         {u"90天未消费明细", u"90天未消費明細", u"90-day inactive member details"}},
        {u"dashboardPermissionGoodsAmount"_s, {u"商品销售金额", u"商品銷售金額", u"Product sales amount"}},
        {u"dashboardPermissionGoodsQuantity"_s, {u"商品销售数量", u"商品銷售數量", u"Product sales quantity"}},
        {u"dashboardPermissionGoodsOrders"_s, {u"商品销售订单数", u"商品銷售訂單數", u"Product sales orders"}},
        {u"dashboardPermissionGoodsItems"_s, {u"销售商品种类", u"銷售商品種類", u"Product types sold"}},
        {u"dashboardPermissionGoodsTrend"_s, {u"商品销售趋势", u"商品銷售趨勢", u"Product sales trend"}},
        {u"dashboardPermissionGoodsRanking"_s, {u"商品销售排行", u"商品銷售排行", u"Product sales ranking"}},
        {u"dashboardPermissionGoodsDetails"_s, {u"商品销售明细", u"商品銷售明細", u"Product sales details"}},
        {u"dashboardPermissionServicesAmount"_s, {u"服务销售金额", u"服務銷售金額", u"Service sales amount"}},
        {u"dashboardPermissionServicesQuantity"_s, {u"服务销售数量", u"服務銷售數量", u"Service sales quantity"}},
        {u"dashboardPermissionServicesOrders"_s, {u"服务销售订单数", u"服務銷售訂單數", u"Service sales orders"}},
        {u"dashboardPermissionServicesItems"_s, {u"销售服务项目数", u"銷售服務項目數", u"Service items sold"}},
        {u"dashboardPermissionServicesTrend"_s, {u"服务销售趋势", u"服務銷售趨勢", u"Service sales trend"}},
        {u"dashboardPermissionServicesRanking"_s, {u"服务销售排行", u"服務銷售排行", u"Service sales ranking"}},
        {u"dashboardPermissionServicesDetails"_s, {u"服务销售明细", u"服務銷售明細", u"Service sales details"}},
        {u"dashboardPermissionServicesCountQuantity"_s, {u"计次核销次数", u"計次核銷次數", u"Count-based redemptions"}},
        {u"dashboardPermissionServicesCountValue"_s,
         {u"计次核销价值", u"計次核銷價值", u"Count-based redemption value"}},
        {u"dashboardPermissionServicesPeriodQuantity"_s, {u"时段使用次数", u"時段使用次數", u"Time-based uses"}},
    };
    return labels;
}

// The dashboard is the last category: index 5 of six for trade type "1", which has no inventory,
// and index 6 of seven for the others.
int dashboardIndex(const QString& tradeType)
{
    return tradeType == u"1" ? 5 : 6;
}

} // namespace

QStringList purviewCodes(const QString& prefix, int count)
{
    QStringList codes;
    // Numbering starts at 1 and is padded to two digits, so "2100402" with 9 gives "210040201" to
    // "210040209". A count above 99 would produce longer codes.
    for (int i = 1; i <= count; ++i)
        codes.append(prefix + QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0')));
    return codes;
}

// The order of the append calls fixes the index of each category, and the order inside the braces
// that of each section. Sections are added even when no entry matches, so the indexes do not
// depend on what the server sent.
PurviewTree buildPurviewTree(const QList<UserPurviewModel>& entries, const QString& tradeType)
{
    const auto section = [&entries](const QString& prefix, int count) {
        return fill(entries, purviewCodes(prefix, count));
    };
    PurviewTree tree;
    tree.append({section(u"210040101"_s, 2), section(u"210040102"_s, 6), section(u"210040103"_s, 8),
                 section(u"210040104"_s, 4)});
    // Count-based recharge (210040209) belongs to service shops; a retail company has none.
    tree.append({section(u"2100402"_s, tradeType == u"2" ? 8 : 9)});
    // The fourth section is always empty, and purviewSectionTitle has no title for it.
    tree.append({section(u"210040301"_s, 3), section(u"210040302"_s, 3), section(u"210040303"_s, 2), PurviewSection()});
    // Trade type "2" gets the inventory entries and "1" gets no such category. Any other type gets
    // three empty sections, which keep reports at index 4 and the dashboard at index 6, in line
    // with the seven titles.
    if (tradeType == u"2")
        tree.append({section(u"210040501"_s, 4), section(u"210040502"_s, 2), section(u"210040503"_s, 6)});
    else if (tradeType != u"1")
        tree.append(PurviewCategory(3));
    tree.append({section(u"210040401"_s, 4), section(u"210040402"_s, 5), section(u"210040403"_s, 4),
                 section(u"210040404"_s, 1)});
    // Trade type "1" takes codes 01 to 09 of this group. The others use a written-out list because
    // 06 and 09 are left out in their case, which a plain count can't express.
    if (tradeType == u"1")
        tree.append({section(u"2100406"_s, 9)});
    else
        tree.append({fill(entries,
                          {u"210040601"_s, u"210040602"_s, u"210040603"_s, u"210040604"_s, u"210040605"_s,
                           u"210040607"_s, u"210040608"_s})});
    PurviewCategory dashboard;
    for (const DashboardPermissionGroup& group : dashboardPermissionCatalog()) {
        QStringList codes;
        for (const DashboardPermissionSection& s : group.sections)
            codes.append(s.code);
        // One section is added per catalogue group, even an empty one, because purviewSectionTitle
        // uses the section index to look up the group.
        dashboard.append(fill(entries, codes));
    }
    tree.append(dashboard);
    return tree;
}

// Copying the lists alone would not be enough, as the copied entries would still write to the same
// values. Each entry is therefore rebuilt on a deep copy of its values, while the shape and order
// of the tree stay the same.
PurviewTree purviewTreeCopy(const PurviewTree& tree)
{
    PurviewTree copy;
    for (const PurviewCategory& category : tree) {
        PurviewCategory c;
        for (const PurviewSection& section : category) {
            PurviewSection s;
            for (const UserPurviewModel& e : section)
                s.append(UserPurviewModel(e.values().deepCopy()));
            c.append(s);
        }
        copy.append(c);
    }
    return copy;
}

// Sums the badges of the categories, so the total can't differ from the numbers shown beside them.
// Entries of the section that purviewSectionHidden names are included.
int purviewCheckedCount(const PurviewTree& tree)
{
    int n = 0;
    for (int i = 0; i < tree.size(); ++i)
        n += purviewMenuBadge(tree, i);
    return n;
}

void purviewSelectAll(const PurviewTree& tree)
{
    // The tree can be const because only the entries' shared values change, not the lists. The
    // loop variable is a copy, but setting the flag on it reaches the entry in the tree and the
    // list it was loaded from.
    for (const PurviewCategory& category : tree)
        for (const PurviewSection& section : category)
            for (UserPurviewModel e : section)
                e.setISPURVIEW(true);
}

int purviewMenuBadge(const PurviewTree& tree, int category)
{
    // An index outside the tree counts as 0, so a caller may ask before the tree is filled.
    if (category < 0 || category >= tree.size())
        return 0;
    int n = 0;
    for (const PurviewSection& section : tree.at(category))
        for (const UserPurviewModel& e : section)
            n += e.ISPURVIEW() ? 1 : 0;
    return n;
}

// Unticked entries are sent too, with 0, so the list has one item for each entry in the tree.
// Codes that buildPurviewTree did not place are not part of it.
JsonList purviewSubmitList(const PurviewTree& tree)
{
    JsonList list;
    for (const PurviewCategory& category : tree) {
        for (const PurviewSection& section : category) {
            for (const UserPurviewModel& e : section) {
                JsonMap item;
                item.insert(u"IsPurview"_s, qint64(e.ISPURVIEW() ? 1 : 0));
                // An entry without the field gets no "FunID" key at all, rather than a blank one.
                if (e.has(u"FUNID"_s))
                    item.insert(u"FunID"_s, e.FUNID());
                list.append(item);
            }
        }
    }
    return list;
}

QStringList purviewTitles(const QString& tradeType)
{
    QStringList titles{L10n::text(u"店铺管理"_s, u"店鋪管理"_s, u"Shop"_s),
                       L10n::text(u"营业设置"_s, u"營業設定"_s, u"Business settings"_s),
                       L10n::text(u"服务中心"_s, u"服務中心"_s, u"Services"_s)};
    // Inventory goes in at index 3, the same place where buildPurviewTree adds its category, and
    // moves the later titles up by one.
    if (tradeType != u"1")
        titles.append(L10n::text(u"库存管理"_s, u"庫存管理"_s, u"Inventory"_s));
    titles << L10n::text(u"报表查询"_s, u"報表查詢"_s, u"Reports"_s)
           << L10n::text(u"数据权限"_s, u"資料權限"_s, u"Data permissions"_s)
           << L10n::text(u"仪表盘"_s, u"儀表板"_s, u"Dashboard"_s);
    return titles;
}

// The same index can mean different categories. Category 3, section 0 is "Member statistics" for
// trade type "1" but "Warehouse management" for "2", where the member statistics are found at
// category 4.
QString purviewSectionTitle(int category, int section, const QString& tradeType)
{
    static const Label shop[] = {{u"收银操作", u"收銀操作", u"Cashier operations"},
                                 {u"常规操作", u"常規操作", u"General operations"},
                                 {u"营销拓客", u"行銷拓客", u"Marketing outreach"},
                                 {u"微商城", u"微商城", u"微商城"}};
    static const Label services[] = {{u"客户服务", u"客戶服務", u"Customer service"},
                                     {u"预约服务", u"預約服務", u"Appointment services"},
                                     {u"售后服务", u"售後服務", u"After-sales service"}};
    static const Label inventory[] = {{u"仓储管理", u"倉儲管理", u"Warehouse management"},
                                      {u"供应商管理", u"供應商管理", u"Supplier management"},
                                      {u"库存分析", u"庫存分析", u"Inventory analysis"}};
    static const Label reports[] = {{u"会员统计", u"會員統計", u"Member statistics"},
                                    {u"经营分析", u"經營分析", u"Business analysis"},
                                    {u"营业概况", u"營業概況", u"Business overview"},
                                    {u"员工业绩", u"員工業績", u"Employee performance"}};
    // Only the upper bounds are tested further down, so a negative index has to be turned away
    // before it reaches an array.
    if (section < 0)
        return QString();
    // Tested before the fixed categories, because the index of the dashboard depends on the trade
    // type and its titles come from the catalogue instead of the tables above.
    if (category == dashboardIndex(tradeType)) {
        const QList<DashboardPermissionGroup>& groups = dashboardPermissionCatalog();
        return section < groups.size() ? dashboardPurviewLabel(groups.at(section).labelKey) : QString();
    }
    // Covers every trade type other than "1", not just "2", to match the seven-category layout.
    const bool retail = tradeType != u"1";
    if (category == 0 && section < 4)
        return pick(shop[section]);
    if (category == 2 && section < 3)
        return pick(services[section]);
    if (category == 3) {
        if (!retail && section < 4)
            return pick(reports[section]);
        if (retail && section < 3)
            return pick(inventory[section]);
    }
    if (category == 4 && retail && section < 4)
        return pick(reports[section]);
    // Reached by the categories that have a single section, business settings and data
    // permissions, and by indexes past the end of a table.
    return QString();
}

// Searches the whole catalogue for the entry's code, so dashboard entries get a title in the
// current language. Entries with other codes show the name the server sent.
QString purviewItemTitle(const UserPurviewModel& entry)
{
    const QString code = entry.MODULECODE();
    for (const DashboardPermissionGroup& group : dashboardPermissionCatalog())
        for (const DashboardPermissionSection& s : group.sections)
            if (s.code == code)
                return dashboardPurviewLabel(s.labelKey);
    return entry.MODULENAME();
}

QString dashboardPurviewLabel(const QString& key)
{
    const auto it = dashboardLabels().constFind(key);
    // The end test matters, because reading through the iterator of an unknown key would be
    // undefined behaviour.
    return it == dashboardLabels().constEnd() ? QString() : pick(*it);
}

QString purviewSelectedCountText(int count)
{
    const QString n = QString::number(count);
    return L10n::text(u"已选"_s + n + u"项"_s, u"已選取"_s + n + u"項"_s, n + u" selected"_s);
}

bool purviewSectionHidden(int category, int section)
{
    // Tied to the position of the "210040104" section in buildPurviewTree. If sections are added
    // or moved in the first category, this index has to follow.
    return category == 0 && section == 3;
}
