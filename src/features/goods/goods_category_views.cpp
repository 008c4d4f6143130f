/*
 * Builds the widgets the category and unit pages put together: a tappable category row, a labelled
 * text field, a rounded picture button and a two-button bar. Each constructor lays out its
 * children once. Later changes go through small setters that adjust the kept layout or swap the
 * picture, while theme colours are applied by applyTheme and read again on painting. Taps and
 * button presses go out through the callbacks given at construction. Photo picking and code
 * scanning are reached through two global function variables, so a replacement takes effect from
 * the next call.
 */
#include "features/goods/goods_category_views.h"

#include "core/l10n/l10n.h"
#include "core/platform/photo_picker.h"
#include "core/platform/scanner.h"
#include "core/platform/server_image_view.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/app_tokens.h"
#include "features/goods/goods_requests.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

using namespace Qt::StringLiterals;
using PageLayout::Gap;
using PageLayout::Inset;

// An empty std::function throws when called, so whoever replaces this or the scanner below must
// always leave a callable in it.
std::function<QCoro::Task<std::optional<QByteArray>>(QWidget*, bool)> goodsPhotoPicker =
    [](QWidget* context, bool crop) { return PhotoPicker::pick(context, crop); };
std::function<QCoro::Task<std::optional<QString>>(QWidget*)> goodsCodeScanner = &Scanner::scanBarCode;

// ---- GoodsBTypeRow ---------------------------------------------------------------------------

GoodsBTypeRow::GoodsBTypeRow(const GoodsTypeModel& type, std::function<void()> onTap, QWidget* parent)
    : ThemeFollower(std::move(onTap), {.keys = true}, parent)
{
    setObjectName(u"GoodsBTypeRow"_s);
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    // Kept because setLeadingInset and addTrailing change this layout's margins after
    // construction.
    row_ = row;
    // The divider takes the last pixel under the row.
    row->setContentsMargins(kInset, PageLayout::spacingOf(Gap::item, this), kInset, 9);
    row->setSpacing(kInset);
    image_ = new ServerImageView({.folder = GoodsCatalogRequests::kTypeImageFolder,
                                  .name = type.ID(),
                                  .placeholder = u"g分类"_s,
                                  .width = 50,
                                  .height = 50,
                                  .fit = ImageFit::fill});
    // The minimum keeps a long name from squeezing the picture below its 50 pixels.
    image_->setMinimumWidth(50);
    row->addWidget(image_, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(PageLayout::spacingOf(Gap::hair, this));
    // The name (and its remark) stand centred beside the picture, not at the top of the row.
    texts->addStretch(1);
    title_ = new QLabel(type.NAME());
    title_->setObjectName(u"GoodsBTypeRow.title"_s);
    texts->addWidget(title_);
    // An empty text still counts: only a missing or null key drops the line.
    if (!type.raw(u"REMARK"_s).isNull()) {
        subtitle_ = new QLabel(type.REMARK());
        subtitle_->setObjectName(u"GoodsBTypeRow.subtitle"_s);
        // Reserves one line of the label's current font, so an empty remark takes the same room as
        // a short one.
        subtitle_->setMinimumHeight(subtitle_->fontMetrics().height());
        texts->addWidget(subtitle_);
    }
    texts->addStretch(1);
    row->addLayout(texts, 1);
    setAccessibleName(type.NAME());
    // A row without a tap callback stays out of the Tab order, as it has nothing to activate.
    if (hasTap())
        setFocusPolicy(Qt::TabFocus);
    // Must follow the creation of both labels: it styles title_ at once and takes a null subtitle_
    // to mean there is no remark line.
    applyTheme();
}

// Moves only the content. The divider is painted from kInset, so an inset of 40 shifts the picture
// to 40 while the line still starts at 10.
void GoodsBTypeRow::setLeadingInset(int inset)
{
    QMargins m = row_->contentsMargins();
    m.setLeft(inset);
    row_->setContentsMargins(m);
}

// Widens the right margin from 10 to 16 and appends the widget. The texts hold the row's only
// stretch, so the mark ends up against the right edge.
void GoodsBTypeRow::addTrailing(QWidget* widget)
{
    QMargins m = row_->contentsMargins();
    m.setRight(16);
    row_->setContentsMargins(m);
    row_->addWidget(widget, 0, Qt::AlignVCenter);
}

void GoodsBTypeRow::applyTheme()
{
    const AppTheme& t = AppTheme::of(this);
    UiText::apply(title_, t, t.textTheme.titleMedium, t.scheme.onSurface);
    if (subtitle_)
        UiText::apply(subtitle_, t, t.textTheme.bodyMedium, t.scheme.onSurfaceVariant);
    // The divider and focus colours are looked up in paintEvent, so a theme change needs a repaint
    // as well as restyled labels.
    update();
}

// The focus fill comes first so that the divider stays visible over it. In a row 300 wide and 64
// high the divider is 280 pixels long, from x 10, at y 63.
void GoodsBTypeRow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (hasFocus())
        p.fillRect(rect(), AppTokens::focusOverlay(AppTheme::of(this).scheme));
    p.fillRect(QRect(kInset, height() - 1, width() - 2 * kInset, 1), AppTheme::of(this).scheme.outlineVariant);
}

