#pragma once

// The heading of a report card in the brand look: an icon on a rounded tile of the primary
// container colour, then the title in the title-large style.

#include <QWidget>

class QLabel;

class ReportBrandHeading : public QWidget
{
    Q_OBJECT
public:
    enum class Icon { barChart, receipt };
    ReportBrandHeading(const QString& title, Icon icon, QWidget* parent = nullptr);

    QLabel* title() const { return title_; }

protected:
    bool event(QEvent* event) override;

private:
    void applyTheme();

    QLabel* title_ = nullptr;
};
