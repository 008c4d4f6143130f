#pragma once

// The one choice and filter chip: a rounded, checkable label painted from the theme. The
// emphasised look fills a selected chip with the primary colour (the dashboard's range chips);
// the plain look uses the secondary container (the member and supplier filters).

#include <QAbstractButton>

struct AppTheme;

class FilterChip : public QAbstractButton
{
    Q_OBJECT
public:
    explicit FilterChip(const QString& text, QWidget* parent = nullptr);
    // A leading glyph (the Filter chip's).
    void setLeadingIcon(const QIcon& icon);
    void setEmphasized(bool emphasized);
    bool isEmphasized() const { return emphasized_; }
    QSize sizeHint() const override;

    // The fill and the ink of a chip in a look and state.
    struct Colors
    {
        QColor fill, ink;
    };
    static Colors colorsFor(const AppTheme& theme, bool checked, bool emphasized);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool emphasized_ = false;
};
