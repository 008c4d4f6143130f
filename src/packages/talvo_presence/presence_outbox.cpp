/*
 * Carries the journal's content and the installation id between memory and the store. Each outbox
 * write waits for the completion of the one before and then completes its own, which keeps the
 * order without a lock. load installs the journal callback that triggers these writes, and close
 * waits for the chain before removing it. Id lookups share one completion among concurrent
 * callers.
 */
#include "packages/talvo_presence/presence_outbox.h"

#include "packages/talvo_presence/presence_protocol.h"

#include <QUuid>

namespace talvo {

namespace {

// Takes everything by value, because the coroutine goes on after save has returned and references
// would dangle.
QCoro::Task<void> writeAfter(PresenceCompletion<> previous, PresenceCompletion<> mine,
                             std::shared_ptr<PresenceStore> store, QString text)
{
    try {
        co_await previous.wait();
    } catch (...) {}
    try {
        co_await store->write(PresenceOutbox::kKey, text);
    } catch (...) {
        // The next change writes the whole outbox again.
    }
    // Reached after a failed write too; otherwise all later writes and close would wait for good.
    mine.complete();
}

} // namespace

PresenceOutbox::PresenceOutbox(std::shared_ptr<PresencePageJournal> journal, std::shared_ptr<PresenceStore> store)
    : journal_(std::move(journal)), store_(std::move(store))
{
    // An already completed start lets the first write, or a close without writes, go on at once.
    lastWrite_.complete();
}

PresenceOutbox::~PresenceOutbox()
{
    // The callback captures this, and the shared journal may outlive the outbox.
    if (loaded_)
        journal_->setChangeCallback({});
}

QString PresenceOutbox::encode(const nlohmann::ordered_json& outbox)
{
    return QString::fromStdString(outbox.dump());
}

QCoro::Task<void> PresenceOutbox::load()
{
    // loading_ covers the suspended read, while loaded_ is still false. A second call then returns
    // before the restore is done.
    if (loaded_ || loading_)
        co_return;
    loading_ = true;
    std::optional<QString> text;
    try {
        text = co_await store_->read(kKey);
    } catch (...) {
        text.reset();
    }
    if (text) {
        try {
            journal_->restore(nlohmann::ordered_json::parse(text->toStdString()));
        } catch (...) {
            // The journal keeps what it recorded in memory; the save below replaces the stored text.
        }
    }
    loaded_ = true;
    journal_->setChangeCallback([this] { save(); });
    save();
}

void PresenceOutbox::save()
{
    PresenceCompletion<> mine;
    // The journal is encoded now, so the text is the state at this change however long the write
    // waits.
    writeAfter(lastWrite_, mine, store_, encode(journal_->toJson()));
    lastWrite_ = mine;
}

QCoro::Task<void> PresenceOutbox::close()
{
    co_await lastWrite_.wait();
    if (loaded_)
        journal_->setChangeCallback({});
    loaded_ = false;
}

PresenceInstallationId::PresenceInstallationId(std::shared_ptr<PresenceStore> store, std::function<QString()> newUuid)
    : store_(std::move(store)),
      newUuid_(newUuid ? std::move(newUuid)
                       : std::function<QString()>([] { return QUuid::createUuid().toString(QUuid::WithoutBraces); }))
{}

QCoro::Task<void> PresenceInstallationId::lookup(PresenceCompletion<QString> result)
{
    try {
        const std::optional<QString> stored = co_await store_->read(kKey);
        // A stored value that is not a UUID v4 counts as missing and is overwritten.
        if (stored && PresenceProtocol::isUuidV4(*stored)) {
            result.complete(stored->toLower());
            co_return;
        }
        const QString made = newUuid_().toLower();
        co_await store_->write(kKey, made);
        // Comes after the write, so an id that could not be stored is not handed out.
        result.complete(made);
    } catch (...) {
        result.fail(std::current_exception());
    }
}

QCoro::Task<QString> PresenceInstallationId::get()
{
    if (!lookup_) {
        // Set before the lookup starts, so callers arriving during the read share its result
        // instead of making a second id.
        lookup_ = PresenceCompletion<QString>();
        lookup(*lookup_);
    }
    const PresenceCompletion<QString> current = *lookup_;
    try {
        co_return co_await current.wait();
    } catch (...) {
        // Several callers may wait on one failure. The first to resume clears it, and a new lookup
        // may begin; isDone stops the others from dropping that unfinished one.
        if (lookup_ && lookup_->isDone())
            lookup_.reset();
        throw;
    }
}

} // namespace talvo
