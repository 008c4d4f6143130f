/*
 * Builds the labels of all the goods into one byte stream, with the language and label profile the
 * print configuration holds at the time of the call, and returns the label printer's dispatch
 * result unchanged.
 */
#include "core/print/tag_print_manager.h"

#include "core/print/goods_label.h"
#include "core/print/print_config.h"

TagPrintManager& TagPrintManager::instance()
{
    static TagPrintManager manager;
    return manager;
}

QCoro::Task<PrintDispatchResult> TagPrintManager::printTagWithArrayResult(QList<GoodsModel> goods, int copies,
                                                                          bool byStock)
{
    const PrintConfig& config = PrintConfig::instance();
    const QByteArray bytes =
        buildGoodsLabels(goods, copies, config.receiptLanguage(), LabelProfile::fromConfig(config), byStock);
    if (bytes.isEmpty())
        co_return PrintDispatchResult::cancelled;
    co_return co_await dispatchPrintResult(PrinterRole::label, bytes);
}
