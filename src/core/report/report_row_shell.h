#pragma once

// The container of one report row: its content, an optional disclosure chevron, the tap action
// (mouse, Enter or Space), and the divider or the separate card. Also the rows' width rule.

#include <QWidget>
#include <functional>

// The left and right inset of report rows at an available width, so that rows stay at most 960
// wide: classic (width − 960) / 2 from 0; modern at least the window class's base inset.
double reportRowInset(const QWidget* context, double width);
double reportRowInsetFor(bool classic, int windowClass, double width);

// A 34-wide cell holding a 14-pixel right chevron.
class ReportDisclosure : public QWidget
{
    Q_OBJECT
public:
    explicit ReportDisclosure(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {34, 14}; }

protected:
    void paintEvent(QPaintEvent* event) override;
};

class ReportRowShell : public QWidget
{
    Q_OBJECT
public:
    struct Options
    {
        QWidget* child = nullptr;
        bool chevron = false;
        std::function<void()> onTap;
        bool card = false;
    };
    explicit ReportRowShell(Options options, QWidget* parent = nullptr);

    bool isTappable() const { return bool(onTap_); }
    // The separate-card look: asked for, modern style, and an ambient artwork behind the list.
    bool showsCard() const;
    bool hasDisclosure() const { return disclosure_ != nullptr; }
    void tap();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::function<void()> onTap_;
    bool card_ = false;
    bool pressed_ = false;
    ReportDisclosure* disclosure_ = nullptr;
};
