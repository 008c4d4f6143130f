#include "core/ui/nav/route.h"

#include "core/ui/nav/navigator.h"
#include "core/ui/nav/route_view.h"

#include <QCoreApplication>
#include <QPointer>
#include <qcoro/qcorosignal.h>

void RouteCompletion::complete(const PageResultValue& value)
{
    if (done_)
        return;
    done_ = true;
    value_ = value;
    // Resume listeners in a later turn, as futures do, so none runs inside the pop itself. The call
    // keeps the completion alive: the popped route (its owner) may be deleted before that turn, and
    // a loop that delivers deferred deletes first would otherwise drop the call with it.
    std::shared_ptr<RouteCompletion> keep = weak_from_this().lock();
    QPointer<RouteCompletion> self = this;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [this, self, keep] {
            if (!self)
                return;
            auto callbacks = std::move(callbacks_);
            callbacks_.clear();
            emitted_ = true;
            // A listener may drop the last other owner of this completion: the rest hear a copy,
            // and the signal goes only while this still stands.
            const PageResultValue value = value_;
            for (auto& callback : callbacks)
                callback(value);
            if (self)
                emit finished();
        },
        Qt::QueuedConnection);
}

void RouteCompletion::onDone(std::function<void(const PageResultValue&)> callback)
{
    callbacks_.push_back(std::move(callback));
}

QCoro::Task<PageResultValue> RouteCompletion::wait(std::shared_ptr<RouteCompletion> completion)
{
    if (!completion->emitted_)
        co_await qCoro(completion.get(), &RouteCompletion::finished);
    co_return completion->value();
}

Route::Route(RouteKind kind, QString name, QWidget* content)
    : kind_(kind), name_(std::move(name)), content_(content), completion_(std::make_shared<RouteCompletion>())
{}

Route::~Route()
{
    // A route that goes without being popped (its navigator is torn down) still ends its waiters,
    // with no result, as a dismissal would; otherwise they stay suspended for good.
    completion_->complete(PageResultValue());
    if (content_ && !content_->parent())
        delete content_.data();
}

bool Route::isCurrent() const
{
    return navigator_ && navigator_->top() == this;
}

bool Route::isFirst() const
{
    return navigator_ && !navigator_->routes().isEmpty() && navigator_->routes().first() == this;
}

bool Route::opaque() const
{
    switch (kind_) {
    case RouteKind::page:
    case RouteKind::hostOriginPage:
    case RouteKind::hostOriginCupertino:
    case RouteKind::adaptivePane:
        return true;
    default:
        return false;
    }
}

bool Route::hasBarrier() const
{
    return !opaque();
}

Route* Route::of(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (auto* view = qobject_cast<const RouteView*>(w))
            return view->route();
    }
    return nullptr;
}
