#pragma once

// The chips of the member filters: a rounded, checkable label painted from the theme.

#include <QAbstractButton>

class VipFilterChip : public QAbstractButton
{
    Q_OBJECT
public:
    explicit VipFilterChip(const QString& text, QWidget* parent = nullptr);
    // A leading glyph (the Filter chip's).
    void setLeadingIcon(const QIcon& icon);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};
