// The coupon cards: money shown and spoken exactly, chips and states, remarks, dates, margins and
// the member line of use records.

#include "shared/widgets/coupon_cards.h"

#include "core/l10n/l10n.h"
#include "core/ui/nav/frame_scheduler.h"
#include "support/language_scope.h"
#include "support/look_scope.h"
#include "support/shots.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// Builds coupon widgets from in-memory JSON maps and compares their texts, spoken sentences,
// colours, margins and tap counts with literal expectations. Language and look are shared state,
// entered through scope objects that put the former value back when they end, so a nested scope
// changes only its own block. Several tests read one widget under two languages, which holds only
// while the widget works out its texts at the time of the call. The last test lays out a column of
// cards for each look and language and saves a picture of it.
TEST(CouponCards, MoneyIsExactOnFacesAndInSpeech)
{
    // Amounts arrive as JSON numbers or as text, and both must print without trailing zeros: the
    // text "12.50" becomes 12.5. Values such as 0.05 and 12.99 have no exact binary form, so
    // printing them at full precision would show stray digits.
    const struct
    {
        Json money;
        Json limit;
        const char* amountZh;
        const char* amountEn;
        const char* limitZh;
        const char* limitHant;
        const char* limitEn;
        const char* spokenEn;
    } cases[] = {
        {Json(12.5), Json(100), "￥12.5元", "¥12.5", "满100元可用", "滿100元可用", "Min. spend ¥100",
         "Coupon amount 12.5 yuan; minimum spend 100 yuan"},
        {Json(0.05), Json(0), "￥0.05元", "¥0.05", "满0元可用", "滿0元可用", "Min. spend ¥0",
         "Coupon amount 0.05 yuan; minimum spend 0 yuan"},
        {Json(100), Json(u"12.50"_s), "￥100元", "¥100", "满12.5元可用", "滿12.5元可用", "Min. spend ¥12.5",
         "Coupon amount 100 yuan; minimum spend 12.5 yuan"},
        {Json(12.99), Json(99.9), "￥12.99元", "¥12.99", "满99.9元可用", "滿99.9元可用", "Min. spend ¥99.9",
         "Coupon amount 12.99 yuan; minimum spend 99.9 yuan"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.amountEn);
        // One face serves all three languages below, so a text stored at construction would fail
        // in at least two of them.
        CouponFace face(c.money, c.limit, 110);
        {
            LanguageScope zh(S::Kind::Zh);
            EXPECT_EQ(face.amountText(), QString::fromUtf8(c.amountZh));
            EXPECT_EQ(face.limitText(), QString::fromUtf8(c.limitZh));
        }
        {
            LanguageScope hant(S::Kind::ZhHant);
            EXPECT_EQ(face.limitText(), QString::fromUtf8(c.limitHant));
        }
        // This scope lasts to the end of the iteration and is gone before the next case builds its
        // face.
        LanguageScope en(S::Kind::En);
        EXPECT_EQ(face.amountText(), QString::fromUtf8(c.amountEn));
        EXPECT_EQ(face.limitText(), QString::fromUtf8(c.limitEn));
        EXPECT_EQ(face.spokenText(), QString::fromUtf8(c.spokenEn));
    }
    // The static form takes the set of strings as an argument, so it needs no language scope.
    // Chinese speech puts a space before 元, where the face prints the amount and the unit
    // together.
    EXPECT_EQ(CouponFace::spokenText(Json(0.05), Json(12.5), *LanguageScope::setOf(S::Kind::Zh)),
              u"优惠券金额0.05 元，使用门槛12.5 元"_s);
}

