#include "features/marketing/widgets/marketing_tabs.h"

#include "core/report/report_segment_bar.h"
#include "core/ui/adaptive/page_layout.h"

#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

ReportSegmentBar* MarketingTabs::bar(const QWidget* page, const QStringList& titles, int index,
                                     std::function<void(int)> onChanged, double besideDetail, const QString& name)
{
    const QScreen* screen = page->screen();
    const double screenWidth = std::clamp((screen ? screen->size().width() : 512) - 32.0, 0.0, 480.0);
    auto* bar = new ReportSegmentBar({.titles = titles,
                                      .index = index,
                                      .onChanged = std::move(onChanged),
                                      .width = std::min(screenWidth, besideDetail)});
    bar->setObjectName(name);
    return bar;
}

QWidget* MarketingTabs::header(QWidget* bar)
{
    auto* header = new QWidget;
    auto* column = new QVBoxLayout(header);
    column->setContentsMargins(PageLayout::inset(PageLayout::Gap::none, PageLayout::Gap::item, header));
    column->addWidget(bar, 0, Qt::AlignHCenter);
    return header;
}
