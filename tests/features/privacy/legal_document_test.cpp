/*
 * Checks legal documents from asset path to screen. A policy flag and a locale give a path, the
 * asset reader turns the path into bytes, LegalDocument::parse accepts them or throws, and the
 * page ends as done or failed. The format tests call the static functions directly; the page tests
 * push a real page onto a navigator with FakeAssets as reader. Loading is not immediate, so a page
 * test has to settle before it looks at the labels.
 */
#include "features/privacy/legal_document_page.h"

#include "await_task.h"
#include "language_scope.h"
#include "support/nav_harness.h"

#include <QLabel>
#include <gtest/gtest.h>

namespace {

// An accepted document gives an empty string, so a rule that stops firing shows up as a mismatch
// with its message. Another exception type is not caught here and goes on to the test.
QString failureOf(const char* json)
{
    try {
        LegalDocument::parse(QByteArray(json));
    } catch (const LegalDocumentFormatError& e) {
        return QString::fromUtf8(e.what());
    }
    return QString();
}

// Serves assets from a table instead of the program's resources.
class FakeAssets
{
public:
    FakeAssets()
    {
        // The lambda keeps this, so the object must stay where it is as long as the reader is set;
        // the destructor takes the reader away.
        LegalDocumentPage::setAssetReader([this](const QString& path) -> std::optional<QByteArray> {
            // Noted before the lookup, so requests for absent files are in the list as well.
            asked << path;
            if (!files.contains(path))
                return std::nullopt;
            return files.value(path);
        });
    }
    ~FakeAssets() { LegalDocumentPage::setAssetReader(nullptr); }
    QHash<QString, QByteArray> files;
    QStringList asked;
};

// Labels come back in object tree order, and the callers compare whole lists, so a missing, extra
// or misplaced label fails.
QStringList texts(QWidget* root, const QString& name)
{
    QStringList out;
    for (auto* l : root->findChildren<QLabel*>(name))
        out << l->text();
    return out;
}

} // namespace

TEST(LegalDocumentFormat, AssetPathFollowsLanguageAndDocument)
{
    struct Case
    {
        bool policy;
        const char* locale;
        const char* path;
    };
    // A locale with no document of its own falls back to zh, as "fr" shows.
    const Case cases[] = {
        {true, "zh_Hant", "assets/legal/privacy_zh_Hant.json"}, {false, "zh_Hant", "assets/legal/service_zh_Hant.json"},
        {true, "en", "assets/legal/privacy_en.json"},           {false, "zh", "assets/legal/service_zh.json"},
        {true, "fr", "assets/legal/privacy_zh.json"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        EXPECT_EQ(LegalDocumentPage::assetPathFor(c.policy, QString::fromLatin1(c.locale)),
                  QString::fromLatin1(c.path));
    }
}

TEST(LegalDocumentFormat, MalformedAssetsFailWithTheirRule)
{
    struct Case
    {
        const char* json;
        const char* message;
    };
    // The rows go from the outside in: the root, its fields, a section, its fields. A title or
    // heading of blanks counts as invalid, and one wrong paragraph, the 2 after "a", rejects the
    // whole document.
    const Case cases[] = {
        {"not json", "Legal document must be a JSON object."},
        {"[1,2]", "Legal document must be a JSON object."},
        {R"({"title":"  ","updated":"x","sections":[]})", "Legal document fields are invalid."},
        {R"({"title":"t","sections":[]})", "Legal document fields are invalid."},
        {R"({"title":"t","updated":"u","sections":{}})", "Legal document fields are invalid."},
        {R"({"title":"t","updated":"u","sections":["a section"]})", "Legal document section is invalid."},
        {R"({"title":"t","updated":"u","sections":[{"heading":" ","paragraphs":[]}]})",
         "Legal document section fields are invalid."},
        {R"({"title":"t","updated":"u","sections":[{"heading":"h","paragraphs":["a",2]}]})",
         "Legal document section fields are invalid."},
        {R"({"title":"t","updated":"u","sections":[{"heading":"h"}]})", "Legal document section fields are invalid."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(failureOf(c.json), QString::fromLatin1(c.message));
    }
}

TEST(LegalDocumentFormat, TextsAreKeptAsWrittenAndOtherKeysIgnored)
{
    const LegalDocument doc = LegalDocument::parse(
        R"({"title":" Title ","updated":"2026","extra":1,"sections":[{"heading":"H","paragraphs":[" p1","p2 "],"x":0},{"heading":"Empty","paragraphs":[]}]})");
    EXPECT_EQ(doc.title, QStringLiteral(" Title "));
    ASSERT_EQ(doc.sections.size(), 2);
    EXPECT_EQ(doc.sections[0].paragraphs, (QStringList{QStringLiteral(" p1"), QStringLiteral("p2 ")}));
    // An empty paragraph list is valid, whereas a missing one is rejected by the test above.
    EXPECT_TRUE(doc.sections[1].paragraphs.isEmpty());
}

// The six documents that ship with the program all load.
TEST(LegalDocumentFormat, ShippedDocumentsAreValid)
{
    for (bool policy : {true, false}) {
        for (const char* locale : {"zh", "zh_Hant", "en"}) {
            const QString path = LegalDocumentPage::assetPathFor(policy, QString::fromLatin1(locale));
            SCOPED_TRACE(path.toStdString());
            const auto text = LegalDocumentPage::readAsset(path);
            // Fatal, because the next step dereferences the optional.
            ASSERT_TRUE(text.has_value());
            const LegalDocument doc = LegalDocument::parse(*text);
            EXPECT_FALSE(doc.sections.isEmpty());
        }
    }
}

class LegalDocumentPageTest : public testing::Test
{
protected:
    // The navigator gets the new page, and settling lets the load finish, so callers see a done or
    // failed state and not loading.
    LegalDocumentPage* open(bool policy)
    {
        auto* page = new LegalDocumentPage(policy);
        AppNavigator::push(page);
        NavHarness::settle();
        return page;
    }
    // Members are destroyed in reverse order: assets unsets the reader first, then the window goes
    // with its pages, so a page can't call into a dead table.
    NavHarness nav{QSize(900, 700)};
    FakeAssets assets;
};

TEST_F(LegalDocumentPageTest, ShowsTitleUpdateAndSectionsInOrder)
{
    assets.files.insert(QStringLiteral("assets/legal/service_zh.json"),
                        R"({"title":"服务协议","updated":"2026-12-15","sections":[
                            {"heading":"一","paragraphs":["甲","乙"]},{"heading":"二","paragraphs":[]}]})");
    nav.setRoot(QStringLiteral("LoginPage"));
    LegalDocumentPage* page = open(false);
    ASSERT_EQ(page->state(), LegalDocumentPage::State::done);
    EXPECT_EQ(texts(page, QStringLiteral("legal-document-title")), QStringList{QStringLiteral("服务协议")});
    EXPECT_EQ(texts(page, QStringLiteral("legal-document-updated")), QStringList{QStringLiteral("2026-12-15")});
    EXPECT_EQ(texts(page, QStringLiteral("legal-document-heading")),
              (QStringList{QStringLiteral("一"), QStringLiteral("二")}));
    EXPECT_EQ(texts(page, QStringLiteral("legal-document-paragraph")),
              (QStringList{QStringLiteral("甲"), QStringLiteral("乙")}));
    auto* paragraph = page->findChild<QLabel*>(QStringLiteral("legal-document-paragraph"));
    EXPECT_TRUE(paragraph->textInteractionFlags() & Qt::TextSelectableByMouse);
}

