#include "features/auth/login_page.h"

#include "core/app/app_navigator.h"
#include "core/app/page_routes.h"
#include "core/l10n/l10n.h"
#include "core/model/j.h"
#include "core/net/api.h"
#include "core/platform/device_services.h"
#include "core/session/session.h"
#include "core/storage/pref_keys.h"
#include "core/storage/prefs.h"
#include "core/ui/adaptive/adaptive_dialog.h"
#include "core/ui/announcer.h"
#include "core/ui/hud.h"
#include "core/ui/measured_label.h"
#include "core/ui/nav/frame_scheduler.h"
#include "core/ui/page_layout.h"
#include "core/ui/theme/app_images.h"
#include "core/ui/theme/app_style.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/card_shadow.h"
#include "core/ui/theme/paint_utils.h"
#include "core/ui/theme/preference_fields.h"
#include "core/ui/theme/theme_manager.h"
#include "core/ui/ui_colors.h"
#include "core/ui/ui_glyphs.h"
#include "core/ui/ui_text.h"
#include "core/utils/detached_task.h"
#include "features/auth/auth_fields.h"
#include "features/auth/auth_requests.h"
#include "features/auth/demo_login.h"
#include "features/auth/forget_password_page.h"
#include "features/auth/login_hero.h"
#include "features/auth/login_intro.h"
#include "features/auth/login_startup.h"
#include "features/auth/register_page.h"
#include "features/auth/shop_picker_view.h"
#include "features/privacy/privacy_consent.h"
#include "packages/talvo_ui/primary_action_button.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadialGradient>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTimer>
#include <QToolButton>
#include <QUuid>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;
using PageLayout::Gap;
using PageLayout::Inset;

namespace {

QCoro::Task<void> nothingToDo()
{
    co_return;
}

QString damagedPrefsNotice(const QString& keptAs)
{
    return L10n::text(
               u"设置文件已损坏，已使用默认设置启动；原文件已另存为 %1。"_s,
               u"設定檔已損毀，已使用預設設定啟動；原檔案已另存為 %1。"_s,
               u"The settings file was damaged, so the default settings are in use. The old file was kept as %1."_s)
        .arg(QFileInfo(keptAs).fileName());
}

QString newLoginSessionId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// One text of the page in its three languages, read again when the language changes.
struct Tr
{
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

// The card behind the form, painted from the theme in force.
class FormCard : public QFrame
{
public:
    FormCard(bool classic, QWidget* parent) : QFrame(parent), classic_(classic) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppTheme& t = AppTheme::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (classic_) {
            p.setPen(QPen(t.scheme.outlineVariant, 1));
            p.setBrush(t.scheme.surface);
            p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
            return;
        }
        p.setPen(Qt::NoPen);
        p.setBrush(t.scheme.surfaceContainerLowest.isValid() ? t.scheme.surfaceContainerLowest : t.scheme.surface);
        p.drawRoundedRect(rect(), 20, 20);
    }

private:
    bool classic_;
};

// A short rule beside the "other options" caption.
class RuleLine : public QWidget
{
public:
    explicit RuleLine(QWidget* parent) : QWidget(parent) { setFixedSize(24, 1); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter(this).fillRect(rect(), AppTheme::of(this).scheme.outlineVariant);
    }
};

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
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    QWidget* content = build(scroll->viewport());
    scroll->setWidget(content);
    // After setWidget, which fills the content with the window colour: the page paints below.
    content->setAutoFillBackground(false);
    return scroll;
}

// Places a child centred with a maximum width and margins; the child keeps its own height.
QWidget* centred(int maxWidth, int margin, QWidget* parent, const std::function<QWidget*(QWidget* holder)>& build)
{
    auto* holder = new QWidget(parent);
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(margin, margin, margin, margin);
    row->addStretch(0);
    QWidget* child = build(holder);
    if (maxWidth > 0)
        child->setMaximumWidth(maxWidth);
    row->addWidget(child, 100);
    row->addStretch(0);
    return holder;
}

// The frame of one login field, painted from the theme at paint time: filled and rounded in the
// modern style, underlined in the classic one; the primary colour 2 wide while the field has the
// focus.
class FieldBox : public QFrame
{
public:
    FieldBox(bool classic, QWidget* parent) : QFrame(parent), classic_(classic)
    {
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget* from, QWidget* to) {
            if (isAncestorOf(from) || isAncestorOf(to))
                update();
        });
    }
    bool focused() const
    {
        const QWidget* f = QApplication::focusWidget();
        return f && isAncestorOf(f);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppTheme& t = AppTheme::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool focus = focused();
        if (classic_) {
            const double w = focus ? 2 : 1;
            p.fillRect(QRectF(0, height() - w, width(), w), focus ? t.scheme.primary : t.scheme.outline);
            return;
        }
        QColor enabled = t.components.inputBorder;
        if (ambientOf(t).artworkOpacity > 0)
            enabled = withAlpha(t.scheme.primary, 0.16);
        const double w = focus ? 2 : 1;
        p.setPen(QPen(focus ? t.scheme.primary : enabled, w));
        p.setBrush(t.scheme.surfaceContainerLow);
        p.drawRoundedRect(QRectF(rect()).adjusted(w / 2, w / 2, -w / 2, -w / 2), 14, 14);
    }

private:
    bool classic_;
};

