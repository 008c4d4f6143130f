// The login page's two layouts, modern and classic: the form card and its fields, the agreement,
// the option tiles and the classic brand and links. The page's state and sign-in flow are in
// login_page_state.cpp; a rebuild makes these widgets anew.

#include "features/auth/login_page.h"
#include "features/auth/login_page_builder.h"

#include "core/l10n/l10n.h"
#include "core/ui/a11y/announcer.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/text/measured_label.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_images.h"
#include "core/ui/theme/app_style.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/card_shadow.h"
#include "core/ui/theme/ui_colors.h"
#include "core/ui/theme/ui_glyphs.h"
#include "core/utils/detached_task.h"
#include "features/auth/auth_fields.h"
#include "features/auth/forget_password_page.h"
#include "features/auth/login_hero.h"
#include "features/auth/login_intro.h"
#include "features/auth/login_page_widgets.h"
#include "features/auth/register_page.h"
#include "features/privacy/privacy_consent.h"
#include "packages/talvo_ui/primary_action_button.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QFile>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

using namespace Qt::StringLiterals;
using PageLayout::Gap;
using PageLayout::Inset;

namespace {
// One text of the page in its three languages, read again when the language changes.
struct Tr
{
    // The three strings are kept and the choice is made at each call, so a copy held by a stored
    // function yields the new language when that function runs again.
    QString zh, zhHant, en;
    QString operator()() const { return L10n::text(zh, zhHant, en); }
};

// A text style with another size or weight (0 keeps the style's own).
TextStyle styled(TextStyle style, double size = 0, int weight = 0)
{
    if (size > 0)
        style.size = size;
    if (weight > 0)
        style.weight = weight;
    return style;
}

// A scroll area whose content is built straight inside it: moving a built subtree to another
// parent would restyle every widget in it again. It starts at the size the page will give it, its
// viewport too (a hidden scroll area places its viewport only when shown): the content is then
// fitted to that width from the start, and its wrapped texts are not laid out at a new scroll
// area's small default widths first.
QScrollArea* scrollOf(QWidget* parent, QSize expected, const std::function<QWidget*(QWidget* viewport)>& build)
{
    auto* scroll = new QScrollArea(parent);
    // It follows the focus into its fields; a Tab stop of its own would show nothing.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->resize(expected);
    scroll->viewport()->resize(expected);
    scroll->setFrameShape(QFrame::NoFrame);
    // The content follows the viewport's width, so its texts wrap to the window, and it grows past
    // the viewport only in line with its minimum size. With the horizontal bar off, content with a
    // larger minimum width would be cut at the side.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    QWidget* content = build(scroll->viewport());
    scroll->setWidget(content);
    // After setWidget, which fills the content with the window colour: the page paints below.
    content->setAutoFillBackground(false);
    return scroll;
}

// Places a child centred with a maximum width and margins; the child keeps its own height. The
// holder's edge cuts the card's shadow where the margins are narrower than it (the narrow page).
QWidget* centred(int maxWidth, int margin, QWidget* parent, const std::function<QWidget*(QWidget* holder)>& build)
{
    auto* holder = new QWidget(parent);
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(margin, margin, margin, margin);
    // The child's stretch of 100 against 0 gives it the width first; once it reaches its maximum,
    // the two spacers share what is left. In a holder 700 wide with margins of 20, a maximum of
    // 480 leaves 180, so 90 go to each side. A maxWidth of 0 sets no limit and the child fills the
    // space between the margins.
    row->addStretch(0);
    QWidget* child = build(holder);
    if (maxWidth > 0)
        child->setMaximumWidth(maxWidth);
    row->addWidget(child, 100);
    row->addStretch(0);
    return holder;
}

// The same in a row for the host's own layout, where the margins hold the whole shadow: a holder
// widget there was one more level of every style walk in the card.
QBoxLayout* centredRow(int maxWidth, int margin, QWidget* host, const std::function<QWidget*(QWidget* host)>& build)
{
    // The row is returned without an owner. The caller has to add it to the layout of the same
    // host that it passed in, because the child is already parented to that widget.
    auto* row = new QHBoxLayout;
    row->setContentsMargins(margin, margin, margin, margin);
    row->addStretch(0);
    QWidget* child = build(host);
    if (maxWidth > 0)
        child->setMaximumWidth(maxWidth);
    row->addWidget(child, 100);
    row->addStretch(0);
    return row;
}

} // namespace

// Builds the widgets of one layout of the page; the page keeps the state.
class LoginPageBuilder
{
public:
    // The builder lives for one build, while the functions it stores on the page and in
    // connections run long afterwards. These must not capture the builder itself: they hold
    // guarded pointers to the page or the widget, and look the theme up again when they run.
    explicit LoginPageBuilder(LoginPage* page) : page_(page), t_(AppTheme::of(page)) {}

