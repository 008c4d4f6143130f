/*
 * Centres a search bar in a strip and paints the strip's background from the current theme. The
 * constructor passes the hint through localHint, then gives it to the bar with the callbacks and
 * the starting text.
 */
#include "features/stock/stock_report_search_strip.h"

#include "core/l10n/l10n.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/controls/search_bar.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/color_ops.h"

#include <QHBoxLayout>
#include <QPainter>

using namespace Qt::StringLiterals;
using PageLayout::Gap;

StockOtherReportSearchStrip::StockOtherReportSearchStrip(Options o, QWidget* parent) : QWidget(parent)
{
    setObjectName(u"stockOtherReportSearchStrip"_s);
    setMinimumHeight(48);
    bar_ = new LegacySearchBar({.hint = localHint(o.hint),
                                .onSearch = std::move(o.onSearch),
                                .onScan = std::move(o.onScan),
                                .initialText = o.initialText});
    // Takes one section gap off each side of 960: with a gap of 16 the bar stops at 928.
    bar_->setMaximumWidth(960 - 2 * PageLayout::spacingOf(Gap::section, this));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(PageLayout::inset(Gap::section, Gap::tight, this));
    // Centred by the stretches, not by an alignment: an aligned bar keeps its hint's width and
    // cuts its placeholder; this one takes the width up to its maximum.
    row->addStretch(1);
    // At 1000 against 1 and 1 the bar takes nearly all the width; past its maximum the two
    // stretches share the rest equally.
    row->addWidget(bar_, 1000);
    row->addStretch(1);
}

QString StockOtherReportSearchStrip::localHint(const QString& hint)
{
    // Compares the whole text, so a hint worded differently stays untranslated.
    if (hint == u"商品编码、名称")
        return L10n::text(hint, u"商品編碼、名稱"_s, u"Product code or name"_s);
    if (hint == u"请输入商品编码或名称")
        return L10n::text(hint, u"請輸入商品編碼或名稱"_s, u"Enter product code or name"_s);
    return hint;
}

void StockOtherReportSearchStrip::paintEvent(QPaintEvent*)
{
    const ColorScheme& s = AppTheme::of(this).scheme;
    QPainter p(this);
    p.fillRect(rect(), ColorOps::orElse(s.surfaceContainerLow, s.surface));
}
