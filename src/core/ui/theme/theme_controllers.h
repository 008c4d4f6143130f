/*
 * Holds the appearance choices as process-wide objects that the rest of the program reads and
 * listens to. A choice enters by loading the preferences or through a setter that returns a task,
 * and leaves through value() and the `changed` signal. Two of the controllers queue their saves in
 * a SaveChain and take replaceable readers and writers; the other two talk to the preferences
 * directly.
 */
#pragma once

#include "core/ui/theme/theme_palette.h"

#include <QObject>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <stdexcept>

// Raised when the store refuses an appearance choice.
class ThemeSaveError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

namespace themedetail {
// One save in a chain of saves: later saves wait for it to finish, whatever its outcome.
class SaveChain
{
public:
    // Runs `step` after the saves asked for earlier have ended, and hands its exception to the
    // awaiter. An earlier save's failure does not stop or reach a later one.
    QCoro::Task<void> run(std::function<QCoro::Task<void>()> step);
    // True from the moment a save is asked for until the last one queued has succeeded or failed.
    bool pending() const { return static_cast<bool>(last_); }

private:
    struct Link;
    // The newest save, which the next one waits for; null when the chain is idle.
    std::shared_ptr<Link> last_;
};
} // namespace themedetail

// Process-wide appearance choices. Each notifies through `changed` only when its value changes.
class UiStyleController : public QObject
{
    Q_OBJECT
public:
    using Reader = std::function<std::optional<QString>()>;
    using Writer = std::function<QCoro::Task<void>(UiStyle)>;

    static UiStyleController& instance();
    UiStyle value() const { return value_; }
    void loadFromPrefs();
    // Writes, then publishes; saves run one after another in the order they were asked for.
    QCoro::Task<void> setStyle(UiStyle style);
    bool hasPendingSave() const { return chain_.pending(); }

    void setReader(Reader r) { reader_ = std::move(r); }
    // The writer is looked up when a save's turn comes, so a save still queued uses the one set by
    // then.
    void setWriter(Writer w) { writer_ = std::move(w); }
    void resetForTests();

signals:
    void changed();

private:
    UiStyleController();
    static QCoro::Task<void> persist(UiStyle style);
    void setValue(UiStyle v);

    UiStyle value_ = UiStyle::modern;
    Reader reader_;
    Writer writer_;
    themedetail::SaveChain chain_;
};

// Has no save chain: value() already gives the new mode while the write is still under way.
class ThemeModeController : public QObject
{
    Q_OBJECT
public:
    static ThemeModeController& instance();
    ThemeMode value() const { return value_; }
    void loadFromPrefs();
    // Publishes at once, then stores.
    QCoro::Task<void> setMode(ThemeMode mode);
    void resetForTests();

signals:
    void changed();

private:
    ThemeModeController() = default;
    ThemeMode value_ = ThemeMode::system;
};

class ThemePaletteController : public QObject
{
    Q_OBJECT
public:
    static ThemePaletteController& instance();
    ThemePalette value() const { return value_; }
    void loadFromPrefs();
    // Publishes first and stores second, so listeners do not wait for the write.
    QCoro::Task<void> setPalette(ThemePalette palette);
    void resetForTests();

signals:
    void changed();

private:
    ThemePaletteController() = default;
    ThemePalette value_ = ThemePalette::blue;
};

// The palette chosen for the classic look, kept apart from the one in ThemePaletteController.
// Saves are queued, and publishing waits for the write.
class ClassicThemePaletteController : public QObject
{
    Q_OBJECT
public:
    using Reader = std::function<std::optional<QString>()>;
    using Writer = std::function<QCoro::Task<void>(std::optional<ThemePalette>)>;

    static ClassicThemePaletteController& instance();
    std::optional<ThemePalette> value() const { return value_; }
    void loadFromPrefs();
    QCoro::Task<void> setPalette(std::optional<ThemePalette> palette);
    bool hasPendingSave() const { return chain_.pending(); }

    void setReader(Reader r) { reader_ = std::move(r); }
    void setWriter(Writer w) { writer_ = std::move(w); }
    void resetForTests();

signals:
    void changed();

private:
    ClassicThemePaletteController();
    static QCoro::Task<void> persist(std::optional<ThemePalette> palette);
    void setValue(std::optional<ThemePalette> v);

    // Empty means that no palette is chosen; it is stored as the text "original".
    std::optional<ThemePalette> value_;
    Reader reader_;
    Writer writer_;
    themedetail::SaveChain chain_;
};
