#include "core/model/json.h"

#include "core/utils/number_text.h"

#include <QHash>
#include <cmath>
#include <nlohmann/json.hpp>

// ---- JsonMap ---------------------------------------------------------------------------

struct JsonMap::Data
{
    std::vector<Entry> entries;
    // Lookup index, built only for larger maps; rows of server answers are small.
    QHash<QString, qsizetype> index;
    bool indexed = false;

    static constexpr qsizetype kIndexFrom = 24;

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

qsizetype JsonMap::size() const { return qsizetype(d_->entries.size()); }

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

std::vector<JsonMap::Entry>::const_iterator JsonMap::begin() const { return d_->entries.cbegin(); }
std::vector<JsonMap::Entry>::const_iterator JsonMap::end() const { return d_->entries.cend(); }
std::vector<JsonMap::Entry>::iterator JsonMap::begin() { return d_->entries.begin(); }
std::vector<JsonMap::Entry>::iterator JsonMap::end() { return d_->entries.end(); }

JsonMap JsonMap::shallowCopy() const
{
    JsonMap copy;
    copy.d_->entries = d_->entries;
    return copy;
}

JsonMap JsonMap::deepCopy() const
{
    JsonMap copy;
    copy.d_->entries.reserve(d_->entries.size());
    for (const auto& e : d_->entries)
        copy.d_->entries.emplace_back(e.first, e.second.deepCopy());
    return copy;
}

// ---- JsonList --------------------------------------------------------------------------

JsonList::JsonList() : d_(std::make_shared<std::vector<Json>>()) {}
JsonList::JsonList(std::initializer_list<Json> items) : d_(std::make_shared<std::vector<Json>>(items)) {}
qsizetype JsonList::size() const { return qsizetype(d_->size()); }
const Json& JsonList::at(qsizetype i) const { return d_->at(size_t(i)); }
Json& JsonList::operator[](qsizetype i) { return d_->at(size_t(i)); }
void JsonList::append(Json value) { d_->push_back(std::move(value)); }
void JsonList::insert(qsizetype i, Json value) { d_->insert(d_->begin() + i, std::move(value)); }
void JsonList::removeAt(qsizetype i) { d_->erase(d_->begin() + i); }
void JsonList::clear() { d_->clear(); }
std::vector<Json>::const_iterator JsonList::begin() const { return d_->cbegin(); }
std::vector<Json>::const_iterator JsonList::end() const { return d_->cend(); }
std::vector<Json>::iterator JsonList::begin() { return d_->begin(); }
std::vector<Json>::iterator JsonList::end() { return d_->end(); }

JsonList JsonList::shallowCopy() const
{
    JsonList copy;
    *copy.d_ = *d_;
    return copy;
}

JsonList JsonList::deepCopy() const
{
    JsonList copy;
    copy.d_->reserve(d_->size());
    for (const auto& v : *d_)
        copy.d_->push_back(v.deepCopy());
    return copy;
}

// ---- Json ------------------------------------------------------------------------------

bool Json::boolValue() const { return isBool() && std::get<bool>(v_); }
qint64 Json::intValue() const { return isInt() ? std::get<qint64>(v_) : 0; }

double Json::realValue() const
{
    if (isReal())
        return std::get<double>(v_);
    if (isInt())
        return double(std::get<qint64>(v_));
    return 0;
}

QString Json::stringValue() const { return isString() ? std::get<QString>(v_) : QString(); }
Decimal Json::decimalValue() const { return isDecimal() ? std::get<Decimal>(v_) : Decimal(); }
JsonList Json::listValue() const { return isList() ? std::get<JsonList>(v_) : JsonList(); }
JsonMap Json::mapValue() const { return isMap() ? std::get<JsonMap>(v_) : JsonMap(); }

Json Json::deepCopy() const
{
    if (isList())
        return Json(std::get<JsonList>(v_).deepCopy());
    if (isMap())
        return Json(std::get<JsonMap>(v_).deepCopy());
    return *this;
}

bool operator==(const Json& a, const Json& b)
{
    if (a.type() != b.type())
        return false;
    switch (a.type()) {
    case Json::Type::Null:
        return true;
    case Json::Type::Bool:
        return a.boolValue() == b.boolValue();
    case Json::Type::Int:
        return a.intValue() == b.intValue();
    case Json::Type::Real: {
        const double x = a.realValue(), y = b.realValue();
        return x == y || (std::isnan(x) && std::isnan(y));
    }
    case Json::Type::String:
        return a.stringValue() == b.stringValue();
    case Json::Type::Decimal:
        return a.decimalValue() == b.decimalValue();
    case Json::Type::List: {
        const JsonList x = a.listValue(), y = b.listValue();
        if (x.size() != y.size())
            return false;
        for (qsizetype i = 0; i < x.size(); ++i)
            if (!(x.at(i) == y.at(i)))
                return false;
        return true;
    }
    case Json::Type::Map: {
        const JsonMap x = a.mapValue(), y = b.mapValue();
        if (x.size() != y.size())
            return false;
        auto i = x.begin();
        auto j = y.begin();
        for (; i != x.end(); ++i, ++j)
            if (i->first != j->first || !(i->second == j->second))
                return false;
        return true;
    }
    }
    return false;
}

namespace {

// Builds the shared tree straight from the parser's events.
class TreeBuilder : public nlohmann::json_sax<nlohmann::json>
{
public:
    Json root;

