#pragma once

// A page's action area: on wide windows the row is centred at a bounded width instead of
// stretching across the window; on compact windows (and, unless told otherwise, in popups) the
// actions stand as they are.

#include <QPointer>
#include <QWidget>

#include <functional>

class QHBoxLayout;

// Above and below the framed actions.
struct WideActionsMargins
{
    int above = 16;
    int below = 16;
};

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
        int vertical = 0; // above the actions
        int below = 0;
    };
    using Margins = WideActionsMargins;
    static Frame frameFor(double windowWidth, bool inPopup, double available, double maxWidth, Margins margins = {});

    // A bound that follows the window (read at each layout) in place of the fixed one.
    void setMaxWidthRule(std::function<double(const QWidget*)> rule);
    void setMargins(Margins margins);
    // Frames the actions in a popup too, as on a window of the same width.
    void setFramedInPopup(bool framed);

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
    std::function<double(const QWidget*)> maxWidthRule_;
    Margins margins_;
    bool framedInPopup_ = false;
    Frame frame_;
};
