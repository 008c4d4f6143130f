#pragma once

// What the signature application wizard's files share: the line outside the cards, a card row and
// the page's two button looks.

#include "core/ui/controls/painted_button.h"

#include <QString>
#include <QWidget>

namespace SmsSignApplyParts {

// A line outside the cards takes their side margin once it is in a window, as the cards do, so
// it stands under their edges.
class LooseLine : public QWidget
{
public:
    explicit LooseLine(QWidget* part, Qt::Alignment alignment = {});

protected:
    void showEvent(QShowEvent* event) override;

private:
    void applyMargin();
};

QWidget* inRow(QWidget* child, QWidget* context);
PaintedButton* button(const QString& text, const QString& name, bool filled);
PaintedButton* textButton(const QString& text, const QString& name);

} // namespace SmsSignApplyParts
