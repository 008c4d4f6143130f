#pragma once

#include "packages/talvo_presence/presence_completion.h"
#include "packages/talvo_presence/presence_page_journal.h"
#include "packages/talvo_presence/presence_store.h"

#include <memory>

namespace talvo {

// Keeps a journal's outbox in the store so visits recorded offline survive a restart.
// Writes land in the order of the changes; each one is a whole state of the journal.
class PresenceOutbox
{
public:
    static inline const QString kKey = QStringLiteral("PresencePageOutboxV1");

    PresenceOutbox(std::shared_ptr<PresencePageJournal> journal, std::shared_ptr<PresenceStore> store);
    ~PresenceOutbox();

    // Once: restores the stored outbox (a rejected one is ignored), then saves on every change and
    // saves at once, so a rejected outbox is overwritten. Later calls return at once.
    QCoro::Task<void> load();
    bool isLoaded() const { return loaded_; }

    // Waits for every write queued so far, then stops saving.
    QCoro::Task<void> close();

    static QString encode(const nlohmann::ordered_json& outbox);

private:
    void save();

    std::shared_ptr<PresencePageJournal> journal_;
    std::shared_ptr<PresenceStore> store_;
    bool loaded_ = false;
    bool loading_ = false;
    PresenceCompletion<> lastWrite_;
};

// The installation's id: read once from the store, or made and stored on first use. A failed
// lookup is not kept, so the next connection attempt tries again.
class PresenceInstallationId
{
public:
    static inline const QString kKey = QStringLiteral("PresenceInstallationId");

    explicit PresenceInstallationId(std::shared_ptr<PresenceStore> store, std::function<QString()> newUuid = {});

    QCoro::Task<QString> get();

private:
    QCoro::Task<void> lookup(PresenceCompletion<QString> result);

    std::shared_ptr<PresenceStore> store_;
    std::function<QString()> newUuid_;
    std::optional<PresenceCompletion<QString>> lookup_;
};

} // namespace talvo
