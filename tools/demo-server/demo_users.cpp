// The demo's answers for the sign-in accounts and their permissions, the business parameters and the
// clearing of business data. Users live in the companies' records of the run, so an added user or a
// new password signs in; the parameters stay on the company, so the next sign-in carries them.
#include "demo_ledger.h"

#include "core/l10n/s_zh.h"
#include "core/model/j.h"
#include "core/session/purview.h"
#include "features/reports/report_nav_entries.h"
#include "features/service/service_nav_entries.h"
#include "features/settings/trade_config_nav_entries.h"
#include "features/settings/widgets/settings_b_purview.h"
#include "features/shop/shop_nav_entries.h"
#include "features/stock/stock_nav_entries.h"
#include "server/goods_query.h"
#include "server/loopback_server.h"

#include <QHash>
#include <QSet>

using namespace Qt::StringLiterals;

namespace {

// Answers the demo's account, permission, parameter and clearing requests, with one handler per
// service code and one state behind them. A handler finds the company through the request and,
// where one user is meant, that user by id inside it; small converters turn the submitted text
// lists into plain codes or shop ids. The permission tree is generated rather than stored: rows of
// this type give a code prefix, a count and a fallback name, and the names proper are gathered
// from the client's own menus. userPurview starts from that tree.
struct Section
{
    const char16_t* prefix;
    int count;
    const char16_t* name;
};

// The name of each permission code as an owner reads it: the title of the entry it guards, the
// label of a dashboard section, or what a data permission allows.
const QHash<QString, QString>& purviewNames()
{
    // Built on the first call and kept for the rest of the run, so the menus are walked once and
    // the names stay in the language of SZh. Inserting a code again replaces its name, which makes
    // the order below a ranking: menu entries first, then dashboard labels, then the data
    // permissions, with the last one winning.
    static const QHash<QString, QString> names = [] {
        QHash<QString, QString> out;
        const SZh zh;
        // An entry without a code guards nothing and one without a title has no name to give. Both
        // pointers or optionals are tested before they are dereferenced, so such entries are
        // passed over.
        const auto addEntries = [&](const QList<NavEntry>& entries) {
            for (const NavEntry& e : entries)
                if (e.code && e.title)
                    out.insert(*e.code, e.title(zh));
        };
        addEntries(shopQuickNavEntries());
        addEntries(shopDailyNavEntries());
        addEntries(shopMarketingNavEntries());
        for (const auto& sections : {serviceNavSections(), stockNavSections(), reportNavSections()})
            for (const NavSection& section : sections)
                addEntries(section.entries);
        for (const QList<NavEntry>& section : tradeConfigNavSections())
            addEntries(section);
        for (const DashboardPermissionGroup& group : dashboardPermissionCatalog())
            for (const DashboardPermissionSection& section : group.sections)
                out.insert(section.code, dashboardPurviewLabel(section.labelKey));
        // These codes belong to the nine generated from the prefix 2100406 in purviewTemplate. The
        // list starts at 02, so 01 takes the fallback name there unless a menu or dashboard
        // section names it.
        static const std::pair<const char16_t*, const char16_t*> actions[] = {
            {u"210040602", u"作废单据"},     {u"210040603", u"修改折扣类型与售价"}, {u"210040604", u"收银整单折扣"},
            {u"210040605", u"查看会员详情"}, {u"210040606", u"商品出入库"},         {u"210040607", u"选择积分类型"},
            {u"210040608", u"打印单据"},     {u"210040609", u"快速充次"},
        };
        for (const auto& [code, name] : actions)
            out.insert(QString::fromUtf16(code), QString::fromUtf16(name));
        return out;
    }();
    return names;
}

// Every permission code the client's tree knows, each named for what it grants; a code no page of
// the client names keeps its section's name and number.
JsonList purviewTemplate()
{
    // Each row expands to its prefix plus a two-digit number from 01 up to the count: 210040101
    // with 2 gives 21004010101 and 21004010102. The rows yield 63 codes in all. The last row has
    // count 0 and adds nothing; codes with that prefix come from the dashboard loop below.
    static const Section sections[] = {
        {u"210040101", 2, u"收银操作"}, {u"210040102", 6, u"常规操作"}, {u"210040103", 8, u"营销拓客"},
        {u"210040104", 4, u"微商城"},   {u"210040301", 3, u"客户服务"}, {u"210040302", 3, u"预约服务"},
        {u"210040303", 2, u"售后服务"}, {u"210040501", 4, u"仓储管理"}, {u"210040502", 2, u"供应商管理"},
        {u"210040503", 6, u"库存分析"}, {u"210040401", 4, u"会员统计"}, {u"210040402", 5, u"经营分析"},
        {u"210040403", 4, u"营业概况"}, {u"210040404", 1, u"员工业绩"}, {u"2100406", 9, u"数据权限"},
        {u"21004070", 0, u""},
    };
    // The position in this array decides the code: the first name belongs to 210040201 and the
    // ninth to 210040209. Reordering the names would attach them to other permissions.
    static const char16_t* settings[] = {u"积分设置", u"支付方式", u"消费折扣", u"门店档案", u"员工档案",
                                         u"用户管理", u"参数设置", u"系统重置", u"充次设置"};
    JsonList list;
    // The code serves as both FUNID and MODULECODE, so what a client sends back as FunID can be
    // used as a code without a lookup. The fallback shows when purviewNames has no entry for the
    // code.
    const auto add = [&list](const QString& code, const QString& fallback) {
        JsonMap e;
        e.insert(u"FUNID"_s, code);
        e.insert(u"MODULECODE"_s, code);
        e.insert(u"MODULENAME"_s, purviewNames().value(code, fallback));
        e.insert(u"ISPURVIEW"_s, false);
        list.append(e);
    };
    for (const Section& s : sections)
        for (int i = 1; i <= s.count; ++i)
            add(QString::fromUtf16(s.prefix) + u"%1"_s.arg(i, 2, 10, QLatin1Char('0')),
                QString::fromUtf16(s.name) + u' ' + QString::number(i));
    // The number is appended without padding, which holds for one digit; a tenth entry would make
    // a code one character longer than its neighbours. The bound has to match the length of the
    // settings array.
    for (int i = 1; i <= 9; ++i)
        add(u"21004020"_s + QString::number(i), QString::fromUtf16(settings[i - 1]));
    // One count for each of the nine dashboard groups. The group is a single digit and the section
    // two, so group 1, section 8 becomes 21004070108. The counts add up to 47, which with the 63
    // and 9 above makes 119 entries.
    const int dashboard[] = {8, 4, 4, 4, 4, 3, 3, 7, 10};
    for (int g = 1; g <= 9; ++g)
        for (int s = 1; s <= dashboard[g - 1]; ++s)
            add(u"21004070%1%2"_s.arg(g).arg(s, 2, 10, QLatin1Char('0')), u"仪表盘 %1-%2"_s.arg(g).arg(s));
    return list;
}

// The result is empty when no company matches the request, so callers test it before reading from
// it.
std::optional<JsonMap> companyOf(const DemoService::State& st, const LoopbackRequest& r)
{
    return demo::companyOfShop(st.companies, r);
}

JsonList usersOf(const JsonMap& company)
{
    return company.value(u"users"_s).listValue();
}

// Gives the first user whose id matches, or nothing. The id is looked for inside this one company,
// so a user of another company is not found through it.
std::optional<JsonMap> userIn(const JsonMap& company, const QString& id)
{
    for (const Json& u : usersOf(company))
        if (J::str(u.mapValue().value(u"UserID"_s)) == id)
            return u.mapValue();
    return std::nullopt;
}

// Translates a stored user's mixed-case keys into the upper-case ones of the list reply. Fields
// not named here, the password among them, stay out of the row.
JsonMap userRow(const JsonMap& user)
{
    JsonMap row;
    row.insert(u"USERID"_s, J::str(user.value(u"UserID"_s)));
    row.insert(u"USERCODE"_s, J::str(user.value(u"UserCode"_s)));
    row.insert(u"USERNAME"_s, J::str(user.value(u"UserName"_s)));
    row.insert(u"ISADMIN"_s, J::boolean(user.value(u"IsAdmin"_s)));
    row.insert(u"ISSTOP"_s, J::boolean(user.value(u"IsStop"_s)));
    const JsonList shops = user.value(u"shops"_s).listValue();
    // A user without a shops key counts as having one shop, while a key holding an empty list
    // counts as 0. The two cases are different, so the test is on the key and not on the size.
    row.insert(u"SHOPCOUNT"_s, qint64(user.contains(u"shops"_s) ? shops.size() : 1));
    row.insert(u"PURVIEWCOUNT"_s, qint64(user.value(u"permissions"_s).listValue().size()));
    return row;
}

// The granted codes of a submitted list; the demo's FunID is the code itself.
JsonList grantedCodes(const QString& listText)
{
    // An item counts when IsPurview reads as 1 and it carries a FunID. Given 210040602 with 1 and
    // 210040603 with 0, the result holds just 210040602. Repeated codes are kept as often as they
    // come.
    JsonList codes;
    for (const JsonMap& item : J::mapList(Json(listText)))
        if (J::integer(item.value(u"IsPurview"_s)) == 1 && item.contains(u"FunID"_s))
            codes.append(J::str(item.value(u"FunID"_s)));
    return codes;
}

JsonList shopIds(const QString& listText)
{
    // The submitted order is kept, and it matters: the handler that adds a user takes the first id
    // as the user's own shop. Items without a ShopID are dropped.
    JsonList ids;
    for (const JsonMap& item : J::mapList(Json(listText)))
        if (item.contains(u"ShopID"_s))
            ids.append(J::str(item.value(u"ShopID"_s)));
    return ids;
}

Json configValue(const QString& text)
{
    if (text == u"true")
        return true;
    if (text == u"false")
        return false;
    bool isInt = false;
    const qint64 n = text.toLongLong(&isInt);
    if (isInt)
        return n;
    bool isReal = false;
    const double d = text.toDouble(&isReal);
    return isReal ? Json(d) : Json(text);
}

} // namespace

