#include "core/model/json.h"

#include "core/utils/number_text.h"

#include <QHash>
#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>
#include <string>
#include <unordered_map>

namespace {

// Lists and maps that became free while another one was being freed. The outermost release
// drains it in a loop, so freeing a tree of any depth takes constant stack.
thread_local std::vector<Json>* tPendingRelease = nullptr;

Json& valueOf(Json& item)
{
    return item;
}
Json& valueOf(JsonMap::Entry& entry)
{
    return entry.second;
}

template <typename Item> void releaseChildren(std::vector<Item>& items)
{
    auto stash = [&items](std::vector<Json>& into) {
        for (Item& item : items) {
            Json& v = valueOf(item);
            if (v.isList() || v.isMap())
                into.push_back(std::move(v));
        }
    };
    if (tPendingRelease) {
        stash(*tPendingRelease);
        return;
    }
    std::vector<Json> pending;
    tPendingRelease = &pending;
    stash(pending);
    while (!pending.empty()) {
        // Dies at the end of the block; what it held last lands in `pending`.
        const Json last = std::move(pending.back());
        pending.pop_back();
    }
    tPendingRelease = nullptr;
}

} // namespace

// ---- JsonMap ---------------------------------------------------------------------------

struct JsonMap::Data
{
    std::vector<Entry> entries;
    // Lookup index, built only for larger maps; rows of server answers are small.
    QHash<QString, qsizetype> index;
    bool indexed = false;

    static constexpr qsizetype kIndexFrom = 24;

    ~Data() { releaseChildren(entries); }

    qsizetype indexOf(const QString& key)
    {
        if (qsizetype(entries.size()) < kIndexFrom) {
            for (qsizetype i = 0; i < qsizetype(entries.size()); ++i)
                if (entries[size_t(i)].first == key)
                    return i;
            return -1;
        }
        if (!indexed) {
            index.clear();
            for (qsizetype i = 0; i < qsizetype(entries.size()); ++i)
                index.insert(entries[size_t(i)].first, i);
            indexed = true;
        }
        return index.value(key, -1);
    }
};

JsonMap::JsonMap() : d_(std::make_shared<Data>()) {}

JsonMap::JsonMap(std::initializer_list<Entry> entries) : JsonMap()
{
    for (const auto& e : entries)
        insert(e.first, e.second);
}

qsizetype JsonMap::size() const
{
    return qsizetype(d_->entries.size());
}

const Json* JsonMap::find(const QString& key) const
{
    const qsizetype i = d_->indexOf(key);
    return i < 0 ? nullptr : &d_->entries[size_t(i)].second;
}

Json* JsonMap::find(const QString& key)
{
    const qsizetype i = d_->indexOf(key);
    return i < 0 ? nullptr : &d_->entries[size_t(i)].second;
}

Json JsonMap::value(const QString& key) const
{
    const Json* v = find(key);
    return v ? *v : Json();
}

void JsonMap::insert(const QString& key, Json value)
{
    if (Json* v = find(key)) {
        *v = std::move(value);
        return;
    }
    d_->entries.emplace_back(key, std::move(value));
    if (d_->indexed)
        d_->index.insert(key, qsizetype(d_->entries.size()) - 1);
}

Json& JsonMap::operator[](const QString& key)
{
    if (Json* v = find(key))
        return *v;
    insert(key, Json());
    return d_->entries.back().second;
}

bool JsonMap::remove(const QString& key)
{
    const qsizetype i = d_->indexOf(key);
    if (i < 0)
        return false;
    d_->entries.erase(d_->entries.begin() + i);
    d_->indexed = false;
    return true;
}

void JsonMap::clear()
{
    d_->entries.clear();
    d_->indexed = false;
}

QStringList JsonMap::keys() const
{
    QStringList out;
    out.reserve(size());
    for (const auto& e : d_->entries)
        out.append(e.first);
    return out;
}

std::vector<JsonMap::Entry>::const_iterator JsonMap::begin() const
{
    return d_->entries.cbegin();
}
std::vector<JsonMap::Entry>::const_iterator JsonMap::end() const
{
    return d_->entries.cend();
}
std::vector<JsonMap::Entry>::iterator JsonMap::begin()
{
    return d_->entries.begin();
}
std::vector<JsonMap::Entry>::iterator JsonMap::end()
{
    return d_->entries.end();
}

