#pragma once

// The few views the group-SMS pages share: the button looks, a column part kept to the cards'
// margins, and the remounting of a page's frame after its state changed.

#include "core/ui/nav/nav_scaffold.h"
#include "core/utils/detached_task.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <exception>
#include <functional>

class QLabel;
class QWidget;
class PaintedButton;
struct SmsGroupPrecheck;

namespace SmsGroupWidgets {

enum class ButtonKind { filled, outlined, text, danger };
PaintedButton* button(const QString& label, const QString& name, ButtonKind kind, std::function<void()> onPress);

// A part of a page's column outside any card, kept to the side margins the cards have in the
// page's look and width; a card itself is returned as it is.
QWidget* loose(QWidget* part);
// A page's column named `name`: its parts one under another at the cards' spacing, each kept to
// the cards' side margins, the rest of the height left empty.
QWidget* pageColumn(const QList<QWidget*>& parts, const QString& name);
// The precheck's figures: the final recipients (title), the estimated charge and the balance, named
// by `names` in that order.
QList<QWidget*> figureLines(const SmsGroupPrecheck& precheck, const QStringList& names);

// Puts a scaffold of these options in place of the page's old one (taken out later: the control
// that asked may still be inside its own signal) and gives the focus back to a control of the
// same name.
NavScaffold* remount(QWidget* page, NavScaffold* old, NavScaffoldOptions options);

// What a feed read page by page shows: the failure with a retry, or the total, the records in one
// card (with the failure of a further page under them) and "加载更多" (or the end), or the empty
// text, or the loading strip. Its parts are named
// "<prefix>-error", "-retry", "-total", "-more", "-no-more", "-empty" and "-loading".
struct FeedView
{
    QString prefix;
    std::exception_ptr error;
    bool loaded = false;
    bool loading = false;
    bool hasMore = false;
    qsizetype count = 0;
    QString totalText;
    QString emptyText;
    std::function<QWidget*(qsizetype index)> record;
    std::function<void()> retry;
    std::function<void()> more;
};
QList<QWidget*> feedParts(const FeedView& view);
// The state half of a feed view from a page's `PagedFeed`; its retry reloads the page and its
// "加载更多" loads the page's next page, while the page stands.
template <class Page, class Feed> FeedView feedView(Page* page, const Feed& feed)
{
    FeedView view;
    view.error = feed.error();
    view.loaded = feed.loaded();
    view.loading = feed.loading();
    view.hasMore = feed.hasMore();
    view.count = feed.items().size();
    const QPointer<Page> self = page;
    view.retry = [self] {
        launchDetached([self]() -> QCoro::Task<void> {
            if (self)
                co_await self->reload();
        });
    };
    view.more = [self] {
        launchDetached([self]() -> QCoro::Task<void> {
            if (self)
                co_await self->loadMore();
        });
    };
    return view;
}

} // namespace SmsGroupWidgets