// The icon of a modern field: the glyph in a small circle tinted with the primary colour.
class GlyphBadge : public QWidget
{
public:
    GlyphBadge(Glyph glyph, int diameter, int glyphSize, QWidget* parent)
        : QWidget(parent), glyph_(glyph), glyphSize_(glyphSize)
    {
        setFixedSize(diameter, diameter);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const QColor primary = AppTheme::of(this).scheme.primary;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(primary, 0.12));
        p.drawEllipse(rect());
        const QPixmap mark = UiGlyphs::pixmap(glyph_, primary, glyphSize_, devicePixelRatioF());
        p.drawPixmap(QPointF((width() - glyphSize_) / 2.0, (height() - glyphSize_) / 2.0), mark);
    }

private:
    Glyph glyph_;
    int glyphSize_;
};

// A tile button whose wrapping texts make it taller rather than being cut; painted, so the theme
// in force gives its colours.
class OptionButton : public QPushButton
{
public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppTheme& t = AppTheme::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool lit = isEnabled() && (underMouse() || isDown());
        p.setPen(hasFocus() ? QPen(t.scheme.primary, 2) : QPen(t.scheme.outlineVariant, 1));
        p.setBrush(lit ? t.scheme.surfaceContainer : t.scheme.surfaceContainerLow);
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 14, 14);
    }

public:
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override { return std::max(56, layout() ? layout()->totalHeightForWidth(w) : 56); }
    QSize minimumSizeHint() const override { return QSize(120, 56); }
    QSize sizeHint() const override { return QSize(180, heightForWidth(180)); }
};

// "Remember password" and the forgot link: one line when both fit, else the link below, at the end.
class RememberRow : public QWidget
{
public:
    RememberRow(QCheckBox* tick, QAbstractButton* link, QWidget* parent) : QWidget(parent), tick_(tick), link_(link)
    {
        tick_->setParent(this);
        link_->setParent(this);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    static bool fitsOnOneLine(double tickWidth, double linkWidth, double available)
    {
        return tickWidth + 64 + 8 + linkWidth + 24 + 8 <= available;
    }
    bool stacked() const { return !fitsOnOneLine(textWidth(tick_), textWidth(link_), width()); }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override
    {
        const int rowH = std::max(tick_->sizeHint().height(), link_->sizeHint().height());
        return fitsOnOneLine(textWidth(tick_), textWidth(link_), w)
            ? std::max(rowH, 40)
            : std::max(tick_->sizeHint().height(), 40) + link_->sizeHint().height();
    }
    QSize sizeHint() const override { return QSize(320, heightForWidth(width() > 0 ? width() : 320)); }

protected:
    void resizeEvent(QResizeEvent*) override { arrange(); }
    // A child's new text (a language change) asks for a layout; without one the link keeps its old width.
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::LayoutRequest) {
            arrange();
            updateGeometry();
        }
        return QWidget::event(e);
    }

private:
    void arrange()
    {
        const int tickH = std::max(tick_->sizeHint().height(), 40);
        const int linkW = link_->sizeHint().width();
        const int linkH = link_->sizeHint().height();
        if (!stacked()) {
            tick_->setGeometry(0, 0, width() - linkW, tickH);
            link_->setGeometry(width() - linkW, (tickH - linkH) / 2, linkW, linkH);
        } else {
            tick_->setGeometry(0, 0, width(), tickH);
            link_->setGeometry(width() - linkW, tickH, linkW, linkH);
        }
        if (heightForWidth(width()) != height())
            updateGeometry();
    }

    // A layout pass asks the row's height many times; each measure of a text shapes it anew, so
    // the width is kept while the button's text and font stay.
    struct TextWidth
    {
        QString text, font;
        double width = 0;
    };
    double textWidth(const QAbstractButton* b) const
    {
        TextWidth& kept = b == tick_ ? tickWidth_ : linkWidth_;
        const QString font = b->font().key();
        if (kept.text != b->text() || kept.font != font)
            kept = {b->text(), font, QFontMetricsF(b->font()).horizontalAdvance(b->text())};
        return kept.width;
    }
    QCheckBox* tick_;
    QAbstractButton* link_;
    mutable TextWidth tickWidth_, linkWidth_;
};

} // namespace

// Builds the widgets of one layout of the page; the page keeps the state.
class LoginPageBuilder
{
public:
    explicit LoginPageBuilder(LoginPage* page) : page_(page), t_(AppTheme::of(page)) {}

