/*
 * Sets up an icon-only tool button that runs the given callback when clicked. The constructor
 * fixes style, tooltip and sizes, then calls applyTheme for the icon.
 */
#include "features/reports/widgets/report_top_button.h"

#include "core/l10n/l10n.h"
#include "core/ui/theme/app_images.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/ui_glyphs.h"
#include "core/ui/theme/ui_style_probe.h"

#include <QPixmap>

using namespace Qt::StringLiterals;

ReportTopButton::ReportTopButton(std::function<void()> onPressed, const QString& text, QWidget* parent)
    : ThemeFollower(parent)
{
    setObjectName(u"reportTopButton"_s);
    // Must be set before applyTheme runs, since that chooses the icon by it.
    classic_ = UiStyleProbe::isClassic(this);
    // The button shows no words, so the tip doubles as its accessible name.
    const QString tip = text.isEmpty() ? L10n::text(u"添加"_s, u"新增"_s, u"Add"_s) : text;
    setToolTip(tip);
    setAccessibleName(tip);
    setMinimumSize(48, 48);
    setIconSize(QSize(24, 24));
    setAutoRaise(true);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QToolButton::clicked, this, [onPressed] {
        // An empty callback is allowed; the click then does nothing.
        if (onPressed)
            onPressed();
    });
    applyTheme();
}

void ReportTopButton::applyTheme()
{
    if (classic_) {
        // Without the classic picture among the assets the plus glyph stands in, so the add stays seen.
        const QPixmap picture(AppImages::resource(AppImages::path(u"g新增"_s)));
        if (!picture.isNull()) {
            setIcon(QIcon(picture));
            return;
        }
    }
    const AppTheme& t = AppTheme::of(this);
    // A theme that leaves the top bar's foreground unset gets the surface text colour.
    setIcon(UiGlyphs::icon(
        Glyph::add, t.components.topBarForeground.isValid() ? t.components.topBarForeground : t.scheme.onSurface, 24));
}
