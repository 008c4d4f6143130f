#pragma once

// What the lists of the money master data share (pay types, discount and points types, count-card
// rules): the list side with its refresh and add controls, a list row's text, and buttons that
// start a coroutine.

#include "core/model/json.h"
#include "core/ui/form/record_write.h"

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

// A row's text beside an optional leading picture: the title, and the subtitle (muted, at most two
// lines) only when there is one.
QWidget* settingsRowContent(QWidget* leading, const QString& title, const QString& subtitle);

// A click starts the action as its own task while the owner lives.
void onClickRun(QAbstractButton* button, QObject* owner, std::function<QCoro::Task<void>()> action);

class PaintedButton;

// The filled save a form shows in a wide window, 120 by 48 at the least; a click saves while the
// page lives.
PaintedButton* wideSaveButton(QWidget* page, const QString& name, std::function<QCoro::Task<void>()> save);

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
// The delete of the type record `id` that `purview` allows, after the usual question.
QCoro::Task<void> removeTypeAsked(QWidget* page, QString code, std::optional<QString> id, QString purview,
                                  std::function<void(bool)> busy);

class S;

// "折扣率 0.90" / "Discount rate 0.90": the rate line of a discount type in the list. The label of a
// message set that has none is "折扣率"; a Chinese label loses its spacing.
QString discountRateText(const S* messages, const Json& rate);

// Whether two identifiers read with saRaw name the same record: a missing one never does.
bool sbSameId(const std::optional<QString>& a, const std::optional<QString>& b);