    // Sets a text now and again at every language change, while the widget lives.
    template <typename W, typename Set> void bind(W* widget, Tr text, Set set)
    {
        QPointer<W> guarded = widget;
        std::function<bool()> run = [guarded, text, set] {
            if (!guarded)
                return false;
            set(guarded.data(), text());
            return true;
        };
        run();
        page_->retranslators_.push_back(std::move(run));
    }
    // Applies what the theme decides (fonts, glyph colours) now and at every theme change.
    template <typename W> void themed(W* widget, std::function<void(W*, const AppTheme&)> apply)
    {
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
            pal.setColor(QPalette::ButtonText, t.scheme.primary);
            pal.setColor(QPalette::Disabled, QPalette::ButtonText, t.scheme.outline);
            w->setPalette(pal);
            w->setFont(UiText::font(t, t.textTheme.labelLarge));
            if (glyph)
                w->setIcon(UiGlyphs::icon(*glyph, t.scheme.primary, 18));
        });
        return b;
    }

    QWidget* textField(QString* store, Tr hint, Glyph glyph, const QString& key, Tr caption, bool password,
                       QWidget* parent)
    {
        const bool classic = page_->classic_;
        auto* box = new FieldBox(classic, parent);
        box->setObjectName(key + u".box"_s);
        auto* row = new QHBoxLayout(box);
        row->setSpacing(PageLayout::spacingOf(Gap::item));
        auto* edit = new QLineEdit(box);
        edit->setObjectName(key);
        edit->setText(*store);
        bind(edit, hint, [](QLineEdit* w, const QString& v) { w->setPlaceholderText(v); });
        bind(edit, caption, [](QLineEdit* w, const QString& v) { w->setAccessibleName(v); });
        edit->setFrame(false);
        edit->setInputMethodHints(password ? (Qt::ImhHiddenText | Qt::ImhNoPredictiveText | Qt::ImhSensitiveData)
                                           : Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
        if (password && page_->obscurePassword_)
            edit->setEchoMode(QLineEdit::Password);
        // The box draws the frame; the editor is bare.
        edit->setProperty("tessaroBare", true);
        font(edit, [](const AppTheme& t) { return t.textTheme.bodyLarge; });
        QObject::connect(edit, &QLineEdit::textChanged, page_, [store](const QString& text) { *store = text; });
        QPointer<LoginPage> submitter = page_;
        QObject::connect(edit, &QLineEdit::returnPressed, page_, [submitter, key] {
            if (submitter)
                submitter->fieldSubmitted(key);
        });

        if (classic) {
            box->setMinimumHeight(56);
            row->setContentsMargins(0, 14, 0, 14);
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
            row->setContentsMargins(PageLayout::inset(Gap::item, Gap::snug, Gap::snug, Gap::snug));
            row->addWidget(new GlyphBadge(glyph, 36, 22, box));
            auto* column = new QVBoxLayout;
            column->setSpacing(0);
            auto* floating = label(
                caption, [](const AppTheme& t) { return t.textTheme.bodySmall; }, true, box);
            floating->setWordWrap(false);
            column->addWidget(floating);
            column->addWidget(edit);
            row->addLayout(column, 1);
            if (!password) {
                auto* clear = new QToolButton(box);
                clear->setObjectName(key + u".clear"_s);
                clear->setAutoRaise(true);
                clear->setFixedSize(40, 40);
                // A Tab stop here would carry typed text into the wrong field.
                clear->setFocusPolicy(Qt::NoFocus);
                themed<QToolButton>(clear, [](QToolButton* w, const AppTheme& t) {
                    w->setIcon(UiGlyphs::icon(Glyph::close, t.scheme.onSurfaceVariant, 18));
                });
                bind(clear, {u"清空"_s, u"清除"_s, u"Clear"_s},
                     [](QToolButton* w, const QString& v) { w->setToolTip(v); });
                clear->setVisible(!store->isEmpty());
                QObject::connect(edit, &QLineEdit::textChanged, clear,
                                 [clear](const QString& text) { clear->setVisible(!text.isEmpty()); });
                QObject::connect(clear, &QToolButton::clicked, edit, [edit] { edit->clear(); });
                row->addWidget(clear);
            }
        }
        if (password) {
            QPointer<LoginPage> page = page_;
            auto* eye = new EyeButton(page_->obscurePassword_, {}, 24, box);
            eye->setObjectName(u"LoginPage.togglePasswordVisibility"_s);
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
        auto* tick = new QCheckBox;
        bind(tick, {u"记住密码"_s, u"記住密碼"_s, u"Remember password"_s},
             [](QCheckBox* w, const QString& v) { w->setText(v); });
        tick->setObjectName(u"LoginPage.rememberPassword"_s);
        tick->setChecked(page_->rememberPassword_);
        page_->remember_ = tick;
        page_->syncRememberTick();
        QPointer<LoginPage> page = page_;
        QObject::connect(tick, &QCheckBox::toggled, page_, [page, tick](bool on) {
            if (!page)
                return;
            if (on && page->passwordUnkeepable_) {
                const QSignalBlocker quiet(tick);
                tick->setChecked(false);
                Announcer::announce(tick, tick->toolTip());
                return;
            }
            page->setRememberPassword(on);
        });
        QToolButton* link = linkButton(u"LoginPage.forgotPassword"_s,
                                       {u"忘记密码"_s, u"忘記密碼"_s, u"Forgot password"_s}, std::nullopt, nullptr);
        QObject::connect(link, &QToolButton::clicked, page_, [page] {
            if (page)
                launchDetached([page] { return page->pushAndRefill(new ForgetPage); });
        });
        auto* row = new RememberRow(tick, link, parent);
        row->setObjectName(u"LoginPage.rememberRow"_s);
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
        bind(tick, prefix, [joiner](QCheckBox* w, const QString& before) {
            w->setAccessibleName(before + PrivacyRichText::termsLabel() + joiner() + PrivacyRichText::policyLabel());
        });
        QPointer<LoginPage> page = page_;
        QObject::connect(tick, &QCheckBox::clicked, page_, [page](bool on) {
            if (page)
                launchDetached([page, on] { return page->setAgreed(on); });
        });
        page_->agreement_ = tick;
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
        auto* b = new OptionButton(parent);
        b->setObjectName(key);
        b->setCursor(Qt::PointingHandCursor);
        bind(b, title, [](QPushButton* w, const QString& v) { w->setAccessibleName(v); });
        bind(b, caption, [](QPushButton* w, const QString& v) { w->setAccessibleDescription(v); });
        auto* row = new QHBoxLayout(b);
        row->setContentsMargins(PageLayout::inset(Gap::item, Gap::item));
        row->setSpacing(PageLayout::spacingOf(Gap::item));
        // The texts wrap; the tile must never force the card wider than the window.
        row->setSizeConstraint(QLayout::SetNoConstraint);
        b->setMinimumWidth(100);
        auto* circle = new GlyphBadge(glyph, 32, 18, b);
        row->addWidget(circle, 0, Qt::AlignVCenter);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(0);
        auto* t1 = label(
            title, [](const AppTheme& t) { return t.textTheme.titleSmall; }, false, b);
        auto* t2 = label(
            caption, [](const AppTheme& t) { return t.textTheme.bodySmall; }, true, b);
        texts->addWidget(t1);
        texts->addWidget(t2);
        row->addLayout(texts, 1);
        for (QWidget* w : {static_cast<QWidget*>(circle), static_cast<QWidget*>(t1), static_cast<QWidget*>(t2)})
            w->setAttribute(Qt::WA_TransparentForMouseEvents);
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
        auto* reveal = new LoginIntroReveal(LoginIntroTimeline::kFormCard, 16, nullptr, parent);
        // The shadow goes beside the reveal, where the margins around the card leave it room.
        CardShadow::attach(reveal, effectsOf(t_).cardShadow, 20);
        auto* card = new FormCard(false, reveal);
        card->setObjectName(u"LoginPage.formCard"_s);
        const int pad = PageLayout::spacingOf(compact ? Gap::section : Gap::loose);
        auto* column = new QVBoxLayout(card);
        column->setContentsMargins(pad, pad, pad, pad);
        column->setSpacing(0);
        column->addWidget(label(
            {u"欢迎使用"_s, u"歡迎使用"_s, u"Welcome"_s},
            [](const AppTheme& t) { return styled(t.textTheme.headlineSmall, 0, 700); }, false, card));
        column->addSpacing(PageLayout::spacingOf(Gap::snug));
        column->addWidget(label(
            {u"登录账号，开启高效经营之旅"_s, u"登入帳號，開啟高效經營之旅"_s,
             u"Sign in and simplify your daily business"_s},
            [](const AppTheme& t) { return t.textTheme.bodyMedium; }, true, card));
        column->addSpacing(PageLayout::spacingOf(Gap::section));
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
        static_cast<PrimaryActionButton*>(signIn)->setOnPressed([page] {
            if (page)
                launchDetached([page] { return page->login(); });
        });
        reveal->setChild(card);
        return reveal;
    }

    // A rule each side of "other options".
    QBoxLayout* otherOptionsDivider(QWidget* card)
    {
        auto* divider = new QHBoxLayout;
        divider->addStretch(1);
        for (int i = 0; i < 2; ++i) {
            auto* line = new RuleLine(card);
            if (i == 1) {
                auto* caption = label(
                    {u"其他方式"_s, u"其他方式"_s, u"Other options"_s},
                    [](const AppTheme& t) { return t.textTheme.bodySmall; }, true, card);
                caption->setWordWrap(false);
                divider->addWidget(caption);
            }
            divider->addWidget(line, 0, Qt::AlignVCenter);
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
        const double inner =
            (compact ? page_->width() - 2 * section : std::min(480, page_->width() - 2 * loose)) - 2 * pad;
        double needed = 0;
        for (const QString& text : {L10n::text(u"创建您的店铺"_s, u"建立您的店鋪"_s, u"Create your shop"_s),
                                    L10n::text(u"快速了解功能"_s, u"快速了解功能"_s, u"Explore the features"_s)})
            needed =
                std::max(needed, QFontMetricsF(UiText::font(t_, t_.textTheme.bodySmall)).horizontalAdvance(text) + 66);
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
        auto* h = new LoginHero(height, page_->width(), compact, adaptHeight, parent);
        h->setObjectName(u"LoginPage.brandPanel"_s);
        return h;
    }

    QWidget* modern(WindowClass wc, QWidget* parent)
    {
        if (wc.isWide()) {
            auto* root = new QWidget(parent);
            auto* row = new QHBoxLayout(root);
            row->setContentsMargins(0, 0, 0, 0);
            row->setSpacing(0);
            const double available = page_->height();
            const bool adapt = available < 720 || UiText::scale() > 1;
            const int leftWidth = page_->width() * 9 / 20;
            row->addWidget(scrollOf(root, QSize(leftWidth, page_->height()),
                                    [&](QWidget* viewport) {
                                        auto* left = new QWidget(viewport);
                                        auto* leftColumn = new QVBoxLayout(left);
                                        leftColumn->setContentsMargins(0, 0, 0, 0);
                                        LoginHero* h = hero(std::max(available, 340.0), false, adapt, left);
                                        h->setGeometryInputs(std::max(available, 340.0), page_->width() * 9 / 20.0,
                                                             false, adapt);
                                        leftColumn->addWidget(h);
                                        leftColumn->addStretch(1);
                                        return left;
                                    }),
                           9);
            row->addWidget(scrollOf(root, QSize(page_->width() - leftWidth, page_->height()),
                                    [&](QWidget* viewport) {
                                        auto* right = new QWidget(viewport);
                                        auto* rightColumn = new QVBoxLayout(right);
                                        rightColumn->setContentsMargins(0, 0, 0, 0);
                                        if (!adapt)
                                            rightColumn->addStretch(1);
                                        rightColumn->addWidget(
                                            centred(480, PageLayout::spacingOf(Gap::loose), right,
                                                    [&](QWidget* holder) { return formCard(wc, holder); }));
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
            column->addWidget(hero(compact ? 210 : 340, compact, true, body));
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
        PageLayout::column(
            {PageLayout::part(classicPreferences(content), 0, Qt::AlignRight), classicBrand(content), space(Gap::loose),
             classicForm(content, side), space(Gap::card), classicLinks(content),
             PageLayout::part(supportButton(u"LoginPage.classicCustomerService"_s, content), 0, Qt::AlignHCenter)},
            Gap::none, Inset::none, content);
        QBoxLayout* outer = PageLayout::columnLayout(
            {PageLayout::stretch(), PageLayout::part(content, 0, Qt::AlignHCenter), PageLayout::stretch()});
        outer->setContentsMargins(PageLayout::inset(side, Gap::item, side, Gap::loose));
        body->setLayout(outer);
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
        QBoxLayout* names =
            PageLayout::columnLayout({PageLayout::stretch(), name, welcome, PageLayout::stretch()}, Gap::snug);
        PageLayout::row({logo, PageLayout::part(names, 1)}, Gap::section, Inset::none, brand);
        return brand;
    }

    QWidget* classicForm(QWidget* content, Gap side)
    {
        QPointer<LoginPage> page = page_;
        auto* card = new FormCard(true, content);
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
        QObject::connect(signIn, &QPushButton::clicked, page_, [page] {
            if (page)
                launchDetached([page] { return page->login(); });
        });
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
        page_->tryUse_ = demo;
        return PageLayout::rowLayout({PageLayout::stretch(), regist, demo, PageLayout::stretch()}, Gap::section);
    }

private:
    LoginPage* page_;
    const AppTheme& t_;
};

LoginPage::LoginPage(QWidget* parent) : AppPage(parent)
{
    setObjectName(u"LoginPage"_s);
    agreed_ = Prefs::getBool(PrefKeys::privacyAgreed);
    initViewData();
    if (agreed_)
        startup();
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    scope_ = new LoginIntroScope(this);
    root->addWidget(scope_);
    // The layout depends on the size, which the page only gets once it is placed: built then, once.
}

bool LoginPage::event(QEvent* event)
{
    if (isThemeChange(event))
        applyTheme();
    return AppPage::event(event);
}

LoginPage::~LoginPage() = default;

void LoginPage::openMainShell()
{
    // The shell lists the shop home, which opens the shop picker of this area: it is reached by
    // its route name so the two areas do not include each other.
    if (AppPage* shell = PageRoutes::make(u"MainTabsPage"_s))
        AppNavigator::setRoot(shell);
}

void LoginPage::rebuildIfBuilt()
{
    if (content_)
        rebuild();
}

void LoginPage::showEvent(QShowEvent* event)
{
    if (!content_)
        rebuild();
    AppPage::showEvent(event);
    if (dependenciesSeen_)
        return;
    dependenciesSeen_ = true;
    if (agreed_)
        focusFirstEmptyField();
    if (!agreed_) {
        // The consent enters over the page once the page is on screen: it shows nothing in the
        // page's first frame, and making it before that frame would hold the frame back.
        consentAfterPaint_ = true;
        update();
    }
}

void LoginPage::askConsentAfterThisPaint()
{
    consentAfterPaint_ = false;
    QPointer<LoginPage> self = this;
    QTimer::singleShot(0, this, [self] {
        if (self)
            launchDetached([self] { return self->askConsent(); });
    });
}

QCoro::Task<void> LoginPage::askConsent()
{
    QPointer<LoginPage> self = this;
    const bool given = co_await PrivacyConsent::ensure(this);
    if (!self)
        co_return;
    // Said after the consent, which an empty store always asks for and which would cover it.
    if (const std::optional<QString> keptAs = Prefs::takeSetAsideFile())
        Hud::message(damagedPrefsNotice(*keptAs));
    agreed_ = given;
    if (agreement_)
        agreement_->setChecked(given);
    if (given) {
        startup();
        focusFirstEmptyField();
    }
}

void LoginPage::startup()
{
    if (startupDone_)
        return;
    startupDone_ = true;
    LoginStartup::loadBannerList();
}

QCoro::Task<void> LoginPage::setAgreed(bool value)
{
    agreed_ = value;
    if (agreement_ && agreement_->isChecked() != value)
        agreement_->setChecked(value);
    QPointer<LoginPage> self = this;
    co_await Prefs::setBool(PrefKeys::privacyAgreed, value);
    if (self && value)
        startup();
}

QCoro::Task<bool> LoginPage::ensureAgreed()
{
    if (agreed_)
        co_return true;
    if (consentGateOpen_)
        co_return false;
    consentGateOpen_ = true;
    QPointer<LoginPage> self = this;
    bool accepted = false;
    try {
        accepted = co_await ConsentGateDialog::ask(this);
    } catch (...) {
        if (self)
            consentGateOpen_ = false;
        throw;
    }
    if (!self)
        co_return false;
    consentGateOpen_ = false;
    if (!accepted)
        co_return false;
    co_await setAgreed(true);
    co_return bool(self);
}

void LoginPage::initViewData()
{
    code_ = Prefs::getString(PrefKeys::authCode).value_or(QString());
    name_ = Prefs::getString(PrefKeys::userCode).value_or(QString());
    rememberPassword_ = Prefs::getBool(PrefKeys::savePassword);
    pwd_ = rememberPassword_ ? Prefs::getString(PrefKeys::password).value_or(QString()) : QString();
    // Known before any sign-in, so the tick never promises what this system cannot keep; the
    // notice stays for a keyring that answers here and refuses the password later.
    if (!Prefs::canKeepSecrets()) {
        passwordUnkeepable_ = true;
        rememberPassword_ = false;
    }
    syncRememberTick();
}

QCoro::Task<void> LoginPage::pushAndRefill(AppPage* page)
{
    QPointer<AppPage> guarded = page;
    QPointer<LoginPage> self = this;
    bool go = false;
    try {
        go = co_await ensureAgreed();
    } catch (...) {
        delete guarded.data();
        throw;
    }
    if (!go || !self) {
        delete guarded.data();
        co_return;
    }
    co_await AppNavigator::push(page);
    if (!self)
        co_return;
    initViewData();
    rebuildIfBuilt();
}

QCoro::Task<void> LoginPage::login()
{
    if (loggingIn_)
        co_return;
    QPointer<LoginPage> self = this;
    if (!co_await ensureAgreed() || !self)
        co_return;
    const QString code = code_, user = name_, password = pwd_;
    const bool remember = rememberPassword_ && !passwordUnkeepable_;
    bool failed = false;
    try {
        co_await Prefs::setBool(PrefKeys::savePassword, remember);
        const QString waiting = L10n::text(u"请求中..."_s, u"請求中..."_s, u"Signing in..."_s);
        Hud::waiting(waiting);
        if (self) {
            loggingIn_ = true;
            syncEnabled();
        }
        const LoginModel model = co_await AuthRequests::signIn(code, user, password, false);
        const QString sessionId = newLoginSessionId();
        Hud::dismiss();
        const std::optional<QString> storedCode = code, storedUser = user;
        // The password is kept only when the user asked for it; the silent re-login of this run
        // uses the credentials the client holds in memory.
        const std::optional<QString> storedPassword = remember ? std::optional<QString>(password) : std::nullopt;
        co_await Prefs::setString(PrefKeys::authCode, storedCode);
        co_await Prefs::setString(PrefKeys::userCode, storedUser);
        co_await Prefs::setString(PrefKeys::password, storedPassword);
        // Without a keyring the store keeps nothing rather than plain text; "remembered" must
        // not stay on then, or the next page would promise a password it cannot fill in.
        const bool unkept = remember && !Prefs::getString(PrefKeys::password).has_value();
        if (unkept)
            co_await Prefs::setBool(PrefKeys::savePassword, false);
        if (!self)
            co_return;
        loggingIn_ = false;
        syncEnabled();
        if (unkept)
            passwordNotKept();
        co_await loadShop(model, sessionId);
    } catch (const ApiException& e) {
        Hud::loading(e.message());
        failed = true;
    } catch (const std::exception& e) {
        Hud::loading(QString::fromUtf8(e.what()));
        failed = true;
    }
    if (!failed || !self)
        co_return;
    loggingIn_ = false;
    syncEnabled();
    // The disabled button gave the focus away; it goes back to the form to correct it.
    focusFirstEmptyField();
}

QCoro::Task<void> LoginPage::loadShop(LoginModel model, QString loginSessionId)
{
    QPointer<LoginPage> self = this;
    const std::optional<bool> chosen = co_await ShopPickerView::show(this, model, true);
    if (!chosen.value_or(false) || !self)
        co_return;
    Session::instance().beginLogin(model, loginSessionId);
    Hud::dismiss();
    openMainShell();
}

QCoro::Task<void> LoginPage::showTryUse()
{
    QPointer<LoginPage> self = this;
    if (!co_await ensureAgreed() || !self)
        co_return;
    // Named before the await: g++ 12 mishandles temporaries inside co_await expressions.
    const std::function<QWidget*()> builder = [self] {
        return new TryUseView(
            [self](QWidget* chooser, QString mode) { return self ? self->tryLogin(chooser, mode) : nothingToDo(); });
    };
    co_await AdaptiveDialog::show(this, builder);
}

QCoro::Task<void> LoginPage::tryLogin(QWidget* chooser, QString tradeMode)
{
    QPointer<LoginPage> self = this;
    QPointer<QWidget> chooserAlive = chooser;
    try {
        const QString waiting = L10n::text(u"正在登陆..."_s, u"正在登入..."_s, u"Starting demo session..."_s);
        Hud::waiting(waiting);
        const AuthRequests::DemoAccount account = co_await AuthRequests::demoAccount(tradeMode);
        const LoginModel model =
            co_await AuthRequests::signIn(account.authCode, account.userCode, account.password, true);
        const QString sessionId = newLoginSessionId();
        Hud::dismiss();
        if (!self)
            co_return;
        if (!model.ShopID().isEmpty()) {
            if (chooserAlive)
                AppNavigator::pop(chooserAlive);
            Session::instance().beginLogin(model, sessionId);
            Hud::dismiss();
            openMainShell();
            co_return;
        }
        co_await loadShop(model, sessionId);
    } catch (const ApiException& e) {
        Hud::dismiss();
        Hud::error(e.message());
    }
}

QCoro::Task<void> LoginPage::contactCustomerService()
{
    // With no address there is nothing to agree to: the user only hears that it is not set up.
    if (WeChat::customerServiceUrl().isEmpty()) {
        co_await WeChat::showCustomerService();
        co_return;
    }
    QPointer<LoginPage> self = this;
    if (!co_await ensureAgreed() || !self)
        co_return;
    co_await WeChat::showCustomerService();
}

QCoro::Task<void> LoginPage::showClassicPreferences()
{
    const PreferenceFields::Builder fields = [](QWidget* p) {
        return QList<QWidget*>{PreferenceFields::uiStyle(p), PreferenceFields::themeMode(p),
                               PreferenceFields::themePalette(p), PreferenceFields::language(p)};
    };
    const PreferenceFields::Title title = [] { return L10n::text(u"界面风格"_s, u"介面風格"_s, u"Interface style"_s); };
    co_await PreferenceFields::showPanel(this, fields, title);
}

void LoginPage::setRememberPassword(bool on)
{
    rememberPassword_ = on;
    if (on)
        return;
    // Unticked means forgotten now, not at the next sign-in, which may never come.
    launchDetached([]() -> QCoro::Task<void> {
        co_await Prefs::setBool(PrefKeys::savePassword, false);
        co_await Prefs::setString(PrefKeys::password, std::nullopt);
    });
}

void LoginPage::syncRememberTick()
{
    if (!remember_)
        return;
    // It stays a Tab stop that refuses the tick, so a keyboard or screen reader user hears why it is
    // off; a disabled box would be passed by in silence.
    const QString reason = passwordUnkeepable_
        ? L10n::text(u"此系统没有可用的密钥环，无法记住密码"_s, u"此系統沒有可用的金鑰圈，無法記住密碼"_s,
                     u"No keyring answers on this system, so the password "
                     u"cannot be remembered"_s)
        : QString();
    remember_->setToolTip(reason);
    remember_->setAccessibleDescription(reason);
}

void LoginPage::passwordNotKept()
{
    const bool first = !passwordUnkeepable_;
    passwordUnkeepable_ = true;
    rememberPassword_ = false;
    if (remember_) {
        const QSignalBlocker quiet(remember_.data());
        remember_->setChecked(false);
    }
    syncRememberTick();
    if (first)
        Hud::message(L10n::text(u"此系统无法记住密码"_s, u"此系統無法記住密碼"_s,
                                u"This system cannot remember the password"_s));
}

void LoginPage::focusFirstEmptyField()
{
    // After the frame: a dialog closing in this turn hands the focus back first.
    QPointer<LoginPage> self = this;
    FrameScheduler::instance().addPostFrameCallback([self] {
        if (self)
            self->focusFirstEmptyFieldNow();
    });
}

void LoginPage::focusFirstEmptyFieldNow()
{
    if (!agreed_ || !isVisible())
        return;
    QLineEdit* target = nullptr;
    for (const QString& key : {u"LoginPage.codeField"_s, u"LoginPage.nameField"_s, u"LoginPage.pwdField"_s}) {
        auto* edit = findChild<QLineEdit*>(key);
        if (edit && edit->text().isEmpty()) {
            target = edit;
            break;
        }
        if (edit)
            target = edit; // all filled: the password, the likeliest to correct
    }
    if (!target)
        return;
    target->setFocus(Qt::OtherFocusReason);
    if (!target->text().isEmpty())
        target->selectAll();
}

void LoginPage::fieldSubmitted(const QString& key)
{
    // Enter goes on to the next field, and from the password signs in as the button does.
    const QStringList order = {u"LoginPage.codeField"_s, u"LoginPage.nameField"_s, u"LoginPage.pwdField"_s};
    const qsizetype at = order.indexOf(key);
    if (at < 0)
        return;
    for (qsizetype i = at + 1; i < order.size(); ++i) {
        if (auto* next = findChild<QLineEdit*>(order[i]); next && next->isVisible()) {
            next->setFocus(Qt::TabFocusReason);
            next->selectAll();
            return;
        }
    }
    if (signIn_ && signIn_->isEnabled() && signIn_->isVisible())
        signIn_->click();
}

void LoginPage::syncEnabled()
{
    if (signIn_)
        signIn_->setEnabled(!loggingIn_);
    // The classic demo link waits for the sign-in; the modern one stays available.
    if (tryUse_)
        tryUse_->setEnabled(!loggingIn_);
}

void LoginPage::rebuild()
{
    classic_ = isClassicUi(AppTheme::of(this));
    windowClass_ = WindowClass::forWidth(width() > 0 ? width() : 1000);
    builtHeight_ = height();
    builtWidth_ = width();
    // The focused field goes with the old widgets; its namesake in the new layout takes it over.
    const QWidget* focused = QApplication::focusWidget();
    const QString focusedKey = focused && isAncestorOf(focused) ? focused->objectName() : QString();
    delete content_;
    retranslators_.clear();
    restylers_.clear();
    signIn_.clear();
    tryUse_.clear();
    agreement_.clear();
    LoginPageBuilder builder(this);
    auto* stack = new QWidget(scope_);
    auto* layers = new QStackedLayout(stack);
    layers->setStackingMode(QStackedLayout::StackAll);
    auto* backdrop = new LoginIntroBackdrop(stack);
    QWidget* body = classic_ ? builder.classic(stack) : builder.modern(windowClass_, stack);
    auto* overlay = new LoginIntroOverlay(stack);
    layers->addWidget(backdrop);
    layers->addWidget(body);
    layers->addWidget(overlay);
    layers->setCurrentWidget(body);
    overlay->raise();
    content_ = stack;
    if (!scope_->layout()) {
        auto* l = new QVBoxLayout(scope_);
        l->setContentsMargins(0, 0, 0, 0);
    }
    scope_->layout()->addWidget(stack);
    syncEnabled();
    update();
    if (QWidget* again = focusedKey.isEmpty() ? nullptr : findChild<QWidget*>(focusedKey))
        again->setFocus(Qt::OtherFocusReason);
    else if (dependenciesSeen_)
        focusFirstEmptyField();
}

void LoginPage::resizeEvent(QResizeEvent* event)
{
    AppPage::resizeEvent(event);
    if (!content_) {
        rebuild();
        return;
    }
    const WindowClass wc = WindowClass::forWidth(width());
    const bool wideHeightChanged = !classic_ && wc.isWide() && height() != builtHeight_;
    const bool classicNarrowChanged = classic_ && (width() <= 340) != (builtWidth_ <= 340);
    if (wc != windowClass_ || wideHeightChanged || classicNarrowChanged) {
        if (rebuildPending_)
            return;
        rebuildPending_ = true;
        QPointer<LoginPage> self = this;
        QMetaObject::invokeMethod(
            this,
            [self] {
                if (!self)
                    return;
                self->rebuildPending_ = false;
                self->rebuild();
            },
            Qt::QueuedConnection);
    }
}

void LoginPage::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    AppPage::changeEvent(event);
}

void LoginPage::retranslate()
{
    std::erase_if(retranslators_, [](const std::function<bool()>& run) { return !run(); });
    syncRememberTick();
}

void LoginPage::applyTheme()
{
    if (!content_)
        return;
    // Only the other style needs the other layout; colours and fonts change in place.
    if (isClassicUi(AppTheme::of(this)) != classic_) {
        rebuild();
        return;
    }
    std::erase_if(restylers_, [](const std::function<bool()>& run) { return !run(); });
    for (QWidget* w : findChildren<QWidget*>())
        w->update();
    update();
}

namespace {

// The glow over the page's surface, centred and sized as the theme's gradient says, left out where `skip`
// lies (an opaque hero paints over it there).
void drawGlow(QPainter& p, const RadialGradientSpec& g, double scale, const QColor& surface, const QRect& area,
              const QRegion& skip)
{
    const QPointF centre(area.width() / 2.0 * (1 + g.center.x()), area.height() / 2.0 * (1 + g.center.y()));
    QRadialGradient radial(centre, g.radius * std::max(area.width(), area.height()) / 2.0 * scale);
    for (qsizetype i = 0; i < g.colors.size(); ++i)
        radial.setColorAt(g.stops.size() == g.colors.size() ? g.stops[i]
                                                            : double(i) / std::max<qsizetype>(1, g.colors.size() - 1),
                          g.colors[i]);
    // The glow covers the whole page: the surface under it is blended in, not painted first.
    for (const QRect& part : QRegion(area).subtracted(skip))
        PaintUtils::fillRadialOver(&p, part, radial, surface);
}

// Everything drawGlow() depends on besides the size; the first part is its version: change it when
// the drawing changes.
QString glowKey(const RadialGradientSpec& g, double scale, const QColor& surface, const QRegion& skip)
{
    QString key = QStringLiteral("login-glow-1/%1,%2,%3/%4/%5:")
                      .arg(g.center.x(), 0, 'g', 17)
                      .arg(g.center.y(), 0, 'g', 17)
                      .arg(g.radius, 0, 'g', 17)
                      .arg(scale, 0, 'g', 17)
                      .arg(surface.rgba(), 0, 16);
    for (const QColor& c : g.colors)
        key += QString::number(c.rgba(), 16) + u',';
    key += u':';
    for (double stop : g.stops)
        key += QString::number(stop, 'g', 17) + u',';
    for (const QRect& r : skip)
        key += QStringLiteral("/%1,%2,%3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    return key;
}

} // namespace

QRegion LoginPage::glowCover() const
{
    QRegion cover;
    for (const LoginHero* hero : findChildren<LoginHero*>())
        if (hero->isVisible() && hero->paintsOpaque())
            cover += hero->visibleRegion().translated(hero->mapTo(this, QPoint(0, 0)));
    return cover;
}

void LoginPage::paintEvent(QPaintEvent*)
{
    if (consentAfterPaint_)
        askConsentAfterThisPaint();
    const AppTheme& t = AppTheme::of(this);
    QPainter p(this);
    if (classic_ || windowClass_ == WindowClass::compact) {
        p.fillRect(rect(), t.scheme.surface);
        return;
    }
    // The ambient glow of wide layouts; at the completed intro its scale is 1.
    const RadialGradientSpec g = ambientOf(t).page;
    const double scale = LoginIntroTimeline::waves(LoginIntroScope::progressOf(this));
    const double dpr = devicePixelRatioF();
    // The hero beside the form is opaque: the glow beneath it would be painted twice.
    const QRegion cover = glowCover();
    // The glow is opaque and covers the whole page, and a radial gradient over the whole window is
    // much of the page's painting: it is kept as a picture, except at a fractional scale or over
    // a translucent surface.
    if (dpr != std::round(dpr) || t.scheme.surface.alpha() != 255) {
        glow_.forget();
        drawGlow(p, g, scale, t.scheme.surface, rect(), cover);
        return;
    }
    // A start finds the glow it drew last time in the paint cache.
    glow_.paint(
        p, this, Glow{g, scale, t.scheme.surface},
        [&](QPainter& to) { drawGlow(to, g, scale, t.scheme.surface, rect(), cover); }, cover, u"login-glow"_s,
        glowKey(g, scale, t.scheme.surface, cover));
}
