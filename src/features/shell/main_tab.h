#pragma once

#include <QHashFunctions>
#include <QList>
#include <QString>

class S;

// The tabs of the main shell. The order is the index the shell's stack uses.
enum class MainTab { shop, dashboard, service, stock, report, me };

inline size_t qHash(MainTab tab, size_t seed = 0) noexcept
{
    return ::qHash(int(tab), seed);
}

// The text identifier of a tab ("shop", "dashboard", …); navigation groups name their tab by it.
QString mainTabName(MainTab tab);

// One tab of the shell, fixed for the shell's life.
class MainTabItem
{
public:
    MainTabItem(MainTab tab, QString titleKey, QString image, QString selectedImage);

    MainTab tab() const { return tab_; }
    QString titleKey() const { return titleKey_; }
    // Images of the classic bar; empty for the dashboard, which draws an icon.
    QString image() const { return image_; }
    QString selectedImage() const { return selectedImage_; }

    // Throws std::invalid_argument naming "titleKey" for a key no tab has.
    QString localizedTitle(const S& s) const;

    bool operator==(const MainTabItem& other) const = default;

private:
    MainTab tab_;
    QString titleKey_;
    QString image_;
    QString selectedImage_;
};

// The tab list of a company's trade type: "1" has no stock tab.
const QList<MainTabItem>& mainTabItemsFor(const QString& tradeType);
