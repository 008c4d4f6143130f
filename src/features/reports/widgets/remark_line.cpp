/*
 * Builds one line of prefixed remark text, or a widget of zero height when the remark is null. The
 * constructor settles which of the two it is, and label_ records it: it stays null without a
 * remark, and the other methods test it before use.
 */
#include "features/reports/widgets/remark_line.h"

#include "core/l10n/l10n.h"
#include "core/model/j.h"
#include "core/ui/text/elided_label.h"
#include "core/ui/text/shown_text.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/color_ops.h"

#include <QVBoxLayout>

using namespace Qt::StringLiterals;

RemarkLine::RemarkLine(const Json& remark, int top, QWidget* parent) : ThemeFollower(parent)
{
    setObjectName(u"remarkLine"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // Only a null remark collapses the line; an empty but non-null one still gets its label and
    // prefix.
    if (remark.isNull()) {
        setFixedHeight(0);
        return;
    }
    column->setContentsMargins(0, top, 0, 0);
    label_ = new ElidedLabel(textOf(remark), 0);
    label_->setObjectName(u"remarkText"_s);
    column->addWidget(label_);
    // Needs label_ set, since applyTheme returns early without it.
    applyTheme();
}

QString RemarkLine::textOf(const Json& remark)
{
    if (remark.isNull())
        return {};
    // Shown text only: the whole remark stays in the row, and joining it would copy megabytes.
    return L10n::text(u"备注说明:"_s, u"備註說明:"_s, u"Remarks:"_s) + ShownText::cut(J::str(remark));
}

QString RemarkLine::text() const
{
    return label_ ? label_->text() : QString();
}

void RemarkLine::applyTheme()
{
    if (!label_)
        return;
    const AppTheme& t = AppTheme::of(this);
    TextStyle style = t.textTheme.bodyMedium;
    style.size = 14;
    UiText::apply(label_, t, style, ColorOps::orElse(t.scheme.onSurfaceVariant, t.scheme.onSurface));
}
