// Report view kit A: the list serial and its error handler, the date and name texts, and the
// tone texts.

#include "core/net/api_exception.h"
#include "core/session/session.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/form/form_controls.h"
#include "core/ui/text/ui_text.h"
#include "core/utils/fmt.h"
#include "features/reports/widgets/card_line.h"
#include "features/reports/widgets/report_filter_body.h"
#include "features/reports/widgets/report_list_serial.h"
#include "features/reports/widgets/report_texts.h"
#include "shared/models/login_model.h"

#include <QApplication>
#include <QLabel>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// Checks the report view helpers from the list request down to the laid-out row. The first tests
// cover the serial that marks a page load as stale and the handler that turns a load's failure
// into a message or into silence. The next ones cover plain text formatting and the tone colours
// that are resolved against a widget. The last ones build real widgets, so they need a running
// QApplication and processed events before geometry can be read. The HUD history, the session and
// the text scale are shared by the whole process, so tests measure from a starting point or put
// the state back.
TEST(ReportsASerial, OnlyFirstPagesAdvanceAndOldTokensAreStale)
{
    ReportsASerial serial;
    EXPECT_EQ(serial.begin(1), 1);
    EXPECT_EQ(serial.begin(2), 1);
    EXPECT_NO_THROW(serial.check(1)) << "two pages of one generation";
    // A new first page starts generation 2, so a page still loading with token 1 now throws, while
    // begin(2) above merely joined generation 1.
    EXPECT_EQ(serial.begin(1), 2);
    EXPECT_THROW(serial.check(1), ReportsAStale);
    EXPECT_NO_THROW(serial.check(2));
    EXPECT_STREQ(ReportsAStale().what(), "ReportsAStale");
}

TEST(ReportsAListError, StaleIsSilentOthersShowTheirText)
{
    // An empty shown list means that the error must put nothing on screen; the others expect
    // exactly one message with the exception's own text.
    const struct
    {
        const char* name;
        std::exception_ptr error;
        QStringList shown;
    } cases[] = {
        {"stale", std::make_exception_ptr(ReportsAStale()), {}},
        {"server", std::make_exception_ptr(ApiException(u"店铺不存在"_s)), {u"店铺不存在"_s}},
        {"other", std::make_exception_ptr(std::runtime_error("boom")), {u"boom"_s}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The history keeps growing from case to case, so only entries past this index belong to
        // the current error.
        const qsizetype before = Hud::history().size();
        reportsAListError(c.error);
        // Lets work queued on the event loop run before the history is compared.
        QApplication::processEvents();
        EXPECT_EQ(Hud::history().mid(before), c.shown);
        Hud::dismiss();
    }
}

TEST(ReportsATexts, DatesAndNameCodes)
{
    // QDateTime built this way is in local time, so the expected texts don't depend on the time
    // zone of the machine as long as formatting is local too.
    const qint64 ms = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)).toMSecsSinceEpoch();
    EXPECT_EQ(reportsADateStr(Json(ms)), u"2024-03-05"_s);
    EXPECT_EQ(reportsADateStr(Json()), QString());
    EXPECT_EQ(reportsADateStr(Json(), u"-"_s), u"-"_s);
    EXPECT_EQ(reportsADateTimeStr(Json(ms)), u"2024-03-05 14:07:09"_s);
    EXPECT_EQ(reportsADateTimeStr(Json()), QString());
    EXPECT_EQ(reportsANameCode(u"张三"_s, u"V01"_s), u"张三[V01]"_s);
    // The brackets stay even when the code is empty, and an empty name leaves just the bracketed
    // part.
    EXPECT_EQ(reportsANameCode(u"张三"_s, QString()), u"张三[]"_s);
    EXPECT_EQ(reportsANameCode(QString(), u"V01"_s), u"[V01]"_s);
}

TEST(ReportsAText, EmptyTextTakesNoSpaceAndTonesResolve)
{
    ReportsAText empty(QString(), ReportToneStyle::of(14, ReportTone::dark));
    EXPECT_EQ(empty.sizeHint(), QSize(0, 0));
    // A zero maximum as well as a zero hint keeps a layout from stretching the empty text into a
    // gap.
    EXPECT_EQ(empty.maximumSize(), QSize(0, 0));
    ReportsAText money(u"¥3"_s, ReportToneStyle::of(16, ReportTone::money));
    // Asserted rather than expected because the next line indexes the first span.
    ASSERT_EQ(money.spans().size(), 1);
    EXPECT_EQ(money.spans()[0].style.color, ReportToneStyle::colorOf(&money, ReportTone::money));
    EXPECT_GT(money.sizeHint().height(), 0);
}

