#pragma once

#include <QLayout>
#include <QList>

// Lays items in rows that wrap when the width runs out, like words on a line.
class FlowLayout : public QLayout
{
public:
    explicit FlowLayout(QWidget* parent = nullptr, int spacing = 8, int runSpacing = 8);
    ~FlowLayout() override;

    // Start, centre or end of each row (Qt::AlignLeft / AlignHCenter / AlignRight).
    void setRowAlignment(Qt::Alignment alignment)
    {
        rowAlignment_ = alignment;
        invalidate();
    }

    void addItem(QLayoutItem* item) override;
    int count() const override { return int(items_.size()); }
    QLayoutItem* itemAt(int index) const override { return items_.value(index); }
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

private:
    int arrange(const QRect& rect, bool apply) const;
    QList<QLayoutItem*> items_;
    int spacing_, runSpacing_;
    Qt::Alignment rowAlignment_ = Qt::AlignLeft;
};
