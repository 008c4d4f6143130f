// The shared appearance and language fields, and the popup that shows a set of them.
#include "core/ui/theme/preference_fields.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/l10n/locale_controller.h"
#include "core/ui/a11y/a11y.h"
#include "core/ui/adaptive/adaptive_dialog.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/form/page_combo.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/theme_controllers.h"
#include "core/ui/theme/theme_follower.h"
#include "core/ui/theme/theme_manager.h"
#include "core/ui/theme/ui_glyphs.h"
#include "core/utils/detached_task.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// One entry of a field's combo box. The value is compared with FieldSpec::current as a QVariant
// and handed back to FieldSpec::choose, so the three must share one encoding: plain integers or
// palette ids here.
struct Choice
{
    QString label;
    QVariant value;
};

// What one field shows and does; read again on every refresh, so a change of language, style or
// controller value while the field is shown reaches it.
struct FieldSpec
{
    QString key;
    std::function<QString()> label;
    std::function<QList<Choice>(const QWidget* field)> choices;
    // Must equal the value of one choice, or the combo box shows nothing selected.
    std::function<QVariant(const QWidget* field)> current;
    // Runs on a pick by the user, not on a refresh. The value refers into the field's own list,
    // which a refresh replaces, so copy what is needed out of it before starting a save.
    std::function<void(QWidget* field, const QVariant& value)> choose;
    // May be left empty: the field then leaves its own visibility alone.
    std::function<bool(const QWidget* field)> visible;
};

// A function and not a constant, so the text is taken in the language in force when a save fails.
QString saveFailed()
{
    return L10n::text(u"保存失败"_s, u"儲存失敗"_s, u"Save failed"_s);
}

// A caption over a combo box, driven by its FieldSpec. A pick goes out through choose and comes
// back through refresh, which rebuilds the list and the selection from the controller's value.
class ChoiceField : public QWidget
{
public:
    ChoiceField(FieldSpec spec, QWidget* parent) : QWidget(parent), spec_(std::move(spec))
    {
        setObjectName(spec_.key);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(6);
        caption_ = new QLabel(this);
        caption_->setObjectName(u"caption"_s);
        combo_ = new PageCombo(this);
        combo_->setObjectName(u"choice"_s);
        combo_->setMinimumHeight(AppTheme::of(this).components.inputMinHeight);
        column->addWidget(caption_);
        column->addWidget(combo_);
        // activated comes from the user's pick and not from setCurrentIndex, so a refresh cannot
        // start another save. The index fits choices_ because refresh fills both in the same
        // order.
        QObject::connect(combo_, &QComboBox::activated, this, [this](int i) {
            if (i >= 0 && i < choices_.size())
                spec_.choose(this, choices_[i].value);
        });
        refresh();
    }

    // Follows a notifier while the field lives.
    template <typename Sender, typename Signal> void follow(Sender* sender, Signal signal)
    {
        // The field is the connection's context object, so Qt drops the connection when the field
        // is destroyed, while the process-wide controller lives on.
        QObject::connect(sender, signal, this, [this] { refresh(); });
    }
    // Refreshes on every theme change as well (choices that depend on the style in force).
    void followTheme() { followsTheme_ = true; }

    void refresh()
    {
        caption_->setText(spec_.label());
        choices_ = spec_.choices(this);
        const QVariant current = spec_.current(this);
        // Clearing and refilling move the current index; the blocker keeps those passing states
        // from being signalled until the function returns.
        const QSignalBlocker quiet(combo_);
        combo_->clear();
        int selected = -1;
        for (qsizetype i = 0; i < choices_.size(); ++i) {
            combo_->addItem(choices_[i].label);
            if (choices_[i].value == current)
                selected = int(i);
        }
        // Set even when nothing matched: a combo box selects its first item by itself once one is
        // added, and -1 undoes that. With the entries classic and modern and modern in force,
        // selected is 1.
        combo_->setCurrentIndex(selected);
        // The caption is a separate label, so the combo box needs its text as a name for screen
        // readers.
        combo_->setAccessibleName(caption_->text());
        if (!spec_.visible)
            return;
        // Shown again only once hidden on purpose: a field not yet placed must not become a window.
        if (!spec_.visible(this))
            hide();
        else if (isHidden() && testAttribute(Qt::WA_WState_ExplicitShowHide) && parentWidget())
            show();
    }

protected:
    bool event(QEvent* event) override
    {
        // Fields whose choices do not depend on the style leave the flag off and skip this
        // rebuild.
        if (followsTheme_ && isThemeChange(event))
            applyTheme();
        return QWidget::event(event);
    }
    void changeEvent(QEvent* event) override
    {
        if (event->type() == QEvent::LanguageChange)
            refresh();
        QWidget::changeEvent(event);
    }

private:
    void applyTheme() { refresh(); }

