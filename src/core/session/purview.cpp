/*
 * Decides whether the signed-in user may do an action, named by a code. An admin may do
 * everything; anyone else needs the code both in the fixed list for their trade type and granted
 * in the list that load() fetched. Until that list is there guard() refuses with a loading notice,
 * and a load that fails is tried again by timer. reset() forgets the list and raises generation_,
 * so an answer still under way is ignored. The dashboard catalog derives section codes, which the
 * fixed lists take in.
 */
#include "core/session/purview.h"

#include "core/l10n/l10n.h"
#include "core/model/j.h"
#include "core/net/api.h"
#include "core/session/permission_codes.h"
#include "core/session/session.h"

#include <QDebug>
#include <QTimer>

namespace {

class QtRetryTimer : public Purview::RetryTimer
{
public:
    void start(std::chrono::milliseconds delay, std::function<void()> action) override
    {
        timer_.reset(new QTimer);
        timer_->setSingleShot(true);
        QObject::connect(timer_.get(), &QTimer::timeout, timer_.get(), std::move(action));
        timer_->start(delay);
    }
    void cancel() override { timer_.reset(); }

private:
    struct Later
    {
        void operator()(QTimer* t) const { t->deleteLater(); } // may be cancelled from its own slot
    };
    std::unique_ptr<QTimer, Later> timer_;
};

QString upperFirst(const QString& s)
{
    return s.isEmpty() ? s : s.first(1).toUpper() + s.sliced(1);
}

// Both ends count: 21004040401 to 21004040401 adds one code. The eleven-digit codes don't fit 32
// bits, hence qint64.
void addRange(QSet<QString>& set, qint64 from, qint64 to)
{
    for (qint64 c = from; c <= to; ++c)
        set.insert(QString::number(c));
}

struct Whitelists
{
    QSet<QString> type1, type2, other;
};

Whitelists buildWhitelists()
{
    QSet<QString> all;
    addRange(all, 21004010101, 21004010102);
    addRange(all, 21004010201, 21004010206);
    addRange(all, 21004010301, 21004010308);
    addRange(all, 21004010401, 21004010404);
    addRange(all, 210040201, 210040208);
    addRange(all, 21004030101, 21004030103);
    addRange(all, 21004030201, 21004030203);
    addRange(all, 21004030301, 21004030302);
    addRange(all, 21004040101, 21004040104);
    addRange(all, 21004040201, 21004040205);
    addRange(all, 21004040301, 21004040304);
    addRange(all, 21004040401, 21004040401);
    // 210040606 is left out between these two ranges, as 210040209 is after 210040208 above: they
    // are not for every trade type and are added one by one below.
    addRange(all, 210040601, 210040605);
    addRange(all, 210040607, 210040608);
    for (const auto& group : dashboardPermissionCatalog()) {
        for (const auto& section : group.sections)
            all.insert(section.code);
    }

    QSet<QString> stock;
    addRange(stock, 21004050101, 21004050104);
    addRange(stock, 21004050201, 21004050202);
    addRange(stock, 21004050301, 21004050306);

    Whitelists w;
    // Copied before the special codes go in, so an insert below reaches just the set it names: the
    // stock codes go to type 2, goods stock actions and quick count-card top-up to type 1.
    w.type1 = w.type2 = w.other = all;
    w.type1.insert(PermissionCodes::kCountRechargeSettings);
    w.other.insert(PermissionCodes::kCountRechargeSettings);
    w.type2.unite(stock);
    w.type1.insert(PermissionCodes::kGoodsStockActions);
    w.type1.insert(PermissionCodes::kQuickCountRecharge);
    return w;
}

QString deniedText()
{
    return L10n::text(QStringLiteral("您无权进行此操作."), QStringLiteral("您無權進行此操作."),
                      QStringLiteral("You do not have permission to perform this action."));
}

QString stillLoadingText()
{
    return L10n::text(QStringLiteral("权限尚未加载完成..."), QStringLiteral("權限尚未載入完成..."),
                      QStringLiteral("Permissions are still loading..."));
}

} // namespace

Purview::Purview() : retry_(std::make_unique<QtRetryTimer>()) {}

Purview& Purview::instance()
{
    static Purview* p = new Purview; // lives to the end of the process
    return *p;
}

void Purview::setRetryTimer(std::unique_ptr<RetryTimer> timer)
{
    if (retry_)
        retry_->cancel();
    // A null timer brings back the Qt one, so retry_ is never null; load() and reset() use it
    // without a test.
    retry_ = timer ? std::move(timer) : std::make_unique<QtRetryTimer>();
}

void Purview::tell(NoticeKind kind, const QString& text) const
{
    if (notice_)
        notice_(kind, text);
    else
        qDebug().noquote() << "Purview:" << text;
}

const QSet<QString>& Purview::whitelist(const QString& tradeType)
{
    // Built once, at the first call. A trade type that is neither 1 nor 2, an empty one too, gets
    // the third list.
    static const Whitelists w = buildWhitelists();
    if (tradeType == u"1")
        return w.type1;
    if (tradeType == u"2")
        return w.type2;
    return w.other;
}

bool Purview::check(const QString& code) const
{
    const LoginModel model = Session::instance().loginModelOrEmpty();
    if (model.IsAdmin())
        return true;
    // A code outside the list is refused even when the loaded permissions grant it.
    if (!whitelist(model.TradeType()).contains(code))
        return false;
    for (const JsonMap& entry : permissions_) {
        // The first entry with the code decides; a later duplicate is not looked at.
        if (J::str(entry.value(QStringLiteral("MODULECODE"))) == code)
            return J::boolean(entry.value(QStringLiteral("ISPURVIEW")));
    }
    return false;
}

