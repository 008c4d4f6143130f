/*
 * Checks how a member QR code is turned into a picture, saved to the album and announced, and how
 * the widget that displays it chooses its size and layout. The picture is compared pixel by pixel
 * with the matrix encoded from the same text. The save test puts its own renderer and writer into
 * the album's replaceable slots, runs save to its end and then looks for the notice under the
 * navigator. Those slots outlive a single test, so whatever is put there has to be taken out
 * again. The widget tests need no album and check the size arithmetic first, then a real window.
 */
#include "features/vip/vip_qr_album.h"

#include "core/ui/dialogs/hud.h"
#include "features/vip/vip_qr_code.h"
#include "features/vip/vip_we_chat_qr_list.h"
#include "support/await_task.h"
#include "support/language_scope.h"
#include "support/nav_harness.h"

#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

constexpr int kBound = 5000;

// Swaps the album's renderer and writer for one test and puts the real ones back.
class AlbumScope
{
public:
    // Copies the current callables before the test assigns new ones, so the scope has to be
    // created ahead of the first replacement.
    AlbumScope() : renderer_(VipQrAlbum::pngRenderer()), writer_(VipQrAlbum::albumWriter()) {}
    // A failed ASSERT leaves the test early, but this destructor still runs, so later tests do not
    // inherit a writer that refers to dead local variables.
    ~AlbumScope()
    {
        VipQrAlbum::pngRenderer() = renderer_;
        VipQrAlbum::albumWriter() = writer_;
    }

private:
    VipQrAlbum::PngRenderer renderer_;
    VipQrAlbum::AlbumWriter writer_;
};

// Gives null when no notice is up. The save test relies on this both to see the notice appear and
// to wait until it has gone.
QLabel* notice(const NavHarness& nav)
{
    return nav.navigator->findChild<QLabel*>(u"vip-qr-result-text"_s);
}

} // namespace

TEST(VipQrAlbum, ThePictureIsASquareOf600WhoseCodeReachesTheEdges)
{
    const QString text = u"https://tessaro.example/vip/join?shop=900101"_s;
    const std::optional<QByteArray> png = VipQrAlbum::renderPng(text);
    ASSERT_TRUE(png);
    // The hex escape ends at P, which is not a hex digit, so this is the byte 0x89 followed by the
    // letters PNG.
    ASSERT_TRUE(png->startsWith("\x89PNG"));
    const QImage image = QImage::fromData(*png, "PNG");
    ASSERT_EQ(image.size(), QSize(600, 600));
    const std::optional<VipQrMatrix> matrix = VipQrMatrix::encode(text);
    ASSERT_TRUE(matrix);
    // Every module's centre has the module's colour: no quiet zone, nothing shifted.
    const double module = 600.0 / matrix->width;
    int wrong = 0;
    for (int row = 0; row < matrix->width; ++row)
        for (int col = 0; col < matrix->width; ++col) {
            const QColor c = image.pixelColor(int((col + 0.5) * module), int((row + 0.5) * module));
            // Mismatches are counted and checked once after the loop, so a shifted picture gives
            // one failure with a number instead of one for every module.
            if ((c.lightness() < 128) != matrix->isDark(row, col))
                ++wrong;
        }
    EXPECT_EQ(wrong, 0);
    // The three finder patterns start at the picture's own corners.
    for (const QPoint p : {QPoint(0, 0), QPoint(599, 0), QPoint(0, 599)})
        EXPECT_LT(image.pixelColor(p).lightness(), 128) << p.x() << "," << p.y();
    EXPECT_GT(image.pixelColor(599, 599).lightness(), 128) << "no finder at the fourth corner";
    EXPECT_FALSE(VipQrAlbum::renderPng(QString())) << "an empty text gives no picture";
}

