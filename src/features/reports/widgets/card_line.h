#pragma once

// One line of a report card: a label view at the left taking the free width and an optional
// value view at the right, at most 65 % of the row.

#include <QWidget>

class QHBoxLayout;

class CardLine : public QWidget
{
    Q_OBJECT
public:
    struct Options
    {
        QWidget* start = nullptr;
        QWidget* end = nullptr;
        int top = 0;
        Qt::Alignment crossAxisAlignment = Qt::AlignVCenter;
    };
    explicit CardLine(Options options, QWidget* parent = nullptr);

    QWidget* startView() const { return start_; }
    QWidget* endView() const { return end_; }
    static constexpr double kEndShare = 0.65;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* start_;
    QWidget* end_;
};