    bool null() override { return put(Json()); }
    bool boolean(bool v) override { return put(Json(v)); }
    bool number_integer(number_integer_t v) override { return put(Json(qint64(v))); }
    bool number_unsigned(number_unsigned_t v) override
    {
        if (v > quint64(std::numeric_limits<qint64>::max()))
            return put(Json(double(v)));
        return put(Json(qint64(v)));
    }
    bool number_float(number_float_t v, const string_t&) override { return put(Json(double(v))); }
    bool string(string_t& v) override
    {
        return put(Json(QString::fromUtf8(v.data(), qsizetype(v.size()))));
    }
    bool binary(binary_t&) override { return false; }
    bool start_object(std::size_t) override
    {
        JsonMap m;
        put(Json(m));
        stack_.push_back({Json(m), QString()});
        return true;
    }
    bool key(string_t& k) override
    {
        stack_.back().key = QString::fromUtf8(k.data(), qsizetype(k.size()));
        return true;
    }
    bool end_object() override
    {
        stack_.pop_back();
        return true;
    }
    bool start_array(std::size_t) override
    {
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
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override
    {
        return false;
    }

private:
    struct Frame
    {
        Json container;
        QString key;
    };
    std::vector<Frame> stack_;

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

void encodeInto(QByteArray& out, const Json& v)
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
        out += std::isfinite(d) ? NumberText::withFraction(d).toLatin1() : QByteArray("null");
        return;
    }
    case Json::Type::String:
        appendJsonString(out, v.stringValue());
        return;
    case Json::Type::Decimal:
        out += v.decimalValue().toString().toLatin1();
        return;
    case Json::Type::List: {
        out += '[';
        bool first = true;
        for (const Json& item : v.listValue()) {
            if (!first)
                out += ',';
            first = false;
            encodeInto(out, item);
        }
        out += ']';
        return;
    }
    case Json::Type::Map: {
        out += '{';
        bool first = true;
        for (const auto& [key, item] : v.mapValue()) {
            if (!first)
                out += ',';
            first = false;
            appendJsonString(out, key);
            out += ':';
            encodeInto(out, item);
        }
        out += '}';
        return;
    }
    }
}

} // namespace

std::optional<Json> Json::parse(QByteArrayView utf8)
{
    TreeBuilder builder;
    const bool ok = nlohmann::json::sax_parse(utf8.begin(), utf8.end(), &builder,
                                              nlohmann::json::input_format_t::json, true);
    if (!ok)
        return std::nullopt;
    return builder.root;
}

QByteArray Json::encode() const
{
    QByteArray out;
    encodeInto(out, *this);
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
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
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