JsonMap JsonMap::shallowCopy() const
{
    JsonMap copy;
    copy.d_->entries = d_->entries;
    return copy;
}

JsonMap JsonMap::deepCopy() const
{
    return Json(*this).deepCopy().mapValue();
}

// ---- JsonList --------------------------------------------------------------------------

struct JsonList::Data
{
    std::vector<Json> items;

    Data() = default;
    explicit Data(std::initializer_list<Json> values) : items(values) {}
    ~Data() { releaseChildren(items); }
};

JsonList::JsonList() : d_(std::make_shared<Data>()) {}
JsonList::JsonList(std::initializer_list<Json> items) : d_(std::make_shared<Data>(items)) {}
qsizetype JsonList::size() const
{
    return qsizetype(d_->items.size());
}
const Json& JsonList::at(qsizetype i) const
{
    return d_->items.at(size_t(i));
}
Json& JsonList::operator[](qsizetype i)
{
    return d_->items.at(size_t(i));
}
void JsonList::append(Json value)
{
    d_->items.push_back(std::move(value));
}
void JsonList::insert(qsizetype i, Json value)
{
    d_->items.insert(d_->items.begin() + i, std::move(value));
}
void JsonList::removeAt(qsizetype i)
{
    d_->items.erase(d_->items.begin() + i);
}
void JsonList::clear()
{
    d_->items.clear();
}
std::vector<Json>::const_iterator JsonList::begin() const
{
    return d_->items.cbegin();
}
std::vector<Json>::const_iterator JsonList::end() const
{
    return d_->items.cend();
}
std::vector<Json>::iterator JsonList::begin()
{
    return d_->items.begin();
}
std::vector<Json>::iterator JsonList::end()
{
    return d_->items.end();
}

JsonList JsonList::shallowCopy() const
{
    JsonList copy;
    copy.d_->items = d_->items;
    return copy;
}

JsonList JsonList::deepCopy() const
{
    return Json(*this).deepCopy().listValue();
}

// ---- Json ------------------------------------------------------------------------------

bool Json::boolValue() const
{
    return isBool() && std::get<bool>(v_);
}
qint64 Json::intValue() const
{
    return isInt() ? std::get<qint64>(v_) : 0;
}

double Json::realValue() const
{
    if (isReal())
        return std::get<double>(v_);
    if (isInt())
        return double(std::get<qint64>(v_));
    return 0;
}

QString Json::stringValue() const
{
    return isString() ? std::get<QString>(v_) : QString();
}
Decimal Json::decimalValue() const
{
    return isDecimal() ? std::get<Decimal>(v_) : Decimal();
}
JsonList Json::listValue() const
{
    return isList() ? std::get<JsonList>(v_) : JsonList();
}
JsonMap Json::mapValue() const
{
    return isMap() ? std::get<JsonMap>(v_) : JsonMap();
}

namespace {

// A new empty container of the value's kind, or the value itself when it holds none.
Json freshShell(const Json& v)
{
    if (v.isList())
        return JsonList();
    if (v.isMap())
        return JsonMap();
    return v;
}

} // namespace

// Copies and comparisons keep their own stack of pending containers, so a tree built in code of
// any depth takes constant stack.
Json Json::deepCopy() const
{
    Json root = freshShell(*this);
    // Each source container with the fresh one that receives copies of its items; both shells
    // share their containers with the tree, so filling `to` fills the copy.
    struct Pending
    {
        Json from, to;
    };
    std::vector<Pending> pending;
    if (isList() || isMap())
        pending.push_back({*this, root});
    while (!pending.empty()) {
        const Pending job = std::move(pending.back());
        pending.pop_back();
        const auto copy = [&pending](const Json& item) {
            Json shell = freshShell(item);
            if (item.isList() || item.isMap())
                pending.push_back({item, shell});
            return shell;
        };
        if (job.from.isList()) {
            JsonList to = job.to.listValue();
            for (const Json& item : job.from.listValue())
                to.append(copy(item));
        } else {
            JsonMap to = job.to.mapValue();
            for (const JsonMap::Entry& e : job.from.mapValue())
                to.insert(e.first, copy(e.second));
        }
    }
    return root;
}