TEST(CouponCards, DefinitionChipStatusAndRemark)
{
    LanguageScope zh(S::Kind::Zh);
    // A stopped coupon reads as stopped even with ISVALID set, and ISVALID alone reads as 已失效.
    // With ISLITMITVIP the chip changes to 定向 and the colour to orange, while the spoken status
    // still says 已停用. That is why chip and spoken status have separate columns.
    const struct
    {
        JsonMap model;
        QRgb status;
        const char* chip;
        const char* spokenStatus;
    } cases[] = {
        {JsonMap{{u"ISSTOP"_s, true}, {u"ISVALID"_s, true}}, CouponCard::kGrey, "已停用", "已停用"},
        {JsonMap{{u"ISSTOP"_s, true}, {u"ISVALID"_s, true}, {u"ISLITMITVIP"_s, true}}, CouponCard::kOrange, "定向",
         "已停用"},
        {JsonMap{{u"ISVALID"_s, 1}}, CouponCard::kGrey, "已失效", "已失效"},
        {JsonMap{}, CouponCard::kOrange, "发行中", "发行中"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chip);
        const CouponModel model(c.model);
        EXPECT_EQ(CouponCard::issueStatus(model).rgba(), c.status);
        std::unique_ptr<CouponCard> card(CouponCard::coupon(model));
        EXPECT_EQ(card->chipText(), QString::fromUtf8(c.chip));
        // The commas on both sides pin the whole status, so a longer status that merely begins
        // with the expected words would not match.
        EXPECT_TRUE(card->spokenText().contains(u"，状态"_s + QString::fromUtf8(c.spokenStatus) + u"，"_s))
            << card->spokenText().toStdString();
    }
    EXPECT_EQ(CouponCard::remarkOf(Json()), u"最终解释权归商家所有"_s);
    EXPECT_EQ(CouponCard::remarkOf(Json(u"限饮料"_s)), u"限饮料"_s);
    LanguageScope en(S::Kind::En);
    // A missing remark and an empty one differ: without the key the stock sentence appears, while
    // an empty string stays empty.
    std::unique_ptr<CouponCard> missing(CouponCard::coupon(CouponModel(JsonMap{})));
    EXPECT_EQ(missing->remarkText(), u"The merchant reserves the right of final interpretation."_s);
    std::unique_ptr<CouponCard> empty(CouponCard::coupon(CouponModel(JsonMap{{u"REMARK"_s, u""_s}})));
    EXPECT_EQ(empty->remarkText(), QString());
    // Counts may come as a number, as text or with a fraction. The fraction is cut, not rounded:
    // 3.9 used coupons show as 3.
    std::unique_ptr<CouponCard> counted(
        CouponCard::coupon(CouponModel(JsonMap{{u"QTY"_s, 50}, {u"RECEQTY"_s, u"12"_s}, {u"USEQTY"_s, 3.9}})));
    EXPECT_EQ(counted->footerText(), u"Issued: 50; claimed: 12; used: 3"_s);
}

TEST(CouponCards, CheckoutCardShowsCodeRangeAndChoosability)
{
    LanguageScope en(S::Kind::En);
    // Declared before the card, so the counter outlives the callback that refers to it.
    int taps = 0;
    const ChooseCouponModel model(JsonMap{{u"COUPONCODE"_s, u"QJ-1"_s},
                                          {u"MONEY"_s, 12.5},
                                          {u"LIMITMONEY"_s, 100},
                                          {u"ISLITMITVIP"_s, true},
                                          {u"BEGINDATE"_s, u"from tomorrow"_s},
                                          {u"ENDDATE"_s, u"2027-01-31"_s}});
    std::unique_ptr<CouponCard> card(CouponCard::choose(model, [&taps] { ++taps; }));
    EXPECT_EQ(card->chipText(), u"Targeted"_s);
    EXPECT_EQ(card->lineText(), u"QJ-1"_s);
    EXPECT_EQ(card->footerText(), u"from tomorrow to 2027-01-31"_s);
    EXPECT_EQ(card->remarkText(), u"The merchant reserves the right of final interpretation."_s);
    // An unreadable date is spoken as it is written; a readable one as a date.
    EXPECT_EQ(card->spokenText(),
              u"Coupon, amount 12.5 yuan, minimum spend 100 yuan, type Targeted, status Available to select, QJ-1, "
              "The merchant reserves the right of final interpretation., from tomorrow to January 31, 2027"_s);
    // The size puts the click at (200, 60) inside the card. The click and the Space key each run
    // the callback once, which makes two taps.
    card->resize(420, 130);
    card->show();
    QTest::mouseClick(card.get(), Qt::LeftButton, {}, QPoint(200, 60));
    QTest::keyClick(card.get(), Qt::Key_Space);
    EXPECT_EQ(taps, 2);
    EXPECT_TRUE(card->isTappable());
}