TEST(ReportsHiText, AColourOverridesTheTone)
{
    // Tone colours are looked up through a widget, so the host must exist before the table and be
    // the same one passed to build.
    QWidget host;
    const struct
    {
        const char* name;
        ReportsHiText::Options options;
        QColor highlight;
    } cases[] = {
        {"tone",
         {.text = u"张三[V01]"_s, .highlight = u"[V01]"_s, .tone = ReportTone::money},
         ReportToneStyle::colorOf(&host, ReportTone::money)},
        {"light tone",
         {.text = u"日期:1"_s, .highlight = u"日期:"_s, .tone = ReportTone::light},
         ReportToneStyle::colorOf(&host, ReportTone::light)},
        {"colour",
         {.text = u"张三[V01]"_s, .highlight = u"[V01]"_s, .tone = ReportTone::money, .color = QColor(1, 2, 3)},
         QColor(1, 2, 3)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<HiSpan> spans = ReportsHiText::build(&host, c.options);
        ASSERT_EQ(spans.size(), 2);
        EXPECT_TRUE(spans[1].highlighted || spans[0].highlighted);
        // The colour option replaces the tone on the highlighted span alone; the rest stays dark,
        // even in the case with QColor(1, 2, 3).
        for (const HiSpan& s : spans)
            EXPECT_EQ(s.style.color, s.highlighted ? c.highlight : ReportToneStyle::colorOf(&host, ReportTone::dark));
    }
}

TEST(ReportsAImageLines, LinesWithoutAMiddleAndGrowingWithLargeText)
{
    auto* top = new QLabel(u"上"_s);
    auto* bottom = new QLabel(u"下"_s);
    // The labels become descendants of the row, which mapTo below relies on, and are deleted with
    // it.
    ReportsAImageLines row({.image = new QLabel, .imageSize = 50, .top = top, .bottom = bottom, .bottomOffset = 5});
    EXPECT_FALSE(row.usesColumn());
    row.resize(300, 50);
    row.show();
    QApplication::processEvents();
    EXPECT_EQ(row.height(), 50);
    EXPECT_EQ(top->mapTo(&row, QPoint(0, 0)).y(), 5);
    // The bottom line ends bottomOffset above the row's edge: 50 - 5 = 45. The text starts at x
    // 55, which is 5 past the 50 wide image.
    EXPECT_EQ(bottom->mapTo(&row, QPoint(0, 0)).y() + bottom->height(), 45);
    EXPECT_EQ(top->mapTo(&row, QPoint(0, 0)).x(), 55);
    // The switch to large text lies above 1.5 and no higher than 24 / 14, about 1.71.
    EXPECT_FALSE(ReportsAImageLines::largeText(1.5));
    EXPECT_TRUE(ReportsAImageLines::largeText(24.0 / 14));
}

TEST(ReportsAFilterBody, StartsFromTheSignedInShopAndPassesTheTextsAsTyped)
{
    // The session is a singleton, so earlier logins and chosen shops are cleared first, and the
    // login must be in place before the body is built from it.
    Session& session = Session::instance();
    session.clear();
    session.setChosenShops({});
    LoginModel login;
    login.setShopID(u"900101"_s);
    login.setShopName(u"演示便利店总店"_s);
    session.beginLogin(login, u"test"_s);

    struct Confirmed
    {
        QDateTime begin, end;
        QString shops;
        QStringList texts;
    };
    // The callback captures this by reference, so it is declared before the body and outlives it.
    std::vector<Confirmed> confirmed;
    const QDateTime begin(QDate(2026, 12, 1), QTime(9, 0)), end(QDate(2026, 12, 15), QTime(18, 0));
    ReportsAFilterBody body(
        begin, end, {{u"会员卡号"_s, u"请输入"_s}, {u"商品编码"_s, u"请输入"_s}},
        [&](const QDateTime& b, const QDateTime& e, const QString& shops, const QStringList& texts) {
            confirmed.push_back({b, e, shops, texts});
        });
    // Ids come wrapped in single quotes, also in the confirmed value, while names are plain.
    EXPECT_EQ(body.chosenShopIds(), u"'900101'"_s);
    EXPECT_EQ(body.chosenShopNames(), u"演示便利店总店"_s);
    ASSERT_EQ(body.fields().size(), 2);

    body.confirm();
    ASSERT_EQ(confirmed.size(), 1u);
    // Untouched fields still give one empty string each, so a text's position always matches its
    // field.
    EXPECT_EQ(confirmed[0].texts, (QStringList{QString(), QString()}));
    EXPECT_EQ(confirmed[0].begin, begin);
    EXPECT_EQ(confirmed[0].end, end);
    EXPECT_EQ(confirmed[0].shops, u"'900101'"_s);

    body.fields().at(1)->setText(u" 69 "_s);
    body.confirm();
    ASSERT_EQ(confirmed.size(), 2u);
    EXPECT_EQ(confirmed[1].texts, (QStringList{QString(), u" 69 "_s})) << "texts are passed untrimmed";
    session.clear();
    session.setChosenShops({});
}

TEST(ReportsAImageLines, LargeTextStacksTheLinesAndTheRowGrows)
{
    // The scale has to be raised before the row is built, since usesColumn still holds after the
    // reset to 1.0 below. The reset also keeps later tests at normal size.
    UiText::setScale(2.0);
    auto* top = new QLabel(u"上"_s);
    auto* middleText = new QLabel(u"中"_s);
    auto* bottom = new QLabel(u"下"_s);
    // Fixed heights make the sum below independent of the font.
    for (QLabel* l : {top, middleText, bottom})
        l->setFixedHeight(30);
    ReportsAImageLines row({.image = new QLabel,
                            .imageSize = 50,
                            .top = top,
                            .middle = new CardLine({.start = middleText}),
                            .bottom = bottom,
                            .bottomOffset = 0});
    UiText::setScale(1.0);
    EXPECT_TRUE(row.usesColumn());
    row.resize(300, row.sizeHint().height());
    row.show();
    QApplication::processEvents();
    // The lines and gaps add up to 103, well over the image's 50, so the row has to grow past its
    // image.
    EXPECT_GE(row.sizeHint().height(), 5 + 30 + 4 + 30 + 4 + 30) << "three lines one under the other";
    EXPECT_LT(top->mapTo(&row, QPoint()).y(), middleText->mapTo(&row, QPoint()).y());
    EXPECT_LT(middleText->mapTo(&row, QPoint()).y(), bottom->mapTo(&row, QPoint()).y());
}
