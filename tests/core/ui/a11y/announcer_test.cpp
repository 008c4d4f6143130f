/*
 * Routes Qt's accessibility events into a static list and compares them with what the announcer
 * leaves on its source label and in its history. The update handler is a plain function and cannot
 * hold a fixture, so it shares the list with the tests through a function-local static. History,
 * handler and active flag are process-wide, so the fixture resets them around each test.
 */
#include "core/ui/a11y/announcer.h"

#include <QAccessible>
#include <QLabel>
#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The pointer is only compared with the live label, so an entry may outlast its object.
struct Seen
{
    QObject* object;
    QAccessible::Event type;
};

QList<Seen>& seen()
{
    static QList<Seen> events;
    return events;
}

void record(QAccessibleEvent* event)
{
    seen().append({event->object(), event->type()});
}

// Catches what would reach a screen reader.
class AnnouncerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Announcer::clearHistory();
        seen().clear();
        QAccessible::installUpdateHandler(record);
        QAccessible::setActive(true);
        source = std::make_unique<QLabel>(u"total"_s);
        source->setAccessibleDescription(u"own description"_s);
        // Creating the label and setting its description may already raise events; this second
        // clear leaves only those of the test body.
        seen().clear();
    }
    void TearDown() override
    {
        source.reset();
        QAccessible::setActive(false);
        QAccessible::installUpdateHandler(nullptr);
        Announcer::clearHistory();
    }
    // Counts events of one type from this fixture's label only; each comparison adds 0 or 1.
    int count(QAccessible::Event type) const
    {
        int n = 0;
        for (const Seen& s : seen())
            n += s.object == source.get() && s.type == type;
        return n;
    }
    std::unique_ptr<QLabel> source;
};

} // namespace

TEST_F(AnnouncerTest, PutsTheTextOnTheSourceAndInTheHistory)
{
    Announcer::announce(source.get(), u"已加载 3 条"_s);
    EXPECT_EQ(source->accessibleDescription(), u"已加载 3 条"_s);
    Announcer::announce(source.get(), u"8 元"_s);
    Announcer::announce(source.get(), u"8 元"_s);
    EXPECT_EQ(source->accessibleDescription(), u"8 元"_s);
    EXPECT_EQ(Announcer::history(), (QStringList{u"已加载 3 条"_s, u"8 元"_s, u"8 元"_s}));
}

// Needs a platform with an accessibility bridge; the offscreen platform has none.
TEST_F(AnnouncerTest, EveryAnnouncementReachesTheScreenReader)
{
    if (!QAccessible::isActive())
        GTEST_SKIP() << "no accessibility bridge on this platform";
    Announcer::announce(source.get(), u"8 元"_s);
    EXPECT_EQ(count(QAccessible::Alert), 1);
    const int changes = count(QAccessible::DescriptionChanged);
    EXPECT_GE(changes, 1);
    Announcer::announce(source.get(), u"8 元"_s);
    EXPECT_EQ(count(QAccessible::Alert), 2) << "the same text again is another announcement";
    EXPECT_GT(count(QAccessible::DescriptionChanged), changes) << "an unchanged description would raise nothing";
}

TEST_F(AnnouncerTest, WithoutASourceOnlyTheHistoryHearsIt)
{
    Announcer::announce(nullptr, u"清空"_s);
    EXPECT_TRUE(seen().isEmpty());
    EXPECT_EQ(Announcer::history(), QStringList{u"清空"_s});
}

TEST_F(AnnouncerTest, HistoryKeepsTheNewestAndClears)
{
    // Announces 0 up to the limit + 4, five more than fit, so 0 to 4 drop out and "5" becomes the
    // oldest.
    for (int i = 0; i < Announcer::kHistoryLimit + 5; ++i)
        Announcer::announce(nullptr, QString::number(i));
    const QStringList history = Announcer::history();
    ASSERT_EQ(history.size(), Announcer::kHistoryLimit);
    EXPECT_EQ(history.first(), u"5"_s);
    EXPECT_EQ(history.last(), QString::number(Announcer::kHistoryLimit + 4));
    Announcer::clearHistory();
    EXPECT_TRUE(Announcer::history().isEmpty());
}