    FieldSpec spec_;
    bool followsTheme_ = false;
    QLabel* caption_;
    QComboBox* combo_;
    // Element i stands behind row i of the combo box; refresh replaces both together.
    QList<Choice> choices_;
};

// Runs a controller's save; a failure is told while the field is shown, and the field shows the
// controller's value again either way.
void saveThrough(QWidget* field, std::function<QCoro::Task<void>()> save)
{
    // The save may outlast the popup, so the field is held weakly and checked again after the
    // await.
    QPointer<QWidget> guarded = field;
    launchDetached([guarded, save]() -> QCoro::Task<void> {
        // The outcome is kept in a flag so that success and failure go on to the same refresh. An
        // exception not derived from std::exception is not caught here.
        bool failed = false;
        try {
            co_await save();
        } catch (const std::exception&) {
            failed = true;
        }
        if (!guarded)
            co_return;
        if (failed && guarded->isVisible())
            Hud::message(saveFailed());
        // The combo box already shows the user's pick; after a failed save this puts the
        // controller's value back. The cast requires a ChoiceField, which holds because callers
        // pass on the widget that choose received.
        static_cast<ChoiceField*>(guarded.data())->refresh();
    });
}

// Asks the theme at the time of the call, so the answer must not be kept across a style change.
bool classicStyle(const QWidget* field)
{
    return isClassicUi(AppTheme::of(field));
}

// The popup content: a heading with a close button, then the fields.
class PreferencePanel : public ThemeFollower<QFrame>
{
public:
    // Creates the widgets first and then lets applyTheme and retranslate fill in the icon and
    // texts, since those write to close_ and heading_. The title function is kept for later
    // language changes; the field builder is called once, with the panel as parent.
    PreferencePanel(PreferenceFields::Title title, const PreferenceFields::Builder& fields) : title_(std::move(title))
    {
        setObjectName(u"PreferencePanel"_s);
        const AppTheme& t = AppTheme::of(this);
        auto* outer = new QVBoxLayout(this);
        outer->setContentsMargins(24, 16, 16, 24);
        outer->setSpacing(0);
        auto* header = new QHBoxLayout;
        heading_ = new QLabel(this);
        heading_->setObjectName(u"PreferencePanel.title"_s);
        A11y::heading(heading_);
        heading_->setFont(UiText::font(t, t.textTheme.titleLarge));
        header->addWidget(heading_, 1);
        close_ = new QToolButton(this);
        close_->setObjectName(u"PreferencePanel.close"_s);
        close_->setAutoRaise(true);
        close_->setFixedSize(40, 40);
        close_->setIconSize(QSize(20, 20));
        QObject::connect(close_, &QToolButton::clicked, this, [this] { AppNavigator::pop(this); });
        header->addWidget(close_);
        outer->addLayout(header);
        outer->addSpacing(8);
        // The gaps belong to the column, so a hidden field leaves none behind.
        auto* column = new QVBoxLayout;
        // The right inset adds to the outer layout's: 16 + 8 = 24, equal to the left margin, while
        // the close button sits 8 pixels nearer the edge.
        column->setContentsMargins(0, 0, 8, 16);
        column->setSpacing(16);
        for (QWidget* field : fields(this))
            column->addWidget(field);
        outer->addLayout(column);
        outer->addStretch(1);
        applyTheme();
        retranslate();
    }
    // The preferred width stays 420 however long the texts are; the height still comes from the
    // layout.
    QSize sizeHint() const override { return QSize(420, QFrame::sizeHint().height()); }

protected:
    void changeEvent(QEvent* event) override
    {
        // The language is often chosen in this very popup: it must not stay half in the old one.
        if (event->type() == QEvent::LanguageChange)
            retranslate();
        QFrame::changeEvent(event);
    }

private:
    void applyTheme() { close_->setIcon(UiGlyphs::icon(Glyph::close, AppTheme::of(this).scheme.onSurfaceVariant, 20)); }
    void retranslate()
    {
        // Calling an empty std::function would throw, so a panel without a title function gets an
        // empty heading.
        heading_->setText(title_ ? title_() : QString());
        close_->setToolTip(L10n::text(u"关闭"_s, u"關閉"_s, u"Close"_s));
    }
    PreferenceFields::Title title_;
    QLabel* heading_;
    QToolButton* close_;
};

} // namespace

