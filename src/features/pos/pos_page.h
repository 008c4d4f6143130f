#pragma once

// The service shop's first cashier screen: the shop's members, searchable and paged, with the
// walk-in row at the head. A member opens the consumption-method page beside the list.

#include "core/model/json.h"
#include "core/platform/scanner.h"
#include "core/ui/nav/app_page.h"
#include "core/ui/nav/page_lifecycle.h"
#include "shared/models/vip_models.h"

#include <QPointer>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class LegacySearchBar;
class ListDetailLayout;
template <typename M> class PagedListController;

class PosPage : public AppPage, public PageLifecycle
{
    Q_OBJECT
public:
    using Scan = std::function<QCoro::Task<std::optional<QString>>(QWidget*)>;
    // Every scan goes through this hook, so tests stand in for the camera.
    static inline Scan scanner = Scanner::scanBarCode;

    explicit PosPage(QWidget* parent = nullptr);
    ~PosPage() override;
    QString routeName() const override { return QStringLiteral("PosPage"); }

    // The member list request for a keyword and a page from 1.
    static JsonMap listParams(const QString& keyword, int page);
    // "积分", "余额", "挂失" as they apply, by the whole-number values.
    static QStringList vipTags(const VipInfoModel& member);

    void viewWillAppear() override;

private:
    void setupContent();
    QWidget* buildList(ListDetailLayout* layout);
    QWidget* memberRow(int index);
    void search(const QString& text);
    QCoro::Task<void> scan();
    void reload();

    std::unique_ptr<PagedListController<VipInfoModel>> list_;
    LegacySearchBar* search_ = nullptr;
    ListDetailLayout* layout_ = nullptr;
    QString keyword_;
    bool scanning_ = false;
    bool refreshPending_ = false;
};
