#pragma once

#include <QByteArray>
#include <QRectF>
#include <QSize>
#include <QString>
#include <memory>

class QPainter;

// One drawing of the Qt SVG module (`svg_drawings`, loaded when the first drawing is made): the
// calls of QSvgRenderer this application makes.
class SvgDrawing
{
public:
    virtual ~SvgDrawing() = default;
    virtual bool isValid() const = 0;
    virtual QSize defaultSize() const = 0;
    virtual QRectF viewBoxF() const = 0;
    virtual void render(QPainter* painter) = 0;
    virtual void render(QPainter* painter, const QRectF& bounds) = 0;
};

// What the module hands out: drawings read from a file (a resource path too) or from the bytes of
// a document.
class SvgDrawings
{
public:
    virtual ~SvgDrawings() = default;
    virtual std::unique_ptr<SvgDrawing> fromFile(const QString& path) const = 0;
    virtual std::unique_ptr<SvgDrawing> fromData(const QByteArray& contents) const = 0;
};

// The module's one entry, `const SvgDrawings* ()`, exported by the module and by a library the
// drawings are linked into.
inline constexpr char kSvgDrawingsEntry[] = "tessaroSvgDrawings";
inline constexpr char kSvgDrawingsModule[] = "svg_drawings";

// An SVG picture as QSvgRenderer draws it, without loading Qt SVG into a start that draws none:
// its module is loaded by the first picture made. Where the module cannot be loaded every picture
// is invalid and draws nothing, as a document that does not parse.
class SvgPicture
{
public:
    SvgPicture() = default;
    // A file's or resource's drawing.
    explicit SvgPicture(const QString& path);
    // The drawing of a document's bytes.
    explicit SvgPicture(const QByteArray& contents);
    SvgPicture(SvgPicture&&) noexcept;
    SvgPicture& operator=(SvgPicture&&) noexcept;
    ~SvgPicture();

    // Reads another file; false when it holds no drawing.
    bool load(const QString& path);
    bool isValid() const { return drawing_ && drawing_->isValid(); }
    QSize defaultSize() const { return drawing_ ? drawing_->defaultSize() : QSize(); }
    QRectF viewBoxF() const { return drawing_ ? drawing_->viewBoxF() : QRectF(); }
    // Over the painter's whole device, or into `bounds`.
    void render(QPainter* painter);
    void render(QPainter* painter, const QRectF& bounds);

    // The module's drawings, or none when it cannot be loaded.
    static const SvgDrawings* drawings();

private:
    std::unique_ptr<SvgDrawing> drawing_;
};
