#include "core/model/json.h"

#include "core/model/json_halves.h"

#include "core/utils/number_text.h"

#include <QHash>
#include <atomic>
#include <bit>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <iterator>
#include <limits>
#include <mutex>
#include <string>
#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

// Every value of a long answer's rows is one of these.
static_assert(sizeof(Json) <= 32, "a Json is a tag and a text, or less");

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
    return isDecimal() ? *std::get<std::shared_ptr<const Decimal>>(v_) : Decimal();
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

// Reads JSON text in one pass over its bytes into the shared tree. A row's keys, and its texts that
// repeat down a list, are one shared string each: a long answer holds a hundred thousand rows of the
// same keys. Texts without escapes or bad bytes are made straight from their bytes.
class JsonReader
{
public:
    explicit JsonReader(QByteArrayView in) : p_(reinterpret_cast<const unsigned char*>(in.data())), end_(p_ + in.size())
    {}

    std::optional<Json> read();

    // The rows of a list from `from` on, read alongside another reader's first half.
    struct Tail
    {
        // 0 not begun, 1 reading, 2 read, 3 not wanted.
        std::atomic<int> state{0};
        std::mutex lock;
        std::condition_variable done;
        std::vector<Json> items;
        const unsigned char* end = nullptr; // after the list's closing bracket
        size_t mostFrames = 0;
        bool ok = false;
    };
    // Reads the list's rows after `from` into `tail` (on the other thread).
    static void readTail(QByteArrayView text, const unsigned char* from, Tail& tail);
    // Takes the rows of `tail` at `from`, where this reader's list goes on.
    void expectTail(const unsigned char* from, std::shared_ptr<Tail> tail)
    {
        splitAt_ = from;
        tail_ = std::move(tail);
    }

private:
    // The text last read at one place of a row (the same depth and position), with the bytes it
    // came from: the next row's text there is most often the same.
    struct Guess
    {
        const unsigned char* bytes = nullptr;
        qsizetype size = -1;
        QString text;
        const void* id = nullptr;
    };
    static constexpr size_t kPlaces = 64; // places of a row that are guessed
    // A container still open, and the key the next value of a map goes under.
    struct Frame
    {
        bool isMap = false;
        std::vector<JsonMap::Entry> entries;
        std::vector<Json> items;
        size_t firstId = 0; // where its keys' identities start in keyIds_
        // A bit of each shared key's identity, and whether any key is unshared: a key that is
        // neither needs no look at the others.
        quint64 idBits = 0;
        bool unsharedKeys = false;
        QString key;
        const void* keyId = nullptr;
        Guess* keyGuesses = nullptr;
        Guess* textGuesses = nullptr;

        size_t size() const { return isMap ? entries.size() : items.size(); }
    };
    // What was last read at each depth: its row of guesses, and the size of its last container,
    // which the next one there most often has too.
    struct Depth
    {
        std::unique_ptr<Guess[]> keyGuesses, textGuesses;
        size_t mapSize = 0, listSize = 0;
    };
    // Shared texts by their bytes, of a bounded count: keys that are data (ids as keys) and the
    // many different short texts of a long list are not kept without bound.
    class Shared
    {
    public:
        // The shared text of the bytes, made by `make` when new; null when it is new and there is no
        // room left.
        template <typename Make> const QString* find(const unsigned char* bytes, qsizetype size, Make make);

    private:
        struct Slot
        {
            const unsigned char* bytes = nullptr;
            qsizetype size = -1;
            QString text;
        };
        static constexpr size_t kSlots = 8192;
        static constexpr size_t kMost = 4096;
        std::vector<Slot> slots_;
        size_t count_ = 0;
    };

    const unsigned char* p_;
    const unsigned char* end_;
    std::vector<Frame> frames_;
    std::vector<const void*> keyIds_;
    std::vector<Depth> depths_;
    Shared keys_, texts_;
    std::u16string decoded_;
    // Reading the second half: ends after its list; reading the first: where the second begins.
    bool tailMode_ = false;
    size_t mostFrames_ = 0;
    const unsigned char* splitAt_ = nullptr;
    std::shared_ptr<Tail> tail_;
    bool takeTail(Frame& top);

