#pragma once

#include "core/print/esc_pos_builder.h"
#include "core/print/goods_label.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

struct ReceiptStrings;

// Test pages of the print settings: a receipt page that shows what the paper and font can hold,
// and one sample goods label built like a real one.
QByteArray buildReceiptSelfTest(const QString& language, const PaperProfile& profile, int tailFeedLines);
// Ruler, upper and lower case letters, digits with punctuation, and a Chinese line.
QStringList receiptSelfTestTextLines(const ReceiptStrings& strings, const PaperProfile& profile);
// `count` characters whose i-th (from 1) is the last digit of i: 1234567890123...
QString selfTestRuler(int count);
QByteArray buildLabelSelfTest(const QString& language, const LabelProfile& profile);
