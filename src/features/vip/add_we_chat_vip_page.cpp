#include "features/vip/add_we_chat_vip_page.h"

#include "core/l10n/l10n.h"
#include "core/net/api_exception.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/utils/detached_task.h"
#include "features/vip/vip_requests.h"
#include "features/vip/vip_we_chat_qr_list.h"

#include <QPointer>
#include <QScrollArea>

using namespace Qt::StringLiterals;

AddWeChatVipPage::AddWeChatVipPage(QWidget* parent) : AppPage(parent)
{
    setObjectName(u"AddWeChatVipPage"_s);
    setupContent();
    launchDetached([this]() { return loadCode(); });
}

void AddWeChatVipPage::setupContent()
{
    list_ = new VipWeChatQrList;
    // The plates centre themselves across the whole width, so the body sets no limit nor padding.
    QScrollArea* scroll = PageBody::scrolling(list_, QWIDGETSIZE_MAX, false);
    scroll->setObjectName(u"add-wechat-vip-scroll"_s);
    // Only the save button below the plates takes the focus: the area stays the Tab stop whose
    // keys scroll the plates above it.
    scroll->setFocusPolicy(Qt::StrongFocus);

    NavScaffoldOptions o;
    o.title = L10n::text(u"微信会员"_s, u"微信會員"_s, u"WeChat members"_s);
    o.body = scroll;
    NavScaffold::mount(this, o);
}

QCoro::Task<void> AddWeChatVipPage::loadCode()
{
    QPointer<AddWeChatVipPage> self = this;
    try {
        const std::optional<QString> code = co_await VipRequests::registrationCode();
        if (self)
            self->list_->setCode(code);
    } catch (const ApiException& e) {
        // A page closed meanwhile has nothing left to explain.
        if (self)
            Hud::error(e.message());
    }
}