TEST(VipQrAlbum, CodesUseLevelMAndTheSmallestVersion)
{
    // Version 1 at level M holds 14 bytes, version 2 holds 26: the sizes tell level and version.
    const struct
    {
        // Lower-case letters are outside QR's alphanumeric set, so these texts are encoded as
        // bytes and the byte capacities apply. The width is 17 + 4 * version: 14 letters fit
        // version 1 (21), 26 fit version 2 (25), and the 27th character forces version 3 (29).
        QString text;
        int width;
    } cases[] = {{u"ABCDEFGHIJKLMN"_s.toLower(), 21},
                 {u"abcdefghijklmnopqrstuvwxyz"_s, 25},
                 {u"abcdefghijklmnopqrstuvwxyz0"_s, 29}};
    for (const auto& c : cases)
        EXPECT_EQ(VipQrMatrix::encode(c.text).value_or(VipQrMatrix{}).width, c.width) << c.text.toStdString();
    EXPECT_FALSE(VipQrMatrix::encode(QString()));
}

TEST(VipQrAlbum, EverySaveEndsInItsNoticeAndFailuresSayNothingElse)
{
    AlbumScope scope;
    struct Case
    {
        const char* name;
        std::optional<QString> text;
        std::function<std::optional<QByteArray>(const QString&)> renderer; // none: the real one
        std::optional<bool> writes; // none: the writer throws
        // Compared exactly, including the space that ends the failure text.
        QString expected;
        // Stays true when the writer refuses or throws, because it was still reached. It is false
        // when the save has to stop earlier, with no text or no picture.
        bool writerCalled;
    };
    const Case cases[] = {
        {"saved", u"join-1"_s, {}, true, u"保存成功"_s, true},
        {"the gallery refuses", u"join-1"_s, {}, false, u"保存失败 "_s, true},
        {"the writer fails", u"join-1"_s, {}, std::nullopt, u"保存失败 "_s, true},
        {"no code yet", std::nullopt, {}, true, u"保存失败 "_s, false},
        {"an empty code", u""_s, {}, true, u"保存失败 "_s, false},
        {"nothing rendered", u"join-1"_s, [](const QString&) { return std::optional<QByteArray>(); }, true,
         u"保存失败 "_s, false},
        {"the renderer throws", u"join-1"_s,
         [](const QString&) -> std::optional<QByteArray> { throw std::runtime_error("no memory"); }, true,
         u"保存失败 "_s, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NavHarness nav(QSize(800, 600));
        nav.setRoot(u"Root"_s);
        // The history may already hold entries from earlier cases, so the check compares it with
        // this snapshot and not with an empty list.
        const QStringList hudBefore = Hud::history();
        QList<std::pair<int, QString>> written;
        VipQrAlbum::pngRenderer() = c.renderer ? c.renderer : [](const QString& t) { return VipQrAlbum::renderPng(t); };
        const std::optional<bool> writes = c.writes;
        // A coroutine lambda reads its captures from the closure object, not from its own frame,
        // so the closure must stay alive until the save has finished. The slot holds it until the
        // next case or the scope replaces it.
        VipQrAlbum::albumWriter() = [&written, writes](QByteArray bytes, QString name) -> QCoro::Task<bool> {
            written.append({int(bytes.size()), name});
            // The call is recorded before the throw, so the failing case still counts as one
            // write. The exception travels in the returned task and surfaces where that task is
            // awaited.
            if (!writes)
                throw std::runtime_error("disk full");
            co_return *writes;
        };
        // Runs the save to its end even when the renderer or the writer throws. An exception that
        // escaped from save would break the case before its notice is checked.
        awaitTask(VipQrAlbum::save(c.text));
        EXPECT_EQ(written.size(), c.writerCalled ? 1 : 0);
        if (!written.isEmpty()) {
            EXPECT_EQ(written.at(0).second, u"qrcode"_s);
            EXPECT_GT(written.at(0).first, 0);
        }
        QLabel* shown = notice(nav);
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->text(), c.expected);
        EXPECT_EQ(nav.navigator->findChild<QWidget*>(u"vip-qr-busy"_s), nullptr) << "the busy overlay is gone";
        EXPECT_EQ(Hud::history(), hudBefore) << "no other message";
        auto* timer = nav.navigator->findChild<QTimer*>(u"vip-qr-result-timer"_s);
        ASSERT_NE(timer, nullptr);
        EXPECT_EQ(timer->interval(), 600);
        EXPECT_TRUE(QTest::qWaitFor([&] { return notice(nav) == nullptr; }, kBound)) << "the notice goes by itself";
    }
}

