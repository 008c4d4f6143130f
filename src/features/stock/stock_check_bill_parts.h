#pragma once

// What the stock-count bill editor's files share: the page's title.

#include <QString>

namespace StockCheckBillParts {

QString pageTitle();

} // namespace StockCheckBillParts