    // Sets a text now and again at every language change, while the widget lives.
    template <typename W, typename Set> void bind(W* widget, Tr text, Set set)
    {
        // The page may outlive the widget, since a rebuild makes new ones. The guarded pointer
        // turns null when the widget is deleted, and the stored function then touches nothing and
        // returns false; true means that the text was set.
        QPointer<W> guarded = widget;
        std::function<bool()> run = [guarded, text, set] {
            if (!guarded)
                return false;
            set(guarded.data(), text());
            return true;
        };
        // Run before it is moved into the page's list, as the moved-from function could no longer
        // be called.
        run();
        page_->retranslators_.push_back(std::move(run));
    }
    // Applies what the theme decides (fonts, glyph colours) now and at every theme change.
    template <typename W> void themed(W* widget, std::function<void(W*, const AppTheme&)> apply)
    {
        // Same scheme as bind(). The theme is fetched through the widget at each run rather than
        // captured, so that a later run applies the colours and fonts then in force.
        QPointer<W> guarded = widget;
        std::function<bool()> run = [guarded, apply] {
            if (!guarded)
                return false;
            apply(guarded.data(), AppTheme::of(guarded.data()));
            return true;
        };
        run();
        page_->restylers_.push_back(std::move(run));
    }
    void font(QWidget* widget, TextStyle (*pick)(const AppTheme&))
    {
        // What is kept is the choice of style, not a finished font: pick is asked again with the
        // current theme. As pick is a plain function pointer, the lambdas passed for it cannot
        // capture anything.
        themed<QWidget>(widget, [pick](QWidget* w, const AppTheme& t) { w->setFont(UiText::font(t, pick(t))); });
    }
    // A wrapping label; muted ones take the hint colour of the application's style.
    QLabel* label(Tr text, TextStyle (*pick)(const AppTheme&), bool muted, QWidget* parent)
    {
        auto* l = new MeasuredLabel(parent);
        l->setWordWrap(true);
        if (muted)
            l->setProperty("tessaroText", u"hint"_s);
        bind(l, std::move(text), [](QLabel* w, const QString& v) { w->setText(v); });
        font(l, pick);
        return l;
    }
    // A text the host paints where a label stood, in the label's font and colour, set again at
    // every language and theme change.
    template <typename Host>
    PaintedItem* paintedLabel(Host* host, QBoxLayout* layout, Tr text, TextStyle (*pick)(const AppTheme&), bool wrap,
                              bool muted)
    {
        // The parts belong to the host, so this raw pointer is valid only as long as the host.
        // Both stored functions test the guarded host before they use it.
        LoginWidgets::PaintedParts* parts = &host->parts();
        // The item pointer sits in shared storage because replaceText() returns the item to use
        // from then on. The language function writes it there and the restyling function reads it
        // there; with a copy of its own, the latter would go on setting the font of the item that
        // was replaced. For the same reason the returned pointer should not be kept across a
        // language change.
        auto item = std::make_shared<PaintedItem*>(parts->addText(layout, text(), wrap, muted));
        QPointer<Host> guarded = host;
        // Not run at once, unlike in bind(): addText() has just received the text in the current
        // language.
        page_->retranslators_.push_back([guarded, parts, item, text] {
            if (!guarded)
                return false;
            *item = parts->replaceText(*item, text());
            return true;
        });
        std::function<bool()> restyle = [guarded, parts, item, pick] {
            if (!guarded)
                return false;
            const AppTheme& t = AppTheme::of(guarded.data());
            parts->setFont(*item, UiText::font(t, pick(t)));
            // The text is painted by the host, which does not notice a new font in its parts, so a
            // repaint is requested here.
            guarded->update();
            return true;
        };
        restyle();
        page_->restylers_.push_back(std::move(restyle));
        return *item;
    }
    // A text button drawn as a link: the primary colour through its palette, no frame.
    QToolButton* linkButton(const QString& key, Tr text, std::optional<Glyph> glyph, QWidget* parent)
    {
        auto* b = new QToolButton(parent);
        b->setObjectName(key);
        b->setAutoRaise(true);
        b->setCursor(Qt::PointingHandCursor);
        b->setMinimumHeight(40);
        b->setToolButtonStyle(glyph ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonTextOnly);
        bind(b, std::move(text), [](QToolButton* w, const QString& v) { w->setText(v); });
        themed<QToolButton>(b, [glyph](QToolButton* w, const AppTheme& t) {
            QPalette pal = w->palette();
            // Without a group, setColor() sets the role for all groups, the disabled one included.
            // The disabled colour therefore has to be set after it, or it would be overwritten.
            pal.setColor(QPalette::ButtonText, t.scheme.primary);
            pal.setColor(QPalette::Disabled, QPalette::ButtonText, t.scheme.outline);
            w->setPalette(pal);
            w->setFont(UiText::font(t, t.textTheme.labelLarge));
            if (glyph)
                w->setIcon(UiGlyphs::icon(*glyph, t.scheme.primary, 18));
        });
        return b;
    }

    // The clear button of a plain field.
    void clearButton(QWidget* box, QHBoxLayout* row, QLineEdit* edit, const QString& key, bool holdsText)
    {
        // Made when the field first holds text: a hidden button would still be made, styled in
        // its constructor and given its icon before the first frame.
        QPointer<LoginPage> page = page_;
        // Runs either during the build or at the first typed text. The box, row and edit pointers
        // are plain ones: the edit and the row belong to the box, and the delayed call is
        // connected with the box as its context, so it cannot come after the box is gone.
        const auto makeClear = [page, box, row, edit, key] {
            auto* clear = new QToolButton(box);
            clear->setObjectName(key + u".clear"_s);
            clear->setAutoRaise(true);
            clear->setFixedSize(40, 40);
            // A Tab stop here would carry typed text into the wrong field.
            clear->setFocusPolicy(Qt::NoFocus);
            QPointer<QToolButton> guarded = clear;
            std::function<bool()> restyle = [guarded] {
                if (!guarded)
                    return false;
                guarded->setIcon(
                    UiGlyphs::icon(Glyph::close, AppTheme::of(guarded.data()).scheme.onSurfaceVariant, 18));
                return true;
            };
            std::function<bool()> retranslate = [guarded] {
                if (!guarded)
                    return false;
                guarded->setToolTip(L10n::text(u"清空"_s, u"清除"_s, u"Clear"_s));
                return true;
            };
            // Both are run here because the button may be made long after the page was built; it
            // would otherwise have no icon or tooltip until the next theme or language change.
            restyle();
            retranslate();
            if (page) {
                page->restylers_.push_back(std::move(restyle));
                page->retranslators_.push_back(std::move(retranslate));
            }
            clear->setVisible(!edit->text().isEmpty());
            QObject::connect(edit, &QLineEdit::textChanged, clear,
                             [clear](const QString& text) { clear->setVisible(!text.isEmpty()); });
            // Clearing the editor emits textChanged with an empty text. That one signal hides this
            // button and also empties the page's stored value through the connection made in
            // textField().
            QObject::connect(clear, &QToolButton::clicked, edit, [edit] { edit->clear(); });
            row->addWidget(clear);
        };
        if (holdsText) {
            makeClear();
        } else {
            // The handle is shared because the lambda is created before connect() returns it. The
            // first text that is not empty disconnects this listener and makes the button, so
            // there is one button at most; from then on the button's own connection shows and
            // hides it. Changes to an empty text leave the listener waiting.
            auto first = std::make_shared<QMetaObject::Connection>();
            *first = QObject::connect(edit, &QLineEdit::textChanged, box, [first, makeClear](const QString& text) {
                if (text.isEmpty())
                    return;
                QObject::disconnect(*first);
                makeClear();
            });
        }
    }

