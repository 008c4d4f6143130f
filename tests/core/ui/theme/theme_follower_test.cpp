// A theme follower re-reads the theme once per change that reaches it, before its base class hears
// the event, and on no other event.

#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/theme_follower.h"
#include "core/ui/theme/theme_manager.h"

#include <QCoreApplication>
#include <QEvent>
#include <QStringList>
#include <QWidget>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A base that writes down each theme change it hears, so the order against applyTheme shows.
class RecordingBase : public QWidget
{
public:
    explicit RecordingBase(QStringList* log, QWidget* parent = nullptr) : QWidget(parent), log_(log) {}

protected:
    bool event(QEvent* e) override
    {
        // Written before QWidget::event runs, so an entry marks the moment the event arrives at
        // this class.
        if (isThemeChange(e))
            log_->append(u"base"_s);
        return QWidget::event(e);
    }
    QStringList* log_;
};

// Both handlers write to the one log held by the base, so the order of "apply" and "base" in it is
// the order of the two calls.
class Follower : public ThemeFollower<RecordingBase>
{
public:
    using ThemeFollower::ThemeFollower;
    QColor seenPrimary;

private:
    void applyTheme() override
    {
        log_->append(u"apply"_s);
        // Asks for the theme of this widget rather than the application's, so a theme set on an
        // ancestor is what gets recorded.
        seenPrimary = AppTheme::of(this).scheme.primary;
    }
};

TEST(ThemeFollower, AppliesTheThemeInForceBeforeItsBaseHearsTheChange)
{
    // Declared before root, so it is destroyed after it: root deletes its child follower, and that
    // child holds a pointer to this list.
    QStringList log;
    QWidget root;
    auto* inside = new Follower(&log, &root);
    QStringList outsideLog;
    Follower outside(&outsideLog);

    AppTheme given = AppTheme::dark();
    given.scheme.primary = QColor(0x12, 0x34, 0x56);
    ThemeManager::instance().setWidgetTheme(&root, given);

    EXPECT_EQ(log, (QStringList{u"apply"_s, u"base"_s})) << "once, and before the base class";
    EXPECT_EQ(inside->seenPrimary, given.scheme.primary) << "the theme is in place when it is told";
    EXPECT_TRUE(outsideLog.isEmpty()) << "a widget the change does not reach is not told";

    // Emptied so that the next comparison covers the clearing alone.
    log.clear();
    ThemeManager::instance().clearWidgetTheme(&root);
    EXPECT_EQ(log, (QStringList{u"apply"_s, u"base"_s}));
    EXPECT_EQ(inside->seenPrimary, AppTheme::of(&root).scheme.primary) << "back to the application's";
}

TEST(ThemeFollower, OtherEventsLeaveTheThemeAlone)
{
    QStringList log;
    Follower w(&log);
    for (QEvent::Type type :
         {QEvent::LanguageChange, QEvent::PaletteChange, QEvent::FontChange, QEvent::Polish, QEvent::StyleChange}) {
        QEvent e(type);
        // sendEvent returns after delivery, so the event can live on the stack.
        QCoreApplication::sendEvent(&w, &e);
    }
    // Resizing and showing add the events Qt itself sends, and the posted ones are delivered
    // before the log is read.
    w.resize(120, 40);
    w.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(log.isEmpty()) << log.join(u',').toStdString();
}

} // namespace
