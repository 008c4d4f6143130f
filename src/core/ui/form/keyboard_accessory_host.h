#pragma once

#include "core/ui/a11y/input_mode.h"
#include "core/ui/form/keyboard_navigation.h"

#include <QHash>
#include <QMetaObject>
#include <QPoint>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>

class BoolNotifier;
class QToolButton;
class QPushButton;

// The 44-pixel bar above an on-screen keyboard: Previous, Next, a gap, Done. A missing callback
// disables its button. The bar never takes the focus, so pressing it leaves it on the field.
class KeyboardAccessoryBar : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kHeight = 44;

    explicit KeyboardAccessoryBar(QWidget* parent = nullptr);
    void setCallbacks(std::function<void()> onPrevious, std::function<void()> onNext, std::function<void()> onDone);
    void retranslate();

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QToolButton* previous_;
    QToolButton* next_;
    QPushButton* done_;
    std::function<void()> onPrevious_, onNext_, onDone_;
};

// Wraps the application's content: the accessory bar for touch typing, navigation between the
// fields of a group, and dismissal of the keyboard by a tap outside every field or a wheel scroll.
// Key input passes through untouched. All work on the focus tree runs after a frame, and at most
// one refresh of each kind waits at a time.
class KeyboardAccessoryHost : public QWidget
{
    Q_OBJECT
public:
    // blocked: while it holds true the bar is hidden and input is ignored (the HUD's notifier).
    explicit KeyboardAccessoryHost(QWidget* child = nullptr, BoolNotifier* blocked = nullptr,
                                   QWidget* parent = nullptr);
    ~KeyboardAccessoryHost() override;

    void setChild(QWidget* child);
    QWidget* child() const { return child_; }
    void setBlockedNotifier(BoolNotifier* blocked);
    bool isBlocked() const;

    KeyboardNavigation* navigation();
    // Made when first shown or asked for: most hosts never show it.
    KeyboardAccessoryBar* bar() const;
    bool accessoryShown() const { return shown_; }

    // The on-screen keyboard's height; the platform's input method by default (tests replace it).
    void setKeyboardInsetSource(std::function<int()> source);
    // The input mode; the enclosing InputModeScope by default.
    void setInputModeSource(std::function<InputMode()> source);

    // Whether the bar should show now (touch, keyboard open, not blocked, no hardware keyboard,
    // the focus on a current editable field).
    bool shouldShowAccessory(InputMode mode, int bottomInset) const;

    // Counters of work done, for tests of the coalescing.
    int hostRefreshCount() const { return hostRefreshes_; }
    int publicationCount() const { return publications_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class KeyboardNavigation;
    struct PointerDown
    {
        QPointer<QWidget> field;
        QPoint position;
        bool moved = false;
    };

    struct LastPointer
    {
        int type = 0;
        quint64 timestamp = 0;
        QPointF position;
        bool operator==(const LastPointer&) const = default;
    };

    void queueHostRefresh(bool reveal);
    void queueBoundaryRefresh();
    void queueSnapshotRefresh();
    void rebuild();
    void publishSnapshot(bool onlyIfTargetsChanged);
    bool targetsChangedSince() const;
    void revealFocusedField();
    void deferUnfocus(QWidget* field);
    bool hitsFieldOfRoute(QWidget* receiver, QWidget* field) const;
    void layoutContent();
    void handlePointer(QObject* watched, QEvent* event);
    InputMode currentInputMode() const;
    int currentKeyboardInset() const;
    bool isInside(const QObject* object) const;

    QPointer<QWidget> child_;
    QPointer<BoolNotifier> blocked_;
    QMetaObject::Connection blockedConnection_;
    KeyboardNavigation* navigation_ = nullptr;
    mutable KeyboardAccessoryBar* bar_ = nullptr;
    std::function<void()> onPrevious_, onNext_, onDone_;
    std::function<int()> insetSource_;
    std::function<InputMode()> modeSource_;

    std::map<int, PointerDown> pointers_;
    LastPointer lastPointer_;
    QSet<QWidget*> pendingUnfocus_;
    std::map<QWidget*, EditableTarget> targets_;
    std::map<QWidget*, QList<QPointer<QWidget>>> ordered_;
    QList<QWidget*> lastFieldList_;

    bool hostRefreshQueued_ = false;
    bool boundaryRefreshQueued_ = false;
    bool snapshotRefreshQueued_ = false;
    bool revealPending_ = false;
    bool shown_ = false;
    InputMode lastMode_ = InputMode::pointer;
    int lastInset_ = 0;
    int hostRefreshes_ = 0;
    int publications_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
