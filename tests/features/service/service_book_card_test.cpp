/*
 * Builds booking cards from small JSON records and checks what the card's named child labels and
 * buttons show. Each test feeds booking() the base record plus the entries under test, constructs
 * a ServiceBookCard without a window, and reads the result back through line() or the card's
 * button accessors. Nothing is shared between tests; a card lives only for the case that made it.
 */
#include "features/service/widgets/service_book_card.h"

#include "core/ui/controls/painted_button.h"
#include "support/language_scope.h"

#include <QDateTime>
#include <QLabel>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The base record has no phone, no time and no member code, so a test that passes an empty map
// sees the card's fallbacks. The extra entries used here add keys and repeat none of the base
// ones.
BookManagerModel booking(JsonMap extra)
{
    JsonMap m{{u"ID"_s, u"BO1"_s},           {u"NAME"_s, u"林女士"_s}, {u"GOODSID"_s, u"S1"_s},
              {u"GOODSNAME"_s, u"洗剪吹"_s}, {u"GOODSMODE"_s, 1},      {u"QTY"_s, 2},
              {u"REMARK"_s, u"早到"_s}};
    for (const auto& [k, v] : extra)
        m.insert(k, v);
    return BookManagerModel(m);
}

QLabel* line(const QWidget& card, const QString& name)
{
    return card.findChild<QLabel*>(name);
}

} // namespace

// The line and the button follow different rules: an empty text still gives a call button but no
// phone line, while a null counts as no phone and gives neither.
TEST(ServiceBookCard, ThePhoneLineAndTheCallButtonFollowWhatTheRecordHolds)
{
    const struct
    {
        const char* name;
        JsonMap extra;
        bool phoneLine;
        bool callButton;
    } cases[] = {
        {"a phone", {{u"PHONENO"_s, u"13812345678"_s}}, true, true},
        {"an empty phone", {{u"PHONENO"_s, u""_s}}, false, true},
        {"no phone at all", {}, false, false},
        {"a null phone", {{u"PHONENO"_s, Json()}}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ServiceBookCard card(booking(c.extra), {});
        EXPECT_EQ(line(card, u"bookCard.phone"_s) != nullptr, c.phoneLine);
        auto* call = card.findChild<QToolButton*>(u"bookCard.call"_s);
        EXPECT_EQ(call != nullptr, c.callButton);
        if (call) {
            EXPECT_EQ(call->accessibleName(), u"拨打 "_s + J::str(c.extra.value(u"PHONENO"_s)));
        }
    }
}

TEST(ServiceBookCard, AWalkInWithoutATimeReadsAsSuch)
{
    ServiceBookCard card(booking({}), {});
    // The brackets hold the member's card code, and this record has none, so they stay empty.
    EXPECT_EQ(line(card, u"bookCard.name"_s)->text(), u"林女士[]"_s);
    EXPECT_EQ(line(card, u"bookCard.time"_s)->text(), u"预约时间:"_s);
    EXPECT_EQ(line(card, u"bookCard.time"_s)->accessibleName(), u"预约时间"_s);
    EXPECT_EQ(line(card, u"bookCard.remark"_s)->text(), u"备注:早到"_s);
    EXPECT_FALSE(line(card, u"bookCard.detail"_s)->isVisibleTo(&card)) << "no detail given";
    EXPECT_EQ(card.arriveButton(), nullptr) << "no actions, no buttons";
}

TEST(ServiceBookCard, TheTimeIsShownToTheMinuteAndSpokenInTheLanguage)
{
    // The moment is built in local time and the card's text is expected in local time too, so the
    // case holds in whatever time zone the test runs.
    const qint64 at = QDateTime(QDate(2025, 3, 9), QTime(14, 30)).toMSecsSinceEpoch();
    const struct
    {
        S::Kind kind;
        QString shown;
        QString spokenStart;
    } cases[] = {
        {S::Kind::Zh, u"预约时间:2025-03-09 14:30"_s, u"预约时间: 2025 年 3 月 9 日, "_s},
        {S::Kind::En, u"Appointment time: 2025-03-09 14:30"_s, u"Appointment time: March 9, 2025, "_s},
    };
    for (const auto& c : cases) {
        LanguageScope language(c.kind);
        ServiceBookCard card(booking({{u"SERVICETIME"_s, at}}), {.detail = u"王磊"_s});
        EXPECT_EQ(line(card, u"bookCard.time"_s)->text(), c.shown);
        EXPECT_TRUE(line(card, u"bookCard.time"_s)->accessibleName().startsWith(c.spokenStart))
            << line(card, u"bookCard.time"_s)->accessibleName().toStdString();
        EXPECT_EQ(line(card, u"bookCard.detail"_s)->text(), u"王磊"_s);
    }
}

TEST(ServiceBookCard, AMissingActionShowsItsButtonDisabled)
{
    int arrived = 0;
    // Only onArrive is set: the cancel button exists because actions were given, yet stays
    // disabled because its own callback is empty.
    ServiceBookCard card(booking({}), {.actions = ServiceBookActions{.onArrive = [&] { ++arrived; }}});
    ASSERT_NE(card.arriveButton(), nullptr);
    EXPECT_TRUE(card.arriveButton()->isEnabled());
    EXPECT_FALSE(card.cancelButton()->isEnabled());
    card.arriveButton()->click();
    EXPECT_EQ(arrived, 1);
    EXPECT_EQ(card.cancelButton()->text(), u"取消预约"_s);
}
