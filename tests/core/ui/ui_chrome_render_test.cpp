// Offscreen renders of the page chrome, the form rows, the search bar and switches in both looks,
// in English: the bar keeps its height rules, nothing spills out of its row, and the pictures land
// in the temp folder for review.

#include "core/ui/route_view.h"
#include "nav_harness.h"
#include "support/language_scope.h"
#include "ui_look_scope.h"
#include "ui_sample_pages.h"

#include <QDir>
#include <QLabel>
#include <gtest/gtest.h>

namespace {

QString shotPath(const QString& name)
{
    QDir().mkpath(QDir::temp().filePath(u"ui6-shots"_s));
    return QDir::temp().filePath(u"ui6-shots/%1.png"_s.arg(name));
}

// Every label of the widget lies inside its parent: no clipped or spilled row content.
void expectLabelsInside(QWidget* root)
{
    for (QLabel* label : root->findChildren<QLabel*>()) {
        if (!label->isVisibleTo(root) || !label->parentWidget())
            continue;
        const QRect inParent = label->geometry();
        const QRect parent = label->parentWidget()->rect();
        EXPECT_TRUE(parent.contains(inParent) || inParent.isEmpty())
            << label->objectName().toStdString() << " " << label->text().left(30).toStdString();
    }
}

TEST(ChromeRenders, SampleFormPageInBothLooks)
{
    LanguageScope en(S::Kind::En);
    for (UiStyle style : {UiStyle::classic, UiStyle::modern}) {
        for (int width : {420, 900}) {
            SCOPED_TRACE(testing::Message() << lookName(style) << " " << width);
            LookScope look(style);
            NavHarness nav(QSize(width, 1000));
            nav.setRoot(u"HomePage"_s);
            auto* page = new SampleFormPage;
            AppNavigator::push(page);
            nav.settle();
            ASSERT_NE(page->scaffold->leadingButton(), nullptr) << "pushed pages get a back button";
            EXPECT_GE(page->scaffold->bar()->height(), 56);
            expectLabelsInside(page);
            nav.window->grab().save(shotPath(u"form_%1_%2"_s.arg(QLatin1String(lookName(style))).arg(width)));
        }
    }
}

} // namespace
