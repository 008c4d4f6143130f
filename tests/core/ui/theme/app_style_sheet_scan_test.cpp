// Pages take colours and sizes from the theme (AppStyle's properties, the palette, paint-time
// reads), never from a style sheet of their own: a sheet with a colour misses the next theme
// change, one with a size misses the text scale. This scan holds src/features to that.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct Literal
{
    int offset = 0;
    QString text;
};

// The string literals of a C++ source, comments skipped.
QList<Literal> literalsOf(const QString& src)
{
    QList<Literal> out;
    const qsizetype n = src.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = src[i];
        if (c == u'/' && i + 1 < n && src[i + 1] == u'/') {
            while (i < n && src[i] != u'\n')
                ++i;
        } else if (c == u'/' && i + 1 < n && src[i + 1] == u'*') {
            const qsizetype end = src.indexOf(u"*/"_s, i + 2);
            i = end < 0 ? n : end + 1;
        } else if (c == u'\'') {
            // A character literal: skip it so a quote inside is not a string.
            for (++i; i < n && src[i] != u'\''; ++i)
                if (src[i] == u'\\')
                    ++i;
        } else if (c == u'"') {
            Literal lit{int(i), {}};
            for (++i; i < n && src[i] != u'"'; ++i) {
                if (src[i] == u'\\' && i + 1 < n)
                    ++i;
                lit.text += src[i];
            }
            out.append(lit);
        }
    }
    return out;
}

// Where the arguments of each setStyleSheet call lie, as [begin, end) offsets.
QList<std::pair<int, int>> styleSheetCalls(const QString& src)
{
    QList<std::pair<int, int>> out;
    static const QRegularExpression call(u"\\bsetStyleSheet\\s*\\("_s);
    for (auto it = call.globalMatch(src); it.hasNext();) {
        const auto m = it.next();
        int depth = 1;
        qsizetype i = m.capturedEnd();
        for (bool quoted = false; i < src.size() && depth > 0; ++i) {
            if (src[i] == u'\\') {
                ++i;
                continue;
            }
            if (src[i] == u'"')
                quoted = !quoted;
            else if (!quoted && src[i] == u'(')
                ++depth;
            else if (!quoted && src[i] == u')')
                --depth;
        }
        out.append({int(m.capturedEnd()), int(i)});
    }
    return out;
}

// A declaration of a style sheet: "name: value" up to ; or }.
const QRegularExpression& declaration()
{
    static const QRegularExpression re(
        u"(?:^|[{;\\s])((?:selection-)?(?:color|background(?:-color)?|border(?:-[a-z]+)*|outline|"
        "padding(?:-[a-z]+)?|margin(?:-[a-z]+)?|font(?:-[a-z]+)?|(?:min-|max-)?(?:width|height)|spacing|"
        "alternate-background-color|gridline-color))\\s*:\\s*([^;}]*)"_s);
    return re;
}

