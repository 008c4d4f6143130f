#include "core/print/print_manager.h"

#include "core/l10n/l10n.h"
#include "core/model/j.h"
#include "core/net/api.h"
#include "core/print/print_config.h"
#include "core/print/print_dispatch.h"
#include "core/print/receipt_template.h"
#include "core/print/shop_qr_cache.h"
#include "core/session/session.h"
#include "core/ui/dialogs/hud.h"
#include "core/utils/time_limit.h"
#include "shared/models/bill_models.h"
#include "shared/models/login_model.h"

#include <QDebug>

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

constexpr std::chrono::milliseconds kShopQrWait{3000};

QString missingBillMessage()
{
    return L10n::text(u"未获取到单据数据，未打印"_s, u"未取得單據資料，未列印"_s,
                      u"The bill could not be read; nothing was printed."_s);
}

QString notFetchedMessage()
{
    return L10n::text(u"未获取到单据，小票未打印，请稍后重新打印"_s, u"未取得單據，小票未列印，請稍後重新列印"_s,
                      u"The bill could not be fetched, so the receipt was not printed. Print it again later."_s);
}

QCoro::Task<bool> shopQrRefreshed()
{
    co_await ShopQrCache::refreshIfNeeded();
    co_return true;
}

// The shop's QR is fetched once a day by the pages that show the shop; a till that went straight
// to selling has none yet, so the first receipt of the day asks for it, briefly.
QCoro::Task<void> refreshShopQr()
{
    if (!PrintConfig::instance().isQR())
        co_return;
    QCoro::Task<std::optional<bool>> refreshed = withTimeLimit<bool>(shopQrRefreshed(), kShopQrWait);
    try {
        co_await std::move(refreshed);
    } catch (const std::exception& e) {
        qDebug().noquote() << u"Receipt: shop QR not refreshed: "_s + QString::fromUtf8(e.what());
    }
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
    std::optional<QString> failure;
    try {
        QCoro::Task<Json> call = Api::call(mode->interfaceCode(), params);
        data = co_await std::move(call);
    } catch (const ApiException& e) {
        failure = e.message();
    } catch (const std::exception& e) {
        // A lost connection or an answer that could not be read: the sale stands, the receipt not.
        qDebug().noquote() << u"Receipt: bill "_s + billId + u" could not be fetched: "_s + QString::fromUtf8(e.what());
        failure = notFetchedMessage();
    }
    if (failure) {
        Hud::loading(*failure);
        co_return false;
    }

    co_await PrintConfig::instance().init();
    co_await refreshShopQr();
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