// ---- GoodsBFieldRow --------------------------------------------------------------------------

namespace {

AppTextField* makeField(const QString& text, const QString& hint, KeyboardType keyboard, InputFormat format)
{
    auto* field = new AppTextField({.hint = hint,
                                    .keyboardType = keyboard,
                                    .inputFormat = format,
                                    .textAlign = Qt::AlignLeft,
                                    .style = FormTextStyles::body(),
                                    .maxLines = 1});
    field->setText(text);
    return field;
}

} // namespace

GoodsBFieldRow::GoodsBFieldRow(const QString& label, const QString& text, const QString& hint, KeyboardType keyboard,
                               InputFormat format, QWidget* parent)
    : GoodsBFieldRow(label, makeField(text, hint, keyboard, format), parent)
{}

// The public constructor delegates here so that one field pointer reaches both the base class and
// field_. The base is initialised before field_, so the field could not be made in the member and
// then handed up.
GoodsBFieldRow::GoodsBFieldRow(const QString& label, AppTextField* field, QWidget* parent)
    : FormLabelRow(label, field, {.required = false, .labelWidth = 100, .minHeight = 56}, parent), field_(field)
{}

// ---- GoodsBImageBar --------------------------------------------------------------------------

namespace {

// Draws its one child clipped to rounded corners; the child paints itself, the mask does the rest.
class RoundedImageButton : public QAbstractButton
{
public:
    explicit RoundedImageButton(QWidget* parent = nullptr) : QAbstractButton(parent)
    {
        setFixedSize(72, 72);
        setCursor(Qt::PointingHandCursor);
        QPainterPath path;
        path.addRoundedRect(QRectF(0, 0, 72, 72), 12, 12);
        // The mask also limits where the mouse hits, so the cut corners take no clicks. Its path
        // repeats the fixed 72 by 72 size, and the two must change together.
        setMask(QRegion(path.toFillPolygon().toPolygon()));
    }
    void setImage(QWidget* image)
    {
        image->setParent(this);
        // Lets presses fall through the picture to the button beneath; otherwise the picture would
        // receive them first.
        image->setAttribute(Qt::WA_TransparentForMouseEvents);
        image->setGeometry(rect());
        // setParent hides a widget, so a picture swapped in while the page is open would stay
        // invisible without this.
        image->show();
    }

protected:
    // QAbstractButton leaves paintEvent pure virtual, so an empty body is needed for a button that
    // draws nothing itself.
    void paintEvent(QPaintEvent*) override {}
};

} // namespace

GoodsBImageBar::GoodsBImageBar(QWidget* image, std::function<void()> onTap, QWidget* parent) : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(PageLayout::marginsOf(Inset::card, this));
    auto* button = new RoundedImageButton;
    button->setObjectName(u"GoodsBImageBar.button"_s);
    const QString tip = L10n::text(u"更换分类图片"_s, u"更換分類圖片"_s, u"Change category image"_s);
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button_ = button;
    // Needs button_ to be set already, because setImage hands the picture to it.
    setImage(image);
    if (onTap)
        connect(button, &QAbstractButton::clicked, this, [onTap] { onTap(); });
    row->addWidget(button, 0, Qt::AlignLeft);
    row->addStretch(1);
}

// Schedules the old picture for deletion and shows the new one. The argument must be a different
// widget from the current one, or the picture just shown would be deleted. image_ is a QPointer,
// so a picture already destroyed elsewhere is simply skipped.
void GoodsBImageBar::setImage(QWidget* image)
{
    if (image_)
        image_->deleteLater();
    image_ = image;
    // The cast holds because the constructor stores nothing but a RoundedImageButton in button_.
    static_cast<RoundedImageButton*>(button_)->setImage(image);
}

// ---- GoodsBDeleteSaveBar ---------------------------------------------------------------------

GoodsBDeleteSaveBar::GoodsBDeleteSaveBar(std::function<QCoro::Task<void>()> onDelete,
                                         std::function<QCoro::Task<void>()> onSave, QWidget* parent)
    : BottomButtonBar({BarButton{{}, std::move(onDelete), QColor::fromRgba(kLegacyBlue)},
                       BarButton{{}, std::move(onSave), QColor::fromRgba(kLegacyOrange)}},
                      true, true, parent)
{
    setObjectName(u"GoodsBDeleteSaveBar"_s);
    // deleteButton and saveButton look the buttons up by position, 0 and 1, so they depend on the
    // order of the list passed to the base.
    deleteButton()->setObjectName(u"GoodsBDeleteSaveBar.delete"_s);
    saveButton()->setObjectName(u"GoodsBDeleteSaveBar.save"_s);
}
