/*
 * Turns a failed list load into a HUD message by rethrowing it, so error must hold an exception.
 */
#include "features/reports/widgets/report_list_serial.h"

#include "core/ui/dialogs/hud.h"
#include "core/utils/error_text.h"

void reportsAListError(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const ReportsAStale&) {
        return;
    } catch (...) {
        Hud::message(errorText(std::current_exception(), QString()));
    }
}
