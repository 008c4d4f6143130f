#pragma once

#include <QAbstractButton>
#include <QWidget>
#include <functional>

class QPushButton;

// The on/off switch of settings and form rows: iOS-like in the classic look, the theme's switch in
// the modern one. It occupies at least 48 × 48 so it stays easy to hit.
class SevenSwitch : public QAbstractButton
{
    Q_OBJECT
public:
    struct Options
    {
        bool value = false;
        std::function<void(bool)> onChanged; // none disables the switch
        double width = 60;
        double height = 30;
        QString semanticLabel;
    };
    explicit SevenSwitch(Options options, QWidget* parent = nullptr);

    bool value() const { return isChecked(); }
    void setValue(bool on);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    // The screen-reader label: the own one, else the label of the form row around it.
    QString accessibleLabel() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    Options options_;
};

// Two labelled segments, one of them selected (the add-member page's password choice). Taps within
// 500 ms of a change are ignored, so a double tap changes the value once.
class SegmentSwitch : public QWidget
{
    Q_OBJECT
public:
    using Clock = std::function<qint64()>; // milliseconds
    SegmentSwitch(QString leftLabel, QString rightLabel, bool selectedRight, std::function<void(bool)> onChanged,
                  QWidget* parent = nullptr, Clock clock = {});

    bool selectedRight() const { return selectedRight_; }
    // What the page passes when it rebuilds; it wins only when it differs from what it passed before.
    void setSelectedRight(bool selectedRight);
    QPushButton* leftSegment() const { return left_; }
    QPushButton* rightSegment() const { return right_; }
    // Classic: the width the two segments fill at the least (100 unless a page asks otherwise);
    // labels that need more still get it.
    void setLeastWidth(int width);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void tap();
    void applyTheme();

    QPushButton* left_;
    QPushButton* right_;
    QString leftLabel_, rightLabel_;
    bool selectedRight_;
    bool configured_;
    std::function<void(bool)> onChanged_;
    Clock clock_;
    qint64 lockedUntil_ = -1;
    int leastWidth_ = 100;

protected:
    bool event(QEvent* event) override;
};
