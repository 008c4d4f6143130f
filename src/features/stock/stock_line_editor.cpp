#include "features/stock/stock_line_editor.h"

#include "core/ui/adaptive/page_body.h"
#include "core/ui/nav_scaffold.h"

#include <QBoxLayout>

void StockLineEditor::compose(QWidget* page, const QString& title, const QList<QWidget*>& cards, QWidget* bottomBar)
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 12, 0, 12);
    column->setSpacing(12);
    for (QWidget* card : cards)
        column->addWidget(card);
    column->addStretch(1);

    NavScaffoldOptions o;
    o.title = title;
    o.body = PageBody::scrolling(content, kMaxWidth);
    o.bottomBar = bottomBar;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new NavScaffold(o));
}
