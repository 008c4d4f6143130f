#pragma once

// What scrolling does to a paged list. The wheel turned up at the top stands for the pull of the
// refresh header on the desktop. The list asks for its next page when its end comes within 70
// pixels of the bottom of the view: after a scroll, after a page stands, when the view is shown
// or grows, and when the wheel turns down at the very end. A page that does not fill the view thus
// asks for the next one by itself. After a failed page only the user's own scroll or wheel asks
// again, so an offline list does not retry in a loop. The keys that scroll the list from a focused
// row take the focus along to a row in view.

class PagedListNotifier;
class QAbstractScrollArea;

namespace PagedScroll {

// Distance from the end of the list at which the next page is asked for.
inline constexpr int kTriggerOffset = 70;

// Binds the scrolling area to the controller for as long as both live.
void bind(QAbstractScrollArea* area, PagedListNotifier* controller);

} // namespace PagedScroll
