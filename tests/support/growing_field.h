#pragma once

#include <QLabel>
#include <QRect>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>

// A field as the pages build them: an input box with a message under it that shows later, and
// optionally a minimum above what its layout hints, as a classic compact field has.
struct GrowingField : QWidget
{
    explicit GrowingField(int minimumHeight)
    {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(4);
        auto* box = new QWidget(this);
        box->setFixedHeight(40);
        column->addWidget(box);
        message = new QLabel(QStringLiteral("请输入验证码"), this);
        message->setFixedHeight(30);
        message->hide();
        column->addWidget(message);
        if (minimumHeight > 0)
            setMinimumHeight(minimumHeight);
    }
    int least() const { return std::max(minimumHeight(), minimumSizeHint().height()); }
    QLabel* message = nullptr;
};

// Whether w lies wholly inside ancestor's rectangle.
inline bool inside(const QWidget* w, const QWidget* ancestor)
{
    return ancestor->rect().contains(QRect(w->mapTo(ancestor, QPoint(0, 0)), w->size()));
}
