#pragma once

// One labelled figure of the dashboard: a flat block in the classic style, a statistic tile in
// one of five hues in the modern style.

#include <QIcon>
#include <QString>
#include <QWidget>

class S;
class StatTile;
class QLabel;

class DashboardMetricTile : public QWidget
{
    Q_OBJECT
public:
    struct Options
    {
        QString label;
        // Already formatted; "***" when hidden, "—" when missing.
        QString value;
        bool isMoney = false;
        // Inside a card: no fill, no gradient, no accent colour.
        bool nested = false;
        int tone = 0; // 0 to 4
        QIcon icon;
    };

    explicit DashboardMetricTile(Options options, QWidget* parent = nullptr);

    // The label, a line break and the value; a money value is read out as an amount.
    static QString spokenText(const Options& options, const S& set);
    const Options& options() const { return options_; }
    // The modern tile, or none in the classic style.
    StatTile* statTile() const { return stat_; }
    QLabel* valueLabel() const { return value_; }

protected:
    bool event(QEvent* event) override;

private:
    void build();
    Options options_;
    StatTile* stat_ = nullptr;
    QLabel* value_ = nullptr;
    QWidget* body_ = nullptr;
};
