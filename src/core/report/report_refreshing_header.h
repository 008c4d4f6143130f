#pragma once

// The row above a report's rows while a code-started page-1 request runs: a small spinning ring
// and "正在刷新数据中...", announced as one element.

#include "core/ui/theme/theme_follower.h"

#include <QVariantAnimation>
#include <QWidget>

class QLabel;

// The spinning ring of the row: 24 by 24, a 2-pixel stroke in the primary colour read at paint time.
class ReportRefreshRing : public QWidget
{
    Q_OBJECT
public:
    explicit ReportRefreshRing(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {kSize, kSize}; }
    bool spinning() const { return spin_.state() == QAbstractAnimation::Running; }

    static constexpr int kSize = 24;
    static constexpr double kStroke = 2;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QVariantAnimation spin_;
};

class ReportRefreshingHeader : public ThemeFollower<QWidget>
{
    Q_OBJECT
public:
    explicit ReportRefreshingHeader(QWidget* parent = nullptr);
    ReportRefreshRing* ring() const { return ring_; }
    QLabel* label() const { return label_; }

private:
    void applyTheme() override;
    ReportRefreshRing* ring_;
    QLabel* label_;
};
