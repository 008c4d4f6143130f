#pragma once

#include "core/ui/nav/app_page.h"
#include "core/ui/nav/page_lifecycle.h"
#include "shared/models/shop_model.h"

#include <optional>

class QVBoxLayout;

// The region chooser: the provinces (level 0), the cities of a province (1) or the districts of a
// city (2). Choosing a row pops that LocationModel; leaving otherwise pops nothing. It loads its
// level each time it comes into view.
class ChooseLocationPage : public AppPage, public PageLifecycle
{
    Q_OBJECT
public:
    ChooseLocationPage(int level, std::optional<QString> parentId, QWidget* parent = nullptr);
    QString routeName() const override { return QStringLiteral("ChooseLocationPage"); }
    void viewWillAppear() override;

    const QList<LocationModel>& entries() const { return entries_; }
    QCoro::Task<void> load();
    void choose(int index);

    // The title of a level: "选择省份", "选择城市", "选择区县", empty for any other.
    static QString titleOf(int level);

private:
    void setupContent();
    void showEntries();

    int level_;
    std::optional<QString> parentId_;
    QList<LocationModel> entries_;
    QVBoxLayout* rows_ = nullptr;
};
