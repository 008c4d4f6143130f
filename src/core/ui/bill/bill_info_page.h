#pragma once

// One bill of a report: loaded by its id, checked against the kind the caller expects, shown in
// titled sections with its lines, totals and photos, and reprinted or voided from its bottom bar.

#include "core/session/permission_codes.h"
#include "core/ui/nav/app_page.h"
#include "core/ui/nav/page_lifecycle.h"
#include "shared/models/bill_models.h"

#include <QList>
#include <QPair>
#include <QPointer>
#include <QStringList>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

struct BillGoods;
class NavScaffold;
class QVBoxLayout;
class QStackedWidget;

class BillInfoPage : public AppPage, public PageLifecycle
{
    Q_OBJECT
public:
    static inline const QString kLoadCode = QStringLiteral("210020700");
    static inline const QString& kPrintPermission = PermissionCodes::kReprint;
    static inline const QString& kVoidPermission = PermissionCodes::kVoidBill;

    BillInfoPage(int entryType, QString billId, QWidget* parent = nullptr);
    QString routeName() const override { return QStringLiteral("BillInfoPage"); }
    // A dialog of the bill takes the large dialog's full width, not that of its first spinner.
    QSize sizeHint() const override { return {720, 800}; }

    // The query of one bill: "BillID" the id as given, "Type" the entry type.
    static JsonMap readParams(int entryType, const QString& billId);
    // The bill id, then the id with "D0", "D1", ...; at most six names.
    static QStringList photoNames(const QString& billId, qint64 count);
    // The receipt mode code that prints a server bill type; none for 9 and outside 0..9.
    static std::optional<int> receiptModeFor(qint64 billType);
    // The void interface of an entry type.
    static std::optional<QString> voidCodeFor(int entryType);
    // "BILLTYPE" is a whole number from 0 to 10, as a number or a numeric text.
    static bool hasValidBillType(const BillInfoModel& bill);
    static bool billTypeMatchesEntry(int entryType, qint64 billType);
    // The bill type the sections use: "BILLTYPE" when valid, else -1.
    static qint64 sectionType(const BillInfoModel& bill);

    const std::optional<BillInfoModel>& bill() const { return bill_; }
    const std::optional<QString>& error() const { return error_; }
    bool loading() const { return loading_; }
    bool busy() const { return busy_; }
    int loadGeneration() const { return loadGeneration_; }
    // Whether print and void may be offered for this bill.
    bool canWrite(const BillInfoModel& bill) const;

    QCoro::Task<void> load();
    QCoro::Task<void> print();
    QCoro::Task<void> cancel();

    void viewWillAppear() override;

private:
    // A load not waited for: appearance, a pull at the top, F5 or Ctrl+R.
    void startLoad();
    void setupContent();
    void rebuild();
    QWidget* buildBody();
    QWidget* buildFailure();
    QWidget* buildBottom();
    void setBusy(bool busy);

    int entryType_;
    QString billId_;
    std::optional<BillInfoModel> bill_;
    // The bill's goods read once with it: every rebuild (busy, loading again) shows the same.
    std::shared_ptr<const BillGoods> goods_;
    std::optional<QString> error_;
    bool loading_ = false;
    bool busy_ = false;
    int loadGeneration_ = 0;

    NavScaffold* scaffold_ = nullptr;
    QVBoxLayout* host_ = nullptr;
    QWidget* content_ = nullptr;
    // The line blocks of the body being built, filled once it stands in the page.
    QList<QPair<QPointer<QWidget>, int>> pendingLines_;
};
