#pragma once

// What the purchase bill editor's files share: the signed-in store and the colour of money.

#include <QColor>
#include <QString>

namespace PurBillEditorParts {

QString loginShopId();
QColor moneyColor();

} // namespace PurBillEditorParts
