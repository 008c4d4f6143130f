// One path for a record editor's writes, so that every editor keeps the same promises.

#include "core/ui/form/record_write.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/net/api.h"
#include "core/net/api_answer_lost.h"
#include "core/net/unanswered_writes.h"
#include "core/session/purview.h"
#include "core/ui/controls/bottom_button_bar.h"
#include "core/ui/dialogs/dialogs.h"
#include "core/ui/dialogs/hud.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace {

// Closes its page the first time it shows when the user lacks the permission.
class OpenGuard : public QObject
{
public:
    OpenGuard(QWidget* page, QString purview, std::function<void()> close)
        : QObject(page), page_(page), purview_(std::move(purview)), close_(std::move(close))
    {
        // The page owns the guard, so a page that is never shown still takes its filter with it.
        page->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == page_ && event->type() == QEvent::Show) {
            // One check only: the page showing again later is not judged anew.
            page_->removeEventFilter(this);
            if (!Purview::guard(purview_)) {
                // Not inside the show: the route is still being put up.
                QMetaObject::invokeMethod(
                    page_,
                    [page = page_, close = close_] {
                        if (!page)
                            return;
                        if (close)
                            close();
                        else
                            AppNavigator::pop(page);
                    },
                    Qt::QueuedConnection);
            }
            // Deferred because this filter is still running; the queued close holds its own copies
            // of the page pointer and the callback and does not need the guard.
            deleteLater();
        }
        return false;
    }

private:
    QPointer<QWidget> page_;
    QString purview_;
    std::function<void()> close_;
};

} // namespace

std::function<void(bool)> RecordWrite::busyOn(bool& flag, BottomButtonBar* bar, int button)
{
    // Only called while the page, and so its flag, lives.
    return [&flag, bar = QPointer<BottomButtonBar>(bar), button](bool on) {
        flag = on;
        // A bar that was null or is already destroyed is skipped; the flag is set all the same.
        if (bar)
            bar->setButtonEnabled(button, !on);
    };
}

QString RecordWrite::refreshLabel()
{
    return L10n::text(u"返回列表查看"_s, u"返回清單查看"_s, u"Check the list"_s);
}

void RecordWrite::guardOpen(QWidget* page, const QString& purview, std::function<void()> close)
{
    if (page && !purview.isEmpty())
        new OpenGuard(page, purview, std::move(close));
}

QCoro::Task<std::optional<Json>> RecordWrite::submit(QWidget* page, Request request)
{
    // Checked again at the send: a page may outlive a change of user or of rights.
    if (!request.purview.isEmpty() && !Purview::guard(request.purview))
        co_return std::nullopt;
    // The page may be destroyed during an await below; the weak pointer lets the later steps test
    // for it.
    QPointer<QWidget> self = page;
    const auto setBusy = [&](bool on) {
        if (self && request.busy)
            request.busy(on);
    };
    // On before the first await, so the page is already busy while the resend question stands.
    // From here on, each path that returns nothing or rethrows turns it off again.
    setBusy(true);

    UnansweredWrites& unanswered = UnansweredWrites::instance();
    // The key covers code and params only, so a custom send must write exactly these for a repeat
    // to be recognised.
    const QString key = UnansweredWrites::fingerprint(request.code, request.params);
    if (unanswered.find(key)) {
        QCoro::Task<bool> asking = Dialogs::ask(UnansweredWrites::resendQuestion(), QString(), false, true);
        const bool again = co_await std::move(asking);
        if (!again) {
            setBusy(false);
            co_return std::nullopt;
        }
        unanswered.forget(key);
    }

    std::optional<Json> data;
    QString failure;
    bool lost = false;
    std::exception_ptr other;
    const bool waiting = !request.waitingText.isEmpty();
    if (waiting)
        Hud::waiting(request.waitingText);
    // C++ allows no co_await inside a handler, so the handlers only store what happened and the
    // dialog waits until after them.
    try {
        QCoro::Task<Json> sending = request.send ? request.send() : Api::call(request.code, request.params);
        data = co_await std::move(sending);
    } catch (const ApiException& e) {
        failure = e.message();
        lost = ApiAnswerLost::of(e);
    } catch (...) {
        other = std::current_exception();
    }
    // Taken down before the outcomes part, so neither the rethrow nor an error dialog leaves it
    // standing.
    if (waiting)
        Hud::dismiss();
    if (other) {
        // Not the server's word: the page tells it its own way.
        setBusy(false);
        std::rethrow_exception(other);
    }
    if (!data) {
        setBusy(false);
        // A lost answer gets the dialog only when there is a refresh to offer and a page to run it
        // on; otherwise it is shown like a refusal.
        if (lost && request.refresh && self) {
            const QStringList labels{refreshLabel(), L10n::text(u"关闭"_s, u"關閉"_s, u"Close"_s)};
            QCoro::Task<std::optional<int>> asking = Dialogs::alertButtons(labels, QString(), failure, 1);
            const std::optional<int> chosen = co_await std::move(asking);
            // Index 0 is the refresh label. The page is tested again because it may have closed
            // while the alert stood.
            if (chosen == 0 && self)
                request.refresh();
        } else if (request.errorBar) {
            Hud::error(failure);
        } else {
            Hud::message(failure);
        }
        co_return std::nullopt;
    }
    // Reached only with an answer. This callback runs even if the page has gone meanwhile; the pop
    // does not.
    if (request.done)
        request.done(*data);
    if (request.pop && self)
        AppNavigator::pop(self);
    if (!request.doneText.isEmpty())
        Hud::loading(request.doneText);
    co_return data;
}

QCoro::Task<std::optional<Json>> RecordWrite::removeAsked(QWidget* page, QString question, Request request)
{
    QPointer<QWidget> self = page;
    if (request.busy)
        request.busy(true);
    QCoro::Task<bool> asking = Dialogs::ask(question);
    const bool confirmed = co_await std::move(asking);
    // The busy callback belongs to the page, so it is not called once the page is gone.
    if (!self)
        co_return std::nullopt;
    // Off before submit, whose permission check can return without touching busy and would leave
    // the page stuck; past that check submit turns it on again.
    if (request.busy)
        request.busy(false);
    if (!confirmed)
        co_return std::nullopt;
    QCoro::Task<std::optional<Json>> removing = submit(self, std::move(request));
    co_return co_await std::move(removing);
}
