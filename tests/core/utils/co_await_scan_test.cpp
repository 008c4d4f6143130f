// GCC 12 destroys twice a closure or a braced value that is built inside the expression a
// coroutine awaits: a lambda with captures, an aggregate written in braces, a braced argument.
// A QString or a QPointer inside such a value is released twice, which corrupts the heap far from
// the line that did it. A named local is destroyed once, so every awaited expression names its
// closures and braced values first; this scan holds the sources to that.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The source with comments and the insides of string and character literals blanked, so that
// offsets and lines stay where they were.
QString code(const QString& src)
{
    QString out = src;
    const qsizetype n = src.size();
    auto blank = [&](qsizetype from, qsizetype to) {
        for (qsizetype k = from; k < std::min(to, n); ++k)
            if (out[k] != u'\n')
                out[k] = u' ';
    };
    static const QRegularExpression raw(u"R\"([^(\\s]{0,16})\\("_s);
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = src[i];
        if (c == u'/' && i + 1 < n && src[i + 1] == u'/') {
            qsizetype end = src.indexOf(u'\n', i);
            end = end < 0 ? n : end;
            blank(i, end);
            i = end;
        } else if (c == u'/' && i + 1 < n && src[i + 1] == u'*') {
            qsizetype end = src.indexOf(u"*/"_s, i + 2);
            end = end < 0 ? n : end + 2;
            blank(i, end);
            i = end - 1;
        } else if (c == u'R' && i + 1 < n && src[i + 1] == u'"'
                   && (i == 0 || !(src[i - 1].isLetterOrNumber() || src[i - 1] == u'_') || src[i - 1] == u'u'
                       || src[i - 1] == u'8' || src[i - 1] == u'L' || src[i - 1] == u'U')) {
            const auto m = raw.match(src, i);
            if (m.hasMatch() && m.capturedStart() == i) {
                const QString close = u")"_s + m.captured(1) + u"\""_s;
                qsizetype end = src.indexOf(close, m.capturedEnd());
                end = end < 0 ? n : end + close.size();
                blank(i + 2, end - 1);
                i = end - 1;
            }
        } else if (c == u'"' || (c == u'\'' && !(i > 0 && src[i - 1].isLetterOrNumber()))) {
            qsizetype j = i + 1;
            while (j < n && src[j] != c) {
                if (src[j] == u'\\')
                    ++j;
                ++j;
            }
            blank(i + 1, j);
            i = j;
        }
    }
    return out;
}

// The expression after one co_await: up to the first ; , ) ] or } outside brackets.
QStringView operandAt(const QString& text, qsizetype from)
{
    int depth = 0;
    qsizetype j = from;
    for (; j < text.size(); ++j) {
        const QChar c = text[j];
        if (c == u'(' || c == u'[' || c == u'{') {
            ++depth;
        } else if (c == u')' || c == u']' || c == u'}') {
            if (depth == 0)
                break;
            --depth;
        } else if ((c == u';' || c == u',') && depth == 0) {
            break;
        }
    }
    return QStringView(text).sliced(from, j - from);
}

struct Hit
{
    int line = 0;
    QString operand;
};

// Every co_await whose operand builds a closure or a braced value.
QList<Hit> temporariesInAwaits(const QString& source)
{
    const QString text = code(source);
    static const QRegularExpression await(u"\\bco_await\\b"_s);
    // A lambda starts where an expression can: after ( , = or at the operand's start.
    static const QRegularExpression lambda(u"(^|[(,=!?:]\\s*|^\\s*)\\[[^\\[\\]]*\\]\\s*(\\(|\\{|mutable\\b|->)"_s);
    QList<Hit> hits;
    for (auto it = await.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        const QStringView operand = operandAt(text, m.capturedEnd());
        // `operator co_await` declares the operator; it awaits nothing.
        if (QStringView(text).first(m.capturedStart()).trimmed().endsWith(u"operator"))
            continue;
        if (lambda.match(operand.toString()).hasMatch() || operand.contains(u'{'))
            hits.append({int(text.first(m.capturedStart()).count(u'\n')) + 1, operand.toString().simplified()});
    }
    return hits;
}

TEST(CoAwaitScan, FindsClosuresAndBracedValuesAndLeavesNamedLocalsAlone)
{
    const struct
    {
        const char* name;
        const char* source;
        int hits;
    } cases[] = {
        {"a lambda with a capture", "co_await run([self] { self->go(); });", 1},
        {"a lambda without one", "co_await run([]() -> QCoro::Task<void> { co_return; });", 1},
        {"an aggregate in braces", "const auto a = co_await load(Query{page, filter});", 1},
        {"a braced argument", "co_await load({page, filter});", 1},
        {"an empty braced argument", "co_await ask(question, {}, true);", 1},
        {"across lines", "co_await openInRightPane(\n    page, [page] {\n  return push(page);\n});", 1},
        {"inside a condition", "if (co_await fileMatches(a, Paths{b})) {}", 1},
        {"a named local", "const Query query{page, filter};\nco_await load(query);", 0},
        {"a named closure", "const auto open = [page] { return push(page); };\nco_await run(open);", 0},
        {"a call and a subscript", "co_await load(QString::number(page), list[0]);", 0},
        {"a statement block after the awaited call", "if (co_await ok()) { go(); }", 0},
        {"braces in a string", "co_await ask(u\"{x}\"_s);", 0},
        {"braces in a comment", "co_await ask(q); // {x}\n/* co_await ask({}) */", 0},
        {"a raw string", "co_await ask(uR\"({\"a\": [1]})\"_s);", 0},
        {"the operator's declaration", "auto operator co_await() const { struct A {}; return A{}; }", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<Hit> hits = temporariesInAwaits(QString::fromUtf8(c.source));
        EXPECT_EQ(hits.size(), c.hits) << (hits.isEmpty() ? std::string() : hits.first().operand.toStdString());
    }
    EXPECT_EQ(temporariesInAwaits(u"\n\nco_await go({1});"_s).value(0).line, 3);
}

TEST(CoAwaitScan, NoAwaitedExpressionBuildsAClosureOrABracedValue)
{
    QStringList found;
    int files = 0;
    for (const char* folder : {"src", "tests", "tools", "bench"}) {
        const QString root = QStringLiteral(TESSARO_SOURCE_DIR "/") + QLatin1String(folder);
        QDirIterator it(root, {u"*.cpp"_s, u"*.h"_s}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            // This file's table holds the very shapes the scan looks for.
            if (path.endsWith(u"/co_await_scan_test.cpp"_s))
                continue;
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
            ++files;
            for (const Hit& hit : temporariesInAwaits(QString::fromUtf8(file.readAll())))
                found << QDir(QStringLiteral(TESSARO_SOURCE_DIR)).relativeFilePath(path) + u":"_s
                        + QString::number(hit.line) + u"  co_await "_s + hit.operand;
        }
    }
    EXPECT_GT(files, 500) << "the scan found the sources";
    EXPECT_TRUE(found.isEmpty()) << "name these as locals before awaiting:\n" << found.join(u'\n').toStdString();
}

} // namespace
