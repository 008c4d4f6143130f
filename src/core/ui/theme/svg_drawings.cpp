// The module of the SVG drawings: the one user of Qt SVG, loaded when the first picture is made.

#include "core/ui/theme/svg_picture.h"

#include <QSvgRenderer>

namespace {

class QtSvgDrawing final : public SvgDrawing
{
public:
    // The source's type picks the QSvgRenderer constructor: a QString is opened as a file name, a
    // QByteArray is parsed as the document itself.
    template <typename Source> explicit QtSvgDrawing(const Source& source) : renderer_(source) {}

    bool isValid() const override { return renderer_.isValid(); }
    QSize defaultSize() const override { return renderer_.defaultSize(); }
    QRectF viewBoxF() const override { return renderer_.viewBoxF(); }
    void render(QPainter* painter) override { renderer_.render(painter); }
    void render(QPainter* painter, const QRectF& bounds) override { renderer_.render(painter, bounds); }

private:
    QSvgRenderer renderer_;
};

class QtSvgDrawings final : public SvgDrawings
{
public:
    // A file that cannot be read or parsed still gives a non-null drawing, whose isValid() is then
    // false.
    std::unique_ptr<SvgDrawing> fromFile(const QString& path) const override
    {
        return std::make_unique<QtSvgDrawing>(path);
    }
    std::unique_ptr<SvgDrawing> fromData(const QByteArray& contents) const override
    {
        return std::make_unique<QtSvgDrawing>(contents);
    }
};

} // namespace

// C linkage keeps the symbol unmangled, so it matches the text of kSvgDrawingsEntry. The object
// stays owned here; callers must not delete it.
extern "C" Q_DECL_EXPORT const SvgDrawings* tessaroSvgDrawings()
{
    static const QtSvgDrawings drawings;
    return &drawings;
}
