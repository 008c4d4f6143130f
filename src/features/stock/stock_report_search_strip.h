#pragma once

// The search field with its scan button above a stock report, at most 960 wide.

#include <QWidget>
#include <functional>

class LegacySearchBar;

class StockOtherReportSearchStrip : public QWidget
{
    Q_OBJECT
public:
    struct Options
    {
        std::function<void(const QString&)> onSearch;
        std::function<void()> onScan;
        QString initialText;
        QString hint;
    };
    explicit StockOtherReportSearchStrip(Options options, QWidget* parent = nullptr);

    LegacySearchBar* searchBar() const { return bar_; }
    // The two hints of goods searches in the current language; any other hint as given.
    static QString localHint(const QString& hint);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    LegacySearchBar* bar_ = nullptr;
};
