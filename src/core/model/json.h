#pragma once

#include "core/utils/decimal.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <initializer_list>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

class Json;

// A JSON object with insertion order and reference semantics: copies of a JsonMap share one
// map, so a model over an item of a parent's list writes into the parent's answer.
class JsonMap
{
public:
    using Entry = std::pair<QString, Json>;

    JsonMap();
    JsonMap(std::initializer_list<Entry> entries);

    qsizetype size() const;
    bool isEmpty() const { return size() == 0; }
    bool contains(const QString& key) const { return find(key) != nullptr; }
    // The value under the key, null when absent.
    Json value(const QString& key) const;
    const Json* find(const QString& key) const;
    Json* find(const QString& key);
    // Adds at the end, or replaces in place keeping the key's position.
    void insert(const QString& key, Json value);
    // Inserts null when absent. The reference is valid until the next insert or remove.
    Json& operator[](const QString& key);
    bool remove(const QString& key);
    void clear();
    QStringList keys() const;

    std::vector<Entry>::const_iterator begin() const;
    std::vector<Entry>::const_iterator end() const;
    std::vector<Entry>::iterator begin();
    std::vector<Entry>::iterator end();

    bool isSameObject(const JsonMap& other) const { return d_ == other.d_; }
    // A handle on the map's identity that does not keep the map alive (for side tables).
    std::weak_ptr<const void> weakIdentity() const { return d_; }
    // A new map with the same entries; nested maps and lists stay shared.
    JsonMap shallowCopy() const;
    // A new map sharing nothing with this one.
    JsonMap deepCopy() const;

private:
    friend class JsonReader;
    struct Data;
    std::shared_ptr<Data> d_;
};

// A JSON array with reference semantics, like JsonMap.
class JsonList
{
public:
    JsonList();
    JsonList(std::initializer_list<Json> items);

    qsizetype size() const;
    bool isEmpty() const { return size() == 0; }
    const Json& at(qsizetype i) const;
    Json& operator[](qsizetype i);
    void append(Json value);
    void insert(qsizetype i, Json value);
    void removeAt(qsizetype i);
    void clear();

    std::vector<Json>::const_iterator begin() const;
    std::vector<Json>::const_iterator end() const;
    std::vector<Json>::iterator begin();
    std::vector<Json>::iterator end();

    bool isSameObject(const JsonList& other) const { return d_ == other.d_; }
    JsonList shallowCopy() const;
    JsonList deepCopy() const;

private:
    friend class JsonReader;
    struct Data;
    std::shared_ptr<Data> d_;
};

// How Json::encode lays out its text.
struct JsonFormat
{
    // Spaces per level, each item on its own line and " : " after a key; 0 writes one line
    // without white space.
    int indent = 0;
    // Whole reals below 1e15 are written as integers ("12", not "12.0").
    bool wholeRealsAsIntegers = false;
};

// One decoded JSON value. Integers and reals stay apart, as the server sent them; an exact
// decimal may stand where a request parameter or payload needs one.
class Json
{
public:
    enum class Type { Null, Bool, Int, Real, String, Decimal, List, Map };

    Json() = default;
    Json(std::nullptr_t) {}
    Json(bool v) : v_(v) {}
    template <typename T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>, int> = 0>
    Json(T v) : v_(qint64(v))
    {}
    Json(double v) : v_(v) {}
    Json(float v) : v_(double(v)) {}
    Json(const QString& v) : v_(v) {}
    Json(QString&& v) : v_(std::move(v)) {}
    Json(const char* utf8) : v_(QString::fromUtf8(utf8)) {}
    Json(QLatin1String v) : v_(QString(v)) {}
    Json(const Decimal& v) : v_(std::make_shared<const Decimal>(v)) {}
    Json(JsonList v) : v_(std::move(v)) {}
    Json(JsonMap v) : v_(std::move(v)) {}
    template <typename T> Json(const std::optional<T>& v)
    {
        if (v)
            *this = Json(*v);
    }

    Type type() const { return Type(v_.index()); }
    bool isNull() const { return type() == Type::Null; }
    bool isBool() const { return type() == Type::Bool; }
    bool isInt() const { return type() == Type::Int; }
    bool isReal() const { return type() == Type::Real; }
    bool isNumber() const { return isInt() || isReal(); }
    bool isString() const { return type() == Type::String; }
    bool isDecimal() const { return type() == Type::Decimal; }
    bool isList() const { return type() == Type::List; }
    bool isMap() const { return type() == Type::Map; }

    // Raw access: the value when it is of that kind, else the kind's empty value.
    bool boolValue() const;
    qint64 intValue() const;
    double realValue() const; // an Int is widened
    QString stringValue() const;
    Decimal decimalValue() const;
    JsonList listValue() const; // shares the list; a new empty list when not a list
    JsonMap mapValue() const; // shares the map; a new empty map when not a map

    // Decodes JSON text; nullopt when the text is not one valid JSON value or nests deeper than
    // kMaxDepth. Ill-formed UTF-8 and escaped lone surrogates inside a text read as U+FFFD; a
    // number beyond the range of a double is kept as a text of its digits.
    static std::optional<Json> parse(QByteArrayView utf8);
    // Lists and maps inside one another; no answer comes near it, and the depth of a decoded
    // tree bounds the stack that walking it takes.
    static constexpr int kMaxDepth = 512;
    static std::optional<Json> parse(const QString& text) { return parse(QByteArrayView(text.toUtf8())); }

    // Compact JSON text (no white space). Reals keep one fraction digit ("12.0"), non-finite
    // reals are written as null, decimals by their plain digits.
    QByteArray encode() const { return encode(JsonFormat()); }
    QByteArray encode(const JsonFormat& format) const;
    QString encodeText() const { return QString::fromUtf8(encode()); }

    // Deep structural equality (1 and 1.0 differ, as their kinds do).
    friend bool operator==(const Json& a, const Json& b);

    Json deepCopy() const;

private:
    // A decimal is held by a pointer: in place it made every value 64 bytes, twice the size of a
    // text, and the rows of a long answer are all values.
    std::variant<std::monostate, bool, qint64, double, QString, std::shared_ptr<const Decimal>, JsonList, JsonMap> v_;
};

// Writes a JSON string literal, with the escapes of a standard JSON encoder.
void appendJsonString(QByteArray& out, const QString& text);
