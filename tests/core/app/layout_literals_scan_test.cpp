// Page bodies take their spacings, insets and font sizes from the theme (theme.components through
// PageLayout, the text theme through UiText), so a theme or a text scale changes them all at once.
// This scan holds src/features to that: no non-zero number inside a margin or spacing call and no
// setPixelSize, but for the few sizes listed below, each one a number the product's design gives.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// One number found where a size token belongs: `value` is the literal, or for a setPixelSize
// without one, its argument text.
struct Finding
{
    // Relative to src with forward slashes, the form kAllowed uses, so the two can be compared as
    // text.
    QString path;
    // Counted from 1 at the start of the call, which may be above the number when the arguments
    // wrap.
    int line = 0;
    // The function name, or QMargins for each spelling of that type, QMarginsF included.
    QString call;
    QString value;
};

// A permitted size, matched by path, call and value together. It carries no line number, so it
// survives edits above the call, and one entry covers each repeat of that value in that call
// throughout the file.
struct Allowed
{
    const char* path; // relative to src
    const char* call;
    // Compared as text, not as a number: an entry "5" does not cover a literal written 5.0. A
    // suffix is left off, so 5.0f is listed as "5.0".
    const char* value;
    const char* reason;
};

// The sizes the design gives as numbers that no token has. Each entry must still be used.
const Allowed kAllowed[] = {
    {"features/goods/goods_category_views.cpp", "setContentsMargins", "9",
     "a category row keeps 8 below its content and the last pixel for its 1-high divider"},
    {"features/goods/goods_type_page.cpp", "setContentsMargins", "48",
     "the category pages' scrolling content ends with 48 of empty space"},
    {"features/goods/goods_unit_page.cpp", "setContentsMargins", "10",
     "a unit row's text ends 10 from the trailing edge"},
    {"features/goods/goods_unit_page.cpp", "setContentsMargins", "13",
     "a unit row keeps 12 below its text and the last pixel for its 1-high divider"},
    {"features/reports/widgets/card_line.cpp", "setSpacing", "5",
     "a card line keeps a 5-pixel gap before its end view"},
    {"features/reports/widgets/report_charts.cpp", "addSpacing", "3",
     "the line legend's swatch stands 3 from its label"},
    {"features/reports/widgets/report_charts.cpp", "setContentsMargins", "5",
     "the line legend has 5 at its ends and the bar chart 5 of space above the plot"},
    {"features/reports/widgets/report_charts.cpp", "setContentsMargins", "10",
     "the bar chart has 10 of space at the right of and below the plot"},
    {"features/reports/widgets/report_charts.cpp", "setContentsMargins", "28",
     "the bar chart's value titles end above the 18 reserved for bar titles and the 10 below the plot"},
    {"features/reports/widgets/report_chart_plots.cpp", "setPixelSize", "12",
     "the axis titles and the donut's share titles are 12-pixel text"},
    {"features/reports/widgets/report_panels.cpp", "addSpacing", "5", "a bill card's picture stands 5 below its lines"},
    {"features/reports/widgets/report_panels.cpp", "setContentsMargins", "5",
     "a multiline block has 5 of space above it"},
    {"features/reports/widgets/report_panels.cpp", "setContentsMargins", "10",
     "a bill card has a padding of 10, a filter value row 10 at its ends and above and below"},
    {"features/reports/widgets/report_panels.cpp", "setSpacing", "10",
     "a filter value row keeps 10 between its label box and its value"},
    {"features/reports/widgets/report_summary_bar.cpp", "setContentsMargins", "5",
     "the summary bar has 5 at the top and bottom, and its upper and lower texts 5 from its edges"},
    {"features/reports/widgets/report_texts.cpp", "setContentsMargins", "5",
     "image lines keep 5 between the image and the lines"},
    {"features/stock/stock_scan_panel.cpp", "addSpacing", "20",
     "while scanning, the flashlight button has 20 of space on each side"},
    {"features/vip/vip_info_detail_page.cpp", "QMargins", "20",
     "a modern member detail section card has margins of 20 at its sides"},
    {"features/commission/commission_dialogs.cpp", "QMargins", "44",
     "a full-screen commission dialog starts 44 below the top safe inset"},
    {"features/auth/login_hero.cpp", "setContentsMargins", "20",
     "the compact hero's brand column keeps 20 above and below"},
    {"features/auth/login_hero.cpp", "addSpacing", "14", "the wide hero's motto stands 14 below the tagline"},
    {"features/auth/login_page.cpp", "setContentsMargins", "14",
     "a classic sign-in field keeps 14 above and below its text"},
    {"features/auth/select_trade_page.cpp", "setSpacing", "20",
     "the industry cards wrap with 20 of spacing in both directions"},
    {"features/pos/vip_exchange_views.cpp", "setPixelSize", "int(std::lround(options_.labelFontSize))",
     "the exchange bar's button label size is its parameter: 16 on the goods page, 18 at checkout"},
};

