#pragma once

// The action area of member-account pages and the completion page: on wide windows the row is
// centred at a bounded width instead of stretching across the window.

#include <QPointer>
#include <QWidget>

class QHBoxLayout;

class WideActionsFrame : public QWidget
{
    Q_OBJECT
public:
    WideActionsFrame(QWidget* actions, double maxWidth, QWidget* parent = nullptr);

    struct Frame
    {
        bool framed = false;
        int width = 0; // the actions' width inside the frame
        int side = 0; // left and right margin
        int vertical = 0; // above and below
    };
    // Compact windows and popups keep the actions as they are.
    static Frame frameFor(double windowWidth, bool inPopup, double available, double maxWidth);

    QWidget* actions() const { return actions_; }
    bool isFramed() const { return frame_.framed; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    Frame currentFrame(int width) const;
    void place();

    QPointer<QWidget> actions_;
    double maxWidth_;
    Frame frame_;
};
