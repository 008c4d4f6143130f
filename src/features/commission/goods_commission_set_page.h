#pragma once

// The commission rules of each goods item or each service: items without and with rules in two
// tabs, found by name, code or a scanned barcode; a tap opens the item's dialog, and one set of
// rules can be written to many items at once.

#include "core/platform/scanner.h"
#include "core/ui/list/paged_list_controller.h"
#include "core/ui/nav/app_page.h"
#include "features/commission/commission_dialogs.h"
#include "shared/models/goods_models.h"

#include <QPointer>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class AppSearchField;
class QAbstractButton;

class GoodsCommissionSetPage : public AppPage
{
    Q_OBJECT
public:
    // The code scan of the page; tests replace it.
    static inline std::function<QCoro::Task<std::optional<QString>>(QWidget*)> scanner = &Scanner::scanBarCode;

    // "goods" lists goods; any other mode lists services.
    explicit GoodsCommissionSetPage(const QString& mode, QWidget* parent = nullptr);
    ~GoodsCommissionSetPage() override;
    QString routeName() const override { return QStringLiteral("GoodsCommissionSetPage"); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setupContent();
    void buildSearch();
    QWidget* row(int index);
    QCoro::Task<PageResult<GoodsModel>> fetch(int page);
    void reload();
    void switchTab(int index);
    void searchChanged(const QString& text);
    void refreshTrailing();
    QCoro::Task<void> tapRow(GoodsModel goods);
    QCoro::Task<bool> submitSingle(JsonList rules);
    QCoro::Task<bool> submitBatch(int scope, JsonList rules);
    // Awaits a save: a refusal is said and answers false; a done one refreshes the page.
    QCoro::Task<bool> saved(QCoro::Task<void> saving);
    void afterSaved();
    void batch();
    QCoro::Task<void> scan();

    int goodMode_;
    bool isConfig_ = false;
    bool showScan_ = true;
    bool quietText_ = false;
    CommissionSessionPtr session_ = std::make_shared<CommissionSetSession>();
    PagedListController<GoodsModel>* list_ = nullptr;
    AppSearchField* search_ = nullptr;
    QAbstractButton* clear_ = nullptr;
    QAbstractButton* scan_ = nullptr;
};
