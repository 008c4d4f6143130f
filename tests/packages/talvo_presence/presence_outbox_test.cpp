/*
 * Checks how the page journal and the installation id are kept in a key-value store. The outbox
 * tests change a journal, let the outbox load and close, and compare the text written with the
 * journal's own JSON form. The id tests ask for the id more than once and count reads and writes,
 * which shows whether the first result is reused. Store calls are asynchronous, so results are
 * awaited before the counts are checked.
 */
#include "packages/talvo_presence/presence_outbox.h"
#include "presence_test_support.h"

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

using namespace talvo;
using namespace presence_test;
using Json = nlohmann::ordered_json;

namespace {

// The journal's clock stands still, so every visit carries the same time and the order rests on
// sequence numbers.
class OutboxTest : public ::testing::Test
{
protected:
    std::shared_ptr<MemoryStore> store = std::make_shared<MemoryStore>();
    std::shared_ptr<PresencePageJournal> journal =
        std::make_shared<PresencePageJournal>([] { return utc(1'700'000'000'000); });
};

// Builds an outbox with one pending visit whose sequence equals the session's counter, so the next
// visit recorded after a restore gets counter + 1.
Json storedOutbox(const QString& session, qint64 counter, const char* page)
{
    return {
        {"version", 1},
        {"sequences", {{session.toStdString(), counter}}},
        {"pending", {{{"session", session.toStdString()}, {"sequence", counter}, {"page", page}, {"visitedAt", 1}}}}};
}

} // namespace

// load() is never called here, and the check is on writeCalls, so even an attempted write would
// fail the test.
TEST_F(OutboxTest, NothingIsWrittenBeforeLoading)
{
    PresenceOutbox outbox(journal, store);
    journal->beginSession(kSessionA);
    journal->record("Home");
    EXPECT_EQ(store->writeCalls, 0);
}

// The stored visit has sequence 4, so "Live", first numbered 1, becomes 5 on restore and "Next"
// becomes 6. The three writes hold two visits after loading, three after "Next", and again two
// once sequence 4 is acknowledged.
TEST_F(OutboxTest, LoadRestoresThenSavesAtOnceAndOnEveryChange)
{
    store->values.insert(PresenceOutbox::kKey, QString::fromStdString(storedOutbox(kSessionA, 4, "Stored").dump()));
    journal->beginSession(kSessionA);
    journal->record("Live");

    PresenceOutbox outbox(journal, store);
    await(outbox.load());
    await(outbox.load()); // once only
    EXPECT_EQ(store->reads, 1);

    journal->record("Next");
    journal->acknowledge(4, kSessionA);
    // Awaited before counting, so that the saves set off by the two changes above have finished.
    await(outbox.close());

    ASSERT_EQ(store->writes.size(), 3);
    const Json first = Json::parse(store->writes.at(0).toStdString());
    EXPECT_EQ(first["pending"].size(), 2u);
    EXPECT_EQ(first["pending"][0]["page"], "Stored");
    EXPECT_EQ(first["pending"][1]["sequence"], 5);
    EXPECT_EQ(Json::parse(store->writes.at(1).toStdString())["pending"].size(), 3u);
    EXPECT_EQ(store->values.value(PresenceOutbox::kKey), QString::fromStdString(journal->toJson().dump()));

    // After closing, changes stay in memory.
    const int asked = store->writeCalls;
    journal->record("Later");
    EXPECT_EQ(store->writeCalls, asked);
    EXPECT_EQ(store->writes.size(), 3);
}

