/*
 * Lays out a filter page's period and two choices and keeps the period's two dates. mount() has to
 * run before first() and second() are used, since it sets the row pointers. A tap on a date row
 * runs pickDate, which waits for the picker and then shows the picked date in the matching row.
 */
#include "features/common/range_filter_form.h"

#include "core/app/app_navigator.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/adaptive/section_card.h"
#include "core/ui/dialogs/date_pickers.h"
#include "features/common/filter_page_kit.h"
#include "features/pickers/choose_pay_type_page.h"
#include "shared/models/bill_models.h"

#include <QPointer>

// The clock is read once and end_ copies begin_, so both start equal. This relies on begin_ being
// declared before end_.
RangeFilterForm::RangeFilterForm() : begin_(QDateTime::currentDateTime()), end_(begin_) {}

void RangeFilterForm::mount(QWidget* page, Spec spec)
{
    auto* card = new SectionCard({});
    const FilterPageKit::DateRows dates = FilterPageKit::addDateRows(
        card, page, begin_, end_, [this, page](bool start) { return pickDate(page, start); }, spec.datesName);
    beginRow_ = dates.begin;
    endRow_ = dates.end;
    const auto add = [page, card](Choice& choice) {
        FilterValueRow* row =
            FilterPageKit::addRow(card, page, choice.title, Glyph::chevronRight, std::move(choice.pick), choice.name);
        row->setValue(choice.value);
        return row;
    };
    first_ = add(spec.first);
    second_ = add(spec.second);
    FilterPageKit::frame(page, PageLayout::column({card, PageLayout::stretch()}), std::move(spec.confirm),
                         spec.confirmName);
}

QCoro::Task<void> RangeFilterForm::pickDate(QWidget* page, bool start)
{
    // The form goes with its page: nothing of it is touched once the page has gone.
    QPointer<QWidget> self = page;
    QCoro::Task<std::optional<QDateTime>> asking = pickRangeEnd(page, start, begin_, end_);
    const std::optional<QDateTime> picked = co_await std::move(asking);
    if (self && picked)
        (start ? beginRow_ : endRow_)->setDate(*picked);
}

QCoro::Task<std::optional<QString>> RangeFilterForm::pickPayType(QWidget* page, QStringList hidden, FilterValueRow* row)
{
    QPointer<QWidget> self = page;
    auto* picker = new ChoosePayTypePage(std::move(hidden));
    QCoro::Task<PageResultValue> shown = AppNavigator::pushAdaptive(picker, PresentKind::dialog, true, page);
    const PageResultValue value = co_await std::move(shown);
    // The guard is tested first because row is not to be touched once the page has gone. A result
    // that is no PayTypeModel leaves the row as it was.
    if (!self || !value.canConvert<PayTypeModel>())
        co_return std::nullopt;
    const auto type = value.value<PayTypeModel>();
    row->setValue(type.NAME());
    co_return type.str(QStringLiteral("ID"));
}