bool operator==(const Json& a, const Json& b)
{
    // Pairs still to compare; the trees outlive the walk, so pointers into them stay valid.
    std::vector<std::pair<const Json*, const Json*>> pending{{&a, &b}};
    while (!pending.empty()) {
        const auto [x, y] = pending.back();
        pending.pop_back();
        if (x->type() != y->type())
            return false;
        switch (x->type()) {
        case Json::Type::Null:
            break;
        case Json::Type::Bool:
            if (x->boolValue() != y->boolValue())
                return false;
            break;
        case Json::Type::Int:
            if (x->intValue() != y->intValue())
                return false;
            break;
        case Json::Type::Real: {
            const double p = x->realValue(), q = y->realValue();
            if (!(p == q || (std::isnan(p) && std::isnan(q))))
                return false;
            break;
        }
        case Json::Type::String:
            if (x->stringValue() != y->stringValue())
                return false;
            break;
        case Json::Type::Decimal:
            if (!(x->decimalValue() == y->decimalValue()))
                return false;
            break;
        case Json::Type::List: {
            const JsonList& p = std::get<JsonList>(x->v_);
            const JsonList& q = std::get<JsonList>(y->v_);
            if (p.isSameObject(q))
                break;
            if (p.size() != q.size())
                return false;
            for (auto i = p.begin(), j = q.begin(); i != p.end(); ++i, ++j)
                pending.emplace_back(&*i, &*j);
            break;
        }
        case Json::Type::Map: {
            const JsonMap& p = std::get<JsonMap>(x->v_);
            const JsonMap& q = std::get<JsonMap>(y->v_);
            if (p.isSameObject(q))
                break;
            if (p.size() != q.size())
                return false;
            for (auto i = p.begin(), j = q.begin(); i != p.end(); ++i, ++j) {
                if (i->first != j->first)
                    return false;
                pending.emplace_back(&i->second, &j->second);
            }
            break;
        }
        }
    }
    return true;
}

namespace {

// A number the parser would refuse because no double holds it, found by its place among the
// numbers of the text.
struct BigNumber
{
    size_t ordinal;
    QString text;
};

// Edits that let one bad character cost only itself: inside texts, ill-formed UTF-8 and
// escaped lone surrogates become U+FFFD; a number beyond the range of a double becomes 0 in
// the text the parser sees and is put back as its digits by the tree builder. Everything
// else is left to the parser, so what is not JSON still fails.
class Repair
{
public:
    explicit Repair(QByteArrayView in) : p_(reinterpret_cast<const unsigned char*>(in.data())), n_(in.size()), in_(in)
    {}

    void run()
    {
        qsizetype i = 0;
        bool inText = false;
        while (i < n_) {
            const unsigned char c = p_[i];
            if (!inText) {
                if (c == '"') {
                    inText = true;
                    ++i;
                } else if (c == '-' || (c >= '0' && c <= '9')) {
                    i = number(i);
                } else {
                    ++i;
                }
            } else if (c == '"') {
                inText = false;
                ++i;
            } else if (c == '\\') {
                i = escape(i);
            } else if (c < 0x80) {
                ++i;
            } else {
                const qsizetype length = utf8Length(i);
                if (length < 0)
                    replace(i, i - length, "\xEF\xBF\xBD");
                i += length < 0 ? -length : length;
            }
        }
    }

    // The text to parse: the input itself when nothing needed an edit.
    QByteArrayView text()
    {
        if (!out_)
            return in_;
        out_->append(in_.sliced(done_));
        done_ = n_;
        return QByteArrayView(*out_);
    }

    std::vector<BigNumber> bigNumbers;

private:
    const unsigned char* p_;
    qsizetype n_;
    QByteArrayView in_;
    std::optional<QByteArray> out_;
    qsizetype done_ = 0;
    size_t numbers_ = 0;

