#pragma once

#include "core/ui/controls/painted_button.h"

#include <QColor>
#include <QFrame>
#include <QList>
#include <QRect>
#include <functional>
#include <qcoro/qcorotask.h>

class QPushButton;

// One button of the bottom bar; no action disables it.
struct BarButton
{
    QString label;
    std::function<QCoro::Task<void>()> onPressed;
    QColor color;
};

// The fixed row of buttons at the bottom of a page. Every press first finishes pending field edits.
class BottomButtonBar : public QFrame
{
    Q_OBJECT
public:
    static constexpr QRgb kLegacyOrange = 0xFFFF8548;
    static constexpr QRgb kLegacyBlue = 0xFF008DD8;

    BottomButtonBar(QList<BarButton> buttons, bool brandPrimary = false, bool isPair = false,
                    QWidget* parent = nullptr);
    static BottomButtonBar* single(const QString& label, std::function<QCoro::Task<void>()> onPressed,
                                   QColor color = QColor::fromRgba(kLegacyOrange), bool brandPrimary = false);
    static BottomButtonBar* pair(std::function<QCoro::Task<void>()> onLeft, std::function<QCoro::Task<void>()> onRight,
                                 const QString& left = {}, const QString& right = {});

    // The label shown for button i (a pair's empty labels become Delete and Save).
    QString labelAt(int i) const;
    bool isDestructive(int i) const;
    bool isEmphasised(int i) const;
    QPushButton* button(int i) const { return widgets_.value(i); }
    // A busy page turns its buttons off meanwhile; a button without an action stays off.
    void setButtonEnabled(int i, bool enabled);
    // The modern bar's height at a text scale.
    static int modernHeight(double textScale);
    // A form whose bar grows with the text scale in the classic look as well.
    void setGrowsWithTextScale(bool on);

    // Modern bars of 840 or more and the popup form put the buttons right-aligned in rows that
    // wrap; otherwise the buttons share the width.
    static constexpr int kWideWidth = 840;
    // A form whose design moves its button to the end from a narrower bar (modern look only).
    void setWideWidth(int width);
    int wideWidth() const { return wideWidth_; }
    static QList<QRect> arrange(const QRect& content, const QList<QSize>& hints, bool rightAligned);
    bool rightAligned() const;
    // Shown inside an adaptive popup in the modern style.
    bool isPopupForm() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool classic() const;
    // Button i's look from the theme in force, worked out at each paint.
    ButtonLook lookOf(int i) const;
    QMargins padding() const;
    int minimumBarHeight() const;
    QList<QSize> buttonHints() const;
    void restyle();
    void place();

    QList<QPushButton*> widgets_;
    QList<BarButton> buttons_;
    bool brandPrimary_;
    bool isPair_;
    bool growsWithTextScale_ = false;
    int wideWidth_ = kWideWidth;
};
