#pragma once

// The goods area holds the catalogue: the goods list and detail, adding and editing goods with their
// images, goods types and units, tags, the goods picker other pages use, one item's stock moves,
// and their requests (this file).
//
// The server requests of the goods catalogue pages: interface codes, parameters in the server's
// order and what the answers become.

#include "core/model/json.h"
#include "core/ui/list/page_data.h"
#include "shared/models/goods_models.h"
#include "shared/widgets/goods_requests.h"

#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

class GoodsFormController;

namespace GoodsCatalogRequests {

inline const QString kChooseGoodsListCode = QStringLiteral("21002030111_v1");

struct ChooseGoodsQuery
{
    int page = 1;
    std::optional<QString> filter; // left out while none
    int mode = -1; // -1 goods and services, 0 goods only, 1 services only
    QString shopId;
    std::optional<QString> typeId; // left out while none; the empty text means all types
};

JsonMap chooseGoodsParams(const ChooseGoodsQuery& query);
QCoro::Task<PageResult<GoodsModel>> chooseGoodsList(ChooseGoodsQuery query);

// ---- categories and units ----

// The same list the shared type sidebar asks for.
inline const QString& kTypeListCode = GoodsRequests::kGoodsTypesCode;
inline const QString kTypePickerCode = QStringLiteral("21002030105_01");
inline const QString kSubTypesCode = QStringLiteral("21002030104_01");
inline const QString kTypeSaveCode = QStringLiteral("21002030107");
inline const QString kTypeDeleteCode = QStringLiteral("21002030108_v1");
inline const QString kUnitListCode = QStringLiteral("2100206101_v1");
inline const QString kUnitPickerCode = QStringLiteral("2100206104");
inline const QString kUnitSaveCode = QStringLiteral("2100206102");
inline const QString kUnitDeleteCode = QStringLiteral("2100206103_v1");

// The image folder of categories; a category's picture is named by its ID.
inline const QString kTypeImageFolder = QStringLiteral("typeimage");

// A record's ID as text, none when the key is absent or null.
std::optional<QString> recordId(const JsonModel& record);
// Saving or deleting a record without an ID would create a new one or go out without a target.
QString missingIdText();

struct TypeFields
{
    QString name;
    QString orderNo;
    QString remark;
};

// A new category: ID "", PID "" at the top level, else the parent's ID (left out when it has none).
JsonMap addTypeParams(const std::optional<GoodsTypeModel>& parent, const TypeFields& fields);
// An existing category: its ID and PID, each only when present.
JsonMap editTypeParams(const GoodsTypeModel& record, const TypeFields& fields);
JsonMap deleteParams(const JsonModel& record);
JsonMap subTypesParams(const GoodsTypeModel& parent);

QCoro::Task<PageResult<GoodsTypeModel>> typeList(QString code, int page);
QCoro::Task<QList<GoodsTypeModel>> subTypes(GoodsTypeModel parent);
// The ID of the saved category as the answer gives it (empty when none).
QCoro::Task<QString> saveType(JsonMap params);
QCoro::Task<void> deleteType(JsonMap params);

JsonMap addUnitParams(const QString& name, const QString& remark);
// No PID: units have no parent.
JsonMap editUnitParams(const GoodsUnitModel& record, const QString& name, const QString& remark);
QCoro::Task<PageResult<GoodsUnitModel>> unitList(QString code, int page);
QCoro::Task<void> saveUnit(JsonMap params);
QCoro::Task<void> deleteUnit(JsonMap params);

// ---- goods items ----

inline const QString kGoodsListCode = QStringLiteral("21002030101_v3");

struct GoodsListQuery
{
    int page = 1;
    std::optional<QString> filter; // left out while none
    QString shopId;
    std::optional<QString> typeId; // left out while none
    QString sortText; // always sent; "" is the default order
};

struct GoodsListPage
{
    PageResult<GoodsModel> rows;
    JsonMap totals; // "SumTotalInfo", empty when the answer has none
};

JsonMap goodsListParams(const GoodsListQuery& query);
QCoro::Task<GoodsListPage> goodsList(GoodsListQuery query);

inline const QString kGoodsSaveCode = QStringLiteral("21002030103_v5");
inline const QString kGoodsCodeCode = QStringLiteral("2100127_11");
inline const QString kGoodsDeleteCode = QStringLiteral("21002030100");

// The form's values as the save sends them; stock number and shop only for a new item in a shop.
JsonMap goodsSaveParams(const GoodsFormController& form, const Json& goodsMode, const QString& id, int imageCount,
                        const std::optional<QString>& shopId = std::nullopt);
// The ID the save answer gives the item (its "Outid"); empty when the server gave none.
QCoro::Task<QString> saveGoods(JsonMap params);
// A code the server generates for a new item.
QCoro::Task<QString> generateGoodsCode();
QCoro::Task<void> deleteGoods(QString id);

// ---- one item: its record and manual stock moves ----

inline const QString kGoodsDetailCode = QStringLiteral("21002030102");
inline const QString kStockMoveCode = QStringLiteral("21002030203");

// ShopId, then the item's ID (left out when it has none).
JsonMap goodsDetailParams(const QString& shopId, const GoodsModel& goods);
// The server's current record; an answer without "obj" gives an empty item.
QCoro::Task<GoodsModel> goodsDetail(JsonMap params);

// The move's date is shown on the page only: the server takes no date for it.
JsonMap stockMoveParams(int billType, const std::optional<QString>& goodsId, int moveMode, int qty,
                        const QString& remark, const std::optional<QString>& shopId);
QCoro::Task<void> moveStock(JsonMap params);

// ---- labels ----

struct TagGoodsQuery
{
    int page = 1;
    std::optional<QString> filter; // left out while none
    std::optional<qint64> mode; // left out while none
    QString shopId;
    std::optional<QString> typeId; // left out while none
};

// The picker's list, enabled items only.
JsonMap tagGoodsParams(const TagGoodsQuery& query);
QCoro::Task<PageResult<GoodsModel>> tagGoodsList(TagGoodsQuery query);

} // namespace GoodsCatalogRequests
