#pragma once

#include "core/print/mono_bitmap.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>
#include <utility>

// Alignment with the value sent in ESC a.
enum class PosAlign : quint8 { left = 0, center = 1 };
// Character size with the value sent in GS !; middle is double width and height.
enum class PosFontSize : quint8 { normal = 0x00, middle = 0x11 };

// One value column of a column row, in dots from the left margin.
struct ColumnSpec
{
    int x = 0;
    int maxBytes = 0;
    int wrapX = 0;
};

struct PaperProfile
{
    int paperMm = 58;
    int dots = 384;
    QString separatorLine;
    int nameColumnBytes = 10;
    QList<ColumnSpec> threeColumns;
    QList<ColumnSpec> fourColumns;

    static const PaperProfile& mm58();
    static const PaperProfile& mm80();
    // The 80 mm profile for 80, the 58 mm one for anything else.
    static const PaperProfile& forPaper(int paperMm);
};

// Receipt lines to ESC/POS bytes: GBK text, column rows by absolute dot position, and images
// as 24-dot bands.
class EscPosBuilder
{
public:
    explicit EscPosBuilder(const PaperProfile& profile);

    const PaperProfile& profile() const { return *profile_; }

    void newLine();
    // Feeds the paper to the cutter and cuts it, leaving a tab (GS V 66 0), so the printed part
    // is past the blade whatever the printer's head-to-cutter distance; printers without a cutter
    // ignore it.
    void cut();
    void text(const QString& text, PosAlign align = PosAlign::left, PosFontSize size = PosFontSize::normal);
    void titleValue(const QString& label, const QString& value);
    void separator();
    void footer(const QString& text);
    void columns(const std::optional<QString>& name, const QList<std::optional<QString>>& values,
                 const QList<ColumnSpec>& specs);
    void columns4(const std::optional<QString>& name, const QList<std::optional<QString>>& values);
    void columns5(const std::optional<QString>& name, const QList<std::optional<QString>>& values);
    void qrImage(const std::optional<QString>& text);
    void image(const MonoBitmap& bitmap);
    QByteArray build() const { return bytes_; }

    // Cuts encoded text at a character boundary so that the head holds at most `limit` bytes.
    static std::pair<QByteArray, std::optional<QByteArray>> splitColumnBytes(const QByteArray& bytes, int limit);
    // The same for a goods name, but a cut inside a word of letters and digits ("330ml") moves back
    // to where the word starts, when something comes before it.
    static std::pair<QByteArray, std::optional<QByteArray>> splitNameBytes(const QByteArray& bytes, int limit);

private:
    void align(PosAlign a);
    void size(PosFontSize s);
    void position(QByteArray& out, int x) const;

    const PaperProfile* profile_;
    QByteArray bytes_;
};
