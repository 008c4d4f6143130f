#pragma once

// The parts the date-and-shop filter pages are made of: the shops they share through Session,
// the row taps that start a page's coroutine, and the page's frame with its confirm bar.

#include "core/ui/theme/ui_glyphs.h"

#include <QString>
#include <QWidget>
#include <functional>
#include <qcoro/qcorotask.h>

class QDateTime;
class QLabel;
class QObject;
class SectionCard;

// A filter row: its title with the current value below it and an icon at the end, one element for
// screen readers. A click, Enter or Space taps it.
class FilterValueRow : public QWidget
{
    Q_OBJECT
public:
    FilterValueRow(const QString& title, const QString& value, Glyph icon, std::function<void()> onTap,
                   QWidget* parent = nullptr);

    // `spoken` reads the value aloud where its text would not (a date); empty: the text itself.
    void setValue(const QString& value, const QString& spoken = {});
    // A date as "yyyy-MM-dd", read aloud in words.
    void setDate(const QDateTime& date);
    QString value() const;
    QLabel* titleView() const { return title_; }
    QLabel* valueView() const { return value_; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void applyTheme();
    QLabel* title_ = nullptr;
    QLabel* value_ = nullptr;
    QLabel* icon_ = nullptr;
    Glyph glyph_;
    std::function<void()> onTap_;
    QString spoken_;
};

class FilterPageKit
{
public:
    struct Shops
    {
        QString ids; // "'3','7'"
        QString names; // "中山路店,北门店"
        QString shown; // the names as a wrapping label shows them: a line breaks only between names
    };
    // The session's chosen shops, the signed-in shop when none is chosen yet.
    static Shops chosenShops();
    // Lets the user choose the shops; the choice holds for every later filter, confirmed or not.
    // False when the picker was left without a choice or the page has gone.
    static QCoro::Task<bool> pickShops(QWidget* context);
    // A tap that starts the action while the page stands; the action's own guard follows its awaits.
    static std::function<void()> tapStarts(QObject* page, std::function<QCoro::Task<void>()> action);
    // Adds a row to the filter's card whose tap starts `pick` while the page stands; its value is
    // set by the caller.
    static FilterValueRow* addRow(SectionCard* card, QObject* page, const QString& title, Glyph icon,
                                  std::function<QCoro::Task<void>()> pick, const QString& name);
    // The period's two rows, "起始日期" over "截止日期", showing `begin` and `end`; a tap starts
    // pick(true) for the start and pick(false) for the end. They are named `name` + "-begin" / "-end".
    struct DateRows
    {
        FilterValueRow* begin = nullptr;
        FilterValueRow* end = nullptr;
    };
    static DateRows addDateRows(SectionCard* card, QObject* page, const QDateTime& begin, const QDateTime& end,
                                std::function<QCoro::Task<void>(bool start)> pick, const QString& name);
    // Puts the filter's frame on the page: "选择其它", the content scrolling, the confirm bar.
    static void frame(QWidget* page, QWidget* content, std::function<void()> onConfirm, const QString& confirmName);
};
