/*
 * Turns goods items into TSPL label jobs. buildGoodsLabels settles the copies for an item, leaves
 * out items with none, and appends the job that buildGoodsLabel makes for the others. That
 * function takes its positions from LabelLayout, trims name and specs to the text width, and picks
 * the barcode size from an estimate of its width. Widths are compared in printer dots, so the
 * estimates have to match the font and barcode the printer draws.
 */
#include "core/print/goods_label.h"

#include "core/model/j.h"
#include "core/print/legacy_format.h"
#include "core/print/print_config.h"
#include "core/print/receipt_strings.h"
#include "core/print/tspl_builder.h"
#include "core/utils/fmt.h"

#include <QHashFunctions>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr int kDotsPerMm = 8;
constexpr int kMaxCopies = 999;

QList<uint> codePoints(const QString& text)
{
    // Whole code points, so a surrogate pair counts as one character and fitText cannot cut it in
    // half.
    return text.toUcs4();
}

int dotsOf(uint c)
{
    return c < 128 ? 12 : 24;
}

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

} // namespace

LabelProfile LabelProfile::fromConfig(const PrintConfig& config)
{
    return LabelProfile{config.labelWidthMm(), config.labelHeightMm(), config.labelGapMm(), config.labelDensity()};
}

QString LabelProfile::sizeArg() const
{
    return QString::number(widthMm) + u" mm, "_s + QString::number(heightMm) + u" mm"_s;
}

QString LabelProfile::gapArg() const
{
    return QString::number(gapMm) + u" mm,0"_s;
}

QString LabelProfile::toString() const
{
    return u"LabelProfile("_s + sizeArg() + u", gap "_s + QString::number(gapMm) + u", density "_s
        + QString::number(density) + u')';
}

size_t qHash(const LabelProfile& p, size_t seed)
{
    // Hashes the same four fields that the defaulted == compares; a field added to the profile
    // belongs here too, or the hash stops telling such profiles apart.
    return qHashMulti(seed, p.widthMm, p.heightMm, p.gapMm, p.density);
}

LabelLayout LabelLayout::of(const LabelProfile& profile)
{
    const int widthDots = profile.widthMm * kDotsPerMm;
    const int heightDots = profile.heightMm * kDotsPerMm;
    LabelLayout l;
    l.x = profile.widthMm < 40 ? 24 : 48;
    // A 40 mm label is 320 dots wide: x is 48, text gets 320 - 48 - 16 = 256 dots and the barcode
    // 272.
    l.textMaxDots = widthDots - l.x - 16;
    l.barcodeMaxDots = widthDots - l.x;
    // Low labels have no room for the specs line, so specsY stays unset and buildGoodsLabel leaves
    // that line out.
    if (profile.heightMm < 30) {
        l.nameY = 6;
        l.priceY = 36;
        l.codeY = 68;
        // At 20 mm, or 160 dots, the bars are 60 high and end at 68 + 60 = 128, which leaves 32
        // dots below them.
        l.barcodeHeight = std::clamp(heightDots - 100, 40, 70);
    } else if (profile.heightMm < 38) {
        l.nameY = 10;
        l.priceY = 50;
        l.specsY = 90;
        l.codeY = 130;
        l.barcodeHeight = 70;
    } else {
        l.nameY = 12;
        l.priceY = 60;
        l.specsY = 108;
        l.codeY = 160;
        // At 40 mm, or 320 dots, the bars are 120 high and end at 280; from 43 mm up the height
        // stays at 140.
        l.barcodeHeight = std::clamp(heightDots - 200, 60, 140);
    }
    return l;
}

int labelCopiesFor(const GoodsModel& goods, int copies, bool byStock)
{
    qint64 n = copies;
    if (byStock) {
        // A stock of 2.9 gives 2 labels, 5000 gives 999, and a negative or non-finite stock gives
        // none.
        const double stock = goods.dbl(u"STOCKQTY"_s);
        // Clamp before converting: a huge stock must not overflow the integer.
        n = std::isfinite(stock) ? qint64(std::trunc(std::clamp(stock, -1.0, double(kMaxCopies)))) : 0;
    }
    return int(std::clamp<qint64>(n, 0, kMaxCopies));
}

int totalLabelCopies(const QList<GoodsModel>& goods, bool byStock, int copies)
{
    int total = 0;
    for (const auto& g : goods)
        total += labelCopiesFor(g, copies, byStock);
    return total;
}

int textDots(const QString& text)
{
    int dots = 0;
    for (uint c : codePoints(text))
        dots += dotsOf(c);
    return dots;
}

