#pragma once

#include "core/ui/theme/themed_graphic.h"

#include <QImage>
#include <QMap>
#include <QWidget>
#include <optional>

class QPainter;

struct ImageOptions
{
    std::optional<double> width, height;
    std::optional<QColor> color;
    std::optional<ThemedGraphicBackground> background;
};

// Turns an image name used by the screens into something to draw, choosing the variant for
// the style and brightness in force each time it paints.
class AppImages
{
public:
    enum class Family {
        none,
        avatar,
        goods,
        navigation,
        interface,
        paymentGlyph,
        paymentLogo,
        scan,
        photo,
        emptyState
    };

    static QString resourceName(const QString& name); // a trailing ".png" cut off
    static QString path(const QString& name); // "assets/images/<name>.png" (".jpeg" for photos)
    static QString modernPath(const QString& name);
    static std::optional<QString> classicDarkPath(const QString& name);
    static const QMap<QString, QString>& classicDarkAssets();
    static Family family(const QString& name);
    static bool isErrorColoured(const QString& name);
    // Resource path of an asset path ("assets/…" → ":/assets/…").
    static QString resource(const QString& assetPath);

    static QWidget* image(const QString& name, const ImageOptions& options = {}, QWidget* parent = nullptr);
    // What image() shows, drawn into a box of a painter (the context gives the theme).
    static void paint(QPainter& painter, const QString& name, const QSize& box, const QWidget* context,
                      const ImageOptions& options = {});

    // Payment frame geometry: a box of w×h with an inner padding of min(w, h) × 0.12 clamped to 2..6.
    struct Frame
    {
        double width, height, padding;
    };
    static Frame paymentFrame(std::optional<double> width, std::optional<double> height);

    // Which variant a build would show, for a theme.
    enum class Variant { legacy, legacyTinted, classicDark, paymentLogo, paymentGlyph, modern, fallback };
    static Variant variantFor(const QString& name, const AppTheme& theme, const ImageOptions& options);
};
