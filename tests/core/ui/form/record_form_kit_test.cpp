// The pieces money and record forms share: the amount row and a tap that starts a coroutine.

#include "core/ui/form/amount_row.h"
#include "core/ui/form/form_controls.h"
#include "core/ui/form/form_rows.h"
#include "core/ui/form/tap_runs.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

TEST(AmountInputRow, KeepsToItsRuleAndTypingClearsItsError)
{
    const struct
    {
        const char* name;
        NumberRule rule;
        QString typed;
        bool sendable;
    } cases[] = {
        {"money to the cent", NumberInput::money(), u"12.34"_s, true},
        {"money refuses a third decimal", NumberInput::money(), u"12.345"_s, false},
        {"a real number keeps every decimal", NumberInput::real(), u"12.345"_s, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The row comes back without a parent, so the unique_ptr is what deletes it at the end of
        // each case.
        std::unique_ptr<FormInputRow> row(amountInputRow(u"Amount"_s, u"Enter an amount"_s, c.rule));
        row->show();
        AppTextField* field = row->field();
        ASSERT_NE(field->lineEdit(), nullptr);
        EXPECT_EQ(field->lineEdit()->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
        field->setErrorText(u"请输入金额"_s);
        // Proves the error stood before typing; without it the check after the keys could pass on
        // a label that never showed it.
        ASSERT_EQ(field->errorLabel()->text(), u"请输入金额"_s);
        QTest::keyClicks(field->lineEdit(), c.typed);
        EXPECT_NE(field->errorLabel()->text(), u"请输入金额"_s) << "typing takes the error away";
        EXPECT_EQ(field->numberProblem().isEmpty(), c.sendable) << field->numberProblem().toStdString();
    }
}

TEST(TapRuns, StartsTheActionOnlyWhileTheOwnerLives)
{
    int runs = 0;
    auto owner = std::make_unique<QObject>();
    // QCoro runs a task's body at once up to its first suspension, and this one never suspends, so
    // runs is already counted when tap() returns.
    const std::function<void()> tap = tapRuns(owner.get(), [&runs]() -> QCoro::Task<void> {
        ++runs;
        co_return;
    });
    tap();
    tap();
    EXPECT_EQ(runs, 2);
    // The tap outlives the QObject it was given as a raw pointer, so it has to notice by itself
    // that the owner is gone.
    owner.reset();
    tap();
    EXPECT_EQ(runs, 2) << "a tap after its page closed starts nothing";
}
