#pragma once

// What a list of records and its edit pages share (pay types, discount and points types, count-card
// rules, shops, employees): the list side with its refresh and add controls, a tappable list row and
// its text, the save and delete bars of an edit page, and buttons that start a coroutine.

#include "core/model/json.h"
#include "core/ui/controls/tap_area.h"
#include "core/ui/form/record_write.h"
#include "core/ui/theme/theme_follower.h"

#include <QLabel>

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class BottomButtonBar;
class NavAction;
class QAbstractButton;
struct ManagedListSide;

// The list side of a list page: the title bar with the refresh button (pointer input only) and the
// add action; with the add strip, that action is for medium windows only, compact ones get a
// floating add button and wide ones the strip above the list. The list sits in a body at most 960
// wide.
class SettingsListSide : public QWidget
{
    Q_OBJECT
public:
    struct Options
    {
        QString title;
        QString keyPrefix; // "pay-type": "pay-type-refresh", "pay-type-add", "pay-type-add-button"
        QWidget* list = nullptr;
        std::function<void()> onRefresh;
        std::function<void()> onAdd;
        bool addStrip =
            true; // the wide windows' text button and the compact ones' floating button; off: the bar's add action always
        bool refresh = true;
    };
    explicit SettingsListSide(Options options, QWidget* parent = nullptr);
    // The side a managed list page puts around its rows.
    static std::function<QWidget*(ManagedListSide)> around(bool addStrip = true, bool refresh = true);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void showChrome();
    Options options_;
    QPointer<NavAction> refresh_;
    QPointer<NavAction> add_;
    QPointer<QWidget> fab_;
    QPointer<QWidget> strip_;
};

// A list row: the content, the form arrow at the end and a divider under it; a tap runs the action.
class SaCell : public TapArea
{
    Q_OBJECT
public:
    // `immediate`: the tap runs inside the click or key press (for a row that only flips a mark).
    SaCell(QWidget* content, std::function<void()> onTap, bool immediate = false, QWidget* parent = nullptr);
    QWidget* content() const { return content_; }
    // The row shown beside the list is drawn marked.
    void setSelected(bool on);
    bool isSelected() const { return selected_; }
    // The line under the row; the last row of a card leaves it to the card's edge.
    void setDivider(bool on);
    bool hasDivider() const { return divider_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* content_;
    bool selected_ = false;
    bool divider_ = true;
};

// A row's text in a style of the theme in force, following theme changes.
class SaRowText : public ThemeFollower<QLabel>
{
    Q_OBJECT
public:
    enum class Tone { title, muted };
    SaRowText(const QString& text, Tone tone, QWidget* parent = nullptr);

private:
    void applyTheme() override;
    Tone tone_;
};

// A row's text beside an optional leading picture: the title, and the subtitle (muted, at most two
// lines) only when there is one.
QWidget* settingsRowContent(QWidget* leading, const QString& title, const QString& subtitle);

// A click starts the action as its own task while the owner lives.
void onClickRun(QAbstractButton* button, QObject* owner, std::function<QCoro::Task<void>()> action);

class PaintedButton;

// The filled save a form shows in a wide window, 120 by 48 at the least; a click saves while the
// page lives.
PaintedButton* wideSaveButton(QWidget* page, const QString& name, std::function<QCoro::Task<void>()> save);

// Mounts an edit page's title bar over its content, scrolling in a body of the theme's width, with
// the bottom bar; gives the body, which the page fits to the window again as its actions change.
QWidget* mountEditForm(QWidget* page, const QString& title, QWidget* content, QWidget* bottomBar);

// The wide windows' save strip under a form: the save button of wideSaveButton at its end.
struct WideSaveStrip
{
    QWidget* strip = nullptr;
    PaintedButton* save = nullptr;
};
WideSaveStrip wideSaveStrip(QWidget* page, const QString& name, std::function<QCoro::Task<void>()> save);

// An edit page's bottom bars, stacked: the one orange save of a narrow window and the cancel and
// save of a wide one (named `<name>-save` and `<name>-bar`); the page shows the one its width wants.
struct EditSaveBars
{
    BottomButtonBar* narrow = nullptr;
    BottomButtonBar* wide = nullptr;
    QWidget* stack = nullptr;
};
EditSaveBars editSaveBars(QWidget* page, std::function<QCoro::Task<void>()> save, const QString& name);
// Shows the actions the width wants, the wide window's or the narrow one's, and fits the body to
// the window again.
void showActionsFor(QWidget* page, bool wide, QWidget* wideActions, QWidget* narrowActions, QWidget* body);

// The delete of a money list record after the usual question; "删除成功" is told once the page is gone.
QCoro::Task<void> removeAskedWithDefaults(QWidget* page, RecordWrite::Request write);

class AdaptiveActions;

// A record's edit page (discount or points type, employee): the prominent save, and a destructive
// delete once the record has its id.
AdaptiveActions* editRecordActions(bool canDelete, std::function<QCoro::Task<void>()> save,
                                   std::function<QCoro::Task<void>()> remove, const QString& name);
// Those actions while a save or a delete runs.
void showEditRecordBusy(QWidget* page, AdaptiveActions* actions, bool saving, bool deleting);
// Whether two identifiers read with saRaw name the same record: a missing one never does.
bool sbSameId(const std::optional<QString>& a, const std::optional<QString>& b);