bool Purview::completed() const
{
    // load() returns early for an admin and leaves loaded_ as it was, so without the admin test an
    // admin would wait forever.
    return Session::instance().loginModelOrEmpty().IsAdmin() || loaded_;
}

bool Purview::guard(const QString& code, const std::optional<QString>& deniedMessage)
{
    Purview& p = instance();
    QString message;
    if (p.completed()) {
        if (p.check(code))
            return true;
        // A caller's own text replaces only the refusal; while permissions are loading, the
        // loading text is told instead.
        message = deniedMessage ? *deniedMessage : deniedText();
    } else {
        message = stillLoadingText();
    }
    p.tell(NoticeKind::Loading, message);
    return false;
}

QString Purview::deniedMessage()
{
    return deniedText();
}

bool Purview::guardCompleted()
{
    Purview& p = instance();
    if (p.completed())
        return true;
    p.tell(NoticeKind::Loading, stillLoadingText());
    return false;
}

QCoro::Task<void> Purview::load()
{
    const LoginModel model = Session::instance().loginModelOrEmpty();
    if (model.IsAdmin())
        co_return;
    // Noted before the wait. If reset() runs meanwhile, say from 3 to 4, the numbers differ and
    // the answer or failure is dropped with no notice and no retry.
    const int generation = generation_;
    std::optional<JsonMap> answer;
    std::optional<QString> failure;
    JsonMap params;
    params.insert(QStringLiteral("UserID"), model.UserID());
    try {
        answer = co_await Api::callMap(kLoadCode, params);
    } catch (const ApiException& e) {
        // Kept for after the generation test instead of being told here, so that a failure from a
        // session already reset stays silent.
        failure = e.message();
    }
    if (generation != generation_)
        co_return; // reset since: the answer belongs to a session that is gone
    if (failure) {
        tell(NoticeKind::Error, *failure);
        retry_->cancel();
        // The task runs on by itself, so its handle can be dropped. Failures keep rescheduling
        // without a limit on attempts, until one load succeeds or reset() cancels the wait;
        // permissions from an earlier load stay in force meanwhile.
        retry_->start(kRetryDelay, [] { [[maybe_unused]] auto again = Purview::instance().load(); });
        co_return;
    }
    permissions_ = J::mapList(answer->value(QStringLiteral("List")));
    loaded_ = true;
    emit changed();
}

void Purview::reset()
{
    // The raised number disowns a request already under way, and cancel() stops a retry still
    // waiting; neither covers the other's case.
    ++generation_;
    retry_->cancel();
    permissions_ = QList<JsonMap>();
    loaded_ = false;
    emit changed();
}

const QList<DashboardPermissionGroup>& dashboardPermissionCatalog()
{
    static const QList<DashboardPermissionGroup> catalog = [] {
        struct Row
        {
            const char* key;
            const char* interfaceCode;
            const char* groupCode;
            QList<const char*> sections;
        };
        const QList<Row> rows = {
            {"overview",
             "210020730",
             "210040701",
             {"sale", "recharge", "expense", "registration", "salesTrend", "rechargeTrend", "customerMix", "payments"}},
            {"registration", "210020730_1", "210040702", {"summary", "trend", "groups", "details"}},
            {"visits", "210020730_2", "210040703", {"summary", "trend", "groups", "details"}},
            {"spending", "210020730_3", "210040704", {"summary", "trend", "groups", "details"}},
            {"loyalty", "210020730_4", "210040705", {"summary", "trend", "groups", "details"}},
            {"value", "210020730_5", "210040706", {"summary", "groups", "details"}},
            {"churn", "210020730_6", "210040707", {"summary", "groups", "details"}},
            {"goods",
             "210020730_10",
             "210040708",
             {"amount", "quantity", "orders", "items", "trend", "ranking", "details"}},
            {"services",
             "210020730_11",
             "210040709",
             {"amount", "quantity", "orders", "items", "trend", "ranking", "details", "countQuantity", "countValue",
              "periodQuantity"}},
        };
        QList<DashboardPermissionGroup> out;
        for (const Row& row : rows) {
            DashboardPermissionGroup g;
            g.key = QString::fromLatin1(row.key);
            g.interfaceCode = QString::fromLatin1(row.interfaceCode);
            g.groupCode = QString::fromLatin1(row.groupCode);
            g.labelKey = QStringLiteral("dashboardPermissionGroup") + upperFirst(g.key);
            // Section codes are the group code followed by the two-digit section number.
            int n = 0;
            // The number comes from the position: sale, first in overview, is 21004070101, and
            // periodQuantity, tenth in services, is 21004070910. Inserting or moving a section
            // shifts the codes after it, and with them the permissions they stand for.
            for (const char* s : row.sections) {
                const QString key = QString::fromLatin1(s);
                g.sections.append({key, g.groupCode + QString::number(++n).rightJustified(2, u'0'),
                                   QStringLiteral("dashboardPermission") + upperFirst(g.key) + upperFirst(key)});
            }
            out.append(g);
        }
        return out;
    }();
    return catalog;
}

QList<std::pair<QString, QString>> dashboardSectionPermissions(const QString& interfaceCode)
{
    QList<std::pair<QString, QString>> out;
    for (const auto& group : dashboardPermissionCatalog()) {
        // Compared whole, so 210020730 doesn't match 210020730_1. An unknown code gives an empty
        // list.
        if (group.interfaceCode != interfaceCode)
            continue;
        for (const auto& section : group.sections)
            out.append({section.key, section.code});
        break;
    }
    return out;
}
