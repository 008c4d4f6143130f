// Saving a member QR code to the gallery: render, write, then a notice of the outcome.

#include "features/vip/vip_qr_album.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/platform/photo_picker.h"
#include "core/ui/a11y/announcer.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/dialogs/host_cover.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/ui_colors.h"
#include "features/vip/vip_qr_code.h"

#include <QBuffer>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPicture>
#include <QPointer>
#include <QTimer>

using namespace Qt::StringLiterals;
using PageLayout::Inset;

namespace {

// The outcome: a card in the inverse colours, centred, gone after a while.
class ResultNotice : public HostCover
{
public:
    // The notice looks after itself: the host is given to the base, the timer is a child, and when
    // it fires the cover deletes itself together with label and timer. The caller keeps no
    // pointer.
    ResultNotice(QWidget* host, const QString& text) : HostCover(host, u"vip-qr-result"_s)
    {
        auto* card = new QLabel(text, this);
        card->setObjectName(u"vip-qr-result-text"_s);
        card->setAlignment(Qt::AlignCenter);
        card->setWordWrap(true);
        card->setContentsMargins(PageLayout::marginsOf(Inset::card));
        card->setMaximumWidth(560);
        // The label stays see-through because paintEvent() draws the box behind it.
        card->setAutoFillBackground(false);
        const AppTheme& theme = AppTheme::of(host);
        UiText::apply(card, theme, UiText::withWeight(theme.textTheme.bodyMedium, 600),
                      UiColors::onInverseSurface(host));
        card_ = card;
        auto* layout = new QHBoxLayout(this);
        layout->addStretch(1);
        layout->addWidget(card, 0, Qt::AlignVCenter);
        layout->addStretch(1);
        auto* timer = new QTimer(this);
        timer->setObjectName(u"vip-qr-result-timer"_s);
        timer->setSingleShot(true);
        timer->setInterval(VipQrAlbum::kNoticeMs);
        connect(timer, &QTimer::timeout, this, &QObject::deleteLater);
        timer->start();
        // The card takes no focus here, so the outcome is also announced for screen readers.
        Announcer::announce(host, text);
    }

protected:
    // Draws around the label's current geometry, so the box follows the layout when the host
    // changes size or the text wraps.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(card_->geometry());
        // A soft shadow stands in for the raised card.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 40));
        // Moved down by 2 and grown by 1 on each side, the shadow shows 1 at the sides and 3
        // below. The box drawn next covers the rest.
        p.drawRoundedRect(box.translated(0, 2).adjusted(-1, -1, 1, 1), 12, 12);
        p.setBrush(UiColors::inverseSurface(this));
        p.drawRoundedRect(box, 12, 12);
    }

private:
    QLabel* card_ = nullptr;
};

// The two constants act as keys and are turned into the current language only here. Other text is
// shown as it comes.
QString shownText(const QString& text)
{
    if (text == VipQrAlbum::kSaved)
        return L10n::text(u"保存成功"_s, u"儲存成功"_s, u"Saved successfully"_s);
    if (text == VipQrAlbum::kFailed)
        return L10n::text(u"保存失败 "_s, u"儲存失敗 "_s, u"Save failed "_s);
    return text;
}

} // namespace

// Returns a reference to one shared function, so assigning to it changes the renderer for every
// later save. The default is set on the first call.
VipQrAlbum::PngRenderer& VipQrAlbum::pngRenderer()
{
    static PngRenderer renderer = [](const QString& text) { return renderPng(text); };
    return renderer;
}

// Replaceable in the same way as the renderer. The writer returns a task that save() awaits for a
// true or false result.
VipQrAlbum::AlbumWriter& VipQrAlbum::albumWriter()
{
    static AlbumWriter writer = [](QByteArray bytes, QString name) { return Gallery::saveImage(bytes, name); };
    return writer;
}

// Gives no value when the text cannot be encoded or the PNG cannot be written, which save()
// reports as a failed save.
std::optional<QByteArray> VipQrAlbum::renderPng(const QString& text)
{
    const std::optional<VipQrMatrix> matrix = VipQrMatrix::encode(text);
    // Recorded first, then played onto the image: the same drawing the screen would get.
    QPicture picture;
    {
        // The inner scope ends the painter, and with it the recording, before the picture is
        // played back.
        QPainter recorder(&picture);
        recorder.fillRect(QRectF(0, 0, kSide, kSide), Qt::white);
        if (matrix)
            matrix->paint(recorder, QRectF(0, 0, kSide, kSide));
    }
    if (!matrix)
        return std::nullopt;
    QImage image(kSide, kSide, QImage::Format_RGB32);
    // A new QImage has undefined pixels, so it is filled before drawing.
    image.fill(Qt::white);
    {
        // Scoped so that painting has ended before the image is saved.
        QPainter painter(&image);
        painter.drawPicture(0, 0, picture);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG") || bytes.isEmpty())
        return std::nullopt;
    return bytes;
}

// Takes the text by value because the coroutine can outlive the caller's string. Missing or empty
// text skips the renderer and ends in the failure notice; without a host nothing happens at all.
QCoro::Task<void> VipQrAlbum::save(std::optional<QString> text)
{
    QPointer<QWidget> host = AppNavigator::state();
    if (!host)
        co_return;
    // Guarded because the cover may be destroyed during the await. The pointer is then null and
    // the delete below does nothing.
    QPointer<QWidget> busy =
        new BusyCover(host, u"vip-qr-busy"_s, [](const QWidget* w) { return UiColors::onSurface(w); });
    bool saved = false;
    try {
        if (text && !text->isEmpty()) {
            const std::optional<QByteArray> bytes = pngRenderer()(*text);
            if (bytes)
                saved = co_await albumWriter()(*bytes, kPictureName);
        }
    } catch (...) {
        // Any failure to render or write is the same failed save to the user.
        saved = false;
    }
    // Removed on success and failure alike, as the catch above lets no exception past, and before
    // the result is shown.
    delete busy.data();
    showResult(saved ? kSaved : kFailed);
}

// Asks for the host again instead of using the one from save(), which may have gone while the
// picture was being written.
void VipQrAlbum::showResult(const QString& text)
{
    QWidget* host = AppNavigator::state();
    if (!host)
        return;
    new ResultNotice(host, shownText(text));
}
