/*
 * Pins down the rules of the page journal: how visits are numbered per session, sent in batches,
 * acknowledged, and carried through JSON and back. Most tests record a few pages and compare the
 * pending list in a short "page#sequence" form. The fixture's clock and change counter also reveal
 * whether a call read the time or reported a change. Restoring is tested in two degrees, since a
 * wrong overall shape is refused whole while a broken entry is skipped and counted.
 */
#include "packages/talvo_presence/presence_errors.h"
#include "packages/talvo_presence/presence_page_journal.h"
#include "presence_test_support.h"

#include <gtest/gtest.h>

using namespace talvo;
using namespace presence_test;
using Json = nlohmann::ordered_json;

namespace {

// A journal on a clock that ticks one millisecond per reading, counting its change calls.
class JournalTest : public ::testing::Test
{
protected:
    // The first reading gives 1'700'000'000'000, the next one 1 ms more. ticks is declared before
    // journal, so it is initialised by the time the clock can be called.
    JournalTest() : journal([this] { return utc(1'700'000'000'000 + ticks++); })
    {
        journal.setChangeCallback([this] { ++changes; });
    }

    // Visit "A" with sequence 1 becomes "A#1", so one comparison covers order, page and number.
    QStringList pages(const QList<PresencePageVisit>& visits) const
    {
        QStringList out;
        for (const auto& v : visits)
            out << QStringLiteral("%1#%2").arg(v.page()).arg(v.sequence());
        return out;
    }

    qint64 ticks = 0;
    int changes = 0;
    PresencePageJournal journal;
};

} // namespace

// A page equal to the last one is ignored, but returning to it after another page counts again.
// "B" has the clock's second reading, so the ignored "A" did not use one up.
TEST_F(JournalTest, RecordsEachChangeOfPage)
{
    journal.beginSession(kSessionA);
    journal.record("A");
    journal.record("A");
    journal.record("B");
    journal.record("A");
    EXPECT_EQ(pages(journal.pending()), QStringList({"A#1", "B#2", "A#3"}));
    EXPECT_EQ(journal.lastSequence(kSessionA), 3);
    EXPECT_EQ(journal.pending().at(1).visitedAt(), utc(1'700'000'000'001));
    EXPECT_EQ(journal.pending().at(1).session(), kSessionA);
}

// The visits made before any session keep numbers 1 and 2 when the session takes them over, and
// its counter goes on from there. "Home" is then recorded a second time as 3, because a new
// session forgets which page was last.
TEST_F(JournalTest, NewSessionRecordsThePageAgainAndTakesOverSessionlessVisits)
{
    journal.record("Login");
    journal.record("Home");
    journal.beginSession(kSessionA);
    journal.record("Home");
    EXPECT_EQ(pages(journal.pending()), QStringList({"Login#1", "Home#2", "Home#3"}));
    for (const auto& v : journal.pending())
        EXPECT_EQ(v.session(), kSessionA);
    EXPECT_EQ(journal.toJson()["sequences"].dump(), R"({")" + kSessionA.toStdString() + R"(":3})");

    // Beginning the same session again changes nothing.
    const int before = changes;
    journal.beginSession(kSessionA);
    EXPECT_EQ(changes, before);
}

TEST_F(JournalTest, BatchDrainsTheOldestSessionFirst)
{
    journal.beginSession(kSessionA);
    for (const char* p : {"A1", "A2", "A3"})
        journal.record(p);
    journal.beginSession(kSessionB);
    journal.record("B1");
    journal.record("B2");
    // A batch holds visits of a single session, so B's visits wait although there is room for
    // them.
    EXPECT_EQ(pages(journal.batch()), QStringList({"A1#1", "A2#2", "A3#3"}));
    journal.acknowledge(3, kSessionA);
    EXPECT_EQ(pages(journal.batch()), QStringList({"B1#1", "B2#2"}));
    // At the next change of session, counters of sessions with nothing pending are dropped.
    EXPECT_EQ(journal.lastSequence(kSessionA), 3);
    journal.beginSession(QStringLiteral("0a0b0c0d-1e1f-4a2b-9c3d-4e5f6a7b8c9d"));
    // A's visits were all acknowledged, so its counter is gone and reads as 0. B still has two
    // visits pending and keeps its counter.
    EXPECT_EQ(journal.lastSequence(kSessionA), 0);
    EXPECT_EQ(journal.lastSequence(kSessionB), 2);
}

