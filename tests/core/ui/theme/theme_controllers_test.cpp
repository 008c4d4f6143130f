/*
 * Checks how four theme settings are loaded from stored preferences and saved back. The
 * controllers are single shared instances over one preference store, so the fixture resets both
 * before each test. Saving comes in two orders: the UI style and the classic palette are written
 * first and published only if the write succeeds, while the mode and the modern palette are
 * published first and written afterwards. Tests swap in their own writer to hold a write open or
 * make it fail, and watch the value, the changed signal and the stored text.
 */
#include "core/storage/prefs.h"
#include "core/ui/theme/theme_controllers.h"
#include "support/failure_of.h"

#include <QFuture>
#include <QPromise>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

namespace {

class ThemeControllers : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The store is reset and opened before the controllers, and init is waited for, so each
        // test begins with an empty, usable store.
        Prefs::resetForTests();
        QCoro::waitFor(Prefs::init());
        UiStyleController::instance().resetForTests();
        ThemeModeController::instance().resetForTests();
        ThemePaletteController::instance().resetForTests();
        ClassicThemePaletteController::instance().resetForTests();
    }
    // Blocks until the write is done, so a load straight afterwards sees it. A nullopt stands for
    // no stored text, which is a different case from an empty string.
    void store(const char* key, std::optional<QString> v) { QCoro::waitFor(Prefs::setString(QLatin1String(key), v)); }
};

// A write the test completes by hand, so that two saves overlap.
struct HeldWrite
{
    std::shared_ptr<QPromise<void>> promise = std::make_shared<QPromise<void>>();
    bool fail = false;
    // Once started, the promise keeps its future unfinished until the test calls finish, and a
    // coroutine awaiting it stays suspended until then.
    HeldWrite() { promise->start(); }
    QCoro::Task<void> wait(const std::shared_ptr<bool>& failFlag)
    {
        // The coroutine keeps its own share of the promise, so the state it waits on survives even
        // if the HeldWrite goes first. The flag is taken by reference, so the caller's pointer has
        // to live until the wait ends.
        auto p = promise;
        co_await p->future();
        // Read only after the wait, so the failure comes out of a write that was already under way
        // and not at the call.
        if (*failFlag)
            throw ThemeSaveError("Failed to save UI style");
    }
};

} // namespace

TEST_F(ThemeControllers, StoredTextsLoadWithFallbacks)
{
    struct Case
    {
        std::optional<QString> style, mode, palette, classic;
        UiStyle wantStyle;
        ThemeMode wantMode;
        ThemePalette wantPalette;
        std::optional<ThemePalette> wantClassic;
    };
    // Stored names are matched by exact case: "classic" loads the classic style, but "Classic"
    // falls back to modern and "Dark" to system. For the classic palette, missing, empty and
    // unknown texts and "original" all give nullopt.
    const Case cases[] = {
        {std::nullopt, std::nullopt, std::nullopt, std::nullopt, UiStyle::modern, ThemeMode::system, ThemePalette::blue,
         std::nullopt},
        {QStringLiteral("classic"), QStringLiteral("light"), QStringLiteral("rose"), QStringLiteral("teal"),
         UiStyle::classic, ThemeMode::light, ThemePalette::rose, ThemePalette::teal},
        {QStringLiteral("Classic"), QStringLiteral("dark"), QStringLiteral("Ocean"), QStringLiteral("original"),
         UiStyle::modern, ThemeMode::dark, ThemePalette::blue, std::nullopt},
        {QStringLiteral("modern"), QStringLiteral("system"), QStringLiteral("slate"), QStringLiteral("Lagoon"),
         UiStyle::modern, ThemeMode::system, ThemePalette::slate, std::nullopt},
        {QString(), QStringLiteral("Dark"), QString(), QString(), UiStyle::modern, ThemeMode::system,
         ThemePalette::blue, std::nullopt},
    };
    // The controllers are not reset between rows, so a fallback must also replace what the row
    // before left: the third row has to turn classic, rose and teal into modern, blue and nullopt.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style.value_or("<none>").toStdString() + "/" + c.mode.value_or("<none>").toStdString());
        store("app_ui_style", c.style);
        store("app_theme_mode", c.mode);
        store("app_theme_palette", c.palette);
        store("app_classic_theme_palette", c.classic);
        UiStyleController::instance().loadFromPrefs();
        ThemeModeController::instance().loadFromPrefs();
        ThemePaletteController::instance().loadFromPrefs();
        ClassicThemePaletteController::instance().loadFromPrefs();
        EXPECT_EQ(UiStyleController::instance().value(), c.wantStyle);
        EXPECT_EQ(ThemeModeController::instance().value(), c.wantMode);
        EXPECT_EQ(ThemePaletteController::instance().value(), c.wantPalette);
        EXPECT_EQ(ClassicThemePaletteController::instance().value(), c.wantClassic);
    }
}

TEST_F(ThemeControllers, StyleSavesStoreTheNameAndThenPublish)
{
    auto& c = UiStyleController::instance();
    QSignalSpy spy(&c, &UiStyleController::changed);
    QCoro::waitFor(c.setStyle(UiStyle::classic));
    EXPECT_EQ(Prefs::getString(QStringLiteral("app_ui_style")), QStringLiteral("classic"));
    EXPECT_EQ(c.value(), UiStyle::classic);
    EXPECT_EQ(spy.count(), 1);
    // The same value again is written but notifies nobody.
    QCoro::waitFor(Prefs::setString(QStringLiteral("app_ui_style"), QStringLiteral("x")));
    // The stored text was changed to "x" behind the controller's back, so finding "classic" again
    // proves that the write took place although the value was already in force.
    QCoro::waitFor(c.setStyle(UiStyle::classic));
    EXPECT_EQ(Prefs::getString(QStringLiteral("app_ui_style")), QStringLiteral("classic"));
    EXPECT_EQ(spy.count(), 1);
    EXPECT_FALSE(c.hasPendingSave());
}

