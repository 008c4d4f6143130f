#pragma once

// The heading of a report card in the brand look: an icon on a rounded tile of the primary
// container colour, then the title in the title-large style.

#include "core/ui/theme/theme_follower.h"

#include <QWidget>

class QLabel;

class ReportBrandHeading : public ThemeFollower<QWidget>
{
    Q_OBJECT
public:
    enum class Icon { barChart, receipt };
    ReportBrandHeading(const QString& title, Icon icon, QWidget* parent = nullptr);

    QLabel* title() const { return title_; }

private:
    void applyTheme() override;

    QLabel* title_ = nullptr;
};
