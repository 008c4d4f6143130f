/*
 * Checks a page that saves a packaged QR picture to an album. The page reaches its files and the
 * album through static hooks, which the tests replace with fakes, so each hook is shared state
 * that has to be put back. The fixture copies the hooks first, a test installs its own, and open()
 * then pushes the page into a fresh window. Tests reach the page's widgets by object name, and
 * either wait on the event loop or await the save task before they judge the outcome.
 */
#include "core/app/app_navigator.h"
#include "core/ui/adaptive/window_class.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/nav/frame_scheduler.h"
#include "core/utils/completion.h"
#include "features/notify/wechat_page.h"
#include "support/await_task.h"
#include "support/language_scope.h"
#include "support/look_scope.h"
#include "support/nav_harness.h"
#include "support/shots.h"

#include <QLabel>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

// The WeChat notification page: which packaged picture a save takes, one save at a time, the
// outcome, and the two arrangements of the modern card.

namespace {

// Upper limit in milliseconds for a wait. qWaitFor returns as soon as its condition holds, so the
// full time is spent just when something fails.
constexpr int kBound = 5000;

// Puts the page's seams back after each test.
class WechatPageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Copied before the test body runs, because the accessors hand out the shared hooks
        // themselves and a test assigns straight into them.
        loader = WechatPage::qrcodeLoader();
        writer = WechatPage::albumWriter();
        reader = WechatPage::assetReader();
    }
    void TearDown() override
    {
        // The window goes first, so the page is destroyed while the test's own hooks are still
        // installed.
        nav.reset();
        WechatPage::qrcodeLoader() = loader;
        WechatPage::albumWriter() = writer;
        WechatPage::assetReader() = reader;
    }

    // Only these packaged files exist, each holding its own name as its bytes.
    static void onlyAssets(const QStringList& folders)
    {
        // The folders are captured by value because the hook outlives this call. Each entry
        // carries its own slash: "2.0x/" answers for assets/images/2.0x/qrcode.png, and a null
        // entry answers for the plain folder. Returning the path as the bytes lets a test see
        // which file was picked.
        WechatPage::assetReader() = [folders](const QString& path) -> std::optional<QByteArray> {
            for (const QString& f : folders)
                if (path == u"assets/images/"_s + f + u"qrcode.png"_s)
                    return path.toUtf8();
            return std::nullopt;
        };
    }

    WechatPage* open(QSize size = QSize(1000, 800))
    {
        nav = std::make_unique<NavHarness>(size);
        nav->setRoot(u"ShopPage"_s);
        auto* page = new WechatPage;
        auto pushed = AppNavigator::push(page);
        NavHarness::settle();
        return page;
    }
    // Looks the label up afresh on each call and gives null when there is none, so the same call
    // serves to wait for the outcome to appear and to vanish.
    QLabel* result() const { return nav->window->findChild<QLabel*>(u"wechat.result-text"_s); }

    WechatPage::Loader loader;
    WechatPage::AlbumWriter writer;
    WechatPage::AssetReader reader;
    std::unique_ptr<NavHarness> nav;
};

} // namespace

TEST_F(WechatPageTest, TheLargestPackagedPictureIsTaken)
{
    // Each case removes the largest remaining picture, so the expected choice steps down from 3.0x
    // to 2.0x to the plain one, and then to nothing.
    const struct
    {
        QStringList present;
        std::optional<QByteArray> loaded;
    } cases[] = {
        {{u"3.0x/"_s, u"2.0x/"_s, QString()}, QByteArray("assets/images/3.0x/qrcode.png")},
        {{u"2.0x/"_s, QString()}, QByteArray("assets/images/2.0x/qrcode.png")},
        {{QString()}, QByteArray("assets/images/qrcode.png")},
        {{}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.present.join(u',').toStdString());
        onlyAssets(c.present);
        EXPECT_EQ(awaitTask(WechatPage::loadQrcode()), c.loaded);
    }
    // The build packages all three.
    WechatPage::assetReader() = reader;
    // Reads through the fixture's saved copy of the real reader, so these are true image bytes.
    // The width follows the folder's scale: 150 plain, 300 for 2.0x, 450 for 3.0x.
    for (const QString& f : {u"3.0x/"_s, u"2.0x/"_s, QString()}) {
        QImage image;
        ASSERT_TRUE(image.loadFromData(*reader(u"assets/images/"_s + f + u"qrcode.png"_s))) << f.toStdString();
        EXPECT_EQ(image.width(), f.isEmpty() ? 150 : f == u"2.0x/" ? 300 : 450);
    }
}

