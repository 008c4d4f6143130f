/*
 * The fakes record calls and answer from public fields: a test sets an answer, runs the code and
 * reads back what was asked. SetUp hands them to PlatformChannels and keeps shared pointers,
 * through which a test can change an answer at any time. DialogRecorder is not part of the
 * fixture: a test makes one and calls install() itself. TearDown resets the global channels,
 * dialogs and preferences, so the next test starts without them.
 */
#pragma once

// Fakes of the platform facilities and of the dialog services, and a fixture that installs them
// over a root navigator with a fresh preference store.

#include "core/platform/modal_dialog.h"
#include "core/platform/platform_channels.h"
#include "core/storage/prefs.h"
#include "core/ui/nav/navigator.h"
#include "core/ui/nav/route_view.h"

#include "await_task.h"
#include "support/nav_harness.h"

#include <QCoreApplication>
#include <QDir>
#include <QPushButton>
#include <gtest/gtest.h>

struct FakeUrlLauncher : UrlLauncher
{
    QStringList opened;
    // The answer of open(); the address is recorded either way, so a refused launch can be seen
    // too.
    bool result = true;
    int settingsOpened = 0;
    bool open(const QString& address) override
    {
        opened << address;
        return result;
    }
    bool openAppSettings() override
    {
        ++settingsOpened;
        return true;
    }
};

struct FakeImagePicker : ImageFilePicker
{
    std::optional<QString> answer;
    // When set, it wins over the answer.
    std::optional<PlatformError> failure;
    int calls = 0;
    int lastMaxWidth = 0;
    QCoro::Task<std::optional<QString>> pickImage(int maxWidth, int) override
    {
        // Counted before the failure check, so a pick that throws still shows here.
        ++calls;
        lastMaxWidth = maxWidth;
        // The co_return below makes this a coroutine, so the exception is kept in the task and
        // reaches the caller at its co_await.
        if (failure)
            throw *failure;
        co_return answer;
    }
};

struct FakeFilePicker : FilePicker
{
    std::optional<QString> answer;
    std::optional<PlatformError> failure;
    QList<TypeGroup> asked;
    QCoro::Task<std::optional<QString>> pickFile(TypeGroup group) override
    {
        asked.append(group);
        if (failure)
            throw *failure;
        co_return answer;
    }
};

struct FakeGallery : GalleryStore
{
    // Independent of grant: a granted request does not turn this true by itself.
    bool access = true;
    bool grant = true;
    bool failSave = false;
    QList<std::pair<QByteArray, QString>> saved;
    bool hasAccess() override { return access; }
    QCoro::Task<bool> requestAccess() override { co_return grant; }
    QCoro::Task<void> save(QByteArray bytes, QString name) override
    {
        // Throws before the append, so a failed picture never shows up in saved.
        if (failSave)
            throw PlatformError(QStringLiteral("io"), QStringLiteral("disk full"));
        saved.append({bytes, name});
        co_return;
    }
};

struct FakeSound : AlertSound
{
    int plays = 0;
    void play() override { ++plays; }
};

// Writes the widget's picture for a look, only when TESSARO_SHOTS names a folder.
inline void saveShot(QWidget* widget, const QString& name)
{
    const QString dir = qEnvironmentVariable("TESSARO_SHOTS");
    if (dir.isEmpty() || !widget)
        return;
    // Creates missing parent folders as well; save() would fail without the folder.
    QDir().mkpath(dir);
    widget->grab().save(dir + u'/' + name + QStringLiteral(".png"));
}

// Records what the dialog services were asked; the alert answers with the queued indexes, a
// question with `confirm`.
struct DialogRecorder
{
    QList<QStringList> alerts; // title, message, buttons...
    // Taken from the front, one per alert. With {1} queued, the first alert gets 1 and the next
    // gets nullopt, as if no button had been chosen.
    QList<std::optional<int>> answers;
    QStringList questions;
    bool confirm = true;
    QStringList messages;
    QStringList toasts;

    void install()
    {
        // The callbacks hold this, so the recorder must stay in place for as long as dialogs can
        // be asked.
        DeviceDialogs::setAlertButtons([this](QString t, QString m, QStringList b) -> QCoro::Task<std::optional<int>> {
            alerts.append(QStringList{t, m} + b);
            co_return answers.isEmpty() ? std::nullopt : answers.takeFirst();
        });
        DeviceDialogs::setAsk([this](QString m) -> QCoro::Task<bool> {
            questions << m;
            co_return confirm;
        });
        DeviceDialogs::setMessage([this](QString text) { messages << text; });
        DeviceDialogs::setToast([this](QString text) { toasts << text; });
    }
};

class PlatformTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        Prefs::resetForTests();
        awaitTask(Prefs::init());
        launcher = std::make_shared<FakeUrlLauncher>();
        picker = std::make_shared<FakeImagePicker>();
        gallery = std::make_shared<FakeGallery>();
        sound = std::make_shared<FakeSound>();
        // The channels are set before the root page, so a page finds the fakes from the start.
        PlatformChannels::setUrlLauncher(launcher);
        PlatformChannels::setImagePicker(picker);
        PlatformChannels::setGallery(gallery);
        PlatformChannels::setAlertSound(sound);
        nav.setRoot(QStringLiteral("HomePage"));
    }
    void TearDown() override
    {
        PlatformChannels::reset();
        DeviceDialogs::reset();
        Prefs::resetForTests();
    }

    // The page shown on top of the root navigator, of the given type.
    template <class P> P* top() const
    {
        Route* route = nav.navigator->top();
        // Null when no route is open or when the page is of another type.
        return route ? qobject_cast<P*>(route->content()) : nullptr;
    }
    // Needs an open route whose view is a RouteView, since the cast result is used at once.
    QWidget* frameOfTop() const { return qobject_cast<RouteView*>(nav.navigator->top()->view())->frameWidget(); }
    // Searches the whole window, not just the top route; null when no W has this name.
    template <class W = QPushButton> W* find(const QString& name) const { return nav.window->findChild<W*>(name); }
    static void settle() { NavHarness::settle(); }

    NavHarness nav{QSize(1000, 800)};
    std::shared_ptr<FakeUrlLauncher> launcher;
    std::shared_ptr<FakeImagePicker> picker;
    std::shared_ptr<FakeGallery> gallery;
    std::shared_ptr<FakeSound> sound;
};

// Drives a task until it has finished, then gives its value.
template <class T> T finish(QCoro::Task<T>& task)
{
    // Moves the task out of the caller's variable, so a task can be finished once. Taking a
    // reference lets a test start the task, work the dialog, and only then wait.
    return awaitTask(std::move(task), std::chrono::seconds(10));
}
