// The pay-type sheet drawn as a dialog and as a bottom sheet, in both looks and three languages:
// every card and control is shown whole, no text is cut, and the pictures are written when
// TESSARO_SHOTS names a folder.

#include "core/pay/choose_pay_type_sheet.h"

#include "core/ui/controls/switches.h"
#include "core/ui/nav/route_view.h"
#include "core/ui/text/elided_label.h"
#include "pay_sheet_support.h"
#include "support/await_task.h"
#include "support/language_scope.h"
#include "support/look_scope.h"
#include "support/shots.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>
#include <map>

using namespace Qt::StringLiterals;

namespace {

// Draws the pay-type sheet in two window widths, two looks and three languages, 12 pictures in
// all, and checks that controls are fully visible, labels are not elided and four texts are in the
// right language. Each pass sets look and language, builds a window, opens the sheet, waits for
// its cards, switches the points on, chooses a card, measures, takes the picture and cancels.
// languageName supplies the last part of the picture's name.
const char* languageName(S::Kind kind)
{
    switch (kind) {
    case S::Kind::Zh:
        return "zh";
    case S::Kind::ZhHant:
        return "zh_hant";
    case S::Kind::En:
        return "en";
    }
    return "?";
}

} // namespace

TEST_F(PaySheetTest, RendersWholeInBothFormsLooksAndLanguages)
{
    setPointsConfig(JsonMap{{u"INTEGRALRATE"_s, 0.01}});
    const struct
    {
        const char* form;
        // The sheet becomes a dialog from a width of 600 up, so 900 gives the dialog and 480 the
        // bottom sheet.
        QSize window;
    } forms[] = {{"dialog", QSize(900, 1000)}, {"sheet", QSize(480, 1000)}};
    for (const auto& form : forms) {
        for (UiStyle style : {UiStyle::classic, UiStyle::modern}) {
            for (S::Kind kind : {S::Kind::Zh, S::Kind::ZhHant, S::Kind::En}) {
                const std::string name =
                    std::string("pay_type_sheet_") + form.form + "_" + lookName(style) + "_" + languageName(kind);
                SCOPED_TRACE(name);
                // Look and language are set before the window is built, so the sheet is created in
                // them. Being declared first, they also outlast the harness, which is destroyed
                // before they are undone.
                LookScope look(style);
                LanguageScope language(kind);
                NavHarness harness(form.window);
                harness.setRoot(u"HomePage"_s);
                auto task = ChoosePayTypeSheet::show(
                    {.memberPoints = 1234, .allowPoints = true, .amount = PayMoney::parse(u"50.00"_s)});
                // The view is there before its pay types are loaded, so the wait is for one known
                // card and not for the view.
                ASSERT_TRUE(QTest::qWaitFor(
                    [&] {
                        NavHarness::settle();
                        return harness.navigator->top()->content()->findChild<QAbstractButton*>(
                                   u"choosePayType.item.现金"_s)
                            != nullptr;
                    },
                    5000));
                auto* view = qobject_cast<ChoosePayTypeView*>(harness.navigator->top()->content());
                // The rows for the points used and the amount after points are hidden until this
                // switch is on. With them the sheet is at its fullest, which is the hardest case
                // for the checks below.
                QTest::mouseClick(view->findChild<SevenSwitch*>(u"choosePayTypePointsSwitch"_s), Qt::LeftButton);
                QAbstractButton* wechat = view->findChild<QAbstractButton*>(u"choosePayType.item.微信"_s);
                QTest::mouseClick(wechat, Qt::LeftButton, {}, wechat->rect().center());
                NavHarness::settle();

                QList<QWidget*> whole = {view->findChild<QWidget*>(u"choosePayTypeConfirm"_s),
                                         view->findChild<QWidget*>(u"choosePayTypeCancel"_s),
                                         view->findChild<QWidget*>(u"choosePayTypePoints"_s)};
                for (QAbstractButton* b : view->findChildren<QAbstractButton*>())
                    if (b->objectName().startsWith(u"choosePayType.item."_s))
                        whole.append(b);
                // Three named controls and eight cards. A control that was not found is still
                // counted, as a null entry, and is caught by the check for null in the loop.
                EXPECT_EQ(whole.size(), 3 + 8);
                for (QWidget* w : whole) {
                    ASSERT_NE(w, nullptr);
                    // The visible region is clipped by the parent widgets, so a card partly
                    // scrolled out of view yields a smaller rectangle than its own.
                    EXPECT_EQ(w->visibleRegion().boundingRect(), w->rect())
                        << w->objectName().toStdString() << " only partly shown";
                }
                for (auto* label : view->findChildren<ElidedLabel*>()) {
                    // A hidden label may not have been given its final size, so only visible ones
                    // are judged.
                    if (label->isVisible()) {
                        EXPECT_FALSE(label->isElided()) << label->text().toStdString() << " is cut";
                    }
                }
                // The order is amount caption, Cancel, Confirm, redeem label. The colon is part of
                // the check: half-width in Zh and En, full-width in ZhHant.
                const auto texts =
                    std::map<S::Kind, QStringList>{
                        {S::Kind::Zh, {u"收款:"_s, u"取消"_s, u"确定"_s, u"抵现"_s}},
                        {S::Kind::ZhHant, {u"收款："_s, u"取消"_s, u"確定"_s, u"抵現"_s}},
                        {S::Kind::En, {u"Amount due:"_s, u"Cancel"_s, u"Confirm"_s, u"Redeem points"_s}}}
                        .at(kind);
                EXPECT_EQ(view->findChild<QLabel*>(u"choosePayTypeAmountCaption"_s)->text(), texts[0]);
                EXPECT_EQ(view->findChild<QPushButton*>(u"choosePayTypeCancel"_s)->text(), texts[1]);
                EXPECT_EQ(view->findChild<QPushButton*>(u"choosePayTypeConfirm"_s)->text(), texts[2]);
                EXPECT_EQ(view->findChild<QLabel*>(u"choosePayTypeRedeem"_s)->text(), texts[3]);
                saveShot(harness.window->grab(), QString::fromStdString(name));

                QTest::mouseClick(view->findChild<QWidget*>(u"choosePayTypeCancel"_s), Qt::LeftButton);
                NavHarness::settle();
                // The task ends when the sheet closes, so Cancel has to be clicked before it is
                // awaited.
                awaitTask(std::move(task));
            }
        }
    }
}
