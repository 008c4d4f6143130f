/*
 * Builds the texts and small widgets that bill lines and line editors show, and watches a field
 * for the end of an edit. The text functions look labels up in one table and join them with
 * figures formatted through StockFloat or Fmt. The view functions return widgets without a parent,
 * which the caller has to place. StockEndEditing filters the events of one field and shares its
 * editing_ flag between the focus events and commit, so that one edit is reported once at most.
 */
#include "features/stock/stock_bill_cells.h"

#include "core/l10n/l10n.h"
#include "core/model/j.h"
#include "core/platform/server_image_view.h"
#include "core/ui/adaptive/section_card.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_images.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/color_ops.h"
#include "core/ui/theme/ui_glyphs.h"
#include "core/utils/fmt.h"
#include "features/stock/stock_bill_calc.h"

#include <QBoxLayout>
#include <QEvent>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QValidator>
#include <QWidget>

using namespace Qt::StringLiterals;

QString stockStr(const Json& value)
{
    if (value.isNull())
        return QString();
    return J::str(value);
}

QString stockFixed(const Json& value)
{
    // Rounding to single comes before formatting, so the text shows the same figure the
    // calculations use: 43.2 reads 43.20.
    return Fmt::fixed(Json(StockFloat::f(value)));
}

QString stockDateStr(const std::optional<QDateTime>& date)
{
    if (!date)
        return QString();
    return Fmt::dateToDateStr(*date);
}

namespace StockBillText {

// The Simplified Chinese label is itself the lookup key, so it must match character for character,
// colon included.
QString localizedPrefix(const QString& label)
{
    struct Texts
    {
        QString hans, hant, en;
    };
    // The table is built once, on the first call, while the language is chosen on each call below.
    // Keys with an ASCII colon and with a full-width colon are separate entries, and a new label
    // needs one entry for each form that callers use.
    static const QHash<QString, Texts> table{
        {u"库存数量:"_s, {u"库存数量:"_s, u"庫存數量:"_s, u"Stock qty:"_s}},
        {u"盘点数量:"_s, {u"盘点数量:"_s, u"盤點數量:"_s, u"Counted quantity:"_s}},
        {u"库存成本:"_s, {u"库存成本:"_s, u"庫存成本:"_s, u"Stock cost:"_s}},
        {u"盘点成本:"_s, {u"盘点成本:"_s, u"盤點成本:"_s, u"Counted cost:"_s}},
        {u"盘点成本金额:"_s, {u"盘点成本金额:"_s, u"盤點成本金額:"_s, u"Counted cost:"_s}},
        {u"数量:"_s, {u"数量:"_s, u"數量:"_s, u"Quantity:"_s}},
        {u"金额:"_s, {u"金额:"_s, u"金額:"_s, u"Amount:"_s}},
        {u"成本价:"_s, {u"成本价:"_s, u"成本價:"_s, u"Cost price:"_s}},
        {u"进货价:"_s, {u"进货价:"_s, u"進貨價:"_s, u"Purchase price:"_s}},
        {u"进货价："_s, {u"进货价："_s, u"進貨價："_s, u"Purchase price:"_s}},
        {u"零售价："_s, {u"零售价："_s, u"零售價："_s, u"Retail price:"_s}},
        {u"零售价:"_s, {u"零售价："_s, u"零售價："_s, u"Retail price:"_s}},
        {u"生产日期:"_s, {u"生产日期:"_s, u"生產日期:"_s, u"Production date:"_s}},
        {u"删除商品"_s, {u"删除商品"_s, u"刪除商品"_s, u"Delete item"_s}},
    };
    const auto it = table.constFind(label);
    // An unknown label comes back as it was passed in, so a missing entry shows up as untranslated
    // text and not as a blank.
    if (it == table.constEnd())
        return label;
    return L10n::text(it->hans, it->hant, it->en);
}

bool useCompactRow(int availableWidth, double textScale)
{
    // At normal text size a width of 559 is compact and 560 is not; from a text scale of 1.5 on,
    // every width is compact.
    return availableWidth < 560 || textScale >= 1.5;
}

QString moneyText(const QString& label, const Json& value)
{
    // In English, a stock cost of 12.5 reads "Stock cost:¥12.50"; there is no space after the
    // colon.
    return localizedPrefix(label) + u'¥' + stockFixed(value);
}

namespace {

QString unitOf(const JsonMap& line)
{
    return stockStr(line.value(u"UNITNAME"_s));
}

} // namespace

QString checkStockLine(const JsonMap& line)
{
    // With an OLDQTY of 12.7 and the unit 件 the figure part reads "12件". A null unit leaves just
    // the number.
    return localizedPrefix(u"库存数量:"_s) + Fmt::zi(line.value(u"OLDQTY"_s)) + unitOf(line);
}

QString checkCountedLine(const JsonMap& line)
{
    return localizedPrefix(u"盘点数量:"_s) + Fmt::zi(line.value(u"NEWQTY"_s)) + unitOf(line);
}

QString transferQtyLine(const JsonMap& line)
{
    return u'x' + Fmt::zi(line.value(u"SALEQTY"_s)) + unitOf(line);
}

std::optional<QString> produceDateLine(const JsonMap& line)
{
    // This test has to come first: produceDateMs turns null into 0, which would print the epoch's
    // date for goods that have none.
    if (line.value(u"PRODUCEDATE"_s).isNull())
        return std::nullopt;
    const qint64 ms = StockBillGoods::produceDateMs(GoodsModel(line));
    return localizedPrefix(u"生产日期:"_s) + stockDateStr(QDateTime::fromMSecsSinceEpoch(ms));
}

} // namespace StockBillText

