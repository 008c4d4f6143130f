#include "features/common/range_filter_form.h"

#include "core/ui/adaptive/page_layout.h"
#include "core/ui/adaptive/section_card.h"
#include "features/common/filter_page_kit.h"

RangeFilterForm::Rows RangeFilterForm::mount(QWidget* page, Spec spec)
{
    auto* card = new SectionCard({});
    const FilterPageKit::DateRows dates =
        FilterPageKit::addDateRows(card, page, spec.begin, spec.end, std::move(spec.pickDate), spec.datesName);
    Rows rows{.begin = dates.begin, .end = dates.end};
    const auto add = [page, card](Choice& choice) {
        FilterValueRow* row =
            FilterPageKit::addRow(card, page, choice.title, Glyph::chevronRight, std::move(choice.pick), choice.name);
        row->setValue(choice.value);
        return row;
    };
    rows.first = add(spec.first);
    rows.second = add(spec.second);
    FilterPageKit::frame(page, PageLayout::column({card, PageLayout::stretch()}), std::move(spec.confirm),
                         spec.confirmName);
    return rows;
}