    static constexpr qsizetype kShortText = 12;

    void skipSpace()
    {
        while (p_ != end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t'))
            ++p_;
    }
    bool readKey();
    bool readScalar(Json& out);
    bool readNumber(Json& out);
    // Reads the text after an opening quote into `out`; `id` is the shared text's identity or null.
    bool readText(Guess* guess, bool isKey, QString& out, const void*& id);
    bool decode(const unsigned char* from, const unsigned char* to);
    void open(bool isMap);
    void addEntry(Frame& top, Json&& value);
    Json closeMap();
    Json closeList();
};

namespace {

bool isDigit(const unsigned char* p, const unsigned char* end)
{
    return p != end && *p >= '0' && *p <= '9';
}

int hexDigit(unsigned char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The four hex digits at p as a code unit, or -1.
int hex4(const unsigned char* p, const unsigned char* end)
{
    if (end - p < 4)
        return -1;
    int v = 0;
    for (int k = 0; k < 4; ++k) {
        const int d = hexDigit(p[k]);
        if (d < 0)
            return -1;
        v = v * 16 + d;
    }
    return v;
}

// The length of the well-formed UTF-8 sequence at p (its first byte from 0x80 on), or minus the
// length of the maximal ill-formed part that one U+FFFD stands for.
qsizetype utf8Length(const unsigned char* p, const unsigned char* end)
{
    const unsigned char c = *p;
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
        if (end - p <= k)
            return -k;
        const unsigned char b = p[k];
        const bool fits = k == 1 ? (b >= low && b <= high) : (b >= 0x80 && b <= 0xBF);
        if (!fits)
            return -k;
    }
    return more + 1;
}

// The first byte from p on that ends a plain run of a text: a quote, a backslash, a control
// character or a byte of a longer sequence.
const unsigned char* plainRunEnd(const unsigned char* p, const unsigned char* end)
{
#if defined(__SSE2__) || defined(_M_X64)
    const __m128i quote = _mm_set1_epi8('"'), backslash = _mm_set1_epi8('\\'), space = _mm_set1_epi8(0x20);
    while (end - p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        // As signed bytes, those from 0x80 on are below the space too.
        const __m128i stop = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, backslash)),
                                          _mm_cmplt_epi8(v, space));
        if (const int mask = _mm_movemask_epi8(stop))
            return p + std::countr_zero(unsigned(mask));
        p += 16;
    }
#endif
    while (p != end && *p != '"' && *p != '\\' && *p >= 0x20 && *p < 0x80)
        ++p;
    return p;
}

// The power of ten of a number text's first significant digit, plus one (0 when all its digits
// are zeros), to tell a number too large for a double from one too small.
long long orderOf(const unsigned char* p, const unsigned char* end)
{
    if (p != end && *p == '-')
        ++p;
    long long order = 0;
    bool significant = false;
    for (; isDigit(p, end); ++p) {
        significant = significant || *p != '0';
        if (significant)
            ++order;
    }
    if (p != end && *p == '.') {
        for (++p; isDigit(p, end); ++p) {
            if (significant)
                continue;
            if (*p != '0')
                significant = true;
            else
                --order;
        }
    }
    if (!significant)
        return 0;
    if (p != end && (*p == 'e' || *p == 'E')) {
        ++p;
        bool negative = false;
        if (p != end && (*p == '+' || *p == '-'))
            negative = *p++ == '-';
        long long exponent = 0;
        for (; isDigit(p, end); ++p)
            exponent = std::min(exponent * 10 + (*p - '0'), 1'000'000'000LL);
        order += negative ? -exponent : exponent;
    }
    return order;
}

} // namespace

