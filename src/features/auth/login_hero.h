#pragma once

#include "core/ui/text/measured_label.h"
#include "core/ui/theme/kept_layer.h"
#include "core/ui/theme/theme_extensions.h"
#include "core/ui/theme/theme_values.h"

#include <QColor>
#include <QLabel>
#include <QWidget>
#include <functional>
#include <qcoro/qcorotask.h>

class QToolButton;
class LoginIntroReveal;
class PaintedItem;

// The login screens' other text settings: the bold-text setting and the top system inset. The
// desktop has no such settings, so the defaults stand unless set. The text scale is `UiText::scale`.
struct LoginTextEnvironment
{
    bool boldText = false;
    double topInset = 0;

    static const LoginTextEnvironment& current();
    static void setCurrent(const LoginTextEnvironment& environment);
};

// The brand panel of the modern login layout: badge, name, tagline and motto over the ambient
// background, with the language and theme buttons.
class LoginHero : public QWidget
{
    Q_OBJECT
public:
    LoginHero(double height, double width, bool compact, bool adaptHeight, QWidget* parent = nullptr);

    // The hero's height for a base height and an available width.
    static double heightFor(const QWidget* context, bool adaptHeight, bool compact, double height, double width);
    // The laid-out height of one text at a maximum width, as the hero draws it.
    static double textHeight(const QWidget* context, const QString& text, const TextStyle& style, double maxWidth);

    static QString displayName();
    static QString tagline();
    static QString motto();

    void setGeometryInputs(double height, double width, bool compact, bool adaptHeight);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    // The height rule, not the content layout, decides the height.
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    // Whether its paint covers every pixel of it with opaque colour, so that what lies beneath
    // need not be drawn first.
    bool paintsOpaque() const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void build();
    void buildButtons();
    void retranslate();
    void applyTheme();
    void layoutButtons();

    // What the backdrop is drawn from; kept as a picture while it is opaque.
    struct Backdrop
    {
        AmbientBackground ambient;
        double progress = 1;
        bool operator==(const Backdrop&) const = default;
    };
    KeptLayer<Backdrop> backdrop_;
    double height_;
    double width_;
    bool compact_;
    bool adaptHeight_;
    QToolButton* language_ = nullptr;
    QToolButton* theme_ = nullptr;
    QWidget* content_ = nullptr;
    QWidget* buttons_ = nullptr;
    PaintedItem* tagline_ = nullptr; // painted by texts_
    QWidget* texts_ = nullptr;
    QWidget* motto_ = nullptr;
};

// The product badge: the badge image recoloured with one colour, 72 × 72.
class LoginBadge : public QWidget
{
    Q_OBJECT
public:
    explicit LoginBadge(std::optional<QColor> color = std::nullopt, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {72, 72}; }
    // The image keeps its luminance and takes the colour's hue and saturation.
    static QImage colorize(const QImage& image, const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<QColor> color_;
};

// The display name as a heading.
class LoginBrandTitle : public MeasuredLabel
{
    Q_OBJECT
public:
    explicit LoginBrandTitle(QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;
};

// The brand mark of the classic login: the app image, recoloured on a dark theme.
class ClassicLoginBrand : public QWidget
{
    Q_OBJECT
public:
    explicit ClassicLoginBrand(QString imageName = QStringLiteral("gLogo3"), QWidget* parent = nullptr);
    QSize sizeHint() const override { return {80, 80}; }
    // Red, green and blue each become -0.75 R + 1.65 B + 12; alpha stays.
    static QImage darkRecolor(const QImage& image);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void applyTheme();
    QString imageName_;
};
