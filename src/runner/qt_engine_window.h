#pragma once

#include "runner/engine/engine_host.h"
#include "runner/engine_project.h"
#include "runner/runner_utils.h"

#include <QWidget>

// The main window of the Linux program: a top-level Qt window that hosts the engine's view and
// stays hidden until the engine has drawn its first frame. Closing it ends the program when
// quit-on-close is on.
class QtEngineWindow : public QWidget
{
    Q_OBJECT
public:
    explicit QtEngineWindow(EngineProject project);
    ~QtEngineWindow() override;

    // Creates the engine and its view; false when either cannot be made.
    bool open(const QString& title, const WindowPlacement& logical);
    void setQuitWhenDestroyed(bool quit) { quitWhenDestroyed_ = quit; }
    // Shows the window; returns whether it had been visible before.
    bool reveal();
    bool hasController() const { return controller_ != nullptr; }

signals:
    void revealed();

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void releaseController();

    EngineProject project_;
    EngineHostViewControllerRef controller_ = nullptr;
    bool quitWhenDestroyed_ = false;
};
