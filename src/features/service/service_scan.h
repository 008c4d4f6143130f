#pragma once

// The scan of a booking list page that reloads whenever it appears: one scan at a time, and an
// appearance during a scan waits for the scan's end.

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class ServiceScan
{
public:
    using Scanner = std::function<QCoro::Task<std::optional<QString>>(QWidget*)>;

    struct Outcome
    {
        std::optional<QString> code; // what was scanned
        bool reload = false; // reload the list, with the code when there is one
    };

    // True while a scan runs; the appearance is then kept for the scan's end, where it reloads the
    // list unless a code came back.
    bool holdAppearance();
    bool scanning() const { return state_->scanning; }

    // Runs the scanner on the page. Nothing to do when a scan already runs, the page went meanwhile,
    // or the scan was cancelled without the page appearing again. A scanner that fails ends the scan
    // and its error goes on to the caller.
    QCoro::Task<Outcome> scan(QWidget* page, const Scanner& scanner);

private:
    struct State
    {
        bool scanning = false;
        bool refreshPending = false;
    };
    // Shared with a running scan, which outlives the page when the page closes during it.
    static QCoro::Task<Outcome> run(std::shared_ptr<State> state, QPointer<QWidget> page, Scanner scanner);

    std::shared_ptr<State> state_ = std::make_shared<State>();
};