    void replace(qsizetype from, qsizetype to, QByteArrayView with)
    {
        if (!out_) {
            out_.emplace();
            out_->reserve(n_ + 16);
        }
        out_->append(in_.sliced(done_, from - done_));
        out_->append(with);
        done_ = to;
    }

    bool digitAt(qsizetype i) const { return i < n_ && p_[i] >= '0' && p_[i] <= '9'; }

    int hex4(qsizetype i) const
    {
        if (i + 4 > n_)
            return -1;
        int v = 0;
        for (qsizetype k = i; k < i + 4; ++k) {
            const unsigned char c = p_[k];
            int d;
            if (c >= '0' && c <= '9')
                d = c - '0';
            else if (c >= 'a' && c <= 'f')
                d = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                d = c - 'A' + 10;
            else
                return -1;
            v = v * 16 + d;
        }
        return v;
    }

    qsizetype escape(qsizetype i)
    {
        if (i + 1 >= n_ || p_[i + 1] != 'u')
            return i + 2; // the parser judges every other escape
        const int unit = hex4(i + 2);
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            const bool pairFollows = i + 7 < n_ && p_[i + 6] == '\\' && p_[i + 7] == 'u';
            const int low = pairFollows ? hex4(i + 8) : -1;
            if (low >= 0xDC00 && low <= 0xDFFF)
                return i + 12;
            replace(i, i + 6, "\\ufffd");
        } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
            replace(i, i + 6, "\\ufffd");
        }
        return i + 6;
    }

    // The length of the well-formed sequence at i, or minus the length of the maximal
    // ill-formed part that one U+FFFD stands for.
    qsizetype utf8Length(qsizetype i) const
    {
        const unsigned char c = p_[i];
        int more;
        unsigned char low = 0x80, high = 0xBF; // bounds of the second byte
        if (c >= 0xC2 && c <= 0xDF) {
            more = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            more = 2;
            if (c == 0xE0)
                low = 0xA0;
            else if (c == 0xED)
                high = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            more = 3;
            if (c == 0xF0)
                low = 0x90;
            else if (c == 0xF4)
                high = 0x8F;
        } else {
            return -1;
        }
        for (int k = 1; k <= more; ++k) {
            if (i + k >= n_)
                return -k;
            const unsigned char b = p_[i + k];
            const bool fits = k == 1 ? (b >= low && b <= high) : (b >= 0x80 && b <= 0xBF);
            if (!fits)
                return -k;
        }
        return more + 1;
    }

    // Reads the JSON number at i; returns where it ends.
    qsizetype number(qsizetype i)
    {
        const qsizetype start = i;
        const size_t ordinal = numbers_++;
        if (p_[i] == '-')
            ++i;
        if (!digitAt(i))
            return i;
        // The power of ten of the first significant digit, plus one.
        long long order = 0;
        bool significant = false;
        if (p_[i] == '0') {
            ++i;
        } else {
            significant = true;
            while (digitAt(i)) {
                ++order;
                ++i;
            }
        }
        if (i < n_ && p_[i] == '.') {
            if (!digitAt(i + 1))
                return i;
            ++i;
            while (digitAt(i)) {
                if (!significant && p_[i] != '0')
                    significant = true;
                else if (!significant)
                    --order;
                ++i;
            }
        }
        if (i < n_ && (p_[i] == 'e' || p_[i] == 'E')) {
            qsizetype k = i + 1;
            bool negative = false;
            if (k < n_ && (p_[k] == '+' || p_[k] == '-'))
                negative = p_[k++] == '-';
            if (!digitAt(k))
                return i;
            long long exponent = 0;
            while (digitAt(k)) {
                exponent = std::min(exponent * 10 + (p_[k] - '0'), 1'000'000'000LL);
                ++k;
            }
            order += negative ? -exponent : exponent;
            i = k;
        }
        // Below 1e308 every number fits; above, from_chars tells.
        if (significant && order > 308) {
            double value = 0;
            const auto* begin = reinterpret_cast<const char*>(p_ + start);
            const auto* end = reinterpret_cast<const char*>(p_ + i);
            if (std::from_chars(begin, end, value).ec == std::errc::result_out_of_range) {
                bigNumbers.push_back({ordinal, QString::fromLatin1(begin, end - begin)});
                replace(start, i, "0");
            }
        }
        return i;
    }
};

