/*
 * Handles the base page's resize first, then has the subclass choose actions.
 */
#include "core/ui/form/record_edit_page.h"

void RecordEditPage::resizeEvent(QResizeEvent* event)
{
    AppPage::resizeEvent(event);
    showActions();
}