TEST(VipQrAlbum, TheOutcomeIsShownInTheCurrentLanguage)
{
    const struct
    {
        S::Kind kind;
        QString saved, failed;
    } cases[] = {{S::Kind::Zh, u"保存成功"_s, u"保存失败 "_s},
                 {S::Kind::ZhHant, u"儲存成功"_s, u"儲存失敗 "_s},
                 {S::Kind::En, u"Saved successfully"_s, u"Save failed "_s}};
    for (const auto& c : cases) {
        LanguageScope language(c.kind);
        NavHarness nav(QSize(800, 600));
        nav.setRoot(u"Root"_s);
        // The two known outcomes are translated when shown. The third pair is a text with no
        // translation, which must come out unchanged in every language.
        for (const auto& [given, shown] : {std::pair{VipQrAlbum::kSaved, c.saved},
                                           std::pair{VipQrAlbum::kFailed, c.failed}, std::pair{u"其它"_s, u"其它"_s}}) {
            VipQrAlbum::showResult(given);
            // Results are shown one after another without waiting for the earlier notice to go, so
            // several labels may exist at once. The last one found is taken as the newest.
            QList<QLabel*> notices = nav.navigator->findChildren<QLabel*>(u"vip-qr-result-text"_s);
            ASSERT_FALSE(notices.isEmpty());
            EXPECT_EQ(notices.last()->text(), shown);
        }
    }
}

TEST(VipWeChatQrList, TheCodeSideFollowsTheWidthTheThemeAndTheWindow)
{
    const struct
    {
        const char* name;
        double available, window;
        bool dark, compact;
        // The side is the smallest of the limits that apply, never below zero. Dark takes 16 off
        // the available width: 200 - 16 = 184, and 10 - 16 is held at 0. Compact also caps it at
        // the window less 64: 380 - 64 = 316 beats the available 360, and 300 - 64 = 236.
        int side;
    } cases[] = {
        {"wide light window: at most 320", 900, 1200, false, false, 320},
        {"narrow block, light", 200, 1200, false, false, 200},
        {"dark: the white margin comes off", 200, 1200, true, false, 184},
        {"dark, still at most 320", 900, 1200, true, false, 320},
        {"compact: window less 64", 360, 380, false, true, 316},
        {"compact window below the 320 limit", 300, 300, false, true, 236},
        {"no room at all", 10, 1200, true, false, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VipWeChatQrList::qrSide(c.available, c.window, c.dark, c.compact), c.side) << c.name;
}

TEST(VipWeChatQrList, NarrowWindowsStackTheBlockWideOnesPutItInARow)
{
    const struct
    {
        QSize window;
        // The middle width of 700 is no longer a phone-sized window but still stacks, so the
        // switch to a row lies somewhere above it.
        bool row;
    } cases[] = {{QSize(420, 800), false}, {QSize(700, 800), false}, {QSize(1280, 800), true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window.width());
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* list = new VipWeChatQrList(u"join-1"_s);
        // The layout makes the list a child of the window, which lives on the stack and deletes
        // both at the end of each pass.
        layout->addWidget(list);
        window.resize(c.window);
        window.show();
        // The side follows from the widths the layout hands out, so the window must have been
        // shown and laid out before it is read.
        NavHarness::settle();
        EXPECT_EQ(list->isRowLayout(), c.row);
        EXPECT_TRUE(list->qrCode()->hasCode());
        EXPECT_LE(list->qrCode()->side(), 320);
        if (c.window.width() < 600) {
            EXPECT_LE(list->qrCode()->side(), c.window.width() - 64);
        }
        EXPECT_TRUE(list->saveButton()->isEnabled());
        // Taking the code away again must empty the square in place; the widget is not rebuilt for
        // it.
        list->setCode(std::nullopt);
        EXPECT_FALSE(list->qrCode()->hasCode()) << "an empty square until a code arrives";
    }
}