// Builds the shared tree straight from the parser's events.
class TreeBuilder : public nlohmann::json_sax<nlohmann::json>
{
public:
    explicit TreeBuilder(const std::vector<BigNumber>& bigNumbers) : bigNumbers_(bigNumbers) {}

    Json root;

    bool null() override { return put(Json()); }
    bool boolean(bool v) override { return put(Json(v)); }
    bool number_integer(number_integer_t v) override { return number(Json(qint64(v))); }
    bool number_unsigned(number_unsigned_t v) override
    {
        if (v > quint64(std::numeric_limits<qint64>::max()))
            return number(Json(double(v)));
        return number(Json(qint64(v)));
    }
    bool number_float(number_float_t v, const string_t&) override { return number(Json(double(v))); }
    bool string(string_t& v) override { return put(Json(stringText(v))); }
    bool binary(binary_t&) override { return false; }
    bool start_object(std::size_t) override
    {
        if (stack_.size() >= size_t(Json::kMaxDepth))
            return false;
        // Put in place once whole, at its own size: grown entry by entry, a row kept room for as
        // many entries again.
        stack_.push_back({Json(JsonMap()), QString()});
        return true;
    }
    bool key(string_t& k) override
    {
        stack_.back().key = keyText(k);
        return true;
    }
    bool end_object() override
    {
        JsonMap whole = stack_.back().container.mapValue();
        stack_.pop_back();
        return put(whole.size() > 4 ? Json(whole.shallowCopy()) : Json(whole));
    }
    bool start_array(std::size_t) override
    {
        if (stack_.size() >= size_t(Json::kMaxDepth))
            return false;
        JsonList l;
        put(Json(l));
        stack_.push_back({Json(l), QString()});
        return true;
    }
    bool end_array() override
    {
        stack_.pop_back();
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    struct Frame
    {
        Json container;
        QString key;
    };
    std::vector<Frame> stack_;
    // The rows of a list repeat their keys: each key is one shared string, not one per row (a
    // third of the memory of a long answer's rows).
    std::unordered_map<std::string, QString> keys_;
    static constexpr size_t kMostKeys = 4096;
    std::unordered_map<std::string, QString> texts_;
    static constexpr size_t kShortText = 12;
    const std::vector<BigNumber>& bigNumbers_;
    size_t numbers_ = 0;
    size_t nextBig_ = 0;

    // Short texts repeat down a list's rows too (a type, a unit, a name of the cashier).
    QString stringText(const string_t& v)
    {
        if (v.size() > kShortText)
            return QString::fromUtf8(v.data(), qsizetype(v.size()));
        if (auto it = texts_.find(v); it != texts_.end())
            return it->second;
        QString text = QString::fromUtf8(v.data(), qsizetype(v.size()));
        if (texts_.size() < kMostKeys)
            texts_.emplace(v, text);
        return text;
    }

    QString keyText(const string_t& k)
    {
        if (auto it = keys_.find(k); it != keys_.end())
            return it->second;
        QString text = QString::fromUtf8(k.data(), qsizetype(k.size()));
        // Keys that are data (ids as keys) are not kept without bound.
        if (keys_.size() < kMostKeys)
            keys_.emplace(k, text);
        return text;
    }

    bool number(Json v)
    {
        const size_t ordinal = numbers_++;
        if (nextBig_ < bigNumbers_.size() && bigNumbers_[nextBig_].ordinal == ordinal)
            return put(Json(bigNumbers_[nextBig_++].text));
        return put(std::move(v));
    }

    bool put(Json v)
    {
        if (stack_.empty()) {
            root = std::move(v);
            return true;
        }
        Frame& top = stack_.back();
        if (top.container.isMap()) {
            JsonMap m = top.container.mapValue();
            m.insert(top.key, std::move(v));
        } else {
            JsonList l = top.container.listValue();
            l.append(std::move(v));
        }
        return true;
    }
};

// Whole reals from this magnitude on keep their exponent or fraction digit.
constexpr double kIntegralLimit = 1e15;

void writeScalar(QByteArray& out, const Json& v, const JsonFormat& format)
{
    switch (v.type()) {
    case Json::Type::Null:
        out += "null";
        return;
    case Json::Type::Bool:
        out += v.boolValue() ? "true" : "false";
        return;
    case Json::Type::Int:
        out += QByteArray::number(v.intValue());
        return;
    case Json::Type::Real: {
        const double d = v.realValue();
        if (!std::isfinite(d))
            out += "null";
        else if (format.wholeRealsAsIntegers && std::trunc(d) == d && std::fabs(d) < kIntegralLimit)
            out += QByteArray::number(qint64(d));
        else
            out += NumberText::withFraction(d).toLatin1();
        return;
    }
    case Json::Type::String:
        appendJsonString(out, v.stringValue());
        return;
    case Json::Type::Decimal:
        out += v.decimalValue().toString().toLatin1();
        return;
    case Json::Type::List:
    case Json::Type::Map:
        return;
    }
}

// Walks the tree with a stack of its own, so a tree built in code of any depth can be written.
void writeTree(QByteArray& out, const Json& root, const JsonFormat& format)
{
    struct Frame
    {
        bool isMap;
        bool first = true;
        std::vector<Json>::const_iterator item, itemsEnd;
        std::vector<JsonMap::Entry>::const_iterator entry, entriesEnd;
    };
    std::vector<Frame> stack;
    const bool pretty = format.indent > 0;
    auto newline = [&](size_t depth) {
        if (!pretty)
            return;
        out += '\n';
        out += QByteArray(qsizetype(depth) * format.indent, ' ');
    };
    // The tree outlives the walk, so iterators into its containers stay valid.
    auto open = [&](const Json& v) {
        if (v.isList()) {
            const JsonList list = v.listValue();
            if (list.isEmpty()) {
                out += "[]";
                return;
            }
            out += '[';
            stack.push_back(Frame{false, true, list.begin(), list.end(), {}, {}});
        } else if (v.isMap()) {
            const JsonMap map = v.mapValue();
            if (map.isEmpty()) {
                out += "{}";
                return;
            }
            out += '{';
            stack.push_back(Frame{true, true, {}, {}, map.begin(), map.end()});
        } else {
            writeScalar(out, v, format);
        }
    };

    open(root);
    while (!stack.empty()) {
        Frame& top = stack.back();
        const size_t depth = stack.size();
        if (top.isMap ? top.entry == top.entriesEnd : top.item == top.itemsEnd) {
            const char close = top.isMap ? '}' : ']';
            stack.pop_back();
            newline(depth - 1);
            out += close;
            continue;
        }
        if (!top.first)
            out += ',';
        top.first = false;
        newline(depth);
        // `open` may grow the stack, so `top` is not used after it.
        if (top.isMap) {
            const JsonMap::Entry& e = *top.entry++;
            appendJsonString(out, e.first);
            out += pretty ? " : " : ":";
            open(e.second);
        } else {
            open(*top.item++);
        }
    }
}

} // namespace

std::optional<Json> Json::parse(QByteArrayView utf8)
{
    Repair repair(utf8);
    repair.run();
    const QByteArrayView text = repair.text();
    TreeBuilder builder(repair.bigNumbers);
    const bool ok =
        nlohmann::json::sax_parse(text.begin(), text.end(), &builder, nlohmann::json::input_format_t::json, true);
    if (!ok)
        return std::nullopt;
    return builder.root;
}

QByteArray Json::encode(const JsonFormat& format) const
{
    QByteArray out;
    writeTree(out, *this, format);
    return out;
}

void appendJsonString(QByteArray& out, const QString& text)
{
    static const char hex[] = "0123456789abcdef";
    out += '"';
    const QByteArray utf8 = text.toUtf8();
    for (char ch : utf8) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20) {
                out += "\\u00";
                out += hex[c >> 4];
                out += hex[c & 0xf];
            } else {
                out += char(c);
            }
        }
    }
    out += '"';
}
