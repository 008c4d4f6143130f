#pragma once

// A member's label as a compact chip in the tertiary container colours; painted, so a theme
// change needs only a repaint.

#include <QWidget>

class VipFlagChip : public QWidget
{
    Q_OBJECT
public:
    explicit VipFlagChip(const QString& text, QWidget* parent = nullptr);
    QString text() const { return text_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont font() const;
    QString text_;
};
