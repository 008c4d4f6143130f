// The opener of the bill page and the lenient reading of a row's bill type.
#include "core/ui/bill/bill_info_navigation.h"

#include "core/app/app_navigator.h"
#include "core/model/j.h"
#include "core/ui/bill/bill_info_page.h"

#include <QPointer>
#include <cmath>

QCoro::Task<std::optional<bool>> openBillInfo(QWidget* context, QString billId, int entryType,
                                              std::function<void()> onChanged)
{
    const QString id = billId.trimmed();
    if (id.isEmpty() || !BillEntry::isValid(entryType))
        co_return std::nullopt;
    QPointer<QWidget> origin = context;
    const PageResultValue result =
        co_await AppNavigator::pushAdaptive(new BillInfoPage(entryType, id), PresentKind::largeDialog, true, context);
    if (!result.isValid())
        co_return std::nullopt;
    const bool value = result.toBool();
    // The caller's list reloads only while the place it was opened from still stands.
    if (value && origin && onChanged)
        onChanged();
    co_return value;
}

std::optional<qint64> parseBillType(const Json& value)
{
    double v = 0;
    if (value.isNumber()) {
        v = value.realValue();
    } else {
        if (value.isNull())
            return std::nullopt;
        bool ok = false;
        v = J::str(value).trimmed().toDouble(&ok);
        if (!ok)
            return std::nullopt;
    }
    if (!std::isfinite(v) || v < 0 || v != std::floor(v))
        return std::nullopt;
    return qint64(v);
}
