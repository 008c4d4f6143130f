#include "core/print/print_manager.h"

#include "core/l10n/l10n.h"
#include "core/model/j.h"
#include "core/net/api.h"
#include "core/print/print_config.h"
#include "core/print/print_dispatch.h"
#include "core/print/receipt_template.h"
#include "core/print/shop_qr_cache.h"
#include "core/session/session.h"
#include "core/ui/hud.h"
#include "shared/models/bill_models.h"
#include "shared/models/login_model.h"

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// The bill under "Obj", read leniently; none when there is no object to read, so a broken answer
// never prints as a receipt of blank fields.
std::optional<JsonMap> billObject(const Json& data)
{
    const JsonMap envelope = J::map(data);
    const Json* obj = envelope.find(u"Obj"_s);
    if (!obj)
        return std::nullopt;
    if (obj->isMap())
        return obj->mapValue();
    if (obj->isString()) {
        const std::optional<Json> decoded = Json::parse(obj->stringValue().trimmed());
        if (decoded && decoded->isMap())
            return decoded->mapValue();
    }
    return std::nullopt;
}

QString missingBillMessage()
{
    return L10n::text(u"未获取到单据数据，未打印"_s, u"未取得單據資料，未列印"_s,
                      u"The bill could not be read; nothing was printed."_s);
}

} // namespace

PrintManager& PrintManager::instance()
{
    static PrintManager manager;
    return manager;
}

QCoro::Task<bool> PrintManager::printWithBillID(QString billId, int modeCode)
{
    const std::optional<ReceiptMode> mode = ReceiptMode::fromCode(modeCode);
    if (!mode)
        co_return false;

    JsonMap params;
    params.insert(u"BillId"_s, billId);
    params.insert(u"ShopId"_s, Session::instance().loginModelOrEmpty().ShopID());
    Json data;
    std::optional<QString> refused;
    try {
        data = co_await Api::call(mode->interfaceCode(), params);
    } catch (const ApiException& e) {
        refused = e.message();
    }
    if (refused) {
        Hud::loading(*refused);
        co_return false;
    }

    co_await PrintConfig::instance().init();
    const std::optional<JsonMap> bill = billObject(data);
    if (!bill) {
        Hud::loading(missingBillMessage());
        co_return false;
    }
    co_return co_await dispatchPrint(buildReceiptData(*mode, PrintBillModel(*bill)));
}

ReceiptOptions PrintManager::currentOptions() const
{
    const LoginModel login = Session::instance().loginModelOrEmpty();
    const bool payIntegral = login.CompanyConfig().ISPAYINTEGRAL();
    const PrintConfig& config = PrintConfig::instance();
    // Only the stored text: printing never waits for the network.
    const std::optional<QString> shopQr = config.isQR() ? ShopQrCache::qrFor(login.ShopID()) : std::nullopt;
    return ReceiptOptions::fromConfig(config, payIntegral, shopQr);
}

QByteArray PrintManager::buildReceiptData(ReceiptMode mode, const PrintBillModel& bill) const
{
    return buildReceipt(mode, bill, currentOptions());
}