TEST_F(WechatPageTest, TwoQuickTapsSaveOnceAndTheOutcomeStandsFor600Ms)
{
    onlyAssets({u"2.0x/"_s, QString()});
    // Holds the first save open for as long as the test needs. The writer notes its call before it
    // waits, so a second save would show up in writes even with the gate shut.
    auto gate = std::make_shared<Completion>();
    QList<std::pair<QByteArray, QString>> writes;
    WechatPage::albumWriter() = [gate, &writes](QByteArray bytes, QString name) -> QCoro::Task<bool> {
        writes.append({bytes, name});
        co_await Completion::wait(gate);
        co_return true;
    };
    WechatPage* page = open();
    auto* save = nav->window->findChild<QWidget*>(u"wechat.save"_s);
    ASSERT_NE(save, nullptr);
    // The gate is still shut for both clicks, so the second one lands while the first save is
    // under way.
    QTest::mouseClick(save, Qt::LeftButton, {}, save->rect().center());
    QTest::mouseClick(save, Qt::LeftButton, {}, save->rect().center());
    NavHarness::settle();
    EXPECT_TRUE(page->isSaving());
    EXPECT_NE(nav->window->findChild<QWidget*>(u"wechat.saving"_s), nullptr) << "the indicator while it saves";
    gate->finish();
    ASSERT_TRUE(QTest::qWaitFor([&] { return result() != nullptr; }, kBound));
    ASSERT_EQ(writes.size(), 1);
    EXPECT_EQ(writes.first().first, QByteArray("assets/images/2.0x/qrcode.png")) << "3.0x missing: the 2.0x bytes";
    EXPECT_EQ(writes.first().second, u"qrcode"_s);
    EXPECT_EQ(result()->text(), u"保存成功"_s);
    EXPECT_TRUE(result()->isVisible());
    EXPECT_EQ(result()->size(), QSize(150, 40));
    EXPECT_EQ(nav->window->findChild<QWidget*>(u"wechat.saving"_s), nullptr);
    // The interval is read from the timer rather than measured, which keeps a slow machine from
    // failing the test. The wait below just shows that the label does go away.
    auto* timer = nav->window->findChild<QTimer*>(u"wechat.result-timer"_s);
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->interval(), 600);
    EXPECT_TRUE(QTest::qWaitFor([&] { return result() == nullptr; }, kBound));
    EXPECT_FALSE(page->isSaving());
}

