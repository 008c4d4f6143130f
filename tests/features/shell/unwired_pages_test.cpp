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
    static const QRegularExpression row(u"^\\|[^|]*\\|\\s*`([^`]+)`\\s*\\|([^|]*)\\|"_s);
    for (const QString& line : QString::fromUtf8(doc.readAll()).split(u'\n')) {
        if (line.startsWith(u"## "_s))
            inSection = line.startsWith(u"## Pages opened from pages not yet built"_s);
        if (!inSection)
            continue;
        if (const auto m = row.match(line); m.hasMatch())
            rows.insert(m.captured(1), m.captured(2).trimmed());
    }
    return rows;
}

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
    for (const UnwiredPage& p : unwiredPages())
        inCode.insert(p.name, p.zh + u" / "_s + p.zhHant + u" / "_s + p.en);
    const QMap<QString, QString> inDocs = documentedPages();
    EXPECT_FALSE(inDocs.isEmpty()) << "the section is missing or its rows changed shape";
    EXPECT_EQ(inDocs, inCode);
}

TEST(UnwiredPages, OpensTheNoticeUnderThePageTitleInEachLanguage)
{
    // Each page as its opener reaches it: the templates page's signature entry.
    const struct
    {
        const char16_t* page;
        const char16_t* opener;
        const char16_t* titles[3];
    } pages[] = {
        {u"SmsSignOverviewPage", u"SmsGroupTemplatesPage", {u"短信签名", u"簡訊簽名", u"SMS signature"}},
    };
    const S::Kind kinds[] = {S::Kind::Zh, S::Kind::ZhHant, S::Kind::En};
    for (const auto& p : pages) {
        for (int k = 0; k < 3; ++k) {
            SCOPED_TRACE(QString::fromUtf16(p.page).toStdString() + " #" + std::to_string(k));
            LanguageScope language(kinds[k]);
            NavHarness nav(QSize(800, 600));
            nav.setRoot(QString::fromUtf16(p.opener));
            auto task = openUnwiredPage(QString::fromUtf16(p.page), nav.navigator);
            NavHarness::settle();
            EXPECT_EQ(nav.names().size(), 2);
            EXPECT_EQ(pageTitle(nav), QString::fromUtf16(p.titles[k]));
            const auto notices = nav.window->findChildren<UnavailablePage*>();
            ASSERT_FALSE(notices.isEmpty());
            AppNavigator::pop(notices.last());
            NavHarness::settle();
            EXPECT_EQ(nav.names(), QStringList{QString::fromUtf16(p.opener)});
            EXPECT_FALSE(QCoro::waitFor(task).isValid()) << "the notice gives its opener nothing";
        }
    }
}

TEST(UnwiredPages, EveryListedPageOpensItsOwnTitle)
{
    LanguageScope language(S::Kind::En);
    NavHarness nav(QSize(800, 600));
    nav.setRoot(u"Root"_s);
    for (const UnwiredPage& p : unwiredPages()) {
        openUnwiredPage(p.name, nav.navigator);
        NavHarness::settle();
        EXPECT_EQ(pageTitle(nav), p.en) << p.name.toStdString();
        AppNavigator::popToRoot();
        NavHarness::settle();
    }
}

TEST(UnwiredPages, AnUnknownNameOpensNothing)
{
    NavHarness nav(QSize(800, 600));
    nav.setRoot(u"Root"_s);
    auto task = openUnwiredPage(u"NoSuchPage"_s, nav.navigator);
    NavHarness::settle();
    EXPECT_EQ(nav.names(), QStringList{u"Root"_s});
    EXPECT_FALSE(QCoro::waitFor(task).isValid());
}
