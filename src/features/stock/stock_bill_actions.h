#pragma once

// The save and void steps both stock bill editors share: one action at a time, a question first,
// one server call through the record editors' write (its permission, and a lost answer told as
// possibly done and not sent again blindly), and nothing done with an answer that comes after the
// editor has gone.

#include "core/model/json.h"

#include <QObject>
#include <QString>
#include <functional>
#include <qcoro/qcorotask.h>

class StockBillActions : public QObject
{
    Q_OBJECT
public:
    // onBusyChanged redraws the editor's actions when busy() turns on or off.
    explicit StockBillActions(std::function<void()> onBusyChanged, QObject* parent = nullptr);

    struct Step
    {
        QString question;
        QString interfaceCode;
        JsonMap params;
        QString done;
        // The permission the write needs; none when empty.
        QString purview;
    };

    // A call is running, or finished well (the editor is leaving).
    bool busy() const { return busy_; }
    // Neither a question is open nor a call running.
    bool idle() const { return !busy_ && !asking_; }
    // Asks, then calls. True only when the call succeeded and its message is shown; busy() then
    // stays on. False when another step was open, the user declined, the call failed (its
    // message shown, busy() off again) or this object went while waiting.
    QCoro::Task<bool> run(Step step);

private:
    std::function<void()> onBusyChanged_;
    bool busy_ = false;
    bool asking_ = false;
};