template <typename Make> const QString* JsonReader::Shared::find(const unsigned char* bytes, qsizetype size, Make make)
{
    if (slots_.empty())
        slots_.resize(kSlots);
    // FNV-1a: the texts are short.
    quint32 hash = 2166136261u;
    for (qsizetype i = 0; i < size; ++i)
        hash = (hash ^ bytes[i]) * 16777619u;
    for (size_t i = hash & (kSlots - 1);; i = (i + 1) & (kSlots - 1)) {
        Slot& slot = slots_[i];
        if (slot.size < 0) {
            if (count_ >= kMost)
                return nullptr;
            ++count_;
            slot.bytes = bytes;
            slot.size = size;
            slot.text = make();
            return &slot.text;
        }
        if (slot.size == size && std::memcmp(slot.bytes, bytes, size_t(size)) == 0)
            return &slot.text;
    }
}

bool JsonReader::readText(Guess* guess, bool isKey, QString& out, const void*& id)
{
    const unsigned char* from = p_;
    bool plain = true, ascii = true;
    for (;;) {
        p_ = plainRunEnd(p_, end_);
        if (p_ == end_)
            return false;
        const unsigned char c = *p_;
        if (c == '"')
            break;
        if (c == '\\') {
            plain = false;
            if (end_ - p_ < 2)
                return false;
            p_ += 2; // judged when decoded
        } else if (c < 0x20) {
            return false;
        } else {
            ascii = false;
            const qsizetype length = utf8Length(p_, end_);
            plain = plain && length > 0;
            p_ += length < 0 ? -length : length;
        }
    }
    const unsigned char* to = p_++;
    const qsizetype size = to - from;
    id = nullptr;

    if (guess && guess->size == size && std::memcmp(guess->bytes, from, size_t(size)) == 0) {
        out = guess->text;
        id = guess->id;
        return true;
    }
    if (!plain && !decode(from, to))
        return false;
    auto make = [&] {
        if (!plain)
            return QString(reinterpret_cast<const QChar*>(decoded_.data()), qsizetype(decoded_.size()));
        if (ascii)
            return QString::fromLatin1(reinterpret_cast<const char*>(from), size);
        return QString::fromUtf8(reinterpret_cast<const char*>(from), size);
    };
    // Only a plain text's bytes are its text: "\u0041" and "A" are one key.
    const bool share = plain && (isKey || size <= kShortText);
    Shared& shared = isKey ? keys_ : texts_;
    if (const QString* kept = share ? shared.find(from, size, make) : nullptr) {
        out = *kept;
        id = kept->constData();
    } else {
        out = make();
    }
    if (guess)
        *guess = Guess{from, size, out, id};
    return true;
}

// Decodes a text with escapes or bad bytes into decoded_: ill-formed UTF-8 and escaped lone
// surrogates read as U+FFFD.
bool JsonReader::decode(const unsigned char* p, const unsigned char* to)
{
    decoded_.clear();
    while (p != to) {
        const unsigned char c = *p;
        if (c == '\\') {
            const unsigned char e = p[1];
            p += 2;
            switch (e) {
            case '"':
            case '\\':
            case '/':
                decoded_ += char16_t(e);
                continue;
            case 'b':
                decoded_ += u'\b';
                continue;
            case 'f':
                decoded_ += u'\f';
                continue;
            case 'n':
                decoded_ += u'\n';
                continue;
            case 'r':
                decoded_ += u'\r';
                continue;
            case 't':
                decoded_ += u'\t';
                continue;
            case 'u':
                break;
            default:
                return false;
            }
            const int unit = hex4(p, to);
            if (unit < 0)
                return false;
            p += 4;
            if (unit >= 0xD800 && unit <= 0xDBFF && to - p >= 6 && p[0] == '\\' && p[1] == 'u') {
                const int low = hex4(p + 2, to);
                if (low >= 0xDC00 && low <= 0xDFFF) {
                    decoded_ += char16_t(unit);
                    decoded_ += char16_t(low);
                    p += 6;
                    continue;
                }
            }
            decoded_ += (unit >= 0xD800 && unit <= 0xDFFF) ? u'\xFFFD' : char16_t(unit);
        } else if (c < 0x80) {
            decoded_ += char16_t(c);
            ++p;
        } else {
            const qsizetype length = utf8Length(p, to);
            if (length < 0) {
                decoded_ += u'\xFFFD';
                p += -length;
                continue;
            }
            char32_t point = length == 2 ? c & 0x1F : length == 3 ? c & 0x0F : c & 0x07;
            for (qsizetype k = 1; k < length; ++k)
                point = (point << 6) | (p[k] & 0x3F);
            p += length;
            if (point >= 0x10000) {
                decoded_ += char16_t(0xD800 + ((point - 0x10000) >> 10));
                decoded_ += char16_t(0xDC00 + ((point - 0x10000) & 0x3FF));
            } else {
                decoded_ += char16_t(point);
            }
        }
    }
    return true;
}

