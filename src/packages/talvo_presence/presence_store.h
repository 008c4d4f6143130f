#pragma once

#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

namespace talvo {

// The few values presence keeps across runs, as texts under fixed keys. The application backs
// it with its preference store.
class PresenceStore
{
public:
    virtual ~PresenceStore() = default;
    // No value is std::nullopt. Failures are exceptions.
    virtual QCoro::Task<std::optional<QString>> read(const QString& key) = 0;
    virtual QCoro::Task<void> write(const QString& key, const QString& value) = 0;
};

} // namespace talvo
