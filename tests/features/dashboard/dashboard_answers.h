#pragma once

// Dashboard answers for the reader tests: a fixture answer, and changes to it by field path
// ("Result.Trend[1].Date"), each on a copy that shares nothing with the file's answer.

#include "core/model/json.h"

#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

namespace dashboard_answers {

inline JsonMap fixture(const QString& name)
{
    QFile f(QStringLiteral(TESSARO_FIXTURES_DIR "/dashboard/") + name);
    if (!f.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "no fixture " << name.toStdString();
        return {};
    }
    const std::optional<Json> v = Json::parse(QByteArrayView(f.readAll()));
    return v ? v->mapValue().deepCopy() : JsonMap();
}

// The value at a path; a step is a key or "[i]". Maps and lists share their data, so the
// pointer stays valid while `root` lives and nothing is inserted beside it.
inline Json* at(JsonMap& root, const QString& path, bool create = false)
{
    static const QRegularExpression step(QStringLiteral("([^.\\[\\]]+)|\\[(\\d+)\\]"));
    Json* cur = nullptr; // none: the root map itself
    auto it = step.globalMatch(path);
    while (it.hasNext()) {
        const auto m = it.next();
        if (!m.captured(1).isEmpty()) {
            if (cur && !cur->isMap())
                return nullptr;
            JsonMap inner = cur ? cur->mapValue() : root;
            cur = create ? &inner[m.captured(1)] : inner.find(m.captured(1));
        } else {
            if (!cur || !cur->isList())
                return nullptr;
            JsonList inner = cur->listValue();
            const qsizetype i = m.captured(2).toLongLong();
            if (i >= inner.size())
                return nullptr;
            cur = &inner[i];
        }
        if (!cur)
            return nullptr;
    }
    return cur;
}

// A copy of `answer` with the value at `path` replaced (or added).
inline JsonMap with(const JsonMap& answer, const QString& path, const Json& value)
{
    JsonMap copy = answer.deepCopy();
    Json* slot = at(copy, path, true);
    EXPECT_NE(slot, nullptr) << path.toStdString();
    if (slot)
        *slot = value;
    return copy;
}

// A copy of `answer` without the key at the end of `path`.
inline JsonMap without(const JsonMap& answer, const QString& path)
{
    JsonMap copy = answer.deepCopy();
    const qsizetype dot = path.lastIndexOf(u'.');
    const QString parent = path.left(dot), key = path.mid(dot + 1);
    Json* holder = at(copy, parent);
    EXPECT_TRUE(holder && holder->isMap()) << path.toStdString();
    if (holder && holder->isMap())
        holder->mapValue().remove(key);
    return copy;
}

} // namespace dashboard_answers