// The source with comments, string and character literals blanked (newlines kept), so a number in
// a comment or a text is never read as a size and line numbers stay true.
QString codeOnly(const QString& src)
{
    // Characters are read from src and blanked in out. Both keep the same length, so an index
    // means the same place in each.
    QString out = src;
    const qsizetype n = out.size();
    // Newlines survive so that lines can still be counted afterwards. The bound on n matters for a
    // literal that runs to the end of the text, where the caller passes an end past the last
    // character.
    auto blank = [&](qsizetype from, qsizetype to) {
        for (qsizetype k = from; k < to && k < n; ++k)
            if (out[k] != u'\n')
                out[k] = u' ';
    };
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = src[i];
        if (c == u'/' && i + 1 < n && src[i + 1] == u'/') {
            const qsizetype start = i;
            // Stops on the newline or at the end of the text, and the outer loop then steps on
            // from there.
            while (i < n && src[i] != u'\n')
                ++i;
            blank(start, i);
        } else if (c == u'/' && i + 1 < n && src[i + 1] == u'*') {
            const qsizetype end = src.indexOf(u"*/"_s, i + 2);
            const qsizetype stop = end < 0 ? n : end + 2;
            blank(i, stop);
            // The outer loop adds one, so scanning resumes at the first character after the
            // comment.
            i = stop - 1;
        } else if (c == u'"' || c == u'\'') {
            const qsizetype start = i;
            // A backslash also skips the character after it, so an escaped quote does not end the
            // literal. Only the same kind of quote closes it: an apostrophe inside a double-quoted
            // text is passed over.
            for (++i; i < n && src[i] != c; ++i)
                if (src[i] == u'\\')
                    ++i;
            blank(start, i + 1);
        }
    }
    return out;
}