TEST(CouponCards, ClassicLookDropsOnlyTheDefaultMargin)
{
    for (UiStyle style : {UiStyle::classic, UiStyle::modern}) {
        SCOPED_TRACE(lookName(style));
        LookScope look(style);
        std::unique_ptr<CouponCard> standard(CouponCard::coupon(CouponModel(JsonMap{})));
        std::unique_ptr<CouponCard> own(CouponCard::coupon(CouponModel(JsonMap{}), QMargins(4, 4, 4, 4)));
        // Classic turns the default margin into zero, but a margin passed by the caller survives
        // in both looks.
        EXPECT_EQ(standard->effectiveMargin(), style == UiStyle::classic ? QMargins() : CouponCard::kDefaultMargin);
        EXPECT_EQ(own->effectiveMargin(), QMargins(4, 4, 4, 4));
    }
}

TEST(CouponCards, GiftAndMemberTickets)
{
    LanguageScope zh(S::Kind::Zh);
    // The remark here is the stock Chinese sentence itself, sent as data. The card must recognise
    // it and show the translation in English instead of repeating the Chinese.
    std::unique_ptr<GiftCouponCard> gift(
        GiftCouponCard::coupon(CouponModel(JsonMap{{u"MONEY"_s, 5}, {u"REMARK"_s, u"最终解释权归商家所有"_s}})));
    {
        LanguageScope en(S::Kind::En);
        EXPECT_EQ(gift->remarkText(), u"The merchant reserves the right of final interpretation."_s);
    }
    // A remark of the merchant's own is kept word for word. With no limit in the map, the spoken
    // threshold is 0, and the comparison stops at 有效期 because the map gives no dates.
    std::unique_ptr<GiftCouponCard> reg(
        GiftCouponCard::regGift(RegGiftDetailModel(JsonMap{{u"MONEY"_s, 0.5}, {u"REMARK"_s, u"新人礼"_s}})));
    EXPECT_EQ(reg->remarkText(), u"新人礼"_s);
    EXPECT_TRUE(reg->spokenText().startsWith(u"赠送优惠券，金额0.5 元，使用门槛0 元，有效期"_s))
        << reg->spokenText().toStdString();

    // The keys differ from those of the checkout coupon: LITMITMONEY for LIMITMONEY, and
    // BEGINDATESTR and ENDDATESTR for the dates. The spelling is part of the data and must stay.
    VipCouponCard ticket(VipCouponModel(JsonMap{{u"COUPONCODE"_s, u"8800"_s},
                                                {u"MONEY"_s, 12.5},
                                                {u"LITMITMONEY"_s, 50},
                                                {u"BEGINDATESTR"_s, u"2026-12-01"_s},
                                                {u"ENDDATESTR"_s, u"2026-12-31"_s}}));
    EXPECT_EQ(ticket.numberText(), u"No.8800"_s);
    EXPECT_EQ(ticket.face()->amountText(), u"￥12.5元"_s);
    EXPECT_EQ(ticket.validityText(), u"请在2026-12-01至2026-12-31内使用,过期无效"_s);
    EXPECT_EQ(ticket.remarkText(), u"最终解释权归商家所有"_s);
    // The ticket built under Chinese is read again in English, so its validity line must follow
    // the language in force.
    LanguageScope en(S::Kind::En);
    EXPECT_EQ(ticket.validityText(), u"Use from 2026-12-01 through 2026-12-31; expired coupons are invalid."_s);
}

