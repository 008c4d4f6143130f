/*
 * Builds a receipt as one growing ESC/POS byte buffer, which build() hands out as it stands. Text
 * lines, column rows and images send their own alignment first, so they can follow one another in
 * whatever order the receipt needs. Text is encoded before it is measured, and column limits count
 * encoded bytes. A column row fills the current line and a second buffer side by side, and the two
 * split functions decide which bytes go down to that second line. The paper profile supplies the
 * dot positions and limits.
 */
#include "core/print/esc_pos_builder.h"

#include "core/print/gbk_text_encoder.h"
#include "core/print/print_text.h"

namespace {

bool isWordByte(quint8 b)
{
    return (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z');
}

// Digits with their sign, point, grouping or percent: the values of the price columns.
bool isNumberText(const QByteArray& text)
{
    if (text.isEmpty())
        return false;
    bool digit = false;
    for (const char c : text) {
        if (c >= '0' && c <= '9')
            digit = true;
        else if (c != '.' && c != ',' && c != '-' && c != '+' && c != '%')
            return false;
    }
    // A lone "-" has no digit, so it counts as text and may be split.
    return digit;
}

// Puts a space between the dashes: 16 of them take 31 bytes, or 372 of 384 dots at 12 dots a byte,
// and 24 take 47 bytes, or 564 of 576.
QString dashes(int count)
{
    QStringList parts;
    for (int i = 0; i < count; ++i)
        parts << QStringLiteral("-");
    return parts.join(u' ');
}

// Column limits are measured on this result, so cleaning and encoding have to come before any
// split.
QByteArray encodeClean(const QString& text)
{
    return GbkTextEncoder::encode(PrintText::withoutControls(text));
}

} // namespace

const PaperProfile& PaperProfile::mm58()
{
    // Limits and positions belong together: a name of 10 bytes at 12 dots ends at dot 120, before
    // the first column at 130. The last of the four columns starts at 310 and its 6 bytes end at
    // 382, inside the 384 dots.
    static const PaperProfile p{58,
                                384,
                                dashes(16),
                                10,
                                {{130, 6, 140}, {200, 6, 210}, {270, 6, 280}},
                                {{130, 4, 130}, {190, 4, 190}, {250, 4, 250}, {310, 6, 310}}};
    return p;
}

const PaperProfile& PaperProfile::mm80()
{
    static const PaperProfile p{80,
                                576,
                                dashes(24),
                                16,
                                {{204, 8, 214}, {312, 8, 322}, {420, 12, 430}},
                                {{204, 7, 204}, {300, 7, 300}, {396, 7, 396}, {492, 7, 492}}};
    return p;
}

const PaperProfile& PaperProfile::forPaper(int paperMm)
{
    return paperMm == 80 ? mm80() : mm58();
}

// Keeps a pointer to the profile, not a copy, so the profile has to outlive the builder; the
// static ones above do.
EscPosBuilder::EscPosBuilder(const PaperProfile& profile) : profile_(&profile)
{
    // Room for a long receipt with its QR image, so the buffer does not grow while writing.
    bytes_.reserve(16384);
    bytes_.append("\x1B\x40", 2); // ESC @: initialise
    bytes_.append("\x1B\x32", 2); // ESC 2: default line spacing
    // The length is passed because the command ends in a zero byte, which an append of a plain C
    // string would drop.
    bytes_.append("\x1B\x4D\x00", 3); // ESC M 0: font A
}

void EscPosBuilder::cut()
{
    bytes_.append("\x1d\x56\x42\x00", 4);
}

void EscPosBuilder::newLine()
{
    bytes_.append('\n');
}

void EscPosBuilder::align(PosAlign a)
{
    bytes_.append("\x1B\x61", 2);
    bytes_.append(char(a));
}

void EscPosBuilder::size(PosFontSize s)
{
    bytes_.append("\x1D\x21", 2);
    bytes_.append(char(s));
}

void EscPosBuilder::text(const QString& text, PosAlign a, PosFontSize s)
{
    align(a);
    size(s);
    bytes_.append(encodeClean(text));
    newLine();
    // Double-height text needs a second feed to clear the line under it.
    if (s != PosFontSize::normal)
        newLine();
}

void EscPosBuilder::titleValue(const QString& label, const QString& value)
{
    text(label + u' ' + value);
}

void EscPosBuilder::separator()
{
    text(profile_->separatorLine, PosAlign::center);
}

void EscPosBuilder::footer(const QString& t)
{
    separator();
    text(t, PosAlign::center);
}

void EscPosBuilder::position(QByteArray& out, int x) const
{
    out.append("\x1B\x24", 2);
    // Low byte first: dot 310 goes out as 54 and 1.
    out.append(char(x % 256));
    out.append(char(x / 256));
}

void EscPosBuilder::columns(const std::optional<QString>& name, const QList<std::optional<QString>>& values,
                            const QList<ColumnSpec>& specs)
{
    align(PosAlign::left);
    size(PosFontSize::normal);
    // Gathers the second line while the first is still being written; it can go out only after the
    // first line's feed.
    QByteArray continuation;
    if (name) {
        auto [head, tail] = splitNameBytes(encodeClean(*name), profile_->nameColumnBytes);
        bytes_.append(head);
        if (tail)
            continuation.append(*tail);
    }
    for (qsizetype i = 0; i < values.size() && i < specs.size(); ++i) {
        // A missing value still uses up its index, so later values stay in their own columns.
        if (!values[i])
            continue;
        const ColumnSpec& spec = specs[i];
        const QByteArray value = encodeClean(*values[i]);
        // With a limit of 6, "1234.56" moves down whole, while a longer text is split and leaves
        // its head on this line.
        if (value.size() > spec.maxBytes && isNumberText(value)) {
            // "46.9" over "5" reads as two numbers: a number too wide moves whole to the next line.
            position(continuation, spec.wrapX);
            continuation.append(value);
            continue;
        }
        position(bytes_, spec.x);
        auto [head, tail] = splitColumnBytes(value, spec.maxBytes);
        bytes_.append(head);
        if (tail) {
            position(continuation, spec.wrapX);
            continuation.append(*tail);
        }
    }
    newLine();
    if (!continuation.isEmpty()) {
        bytes_.append(continuation);
        newLine();
    }
}

void EscPosBuilder::columns4(const std::optional<QString>& name, const QList<std::optional<QString>>& values)
{
    columns(name, values, profile_->threeColumns);
}

void EscPosBuilder::columns5(const std::optional<QString>& name, const QList<std::optional<QString>>& values)
{
    columns(name, values, profile_->fourColumns);
}

std::pair<QByteArray, std::optional<QByteArray>> EscPosBuilder::splitColumnBytes(const QByteArray& bytes, int limit)
{
    // This return also keeps the loop below in bounds: past it, pos stays under limit and limit
    // under the size.
    if (bytes.size() <= limit)
        return {bytes, std::nullopt};
    int pos = 0;
    // A byte from 0x81 up opens a two-byte character. With limit 4, one ASCII byte and two GBK
    // characters give positions 1, 3 and 5; 5 is past the limit, so the cut falls at 3.
    while (pos < limit)
        pos += quint8(bytes[pos]) >= 0x81 ? 2 : 1;
    const int cut = pos > limit ? limit - 1 : limit;
    return {bytes.left(cut), bytes.mid(cut)};
}

std::pair<QByteArray, std::optional<QByteArray>> EscPosBuilder::splitNameBytes(const QByteArray& bytes, int limit)
{
    auto split = splitColumnBytes(bytes, limit);
    if (!split.second)
        return split;
    const qsizetype cut = split.first.size();
    // Walk by characters: a GBK trail byte may look like an ASCII letter.
    qsizetype pos = 0;
    qsizetype wordStart = -1;
    while (pos < cut) {
        const quint8 b = quint8(bytes[pos]);
        if (b >= 0x81) {
            wordStart = -1;
            pos += 2;
            continue;
        }
        if (!isWordByte(b))
            wordStart = -1;
        else if (wordStart < 0)
            wordStart = pos;
        ++pos;
    }
    // A word at index 0 stays cut, as moving it would leave an empty head. "Juice 330ml" at limit
    // 10 is first cut before the "l"; the word starts at 6, so the head becomes "Juice " and the
    // tail "330ml".
    if (wordStart <= 0 || !isWordByte(quint8(bytes[cut])))
        return split;
    return {bytes.left(wordStart), bytes.mid(wordStart)};
}

void EscPosBuilder::qrImage(const std::optional<QString>& t)
{
    const QByteArray bands = qrBands(t);
    if (bands.isEmpty())
        return;
    align(PosAlign::center);
    bytes_.append(bands);
    newLine();
    // The bands leave the line spacing at 0, so the default has to be restored for the text that
    // follows.
    bytes_.append("\x1B\x32", 2);
}

void EscPosBuilder::image(const MonoBitmap& bitmap)
{
    align(PosAlign::center);
    bytes_.append(escStarBands(bitmap.width <= MonoBitmap::kMaxWidth ? bitmap : bitmap.scaledToMaxWidth()));
    newLine();
    bytes_.append("\x1B\x32", 2);
}
