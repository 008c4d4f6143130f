#pragma once

#include "core/ui/nav/app_page.h"

#include <qcoro/qcorotask.h>

class VipWeChatQrList;

// The shop's WeChat self-registration code, fetched once each time the page opens.
class AddWeChatVipPage : public AppPage
{
    Q_OBJECT
public:
    explicit AddWeChatVipPage(QWidget* parent = nullptr);
    QString routeName() const override { return QStringLiteral("AddWeChatVipPage"); }

private:
    void setupContent();
    QCoro::Task<void> loadCode();

    VipWeChatQrList* list_ = nullptr;
};