QString fitText(const QString& text, int maxDots)
{
    if (textDots(text) <= maxDots)
        return text;
    QList<uint> points = codePoints(text);
    int dots = textDots(text);
    // The 24 dots are kept for the two dots of "..". Eleven wide characters take 264 of 256 dots;
    // two are removed, since 240 + 24 is still too wide and 216 + 24 fits.
    while (!points.isEmpty() && dots + 24 > maxDots) {
        dots -= dotsOf(points.last());
        points.removeLast();
    }
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(points.constData()), points.size()) + u".."_s;
}

QString fitPriceLine(const QString& label, const QString& price, const QString& unit, int maxDots)
{
    const QString full = label + price + unit;
    if (textDots(full) <= maxDots)
        return full;
    const QString withoutUnit = label + price;
    if (textDots(withoutUnit) <= maxDots)
        return withoutUnit;
    // The price itself is not shortened even when it is too wide, because a cut price would read
    // as a different amount.
    return price;
}

int barcode128Dots(const QString& text, int moduleWidth)
{
    if (text.isEmpty())
        return 0;
    const qsizetype n = text.size();
    int symbols = 0;
    // Digits are packed two to a symbol. An odd count needs one symbol for the last digit and one
    // to switch code set, so 13 digits take 6 + 2 = 8 symbols.
    if (std::all_of(text.begin(), text.end(), isAsciiDigit)) {
        if (n % 2 == 0)
            symbols = int(n / 2);
        else
            symbols = n == 1 ? 1 : int((n + 3) / 2);
    } else {
        qsizetype i = 0;
        while (i < n) {
            qsizetype run = 0;
            while (i + run < n && isAsciiDigit(text.at(i + run)))
                ++run;
            // Inside mixed text, a run of four or more digits is counted as pairs plus two
            // switches: "AB1234" gives 2 + 2 + 2 = 6 symbols. Shorter runs count one symbol per
            // digit.
            if (run >= 4) {
                symbols += int(run / 2 + (run % 2 == 1 ? 1 : 0) + 2);
                i += run;
            } else {
                symbols += 1;
                i += 1;
            }
        }
    }
    // A symbol is 11 modules wide; the 35 are the start symbol (11), the check symbol (11) and the
    // stop pattern (13). Thirteen digits give 8 * 11 + 35 = 123 dots, or 246 with modules of two
    // dots.
    return moduleWidth * (symbols * 11 + 35);
}

QByteArray buildGoodsLabel(const GoodsModel& goods, const QString& language, const LabelProfile& profile, int copies)
{
    const ReceiptStrings& strings = ReceiptStrings::forLanguage(language);
    const LabelLayout layout = LabelLayout::of(profile);
    TsplBuilder b;
    b.setup(profile.density, profile.gapArg(), profile.sizeArg());

    b.text(layout.x, layout.nameY, fitText(LegacyFormat::s(goods.raw(u"NAME"_s)), layout.textMaxDots));

    const QString price = Fmt::money(goods.raw(u"PRICE"_s));
    const Json unitName = goods.raw(u"UNITNAME"_s);
    // The slash belongs to the unit, so an item without one prints the bare price.
    const QString unit = unitName.isNull() ? QString() : u'/' + LegacyFormat::s(unitName);
    b.text(layout.x, layout.priceY, fitPriceLine(strings.labelPrice, price, unit, layout.textMaxDots));

    if (layout.specsY) {
        const Json specs = goods.raw(u"SPECS"_s);
        const QString specText = specs.isNull() ? u"-"_s : LegacyFormat::s(specs);
        b.text(layout.x, *layout.specsY, fitText(strings.labelSpec + specText, layout.textMaxDots));
    }

    const QString code = LegacyFormat::s(goods.raw(u"CODE"_s));
    // The code falls back to plain text when even one-dot bars are too wide. With 272 dots, up to
    // 9 symbols get two-dot bars, up to 21 get one-dot bars, and longer codes are printed as text.
    if (barcode128Dots(code, 1) > layout.barcodeMaxDots) {
        b.text(layout.x, layout.codeY, code);
    } else {
        const int module = barcode128Dots(code, 2) > layout.barcodeMaxDots ? 1 : 2;
        b.barcode128(layout.x, layout.codeY, code, layout.barcodeHeight, module, module);
    }
    b.printCopies(copies);
    return b.build();
}

QByteArray buildGoodsLabels(const QList<GoodsModel>& goods, int copies, const QString& language,
                            const LabelProfile& profile, bool byStock)
{
    QByteArray out;
    for (const auto& g : goods) {
        const int n = labelCopiesFor(g, copies, byStock);
        if (n > 0)
            out.append(buildGoodsLabel(g, language, profile, n));
    }
    return out;
}