// Of 130 visits the first 100 are taken, so the oldest go out first and 101 to 130 wait for a
// later batch.
TEST_F(JournalTest, BatchHoldsAtMostOneHundred)
{
    journal.beginSession(kSessionA);
    for (int i = 0; i < 130; ++i)
        journal.record(QStringLiteral("P%1").arg(i));
    const auto batch = journal.batch();
    ASSERT_EQ(batch.size(), 100);
    EXPECT_EQ(batch.first().sequence(), 1);
    EXPECT_EQ(batch.last().sequence(), 100);
}

// An acknowledgement covers all visits of its session up to the given number. Zero is accepted
// without effect, and a number above the session's counter is refused with nothing removed.
TEST_F(JournalTest, Acknowledgements)
{
    journal.beginSession(kSessionA);
    for (const char* p : {"A", "B", "C", "D"})
        journal.record(p);
    const int before = changes;

    journal.acknowledge(0, kSessionA);
    EXPECT_EQ(changes, before);
    EXPECT_EQ(journal.pending().size(), 4);

    try {
        // Four visits were recorded, so 5 is one past the range. Catching by hand allows the
        // message to be compared too.
        journal.acknowledge(5, kSessionA);
        ADD_FAILURE() << "accepted";
    } catch (const PresenceFormatError& e) {
        EXPECT_EQ(e.message(), "页面确认序号超出已记录范围");
    }
    // Session B has recorded nothing, so even 1 is out of range for it.
    EXPECT_THROW(journal.acknowledge(1, kSessionB), PresenceFormatError);
    EXPECT_EQ(journal.pending().size(), 4);
    EXPECT_EQ(changes, before);

    journal.acknowledge(2, kSessionA);
    EXPECT_EQ(pages(journal.pending()), QStringList({"C#3", "D#4"}));
    journal.acknowledge(2, kSessionA);
    // The repeated acknowledgement removes nothing but still reports a change, unlike the one with
    // zero.
    EXPECT_EQ(changes, before + 2);
}

// Compares the text and not the parsed values, so key order is part of the form. That is why the
// ordered JSON type is used.
TEST_F(JournalTest, OutboxFormIsExact)
{
    journal.beginSession(kSessionA);
    journal.record("HomePage");
    journal.record("Cashier");
    const Json outbox = journal.toJson();
    EXPECT_EQ(outbox.dump(),
              R"({"version":1,"sequences":{")" + kSessionA.toStdString() + R"(":2},"pending":[{"session":")"
                  + kSessionA.toStdString()
                  + R"(","sequence":1,"page":"HomePage","visitedAt":1700000000000},{"session":")"
                  + kSessionA.toStdString() + R"(","sequence":2,"page":"Cashier","visitedAt":1700000000001}]})");
    // A fresh copy: later changes do not reach it.
    journal.record("Members");
    EXPECT_EQ(outbox["pending"].size(), 2u);
}

// The stored counter is 7, so the live visits numbered 1 and 2 become 8 and 9 behind the stored
// ones. The current session and last page still come from memory.
TEST_F(JournalTest, RestoreKeepsStoredVisitsFirstAndRenumbersThoseInMemory)
{
    journal.beginSession(kSessionA);
    journal.record("Live1");
    journal.record("Live2");
    const Json stored = {
        {"version", 1},
        {"sequences", {{kSessionA.toStdString(), 7}}},
        {"pending",
         {{{"session", kSessionA.toStdString()}, {"sequence", 6}, {"page", "Old6"}, {"visitedAt", 5}},
          {{"session", kSessionA.toStdString()}, {"sequence", 7}, {"page", "Old7"}, {"visitedAt", 6}}}},
    };
    const int before = changes;
    // The return value is the number of entries skipped.
    EXPECT_EQ(journal.restore(stored), 0);
    EXPECT_EQ(pages(journal.pending()), QStringList({"Old6#6", "Old7#7", "Live1#8", "Live2#9"}));
    EXPECT_EQ(journal.lastSequence(kSessionA), 9);
    EXPECT_EQ(journal.pending().first().visitedAt(), utc(5));
    EXPECT_EQ(journal.currentSession(), kSessionA);
    EXPECT_EQ(journal.lastPage(), "Live2");
    // Restoring does not call the change callback, so whoever restores has to save the result
    // itself.
    EXPECT_EQ(changes, before);
}

