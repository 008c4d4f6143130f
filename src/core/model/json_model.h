#pragma once

#include "core/model/j.h"

#include <QString>

using namespace Qt::StringLiterals;

// Base of every server model. It wraps one decoded JSON object, shared and never copied, so a
// model over an item of a parent's list writes into the parent; getters convert on every read.
class JsonModel
{
public:
    JsonModel() = default;
    explicit JsonModel(JsonMap values) : values_(std::move(values)) {}
    // A value that is not an object (null included) gives a fresh empty map.
    explicit JsonModel(const Json& value) : values_(value.isMap() ? value.mapValue() : JsonMap()) {}
    virtual ~JsonModel() = default;

    // The wrapped map itself: writes through it are seen by every holder.
    JsonMap values() const { return values_; }
    JsonMap toJson() const { return values_; }

    Json raw(const QString& key) const { return values_.value(key); }
    // Whether the server sent the key with a value; a null counts as not sent.
    bool has(const QString& key) const { return !values_.value(key).isNull(); }
    QString str(const QString& key) const { return J::str(values_.value(key)); }
    double dbl(const QString& key) const { return J::dbl(values_.value(key)); }
    qint64 integer(const QString& key) const { return J::integer(values_.value(key)); }
    bool boolean(const QString& key) const { return J::boolean(values_.value(key)); }
    QList<JsonMap> mapListOf(const QString& key) const { return J::mapList(values_.value(key)); }
    template <typename M> QList<M> listOf(const QString& key) const { return J::list<M>(values_.value(key)); }
    Json set(const QString& key, Json value)
    {
        values_.insert(key, value);
        return value;
    }

    // The maps of the given models as one JSON list, so a stored list stays plain JSON.
    template <typename M> static Json modelMaps(const QList<M>& models)
    {
        JsonList list;
        for (const auto& m : models)
            list.append(Json(m.values()));
        return Json(list);
    }

    virtual QString className() const { return QStringLiteral("JsonModel"); }
    QString toString() const { return className() + u'(' + Json(values_).encodeText() + u')'; }

private:
    JsonMap values_;
};

// Rows of lists whose record kind has no model of its own.
class DynamicModel : public JsonModel
{
public:
    using JsonModel::JsonModel;
    QString className() const override { return QStringLiteral("DynamicModel"); }
};
