/*
 * Keeps the table of unwired pages and its documentation in step, and checks that each entry opens
 * a notice page with the right title. One side is read from the Markdown table and the other from
 * unwiredPages(), both brought to the same map of page name to joined titles. The remaining tests
 * open pages on a bare navigator, without a shell or a server.
 */
#include "features/shell/unwired_pages.h"

#include "core/ui/nav_scaffold.h"
#include "features/shell/unavailable_page.h"
#include "support/language_scope.h"
#include "support/nav_harness.h"

#include <QFile>
#include <QLabel>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The rows of the doc's section on pages opened from pages not yet built: page → its titles.
QMap<QString, QString> documentedPages()
{
    QFile doc(QStringLiteral(TESSARO_SOURCE_DIR "/docs/unwired-navigation.md"));
    EXPECT_TRUE(doc.open(QIODevice::ReadOnly));
    QMap<QString, QString> rows;
    bool inSection = false;
    // Captures the backquoted page name in the second column and the whole third column. From "|
    // Home | `FooPage` | a / b / c | shop |" it takes FooPage and "a / b / c". The heading row has
    // no backquotes, so it never matches.
    static const QRegularExpression row(u"^\\|[^|]*\\|\\s*`([^`]+)`\\s*\\|([^|]*)\\|"_s);
    for (const QString& line : QString::fromUtf8(doc.readAll()).split(u'\n')) {
        // Every second-level heading decides anew, so the next one after the wanted section ends
        // it.
        if (line.startsWith(u"## "_s))
            inSection = line.startsWith(u"## Pages opened from pages not yet built"_s);
        if (!inSection)
            continue;
        if (const auto m = row.match(line); m.hasMatch())
            rows.insert(m.captured(1), m.captured(2).trimmed());
    }
    return rows;
}

// Returns a readable placeholder instead of failing when the page or its bar is absent, so the
// comparison in the test prints what was found.
QString pageTitle(const NavHarness& nav)
{
    const auto pages = nav.window->findChildren<UnavailablePage*>();
    if (pages.isEmpty())
        return u"(no notice page)"_s;
    const NavScaffold* scaffold = pages.last()->findChild<NavScaffold*>();
    return scaffold && scaffold->bar() ? scaffold->bar()->titleLabel()->text() : u"(no bar)"_s;
}

} // namespace

TEST(UnwiredPages, TableMatchesTheDocs)
{
    QMap<QString, QString> inCode;
    // The titles are joined exactly as the document writes them. Both sides are maps, so the order
    // of rows does not matter, and a repeated name keeps only its last row.
    for (const UnwiredPage& p : unwiredPages())
        inCode.insert(p.name, p.zh + u" / "_s + p.zhHant + u" / "_s + p.en);
    QFile doc(QStringLiteral(TESSARO_SOURCE_DIR "/docs/unwired-navigation.md"));
    ASSERT_TRUE(doc.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(doc.readAll());
    // The table may be empty, but its section and heading row must stand, or rows would go unread.
    ASSERT_TRUE(text.contains(u"## Pages opened from pages not yet built"_s));
    ASSERT_TRUE(text.contains(u"| Opened from | Page | Title (zh / zh-Hant / en) | Owning area |"_s));
    EXPECT_EQ(documentedPages(), inCode);
}

TEST(UnwiredPages, EveryListedPageOpensItsOwnTitle)
{
    LanguageScope language(S::Kind::En);
    NavHarness nav(QSize(800, 600));
    nav.setRoot(u"Root"_s);
    for (const UnwiredPage& p : unwiredPages()) {
        // The returned task is not awaited here: the test needs the page on screen, not its
        // result.
        openUnwiredPage(p.name, nav.navigator);
        NavHarness::settle();
        EXPECT_EQ(pageTitle(nav), p.en) << p.name.toStdString();
        // Back to the root before the next name, so the title read next cannot come from this
        // page.
        AppNavigator::popToRoot();
        NavHarness::settle();
    }
}

TEST(UnwiredPages, AnUnknownNameOpensNothing)
{
    NavHarness nav(QSize(800, 600));
    nav.setRoot(u"Root"_s);
    // The task is kept this time, because the test also checks that it finishes with an invalid
    // result.
    auto task = openUnwiredPage(u"NoSuchPage"_s, nav.navigator);
    NavHarness::settle();
    EXPECT_EQ(nav.names(), QStringList{u"Root"_s});
    EXPECT_FALSE(QCoro::waitFor(task).isValid());
}
