/*
 * Rethrows the stored failure, which must not be null, to sort it by type.
 */
#include "core/utils/error_text.h"

QString errorText(const std::exception_ptr& error, const QString& unknown)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return unknown;
    }
}
