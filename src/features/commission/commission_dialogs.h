#pragma once

// The dialogs that edit the commission rules of one item or of many at once: the goods rule (a
// percentage or a fixed amount), the named process steps of a service, the holder the settings
// page shares with every dialog it opens, and the dialog frame with its sizes.

#include "core/model/json.h"
#include "core/ui/adaptive/window_class.h"
#include "shared/models/commission_models.h"
#include "shared/models/goods_models.h"

#include <QList>
#include <QMargins>
#include <QSize>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class QWidget;

// What the settings page and its dialogs share for as long as the page lives.
struct CommissionSetSession
{
    int calcType = 0; // last choice of the goods dialogs: 0 percentage, 1 fixed amount
    std::optional<GoodsModel> goods; // the item whose dialog opened last
    std::optional<QList<GoodsCommissionModel>> rules; // the rows being edited; absent reads as empty
    bool editing = false; // a process row is open

    QList<GoodsCommissionModel> ruleList() const { return rules.value_or(QList<GoodsCommissionModel>()); }
};
using CommissionSessionPtr = std::shared_ptr<CommissionSetSession>;

// The scope a batch rule is written to, sent as "type".
enum class ApplyScope { unconfigured = 0, configured = 1, all = 2 };

class GoodsCommissionCalc
{
public:
    // "¥" and the shortest text of the value: 12.0 -> "¥12", 12.5 -> "¥12.5".
    static QString price(const Json& value);
};

// The frame of a commission dialog for a window: full-screen ones are wider and top-aligned.
struct CommissionDialogGeometry
{
    int maxWidth = 0;
    int maxHeight = 0;
    QMargins insets;
    bool topAligned = false;

    static CommissionDialogGeometry forWindow(QSize window, QMargins safe, bool fullScreen);
};
int fullDialogHeight(QSize window, QMargins safe);

// Saves; true when the server took it (the dialog then closes), false after a reported failure.
using SingleCommissionSubmit = std::function<QCoro::Task<bool>(JsonList rules)>;
using BatchCommissionSubmit = std::function<QCoro::Task<bool>(int scope, JsonList rules)>;

// The goods rule list of what the fields hold, or none after a toast for the empty chosen field.
std::optional<JsonList> goodsConfigArr(int calcType, const QString& percent, const QString& fixed);

// A new process row, open for editing: 人工提成 at 0 percent.
GoodsCommissionModel initialProcess(const Json& goodsId, qint64 goodsMode, const Json& unitName, double price,
                                    double purPrice);
// Appends an open row after the item the holder opened last; refuses with a toast while one is open.
bool addProcess(CommissionSetSession& session);
// The service rule list, or none after a toast while a row is open.
std::optional<JsonList> processConfigArr(const CommissionSetSession& session);

// Each completes when its dialog closes. The single-item ones close on a tap outside, the batch
// ones do not; the service ones are full-screen.
QCoro::Task<void> showGoodsCommissionDialog(QWidget* context, bool isConfig, GoodsModel goods,
                                            SingleCommissionSubmit onSubmit, CommissionSessionPtr session);
QCoro::Task<void> showServiceCommissionDialog(QWidget* context, bool isConfig, GoodsModel goods,
                                              SingleCommissionSubmit onSubmit, CommissionSessionPtr session);
QCoro::Task<void> showBatchGoodsDialog(QWidget* context, CommissionSessionPtr session, BatchCommissionSubmit onSubmit);
QCoro::Task<void> showBatchServiceDialog(QWidget* context, CommissionSessionPtr session, bool isConfig, int goodsMode,
                                         BatchCommissionSubmit onSubmit);
