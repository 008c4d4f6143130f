/*
 * Builds the pickers' base page, whose given width feeds its size hint, and a ready search field
 * inside a padded header.
 */
#include "features/pickers/picker_page.h"

#include "core/l10n/l10n.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/controls/search_bar.h"

#include <QLineEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

PickerPage::PickerPage(int dialogWidth, QWidget* parent)
    : AppPage(parent), PageLifecycle(this), dialogWidth_(dialogWidth)
{}

PickerSearch pickerSearch(const QString& name, std::function<void()> onChanged)
{
    PickerSearch out;
    // `onChanged` gets no text, so a caller that needs it reads it from the returned `field`.
    out.field = new AppSearchField({.hint = L10n::text(u"搜索"_s, u"搜尋"_s, u"Search"_s),
                                    .onChanged = [onChanged = std::move(onChanged)](const QString&) { onChanged(); }});
    out.field->setObjectName(name);
    out.field->field()->setClearButtonEnabled(true);
    out.field->field()->setAccessibleName(out.field->field()->placeholderText());
    // The header starts without a parent, so the caller must place it; the layout makes it the
    // field's parent.
    out.header = new QWidget;
    auto* headerRow = new QVBoxLayout(out.header);
    headerRow->setContentsMargins(PageLayout::marginsOf(PageLayout::Inset::bar, out.header));
    headerRow->addWidget(out.field);
    return out;
}
