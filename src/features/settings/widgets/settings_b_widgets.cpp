/*
 * Builds the label row and the shop cell of the shop pages on top of shared base rows. A label row
 * makes its value label first, hands it to the base for layout and keeps the pointer, so later
 * reads and writes go straight to that label. A shop cell passes a finished content widget to its
 * base and then looks up the note label inside it by object name. The same test for REMARK decides
 * both the note line and the spoken label, so the two agree.
 */
#include "features/settings/widgets/settings_b_widgets.h"

#include "core/l10n/l10n.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/text/elided_label.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_images.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/theme_manager.h"
#include "features/settings/widgets/record_cell_content.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using PageLayout::Gap;

namespace {

ElidedLabel* valueLabel(const QString& text)
{
    auto* label = new ElidedLabel(text, 1);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setObjectName(u"sbLabelRowValue"_s);
    return label;
}

class ShopCellContent : public RecordCellContent
{
public:
    explicit ShopCellContent(const ShopModel& shop)
    {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(PageLayout::spacingOf(Gap::item, this));
        row->addWidget(AppImages::image(u"sp店铺"_s, {.width = 32, .height = 32}), 0, Qt::AlignTop);
        auto* column = new QVBoxLayout;
        column->setSpacing(PageLayout::spacingOf(Gap::hair, this));
        auto* name = styled(new QLabel(shop.NAME()), Line::title);
        name->setWordWrap(true);
        name->setObjectName(u"shop-cell-name"_s);
        column->addWidget(name);
        // The label is made only when the record carries the field; without it the lookup in
        // SbShopCell finds nothing and remark_ stays null.
        if (shop.has(u"REMARK"_s)) {
            auto* remark = styled(new QLabel(shop.REMARK()), Line::muted);
            remark->setObjectName(u"shop-cell-remark"_s);
            column->addWidget(remark);
        }
        row->addLayout(column, 1);
        applyTheme();
    }
};

} // namespace

// Delegates so that one label pointer can go both to the base and to value_; a single initialiser
// list would have no name for the fresh label.
SbLabelRow::SbLabelRow(const QString& label, const QString& value, std::function<void()> onTap, QWidget* parent)
    : SbLabelRow(label, valueLabel(value), std::move(onTap), parent)
{}

SbLabelRow::SbLabelRow(const QString& label, ElidedLabel* value, std::function<void()> onTap, QWidget* parent)
    : FormLabelRow(label, value, {.onTap = std::move(onTap), .arrow = true}, parent), value_(value)
{
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(label);
}

void SbLabelRow::setValue(const QString& value)
{
    value_->setText(value);
}

QString SbLabelRow::value() const
{
    return value_->text();
}

SbShopCell::SbShopCell(const ShopModel& shop, std::function<void()> onTap, QWidget* parent)
    : SaCell(new ShopCellContent(shop), std::move(onTap), false, parent)
{
    // The name must match the one ShopCellContent sets, or remarkView() returns null even for a
    // shop with a note.
    remark_ = findChild<QLabel*>(u"shop-cell-remark"_s);
    setAccessibleName(spokenLabel(shop));
    setAccessibleDescription(
        L10n::text(u"双击打开编辑门店页面"_s, u"點兩下開啟編輯門店頁面"_s, u"Double-tap to edit this store."_s));
}

QString SbShopCell::spokenLabel(const ShopModel& shop)
{
    const QString name = shop.NAME();
    if (!shop.has(u"REMARK"_s))
        return L10n::text(u"门店 %1"_s.arg(name), u"門店 %1"_s.arg(name), u"Store %1"_s.arg(name));
    const QString remark = shop.REMARK();
    // Both values go into one arg call, which fills the places in a single pass: a shop named
    // "A%2" keeps its "%2" instead of having the note put there.
    return L10n::text(u"门店 %1，备注 %2"_s.arg(name, remark), u"門店 %1，備註 %2"_s.arg(name, remark),
                      u"Store %1, note %2"_s.arg(name, remark));
}
