// Fmt::g keeps the C texts "inf" and "nan" because a request parameter is built with it; a screen
// that used it would show them for a server's Infinity or NaN. This scan holds every use of it in
// the sources to the places that build request texts; screens use Fmt::shownG.

#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The files that build request parameters with Fmt::g, and how many uses each has.
const QMap<QString, int>& requestUses()
{
    static const QMap<QString, int> uses{
        {u"src/features/settings/widgets/settings_b_integral.cpp"_s, 1}, // the points multiplier's "Rate"
    };
    return uses;
}

TEST(FmtGScan, OnlyRequestTextsAreMadeWithTheCTexts)
{
    const QString root = QStringLiteral(TESSARO_SOURCE_DIR);
    static const QRegularExpression use(u"\\bFmt::g\\s*\\("_s);
    QMap<QString, int> found;
    QStringList where;
    QDirIterator it(root + u"/src"_s, {u"*.cpp"_s, u"*.h"_s}, QDir::Files, QDirIterator::Subdirectories);
    int scanned = 0;
    while (it.hasNext()) {
        const QString path = it.next();
        const QString rel = path.mid(root.size() + 1);
        if (rel.startsWith(u"src/core/utils/fmt."_s))
            continue;
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << rel.toStdString();
        ++scanned;
        const QString text = QString::fromUtf8(file.readAll());
        for (auto m = use.globalMatch(text); m.hasNext();) {
            const qsizetype at = m.next().capturedStart();
            ++found[rel];
            where << rel + u':' + QString::number(text.left(at).count(u'\n') + 1);
        }
    }
    ASSERT_GT(scanned, 100) << "the sources were not found under " << root.toStdString();
    EXPECT_EQ(found, requestUses()) << "Fmt::g outside the request texts (a screen uses Fmt::shownG): "
                                    << where.join(u", "_s).toStdString();
}

} // namespace
