#pragma once

// The report page's own top bar, where the brand header is not used: back, title, the date tabs
// and the page's top button. Classic: the app bar colours, a bar as high as the text scale of 18
// plus 30 with the tabs under it. Modern: one 56-high row on the primary colour from 840 wide,
// narrower a 56-high app bar over a 48-high tab row on the surface.

#include "core/report/report_tab_strip.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class QLabel;

class ReportTopBar : public QWidget
{
    Q_OBJECT
public:
    enum class Form { classic, modernRow, modernStacked };

    struct Config
    {
        QString title;
        QStringList tabTitles;
        std::function<void(int)> onTap; // every tap on a tab
        QWidget* topButton = nullptr;
    };
    explicit ReportTopBar(Config config, QWidget* parent = nullptr);

    static constexpr int kWideWidth = 840;
    static constexpr int kModernRow = 56;
    static constexpr int kModernTabs = 48;
    static constexpr int kTitleMaxWidth = 240;

    static Form formFor(bool classic, double width);
    // The classic bar row, without the tabs.
    static int classicBarHeight(double textScale);

    Form form() const { return form_; }
    ReportTabStrip* tabs() const { return tabs_; }
    QLabel* titleLabel() const { return title_; }
    QWidget* leading() const { return leading_; }
    QColor background() const;
    QColor foreground() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int barRowHeight() const;
    void refreshLeading();
    void applyTheme();
    void place();

    Config config_;
    Form form_ = Form::classic;
    bool classic_ = true;
    QLabel* title_ = nullptr;
    ReportTabStrip* tabs_ = nullptr;
    QPointer<QWidget> leading_;
};