// A number as the server sent it: an integer that fits 64 bits stays one, a larger integer and a
// number with a fraction or exponent read as the nearest double, one beyond a double's range as the
// text of its digits.
bool JsonReader::readNumber(Json& out)
{
    const unsigned char* from = p_;
    const bool negative = *p_ == '-';
    if (negative)
        ++p_;
    if (!isDigit(p_, end_))
        return false;
    if (*p_ == '0')
        ++p_;
    else
        while (isDigit(p_, end_))
            ++p_;
    bool integral = true;
    if (p_ != end_ && *p_ == '.') {
        ++p_;
        if (!isDigit(p_, end_))
            return false;
        while (isDigit(p_, end_))
            ++p_;
        integral = false;
    }
    if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
        ++p_;
        if (p_ != end_ && (*p_ == '+' || *p_ == '-'))
            ++p_;
        if (!isDigit(p_, end_))
            return false;
        while (isDigit(p_, end_))
            ++p_;
        integral = false;
    }
    const char* begin = reinterpret_cast<const char*>(from);
    const char* end = reinterpret_cast<const char*>(p_);
    if (integral) {
        if (negative) {
            qint64 v = 0;
            if (std::from_chars(begin, end, v).ec == std::errc()) {
                out = Json(v);
                return true;
            }
        } else {
            quint64 v = 0;
            if (std::from_chars(begin, end, v).ec == std::errc()) {
                out = v > quint64(std::numeric_limits<qint64>::max()) ? Json(double(v)) : Json(qint64(v));
                return true;
            }
        }
    }
    double v = 0;
    if (std::from_chars(begin, end, v).ec == std::errc()) {
        out = Json(v);
    } else if (orderOf(from, p_) > 308) {
        out = Json(QString::fromLatin1(begin, end - begin));
    } else {
        out = Json(negative ? -0.0 : 0.0); // below the smallest double
    }
    return true;
}

bool JsonReader::readScalar(Json& out)
{
    const unsigned char c = *p_;
    auto literal = [this](const char* word, qsizetype size) {
        if (end_ - p_ < size || std::memcmp(p_, word, size_t(size)) != 0)
            return false;
        p_ += size;
        return true;
    };
    switch (c) {
    case '"': {
        ++p_;
        QString text;
        const void* id = nullptr;
        Guess* guess = nullptr;
        if (!frames_.empty()) {
            const Frame& top = frames_.back();
            if (top.size() < kPlaces)
                guess = &top.textGuesses[top.size()];
        }
        if (!readText(guess, false, text, id))
            return false;
        out = Json(std::move(text));
        return true;
    }
    case 't':
        out = Json(true);
        return literal("true", 4);
    case 'f':
        out = Json(false);
        return literal("false", 5);
    case 'n':
        out = Json();
        return literal("null", 4);
    default:
        if (c == '-' || (c >= '0' && c <= '9'))
            return readNumber(out);
        return false;
    }
}

bool JsonReader::readKey()
{
    skipSpace();
    if (p_ == end_ || *p_ != '"')
        return false;
    ++p_;
    Frame& top = frames_.back();
    Guess* guess = top.entries.size() < kPlaces ? &top.keyGuesses[top.entries.size()] : nullptr;
    if (!readText(guess, true, top.key, top.keyId))
        return false;
    skipSpace();
    if (p_ == end_ || *p_ != ':')
        return false;
    ++p_;
    return true;
}

