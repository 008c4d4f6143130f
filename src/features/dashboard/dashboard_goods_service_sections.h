#pragma once

// The goods and services analytics of the dashboard: two report cards, goods first, each with
// page 1 of its report in the sections the user may read, loaded one after the other through the
// request gate, and a View details action into the details page.

#include "features/dashboard/dashboard_kind_sections.h"
#include "features/dashboard/goods_service_data.h"

class DashboardGoodsServiceSections : public DashboardKindSections<GoodsServiceData>
{
    Q_OBJECT
public:
    explicit DashboardGoodsServiceSections(QWidget* parent = nullptr);
    ~DashboardGoodsServiceSections() override;

    // Empty while the permissions are not loaded.
    static QStringList localSections(GoodsServiceKind kind);
    static QStringList chartSectionsOf(GoodsServiceKind kind);
    static bool canReadDetails(GoodsServiceKind kind);

    bool hasData(GoodsServiceKind kind) const { return DashboardKindSections::hasData(int(kind)); }
    std::optional<GoodsServiceData> dataOf(GoodsServiceKind kind) const
    {
        return DashboardKindSections::dataOf(int(kind));
    }
    void retry(GoodsServiceKind kind) { retryKind(int(kind)); }
    void viewDetails(GoodsServiceKind kind);

protected:
    QStringList chartSections(int kind) const override;
    bool canLoadCurrentShop() const override;
    bool keepsAnswer(int kind) const override;
    GoodsServiceData kept(int kind, const GoodsServiceData& answer) const override;
    ContentKey contentKey(int kind) const override;
    QWidget* reportCard(int kind) override;

private:
    void onPurviewChanged();
    QWidget* withDetailsAction(QWidget* content, GoodsServiceKind kind, bool pad);

    QList<QStringList> snapshot_;
};
