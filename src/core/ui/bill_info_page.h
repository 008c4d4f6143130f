#pragma once

// One bill of a report: loaded by its id, checked against the kind the caller expects, shown in
// titled sections with its lines, totals and photos, and reprinted or voided from its bottom bar.

#include "core/session/permission_codes.h"
#include "core/ui/app_page.h"
#include "core/ui/nav/page_lifecycle.h"
#include "shared/models/bill_models.h"

#include <QList>
#include <QPair>
#include <QPointer>
#include <QStringList>
#include <optional>
#include <qcoro/qcorotask.h>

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

// The sections of a bill in one column, or in a main and a side column from 1200 wide when a
// payment, discount, earned or recharge section is there.
class BillSectionsView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kTwoColumnWidth = 1200;
    BillSectionsView(const QList<QWidget*>& sections, bool modern, QWidget* parent = nullptr);
    int columnCount() const { return columns_; }
    // Arranges the sections for the width the view is about to get. Arranged again once shown, the
    // sections would be styled anew under the application's sheet, every line of them.
    void expectWidth(int width) { arrange(width); }
    static bool isSideSection(const QWidget* section);
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange(int width);
    QList<QWidget*> sections_;
    bool modern_;
    int columns_ = 0;
    QWidget* row_ = nullptr;
};

// The sections of a bill as the page shows them, in their order (for the page and its tests).
// With `lineBlocks`, the blocks of the bill's lines (LazyRowBlock) come empty, each with the count of
// lines it is to take once the sections stand in the page (its extend): lines built before would be
// styled again under the application's sheet at every level the sections are put into.
QList<QWidget*> billSections(const BillInfoModel& bill, const QString& pageBillId, bool classic,
                             QList<QPair<QPointer<QWidget>, int>>* lineBlocks = nullptr);

// One photo that zooms (1 to 5 times) about the pointer and pans within its edges; a double click
// fits it again.
class BillPhotoZoomView : public QWidget
{
    Q_OBJECT
public:
    static constexpr double kMaxScale = 5;
    explicit BillPhotoZoomView(QWidget* content, QWidget* parent = nullptr);
    double scale() const { return scale_; }
    QPointF offset() const { return offset_; }
    // Scales by `factor` keeping the point `anchor` (in this view) where it is.
    void zoomAt(double factor, QPointF anchor);
    void panBy(QPointF delta);
    void reset();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void place();
    QWidget* content_;
    double scale_ = 1;
    QPointF offset_;
    QPointF dragFrom_;
};

// The bill's photos one at a time, the title saying which.
class BillPhotosPage : public AppPage
{
    Q_OBJECT
public:
    BillPhotosPage(QStringList names, int initialIndex, QWidget* parent = nullptr);
    QString routeName() const override { return QStringLiteral("BillPhotosPage"); }
    int index() const { return index_; }
    void showIndex(int index);
    static QString photoTitle(int index, int count);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QStringList names_;
    int index_;
    NavScaffold* scaffold_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    QList<BillPhotoZoomView*> zooms_;
};
