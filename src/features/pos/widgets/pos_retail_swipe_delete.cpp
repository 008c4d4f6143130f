/*
 * Fits the shared swipe-to-delete row to the cart by passing it the translated label and then
 * setting object names, size policy and travel; the gesture and the onDelete callback are left to
 * the base class.
 */
#include "features/pos/widgets/pos_retail_swipe_delete.h"

#include "core/l10n/l10n.h"

#include <QAbstractButton>
#include <QAction>

using namespace Qt::StringLiterals;

QString PosRetailSwipeDelete::deleteText()
{
    return L10n::text(u"删除商品"_s, u"刪除商品"_s, u"Delete product"_s);
}

PosRetailSwipeDelete::PosRetailSwipeDelete(QWidget* child, std::function<void()> onDelete, QWidget* parent)
    : SwipeDeleteRow(child, std::move(onDelete), deleteText(), true, parent)
{
    setObjectName(u"posRetail.swipeRow"_s);
    deleteArea()->setObjectName(u"posRetail.swipeDelete"_s);
    deleteAction()->setObjectName(u"posRetail.swipeDeleteAction"_s);
    // The cart's rows grow with their layout.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Replaces the base row's open distance, so it has to follow the base constructor.
    setOpenDistance(kTravel);
}
