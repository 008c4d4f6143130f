#pragma once

// The card that frames every block of the dashboard, the share bar, and the least width of a
// metric tile column.

#include <QColor>
#include <QString>
#include <QWidget>
#include <optional>

class SectionCard;
class QLabel;
struct AppTheme;

// The muted text of the dashboard's blocks: the variant on the surface, else the text on it.
QColor dashboardMuted(const AppTheme& t);

class DashboardCard : public QWidget
{
    Q_OBJECT
public:
    struct Options
    {
        QString title;
        QWidget* trailing = nullptr;
        // Inside another card: no fill of its own and a smaller, muted heading.
        bool nested = false;
        // Modern style only; the theme's section spacing when not given.
        std::optional<int> inset;
        std::optional<int> headerGap;
    };

    DashboardCard(Options options, QWidget* child, QWidget* parent = nullptr);

    // The outer margin in the modern style: the nearest DashboardCardScope's, else the
    // theme's tight spacing on every side; the classic card has none.
    QMargins outerMargin() const;
    SectionCard* sectionCard() const { return card_; }
    QLabel* titleLabel() const { return title_; }
    bool isNested() const { return options_.nested; }

protected:
    bool event(QEvent* event) override;

private:
    void build(QWidget* child);
    void applyMargin();
    Options options_;
    SectionCard* card_ = nullptr;
    QLabel* title_ = nullptr;
    bool classic_ = false;
};

// A horizontal bar filled to a share from 0 to 1; the error colour marks a negative amount.
class DashboardShareBar : public QWidget
{
    Q_OBJECT
public:
    DashboardShareBar(double share, bool negative, QWidget* parent = nullptr);
    double share() const { return share_; }
    bool isNegative() const { return negative_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double share_;
    bool negative_;
};

// The least width of a metric tile column: 140 at the current text scale, 12 more when nested.
double metricColumnWidth(const QWidget* context, bool nested);
