/*
 * Builds the preferences page as one frame that is thrown away and built again when its set of
 * rows may differ. setupContent() runs from the constructor, from event() after a theme change
 * that alters the rows, and from resetLaunchConfirm() once the marks are cleared. The two built
 * flags record what the present frame was made for, so event() has something to compare the
 * current theme with. hasSkipped_ is read from the launch guard at construction and after a reset,
 * and decides whether the section with the reset row exists.
 */
#include "features/settings/app_settings_page.h"

#include "core/l10n/l10n.h"
#include "core/platform/external_launch_guard.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/form/form_rows.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/preference_fields.h"
#include "core/ui/theme/theme_manager.h"
#include "core/ui/theme/ui_glyphs.h"
#include "core/utils/detached_task.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int kRestoreIcon = 22;

// The row's name is derived from the field's, so the field must carry its object name before it
// gets here: a field named "x" gives "settings-row-x".
QWidget* fieldRow(QWidget* field, bool divider)
{
    auto* row = new FormRow(field, {.divider = divider});
    row->setObjectName(u"settings-row-"_s + field->objectName());
    return row;
}

} // namespace

AppSettingsPage::AppSettingsPage(QWidget* parent) : AppPage(parent)
{
    setObjectName(u"AppSettingsPage"_s);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(QMargins());
    box->setSpacing(0);
    // Read before setupContent(), which decides from it whether to add the launch section.
    hasSkipped_ = anySkipped();
    setupContent();
}

bool AppSettingsPage::anySkipped()
{
    // One mark is enough to offer the reset, so the search ends at the first kind found skipped.
    for (const ExternalLaunchKind kind :
         {ExternalLaunchKind::phone, ExternalLaunchKind::wechat, ExternalLaunchKind::link})
        if (ExternalLaunchGuard::isSkipped(kind))
            return true;
    return false;
}

// Rebuilds only if one of the two built flags no longer matches the theme; for other theme changes
// the frame stays. The check of frame_ keeps out theme events that come before the first frame
// exists. The event goes on to the base class either way.
bool AppSettingsPage::event(QEvent* event)
{
    // The theme-colour row comes and goes with the style and brightness in force.
    if (isThemeChange(event) && frame_) {
        const AppTheme& t = AppTheme::of(this);
        if (isClassicUi(t) != builtClassic_ || PreferenceFields::paletteVisible(t) != builtPaletteRow_)
            QMetaObject::invokeMethod(
                this,
                [self = QPointer<AppSettingsPage>(this)] {
                    // Runs in a later turn of the event loop, so the frame is not replaced while
                    // the theme event is still being handled.
                    if (self)
                        self->setupContent();
                },
                Qt::QueuedConnection);
    }
    return AppPage::event(event);
}

void AppSettingsPage::setupContent()
{
    // The old frame may hold the very row whose tap led here, so it is deleted later and not at
    // once. Hiding it first takes it out of the layout's space until then.
    if (frame_) {
        frame_->hide();
        frame_->deleteLater();
    }
    const AppTheme& t = AppTheme::of(this);
    // Both flags are taken from the same theme the rows below are built with; event() relies on
    // that match.
    builtClassic_ = isClassicUi(t);
    builtPaletteRow_ = PreferenceFields::paletteVisible(t);

    // The last row has no divider. With the colour row, the theme mode row is third of four and
    // gets one; without it, the mode row is last and gets none.
    QList<QWidget*> rows{fieldRow(PreferenceFields::language(), true), fieldRow(PreferenceFields::uiStyle(), true),
                         fieldRow(PreferenceFields::themeMode(), builtPaletteRow_)};
    if (builtPaletteRow_)
        rows.append(fieldRow(PreferenceFields::themePalette(), false));
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(QMargins());
    column->setSpacing(0);
    auto* prefs = new FormSection(rows);
    prefs->setObjectName(u"settings-preferences"_s);
    column->addWidget(prefs);

    if (hasSkipped_) {
        auto* inner = new QWidget;
        auto* line = new QHBoxLayout(inner);
        line->setContentsMargins(QMargins());
        line->setSpacing(PageLayout::spacingOf(PageLayout::Gap::item, inner));
        auto* texts = new QWidget;
        auto* stack = new QVBoxLayout(texts);
        stack->setContentsMargins(QMargins());
        stack->setSpacing(PageLayout::spacingOf(PageLayout::Gap::hair, texts));
        const QString title =
            L10n::text(u"恢复外部跳转确认"_s, u"恢復外部跳轉確認"_s, u"Restore launch confirmations"_s);
        auto* heading = new QLabel(title);
        UiText::apply(heading, t, t.textTheme.bodyLarge, t.scheme.onSurface);
        auto* hint = new QLabel(L10n::text(u"拨号、打开微信或浏览器前重新询问"_s, u"撥號、開啟微信或瀏覽器前重新詢問"_s,
                                           u"Ask again before calling, or opening WeChat or the browser"_s));
        hint->setWordWrap(true);
        UiText::apply(hint, t, t.textTheme.bodySmall, t.scheme.onSurfaceVariant);
        stack->addWidget(heading);
        stack->addWidget(hint);
        line->addWidget(texts, 1);
        auto* icon = new QLabel;
        icon->setPixmap(UiGlyphs::pixmap(Glyph::refresh, t.scheme.primary, kRestoreIcon, devicePixelRatioF()));
        line->addWidget(icon);
        QPointer<AppSettingsPage> self = this;
        // The row holds only a weak pointer, and the task checks it again when it starts, as the
        // page may have closed in between.
        auto* reset = new FormRow(inner, {.onTap = [self] {
                                      launchDetached([self]() -> QCoro::Task<void> {
                                          if (self)
                                              co_await self->resetLaunchConfirm();
                                      });
                                  }});
        reset->setObjectName(u"settings-ext-launch-reset"_s);
        reset->setAccessibleName(title);
        auto* section = new FormSection({reset});
        section->setObjectName(u"settings-launch-section"_s);
        column->addWidget(section);
    }
    // Takes up the spare height so the sections stay at the top.
    column->addStretch(1);

    NavScaffoldOptions o;
    o.title = L10n::text(u"设置"_s, u"設定"_s, u"Settings"_s);
    auto* body = PageBody::scrolling(content, AppTheme::of(this).components.bodyWidth);
    body->setObjectName(u"settings-page-scroll"_s);
    o.body = body;
    frame_ = new NavScaffold(o);
    // The cast relies on the constructor having given the page a QVBoxLayout.
    static_cast<QVBoxLayout*>(layout())->addWidget(frame_);
}

// busy_ is set before the first wait and released on success and on failure, so one reset runs at
// a time and a failed one can be tried again.
QCoro::Task<void> AppSettingsPage::resetLaunchConfirm()
{
    if (busy_)
        co_return;
    busy_ = true;
    QPointer<AppSettingsPage> self = this;
    try {
        co_await ExternalLaunchGuard::clearAll();
    } catch (...) {
        // The error goes on to whoever awaits this task; the reset row stays, since hasSkipped_ is
        // untouched.
        if (self)
            self->busy_ = false;
        throw;
    }
    // The page may have been closed during the wait, so no member may be touched before this
    // check.
    if (!self)
        co_return;
    busy_ = false;
    // The marks are read again and not assumed cleared; the rebuild then drops the section only if
    // none is left.
    hasSkipped_ = anySkipped();
    setupContent();
    Hud::toast(L10n::text(u"已恢复，下次跳转前会再次确认"_s, u"已恢復，下次跳轉前會再次確認"_s,
                          u"Restored. You will be asked again before the next launch"_s));
}
