#pragma once

// The save and delete of a record editor: the permission, the page's busy state while the write
// is out, the error at the page edge, the pop and the word on success. A write whose answer was
// lost is told as possibly done (with an offer to read the list back where the page has one), and
// the same write is sent again only after the user was asked.

#include "core/model/json.h"

#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class BottomButtonBar;
class QWidget;

class RecordWrite
{
public:
    struct Request
    {
        QString code;
        JsonMap params;
        // The permission code the user needs; empty when the write needs none.
        QString purview;
        // Sends the write; Api::call(code, params) when empty. A wrapper sends exactly these.
        std::function<QCoro::Task<Json>()> send;
        // Sets the page's busy flag and its buttons; only called while the page is open.
        std::function<void(bool busy)> busy;
        // Runs after the server took the write, before the pop; the page stays busy until it
        // closes, so a page that stays open (pop false) ends its busy state here.
        std::function<void(const Json& data)> done;
        // Reads the list the form came from back (for a form whose list reloads when it closes,
        // closing it); offered after a lost answer.
        std::function<void()> refresh;
        bool pop = true;
        bool errorBar = false; // a refusal shows on the error bar rather than the message bar
        QString doneText; // told once the page is gone; none when empty
        QString waitingText; // the waiting notice while the write is out; none when empty
    };

    // The server's answer once the write was done; nothing when it was refused, lost, declined or
    // not allowed (the user was told). A failure that is not an ApiException is rethrown.
    static QCoro::Task<std::optional<Json>> submit(QWidget* page, Request request);
    // A delete that asks `question` first. The page is busy while the question stands, so a second
    // tap asks nothing; a declined question, or a page gone meanwhile, sends nothing.
    static QCoro::Task<std::optional<Json>> removeAsked(QWidget* page, QString question, Request request);

    // A page that writes checks the permission when it opens, whatever opened it: without it the
    // user is told and the page closes, through `close` when the page's own back asks first.
    static void guardOpen(QWidget* page, const QString& purview, std::function<void()> close = {});
    // The busy state of a form with one main button: the page's flag, and the button off while the
    // write is out.
    static std::function<void(bool busy)> busyOn(bool& flag, BottomButtonBar* bar, int button = 0);

    static QString refreshLabel();
};