namespace StockBillViews {

QWidget* goodsImage(const QString& id, int side)
{
    auto* box = new QWidget;
    box->setFixedSize(side, side);
    // Mouse events pass through the image to the widget beneath it, so a click on the picture
    // still reaches the row that holds it.
    box->setAttribute(Qt::WA_TransparentForMouseEvents);
    QWidget* drawing = AppImages::image(u"g商品"_s, {.width = double(side), .height = double(side)}, box);
    drawing->setGeometry(0, 0, side, side);
    // Created after the drawing, the picture lies above it as the later sibling. Both are placed
    // by hand at the same size, which works because the box has a fixed size and no layout.
    auto* picture = new ServerImageView(
        {.folder = u"goodsimage"_s, .name = id, .width = side, .height = side, .fit = ImageFit::cover}, box);
    picture->setGeometry(0, 0, side, side);
    return box;
}

QPushButton* tapRow(const QString& name)
{
    auto* b = new QPushButton;
    b->setObjectName(name);
    b->setProperty("tessaroBare", true);
    b->setFlat(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setMinimumHeight(56);
    return b;
}

QToolButton* iconButton(const QString& name, Glyph glyph, const QString& tip, bool enabled)
{
    auto* b = new QToolButton;
    b->setObjectName(name);
    b->setToolTip(tip);
    // The button has only an icon, so without this name a screen reader would have no text to
    // speak.
    b->setAccessibleName(tip);
    // The theme colour is read once, when the button is made.
    b->setIcon(UiGlyphs::icon(glyph, AppTheme::of(nullptr).scheme.primary, 20));
    b->setAutoRaise(true);
    b->setMinimumSize(36, 36);
    b->setEnabled(enabled);
    return b;
}

// The caller must set head.retail and head.purchase, whose defaults are null. They are styled
// here, and the layouts hand them to the card's body, which then owns them.
QWidget* goodsHead(QWidget* page, const GoodsHead& head)
{
    using PageLayout::Gap;
    const AppTheme& t = AppTheme::of(page);
    const QColor secondary = ColorOps::orElse(t.scheme.onSurfaceVariant, t.scheme.onSurface);
    const QColor money = semanticColorsOf(t).money;
    auto* card = new SectionCard({});
    card->setObjectName(head.cardName);

    auto* name = new QLabel(head.name);
    name->setObjectName(head.nameName);
    name->setWordWrap(true);
    UiText::apply(name, t, t.textTheme.titleMedium, t.scheme.onSurface);
    auto* specs = new QLabel(head.specs);
    specs->setObjectName(head.specsName);
    UiText::apply(specs, t, t.textTheme.bodyMedium, secondary);

    // priceStyle is a pointer to a member of TextTheme, so the caller picks which of the theme's
    // text styles both prices use.
    for (QLabel* l : {head.retail, head.purchase})
        UiText::apply(l, t, t.textTheme.*head.priceStyle, money);
    auto* prices = new QHBoxLayout;
    prices->setSpacing(PageLayout::spacingOf(head.priceGap, page));
    prices->addWidget(head.retail);
    prices->addWidget(head.purchase);
    prices->addStretch(1);

    auto* text = new QVBoxLayout;
    text->setSpacing(PageLayout::spacingOf(Gap::tight, page));
    text->addWidget(name);
    text->addWidget(specs);
    // This space comes in addition to the layout's own spacing.
    if (head.gapAbovePrices)
        text->addSpacing(PageLayout::spacingOf(Gap::tight, page));
    text->addLayout(prices);
    auto* body = new QWidget;
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(head.margins);
    row->setSpacing(PageLayout::spacingOf(head.rowGap, page));
    // Top alignment keeps the image level with the name when a long name wraps, and the stretch
    // gives the remaining width to the text.
    row->addWidget(goodsImage(head.goodsId, head.imageSide), 0, Qt::AlignTop);
    row->addLayout(text, 1);
    card->addChild(body);
    return card;
}

} // namespace StockBillViews

StockEndEditing::StockEndEditing(QWidget* field, std::function<void()> onEnd, QObject* parent)
    : QObject(parent), field_(field), onEnd_(std::move(onEnd))
{
    // With a null field the object stays inert: no filter is installed and commit returns at once.
    if (field_)
        field_->installEventFilter(this);
}

StockEndEditing::~StockEndEditing()
{
    dispose();
}

void StockEndEditing::dispose()
{
    if (field_)
        field_->removeEventFilter(this);
    // With the pointer cleared, commit and the filter find no field, so nothing more is reported
    // and a second dispose does no harm.
    field_.clear();
}

namespace {
// A number typed beyond its field's rule is not taken into the line: the field keeps saying why
// (its validator tells it again) and the line keeps the value it had.
bool takesItsText(QWidget* field)
{
    auto* line = qobject_cast<QLineEdit*>(field);
    // A field that is not a line edit, or has no validator, has no rule to break and is accepted
    // as it is.
    if (!line || !line->validator())
        return true;
    // validate takes the text by reference and may change it, so it works on a copy and the field
    // stays untouched.
    QString text = line->text();
    int pos = 0;
    return line->validator()->validate(text, pos) == QValidator::Acceptable;
}
} // namespace

void StockEndEditing::commit()
{
    if (!field_ || !field_->hasFocus())
        return;
    // The flag is cleared before the focus: clearFocus sends FocusOut straight to eventFilter,
    // which would otherwise run onEnd_ a second time.
    editing_ = false;
    field_->clearFocus();
    if (onEnd_ && takesItsText(field_))
        onEnd_();
}

bool StockEndEditing::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == field_) {
        if (event->type() == QEvent::FocusIn) {
            // Only a focus gain seen here starts an edit, so a FocusOut without one before it
            // reports nothing.
            editing_ = true;
        } else if (event->type() == QEvent::FocusOut && editing_) {
            // Cleared before onEnd_ runs, so a focus change caused by that action cannot report
            // the same edit again. It is cleared for refused text too.
            editing_ = false;
            if (onEnd_ && takesItsText(field_))
                onEnd_();
        }
    }
    // The event is passed on, so the field still handles its own focus changes.
    return QObject::eventFilter(watched, event);
}