// "Home" is recorded before loading and must survive a stored value that cannot be used. load()
// must not throw, and its one save replaces the bad text with the journal's full state.
TEST_F(OutboxTest, RejectedOrUnreadableOutboxIsOverwritten)
{
    struct Case
    {
        const char* name;
        QString stored;
    };
    const Case cases[] = {
        {"version 2",
         QString::fromStdString(
             Json{{"version", 2}, {"sequences", Json::object()}, {"pending", Json::array()}}.dump())},
        {"not json", "{oops"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = std::make_shared<MemoryStore>();
        auto j = std::make_shared<PresencePageJournal>();
        s->values.insert(PresenceOutbox::kKey, c.stored);
        j->record("Home");
        PresenceOutbox outbox(j, s);
        await(outbox.load());
        await(outbox.close());
        ASSERT_EQ(s->writes.size(), 1);
        EXPECT_EQ(s->writes.first(), QString::fromStdString(j->toJson().dump()));
    }
}

TEST_F(OutboxTest, FailedWriteIsFollowedByTheNextWholeState)
{
    PresenceOutbox outbox(journal, store);
    journal->beginSession(kSessionA);
    // Set before load(), so the failure hits the save that follows loading. The save after "Home"
    // needs no replay of the lost one, because each write carries the complete journal.
    store->failWrites = 1;
    await(outbox.load());
    journal->record("Home");
    await(outbox.close());
    ASSERT_EQ(store->writes.size(), 1);
    EXPECT_EQ(store->values.value(PresenceOutbox::kKey), QString::fromStdString(journal->toJson().dump()));
}

// The generated id is upper case on purpose, to show that a new id is lowered before it is
// returned and stored. A stored upper-case id is lowered on return but not written back. The last
// case has the version digit 3 where a v4 id has 4, so it is replaced.
TEST(PresenceInstallationIdTest, StoredIdOrANewOne)
{
    const QString made = QStringLiteral("AAAAAAAA-BBBB-4CCC-8DDD-EEEEEEEEEEEE");
    struct Case
    {
        const char* name;
        std::optional<QString> stored;
        QString expected;
        bool written;
    };
    const Case cases[] = {
        {"none stored", std::nullopt, made.toLower(), true},
        {"upper case stored", kInstallation.toUpper(), kInstallation, false},
        {"not a v4 uuid", QStringLiteral("11111111-2222-3333-8444-555555555555"), made.toLower(), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto store = std::make_shared<MemoryStore>();
        if (c.stored)
            store->values.insert(PresenceInstallationId::kKey, *c.stored);
        PresenceInstallationId id(store, [&] { return made; });
        EXPECT_EQ(await(id.get()), c.expected);
        // The second request must be answered from memory, which the single read below confirms.
        EXPECT_EQ(await(id.get()), c.expected);
        EXPECT_EQ(store->reads, 1);
        EXPECT_EQ(store->writes.size(), c.written ? 1 : 0);
        if (c.written) {
            EXPECT_EQ(store->values.value(PresenceInstallationId::kKey), c.expected);
        }
    }
}

// An error must not be remembered as the result: the first request passes it on, and the second
// reads the store again and finds the id.
TEST(PresenceInstallationIdTest, FailedLookupIsTriedAgain)
{
    auto store = std::make_shared<MemoryStore>();
    store->failReads = 1;
    store->values.insert(PresenceInstallationId::kKey, kInstallation);
    PresenceInstallationId id(store);
    EXPECT_THROW(await(id.get()), std::runtime_error);
    EXPECT_EQ(await(id.get()), kInstallation);
    EXPECT_EQ(store->reads, 2);
}

TEST(PresenceInstallationIdTest, ConcurrentRequestsShareOneLookup)
{
    auto store = std::make_shared<MemoryStore>();
    PresenceInstallationId id(store);
    // Both requests are made before either is awaited. Were each to do its own lookup in the empty
    // store, two different ids could be made and written.
    auto first = id.get();
    auto second = id.get();
    const QString a = await(std::move(first));
    const QString b = await(std::move(second));
    EXPECT_EQ(a, b);
    EXPECT_TRUE(PresenceProtocol::isUuidV4(a));
    EXPECT_EQ(a, a.toLower());
    EXPECT_EQ(store->writes.size(), 1);
}