TEST_F(WechatPageTest, ARefusedAlbumOrNoPictureFailsAndThePageIsReadyAgain)
{
    const struct
    {
        const char* name;
        QStringList assets;
        bool writerThrows;
        S::Kind kind;
        // Compared exactly, including the space at the end of each failure text; the success text
        // has none.
        QString shown;
    } cases[] = {
        {"refused", {QString()}, false, S::Kind::Zh, u"保存失败 "_s},
        {"no picture", {}, false, S::Kind::ZhHant, u"儲存失敗 "_s},
        {"writer fails", {QString()}, true, S::Kind::En, u"Save failed "_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LanguageScope language(c.kind);
        onlyAssets(c.assets);
        int calls = 0;
        // A plain copy for the writer to capture by value. The counter is captured by reference,
        // and the next case installs a new writer before it opens its page.
        const bool throws = c.writerThrows;
        WechatPage::albumWriter() = [&calls, throws](QByteArray, QString) -> QCoro::Task<bool> {
            ++calls;
            // The co_return makes this lambda a coroutine, so the exception is kept in the task
            // and comes out where the page awaits it, not at the call.
            if (throws)
                throw std::runtime_error("disk full");
            co_return false;
        };
        WechatPage* page = open();
        awaitTask(page->save());
        ASSERT_NE(result(), nullptr);
        EXPECT_EQ(result()->text(), c.shown);
        EXPECT_FALSE(page->isSaving());
        // With no picture the save fails before it reaches the writer, so the count stays 0.
        // Otherwise it is 1 here and 2 after the second try.
        EXPECT_EQ(calls, c.assets.isEmpty() ? 0 : 1);
        awaitTask(page->save());
        EXPECT_EQ(calls, c.assets.isEmpty() ? 0 : 2) << "a second try runs";
        // Closes the window while this case's language and counter still exist.
        nav.reset();
    }
}

TEST_F(WechatPageTest, TheModernCardGoesWideFrom584InsideOnWideWindows)
{
    // The last argument moves the boundary: with false 584 is enough, with true 639 is too little
    // and 640 is enough. The window class counts as well, since medium stays narrow at 700, past
    // both boundaries.
    EXPECT_FALSE(WechatPage::wideArrangement(WindowClass::expanded, 583, false));
    EXPECT_TRUE(WechatPage::wideArrangement(WindowClass::expanded, 584, false));
    EXPECT_FALSE(WechatPage::wideArrangement(WindowClass::medium, 700, false));
    EXPECT_FALSE(WechatPage::wideArrangement(WindowClass::expanded, 639, true));
    EXPECT_TRUE(WechatPage::wideArrangement(WindowClass::large, 640, true));

    const struct
    {
        QSize window;
        const char* arrangement;
    } cases[] = {{QSize(1000, 800), "wechat.brand-wide-layout"}, {QSize(500, 800), "wechat.brand-vertical-layout"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arrangement);
        open(c.window);
        EXPECT_NE(nav->window->findChild<QWidget*>(QString::fromLatin1(c.arrangement)), nullptr);
        auto* qr = nav->window->findChild<QWidget*>(u"wechat.qrcode"_s);
        ASSERT_NE(qr, nullptr);
        // The code must stay square and no wider than 320 in either arrangement.
        EXPECT_EQ(qr->width(), qr->height());
        EXPECT_LE(qr->width(), 320);
        EXPECT_FALSE(qr->accessibleName().isEmpty());
        nav.reset();
    }
}

TEST_F(WechatPageTest, Pictures)
{
    const S::Kind kinds[] = {S::Kind::Zh, S::Kind::ZhHant, S::Kind::En};
    for (const UiStyle style : {UiStyle::modern, UiStyle::classic})
        for (const Brightness b : {Brightness::light, Brightness::dark})
            for (const QSize size : {QSize(420, 900), QSize(1280, 800)})
                for (int k = 0; k < 3; ++k) {
                    // Both scopes are set before the page is built and outlive it, because the
                    // window is reset at the end of the round. The loops give 2 x 2 x 2 x 3 = 24
                    // pictures, named like wechat-modern-light-420-0, where the last number is the
                    // index into kinds.
                    LookScope look(style, b);
                    LanguageScope language(kinds[k]);
                    open(size);
                    saveShot(nav->window->grab(),
                             u"wechat-%1-%2-%3-%4"_s
                                 .arg(style == UiStyle::classic ? u"classic"_s : u"modern"_s,
                                      b == Brightness::dark ? u"dark"_s : u"light"_s)
                                 .arg(size.width())
                                 .arg(k));
                    ASSERT_NE(nav->window->findChild<QWidget*>(u"wechat.instructions"_s), nullptr);
                    nav.reset();
                }
}