// A missing or different version is a format error with a message, while a wrong JSON type is a
// type error. The same journal serves all cases, so a refusal that altered it would show up in the
// check after each one.
TEST_F(JournalTest, RestoreRefusesAWrongVersionOrShapeWithoutChange)
{
    journal.record("Kept");
    struct Case
    {
        const char* name;
        Json stored;
        const char* message; // nullptr: a type error
    };
    const Case cases[] = {
        {"version 2", {{"version", 2}, {"sequences", Json::object()}, {"pending", Json::array()}}, "页面队列版本无效"},
        {"no version", {{"sequences", Json::object()}, {"pending", Json::array()}}, "页面队列版本无效"},
        {"sequences a list", {{"version", 1}, {"sequences", Json::array()}, {"pending", Json::array()}}, nullptr},
        {"pending an object", {{"version", 1}, {"sequences", Json::object()}, {"pending", Json::object()}}, nullptr},
        {"not an object", Json::array(), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.message) {
            try {
                journal.restore(c.stored);
                ADD_FAILURE() << "accepted";
            } catch (const PresenceFormatError& e) {
                EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
            }
        } else {
            EXPECT_THROW(journal.restore(c.stored), PresenceTypeError);
        }
        EXPECT_EQ(pages(journal.pending()), QStringList({"Kept#1"}));
    }
}

TEST_F(JournalTest, RestoreSkipsOnlyTheBrokenEntries)
{
    const std::string a = kSessionA.toStdString();
    // Takes every field as JSON, so a case can pass a wrong type, such as the text "2" for a
    // sequence.
    const auto visit = [&](Json session, Json sequence, Json page, Json at) {
        return Json{{"session", session}, {"sequence", sequence}, {"page", page}, {"visitedAt", at}};
    };
    // Sequence numbers must rise within a session and stay within its counter of 4, so 9 and the
    // second 1 are dropped. A refused entry does not use up its number: three visits with sequence
    // 3 fail on their time, and "Good3" is still accepted.
    const Json stored = {
        {"version", 1},
        {"sequences", {{a, 4}, {"", 3}, {"not-a-uuid", 1}, {kSessionB.toStdString(), -1}}},
        {"pending",
         {
             visit(a, 1, "Good1", 10),
             visit(a, 9, "BeyondCounter", 10),
             visit(a, 2, "Has-Hyphen", 10),
             visit("", 1, "EmptySession", 10),
             visit(a, 2, "TooLate", 8'640'000'000'000'001LL),
             visit(a, "2", "TextSequence", 10),
             visit(a, 0, "ZeroSequence", 10),
             visit(a, 1, "Repeated", 10),
             Json("not a visit"),
             // Times the codec refuses; the edges of its range are kept.
             visit(a, 3, "EpochTime", 0),
             visit(a, 3, "BeforeEpoch", -1),
             visit(a, 3, "FarPast", -8'640'000'000'000'000LL),
             visit(a, 3, "Good3", 8'640'000'000'000'000LL),
             visit(a, 4, "Good4", 1),
         }},
    };
    // Three of the counters are refused and eleven of the visits, which makes 14.
    EXPECT_EQ(journal.restore(stored), 14);
    EXPECT_EQ(pages(journal.pending()), QStringList({"Good1#1", "Good3#3", "Good4#4"}));
    EXPECT_EQ(journal.lastSequence(kSessionA), 4);
    EXPECT_EQ(journal.lastSequence(QString()), 0);
}

// The two skipped entries are the counter without a session and its one visit, so the other
// journal stays empty.
TEST_F(JournalTest, SessionlessVisitsAreStoredButNotRestored)
{
    journal.record("Offline");
    const Json stored = journal.toJson();
    EXPECT_EQ(stored["pending"][0]["session"], "");
    PresencePageJournal other;
    EXPECT_EQ(other.restore(stored), 2);
    EXPECT_FALSE(other.isNotEmpty());
}

// With room for three, "P1" and "P2" are dropped, yet the counter stays at 5 because numbers are
// not reused. Acknowledging 4 then removes 3 and 4 and leaves "P5".
TEST(PresencePageJournalCapacityTest, OldestVisitsGiveWayAtTheCap)
{
    PresencePageJournal journal({}, 3);
    journal.beginSession(kSessionA);
    for (const char* p : {"P1", "P2", "P3", "P4", "P5"})
        journal.record(p);
    ASSERT_EQ(journal.pending().size(), 3);
    EXPECT_EQ(journal.pending().first().sequence(), 3);
    EXPECT_EQ(journal.lastSequence(kSessionA), 5);
    // Acknowledging what was given up still counts as in range.
    EXPECT_NO_THROW(journal.acknowledge(4, kSessionA));
    EXPECT_EQ(journal.pending().size(), 1);
}