// Every margin, spacing and pixel-size call of a source with the numbers its arguments hold.
QList<Finding> findingsOf(const QString& path, const QString& src)
{
    // Group 1 is the name and group 2 the opening bracket. The optional identifier after QMargins
    // takes in declarations, so "QMargins m{2, 0, 2, 0}" is read like a call.
    static const QRegularExpression call(
        u"\\b(setContentsMargins|setSpacing|addSpacing|setHorizontalSpacing|setVerticalSpacing|setPixelSize"
        "|QMarginsF?(?:\\s+[A-Za-z_]\\w*)?)\\s*([({])"_s);
    // The look-behind and look-ahead reject digits that belong to a name, so kGap2 gives nothing.
    // Group 1 leaves out a type suffix: 1.5f is captured as 1.5.
    static const QRegularExpression number(
        u"(?<![\\w.])(0[xX][0-9a-fA-F]+|\\d+\\.?\\d*(?:[eE][+-]?\\d+)?|\\.\\d+)[fFuUlL]*(?![\\w.])"_s);
    const QString code = codeOnly(src);
    QList<Finding> out;
    // Matching resumes just after the opening bracket, so calls nested in the arguments are found
    // as well. In setContentsMargins(QMargins(8, 0, 0, 0)) the 8 is reported twice, once under
    // each name, and each name needs its own entry to be allowed.
    for (auto it = call.globalMatch(code); it.hasNext();) {
        const auto m = it.next();
        const QChar open = m.captured(2).at(0);
        const QChar close = open == u'(' ? u')' : u'}';
        int depth = 1;
        qsizetype end = m.capturedEnd();
        // Walks to the bracket that closes the call, counting only brackets of the kind that
        // opened it. For inset(g(1.5)) among the arguments the depth rises from 1 to 3 and returns
        // to 1, so the inner brackets do not end the call early.
        for (; end < code.size() && depth > 0; ++end) {
            if (code[end] == open)
                ++depth;
            else if (code[end] == close)
                --depth;
        }
        // The loop leaves end one past the closing bracket, hence the extra 1 that keeps the
        // bracket out of the argument text.
        const QString args = code.mid(m.capturedEnd(), end - 1 - m.capturedEnd());
        QString name = m.captured(1);
        // The match may hold the F or a variable name, as in "QMargins m". Without this, an
        // allowed entry would depend on what the variable is called.
        if (name.startsWith(u"QMargins"_s))
            name = u"QMargins"_s;
        const int line = int(code.left(m.capturedStart()).count(u'\n')) + 1;
        bool any = false;
        for (auto n = number.globalMatch(args); n.hasNext();) {
            const QString value = n.next().captured(1);
            if (value.toDouble() == 0 && !value.startsWith(u"0x"_s, Qt::CaseInsensitive))
                continue;
            out.append({path, line, name, value});
            any = true;
        }
        // A font size is reported even when it holds no non-zero number, since pages may not call
        // setPixelSize at all without an entry. The argument text then serves as the value, with
        // whitespace collapsed so that wrapping the line does not change the key.
        if (name == u"setPixelSize"_s && !any)
            out.append({path, line, name, args.simplified()});
    }
    return out;
}

// The trailing slash is needed, as callers append relative paths directly.
QString sourceRoot()
{
    return QStringLiteral(TESSARO_SOURCE_DIR "/src/");
}

// Scans headers as well as sources, in subfolders too, and rewrites each path relative to src
// before it becomes part of a key.
QList<Finding> featureFindings()
{
    QList<Finding> out;
    QDirIterator it(sourceRoot() + u"features"_s, {u"*.h"_s, u"*.cpp"_s}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString path = QDir(sourceRoot()).relativeFilePath(file);
        QFile f(file);
        if (f.open(QIODevice::ReadOnly))
            out << findingsOf(path, QString::fromUtf8(f.readAll()));
    }
    return out;
}

// Both the table and the findings must go through this one function, or equal sizes would not
// compare equal.
QString keyOf(const QString& path, const QString& call, const QString& value)
{
    return path + u' ' + call + u' ' + value;
}

QStringList shown(const QList<Finding>& findings)
{
    QStringList out;
    // The last arg call fills %3 and %4 in one pass, so a percent marker within an argument text
    // is not replaced in turn.
    for (const Finding& f : findings)
        out << u"%1:%2: %3 %4"_s.arg(f.path).arg(f.line).arg(f.call, f.value);
    return out;
}

} // namespace

