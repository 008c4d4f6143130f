#pragma once

#include "shared/models/goods_models.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

class PrintConfig;

// The label stock the printer is loaded with.
struct LabelProfile
{
    int widthMm = 40;
    int heightMm = 30;
    int gapMm = 3;
    int density = 8;

    static LabelProfile fromConfig(const PrintConfig& config);
    // "40 mm, 30 mm"
    QString sizeArg() const;
    // "3 mm,0"
    QString gapArg() const;
    QString toString() const;

    friend bool operator==(const LabelProfile&, const LabelProfile&) = default;
};

size_t qHash(const LabelProfile& profile, size_t seed = 0);

// Element positions of a goods label, in printer dots (8 per millimetre).
struct LabelLayout
{
    int x = 0;
    int textMaxDots = 0;
    int barcodeMaxDots = 0;
    int nameY = 0;
    int priceY = 0;
    std::optional<int> specsY;
    int codeY = 0;
    int barcodeHeight = 0;

    static LabelLayout of(const LabelProfile& profile);
};

// Labels per goods item: the stock or the given copies, within 0..999.
int labelCopiesFor(const GoodsModel& goods, int copies, bool byStock);
int totalLabelCopies(const QList<GoodsModel>& goods, bool byStock, int copies = 1);

// One TSPL job for one item.
QByteArray buildGoodsLabel(const GoodsModel& goods, const QString& language, const LabelProfile& profile,
                           int copies = 1);
// The jobs of every item that gets at least one label, concatenated; empty when none does.
QByteArray buildGoodsLabels(const QList<GoodsModel>& goods, int copies, const QString& language,
                            const LabelProfile& profile, bool byStock);

// Width estimates in dots of the printer's 24-dot font and of Code 128 symbols.
int textDots(const QString& text);
QString fitText(const QString& text, int maxDots);
QString fitPriceLine(const QString& label, const QString& price, const QString& unit, int maxDots);
int barcode128Dots(const QString& text, int moduleWidth);
