#pragma once

#include "core/model/json.h"

#include <QString>
#include <optional>

class LoopbackServer;

// The demo business server's behaviour over the loopback server: a small company per trade kind
// from JSON data, answered per interface code. Registrations and password resets live in memory
// for the run.
class DemoService
{
public:
    // Reads "demo.json" from the data folder; none when it is missing or malformed.
    static std::optional<DemoService> load(const QString& dataDir, QString* error = nullptr);
    explicit DemoService(JsonMap data);

    QString appId() const;
    QString signSecret() const;
    QString verifyCode() const;
    // The domain suffix (with its dot) of the storage hosts that SMS material uploads are sent to.
    QString smsStorageHostSuffix() const;
    // Puts every handler on the server and its secret in place.
    void install(LoopbackServer& server);
    // One line per account to sign in with.
    QStringList accountLines() const;

    // The demo's data and what a run has changed; the area handlers share it.
    struct State;

private:
    std::shared_ptr<State> state_;
};
