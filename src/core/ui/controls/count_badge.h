#pragma once

// A count over the top end corner of a picture, 5 outwards and 5 upwards, in the theme's error
// colours; hidden while the count is not above 0. It follows the picture as it moves.

#include <QPointer>
#include <QWidget>

class CountBadge : public QWidget
{
    Q_OBJECT
public:
    // Placed on the picture's parent, over the picture.
    CountBadge(qint64 count, QWidget* picture);

    qint64 count() const { return count_; }
    QString text() const { return QString::number(count_); }
    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void place();
    qint64 count_ = 0;
    QPointer<QWidget> picture_;
};
