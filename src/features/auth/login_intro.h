#pragma once

#include <QWidget>

class QGraphicsOpacityEffect;
class QLayout;
class QVBoxLayout;

// A time slot of the login opening sequence, in milliseconds.
struct LoginIntroSlot
{
    int start = 0;
    int end = 1;
};

// The shared time functions of the opening sequence; t is the progress from 0 to 1.
class LoginIntroTimeline
{
public:
    static constexpr int kDurationMs = 2300;
    static constexpr LoginIntroSlot kHeroButtons{1750, 2030};
    static constexpr LoginIntroSlot kHeroText{1830, 2110};
    static constexpr LoginIntroSlot kFormCard{1920, 2300};

    static double span(int start, int end, double t);
    static double reveal(LoginIntroSlot slot, double t);
    static double waves(double t);
    static double kenBurns(double t);
};

class LoginIntroLayer;

// Publishes the progress of the opening sequence to the widgets inside it. The login page
// never plays the sequence: its scope stays complete and inactive. The layers behind and in
// front of its content are made when it is first activated.
class LoginIntroScope : public QWidget
{
    Q_OBJECT
public:
    explicit LoginIntroScope(QWidget* parent = nullptr);

    double progress() const { return progress_; }
    bool active() const { return active_; }
    void setProgress(double progress);
    void setActive(bool active);

    // The nearest scope at or above the widget, or null.
    static LoginIntroScope* maybeOf(const QWidget* widget);
    // The nearest scope's progress; complete without a scope.
    static double progressOf(const QWidget* widget);
    // Null until the scope is first activated.
    LoginIntroLayer* backdrop() const { return backdrop_; }
    LoginIntroLayer* overlay() const { return overlay_; }

signals:
    void changed();

protected:
    bool event(QEvent* event) override;

private:
    void placeLayers();

    double progress_ = 1.0;
    bool active_ = false;
    LoginIntroLayer* backdrop_ = nullptr;
    LoginIntroLayer* overlay_ = nullptr;
};

// Fades and lifts its child in during its slot of the sequence.
class LoginIntroReveal : public QWidget
{
    Q_OBJECT
public:
    // The child may come later (setChild): one built with the reveal as its parent is styled once.
    LoginIntroReveal(LoginIntroSlot slot, double rise, QWidget* child, QWidget* parent = nullptr);

    QWidget* child() const { return child_; }
    void setChild(QWidget* child);
    // Children of the reveal laid out where a child would stand, without a widget to hold them.
    void setChildLayout(QLayout* layout);
    // The child's opacity and downward offset for the current progress.
    double opacity() const;
    double offset() const;

protected:
    bool event(QEvent* event) override;

private:
    void attachScope();
    void apply();

    LoginIntroSlot slot_;
    double rise_;
    QWidget* child_ = nullptr;
    QVBoxLayout* layout_;
    QGraphicsOpacityEffect* effect_ = nullptr;
    QMetaObject::Connection scopeConnection_;
};

// The layers behind and in front of the login content; empty and click-through unless the
// scope above them is active.
class LoginIntroLayer : public QWidget
{
    Q_OBJECT
public:
    enum class Kind { backdrop, overlay };
    explicit LoginIntroLayer(Kind kind, QWidget* parent = nullptr);
    Kind kind() const { return kind_; }
    bool drawsSomething() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Kind kind_;
};

class LoginIntroBackdrop : public LoginIntroLayer
{
    Q_OBJECT
public:
    explicit LoginIntroBackdrop(QWidget* parent = nullptr) : LoginIntroLayer(Kind::backdrop, parent) {}
};

class LoginIntroOverlay : public LoginIntroLayer
{
    Q_OBJECT
public:
    explicit LoginIntroOverlay(QWidget* parent = nullptr) : LoginIntroLayer(Kind::overlay, parent) {}
};
