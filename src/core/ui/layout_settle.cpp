#include "core/ui/layout_settle.h"

#include <QCoreApplication>
#include <QEvent>

namespace {

int openScopes = 0;

class LayoutRequestCount : public QObject
{
public:
    int delivered = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::LayoutRequest)
            ++delivered;
        return false;
    }
};

// A chain deeper than this would be a layout that keeps asking for itself: the rest is left to
// the event loop, as it would have been.
constexpr int kMaxPasses = 16;

} // namespace

LayoutSettleScope::LayoutSettleScope(QWidget* root) : root_(root)
{
    ++openScopes;
}

LayoutSettleScope::~LayoutSettleScope()
{
    if (--openScopes == 0)
        settle(root_);
}

void LayoutSettleScope::settle(QWidget* root)
{
    // A hidden part is laid out as it is shown.
    if (!root || !root->isVisible() || !QCoreApplication::instance())
        return;
    // New widgets ask for their polish by a posted request, and a push button asks for a new
    // layout as it takes it: both come first.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::PolishRequest);
    LayoutRequestCount count;
    QCoreApplication::instance()->installEventFilter(&count);
    for (int pass = 0; pass < kMaxPasses; ++pass) {
        count.delivered = 0;
        // Each pass delivers what was posted before it; what those post waits for the next.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        if (!count.delivered)
            break;
    }
    QCoreApplication::instance()->removeEventFilter(&count);
}
