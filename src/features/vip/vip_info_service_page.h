#pragma once

// A member's count cards (kind 0) or time cards (any other kind). In adjust mode a tapped card
// opens its adjustment; in pick mode the page closes with the tapped VipInfoServiceModel, and
// the back action closes it with nothing.

#include "core/ui/nav/app_page.h"
#include "shared/models/vip_models.h"

#include <QList>

class QVBoxLayout;

class VipInfoServicePage : public AppPage
{
    Q_OBJECT
public:
    VipInfoServicePage(VipInfoModel member, int kind, bool adjust, QWidget* parent = nullptr);
    QString routeName() const override { return QStringLiteral("VipInfoServicePage"); }

    const QList<VipInfoServiceModel>& cards() const { return cards_; }

    // "5次", "1 time", "5 times"; a unit name follows the count directly.
    static QString countLabel(const VipInfoServiceModel& card);
    // The validity line, also the text of the confirmation.
    static QString dateLabel(const VipInfoServiceModel& card, bool countKind);
    static QString spokenDateLabel(const VipInfoServiceModel& card, bool countKind);

private:
    void setupContent();
    void rebuild();
    void tapRow(const VipInfoServiceModel& card);
    void openChange(std::optional<VipInfoServiceModel> card);
    void reload();
    bool countKind() const { return kind_ == 0; }

    VipInfoModel member_;
    int kind_;
    bool adjust_;
    QList<VipInfoServiceModel> cards_;
    QVBoxLayout* list_ = nullptr;
};
