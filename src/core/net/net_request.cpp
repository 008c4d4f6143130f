/*
 * Keeps what a request carries in short lists of pairs, in the order each key was first set. The
 * setters replace a matching entry in place or append a new one, and the getters scan the list, so
 * a key stands in its list at most once.
 */
#include "core/net/net_request.h"

namespace {

template <typename Key, typename Value> void put(QList<std::pair<Key, Value>>& list, const Key& key, const Value& value)
{
    for (auto& entry : list) {
        if (entry.first == key) {
            entry.second = value;
            return;
        }
    }
    list.append({key, value});
}

} // namespace

void NetRequest::setHeader(KnownHeaders header, const QVariant& value)
{
    put(knownHeaders_, int(header), value);
}

// Names match without regard to case, and a replaced entry keeps its first spelling: "accept" set
// after "Accept" changes only the value.
void NetRequest::setRawHeader(const QByteArray& name, const QByteArray& value)
{
    for (auto& entry : rawHeaders_) {
        if (entry.first.compare(name, Qt::CaseInsensitive) == 0) {
            entry.second = value;
            return;
        }
    }
    rawHeaders_.append({name, value});
}

QByteArray NetRequest::rawHeader(const QByteArray& name) const
{
    for (const auto& [key, value] : rawHeaders_) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    // An absent header reads the same as one set to an empty value.
    return QByteArray();
}

void NetRequest::setAttribute(Attribute attribute, const QVariant& value)
{
    put(attributes_, int(attribute), value);
}

QVariant NetRequest::attribute(Attribute attribute, const QVariant& fallback) const
{
    for (const auto& [key, value] : attributes_) {
        if (key == int(attribute))
            return value;
    }
    return fallback;
}