namespace demo {

// The permission entries of a user ("" gives the template, nothing granted).
JsonList userPurview(const DemoService::State& st, const QString& userId)
{
    // The search covers all companies, as the caller passes no company. The list stays empty for
    // an empty or unknown id; should two users share an id, the later one's permissions replace
    // the earlier one's.
    JsonList granted;
    for (const Json& c : st.companies)
        for (const Json& u : c.mapValue().value(u"users"_s).listValue())
            if (!userId.isEmpty() && J::str(u.mapValue().value(u"UserID"_s)) == userId)
                granted = u.mapValue().value(u"permissions"_s).listValue();
    // A set folds repeated codes and keeps the lookup cheap for each entry of the template.
    QSet<QString> codes;
    for (const Json& code : granted)
        codes.insert(J::str(code));
    JsonList list = purviewTemplate();
    for (Json& e : list) {
        JsonMap entry = e.mapValue();
        entry.insert(u"ISPURVIEW"_s, codes.contains(J::str(entry.value(u"MODULECODE"_s))));
    }
    return list;
}

// Registers the handlers; their bodies run later, when requests arrive. Each lambda holds its own
// copy of st, so it does not depend on this function's parameter still existing by then.
void installUserHandlers(LoopbackServer& server, const StatePtr& st)
{
    // An unknown company gives an empty list here rather than a failure. A missing or non-numeric
    // PN converts to 0 and is raised to 1, as is a negative one.
    server.on(u"2100106_v1"_s, [st](const LoopbackRequest& r) {
        JsonList rows;
        if (const auto company = companyOf(*st, r))
            for (const Json& u : usersOf(*company))
                rows.append(userRow(u.mapValue()));
        return LoopbackReply::ok(GoodsQuery::page(rows, std::max<qint64>(1, r.param(u"PN"_s).toLongLong()), 20));
    });
    server.on(u"2100109_v1"_s, [st](const LoopbackRequest& r) {
        const auto company = companyOf(*st, r);
        if (!company)
            return LoopbackReply::fail(u"商家不存在"_s);
        // The account is trimmed before the comparison, so " amy " collides with "amy". The
        // comparison is case-sensitive and stays inside the company; two companies may use the
        // same account.
        const QString code = r.param(u"usercode"_s).trimmed();
        for (const Json& u : usersOf(*company))
            if (J::str(u.mapValue().value(u"UserCode"_s)) == code)
                return LoopbackReply::fail(u"用户账号已存在"_s);
        JsonMap settings = st->settings();
        const qint64 next = settings.contains(u"nextUserId"_s) ? J::integer(settings.value(u"nextUserId"_s)) : 1;
        settings.insert(u"nextUserId"_s, next + 1);
        JsonMap user;
        // Company 7 and number 3 give the id 7U3. The company's part keeps the ids of different
        // companies apart, which userPurview needs because it searches by user id alone.
        user.insert(u"UserID"_s, J::str(company->value(u"CompanyID"_s)) + u"U"_s + QString::number(next));
        user.insert(u"UserCode"_s, code);
        user.insert(u"UserName"_s, r.param(u"username"_s));
        // A stored 32-character password is its own digest at sign-in.
        user.insert(u"Password"_s, r.param(u"password"_s));
        user.insert(u"IsAdmin"_s, false);
        const JsonList shops = shopIds(r.param(u"shopList"_s));
        user.insert(u"shops"_s, shops);
        // The first shop becomes the user's own. Without any shop the key is left out, since at(0)
        // must not be called on an empty list.
        if (!shops.isEmpty())
            user.insert(u"ShopID"_s, J::str(shops.at(0)));
        user.insert(u"permissions"_s, grantedCodes(r.param(u"purviewList"_s)));
        JsonList users = usersOf(*company);
        users.append(user);
        return LoopbackReply::ok();
    });
    server.on(u"2100107_v1"_s, [st](const LoopbackRequest& r) {
        const auto company = companyOf(*st, r);
        // A missing company and an unknown user both end as an empty optional, so one test and one
        // message cover both. The other handlers that address a single user follow the same
        // pattern.
        auto user = company ? userIn(*company, r.param(u"UserID"_s)) : std::nullopt;
        if (!user)
            return LoopbackReply::fail(u"用户不存在"_s);
        user->insert(u"UserCode"_s, r.param(u"UserCode"_s));
        user->insert(u"UserName"_s, r.param(u"UserName"_s));
        // Just the exact text "true" means stopped; "1", "True" or a missing value does not.
        user->insert(u"IsStop"_s, r.param(u"IsStop"_s) == u"true");
        return LoopbackReply::ok();
    });
    server.on(u"2100108_v1"_s, [st](const LoopbackRequest& r) {
        const auto company = companyOf(*st, r);
        auto user = company ? userIn(*company, r.param(u"userid"_s)) : std::nullopt;
        if (!user)
            return LoopbackReply::fail(u"用户不存在"_s);
        user->insert(u"shops"_s, shopIds(r.param(u"list"_s)));
        return LoopbackReply::ok();
    });
    server.on(u"2100109_01"_s, [st](const LoopbackRequest& r) {
        const auto company = companyOf(*st, r);
        if (!company)
            return LoopbackReply::fail(u"用户不存在"_s);
        JsonList users = usersOf(*company);
        for (qsizetype i = 0; i < users.size(); ++i) {
            const JsonMap u = users.at(i).mapValue();
            if (J::str(u.value(u"UserID"_s)) != r.param(u"ID"_s))
                continue;
            // Administrators are turned down before the list is touched.
            if (J::boolean(u.value(u"IsAdmin"_s)))
                return LoopbackReply::fail(u"管理员不能删除"_s);
            users.removeAt(i);
            return LoopbackReply::ok();
        }
        return LoopbackReply::fail(u"用户不存在"_s);
    });
    server.on(u"20660617"_s, [st](const LoopbackRequest& r) {
        const auto company = companyOf(*st, r);
        auto user = company ? userIn(*company, r.param(u"UserID"_s)) : std::nullopt;
        if (!user)
            return LoopbackReply::fail(u"用户不存在"_s);
        user->insert(u"Password"_s, r.param(u"Password"_s));
        return LoopbackReply::ok();
    });
    server.on(u"2100105_v1"_s, [st](const LoopbackRequest& r) {
        const auto company = companyOf(*st, r);
        auto user = company ? userIn(*company, r.param(u"UserID"_s)) : std::nullopt;
        if (!user)
            return LoopbackReply::fail(u"用户不存在"_s);
        user->insert(u"permissions"_s, grantedCodes(r.param(u"List"_s)));
        return LoopbackReply::ok();
    });
    server.on(u"2100127_02_v12"_s, [st](const LoopbackRequest& r) {
        auto company = companyOf(*st, r);
        if (!company)
            return LoopbackReply::fail(u"商家不存在"_s);
        // A company whose configuration is missing or is not a map gets an empty one, so the code
        // below can start from a map in either case.
        if (!company->value(u"CompanyConfig"_s).isMap())
            company->insert(u"CompanyConfig"_s, JsonMap());
        JsonMap config = company->value(u"CompanyConfig"_s).mapValue();
        for (const auto& [key, value] : r.params) {
            // These fields belong to the request itself and are not business parameters. The
            // comparison is case-sensitive and made on the name as sent, before it is put in upper
            // case. Any other field is taken over: integraltypeid with "2" becomes INTEGRALTYPEID
            // with the integer 2.
            if (key == u"issaobeipay" || key == u"InterfaceCode" || key == u"appid" || key == u"timestamp"
                || key == u"signature")
                continue;
            config.insert(key.toUpper(), configValue(value));
        }
        // The points type's name and rate go with its identifier.
        const QString typeId = r.param(u"integraltypeid"_s);
        // The points types are grouped by company id. If the identifier is not among this
        // company's types, the name and rate in config remain as they were.
        const JsonMap types = st->data.value(u"pickers"_s).mapValue().value(u"integralTypes"_s).mapValue();
        for (const Json& t : types.value(J::str(company->value(u"CompanyID"_s))).listValue())
            if (J::str(t.mapValue().value(u"ID"_s)) == typeId) {
                config.insert(u"INTEGRALTYPENAME"_s, J::str(t.mapValue().value(u"NAME"_s)));
                config.insert(u"INTEGRALTYPERATE"_s, J::dbl(t.mapValue().value(u"RATE"_s)));
            }
        return LoopbackReply::ok();
    });
    server.on(u"2100121"_s, [st](const LoopbackRequest& r) {
        // The code is checked before the company is looked up, so a wrong code gives the same
        // answer whether or not the company exists. Spaces around the entered code are ignored.
        if (r.param(u"VerifyCode"_s).trimmed() != J::str(st->settings().value(u"verifyCode"_s)))
            return LoopbackReply::fail(u"验证码错误"_s);
        const auto company = companyOf(*st, r);
        if (!company)
            return LoopbackReply::fail(u"商家不存在"_s);
        // The three flags are passed by position as payments, members, goods, so their order must
        // match what clearCompanyData expects. A flag is set by the exact text "true" and is
        // otherwise false.
        demo::clearCompanyData(
            *st, *company,
            {r.param(u"IsPay"_s) == u"true"_s, r.param(u"IsVip"_s) == u"true"_s, r.param(u"IsGoods"_s) == u"true"_s});
        return LoopbackReply::ok();
    });
}

} // namespace demo
