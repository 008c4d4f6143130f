/*
 * Keeps four appearance choices in memory, reads them from the preferences and writes them back.
 * The UI style and the classic palette go through a save chain: the write comes first, and the
 * value is published once it has succeeded. The theme mode and the palette work the other way
 * round, publishing at once and storing afterwards. Loading publishes as well, but just when the
 * stored choice differs from the one held.
 */
#include "core/ui/theme/theme_controllers.h"

#include "core/storage/pref_keys.h"
#include "core/storage/prefs.h"

#include <QFuture>
#include <QPromise>
#include <qcoro/qcorofuture.h>

namespace themedetail {

// The place of one save in the queue. It is shared between the save that finishes it and the save
// waiting on it, so it lives until both have let go.
struct SaveChain::Link
{
    QPromise<void> promise;
    QFuture<void> future = promise.future();
    Link() { promise.start(); }
};

// `step` is taken by value so that it lives in this coroutine's frame: a lambda coroutine reaches
// its captures through the lambda object, which must outlast every suspension. The chain itself
// must outlive its saves too, since last_ is touched after the waits.
QCoro::Task<void> SaveChain::run(std::function<QCoro::Task<void>()> step)
{
    const std::shared_ptr<Link> previous = last_;
    const auto mine = std::make_shared<Link>();
    // Becoming the tail before the first suspension is what fixes the order: a save asked for
    // during the wait queues behind this one, not beside it.
    last_ = mine;
    if (previous && !previous->future.isFinished())
        co_await previous->future;
    std::exception_ptr failure;
    try {
        co_await step();
    } catch (...) {
        // Held back until the link is finished; leaving here with the exception would keep the
        // next save waiting for good.
        failure = std::current_exception();
    }
    mine->promise.finish();
    // Clear the tail only if no later save has joined. With A running and B queued, last_ is B's
    // link, so A leaves it alone and pending() stays true until B is done.
    if (last_ == mine)
        last_.reset();
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace themedetail

// ---- UI style ----

UiStyleController::UiStyleController()
{
    resetForTests();
}

UiStyleController& UiStyleController::instance()
{
    // Never deleted, so the reference stays good until the process ends.
    static UiStyleController* c = new UiStyleController;
    return *c;
}

// Also the constructor's way of installing the default reader and writer. It assigns value_
// directly, so `changed` is not emitted, and saves already in the chain are left running.
void UiStyleController::resetForTests()
{
    value_ = UiStyle::modern;
    reader_ = [] { return Prefs::getString(PrefKeys::uiStyle); };
    writer_ = &UiStyleController::persist;
}

void UiStyleController::setValue(UiStyle v)
{
    if (v == value_)
        return;
    value_ = v;
    emit changed();
}

void UiStyleController::loadFromPrefs()
{
    // Nothing stored, or any text other than "classic", means modern.
    setValue(reader_() == QStringLiteral("classic") ? UiStyle::classic : UiStyle::modern);
}

QCoro::Task<void> UiStyleController::persist(UiStyle style)
{
    try {
        co_await Prefs::setString(PrefKeys::uiStyle, uiStyleName(style));
    } catch (const PrefsWriteError&) {
        // Callers get one error type for a refused write; other exceptions pass through unchanged.
        throw ThemeSaveError("Failed to save UI style");
    }
}

QCoro::Task<void> UiStyleController::setStyle(UiStyle style)
{
    return chain_.run([this, style]() -> QCoro::Task<void> {
        // If the write throws, setValue is not reached: the old style stays in force and the error
        // goes to whoever awaits the save.
        co_await writer_(style);
        setValue(style);
    });
}

// ---- theme mode ----

ThemeModeController& ThemeModeController::instance()
{
    static ThemeModeController* c = new ThemeModeController;
    return *c;
}

void ThemeModeController::resetForTests()
{
    value_ = ThemeMode::system;
}

void ThemeModeController::loadFromPrefs()
{
    const auto stored = Prefs::getString(PrefKeys::themeMode);
    // Missing or unknown text falls back to following the system.
    const ThemeMode mode = stored == QStringLiteral("light") ? ThemeMode::light
        : stored == QStringLiteral("dark")                   ? ThemeMode::dark
                                                             : ThemeMode::system;
    if (mode != value_) {
        value_ = mode;
        emit changed();
    }
}

QCoro::Task<void> ThemeModeController::setMode(ThemeMode mode)
{
    if (mode != value_) {
        value_ = mode;
        emit changed();
    }
    // Runs even when the mode was already in force, and a failed write does not take back the
    // value published above.
    co_await Prefs::setString(PrefKeys::themeMode, themeModeName(mode));
}

// ---- palette ----

ThemePaletteController& ThemePaletteController::instance()
{
    static ThemePaletteController* c = new ThemePaletteController;
    return *c;
}

void ThemePaletteController::resetForTests()
{
    value_ = ThemePalette::blue;
}

void ThemePaletteController::loadFromPrefs()
{
    const ThemePalette p = ThemePalette::fromId(Prefs::getString(PrefKeys::themePalette));
    if (!(p == value_)) {
        value_ = p;
        emit changed();
    }
}

QCoro::Task<void> ThemePaletteController::setPalette(ThemePalette palette)
{
    if (!(palette == value_)) {
        value_ = palette;
        emit changed();
    }
    co_await Prefs::setString(PrefKeys::themePalette, palette.id());
}

// ---- classic palette ----

ClassicThemePaletteController::ClassicThemePaletteController()
{
    resetForTests();
}

ClassicThemePaletteController& ClassicThemePaletteController::instance()
{
    static ClassicThemePaletteController* c = new ClassicThemePaletteController;
    return *c;
}

void ClassicThemePaletteController::resetForTests()
{
    value_.reset();
    reader_ = [] { return Prefs::getString(PrefKeys::classicThemePalette); };
    writer_ = &ClassicThemePaletteController::persist;
}

void ClassicThemePaletteController::setValue(std::optional<ThemePalette> v)
{
    if (v == value_)
        return;
    value_ = v;
    emit changed();
}

// Looks the stored text up among the known palette ids. Nothing stored, or a text that matches no
// id, gives an empty choice.
void ClassicThemePaletteController::loadFromPrefs()
{
    const auto stored = reader_();
    std::optional<ThemePalette> found;
    if (stored)
        for (const ThemePalette p : ThemePalette::values())
            if (p.id() == *stored) {
                found = p;
                break;
            }
    setValue(found);
}

namespace {
// Takes the text by value because it must survive in the frame while the write is awaited.
QCoro::Task<void> storeClassicPalette(QString text)
{
    try {
        co_await Prefs::setString(PrefKeys::classicThemePalette, text);
    } catch (const PrefsWriteError&) {
        throw ThemeSaveError("Failed to save classic theme palette");
    }
}
} // namespace

QCoro::Task<void> ClassicThemePaletteController::persist(std::optional<ThemePalette> palette)
{
    // The text is made before the coroutine starts, so the frame holds only a string.
    return storeClassicPalette(palette ? palette->id() : QStringLiteral("original"));
}

QCoro::Task<void> ClassicThemePaletteController::setPalette(std::optional<ThemePalette> palette)
{
    // Same order as the UI style: the palette is published after its write has succeeded, and an
    // empty choice is saved like any other.
    return chain_.run([this, palette]() -> QCoro::Task<void> {
        co_await writer_(palette);
        setValue(palette);
    });
}
