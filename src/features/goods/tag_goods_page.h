#pragma once

#include "core/print/print_dispatch.h"
#include "core/ui/nav/app_page.h"
#include "core/ui/nav/page_lifecycle.h"
#include "features/goods/goods_list_parts.h"
#include "shared/models/goods_models.h"

#include <QHash>
#include <QPointer>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class AppTextField;
class BottomButtonBar;
class QBoxLayout;
class QCheckBox;
class QLabel;
class SevenSwitch;

// The copies typed: a whole number from 1 to 999, none otherwise.
std::optional<int> tagGoodsCopies(const QString& text);
// The message after N labels were sent.
QString tagGoodsSentText(int labels);
// Whether a row's code and tags go below its texts rather than into a column at its right.
bool tagGoodsCardTagsBelow(double textScale, bool english);

// The label print of the page; tests replace it.
extern std::function<QCoro::Task<PrintDispatchResult>(QList<GoodsModel> goods, int copies, bool byStock)>
    tagGoodsPrinter;

// Prints labels for the ticked goods: a number of copies each, or as many as each has in stock.
class TagGoodsPage : public AppPage, public PageLifecycle
{
    Q_OBJECT
public:
    explicit TagGoodsPage(std::optional<qint64> mode = std::nullopt, QWidget* parent = nullptr);
    ~TagGoodsPage() override;
    QString routeName() const override { return QStringLiteral("TagGoodsPage"); }
    void viewWillAppear() override;
    // From this body width the modern look sets the print settings beside the list.
    static constexpr int kSettingsBesideWidth = 1000;
    // The settings' width there, and their distance from the list.
    static constexpr int kSettingsWidth = 320;
    static constexpr int kSettingsGap = 20;

private:
    void setupContent();
    GoodsTypeSidebar* buildSidebar(bool classic, bool compact);
    QBoxLayout* buildHeaderRow();
    QWidget* buildListView();
    QWidget* buildOptionsRow();
    SevenSwitch* buildByStockSwitch();
    void buildPrintBar();
    QWidget* cell(int index);
    QCoro::Task<PageResult<GoodsModel>> fetch(int page);
    void toggle(int index);
    void toggleAll();
    void syncTicks();
    void refreshHeader();
    QList<GoodsModel> selected() const;
    QCoro::Task<void> print();

    std::optional<qint64> mode_;
    GoodsPagedList list_;
    bool selectAll_ = false;
    bool loaded_ = false;
    bool byStock_ = false;
    bool busy_ = false;
    qint64 total_ = 0;
    // Each built row's box by its index.
    QHash<int, QPointer<QCheckBox>> ticks_;
    QLabel* header_ = nullptr;
    QCheckBox* all_ = nullptr;
    AppTextField* copies_ = nullptr;
    BottomButtonBar* bar_ = nullptr;
};
