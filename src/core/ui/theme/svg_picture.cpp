/*
 * Draws SVG pictures through an abstract provider of drawings, so nothing here names a Qt SVG
 * type. The first picture given a source looks the provider up, and the answer serves the rest of
 * the process. Each picture owns the drawing made for it and forwards its calls there, or draws
 * nothing when it has none.
 */
#include "core/ui/theme/svg_picture.h"

#include "core/platform/data_module.h"

#include <QDebug>

// Defined where the drawings are linked into this library (the tests' and benches' build); the
// program's library leaves them out and loads them from their module.
extern "C" [[gnu::weak]] const SvgDrawings* tessaroSvgDrawings();

const SvgDrawings* SvgPicture::drawings()
{
    // A failed lookup is kept too: it warns once and is not tried again.
    static const SvgDrawings* const found = [] {
        QString error;
        const auto entry = DataModule::entry<const SvgDrawings* (*)()>(tessaroSvgDrawings, kSvgDrawingsModule,
                                                                       kSvgDrawingsEntry, &error);
        if (!entry) {
            qWarning().noquote() << "SVG drawings are left out:" << error;
            return static_cast<const SvgDrawings*>(nullptr);
        }
        return entry();
    }();
    return found;
}

SvgPicture::SvgPicture(const QString& path)
{
    load(path);
}

SvgPicture::SvgPicture(const QByteArray& contents)
{
    if (const SvgDrawings* all = drawings())
        drawing_ = all->fromData(contents);
}

SvgPicture::SvgPicture(SvgPicture&&) noexcept = default;
SvgPicture& SvgPicture::operator=(SvgPicture&&) noexcept = default;
SvgPicture::~SvgPicture() = default;

bool SvgPicture::load(const QString& path)
{
    const SvgDrawings* all = drawings();
    // The earlier drawing is dropped even when the new file fails. A failed file can still leave a
    // drawing object, so the result comes from isValid() and not from the pointer.
    drawing_ = all ? all->fromFile(path) : nullptr;
    return isValid();
}

void SvgPicture::render(QPainter* painter)
{
    if (drawing_)
        drawing_->render(painter);
}

void SvgPicture::render(QPainter* painter, const QRectF& bounds)
{
    if (drawing_)
        drawing_->render(painter, bounds);
}
