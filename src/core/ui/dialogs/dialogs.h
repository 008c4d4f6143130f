#pragma once

#include "core/ui/nav/route.h"

#include <QFrame>
#include <QList>
#include <QSize>
#include <QStringList>
#include <optional>
#include <qcoro/qcorotask.h>

class QLabel;
class QLineEdit;
class QBoxLayout;

// The size bounds of a centred dialog for a window size.
struct DialogConstraints
{
    int minWidth = 0;
    int maxWidth = 0;
    int maxHeight = 0;
    static DialogConstraints forWindow(const QSize& window);
};

// The frame of every alert-type dialog: title, optional content and a row of actions.
class QAbstractButton;

class StyleAlertDialog : public QFrame
{
    Q_OBJECT
public:
    StyleAlertDialog(QWidget* title, QWidget* content, const QList<QWidget*>& actions, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QList<QWidget*> actions() const { return actions_; }
    // What Enter presses: the emphasised action (the confirm button), else the only one.
    QAbstractButton* defaultAction() const;

protected:
    // Enter presses the focused button, else the default action.
    void keyPressEvent(QKeyEvent* event) override;

private:
    QList<QWidget*> actions_;
};

// Modal questions on the root navigator; each returns when its dialog closes.
class Dialogs
{
public:
    static QCoro::Task<void> alert(const QString& message);
    static QCoro::Task<std::optional<int>> alertButtons(const QStringList& labels, const QString& title,
                                                        const QString& message = {},
                                                        std::optional<int> cancelIndex = std::nullopt);
    static QCoro::Task<bool> ask(const QString& message, const QString& title = {}, bool destructive = false,
                                 bool primaryAction = false);
    static QCoro::Task<std::optional<QString>> select(const QStringList& options, const QString& title = {});
    static QCoro::Task<std::optional<int>> sheet(const QStringList& options, const QString& title);
    static QCoro::Task<std::optional<QString>> payPassword(const QString& amount, const QString& title = {});

    // The shared frame: a modal dialog route over the pages; Escape pops it without a result.
    static QCoro::Task<PageResultValue> showDialog(QWidget* content, bool barrierDismissible = false,
                                                   const QString& name = QStringLiteral("DialogRoute"));
    // A modal bottom sheet on the root navigator.
    static QCoro::Task<PageResultValue> showSheet(QWidget* content, bool barrierDismissible, bool escapeCloses,
                                                  const QString& name = QStringLiteral("SheetRoute"));
    // Pops the context's route with the result once pending field edits have finished.
    static QCoro::Task<void> submitPop(QWidget* context, PageResultValue result);
    // Below this window width, select and payment password become bottom sheets.
    static constexpr int kSheetBelowWidth = 600;
};

// The single-choice list of Dialogs::select.
class SelectContent : public QFrame
{
    Q_OBJECT
public:
    SelectContent(const QString& title, const QStringList& options, bool dialogForm, QWidget* parent = nullptr);
    std::optional<int> selectedIndex() const { return selected_; }
    void selectIndex(std::optional<int> index);
    QSize sizeHint() const override;

private:
    void confirm();
    void refreshRows();
    QStringList options_;
    std::optional<int> selected_;
    QList<QWidget*> rows_;
};

// The six-digit payment password entry: the sixth digit submits.
class PayPasswordDialog : public QFrame
{
    Q_OBJECT
public:
    PayPasswordDialog(const QString& title, const QString& amount, bool sheetForm, QWidget* parent = nullptr);
    QLineEdit* field() const { return field_; }
    // What a screen reader says for the digits typed.
    static QString spokenValue(int digits);
    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void onChanged(const QString& text);
    QLineEdit* field_ = nullptr;
    QList<QLabel*> boxes_;
    bool submitted_ = false;
    bool sheet_;
};