namespace PreferenceFields {

// The numbers 0 to 3 have meaning just inside this field: follow the system, simplified Chinese,
// traditional Chinese, English. choices, current and choose must agree on them.
QWidget* language(QWidget* parent)
{
    auto* field =
        new ChoiceField({.key = u"LanguagePreferenceField"_s,
                         .label = [] { return L10n::text(u"语言"_s, u"語言"_s, u"Language"_s); },
                         .choices =
                             [](const QWidget*) {
                                 return QList<Choice>{{L10n::text(u"跟随系统"_s, u"跟隨系統"_s, u"Follow system"_s), 0},
                                                      {u"简体中文"_s, 1},
                                                      {u"繁體中文"_s, 2},
                                                      {u"English"_s, 3}};
                             },
                         .current =
                             [](const QWidget*) {
                                 const std::optional<Locale>& chosen = LocaleController::instance().value();
                                 if (!chosen)
                                     return QVariant(0);
                                 // English is tested first, then the script; a locale that is
                                 // neither English nor Hant shows as simplified Chinese. A Chinese
                                 // locale with the script Hant gives 2.
                                 return QVariant(chosen->language == u"en" ? 3 : (chosen->script == u"Hant" ? 2 : 1));
                             },
                         .choose =
                             [](QWidget*, const QVariant& value) {
                                 // Stays empty for 0 and for an unlisted number, and setLocale
                                 // then receives no chosen locale.
                                 std::optional<Locale> locale;
                                 switch (value.toInt()) {
                                 case 1:
                                     locale = Locale::simplifiedChinese();
                                     break;
                                 case 2:
                                     locale = Locale::traditionalChinese();
                                     break;
                                 case 3:
                                     locale = Locale::english();
                                     break;
                                 default:
                                     break;
                                 }
                                 // Not run through saveThrough: the field comes up to date through
                                 // valueChanged and the language change instead. The locale is
                                 // captured by value, as the task can outlast this callback.
                                 launchDetached([locale]() -> QCoro::Task<void> {
                                     co_await LocaleController::instance().setLocale(locale);
                                 });
                             },
                         .visible = {}},
                        parent);
    field->follow(&LocaleController::instance(), &LocaleController::valueChanged);
    return field;
}

QWidget* uiStyle(QWidget* parent)
{
    auto* field = new ChoiceField(
        {.key = u"UiStylePreferenceField"_s,
         .label = [] { return L10n::text(u"界面风格"_s, u"介面風格"_s, u"Interface style"_s); },
         .choices =
             [](const QWidget*) {
                 return QList<Choice>{{L10n::text(u"经典"_s, u"經典"_s, u"Classic"_s), int(UiStyle::classic)},
                                      {L10n::text(u"现代"_s, u"現代"_s, u"Modern"_s), int(UiStyle::modern)}};
             },
         .current = [](const QWidget*) { return QVariant(int(UiStyleController::instance().value())); },
         .choose =
             [](QWidget* self, const QVariant& value) {
                 const auto style = UiStyle(value.toInt());
                 // The lambda returns the controller's task unawaited; saveThrough awaits it
                 // inside its try block, so a failure there leads to the message and the refresh.
                 saveThrough(self, [style] { return UiStyleController::instance().setStyle(style); });
             },
         .visible = {}},
        parent);
    field->follow(&UiStyleController::instance(), &UiStyleController::changed);
    return field;
}

// Built like uiStyle, with the enum's integer as the value, but the save is launched directly, so
// the field refreshes through the changed signal.
QWidget* themeMode(QWidget* parent)
{
    auto* field = new ChoiceField(
        {.key = u"ThemeModePreferenceField"_s,
         .label = [] { return L10n::text(u"主题"_s, u"主題"_s, u"Theme"_s); },
         .choices =
             [](const QWidget*) {
                 return QList<Choice>{
                     {L10n::text(u"跟随系统"_s, u"跟隨系統"_s, u"Follow system"_s), int(ThemeMode::system)},
                     {L10n::text(u"浅色"_s, u"淺色"_s, u"Light"_s), int(ThemeMode::light)},
                     {L10n::text(u"深色"_s, u"深色"_s, u"Dark"_s), int(ThemeMode::dark)}};
             },
         .current = [](const QWidget*) { return QVariant(int(ThemeModeController::instance().value())); },
         .choose =
             [](QWidget*, const QVariant& value) {
                 const auto mode = ThemeMode(value.toInt());
                 launchDetached(
                     [mode]() -> QCoro::Task<void> { co_await ThemeModeController::instance().setMode(mode); });
             },
         .visible = {}},
        parent);
    field->follow(&ThemeModeController::instance(), &ThemeModeController::changed);
    return field;
}

// One field over two controllers: the style in force decides which of them is read and written.
// Values are palette ids; the extra classic entry carries a null string, meaning that no palette
// is chosen.
QWidget* themePalette(QWidget* parent)
{
    auto* field = new ChoiceField(
        {.key = u"ThemePalettePreferenceField"_s,
         .label = [] { return L10n::text(u"主题色"_s, u"主題色"_s, u"Theme color"_s); },
         // Classic or modern palettes by the style in force at each refresh: the style may change
         // while the field is shown.
         .choices =
             [](const QWidget* self) {
                 QList<Choice> out;
                 // In the classic style row 0 is this extra entry and the palettes start at row 1;
                 // in the modern style they start at row 0.
                 if (classicStyle(self))
                     out.append({L10n::text(u"经典橙"_s, u"經典橙"_s, u"Classic orange"_s), QString()});
                 for (ThemePalette p : ThemePalette::values())
                     out.append({paletteName(p), p.id()});
                 return out;
             },
         .current =
             [](const QWidget* self) {
                 if (!classicStyle(self))
                     return QVariant(ThemePaletteController::instance().value().id());
                 const std::optional<ThemePalette> chosen = ClassicThemePaletteController::instance().value();
                 // No choice becomes the same null string that the classic orange entry carries,
                 // so refresh finds and selects that entry.
                 return QVariant(chosen ? chosen->id() : QString());
             },
         .choose =
             [](QWidget* self, const QVariant& value) {
                 const QString id = value.toString();
                 // The style is asked again at the pick, so the value goes to the controller that
                 // current reads in that style.
                 if (!classicStyle(self)) {
                     const ThemePalette palette = ThemePalette::fromId(id);
                     launchDetached([palette]() -> QCoro::Task<void> {
                         co_await ThemePaletteController::instance().setPalette(palette);
                     });
                     return;
                 }
                 const std::optional<ThemePalette> palette =
                     id.isEmpty() ? std::nullopt : std::optional<ThemePalette>(ThemePalette::fromId(id));
                 saveThrough(self, [palette] { return ClassicThemePaletteController::instance().setPalette(palette); });
             },
         .visible = [](const QWidget* self) { return paletteVisible(AppTheme::of(self)); }},
        parent);
    // A style change swaps the list and the controller being read, and can hide the field, without
    // either controller's value changing, so their signals alone would not be enough.
    field->followTheme();
    field->follow(&ThemePaletteController::instance(), &ThemePaletteController::changed);
    field->follow(&ClassicThemePaletteController::instance(), &ClassicThemePaletteController::changed);
    return field;
}

// False just when the theme is both classic and classic dark. For a modern theme the second test
// is not even made, so its dark look keeps the field.
bool paletteVisible(const AppTheme& theme)
{
    return !(isClassicUi(theme) && isClassicDark(theme));
}

QString paletteName(ThemePalette p)
{
    switch (p.value()) {
    case ThemePalette::blue:
        return L10n::text(u"深海静蓝"_s, u"深海靜藍"_s, u"Ocean"_s);
    case ThemePalette::teal:
        return L10n::text(u"湖光青碧"_s, u"湖光青碧"_s, u"Lagoon"_s);
    case ThemePalette::purple:
        return L10n::text(u"薰衣暮紫"_s, u"薰衣暮紫"_s, u"Lavender"_s);
    case ThemePalette::rose:
        return L10n::text(u"胭脂玫红"_s, u"胭脂玫紅"_s, u"Rose"_s);
    case ThemePalette::green:
        return L10n::text(u"山林苍翠"_s, u"山林蒼翠"_s, u"Forest"_s);
    case ThemePalette::red:
        return L10n::text(u"朱砂霞红"_s, u"朱砂霞紅"_s, u"Cinnabar"_s);
    case ThemePalette::slate:
        return L10n::text(u"云岭石墨"_s, u"雲嶺石墨"_s, u"Graphite"_s);
    }
    // Reached by a palette without a case above: its id is shown untranslated, so a new palette
    // needs its name added here.
    return p.id();
}

// Both functions are copied into the builder, and the builder is a local of this coroutine, so it
// stays alive in the coroutine's frame until the popup's task completes.
QCoro::Task<void> showPanel(QWidget* context, Builder fields, Title title)
{
    // Named before the await: g++ 12 mishandles temporaries inside co_await expressions.
    const std::function<QWidget*()> builder = [fields, title] { return new PreferencePanel(title, fields); };
    co_await AdaptiveDialog::show(context, builder);
}

} // namespace PreferenceFields