// The colour or size a declaration value holds, if any; placeholders count (.arg fills them).
QString offenceIn(const QString& value)
{
    static const QRegularExpression colour(
        u"#[0-9a-fA-F]{3,8}\\b|\\b(?:rgba?|hsla?|hsva?)\\s*\\(|\\b(?:white|black|red|green|blue|gr[ae]y|orange|"
        "yellow|purple|pink|brown|cyan|magenta|silver|navy|teal|maroon|olive|lime|aqua|fuchsia|gold)\\b"_s,
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression size(u"\\b\\d+(?:\\.\\d+)?\\s*(?:px|pt|em)\\b"_s);
    static const QRegularExpression placeholder(u"%L?\\d"_s);
    for (const QRegularExpression* re : {&colour, &size, &placeholder}) {
        const auto m = re->match(value);
        if (m.hasMatch())
            return m.captured(0);
    }
    return {};
}

// Style sheet text: a rule ("Sel { … }") or bare declarations ("color: …;").
bool looksLikeSheet(const QString& text)
{
    static const QRegularExpression rule(u"[\\w\\]\\)\"#*:-]\\s*\\{[^}]*:"_s);
    static const QRegularExpression bare(u"^\\s*[a-z-]+\\s*:[^:]*;"_s);
    return rule.match(text).hasMatch() || (bare.match(text).hasMatch() && declaration().match(text).hasMatch());
}

// Each offending declaration of a source, as "line: declaration".
QStringList offencesIn(const QString& src)
{
    QStringList out;
    const auto calls = styleSheetCalls(src);
    for (const Literal& lit : literalsOf(src)) {
        const bool inCall = std::any_of(calls.begin(), calls.end(),
                                        [&](const auto& c) { return lit.offset >= c.first && lit.offset < c.second; });
        if (!inCall && !looksLikeSheet(lit.text))
            continue;
        for (auto it = declaration().globalMatch(lit.text); it.hasNext();) {
            const auto m = it.next();
            const QString bad = offenceIn(m.captured(2));
            if (!bad.isEmpty()) {
                const int line = int(src.left(lit.offset).count(u'\n')) + 1;
                out << u"%1: %2: %3"_s.arg(line).arg(m.captured(1), m.captured(2).trimmed());
            }
        }
    }
    return out;
}

TEST(StyleSheetScan, FindsColoursAndSizesAndLeavesThemeFreeSheetsAlone)
{
    struct Case
    {
        const char* source;
        int offences;
    };
    const Case cases[] = {
        {R"(w->setStyleSheet(u"color: #ff0000;"_s);)", 1},
        {R"(w->setStyleSheet(QStringLiteral("QLabel { background: rgba(0,0,0,40); }"));)", 1},
        {R"(w->setStyleSheet(u"QPushButton { color: white; border: none; }"_s);)", 1},
        {R"(w->setStyleSheet(u"QFrame { border-radius: 12px; }"_s);)", 1},
        {R"(w->setStyleSheet(u"font-size: 15pt;"_s);)", 1},
        // A colour or size filled in later is still one.
        {R"(w->setStyleSheet(u"color: %1; background: transparent;"_s.arg(UiColors::css(c)));)", 1},
        {R"(w->setStyleSheet(u"QToolButton { background: %1; border-radius: %2px; }"_s.arg(a, b));)", 2},
        // Sheet text built apart from the call.
        {R"(const QString sheet = u"QLineEdit { border: 1px solid %1; }"_s; w->setStyleSheet(sheet);)", 1},
        {R"(w->setStyleSheet(u"QScrollArea { background: transparent; border: none; }"_s);)", 0},
        {R"(w->setStyleSheet(QString());)", 0},
        {R"(label->setText(u"Paid: 12px of ribbon, colour red"_s);)", 0},
        {R"(// w->setStyleSheet(u"color: #fff;"_s);)", 0},
        {R"(w->setProperty("tessaroFilled", true);)", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(offencesIn(QString::fromUtf8(c.source)).size(), c.offences)
            << offencesIn(QString::fromUtf8(c.source)).join(u"\n"_s).toStdString();
    }
}

// Fails until every page reads its colours and sizes from the theme.
TEST(StyleSheetScan, FeaturePagesHoldNoColourOrSizeInAStyleSheet)
{
    const QString root = QStringLiteral(TESSARO_SOURCE_DIR "/src/features");
    QStringList offences;
    int files = 0;
    QDirIterator it(root, {u"*.cpp"_s, u"*.h"_s}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        ++files;
        for (const QString& o : offencesIn(QString::fromUtf8(f.readAll())))
            offences << QDir(root).relativeFilePath(path) + u":"_s + o;
    }
    EXPECT_GT(files, 0) << "no sources under " << root.toStdString();
    EXPECT_TRUE(offences.isEmpty()) << offences.size() << " style sheet declarations hold a colour or size:\n"
                                    << offences.join(u'\n').toStdString();
}

} // namespace
