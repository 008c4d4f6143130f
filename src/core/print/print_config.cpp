/*
 * Reads and writes the print settings, which live together as one JSON map under a single Prefs
 * key. The getters fetch that map anew on every call and replace missing or unusable numbers with
 * defaults, so callers get values in range without checking. A change goes through set and put,
 * which write the whole map back with one entry replaced. init has no settings to load; it gives
 * its callers a shared step to wait for.
 */
#include "core/print/print_config.h"

#include "core/model/j.h"
#include "core/storage/pref_keys.h"
#include "core/storage/prefs.h"
#include "core/utils/completion.h"

#include <QRegularExpression>
#include <QTimer>
#include <cmath>
#include <memory>

namespace {

struct InitState
{
    std::shared_ptr<Completion> loaded;
    int loads = 0;
};

InitState& initState()
{
    static InitState s;
    return s;
}

std::optional<qint64> integerOf(const Json& v)
{
    if (v.isInt())
        return v.intValue();
    if (v.isReal() || v.isDecimal()) {
        const double d = v.isReal() ? v.realValue() : v.decimalValue().toDouble();
        // The bound lies just under the largest qint64, about 9.22e18, so the cast below cannot
        // overflow.
        if (!std::isfinite(d) || std::fabs(d) >= 9.2e18)
            return std::nullopt;
        return qint64(std::trunc(d));
    }
    // Text has to be a whole number: "12.5" is refused here, while the number 12.5 is truncated to
    // 12 above.
    static const QRegularExpression whole(QStringLiteral("^[+-]?[0-9]+\\z"));
    const QString text = J::str(v).trimmed();
    if (!whole.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 n = text.toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

} // namespace

PrintConfig& PrintConfig::instance()
{
    static PrintConfig config;
    return config;
}

JsonMap PrintConfig::stored() const
{
    if (auto m = Prefs::getJson(PrefKeys::printConfig))
        return *m;
    return JsonMap();
}

qint64 PrintConfig::getInt(const QString& key, qint64 defaultValue, qint64 max, qint64 min) const
{
    const JsonMap m = stored();
    const Json* v = m.find(key);
    if (!v || v->isNull())
        return defaultValue;
    const auto n = integerOf(*v);
    // A number out of range gives the default and is not moved to the nearest limit: a label width
    // of 150 becomes 40, not 100.
    if (!n || *n < min || *n > max)
        return defaultValue;
    return *n;
}

bool PrintConfig::getBool(const QString& key) const
{
    const JsonMap m = stored();
    const Json* v = m.find(key);
    // A switch that was not stored counts as on.
    if (!v || v->isNull())
        return true;
    return J::boolean(*v);
}

QString PrintConfig::getString(const QString& key) const
{
    const JsonMap m = stored();
    const Json* v = m.find(key);
    if (!v || v->isNull())
        return QString();
    return J::str(*v);
}

int PrintConfig::receiptPaperMm() const
{
    const qint64 mm = getInt(QStringLiteral("receiptPaperMm"), 58, 1000, 0);
    // Other widths fall back to 58, as the receipt code has profiles for 58 and 80 only; a stored
    // 76 gives 58.
    return mm == 80 ? 80 : 58;
}

int PrintConfig::tailFeedLines() const
{
    return int(getInt(QStringLiteral("tailFeedLines"), 3, 10, 0));
}
int PrintConfig::labelWidthMm() const
{
    // The lower limit keeps label layouts usable: 20 mm is 160 dots, which leaves 160 - 24 - 16 =
    // 120 for text.
    return int(getInt(QStringLiteral("labelWidthMm"), 40, 100, 20));
}
int PrintConfig::labelHeightMm() const
{
    return int(getInt(QStringLiteral("labelHeightMm"), 30, 100, 20));
}
int PrintConfig::labelGapMm() const
{
    return int(getInt(QStringLiteral("labelGapMm"), 3, 8, 0));
}
int PrintConfig::labelDensity() const
{
    return int(getInt(QStringLiteral("labelDensity"), 8, 15, 0));
}

QString PrintConfig::receiptLanguage() const
{
    // Checked on reading as well as in the setter, since set() can store any value under this key.
    return getString(QStringLiteral("receiptLanguage")) == u"en" ? QStringLiteral("en") : QStringLiteral("zh");
}

QString PrintConfig::header() const
{
    return getString(QStringLiteral("header"));
}
QString PrintConfig::footer() const
{
    return getString(QStringLiteral("footer"));
}

void PrintConfig::setReceiptLanguage(const QString& v)
{
    set(QStringLiteral("receiptLanguage"), v == u"en" ? QStringLiteral("en") : QStringLiteral("zh"));
}

void PrintConfig::set(const QString& key, Json value)
{
    // An unopened store must fail here, where the caller sees it, not inside a task nobody awaits.
    if (!Prefs::isOpen())
        throw PrefsStateError();
    // QCoro tasks start at once, so put() has read and edited the map before set() returns.
    // Dropping the task does not stop it, but a failure of the write itself does not reach the
    // caller.
    auto saving = put(key, std::move(value));
    Q_UNUSED(saving);
}

// The key is a reference and may be gone once the coroutine suspends, so it is used before the
// co_await.
QCoro::Task<void> PrintConfig::put(const QString& key, Json value)
{
    // The insert works on a deep copy, which keeps it away from data shared with the map that came
    // from Prefs.
    JsonMap m = stored().deepCopy();
    m.insert(key, std::move(value));
    co_await Prefs::setJson(PrefKeys::printConfig, Json(m));
}

QCoro::Task<void> PrintConfig::init()
{
    auto& s = initState();
    // The first caller creates the step and later ones find it here, so loads goes up once until
    // the state is reset.
    if (!s.loaded) {
        auto loaded = std::make_shared<Completion>();
        s.loaded = loaded;
        ++s.loads;
        // Nothing to load: every read goes to the store. The step still ends in a later turn, so
        // callers arriving meanwhile share it.
        QTimer::singleShot(0, loaded.get(), [loaded] { loaded->finish(); });
    }
    // A local reference keeps the step alive while this call waits, even if resetForTests drops
    // the shared one.
    const std::shared_ptr<Completion> loaded = s.loaded;
    co_await Completion::wait(loaded);
}

void PrintConfig::resetForTests()
{
    auto& s = initState();
    s.loaded.reset();
    s.loads = 0;
}

int PrintConfig::loadCountForTests()
{
    return initState().loads;
}
