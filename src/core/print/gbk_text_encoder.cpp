/*
 * Encodes text character by character: ASCII is copied as it is, and the rest is looked up in a
 * cache shared by the whole process and filled through encodeRune. A mutex held for the whole text
 * guards that cache. A character comes out as one ASCII byte or one two-byte GBK pair, which the
 * receipt column splitter relies on.
 */
#include "core/print/gbk_text_encoder.h"

#include <QHash>
#include <QMutex>
#include <QStringEncoder>

namespace {

struct RuneCache
{
    QMutex mutex;
    QHash<char32_t, QByteArray> bytes;
};

RuneCache& cache()
{
    static RuneCache c;
    return c;
}

} // namespace

QByteArray GbkTextEncoder::encodeRune(char32_t cp)
{
    const QByteArray unknown(1, '?');
    if (cp >= 0x10000)
        return unknown;
    QStringEncoder encoder("GBK", QStringConverter::Flag::Stateless);
    if (!encoder.isValid())
        return unknown;
    const char16_t unit = char16_t(cp);
    const QByteArray out = encoder.encode(QStringView(&unit, 1));
    // A longer sequence would break the rule that a byte from 0x81 up opens a pair.
    if (encoder.hasError() || out.size() != 2)
        return unknown;
    const auto lead = quint8(out[0]);
    const auto trail = quint8(out[1]);
    if (lead < 0x81 || lead > 0xFE || trail < 0x40 || trail > 0xFE)
        return unknown;
    // The encoder answers 0xA7 0xF6 for characters it only approximates.
    if (lead == 0xA7 && trail == 0xF6 && cp != 0xE7B3)
        return unknown;
    return out;
}

QByteArray GbkTextEncoder::encode(const QString& text)
{
    QByteArray out;
    out.reserve(text.size() * 2);
    auto& c = cache();
    QMutexLocker lock(&c.mutex);
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        char32_t cp = text.at(i).unicode();
        if (QChar::isHighSurrogate(cp) && i + 1 < n && QChar::isLowSurrogate(text.at(i + 1).unicode())) {
            // 0xD83D and 0xDE00 join to 0x1F600, so the pair gives one "?" instead of two.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text.at(i + 1).unicode() - 0xDC00);
            ++i;
        }
        if (cp <= 127) {
            out.append(char(cp));
            continue;
        }
        auto it = c.bytes.constFind(cp);
        // A "?" is cached as well, so an unknown character is tried once.
        if (it == c.bytes.constEnd())
            it = c.bytes.insert(cp, encodeRune(cp));
        out.append(*it);
    }
    return out;
}
