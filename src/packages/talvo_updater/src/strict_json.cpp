/*
 * Turns raw bytes into a JSON value or throws. parse first runs requireUtf8, then refuses a byte
 * order mark, then lets nlohmann's SAX parser drive StrictSax, which builds the tree through put
 * and stops the parse by returning false. The duplicateKey flag it leaves behind lets parse tell a
 * repeated key from other malformed text.
 */
#include "packages/talvo_updater/src/strict_json.h"

#include "packages/talvo_updater/src/update_errors.h"

#include <set>
#include <string>
#include <vector>

namespace talvo {

namespace {

using Json = nlohmann::ordered_json;

// Builds the value while refusing a key repeated inside one object.
class StrictSax
{
public:
    bool duplicateKey = false;
    Json root;

    bool null() { return put(Json(nullptr)); }
    bool boolean(bool v) { return put(Json(v)); }
    bool number_integer(Json::number_integer_t v) { return put(Json(v)); }
    bool number_unsigned(Json::number_unsigned_t v) { return put(Json(v)); }
    bool number_float(Json::number_float_t v, const std::string&) { return put(Json(v)); }
    bool string(std::string& v) { return put(Json(v)); }
    bool binary(Json::binary_t&) { return false; }
    bool start_object(std::size_t)
    {
        if (!put(Json::object()))
            return false;
        keys_.emplace_back();
        return true;
    }
    bool key(std::string& k)
    {
        if (!keys_.back().insert(k).second) {
            duplicateKey = true;
            return false;
        }
        pendingKey_ = k;
        return true;
    }
    bool end_object()
    {
        stack_.pop_back();
        keys_.pop_back();
        return true;
    }
    bool start_array(std::size_t)
    {
        if (!put(Json::array()))
            return false;
        // Arrays have no keys, but the empty set keeps keys_ level with stack_, so end_array can
        // reuse end_object.
        keys_.emplace_back();
        return true;
    }
    bool end_array() { return end_object(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

private:
    bool put(Json value)
    {
        const bool container = value.is_object() || value.is_array();
        Json* slot = nullptr;
        if (stack_.empty()) {
            root = std::move(value);
            slot = &root;
        } else if (stack_.back()->is_array()) {
            stack_.back()->push_back(std::move(value));
            slot = &stack_.back()->back();
        } else {
            slot = &(*stack_.back())[pendingKey_];
            *slot = std::move(value);
        }
        if (container)
            stack_.push_back(slot);
        return true;
    }

    // Open containers, innermost last. The pointers hold because only the innermost one grows; a
    // parent gains elements again only after its child is popped.
    std::vector<Json*> stack_;
    std::vector<std::set<std::string>> keys_;
    // put uses it as soon as the value starts, so keys of a nested object may overwrite it
    // afterwards.
    std::string pendingKey_;
};

} // namespace

void StrictJson::requireUtf8(const QByteArray& bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        const unsigned char c = p[i];
        int extra = 0;
        char32_t cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            cp = c & 0x07;
        } else {
            // Reached by stray continuation bytes, by C0 and C1, which could only start overlong
            // forms, and by F5 and above, which lie past U+10FFFF.
            throw UpdateDecodeException(QStringLiteral("更新数据不是有效的 UTF-8"));
        }
        for (int k = 1; k <= extra; ++k) {
            if (i + k >= n || (p[i + k] & 0xC0) != 0x80) {
                throw UpdateDecodeException(QStringLiteral("更新数据不是有效的 UTF-8"));
            }
            // E2 82 AC gives 2, then 0x82, then 0x20AC.
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        // E0 80 80 has well-formed bytes but decodes to 0, below 0x800, and is refused.
        const bool overlong = (extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000);
        const bool surrogate = cp >= 0xD800 && cp <= 0xDFFF;
        if (overlong || surrogate || cp > 0x10FFFF) {
            throw UpdateDecodeException(QStringLiteral("更新数据不是有效的 UTF-8"));
        }
        i += extra + 1;
    }
}

nlohmann::ordered_json StrictJson::parse(const QByteArray& bytes)
{
    requireUtf8(bytes);
    // A byte order mark decodes to U+FEFF, which is not JSON white space.
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        // nlohmann's parser would skip a leading mark by itself, so it has to be refused here.
        throw UpdateDecodeException(QStringLiteral("更新数据不是有效的 JSON"));
    }
    StrictSax sax;
    const std::string text = bytes.toStdString();
    const bool ok = Json::sax_parse(text, &sax, nlohmann::detail::input_format_t::json, true);
    // Checked before ok, which is false for a repeated key too.
    if (sax.duplicateKey)
        throw UpdateDecodeException(QStringLiteral("更新数据包含重复的 JSON 键"));
    if (!ok)
        throw UpdateDecodeException(QStringLiteral("更新数据不是有效的 JSON"));
    return std::move(sax.root);
}

bool StrictJson::isInteger(const nlohmann::ordered_json& value)
{
    // True for signed and unsigned values alike; digits beyond 64 bits are parsed as a real and
    // give false.
    return value.is_number_integer();
}

} // namespace talvo
