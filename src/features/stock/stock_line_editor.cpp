/*
 * Frames the goods line editors and runs the edit of one bill line on a copy. A derived page
 * builds its cards and hands its two fields to watchFields(), whose watchers then call qtyDidEnd()
 * and costDidEnd(). On Confirm, ok() checks the typed numbers, ends both edits through the same
 * watchers and pops the page with the copy as its result.
 */
#include "features/stock/stock_line_editor.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/controls/step_button.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/form/form_controls.h"
#include "core/ui/nav/nav_scaffold.h"
#include "features/stock/stock_bill_cells.h"

#include <QBoxLayout>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

using PageLayout::Gap;

void StockLineEditor::compose(QWidget* page, const QString& title, const QList<QWidget*>& cards, QWidget* bottomBar)
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(PageLayout::inset(Gap::none, Gap::card, content));
    column->setSpacing(PageLayout::spacingOf(Gap::card, content));
    for (QWidget* card : cards)
        column->addWidget(card);
    // Takes up the spare height, so a few cards stay at the top instead of spreading out.
    column->addStretch(1);

    NavScaffoldOptions o;
    o.title = title;
    o.body = PageBody::scrolling(content, kMaxWidth);
    o.bottomBar = bottomBar;
    NavScaffold::mount(page, o);
}

// The copy is shallow: it separates the top-level values from the bill's line, but not necessarily
// what is nested in them.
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

// Has to run before ok(), which uses both watchers without a null test. The destructor also copes
// with a page that was never given its fields.
void StockLineEditorPage::watchFields(AppTextField* qty, AppTextField* cost)
{
    qtyEnd_ = new StockEndEditing(
        qty->lineEdit(), [this] { qtyDidEnd(); }, this);
    costEnd_ = new StockEndEditing(
        cost->lineEdit(), [this] { costDidEnd(); }, this);
}

QWidget* StockLineEditorPage::qtyStepper(AppTextField* qty)
{
    // The buttons take no focus, so the quantity field keeps its edit.
    auto* minus = stepButton(u"stock_qty_minus"_s, u"g减"_s,
                             L10n::text(u"减少数量"_s, u"減少數量"_s, u"Decrease quantity"_s), {.takesFocus = false});
    auto* plus = stepButton(u"stock_qty_plus"_s, u"g加"_s,
                            L10n::text(u"增加数量"_s, u"增加數量"_s, u"Increase quantity"_s), {.takesFocus = false});
    connect(minus, &QPushButton::clicked, this, [this] { step(-1); });
    connect(plus, &QPushButton::clicked, this, [this] { step(1); });
    auto* stepper = new QWidget;
    auto* s = new QHBoxLayout(stepper);
    s->setContentsMargins(0, 0, 0, 0);
    s->addWidget(minus);
    s->addWidget(qty, 1);
    s->addWidget(plus);
    return stepper;
}

void StockLineEditorPage::ok()
{
    // A number typed beyond its field's rule keeps the page open, saying why.
    if (const QString refused = AppTextField::refuseUnsendableNumbers(this); !refused.isEmpty()) {
        Hud::toast(refused);
        return;
    }
    // Both edits end before model_ is packed, so what the end handlers write to it goes into the
    // result. Quantity comes first, so the cost handler runs on its outcome.
    qtyEnd_->commit();
    costEnd_->commit();
    AppNavigator::pop(this, QVariant::fromValue(model_));
}
