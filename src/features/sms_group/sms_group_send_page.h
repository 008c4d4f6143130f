#pragma once

// The first step of sending one campaign: who receives it (all members, optionally of one store,
// or members picked by hand), then the pre-check. Pops with the confirm result that comes back
// through the pre-check and confirm pages, or with nothing.

#include "core/ui/nav/app_page.h"
#include "features/sms_group/sms_group_member_picker_page.h"
#include "features/sms_group/sms_group_records.h"
#include "features/sms_group/sms_group_requests.h"
#include "shared/models/shop_model.h"

#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class NavScaffold;

class SmsGroupSendPage : public AppPage
{
    Q_OBJECT
public:
    SmsGroupSendPage(SmsGroupTemplate templ, SmsGroupMode mode, SmsGroupTemplateList list,
                     std::shared_ptr<SmsGroupGateway> gateway, int cap = 1000, QWidget* parent = nullptr);
    QString routeName() const override { return QStringLiteral("SmsGroupSendPage"); }

    SmsGroupSelectMode selectMode() const { return selectMode_; }
    void setSelectMode(SmsGroupSelectMode mode);
    const SmsGroupPicks& picks() const { return picks_; }
    const std::optional<ShopModel>& shop() const { return shop_; }
    // What the pre-check is asked for, from the current choices.
    SmsGroupPrecheckRequest request() const;

    QCoro::Task<void> chooseShop();
    QCoro::Task<void> chooseMembers();
    QCoro::Task<void> precheck();

    // Seam: the store picker (single choice); tests answer it themselves.
    static inline std::function<QCoro::Task<std::optional<ShopModel>>(QWidget*)> shopPicker;

protected:
    bool event(QEvent* event) override;

private:
    void setupContent();

    SmsGroupTemplate templ_;
    SmsGroupMode mode_;
    SmsGroupTemplateList list_;
    std::shared_ptr<SmsGroupGateway> gateway_;
    int cap_;
    SmsGroupSelectMode selectMode_ = SmsGroupSelectMode::all;
    std::optional<ShopModel> shop_;
    SmsGroupPicks picks_;
    bool prechecking_ = false;
    NavScaffold* scaffold_ = nullptr;
};
