/*
 * Shows the regions of one level as a column of rows and pops the one chosen. viewWillAppear()
 * starts load(), which replaces entries_ and has showEntries() rebuild the rows. Each row knows
 * only its index, which choose() turns back into a model, so entries_ and the rows must change
 * together.
 */
#include "features/settings/choose_location_page.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/net/api_exception.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/form/form_rows.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/ui/theme/app_theme.h"
#include "core/utils/detached_task.h"
#include "features/settings/settings_requests.h"

#include <QPointer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using PageLayout::Gap;

ChooseLocationPage::ChooseLocationPage(int level, std::optional<QString> parentId, QWidget* parent)
    : AppPage(parent), PageLifecycle(this), level_(level), parentId_(std::move(parentId))
{
    setObjectName(u"ChooseLocationPage"_s);
    // Needs level_ already set, as the title is chosen from it.
    setupContent();
}

QString ChooseLocationPage::titleOf(int level)
{
    switch (level) {
    case 0:
        return L10n::text(u"选择省份"_s, u"選擇省份"_s, u"Select province"_s);
    case 1:
        return L10n::text(u"选择城市"_s, u"選擇城市"_s, u"Select city"_s);
    case 2:
        return L10n::text(u"选择区县"_s, u"選擇區縣"_s, u"Select district"_s);
    default:
        return QString();
    }
}

void ChooseLocationPage::setupContent()
{
    auto* content = new QWidget;
    rows_ = new QVBoxLayout(content);
    rows_->setContentsMargins(PageLayout::inset(Gap::none, Gap::card, content));
    rows_->setSpacing(PageLayout::spacingOf(Gap::tight, content));
    // This stretch stays for the life of the page as the last item of the column; showEntries()
    // counts on it.
    rows_->addStretch(1);
    NavScaffoldOptions o;
    o.title = titleOf(level_);
    o.body = PageBody::scrolling(content, AppTheme::of(this).components.bodyWidth);
    NavScaffold::mount(this, o);
}

void ChooseLocationPage::viewWillAppear()
{
    QPointer<ChooseLocationPage> self = this;
    launchDetached([self]() -> QCoro::Task<void> {
        if (self)
            co_await self->load();
    });
}

QCoro::Task<void> ChooseLocationPage::load()
{
    QPointer<ChooseLocationPage> self = this;
    try {
        const QList<LocationModel> loaded = co_await SettingsRequests::regions(level_, parentId_);
        // The page may have closed during the wait; entries_ and rows_ would be gone with it.
        if (!self)
            co_return;
        // Replaced only once the request has succeeded, and before showEntries(), which reads it.
        // Errors other than ApiException pass on to the caller.
        entries_ = loaded;
        showEntries();
    } catch (const ApiException& e) {
        // The entries shown stay.
        Hud::message(e.message());
    }
}

void ChooseLocationPage::showEntries()
{
    // Stops at one item, the closing stretch: with three rows the count is 4, and three are taken
    // from the front.
    while (rows_->count() > 1) {
        QLayoutItem* item = rows_->takeAt(0);
        if (item->widget())
            item->widget()->deleteLater();
        // takeAt() hands over the layout item, which does not own its widget, so the two are
        // deleted separately.
        delete item;
    }
    QPointer<ChooseLocationPage> self = this;
    for (int i = 0; i < entries_.size(); ++i) {
        auto* row = new FormChoiceRow(entries_.at(i).NAME(), {.selected = false, .onPick = [self, i] {
                                                                  if (self)
                                                                      self->choose(i);
                                                              }});
        row->setObjectName(u"choose-location-row-"_s + QString::number(i));
        // Inserted just before the stretch: at 0 when only the stretch is there, then at 1, which
        // keeps the order of entries_.
        rows_->insertWidget(rows_->count() - 1, row);
    }
}

void ChooseLocationPage::choose(int index)
{
    // An index outside the entries is ignored and the page stays open.
    if (index < 0 || index >= entries_.size())
        return;
    AppNavigator::pop(this, QVariant::fromValue(entries_.at(index)));
}
