#include "features/stock/stock_line_editor.h"

#include "core/ui/adaptive/page_body.h"
#include "core/ui/form/form_controls.h"
#include "core/ui/nav_scaffold.h"
#include "core/ui/page_layout.h"
#include "features/stock/stock_bill_cells.h"

#include <QBoxLayout>
#include <QLineEdit>

using PageLayout::Gap;

void StockLineEditor::compose(QWidget* page, const QString& title, const QList<QWidget*>& cards, QWidget* bottomBar)
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(PageLayout::inset(Gap::none, Gap::card, content));
    column->setSpacing(PageLayout::spacingOf(Gap::card, content));
    for (QWidget* card : cards)
        column->addWidget(card);
    column->addStretch(1);

    NavScaffoldOptions o;
    o.title = title;
    o.body = PageBody::scrolling(content, kMaxWidth);
    o.bottomBar = bottomBar;
    NavScaffold::mount(page, o);
}

StockLineEditorPage::StockLineEditorPage(const GoodsModel& line, QWidget* parent)
    : AppPage(parent), model_(line.values().shallowCopy())
{}

StockLineEditorPage::~StockLineEditorPage()
{
    // The watchers must not report the focus loss of fields that are going away.
    if (qtyEnd_)
        qtyEnd_->dispose();
    if (costEnd_)
        costEnd_->dispose();
}

void StockLineEditorPage::watchFields(AppTextField* qty, AppTextField* cost)
{
    qtyEnd_ = new StockEndEditing(
        qty->lineEdit(), [this] { qtyDidEnd(); }, this);
    costEnd_ = new StockEndEditing(
        cost->lineEdit(), [this] { costDidEnd(); }, this);
}