TEST_F(LegalDocumentPageTest, UnreadableAssetShowsTheFailureText)
{
    struct Case
    {
        const char* name;
        std::optional<QByteArray> body;
    };
    // One row fails in the reader, one as JSON and one in a section field; the page shows them
    // alike.
    const Case cases[] = {{"missing", std::nullopt},
                          {"not json", QByteArray("{oops")},
                          {"number paragraph",
                           QByteArray(R"({"title":"t","updated":"u","sections":[{"heading":"h","paragraphs":[1]}]})")}};
    // Set before the page is made, since the language picks both privacy_en.json and the failure
    // text.
    LanguageScope en(S::Kind::En);
    nav.setRoot(QStringLiteral("LoginPage"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        assets.files.clear();
        if (c.body)
            assets.files.insert(QStringLiteral("assets/legal/privacy_en.json"), *c.body);
        LegalDocumentPage* page = open(true);
        EXPECT_EQ(page->state(), LegalDocumentPage::State::failed);
        EXPECT_EQ(texts(page, QStringLiteral("legal-document-failure")), QStringList{QStringLiteral("Loading failed")});
        AppNavigator::pop(page);
        NavHarness::settle();
    }
}

TEST_F(LegalDocumentPageTest, LanguageChangeLoadsTheOtherAsset)
{
    assets.files.insert(QStringLiteral("assets/legal/privacy_zh.json"),
                        R"({"title":"简","updated":"u","sections":[]})");
    assets.files.insert(QStringLiteral("assets/legal/privacy_zh_Hant.json"),
                        R"({"title":"繁","updated":"u","sections":[]})");
    nav.setRoot(QStringLiteral("LoginPage"));
    LegalDocumentPage* page = open(true);
    EXPECT_EQ(texts(page, QStringLiteral("legal-document-title")), QStringList{QStringLiteral("简")});
    {
        // The language changes first and the event follows, as the page works out its new path on
        // the event.
        LanguageScope hant(S::Kind::ZhHant);
        QEvent change(QEvent::LanguageChange);
        // sendEvent returns after the page has handled the event, so the loading state can be
        // checked before settling lets the load finish.
        QCoreApplication::sendEvent(page, &change);
        EXPECT_EQ(page->state(), LegalDocumentPage::State::loading) << "progress while the other asset loads";
        NavHarness::settle();
        EXPECT_EQ(page->assetPath(), QStringLiteral("assets/legal/privacy_zh_Hant.json"));
        EXPECT_EQ(texts(page, QStringLiteral("legal-document-title")), QStringList{QStringLiteral("繁")});
    }
    // Exactly one read per language: the first asset is not read again on the switch.
    EXPECT_EQ(assets.asked,
              (QStringList{QStringLiteral("assets/legal/privacy_zh.json"),
                           QStringLiteral("assets/legal/privacy_zh_Hant.json")}));
}
