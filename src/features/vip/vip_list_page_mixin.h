#pragma once

// What every paged member list shares: the search field, the quick chips, the filter panel, the
// empty view, the scan action and the list request. The host page owns one and its list.

#include "core/model/json.h"
#include "core/ui/list/paged_list_controller.h"
#include "features/vip/vip_list_filter.h"
#include "shared/models/vip_models.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class LegacySearchBar;
class PagedListNotifier;
class QWidget;
class FilterChip;

class VipListPageMixin : public QObject
{
    Q_OBJECT
public:
    // host: the page shown; list: the host's paged list, reloaded after every change of conditions.
    VipListPageMixin(QWidget* host, PagedListNotifier* list);
    // A host's member list: its pages from `fetch`, a failed load said in a message; the host owns it.
    static PagedListController<VipInfoModel>* memberList(QObject* host, PagedListController<VipInfoModel>::Fetch fetch);

    VipListFilter& filter() { return filter_; }
    const VipListFilter& filter() const { return filter_; }
    QString searchText() const;
    void setSearchText(const QString& text);

    // The member list request for that page; page 1 first takes the search text as the keyword.
    QCoro::Task<JsonMap> requestPage(int page);

    // The search field, with the square filter button and the scan button when asked for.
    QWidget* buildSearchTitle(bool filterButton, bool scanButton);
    // The quick chips in one scrolling row, with the All chip (modern style) and the Filter chip
    // when asked for.
    QWidget* buildQuickBar(bool allChip, bool filterChip);
    // The empty view; its button runs onAdd.
    QWidget* buildEmpty(std::function<void()> onAdd);
    // The page bar's scan action.
    QWidget* buildScanAction();

    QCoro::Task<void> openFilterPanel();
    QCoro::Task<void> scan();
    // Reload the list from page 1.
    void refresh();
    void dispose();

    // Seams for tests: where codes and panel results come from.
    static inline std::function<QCoro::Task<std::optional<QString>>(QWidget*)> scanner;
    static inline std::function<QCoro::Task<std::optional<VipFilterSelection>>(QWidget*)> panel;

private:
    void searched(const QString& text);
    void tapQuick(int index);
    void syncChips();

    QPointer<QWidget> host_;
    QPointer<PagedListNotifier> list_;
    VipListFilter filter_;
    QString searchText_;
    QPointer<LegacySearchBar> search_;
    QList<QPointer<FilterChip>> quickChips_;
    QPointer<FilterChip> allChip_;
    bool disposed_ = false;
};
