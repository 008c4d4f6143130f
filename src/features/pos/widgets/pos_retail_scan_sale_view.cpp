/*
 * Turns scanned barcodes into cart lines and lists the cart under the scanner area. A code goes
 * from the input field to the barcode queue, which hands found goods to acceptGoods; that builds a
 * changed copy of the line, reports it through onChanged and redraws the list from the shared
 * cart. Stepper changes take the same way out through qtyChanged. The cart is read through a const
 * pointer, so the list shows whatever the callback has left in it by the time it returns.
 * Controller and view point at each other, and whichever dies first clears the other's pointer.
 */
#include "features/pos/widgets/pos_retail_scan_sale_view.h"

#include "core/model/j.h"
#include "core/platform/scan_gun_field.h"
#include "core/session/session.h"
#include "core/ui/dialogs/hud.h"
#include "core/utils/detached_task.h"
#include "shared/sale/pos_retail_calc.h"
#include "shared/widgets/barcode_queue.h"
#include "shared/widgets/goods_cells.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int kListGap = 8;

// The cast needs a real key event, so callers check the type first or come from a key handler.
// Both the main Enter key (Key_Return) and the keypad one (Key_Enter) count.
bool isEnter(const QEvent* event)
{
    const auto* key = static_cast<const QKeyEvent*>(event);
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

// Keeps Enter typed into the scanner field away from the page's own Enter (checkout).
class EnterStopper : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Qt sends ShortcutOverride before it tries shortcuts. Accepting it makes the key arrive
        // as a plain key press in the field, so a page shortcut bound to Enter does not fire while
        // the field has the focus.
        if (event->type() == QEvent::ShortcutOverride && isEnter(event)) {
            event->accept();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

struct PosRetailScanSaleView::State
{
    bool active = false;
    QString shopId;
    // Stays null until the first code is scanned while active, so its users other than queue()
    // test it first.
    std::unique_ptr<DesktopGoodsBarcodeQueue> queue;

    QVBoxLayout* column = nullptr;
    QWidget* scanArea = nullptr;
    QVBoxLayout* scanLayout = nullptr;
    QWidget* scanWidget = nullptr;
    QScrollArea* scroll = nullptr;
    QWidget* listBody = nullptr;
    QVBoxLayout* rows = nullptr;
    QList<QPointer<GoodsSaleCell>> cells;
};

// ---- Controller -------------------------------------------------------------------------------

PosRetailScanSaleController::~PosRetailScanSaleController()
{
    // The view may have been given another controller since, so its pointer is cleared only while
    // it still names this one.
    if (view_ && view_->options_.controller == this)
        view_->options_.controller = nullptr;
}

void PosRetailScanSaleController::beginScanning()
{
    // Kept even when no view exists yet: a view constructed later reads the flag and starts out
    // active.
    scanningWanted_ = true;
    if (view_)
        view_->begin();
}

void PosRetailScanSaleController::stopScanning()
{
    scanningWanted_ = false;
    if (view_)
        view_->stop();
}

void PosRetailScanSaleController::loadData()
{
    if (view_)
        view_->rebuildList();
}

// ---- View -------------------------------------------------------------------------------------

PosRetailScanSaleView::PosRetailScanSaleView(Options options, QWidget* parent)
    : QWidget(parent), d_(std::make_unique<State>()), options_(std::move(options))
{
    setObjectName(u"PosRetailScanSaleView"_s);
    d_->shopId = currentShopId();
    // The pager may build the tab after the cashier already asked it to scan.
    d_->active = options_.controller && options_.controller->scanningWanted();
    if (options_.controller)
        options_.controller->view_ = this;
    // The session signal carries no hint of what changed; shopChanged compares shop ids and
    // ignores the rest.
    connect(&Session::instance(), &Session::changed, this, [this] { shopChanged(); });
    // Comes after active is set, because the scan area built here picks field or placeholder from
    // that flag.
    setupContent();
}

PosRetailScanSaleView::~PosRetailScanSaleView()
{
    // A newer view may already have registered with the same controller; without the comparison
    // this destructor would cut off its successor.
    if (options_.controller && options_.controller->view_ == this)
        options_.controller->view_ = nullptr;
    if (d_->queue)
        d_->queue->dispose();
}

void PosRetailScanSaleView::setupContent()
{
    d_->column = new QVBoxLayout(this);
    d_->column->setContentsMargins(0, 0, 0, 0);
    d_->column->setSpacing(kListGap);
    d_->scanArea = new QWidget(this);
    d_->scanArea->setObjectName(u"scan-sale-area"_s);
    d_->scanLayout = new QVBoxLayout(d_->scanArea);
    d_->scanLayout->setContentsMargins(0, 0, 0, 0);
    d_->column->addWidget(d_->scanArea);

    d_->scroll = new QScrollArea(this);
    d_->scroll->setObjectName(u"scan-sale-list"_s);
    d_->scroll->setFrameShape(QFrame::NoFrame);
    d_->scroll->setWidgetResizable(true);
    d_->scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Created without a parent because setWidget below hands it to the scroll area, which then
    // owns it.
    d_->listBody = new QWidget;
    d_->listBody->setAutoFillBackground(false);
    d_->rows = new QVBoxLayout(d_->listBody);
    d_->rows->setContentsMargins(0, 0, 0, 0);
    d_->rows->setSpacing(0);
    // The stretch stays the last item and takes the spare height, so a short cart sits at the top.
    // Rows are inserted before it by index.
    d_->rows->addStretch(1);
    d_->scroll->setWidget(d_->listBody);
    d_->scroll->viewport()->setAutoFillBackground(false);
    d_->column->addWidget(d_->scroll, 1);

    rebuildScanArea();
    rebuildList();
}

void PosRetailScanSaleView::setController(PosRetailScanSaleController* controller)
{
    if (controller == options_.controller)
        return;
    if (options_.controller && options_.controller->view_ == this)
        options_.controller->view_ = nullptr;
    // Only the link moves. The scanning state stays as it was, even if the new controller's
    // scanningWanted() differs.
    options_.controller = controller;
    if (controller)
        controller->view_ = this;
}

bool PosRetailScanSaleView::isActive() const
{
    return d_->active;
}

QString PosRetailScanSaleView::currentShopId()
{
    return Session::instance().loginModelOrEmpty().ShopID();
}

DesktopGoodsBarcodeQueue& PosRetailScanSaleView::queue()
{
    if (!d_->queue) {
        QPointer<PosRetailScanSaleView> self = this;
        // The callbacks hold a QPointer rather than this, so a lookup that ends after the view is
        // gone finds null and does nothing. The shop id is read afresh at each call instead of
        // being captured.
        d_->queue = std::make_unique<DesktopGoodsBarcodeQueue>(DesktopGoodsBarcodeQueue::withHudReports(
            [] { return currentShopId(); }, [self] { return self && self->d_->active; },
            [self](const GoodsModel& goods) {
                if (self)
                    self->acceptGoods(goods);
            }));
    }
    return *d_->queue;
}

void PosRetailScanSaleView::begin()
{
    if (d_->active)
        return;
    // Must be set before the rebuild, which reads it to choose the real field. The early return
    // above keeps a repeated start from replacing a field that is in use.
    d_->active = true;
    rebuildScanArea();
}

void PosRetailScanSaleView::stop()
{
    if (!d_->active)
        return;
    // Cleared first, so the queue's activity callback already answers false while the queue is
    // being invalidated.
    d_->active = false;
    if (d_->queue)
        d_->queue->invalidate();
    rebuildScanArea();
}

void PosRetailScanSaleView::shopChanged()
{
    const QString now = currentShopId();
    if (now == d_->shopId)
        return;
    d_->shopId = now;
    // Codes queued under the previous shop must not bring its goods into the cart of the new one.
    if (d_->queue)
        d_->queue->invalidate();
}

void PosRetailScanSaleView::onCode(const QString& code)
{
    if (d_->active)
        queue().add(code);
}

void PosRetailScanSaleView::acceptGoods(const GoodsModel& found)
{
    if (const QString problem = GoodsText::saleProblem(found); !problem.isEmpty()) {
        // The text is captured by value because the message task runs detached and may outlive
        // this call.
        launchDetached([problem] { return Hud::message(problem); });
        return;
    }
    GoodsModel line = found;
    // A product not yet in the cart starts at one. If its id is found below, the cart's own line
    // replaces the scanned goods, keeping what that line already holds, and a quantity of 2
    // becomes 3.
    line.setSALEQTY(1);
    if (options_.cart) {
        const QString id = found.ID();
        for (const GoodsModel& l : *options_.cart) {
            if (l.ID() != id)
                continue;
            line = l;
            line.setSALEQTY(J::integer(l.raw(u"SALEQTY"_s)) + 1);
            break;
        }
    }
    PosRetailCalc::fillSaleDefaults(line); // its quantity is set above
    // The callback belongs to the owner and may destroy this view; the guard is checked before any
    // member is touched again.
    QPointer<PosRetailScanSaleView> self = this;
    if (options_.onChanged)
        options_.onChanged(line);
    if (self)
        rebuildList();
}

void PosRetailScanSaleView::qtyChanged(const GoodsModel& line, qint64 quantity)
{
    GoodsModel l = line;
    l.setSALEQTY(quantity);
    QPointer<PosRetailScanSaleView> self = this;
    if (options_.onChanged)
        options_.onChanged(l);
    if (self)
        rebuildList();
}

void PosRetailScanSaleView::rebuildScanArea()
{
    // Deletion is deferred because the change may be triggered from inside the old field's own
    // event handling. It is hidden at once so that it does not show beside its replacement.
    if (d_->scanWidget) {
        d_->scanWidget->hide();
        d_->scanWidget->deleteLater();
    }
    if (d_->active) {
        auto* field = new ScanGunField([this](const QString& code) { onCode(code); }, d_->scanArea);
        // The filter is a child of the field and goes with it, so a later rebuild leaves none
        // behind.
        field->editor()->installEventFilter(new EnterStopper(field));
        d_->scanWidget = field;
    } else {
        d_->scanWidget = new ScanGunPlaceholder(d_->scanArea);
    }
    d_->scanLayout->addWidget(d_->scanWidget);
    d_->scanWidget->show();
    // Lets the gun type straight away without a click. The placeholder does not ask for the focus.
    if (d_->active)
        d_->scanWidget->setFocus(Qt::OtherFocusReason);
}

void PosRetailScanSaleView::rebuildList()
{
    // Later, not now: the cell whose stepper reported may be among them.
    for (const QPointer<GoodsSaleCell>& cell : std::as_const(d_->cells)) {
        if (cell) {
            d_->rows->removeWidget(cell);
            cell->hide();
            cell->deleteLater();
        }
    }
    d_->cells.clear();
    if (!options_.cart)
        return;
    int at = 0;
    for (const GoodsModel& cartLine : *options_.cart) {
        // The defaults below go into this copy for display and for the stepper's report; the
        // cart's line is untouched. A missing discount price falls back to the price.
        GoodsModel line = cartLine;
        if (!line.has(u"SALEQTY"_s))
            line.setSALEQTY(0);
        if (!line.has(u"DISCOUNTPRICE"_s))
            line.setDISCOUNTPRICE(line.raw(u"PRICE"_s));
        auto* cell = new GoodsSaleCell(
            line,
            GoodsSaleCell::Options{.onChanged = [this, line](qint64 q) { qtyChanged(line, std::max<qint64>(0, q)); }},
            d_->listBody);
        cell->setObjectName(u"scanSale.cell:"_s + line.ID());
        d_->rows->insertWidget(at++, cell);
        d_->cells.append(cell);
    }
}

void PosRetailScanSaleView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The scanner area takes a third of the height, rounded down: 600 gives 200, and the list gets
    // the rest less the gap.
    d_->scanArea->setFixedHeight(std::max(0, height() / 3));
}

void PosRetailScanSaleView::keyPressEvent(QKeyEvent* event)
{
    // Enter that the scanner field passed on is the end of a code, not a request for checkout.
    if (d_->active && isEnter(event)) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}