    QWidget* textField(QString* store, Tr hint, Glyph glyph, const QString& key, Tr caption, bool password,
                       QWidget* parent)
    {
        // The field edits a string of the page through store: the editor is filled from it first,
        // and later changes are written straight back, so a rebuilt field starts with what was
        // typed before. The key names the editor, the box and the clear button, and tells the page
        // which field was submitted. The caption is the accessible name in both layouts but is
        // painted in the modern one alone.
        const bool classic = page_->classic_;
        auto* box = new LoginWidgets::FieldBox(classic, parent);
        box->setObjectName(key + u".box"_s);
        auto* row = new QHBoxLayout(box);
        row->setSpacing(PageLayout::spacingOf(Gap::item));
        auto* edit = new QLineEdit(box);
        edit->setObjectName(key);
        edit->setText(*store);
        bind(edit, hint, [](QLineEdit* w, const QString& v) { w->setPlaceholderText(v); });
        bind(edit, caption, [](QLineEdit* w, const QString& v) { w->setAccessibleName(v); });
        edit->setFrame(false);
        // The hints ask an on-screen keyboard not to predict or keep the password, and not to
        // suggest words or capitals in the other fields.
        edit->setInputMethodHints(password ? (Qt::ImhHiddenText | Qt::ImhNoPredictiveText | Qt::ImhSensitiveData)
                                           : Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
        if (password && page_->obscurePassword_)
            edit->setEchoMode(QLineEdit::Password);
        // The box draws the frame; the editor is bare.
        edit->setProperty("tessaroBare", true);
        font(edit, [](const AppTheme& t) { return t.textTheme.bodyLarge; });
        // The page is the connection's context: store points into the page, so the writing has to
        // end with it.
        QObject::connect(edit, &QLineEdit::textChanged, page_, [store](const QString& text) { *store = text; });
        QPointer<LoginPage> submitter = page_;
        QObject::connect(edit, &QLineEdit::returnPressed, page_, [submitter, key] {
            if (submitter)
                submitter->fieldSubmitted(key);
        });

        if (classic) {
            box->setMinimumHeight(56);
            row->setContentsMargins(0, 14, 0, 14);
            // A glyph other than phone or account falls through to the password picture, so a
            // further kind of field needs its own case here.
            const QString image = glyph == Glyph::phone ? u"dl手机号码"_s
                : glyph == Glyph::account               ? u"dl用户账号"_s
                                                        : u"dl登录密码"_s;
            ImageOptions options;
            options.width = 28;
            options.height = 28;
            if (isClassicDark(t_))
                options.color = t_.scheme.onSurfaceVariant;
            QWidget* prefix = nullptr;
            if (QFile::exists(AppImages::resource(AppImages::path(image)))) {
                prefix = AppImages::image(image, options, box);
            } else {
                // Without the bitmap the field keeps a drawn mark rather than a blank space.
                auto* mark = new QLabel(box);
                mark->setPixmap(UiGlyphs::icon(glyph, t_.scheme.onSurfaceVariant, 24).pixmap(24, 24));
                mark->setAlignment(Qt::AlignCenter);
                prefix = mark;
            }
            prefix->setFixedSize(28, 28);
            row->addWidget(prefix);
            row->addWidget(edit, 1);
        } else {
            box->setMinimumHeight(60);
            // Here the row is a glyph badge, then a column with the painted caption above the
            // editor, then a clear button or the eye. The column has the stretch, so the editor
            // takes the width that the fixed parts leave.
            row->setContentsMargins(PageLayout::inset(Gap::item, Gap::snug, Gap::snug, Gap::snug));
            LoginWidgets::addGlyphBadge(box->parts(), box, row, glyph, 36, 22);
            auto* column = new QVBoxLayout;
            column->setSpacing(0);
            paintedLabel(
                box, column, caption, [](const AppTheme& t) { return t.textTheme.bodySmall; }, false, true);
            column->addWidget(edit);
            row->addLayout(column, 1);
            if (!password)
                clearButton(box, row, edit, key, !store->isEmpty());
        }
        if (password) {
            QPointer<LoginPage> page = page_;
            auto* eye = new EyeButton(page_->obscurePassword_, {}, 24, box);
            eye->setObjectName(u"LoginPage.togglePasswordVisibility"_s);
            // The choice is kept on the page, not in the button, so that a field built later
            // starts in the same mode. The page is guarded; the eye and the editor are children of
            // the box, which is the connection's context.
            QObject::connect(eye, &QToolButton::clicked, box, [page, eye, edit] {
                if (!page)
                    return;
                page->obscurePassword_ = !page->obscurePassword_;
                eye->setObscured(page->obscurePassword_);
                edit->setEchoMode(page->obscurePassword_ ? QLineEdit::Password : QLineEdit::Normal);
            });
            row->addWidget(eye);
        }
        return box;
    }

    QWidget* fields(QWidget* parent, QVBoxLayout* column, int gap)
    {
        // Adds the mobile, account and password fields, backed by code_, name_ and pwd_ of the
        // page. The gap stands between the fields and not after the last one, so the caller adds
        // the spacing below them itself.
        column->addWidget(textField(
            &page_->code_, {u"请输入注册手机号"_s, u"請輸入註冊手機號"_s, u"Enter your registered mobile number"_s},
            Glyph::phone, u"LoginPage.codeField"_s, {u"手机号"_s, u"手機號"_s, u"Mobile"_s}, false, parent));
        column->addSpacing(gap);
        column->addWidget(
            textField(&page_->name_, {u"请输入用户账号"_s, u"請輸入使用者帳號"_s, u"Enter your account"_s},
                      Glyph::account, u"LoginPage.nameField"_s, {u"账号"_s, u"帳號"_s, u"Account"_s}, false, parent));
        column->addSpacing(gap);
        column->addWidget(textField(&page_->pwd_, {u"请输入登录密码"_s, u"請輸入登入密碼"_s, u"Enter your password"_s},
                                    Glyph::lock, u"LoginPage.pwdField"_s, {u"密码"_s, u"密碼"_s, u"Password"_s}, true,
                                    parent));
        return parent;
    }

    QWidget* rememberAndForgotRow(QWidget* parent)
    {
        // The tick and the link are made inside the row: moved into it, each would be styled again.
        auto* row = new LoginWidgets::RememberRow(parent);
        row->setObjectName(u"LoginPage.rememberRow"_s);
        auto* tick = new QCheckBox(row);
        bind(tick, {u"记住密码"_s, u"記住密碼"_s, u"Remember password"_s},
             [](QCheckBox* w, const QString& v) { w->setText(v); });
        tick->setObjectName(u"LoginPage.rememberPassword"_s);
        // The starting state is set before toggled is connected, so building the row does not
        // report a change to setRememberPassword().
        tick->setChecked(page_->rememberPassword_);
        page_->remember_ = tick;
        page_->syncRememberTick();
        QPointer<LoginPage> page = page_;
        QObject::connect(tick, &QCheckBox::toggled, page_, [page, tick](bool on) {
            if (!page)
                return;
            // When the password cannot be kept, the tick is taken back at once. Blocking the
            // signals stops setChecked(false) from entering this handler again and reaching
            // setRememberPassword(false). The tooltip is announced as well, since a tick that
            // springs back would tell a screen reader user nothing.
            if (on && page->passwordUnkeepable_) {
                const QSignalBlocker quiet(tick);
                tick->setChecked(false);
                Announcer::announce(tick, tick->toolTip());
                return;
            }
            page->setRememberPassword(on);
        });
        QToolButton* link = linkButton(u"LoginPage.forgotPassword"_s,
                                       {u"忘记密码"_s, u"忘記密碼"_s, u"Forgot password"_s}, std::nullopt, row);
        // The new page is created inside the click, after the check that the login page still
        // exists. One made while building would be spent after the first visit.
        QObject::connect(link, &QToolButton::clicked, page_, [page] {
            if (page)
                launchDetached([page] { return page->pushAndRefill(new ForgetPage); });
        });
        row->setParts(tick, link);
        return row;
    }

    QWidget* agreementRow(QWidget* parent)
    {
        auto* row = new QWidget(parent);
        row->setObjectName(u"LoginPage.agreementRow"_s);
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(PageLayout::spacingOf(Gap::tight));
        const Tr prefix{u"已同意"_s, u"已同意"_s, u"I have agreed to the "_s};
        const Tr joiner{u"及"_s, u"及"_s, u" and "_s};
        auto* tick = new QCheckBox(row);
        tick->setObjectName(u"LoginPage.agreement"_s);
        tick->setChecked(page_->agreed_);
        // The check box shows no text of its own; the sentence beside it does that. Its accessible
        // name is therefore put together from the whole sentence, and the joiner is read again
        // with the prefix at each language change.
        bind(tick, prefix, [joiner](QCheckBox* w, const QString& before) {
            w->setAccessibleName(before + PrivacyRichText::termsLabel() + joiner() + PrivacyRichText::policyLabel());
        });
        QPointer<LoginPage> page = page_;
        // clicked comes from the user's action, whereas toggled would also follow setChecked().
        // The page can thus change the tick from code without starting setAgreed() again.
        QObject::connect(tick, &QCheckBox::clicked, page_, [page](bool on) {
            if (page)
                launchDetached([page, on] { return page->setAgreed(on); });
        });
        page_->agreement_ = tick;
        // Aligned to the top, the tick stays beside the first line when the sentence wraps.
        h->addWidget(tick, 0, Qt::AlignTop);
        auto* sentence = new PrivacyRichText(prefix(), joiner(), QString(), std::nullopt, true, row);
        sentence->setObjectName(u"LoginPage.agreementText"_s);
        bind(sentence, prefix,
             [joiner](PrivacyRichText* w, const QString& before) { w->setTexts(before, joiner(), QString()); });
        font(sentence, [](const AppTheme& t) {
            TextStyle style = t.textTheme.bodySmall;
            style.size = 12;
            style.letterSpacing = 0;
            return style;
        });
        h->addWidget(sentence, 1);
        return row;
    }

    QPushButton* modernSignIn(QWidget* parent)
    {
        // The empty icon and text are filled in by bind() and themed() before the button is
        // returned. What a press does is not set here: formCard() does that once the button is in
        // place.
        auto* b = new PrimaryActionButton(QIcon(), QString(), parent);
        b->setObjectName(u"LoginPage.signIn"_s);
        b->setLayoutDirection(Qt::RightToLeft); // the arrow mark at the end
        b->setMinimumHeight(48);
        bind(b, {u"登录"_s, u"登入"_s, u"Sign in"_s}, [](PrimaryActionButton* w, const QString& v) { w->setText(v); });
        themed<PrimaryActionButton>(b, [](PrimaryActionButton* w, const AppTheme& t) {
            w->setIcon(UiGlyphs::icon(Glyph::arrow, t.scheme.onPrimary, 18));
            w->setFont(UiText::font(t, styled(t.textTheme.titleLarge, 0, 600)));
        });
        return b;
    }

    QPushButton* optionButton(const QString& key, Glyph glyph, Tr title, Tr caption, QWidget* parent)
    {
        auto* b = new LoginWidgets::OptionButton(parent);
        b->setObjectName(key);
        b->setCursor(Qt::PointingHandCursor);
        // Title and caption are painted by the tile and are not the button's text, so a screen
        // reader gets them through the accessible name and description.
        bind(b, title, [](QPushButton* w, const QString& v) { w->setAccessibleName(v); });
        bind(b, caption, [](QPushButton* w, const QString& v) { w->setAccessibleDescription(v); });
        auto* row = new QHBoxLayout(b);
        row->setContentsMargins(PageLayout::inset(Gap::item, Gap::item));
        row->setSpacing(PageLayout::spacingOf(Gap::item));
        // The texts wrap; the tile must never force the card wider than the window.
        row->setSizeConstraint(QLayout::SetNoConstraint);
        // With the size constraint off, the layout no longer gives the tile a minimum width; this
        // sets a floor in its place.
        b->setMinimumWidth(100);
        LoginWidgets::addGlyphBadge(b->parts(), b, row, glyph, 32, 18, Qt::AlignVCenter);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(0);
        paintedLabel(
            b, texts, title, [](const AppTheme& t) { return t.textTheme.titleSmall; }, true, false);
        paintedLabel(
            b, texts, caption, [](const AppTheme& t) { return t.textTheme.bodySmall; }, true, true);
        row->addLayout(texts, 1);
        return b;
    }

    QToolButton* supportButton(const QString& key, QWidget* parent)
    {
        QToolButton* b =
            linkButton(key, {u"联系客服"_s, u"聯絡客服"_s, u"Contact customer service"_s}, Glyph::support, parent);
        QPointer<LoginPage> page = page_;
        QObject::connect(b, &QToolButton::clicked, page_, [page] {
            if (page)
                launchDetached([page] { return page->contactCustomerService(); });
        });
        return b;
    }

    QWidget* formCard(WindowClass wc, QWidget* parent)
    {
        const bool compact = wc == WindowClass::compact;
        // The reveal is made first and without a child because the card takes it as its parent;
        // setChild() at the end puts the filled card into its layout. The rise of 16 would place
        // the card 16 pixels low at opacity 0 and 8 pixels low at one half. The method returns the
        // reveal, so it is the reveal that the caller centres and limits in width.
        auto* reveal = new LoginIntroReveal(LoginIntroTimeline::kFormCard, 16, nullptr, parent);
        // The shadow goes beside the reveal, where the margins around the card leave it room.
        CardShadow::attach(reveal, effectsOf(t_).cardShadow, 20);
        auto* card = new LoginWidgets::FormCard(false, reveal);
        card->setObjectName(u"LoginPage.formCard"_s);
        const int pad = PageLayout::spacingOf(compact ? Gap::section : Gap::loose);
        auto* column = new QVBoxLayout(card);
        column->setContentsMargins(pad, pad, pad, pad);
        column->setSpacing(0);
        paintedLabel(
            card, column, {u"欢迎使用"_s, u"歡迎使用"_s, u"Welcome"_s},
            [](const AppTheme& t) { return styled(t.textTheme.headlineSmall, 0, 700); }, true, false);
        column->addSpacing(PageLayout::spacingOf(Gap::snug));
        paintedLabel(
            card, column,
            {u"登录账号，开启高效经营之旅"_s, u"登入帳號，開啟高效經營之旅"_s,
             u"Sign in and simplify your daily business"_s},
            [](const AppTheme& t) { return t.textTheme.bodyMedium; }, true, true);
        column->addSpacing(PageLayout::spacingOf(Gap::section));
        // The fields go straight into the card's own column, between the heading above and the
        // remember row below. The order of the calls from here on is the order on screen.
        fields(card, column, PageLayout::spacingOf(Gap::card));
        column->addSpacing(PageLayout::spacingOf(Gap::item));
        column->addWidget(rememberAndForgotRow(card));
        column->addWidget(agreementRow(card));
        column->addSpacing(PageLayout::spacingOf(Gap::item));
        QPushButton* signIn = modernSignIn(card);
        page_->signIn_ = signIn;
        column->addWidget(signIn);
        column->addSpacing(PageLayout::spacingOf(Gap::card));

        column->addLayout(otherOptionsDivider(card));
        column->addSpacing(PageLayout::spacingOf(Gap::item));

        column->addLayout(optionButtons(card, compact, pad));
        column->addSpacing(PageLayout::spacingOf(Gap::tight));
        column->addWidget(supportButton(u"LoginPage.customerService"_s, card), 0, Qt::AlignHCenter);

        QPointer<LoginPage> page = page_;
        // The cast holds because modernSignIn() creates a PrimaryActionButton and merely returns
        // it as a QPushButton. If that method made another kind of button, this line would still
        // compile but act on the wrong type.
        static_cast<PrimaryActionButton*>(signIn)->setOnPressed([page] {
            if (page)
                launchDetached([page] { return page->login(); });
        });
        reveal->setChild(card);
        return reveal;
    }

    // A rule each side of "other options".
    QBoxLayout* otherOptionsDivider(LoginWidgets::FormCard* card)
    {
        auto* divider = new QHBoxLayout;
        divider->addStretch(1);
        // The first round adds a rule; the second adds the text and then the other rule. Between
        // the two outer stretches this gives rule, text, rule, centred in the card.
        for (int i = 0; i < 2; ++i) {
            if (i == 1)
                paintedLabel(
                    card, divider, {u"其他方式"_s, u"其他方式"_s, u"Other options"_s},
                    [](const AppTheme& t) { return t.textTheme.bodySmall; }, false, true);
            card->addRuleLine(divider);
        }
        divider->addStretch(1);
        return divider;
    }

    // Registration and the demo: side by side unless the text is scaled up, or the captions would
    // not fit half the card.
    QBoxLayout* optionButtons(QWidget* card, bool compact, int pad)
    {
        QPushButton* regist =
            optionButton(u"LoginPage.register"_s, Glyph::shop, {u"商家注册"_s, u"商家註冊"_s, u"Register"_s},
                         {u"创建您的店铺"_s, u"建立您的店鋪"_s, u"Create your shop"_s}, card);
        QPushButton* demo =
            optionButton(u"LoginPage.tryUse"_s, Glyph::account, {u"体验使用"_s, u"體驗使用"_s, u"Try demo"_s},
                         {u"快速了解功能"_s, u"快速了解功能"_s, u"Explore the features"_s}, card);
        // The card stands inside the centring margins of modern() below.
        const int section = PageLayout::spacingOf(Gap::section), loose = PageLayout::spacingOf(Gap::loose);
        // Estimates the width inside the card from the page's width, less the centring margins and
        // the card's padding. With margins and padding of 24, a page 700 wide gives min(480, 652)
        // - 48 = 432. The 480 repeats the maximum width that modern() sets for the card, so the
        // two have to change together.
        const double inner =
            (compact ? page_->width() - 2 * section : std::min(480, page_->width() - 2 * loose)) - 2 * pad;
        // Takes the wider of the two captions in the current language, plus a fixed allowance for
        // the rest of the tile. The captions repeat those passed to optionButton() above and must
        // stay the same, or the choice below would rest on other texts.
        double needed = 0;
        for (const QString& text : {L10n::text(u"创建您的店铺"_s, u"建立您的店鋪"_s, u"Create your shop"_s),
                                    L10n::text(u"快速了解功能"_s, u"快速了解功能"_s, u"Explore the features"_s)})
            needed =
                std::max(needed, QFontMetricsF(UiText::font(t_, t_.textTheme.bodySmall)).horizontalAdvance(text) + 66);
        // Side by side, a tile gets half of what remains after the spacing. With 432 inside and a
        // spacing of 12 that is 210, so a need of 215 stacks the tiles and one of 200 does not. A
        // text scale above 1.4 stacks them whatever the measure says.
        const bool stack = UiText::scale() > 1.4 || needed > (inner - PageLayout::spacingOf(Gap::item)) / 2;
        QBoxLayout* options =
            stack ? static_cast<QBoxLayout*>(new QVBoxLayout) : static_cast<QBoxLayout*>(new QHBoxLayout);
        options->setSpacing(PageLayout::spacingOf(Gap::item));
        options->addWidget(regist, 1);
        options->addWidget(demo, 1);
        connectRegister(regist);
        connectDemo(demo);
        return options;
    }

    void connectRegister(QAbstractButton* b)
    {
        // Takes the common button base class, so the modern tile and the classic link share one
        // action.
        QPointer<LoginPage> page = page_;
        QObject::connect(b, &QAbstractButton::clicked, page_, [page] {
            if (page)
                launchDetached([page] { return page->pushAndRefill(new RegistPage); });
        });
    }

    void connectDemo(QAbstractButton* b)
    {
        QPointer<LoginPage> page = page_;
        QObject::connect(b, &QAbstractButton::clicked, page_, [page] {
            if (page)
                launchDetached([page] { return page->showTryUse(); });
        });
    }

    LoginHero* hero(double height, bool compact, bool adaptHeight, QWidget* parent)
    {
        // The page's full width is passed here. That suits the single column; the wide layout
        // corrects it with setGeometryInputs() right after the call.
        auto* h = new LoginHero(height, page_->width(), compact, adaptHeight, parent);
        h->setObjectName(u"LoginPage.brandPanel"_s);
        return h;
    }

    QWidget* modern(WindowClass wc, QWidget* parent)
    {
        // Wide windows get the hero and the form side by side; others get one scrolling column
        // with the hero above the card. The result differs too: the wide branch puts a layout on
        // the parent and returns that same parent, while the other returns a new scroll area that
        // the caller has to place.
        if (wc.isWide()) {
            // The row is the parent's own layout (the page's scope, which has none yet).
            QWidget* root = parent;
            auto* row = new QHBoxLayout(root);
            row->setContentsMargins(0, 0, 0, 0);
            row->setSpacing(0);
            const double available = page_->height();
            // A low page or enlarged text may need more height than there is, so the hero adapts
            // and its column scrolls. On a page 300 high the hero still gets 340, and the
            // remaining 40 are reached by scrolling.
            const bool adapt = available < 720 || UiText::scale() > 1;
            // Nine twentieths, matching the stretch factors 9 and 11 of the row: a page 1200 wide
            // is split into 540 and 660. The scroll areas receive these widths in advance, so
            // changing the factors means changing this share and the ones passed to
            // setGeometryInputs().
            const int leftWidth = page_->width() * 9 / 20;
            const auto heroColumn = [&](QWidget* parent) {
                auto* left = new QWidget(parent);
                auto* leftColumn = new QVBoxLayout(left);
                leftColumn->setContentsMargins(0, 0, 0, 0);
                LoginHero* h = hero(std::max(available, 340.0), false, adapt, left);
                // Replaces the full page width given by hero() with the width of the left part.
                h->setGeometryInputs(std::max(available, 340.0), page_->width() * 9 / 20.0, false, adapt);
                leftColumn->addWidget(h);
                leftColumn->addStretch(1);
                return left;
            };
            // Unadapted (720 high or more, text at its own size) the hero is as tall as the page and has
            // nothing to scroll: a scroll area (its viewport, two bars and their holders) only where it
            // can be taller. The column asks for no height of its own, as the scroll area asked for
            // none; a new height builds the page again.
            if (!adapt) {
                // As tall as the page, the hero stands in the row itself, without a column around it.
                LoginHero* h = hero(available, false, false, root);
                h->setGeometryInputs(available, page_->width() * 9 / 20.0, false, false);
                // The vertical hint is ignored, so the hero takes the height of the row and cannot
                // make the page taller than its window.
                h->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
                row->addWidget(h, 9);
            } else {
                row->addWidget(scrollOf(root, QSize(leftWidth, page_->height()), heroColumn), 9);
            }
            row->addWidget(scrollOf(root, QSize(page_->width() - leftWidth, page_->height()),
                                    [&](QWidget* viewport) {
                                        auto* right = new QWidget(viewport);
                                        auto* rightColumn = new QVBoxLayout(right);
                                        rightColumn->setContentsMargins(0, 0, 0, 0);
                                        // With a stretch above and below, the card is centred in
                                        // height. When the height is short the upper one is left
                                        // out, and the card starts at the top of the scrolled
                                        // content.
                                        if (!adapt)
                                            rightColumn->addStretch(1);
                                        rightColumn->addLayout(
                                            centredRow(480, PageLayout::spacingOf(Gap::loose), right,
                                                       [&](QWidget* host) { return formCard(wc, host); }));
                                        rightColumn->addStretch(1);
                                        return right;
                                    }),
                           11);
            return root;
        }
        const bool compact = wc == WindowClass::compact;
        auto* scroll = scrollOf(parent, page_->size(), [&](QWidget* viewport) {
            auto* body = new QWidget(viewport);
            auto* column = new QVBoxLayout(body);
            column->setContentsMargins(0, 0, 0, 0);
            column->setSpacing(0);
            // The hero's height is fixed by the window class and not by the page's height, because
            // this whole column scrolls.
            column->addWidget(hero(compact ? 210 : 340, compact, true, body));
            // A compact window passes 0, so the card fills the width between the margins; a wider
            // one is held to 480.
            column->addWidget(centred(compact ? 0 : 480, PageLayout::spacingOf(compact ? Gap::section : Gap::loose),
                                      body, [&](QWidget* holder) { return formCard(wc, holder); }));
            column->addStretch(1);
            return body;
        });
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        return scroll;
    }

    QWidget* classic(QWidget* parent)
    {
        // At 340 or less the side margins and the card's padding switch from the section gap to
        // the card gap; classicBody() hands the same value on to classicForm().
        const bool narrow = page_->width() <= 340;
        return scrollOf(parent, page_->size(), [&](QWidget* viewport) { return classicBody(narrow, viewport); });
    }

    QWidget* classicBody(bool narrow, QWidget* viewport)
    {
        auto* body = new QWidget(viewport);
        body->setObjectName(u"LoginPage.classicLayout"_s);
        auto* content = new QWidget(body);
        content->setMaximumWidth(460);
        const Gap side = narrow ? Gap::card : Gap::section;
        using PageLayout::space;
        // From top to bottom: the preferences button at the right, the brand, the form, the two
        // links and the support button. The widgets are created with content as their parent, and
        // this call arranges them in its layout.
        PageLayout::column(
            {PageLayout::part(classicPreferences(content), 0, Qt::AlignRight), classicBrand(content), space(Gap::loose),
             classicForm(content, side), space(Gap::card), classicLinks(content),
             PageLayout::part(supportButton(u"LoginPage.classicCustomerService"_s, content), 0, Qt::AlignHCenter)},
            Gap::none, Inset::none, content);
        // The stretches centre the content in height when the page is taller than it. When the
        // page is lower they shrink to nothing and the scroll area takes over.
        QBoxLayout* outer = PageLayout::columnLayout(
            {PageLayout::stretch(), PageLayout::part(content, 0, Qt::AlignHCenter), PageLayout::stretch()});
        outer->setContentsMargins(PageLayout::inset(side, Gap::item, side, Gap::loose));
        body->setLayout(outer);
        // Centred in its cell, the content would get the width of its size hint rather than the
        // whole cell, so the wanted width is set as a minimum. With side margins of 16, a page 400
        // wide gives 368 and one 1000 wide gives 460. The inner max() keeps the value from going
        // negative on a very narrow page.
        content->setMinimumWidth(std::min(460, std::max(0, page_->width() - 2 * PageLayout::spacingOf(side))));
        return body;
    }

    QToolButton* classicPreferences(QWidget* content)
    {
        auto* prefs = new QToolButton(content);
        prefs->setObjectName(u"LoginPage.classicPreferences"_s);
        prefs->setAutoRaise(true);
        prefs->setFixedSize(44, 44);
        // A 24-px mark in the text colour: the button is the only way to the preferences here.
        prefs->setIconSize(QSize(24, 24));
        themed<QToolButton>(prefs, [](QToolButton* w, const AppTheme& t) {
            w->setIcon(UiGlyphs::icon(Glyph::settings, t.scheme.onSurface, 24));
        });
        // The button shows an icon alone, so the same words serve as its tooltip and as its
        // accessible name.
        bind(prefs, {u"界面风格"_s, u"介面風格"_s, u"Interface style"_s}, [](QToolButton* w, const QString& v) {
            w->setToolTip(v);
            w->setAccessibleName(v);
        });
        QPointer<LoginPage> page = page_;
        QObject::connect(prefs, &QToolButton::clicked, page_, [page] {
            if (page)
                launchDetached([page] { return page->showClassicPreferences(); });
        });
        return prefs;
    }

    QWidget* classicBrand(QWidget* content)
    {
        auto* brand = new QWidget(content);
        brand->setObjectName(u"LoginPage.brandPanel"_s);
        auto* logo = new ClassicLoginBrand(u"gLogo3"_s, brand);
        QLabel* name = label(
            {u"Tessaro"_s, u"Tessaro"_s, u"Talvu Mercavo"_s},
            [](const AppTheme& t) { return styled(t.textTheme.titleLarge, 23, 700); }, false, brand);
        QLabel* welcome = label(
            {u"欢迎使用"_s, u"歡迎使用"_s, u"Welcome"_s}, [](const AppTheme& t) { return t.textTheme.bodyLarge; }, true,
            brand);
        // The stretches hold the name and the welcome line together at mid-height beside the logo;
        // the column itself takes the width that the logo leaves.
        QBoxLayout* names =
            PageLayout::columnLayout({PageLayout::stretch(), name, welcome, PageLayout::stretch()}, Gap::snug);
        PageLayout::row({logo, PageLayout::part(names, 1)}, Gap::section, Inset::none, brand);
        return brand;
    }

    QWidget* classicForm(QWidget* content, Gap side)
    {
        QPointer<LoginPage> page = page_;
        // Here the card is the direct child of the content, with no reveal and no attached shadow.
        // It uses the same fields, remember row and agreement row as formCard(), so a change to
        // those shows in both layouts.
        auto* card = new LoginWidgets::FormCard(true, content);
        card->setObjectName(u"LoginPage.formCard"_s);
        auto* form = new QVBoxLayout(card);
        const int pad = PageLayout::spacingOf(side);
        form->setContentsMargins(pad, pad, pad, pad);
        form->setSpacing(0);
        fields(card, form, PageLayout::spacingOf(Gap::card));
        form->addSpacing(PageLayout::spacingOf(Gap::tight));
        form->addWidget(rememberAndForgotRow(card));
        form->addWidget(agreementRow(card));
        form->addSpacing(PageLayout::spacingOf(Gap::item));
        auto* signIn = new QPushButton(card);
        bind(signIn, {u"登录"_s, u"登入"_s, u"Sign in"_s}, [](QPushButton* w, const QString& v) { w->setText(v); });
        signIn->setObjectName(u"LoginPage.classicLogin"_s);
        signIn->setProperty(kFilledProperty, true);
        signIn->setMinimumHeight(52);
        font(signIn, [](const AppTheme& t) { return t.textTheme.titleMedium; });
        // A plain button reports through clicked, whereas the modern one takes its action through
        // setOnPressed(); both lead to login().
        QObject::connect(signIn, &QPushButton::clicked, page_, [page] {
            if (page)
                launchDetached([page] { return page->login(); });
        });
        // Both layouts store their button in the same member, so the page can work with the
        // current one without knowing which layout is built.
        page_->signIn_ = signIn;
        form->addWidget(signIn);
        return card;
    }

    QBoxLayout* classicLinks(QWidget* content)
    {
        QToolButton* regist = linkButton(u"LoginPage.classicRegister"_s, {u"商家注册"_s, u"商家註冊"_s, u"Register"_s},
                                         std::nullopt, content);
        QToolButton* demo = linkButton(u"LoginPage.classicTryUse"_s, {u"体验使用"_s, u"體驗使用"_s, u"Try demo"_s},
                                       std::nullopt, content);
        connectRegister(regist);
        connectDemo(demo);
        // The modern tile for the same action is not stored in this member.
        page_->tryUse_ = demo;
        return PageLayout::rowLayout({PageLayout::stretch(), regist, demo, PageLayout::stretch()}, Gap::section);
    }

private:
    LoginPage* page_;
    // Serves the choices made once during the build, such as the prefix tint, the shadow and the
    // caption widths. What has to follow a later theme change goes through themed() or
    // paintedLabel() instead.
    const AppTheme& t_;
};

QWidget* buildModernLogin(LoginPage* page, WindowClass wc, QWidget* parent)
{
    // The builder is a temporary and ends with this statement; the widgets stay with their
    // parents, and the stored functions with the page.
    return LoginPageBuilder(page).modern(wc, parent);
}

QWidget* buildClassicLogin(LoginPage* page, QWidget* parent)
{
    return LoginPageBuilder(page).classic(parent);
}
