/*
 * Builds a TSPL label as GBK bytes: the public calls format commands and pass them to line(),
 * which appends to one buffer, so call order is command order.
 */
#include "core/print/tspl_builder.h"

#include "core/print/gbk_text_encoder.h"
#include "core/print/print_text.h"

using namespace Qt::StringLiterals;

namespace {

QString quoted(const QString& s)
{
    // Adds the quotes only; text that may contain one must go through escape() first.
    return u'"' + s + u'"';
}

} // namespace

void TsplBuilder::setup(int density, const QString& gapText, const QString& sizeText)
{
    line(u"SIZE "_s + sizeText);
    line(u"GAP "_s + gapText);
    line(u"DENSITY "_s + QString::number(density));
    // CLS clears the printer's image buffer, so setup() has to precede the fields.
    line(u"CLS"_s);
}

void TsplBuilder::text(int x, int y, const QString& t)
{
    line(u"TEXT "_s + QString::number(x) + u',' + QString::number(y) + u',' + quoted(u"TSS24.BF2"_s) + u",0,1,1,"_s
         + quoted(escape(t)));
}

void TsplBuilder::barcode128(int x, int y, const QString& content, int height, int narrow, int wide)
{
    line(u"BARCODE "_s + QString::number(x) + u',' + QString::number(y) + u',' + quoted(u"128"_s) + u','
         + QString::number(height) + u",1,0,"_s + QString::number(narrow) + u',' + QString::number(wide) + u','
         + quoted(escape(content)));
}

void TsplBuilder::printCopies(int copies)
{
    line(u"PRINT "_s + QString::number(copies));
}

QString TsplBuilder::escape(const QString& t)
{
    QString out = t;
    out.replace(u'"', u"\\[\"]"_s);
    // Replaced before withoutControls() sees them: "A\r\nB" becomes A, two blanks, B.
    out.replace(u'\r', u' ');
    out.replace(u'\n', u' ');
    return PrintText::withoutControls(out);
}

void TsplBuilder::line(const QString& t)
{
    // Covers setup()'s unescaped texts too; the terminator is appended afterwards, out of the
    // filter's reach.
    bytes_.append(GbkTextEncoder::encode(PrintText::withoutControls(t)));
    bytes_.append('\n');
}
