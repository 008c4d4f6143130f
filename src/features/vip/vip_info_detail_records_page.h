#pragma once

// What the points and balance records of a member share: the list over the member's account
// history, loaded on each appearance, the record card's head and the page around the body.

#include "core/ui/list/paged_list_controller.h"
#include "core/ui/nav/app_page.h"
#include "core/ui/nav/page_lifecycle.h"
#include "features/account/account_history_body.h"
#include "features/account/account_requests.h"
#include "shared/models/vip_models.h"

class AccountCard;
class QColor;
class QTableWidget;
class QVBoxLayout;

class VipInfoDetailRecordsPage : public AppPage, public PageLifecycle
{
    Q_OBJECT
public:
    ~VipInfoDetailRecordsPage() override;
    void viewWillAppear() override;

protected:
    VipInfoDetailRecordsPage(VipInfoModel member, AccountRequests::AccountHistory history, QWidget* parent = nullptr);

    // What a screen reader hears first of a row: number, date, type, its detail and the note.
    static QString spokenHead(const VipIntegralMoneyModel& row);
    // A card of one row named by the prefix and the index, holding its number, time, type and note.
    AccountCard* recordCard(int index, const QString& namePrefix) const;
    void install(const QString& title, const AccountHistoryBody::Options& body);

    // The colour of a row's change (points or money) by its sign.
    using ChangeTone = QColor (*)(const QWidget* w, const Json& change);
    // The table's decoration: the cell in `column` takes the tone of the row's change under `key`.
    std::function<void(QTableWidget* table, int row)> tintChange(int column, const QString& key, ChangeTone tone) const;
    // A card's change line, named `name`, in the tone of `change`, and the gap under it.
    static void addChange(QVBoxLayout* column, const QString& text, const Json& change, ChangeTone tone,
                          const QString& name);

    VipInfoModel member_;
    PagedListController<VipIntegralMoneyModel>* list_ = nullptr;
};
