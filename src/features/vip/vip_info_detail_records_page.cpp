/*
 * Shared base for pages that show one member's account history. The constructor ties a paged list
 * to the member and the history kind, install hands that list to the history body and mounts the
 * page, and each appearance reloads it. Row cards, the spoken head, table tints and change lines
 * read their values from the same list or its rows, so a derived page supplies only titles,
 * columns and the tone function.
 */
#include "features/vip/vip_info_detail_records_page.h"

#include "core/l10n/l10n.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/utils/detached_task.h"
#include "core/utils/fmt.h"
#include "features/account/account_card.h"
#include "features/account/account_history_text.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using PageLayout::Gap;

VipInfoDetailRecordsPage::VipInfoDetailRecordsPage(VipInfoModel member, AccountRequests::AccountHistory history,
                                                   QWidget* parent)
    : AppPage(parent), PageLifecycle(this), member_(std::move(member))
{
    QPointer<VipInfoDetailRecordsPage> self(this);
    // History and member are captured by value, so a request does not read them from the page. The
    // page is reached through a guarded pointer, and while it is gone or list_ is not yet assigned
    // the loaded count is 0.
    list_ = new PagedListController<VipIntegralMoneyModel>(
        [self, history, member = member_](int page) -> QCoro::Task<PageResult<VipIntegralMoneyModel>> {
            // A later page stops once the rows loaded reach the answer's total.
            const int loaded = self && self->list_ ? self->list_->itemCount() : 0;
            return AccountRequests::vipbFetchIntegralMoney(loaded, page, history, member);
        },
        [](std::exception_ptr error) { Hud::message(PagedListNotifier::errorText(error)); });
    list_->setParent(this);
}

VipInfoDetailRecordsPage::~VipInfoDetailRecordsPage()
{
    // Runs before the QObject base deletes its children, so the list is shut down while it still
    // exists.
    list_->dispose();
}

QString VipInfoDetailRecordsPage::spokenHead(const VipIntegralMoneyModel& row)
{
    const QString sep = AccountHistoryText::separator();
    // The parts are joined as they stand: an empty caption or note still leaves its separator, so
    // the order heard stays the same.
    return L10n::text(u"记录 "_s, u"記錄 "_s, u"Record "_s) + Fmt::zi(row.RN()) + sep
        + AccountHistoryText::spokenDate(row.DATESTR()) + sep + row.CAPTION() + sep + row.CAPTION1() + sep + row.SM();
}

AccountCard* VipInfoDetailRecordsPage::recordCard(int index, const QString& namePrefix) const
{
    // The index must be that of a loaded row, it is not checked here. The row is copied, so the
    // card is built from one consistent record.
    const VipIntegralMoneyModel row = list_->items.at(index);
    auto* card = new AccountCard;
    card->setObjectName(namePrefix + QString::number(index));
    QVBoxLayout* c = card->column();
    auto* top = new QHBoxLayout;
    top->setSpacing(PageLayout::spacingOf(Gap::section));
    top->addWidget(new AccountLabel(L10n::text(u"行号 "_s, u"行號 "_s, u"Row "_s) + Fmt::zi(row.RN()),
                                    AccountLabel::bodySmall(), AccountLabel::onSurfaceVariant()));
    // The stretch of 1 gives the time the width left over by the row number.
    top->addWidget(new AccountLabel(L10n::text(u"操作时间 "_s, u"操作時間 "_s, u"Operation time "_s) + row.DATESTR(),
                                    AccountLabel::bodySmall(), AccountLabel::onSurfaceVariant()),
                   1);
    c->addLayout(top);
    c->addSpacing(PageLayout::spacingOf(Gap::card));
    c->addWidget(new AccountLabel(row.CAPTION(), AccountLabel::titleMedium()));
    c->addWidget(new AccountLabel(row.CAPTION1(), AccountLabel::titleSmall(), AccountLabel::onSurfaceVariant()));
    c->addSpacing(PageLayout::spacingOf(Gap::item));
    c->addWidget(new AccountLabel(row.SM(), AccountLabel::bodyMedium()));
    c->addSpacing(PageLayout::spacingOf(Gap::item));
    return card;
}

void VipInfoDetailRecordsPage::install(const QString& title, const AccountHistoryBody::Options& body)
{
    NavScaffoldOptions n;
    n.title = title;
    n.body = new AccountHistoryBody(list_, body);
    NavScaffold::mount(this, n);
}

void VipInfoDetailRecordsPage::viewWillAppear()
{
    list_->reload();
}

std::function<void(QTableWidget*, int)> VipInfoDetailRecordsPage::tintChange(int column, const QString& key,
                                                                             ChangeTone tone) const
{
    // The returned function can be called after the page and its list are gone, so it holds a
    // guarded pointer, not this.
    QPointer<PagedListController<VipIntegralMoneyModel>> list(list_);
    return [list, column, key, tone](QTableWidget* table, int r) {
        // The table may hold more rows than the list: with 20 rows loaded, r = 20 is skipped.
        if (!list || r >= list->itemCount())
            return;
        // A cell without an item yields null and stays untinted.
        if (QTableWidgetItem* item = table->item(r, column))
            item->setForeground(tone(table, list->items.at(r).raw(key)));
    };
}

void VipInfoDetailRecordsPage::addChange(QVBoxLayout* column, const QString& text, const Json& change, ChangeTone tone,
                                         const QString& name)
{
    // The tone is passed as a function of the widget. It captures change by value because the
    // reference may be gone when the label asks for its colour.
    auto* label = new AccountLabel(text, AccountLabel::titleMedium(),
                                   [change, tone](const QWidget* w) { return tone(w, change); });
    label->setObjectName(name);
    column->addWidget(label);
    column->addSpacing(PageLayout::spacingOf(Gap::item));
}