// Results are compared as ordered lists with repeats kept: margins of 16, 10, 16, 10 must give
// four findings. A conditional reports both of its numbers, so "classic ? 8 : 16" gives 8 and 16.
TEST(LayoutLiteralsScan, ReadsTheNumbersOfSizeCallsOnly)
{
    const struct
    {
        const char* source;
        QStringList found; // "line call value"
    } cases[] = {
        {"row->setContentsMargins(16, 10, 16, 10);\n",
         {u"1 setContentsMargins 16"_s, u"1 setContentsMargins 10"_s, u"1 setContentsMargins 16"_s,
          u"1 setContentsMargins 10"_s}},
        {"row->setContentsMargins(0, 0, 0, 0);\nrow->setSpacing(0);\nrow->setContentsMargins(QMargins());\n", {}},
        {"row->setSpacing(spacingOf(Gap::item, this));\nrow->addSpacing(kGap2);\n", {}},
        {"// row->setSpacing(12);\n/* box->addSpacing(3);\n */ grid->setVerticalSpacing(5);\n",
         {u"3 setVerticalSpacing 5"_s}},
        {"label->setText(u\"setSpacing(12)\"_s);\nrow->setHorizontalSpacing(\n    side + 4);\n",
         {u"2 setHorizontalSpacing 4"_s}},
        {"auto* card = new SectionCard({.margin = QMargins(side, 8, side, 8)});\nQMargins m{2, 0, 2, 0};\n",
         {u"1 QMargins 8"_s, u"1 QMargins 8"_s, u"2 QMargins 2"_s, u"2 QMargins 2"_s}},
        {"f.setPixelSize(12);\nf.setPixelSize(t.textTheme.bodySmall.size);\nf.setPointSize(12);\n",
         {u"1 setPixelSize 12"_s, u"2 setPixelSize t.textTheme.bodySmall.size"_s}},
        {"col->setContentsMargins(classic ? 8 : 16, 0, inset(g(1.5)), 0);\nsetLetterSpacing(3);\n",
         {u"1 setContentsMargins 8"_s, u"1 setContentsMargins 16"_s, u"1 setContentsMargins 1.5"_s}},
    };
    for (const auto& c : cases) {
        QStringList found;
        // The path is a dummy, left out of the compared text.
        for (const Finding& f : findingsOf(u"x.cpp"_s, QString::fromUtf8(c.source)))
            found << u"%1 %2 %3"_s.arg(f.line).arg(f.call, f.value);
        EXPECT_EQ(found, c.found) << c.source;
    }
}

// Checks the table in both directions: a size in the code without an entry fails, and so does an
// entry without a size in the code.
TEST(LayoutLiteralsScan, FeaturePagesTakeSizesFromTokens)
{
    QSet<QString> allowed;
    for (const Allowed& a : kAllowed)
        allowed.insert(keyOf(QLatin1String(a.path), QLatin1String(a.call), QLatin1String(a.value)));
    QList<Finding> unlisted;
    QSet<QString> used;
    for (const Finding& f : featureFindings()) {
        const QString key = keyOf(f.path, f.call, f.value);
        if (allowed.contains(key))
            used.insert(key);
        else
            unlisted << f;
    }
    EXPECT_TRUE(unlisted.isEmpty()) << "sizes that belong to a token (PageLayout, theme.components, UiText):\n"
                                    << shown(unlisted).join(u'\n').toStdString();
    // This half also guards against a scan that finds no files. The unlisted check would then pass
    // with nothing to look at, while here the whole table would show up as stale.
    QStringList stale;
    for (const Allowed& a : kAllowed)
        if (!used.contains(keyOf(QLatin1String(a.path), QLatin1String(a.call), QLatin1String(a.value))))
            stale << keyOf(QLatin1String(a.path), QLatin1String(a.call), QLatin1String(a.value));
    EXPECT_TRUE(stale.isEmpty()) << "allowed sizes no longer written, to drop from the list:\n"
                                 << stale.join(u'\n').toStdString();
}

TEST(LayoutLiteralsScan, EveryAllowedSizeSaysWhy)
{
    for (const Allowed& a : kAllowed) {
        EXPECT_TRUE(QFile::exists(sourceRoot() + QLatin1String(a.path))) << a.path;
        // The length bound only rules out an empty or token reason; whether the text is right is
        // left to the reader.
        EXPECT_GT(qstrlen(a.reason), 20u) << a.path << ' ' << a.value;
    }
}
