#pragma once

// The harness of the goods line editor tests: a shown navigator, the editor presented as a dialog
// over it, the fields by name, and the copy the editor hands back.

#include "core/app/app_navigator.h"
#include "core/ui/form/form_controls.h"
#include "core/utils/detached_task.h"
#include "shared/models/goods_models.h"
#include "support/language_scope.h"
#include "support/nav_harness.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <optional>

class StockLineEditorTest : public ::testing::Test
{
protected:
    // The page the editors open over, by name.
    explicit StockLineEditorTest(QString rootName) : rootName_(std::move(rootName)) {}

    void SetUp() override
    {
        nav = std::make_unique<NavHarness>(QSize(1000, 800));
        nav->window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(nav->window.get()));
        nav->setRoot(rootName_);
    }

    template <typename Page> Page* present(Page* page)
    {
        closed = false;
        result = {};
        launchDetached([this, page]() -> QCoro::Task<void> {
            QCoro::Task<PageResultValue> shown = AppNavigator::pushAdaptive(page, PresentKind::dialog, true);
            result = co_await std::move(shown);
            closed = true;
        });
        NavHarness::settle();
        return page;
    }
    static QLineEdit* edit(QWidget* page, const QString& name)
    {
        return page->findChild<AppTextField*>(name)->lineEdit();
    }
    static QString label(QWidget* page, const QString& name) { return page->findChild<QLabel*>(name)->text(); }
    static void click(QWidget* page, const QString& name) { page->findChild<QPushButton*>(name)->click(); }
    static void type(QLineEdit* field, const QString& text)
    {
        field->setFocus(Qt::OtherFocusReason);
        field->selectAll();
        QTest::keyClicks(field, text);
    }
    // The copy handed back on Confirm; none when the editor closed otherwise.
    std::optional<GoodsModel> confirmed()
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return closed; }, 5000));
        if (!result.canConvert<GoodsModel>())
            return std::nullopt;
        return result.value<GoodsModel>();
    }

    LanguageScope language{S::Kind::Zh};
    std::unique_ptr<NavHarness> nav;
    PageResultValue result;
    bool closed = false;

private:
    QString rootName_;
};