TEST(CouponCards, UseRecordSpeaksOnlyWhatItHas)
{
    LanguageScope en(S::Kind::En);
    // Two entries are empty on purpose and are treated differently: an empty USETIME is still
    // spoken, as "Used ", while an empty VIPCODE is left out of the sentence.
    const JsonMap base{{u"RN"_s, 3},          {u"USERNAME"_s, u"admin"_s}, {u"COUPONCODE"_s, u"QJ-9"_s},
                       {u"MONEY"_s, 12.5},    {u"LIMITMONEY"_s, 100},      {u"RECEIVETIME"_s, u"2026-12-01"_s},
                       {u"USETIME"_s, u""_s}, {u"VIPNAME"_s, u"Li"_s},     {u"VIPCODE"_s, u""_s}};
    CouponUseCard without(CouponUseModel(base), [] {});
    EXPECT_EQ(without.vipLine()->phoneButton(), nullptr);
    EXPECT_EQ(without.vipLine()->callLink(), nullptr);
    EXPECT_EQ(without.spokenText(),
              u"Row 3; Operator admin; Coupon QJ-9; Coupon amount 12.5 yuan; minimum spend 100 "
              "yuan; Self-claim; Received 2026-12-01; Used ; Member name: Li"_s);
    // The copy gains a phone number and base stays as it was, so the button and the extra spoken
    // part can come only from MOBILENO.
    JsonMap withPhone = base.deepCopy();
    withPhone.insert(u"MOBILENO"_s, u"13800000000"_s);
    int taps = 0;
    CouponUseCard with(CouponUseModel(withPhone), [&taps] { ++taps; });
    // An assertion, not an expectation, because the next line reads through this pointer.
    ASSERT_NE(with.vipLine()->phoneButton(), nullptr);
    EXPECT_EQ(with.vipLine()->phoneButton()->toolTip(), u"Call 13800000000"_s);
    EXPECT_TRUE(with.spokenText().endsWith(u"; Phone: 13800000000"_s));
    with.resize(420, 260);
    with.show();
    QTest::mouseClick(&with, Qt::LeftButton, {}, QPoint(300, 10));
    EXPECT_EQ(taps, 1);
}

TEST(CouponCards, Screenshots)
{
    const struct
    {
        S::Kind kind;
        const char* name;
    } languages[] = {{S::Kind::Zh, "zh"}, {S::Kind::ZhHant, "zh-Hant"}, {S::Kind::En, "en"}};
    for (UiStyle style : {UiStyle::classic, UiStyle::modern})
        for (const auto& lang : languages) {
            // Look and language come before the host, so the cards are destroyed while both are
            // still in force.
            LookScope look(style);
            LanguageScope language(lang.kind);
            QWidget host;
            auto* column = new QVBoxLayout(&host);
            // Adding a card to the layout makes the host its parent, so these cards need no smart
            // pointer, unlike the parentless ones in the tests above.
            column->addWidget(CouponCard::choose(ChooseCouponModel(JsonMap{{u"COUPONCODE"_s, u"QJ20261201"_s},
                                                                           {u"MONEY"_s, 12.5},
                                                                           {u"LIMITMONEY"_s, 100},
                                                                           {u"BEGINDATE"_s, u"2026-12-01"_s},
                                                                           {u"ENDDATE"_s, u"2027-01-31"_s}}),
                                                 [] {}));
            column->addWidget(
                CouponCard::coupon(CouponModel(JsonMap{{u"MONEY"_s, 0.05}, {u"QTY"_s, 50}, {u"ISSTOP"_s, true}})));
            column->addWidget(GiftCouponCard::regGift(RegGiftDetailModel(JsonMap{{u"MONEY"_s, 100}})));
            column->addWidget(
                new VipCouponCard(VipCouponModel(JsonMap{{u"COUPONCODE"_s, u"8800"_s}, {u"MONEY"_s, 20}})));
            column->addWidget(new CouponUseCard(
                CouponUseModel(JsonMap{
                    {u"RN"_s, 1}, {u"MONEY"_s, 5}, {u"VIPNAME"_s, u"李静"_s}, {u"MOBILENO"_s, u"13800000000"_s}}),
                [] {}));
            host.resize(480, 900);
            host.show();
            // Pending layout work has to finish first, or the width and the picture would be taken
            // from an unfinished column.
            FrameScheduler::settle();
            EXPECT_GE(host.findChild<CouponFace*>()->width(), 110);
            // Look and language are both in the name, which keeps the six pictures apart.
            saveShot(host.grab(),
                     u"coupon-cards-%1-%2"_s.arg(QLatin1String(lookName(style)), QLatin1String(lang.name)));
        }
}