void JsonReader::open(bool isMap)
{
    const size_t depth = frames_.size();
    if (depths_.size() <= depth)
        depths_.resize(depth + 1);
    Depth& at = depths_[depth];
    if (!at.keyGuesses) {
        at.keyGuesses = std::make_unique<Guess[]>(kPlaces);
        at.textGuesses = std::make_unique<Guess[]>(kPlaces);
    }
    Frame& f = frames_.emplace_back();
    mostFrames_ = std::max(mostFrames_, frames_.size());
    f.isMap = isMap;
    f.firstId = keyIds_.size();
    f.keyGuesses = at.keyGuesses.get();
    f.textGuesses = at.textGuesses.get();
    // Room for as many as the last one here held (a row as long as the row before it), within
    // reason: a long list followed by short ones.
    constexpr size_t kMostReserved = 256;
    if (isMap)
        f.entries.reserve(std::min(at.mapSize, kMostReserved));
    else
        f.items.reserve(std::min(at.listSize, kMostReserved));
}

// A key met again keeps its first place and takes the last value.
void JsonReader::addEntry(Frame& top, Json&& value)
{
    const void* id = top.keyId;
    const quint64 bit = id ? quint64(1) << ((quintptr(id) * 0x9E3779B97F4A7C15ull) >> 58) : 0;
    if (!id || top.unsharedKeys || (top.idBits & bit)) {
        for (size_t i = 0; i < top.entries.size(); ++i) {
            const void* other = keyIds_[top.firstId + i];
            const bool same = other && id ? other == id : top.entries[i].first == top.key;
            if (same) {
                top.entries[i].second = std::move(value);
                return;
            }
        }
    }
    top.idBits |= bit;
    top.unsharedKeys = top.unsharedKeys || !id;
    top.entries.emplace_back(std::move(top.key), std::move(value));
    keyIds_.push_back(id);
}

// The finished container at its own size: grown item by item, a row kept room for as many again.
Json JsonReader::closeMap()
{
    Frame& f = frames_.back();
    depths_[frames_.size() - 1].mapSize = f.entries.size();
    if (f.entries.capacity() != f.entries.size())
        f.entries.shrink_to_fit();
    JsonMap map;
    map.d_->entries = std::move(f.entries);
    keyIds_.resize(f.firstId);
    frames_.pop_back();
    return Json(std::move(map));
}

Json JsonReader::closeList()
{
    Frame& f = frames_.back();
    depths_[frames_.size() - 1].listSize = f.items.size();
    if (f.items.capacity() != f.items.size())
        f.items.shrink_to_fit();
    JsonList list;
    list.d_->items = std::move(f.items);
    frames_.pop_back();
    return Json(std::move(list));
}

bool JsonReader::takeTail(Frame& top)
{
    const bool here = p_ == splitAt_;
    splitAt_ = nullptr;
    if (!here)
        return false; // the second half did not begin at a row of this list
    int notBegun = 0;
    if (tail_->state.compare_exchange_strong(notBegun, 3))
        return false; // the other thread is busy: read on alone
    {
        std::unique_lock wait(tail_->lock);
        tail_->done.wait(wait, [this] { return tail_->state.load() == 2; });
    }
    // Its frames stand where this list's frame stands.
    if (!tail_->ok || frames_.size() - 1 + tail_->mostFrames > size_t(Json::kMaxDepth))
        return false;
    top.items.reserve(top.items.size() + tail_->items.size());
    std::move(tail_->items.begin(), tail_->items.end(), std::back_inserter(top.items));
    tail_->items.clear();
    p_ = tail_->end;
    return true;
}

void JsonReader::readTail(QByteArrayView text, const unsigned char* from, Tail& tail)
{
    int notBegun = 0;
    if (!tail.state.compare_exchange_strong(notBegun, 1))
        return;
    JsonReader reader(text);
    reader.p_ = from;
    reader.tailMode_ = true;
    reader.open(false);
    std::optional<Json> list = reader.read();
    if (list) {
        tail.items = std::move(list->listValue().d_->items);
        tail.end = reader.p_;
        tail.mostFrames = reader.mostFrames_;
        tail.ok = true;
    }
    {
        const std::lock_guard lock(tail.lock);
        tail.state.store(2);
    }
    tail.done.notify_all();
}