TEST_F(ThemeControllers, OverlappingStyleSavesRunInOrderAndAFailureDoesNotBlockTheNext)
{
    auto& c = UiStyleController::instance();
    HeldWrite first;
    auto firstFails = std::make_shared<bool>(true);
    QStringList log;
    int call = 0;
    // Only the first call is held; later ones run straight through. The log therefore shows
    // whether a save began before the one ahead of it had ended.
    c.setWriter([&](UiStyle s) -> QCoro::Task<void> {
        const int n = ++call;
        log << QStringLiteral("start %1 %2").arg(n).arg(uiStyleName(s));
        if (n == 1)
            co_await first.wait(firstFails);
        log << QStringLiteral("end %1").arg(n);
    });
    QSignalSpy spy(&c, &UiStyleController::changed);
    // All three are asked for before any can finish. The first reaches the writer at once and is
    // suspended there.
    auto a = c.setStyle(UiStyle::classic);
    auto b = c.setStyle(UiStyle::modern);
    auto d = c.setStyle(UiStyle::classic);
    EXPECT_EQ(log, QStringList{QStringLiteral("start 1 classic")}); // the others wait
    EXPECT_TRUE(c.hasPendingSave());
    first.promise->finish();
    // The failure goes to the caller of the first save alone; the two behind it still run, in the
    // order they were asked for.
    EXPECT_EQ(failureOf(std::move(a)), QStringLiteral("Failed to save UI style"));
    EXPECT_EQ(c.value(), UiStyle::modern); // the failed save left the value as it was
    // An empty text means that the save did not fail.
    EXPECT_EQ(failureOf(std::move(b)), QString());
    EXPECT_EQ(failureOf(std::move(d)), QString());
    EXPECT_EQ(log,
              (QStringList{QStringLiteral("start 1 classic"), QStringLiteral("start 2 modern"), QStringLiteral("end 2"),
                           QStringLiteral("start 3 classic"), QStringLiteral("end 3")}));
    EXPECT_EQ(c.value(), UiStyle::classic);
    EXPECT_EQ(spy.count(), 1); // modern was already in force; classic notified once
    EXPECT_FALSE(c.hasPendingSave());
}

TEST_F(ThemeControllers, ClassicPaletteFailureKeepsTheOldValue)
{
    auto& c = ClassicThemePaletteController::instance();
    QCoro::waitFor(c.setPalette(ThemePalette::green));
    EXPECT_EQ(Prefs::getString(QStringLiteral("app_classic_theme_palette")), QStringLiteral("green"));
    QCoro::waitFor(c.setPalette(std::nullopt));
    // Going back to no palette is stored as the word "original", not by removing the entry.
    EXPECT_EQ(Prefs::getString(QStringLiteral("app_classic_theme_palette")), QStringLiteral("original"));
    EXPECT_EQ(c.value(), std::nullopt);

    c.setWriter([](std::optional<ThemePalette>) -> QCoro::Task<void> {
        throw ThemeSaveError("Failed to save classic theme palette");
        // Never reached, but it makes the lambda a coroutine: the exception then travels inside
        // the returned task instead of leaving the call directly.
        co_return;
    });
    QSignalSpy spy(&c, &ClassicThemePaletteController::changed);
    EXPECT_EQ(failureOf(c.setPalette(ThemePalette::red)), QStringLiteral("Failed to save classic theme palette"));
    EXPECT_EQ(c.value(), std::nullopt);
    // The write comes before the publishing, so a failed one changes no value and notifies nobody.
    EXPECT_EQ(spy.count(), 0);
    EXPECT_FALSE(c.hasPendingSave());
}

TEST_F(ThemeControllers, ModeAndPalettePublishBeforeStoring)
{
    auto& mode = ThemeModeController::instance();
    // Starts as a text that is never stored, so a listener that did not run cannot be mistaken for
    // one that found nothing stored.
    std::optional<QString> storedWhenNotified = QStringLiteral("unset");
    QObject::connect(&mode, &ThemeModeController::changed, &mode,
                     [&] { storedWhenNotified = Prefs::getString(QStringLiteral("app_theme_mode")); });
    QCoro::waitFor(mode.setMode(ThemeMode::dark));
    EXPECT_EQ(storedWhenNotified, std::nullopt); // listeners ran before the write
    EXPECT_EQ(Prefs::getString(QStringLiteral("app_theme_mode")), QStringLiteral("dark"));
    // The listener refers to a local of this test, while the controller lives on after it, so the
    // connection must be cut here.
    QObject::disconnect(&mode, nullptr, &mode, nullptr);

    auto& palette = ThemePaletteController::instance();
    QSignalSpy spy(&palette, &ThemePaletteController::changed);
    QCoro::waitFor(palette.setPalette(ThemePalette::teal));
    QCoro::waitFor(palette.setPalette(ThemePalette::teal));
    // The second save of teal changed nothing, so only the first one notified.
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(Prefs::getString(QStringLiteral("app_theme_palette")), QStringLiteral("teal"));
}
