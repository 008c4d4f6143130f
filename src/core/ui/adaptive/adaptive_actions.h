#pragma once

#include <QFrame>
#include <QList>
#include <QPushButton>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class WindowClass;

// One action of an action bar; no action shows the button disabled.
struct ActionSpec
{
    QString label;
    std::function<QCoro::Task<void>()> action;
    bool destructive = false;
    bool prominent = false;
};

// The bottom action bar: on compact widths the secondary actions wrap above a full-width primary;
// otherwise everything sits in one row at the end.
class AdaptiveActions : public QFrame
{
    Q_OBJECT
public:
    AdaptiveActions(ActionSpec primary, QList<ActionSpec> secondary = {}, QWidget* parent = nullptr);

    enum class ButtonKind { outlined, outlinedDestructive, brandPrimary, filled, filledDestructive };
    static ButtonKind kindOf(const ActionSpec& spec, bool isPrimary);
    // `availableWidth` is empty when unbounded.
    static bool usesCompactLayout(bool inPopup, WindowClass windowClass, std::optional<double> availableWidth);

    bool isCompact() const { return compact_; }
    bool isInPopup() const;
    QPushButton* primaryButton() const { return primary_; }
    QList<QPushButton*> secondaryButtons() const { return secondary_; }
    QMargins padding() const;

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void relayout();
    QPushButton* makeButton(const ActionSpec& spec, bool isPrimary);
    ActionSpec primarySpec_;
    QList<ActionSpec> secondarySpecs_;
    QPushButton* primary_ = nullptr;
    QList<QPushButton*> secondary_;
    bool compact_ = false;
    bool built_ = false;
};