std::optional<Json> JsonReader::read()
{
    // A byte order mark may open the text.
    if (!tailMode_ && p_ != end_ && *p_ == 0xEF) {
        if (end_ - p_ < 3 || p_[1] != 0xBB || p_[2] != 0xBF)
            return std::nullopt;
        p_ += 3;
    }
    for (;;) {
        skipSpace();
        if (p_ == end_)
            return std::nullopt;
        Json value;
        const unsigned char c = *p_;
        if (c == '{' || c == '[') {
            if (frames_.size() >= size_t(Json::kMaxDepth))
                return std::nullopt;
            ++p_;
            const bool isMap = c == '{';
            open(isMap);
            skipSpace();
            if (p_ == end_ || *p_ != (isMap ? '}' : ']')) {
                if (isMap && !readKey())
                    return std::nullopt;
                continue;
            }
            ++p_;
            value = isMap ? closeMap() : closeList();
        } else if (!readScalar(value)) {
            return std::nullopt;
        }
        // Puts the whole value in its container, and closes the containers that end after it.
        for (;;) {
            if (frames_.empty()) {
                if (tailMode_)
                    return value;
                skipSpace();
                if (p_ != end_)
                    return std::nullopt;
                return value;
            }
            Frame& top = frames_.back();
            if (top.isMap)
                addEntry(top, std::move(value));
            else
                top.items.push_back(std::move(value));
            skipSpace();
            if (p_ == end_)
                return std::nullopt;
            const unsigned char next = *p_++;
            if (next == ',') {
                if (top.isMap) {
                    if (!readKey())
                        return std::nullopt;
                } else if (splitAt_) {
                    skipSpace();
                    if (p_ >= splitAt_ && takeTail(top)) {
                        value = closeList();
                        continue;
                    }
                }
                break;
            }
            if (next != (top.isMap ? '}' : ']'))
                return std::nullopt;
            value = top.isMap ? closeMap() : closeList();
        }
    }
}

namespace {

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
    if (std::optional<Json> read = JsonReader(utf8).read())
        return read;
    // A null byte ends the text, as it always did: whatever follows it is not read. A text read
    // whole holds none, so only a refused one is looked at again.
    const qsizetype end = utf8.indexOf('\0');
    if (end < 0)
        return std::nullopt;
    return JsonReader(utf8.first(end)).read();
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

std::optional<Json> JsonHalves::parse(QByteArrayView utf8, const Alongside& alongside)
{
    if (utf8.size() < kFromBytes || !alongside)
        return Json::parse(utf8);
    // The second half begins at a row: a map after a comma, which is most likely one of the long
    // list's rows; the first reader takes it only if it meets it between two rows of a list.
    const qsizetype at = utf8.indexOf(QByteArrayView(",{"), utf8.size() / 2);
    if (at < 0)
        return Json::parse(utf8);
    const auto* from = reinterpret_cast<const unsigned char*>(utf8.data()) + at + 1;
    auto tail = std::make_shared<JsonReader::Tail>();
    std::function<void()> work = [utf8, from, tail] { JsonReader::readTail(utf8, from, *tail); };
    alongside(std::move(work));
    std::optional<Json> read;
    {
        JsonReader reader(utf8);
        reader.expectTail(from, tail);
        read = reader.read();
    }
    // The other thread reads the text no more once this returns: not begun, it never will.
    int notBegun = 0;
    if (!tail->state.compare_exchange_strong(notBegun, 3)) {
        std::unique_lock wait(tail->lock);
        tail->done.wait(wait, [&tail] { return tail->state.load() >= 2; });
    }
    if (read)
        return read;
    return Json::parse(utf8); // a refusal is the whole reader's to give, null bytes and all
}
