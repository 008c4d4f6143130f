// The reader Json::parse replaced: a repair pass over the bytes, nlohmann's parser and a tree built
// from its events.
#include "nlohmann_reader.h"

#include <charconv>
#include <nlohmann/json.hpp>
#include <string>
#include <unordered_map>

namespace NlohmannReader {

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
            // It took "1e400e5" for a number once its first part was replaced; the new reader
            // refuses that text, as it is not JSON, and so does this copy.
            const bool numberGoesOn = i < n_ && (p_[i] == '.' || p_[i] == 'e' || p_[i] == 'E' || digitAt(i));
            if (!numberGoesOn && std::from_chars(begin, end, value).ec == std::errc::result_out_of_range) {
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

} // namespace

std::optional<Json> parse(QByteArrayView utf8)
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

} // namespace NlohmannReader
