#pragma once

// A short state on a rounded chip (a coupon's state, an activity's): the container colours of its
// tone, read from the theme at each paint. A tap on it does nothing, so a row around it opens
// nothing either.

#include <QLabel>

class MarketingChip : public QLabel
{
public:
    enum class Tone { muted, primary, secondary };
    MarketingChip(const QString& text, Tone tone, QWidget* parent = nullptr);
    Tone tone() const { return tone_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* e) override;

private:
    void applyTheme();

    Tone tone_;
};
