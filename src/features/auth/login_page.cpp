#include "features/auth/login_page.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/model/j.h"
#include "core/net/api.h"
#include "core/platform/device_services.h"
#include "core/session/session.h"
#include "core/storage/pref_keys.h"
#include "core/storage/prefs.h"
#include "core/ui/adaptive/adaptive_dialog.h"
#include "core/ui/frame_scheduler.h"
#include "core/ui/hud.h"
#include "core/ui/theme/app_images.h"
#include "core/ui/theme/app_style.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/card_shadow.h"
#include "core/ui/theme/preference_fields.h"
#include "core/ui/ui_text.h"
#include "core/ui/theme/theme_manager.h"
#include "core/ui/ui_colors.h"
#include "features/auth/demo_login.h"
#include "features/auth/login_hero.h"
#include "features/auth/login_icons.h"
#include "features/auth/login_intro.h"
#include "features/auth/auth_fields.h"
#include "features/auth/forget_password_page.h"
#include "features/auth/register_page.h"
#include "features/auth/login_startup.h"
#include "features/auth/shop_picker_view.h"
#include "features/privacy/privacy_consent.h"
#include "features/shell/main_tabs_page.h"
#include "packages/talvo_ui/app_fonts.h"
#include "packages/talvo_ui/primary_action_button.h"

#include <QCheckBox>
#include <QEvent>
#include <QFile>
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
#include <QToolButton>
#include <QUuid>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

QString tr3(const char16_t* zh, const char16_t* zhHant, const char16_t* en)
{
    return L10n::text(QString::fromUtf16(zh), QString::fromUtf16(zhHant), QString::fromUtf16(en));
}

QCoro::Task<void> nothingToDo()
{
    co_return;
}

QString newLoginSessionId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

QFont fontOf(const AppTheme& t, const TextStyle& s, double size = 0, int weight = 0)
{
    return AppFonts::font(t.fontFamily, (size > 0 ? size : s.size) * UiText::scale(),
                          weight > 0 ? weight : s.weight);
}

QLabel* label(const QString& text, const QFont& font, const QColor& color, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setFont(font);
    l->setWordWrap(true);
    l->setStyleSheet(u"color: %1; background: transparent;"_s.arg(UiColors::css(color)));
    return l;
}

// Style sheet selector of one object; dots in our object names would read as class selectors.
QString idSelector(const QString& objectName)
{
    return u"#"_s + QString(objectName).replace(u'.', u"\\."_s);
}

// A scroll area whose content is built straight inside it: moving a built subtree to another
// parent would restyle every widget in it again.
QScrollArea* scrollOf(QWidget* parent, const std::function<QWidget*(QWidget* viewport)>& build)
{
    auto* scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(u"QScrollArea { background: transparent; }"_s);
    scroll->viewport()->setAutoFillBackground(false);
    QWidget* content = build(scroll->viewport());
    content->setAutoFillBackground(false);
    scroll->setWidget(content);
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

// A tile button whose wrapping texts make it taller rather than being cut.
class OptionButton : public QPushButton
{
public:
    using QPushButton::QPushButton;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override
    {
        return std::max(56, layout() ? layout()->totalHeightForWidth(w) : 56);
    }
    QSize minimumSizeHint() const override { return QSize(120, 56); }
    QSize sizeHint() const override { return QSize(180, heightForWidth(180)); }
};

// "Remember password" and the forgot link: one line when both fit, else the link below, at the end.
class RememberRow : public QWidget
{
public:
    RememberRow(QCheckBox* tick, QPushButton* link, QWidget* parent) : QWidget(parent), tick_(tick), link_(link)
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
        return fitsOnOneLine(textWidth(tick_), textWidth(link_), w) ? std::max(rowH, 40)
                                                                    : std::max(tick_->sizeHint().height(), 40)
                                                                          + link_->sizeHint().height();
    }
    QSize sizeHint() const override { return QSize(320, heightForWidth(width() > 0 ? width() : 320)); }

protected:
    void resizeEvent(QResizeEvent*) override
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

private:
    static double textWidth(const QAbstractButton* b)
    {
        return QFontMetricsF(b->font()).horizontalAdvance(b->text());
    }
    QCheckBox* tick_;
    QPushButton* link_;
};

} // namespace

// Builds the widgets of one layout of the page; the page keeps the state.
class LoginPageBuilder
{
public:
    explicit LoginPageBuilder(LoginPage* page) : page_(page), t_(AppTheme::of(page)) {}

    QWidget* textField(QString* store, const QString& hint, LoginIcons::Glyph glyph, const QString& key,
                       const QString& caption, bool password, QWidget* parent)
    {
        const bool classic = page_->classic_;
        auto* box = new QFrame(parent);
        box->setObjectName(key + u".box"_s);
        auto* row = new QHBoxLayout(box);
        row->setSpacing(10);
        auto* edit = new QLineEdit(box);
        edit->setObjectName(key);
        edit->setText(*store);
        edit->setPlaceholderText(hint);
        edit->setAccessibleName(caption);
        edit->setFrame(false);
        edit->setInputMethodHints(password ? (Qt::ImhHiddenText | Qt::ImhNoPredictiveText | Qt::ImhSensitiveData)
                                           : Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
        if (password && page_->obscurePassword_)
            edit->setEchoMode(QLineEdit::Password);
        edit->setStyleSheet(u"QLineEdit { background: transparent; border: none; padding: 0; }"_s);
        edit->setFont(fontOf(t_, t_.textTheme.bodyLarge));
        QObject::connect(edit, &QLineEdit::textChanged, page_, [store](const QString& text) { *store = text; });

        if (classic) {
            box->setMinimumHeight(56);
            row->setContentsMargins(0, 14, 0, 14);
            const QString image = glyph == LoginIcons::Glyph::phone     ? u"dl手机号码"_s
                                  : glyph == LoginIcons::Glyph::account ? u"dl用户账号"_s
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
                mark->setPixmap(LoginIcons::icon(glyph, t_.scheme.onSurfaceVariant, 24).pixmap(24, 24));
                mark->setAlignment(Qt::AlignCenter);
                prefix = mark;
            }
            prefix->setFixedSize(28, 28);
            row->addWidget(prefix);
            row->addWidget(edit, 1);
            box->setStyleSheet(u"QFrame%1 { background: transparent; border: none; border-bottom: 1px solid %2; }"_s.arg(
                idSelector(box->objectName()), UiColors::css(t_.scheme.outline)));
        } else {
            box->setMinimumHeight(60);
            row->setContentsMargins(10, 6, 6, 6);
            auto* circle = new QLabel(box);
            circle->setFixedSize(36, 36);
            circle->setAlignment(Qt::AlignCenter);
            circle->setPixmap(LoginIcons::icon(glyph, t_.scheme.primary, 22).pixmap(22, 22));
            QColor tint = t_.scheme.primary;
            tint.setAlphaF(0.12);
            circle->setStyleSheet(u"background: %1; border-radius: 18px;"_s.arg(UiColors::css(tint)));
            row->addWidget(circle);
            auto* column = new QVBoxLayout;
            column->setSpacing(0);
            auto* floating = label(caption, fontOf(t_, t_.textTheme.bodySmall), t_.scheme.onSurfaceVariant, box);
            floating->setWordWrap(false);
            column->addWidget(floating);
            column->addWidget(edit);
            row->addLayout(column, 1);
            const bool artwork = ambientOf(t_).artworkOpacity > 0;
            QColor enabled = artwork ? t_.scheme.primary : t_.components.inputBorder;
            if (artwork)
                enabled.setAlphaF(0.16);
            box->setStyleSheet(
                u"QFrame%1 { background: %2; border: 1px solid %3; border-radius: 14px; }"_s.arg(
                    idSelector(box->objectName()), UiColors::css(t_.scheme.surfaceContainerLow), UiColors::css(enabled)));
            if (!password) {
                auto* clear = new QToolButton(box);
                clear->setObjectName(key + u".clear"_s);
                clear->setAutoRaise(true);
                clear->setFixedSize(40, 40);
                clear->setIcon(LoginIcons::icon(LoginIcons::Glyph::close, t_.scheme.onSurfaceVariant, 18));
                clear->setToolTip(tr3(u"清空", u"清除", u"Clear"));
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
        column->addWidget(textField(&page_->code_, tr3(u"请输入注册手机号", u"請輸入註冊手機號", u"Enter your registered mobile number"),
                                    LoginIcons::Glyph::phone, u"LoginPage.codeField"_s,
                                    tr3(u"手机号", u"手機號", u"Mobile"), false, parent));
        column->addSpacing(gap);
        column->addWidget(textField(&page_->name_, tr3(u"请输入用户账号", u"請輸入使用者帳號", u"Enter your account"),
                                    LoginIcons::Glyph::account, u"LoginPage.nameField"_s,
                                    tr3(u"账号", u"帳號", u"Account"), false, parent));
        column->addSpacing(gap);
        column->addWidget(textField(&page_->pwd_, tr3(u"请输入登录密码", u"請輸入登入密碼", u"Enter your password"),
                                    LoginIcons::Glyph::lock, u"LoginPage.pwdField"_s, tr3(u"密码", u"密碼", u"Password"),
                                    true, parent));
        return parent;
    }

    QWidget* rememberAndForgotRow(QWidget* parent)
    {
        auto* tick = new QCheckBox(tr3(u"记住密码", u"記住密碼", u"Remember password"));
        tick->setObjectName(u"LoginPage.rememberPassword"_s);
        tick->setChecked(page_->rememberPassword_);
        QPointer<LoginPage> page = page_;
        QObject::connect(tick, &QCheckBox::toggled, page_, [page](bool on) { page->rememberPassword_ = on; });
        auto* link = new QPushButton(tr3(u"忘记密码", u"忘記密碼", u"Forgot password"));
        link->setObjectName(u"LoginPage.forgotPassword"_s);
        link->setFlat(true);
        link->setCursor(Qt::PointingHandCursor);
        link->setStyleSheet(u"QPushButton { color: %1; border: none; background: transparent; padding: 4px 8px; }"_s.arg(
            UiColors::css(t_.scheme.primary)));
        link->setFont(fontOf(t_, t_.textTheme.labelLarge));
        QObject::connect(link, &QPushButton::clicked, page_, [page] {
            if (page)
                page->pushAndRefill(new ForgetPage);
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
        h->setSpacing(4);
        const QString prefix = tr3(u"已同意", u"已同意", u"I have agreed to the ");
        const QString joiner = tr3(u"及", u"及", u" and ");
        auto* tick = new QCheckBox(row);
        tick->setObjectName(u"LoginPage.agreement"_s);
        tick->setChecked(page_->agreed_);
        tick->setAccessibleName(prefix + PrivacyRichText::termsLabel() + joiner + PrivacyRichText::policyLabel());
        QPointer<LoginPage> page = page_;
        QObject::connect(tick, &QCheckBox::clicked, page_, [page](bool on) {
            if (page)
                page->setAgreed(on);
        });
        page_->agreement_ = tick;
        h->addWidget(tick, 0, Qt::AlignTop);
        TextStyle style = t_.textTheme.bodySmall;
        style.size = 12;
        style.letterSpacing = 0;
        auto* sentence = new PrivacyRichText(prefix, joiner, QString(), fontOf(t_, style), true, row);
        sentence->setObjectName(u"LoginPage.agreementText"_s);
        h->addWidget(sentence, 1);
        return row;
    }

    QPushButton* modernSignIn(QWidget* parent)
    {
        auto* b = new PrimaryActionButton(LoginIcons::icon(LoginIcons::Glyph::arrow, t_.scheme.onPrimary, 18),
                                          tr3(u"登录", u"登入", u"Sign in"), parent);
        b->setObjectName(u"LoginPage.signIn"_s);
        b->setLayoutDirection(Qt::RightToLeft); // the arrow mark at the end
        b->setMinimumHeight(48);
        b->setFont(fontOf(t_, t_.textTheme.titleLarge, 0, 600));
        return b;
    }

    QPushButton* optionButton(const QString& key, LoginIcons::Glyph glyph, const QString& title, const QString& caption,
                              QWidget* parent)
    {
        auto* b = new OptionButton(parent);
        b->setObjectName(key);
        b->setCursor(Qt::PointingHandCursor);
        b->setAccessibleName(title);
        b->setAccessibleDescription(caption);
        b->setStyleSheet(u"QPushButton%1 { background: %2; border: 1px solid %3; border-radius: 14px; }"
                         "QPushButton%1:hover { background: %4; }"_s.arg(
                             idSelector(key), UiColors::css(t_.scheme.surfaceContainerLow), UiColors::css(t_.scheme.outlineVariant),
                             UiColors::css(t_.scheme.surfaceContainer)));
        auto* row = new QHBoxLayout(b);
        row->setContentsMargins(10, 8, 10, 8);
        row->setSpacing(10);
        // The texts wrap; the tile must never force the card wider than the window.
        row->setSizeConstraint(QLayout::SetNoConstraint);
        b->setMinimumWidth(100);
        auto* circle = new QLabel(b);
        circle->setFixedSize(32, 32);
        circle->setAlignment(Qt::AlignCenter);
        circle->setPixmap(LoginIcons::icon(glyph, t_.scheme.primary, 18).pixmap(18, 18));
        QColor tint = t_.scheme.primary;
        tint.setAlphaF(0.12);
        circle->setStyleSheet(u"background: %1; border-radius: 16px;"_s.arg(UiColors::css(tint)));
        row->addWidget(circle, 0, Qt::AlignVCenter);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(0);
        auto* t1 = label(title, fontOf(t_, t_.textTheme.titleSmall), t_.scheme.onSurface, b);
        auto* t2 = label(caption, fontOf(t_, t_.textTheme.bodySmall), t_.scheme.onSurfaceVariant, b);
        texts->addWidget(t1);
        texts->addWidget(t2);
        row->addLayout(texts, 1);
        for (QWidget* w : {static_cast<QWidget*>(circle), static_cast<QWidget*>(t1), static_cast<QWidget*>(t2)})
            w->setAttribute(Qt::WA_TransparentForMouseEvents);
        return b;
    }

    QPushButton* supportButton(const QString& key, QWidget* parent)
    {
        auto* b = new QPushButton(LoginIcons::icon(LoginIcons::Glyph::support, t_.scheme.primary, 18),
                                  tr3(u"联系客服", u"聯絡客服", u"Contact customer service"), parent);
        b->setObjectName(key);
        b->setFlat(true);
        b->setCursor(Qt::PointingHandCursor);
        b->setMinimumHeight(40);
        b->setStyleSheet(u"QPushButton { color: %1; border: none; background: transparent; }"_s.arg(
            UiColors::css(t_.scheme.primary)));
        QPointer<LoginPage> page = page_;
        QObject::connect(b, &QPushButton::clicked, page_, [page] {
            if (page)
                page->contactCustomerService();
        });
        return b;
    }

    QWidget* formCard(WindowClass wc, QWidget* parent)
    {
        const bool compact = wc == WindowClass::compact;
        auto* reveal = new LoginIntroReveal(LoginIntroTimeline::kFormCard, 16, nullptr, parent);
        // The shadow goes beside the reveal, where the margins around the card leave it room.
        CardShadow::attach(reveal, effectsOf(t_).cardShadow, 20);
        auto* card = new QFrame(reveal);
        card->setObjectName(u"LoginPage.formCard"_s);
        card->setStyleSheet(u"QFrame#LoginPage\\.formCard { background: %1; border-radius: 20px; }"_s.arg(
            UiColors::css(t_.scheme.surfaceContainerLowest.isValid() ? t_.scheme.surfaceContainerLowest : t_.scheme.surface)));
        const int pad = compact ? 16 : 24;
        auto* column = new QVBoxLayout(card);
        column->setContentsMargins(pad, pad, pad, pad);
        column->setSpacing(0);
        column->addWidget(label(tr3(u"欢迎使用", u"歡迎使用", u"Welcome"), fontOf(t_, t_.textTheme.headlineSmall, 0, 700),
                                t_.scheme.onSurface, card));
        column->addSpacing(6);
        column->addWidget(label(tr3(u"登录账号，开启高效经营之旅", u"登入帳號，開啟高效經營之旅", u"Sign in and simplify your daily business"),
                                fontOf(t_, t_.textTheme.bodyMedium), t_.scheme.onSurfaceVariant, card));
        column->addSpacing(16);
        fields(card, column, 12);
        column->addSpacing(8);
        column->addWidget(rememberAndForgotRow(card));
        column->addWidget(agreementRow(card));
        column->addSpacing(8);
        QPushButton* signIn = modernSignIn(card);
        page_->signIn_ = signIn;
        column->addWidget(signIn);
        column->addSpacing(12);

        auto* divider = new QHBoxLayout;
        divider->addStretch(1);
        for (int i = 0; i < 2; ++i) {
            auto* line = new QFrame(card);
            line->setFixedSize(24, 1);
            line->setStyleSheet(u"background: %1;"_s.arg(UiColors::css(t_.scheme.outlineVariant)));
            if (i == 1) {
                auto* caption = label(tr3(u"其他方式", u"其他方式", u"Other options"), fontOf(t_, t_.textTheme.bodySmall),
                                      t_.scheme.onSurfaceVariant, card);
                caption->setWordWrap(false);
                divider->addWidget(caption);
            }
            divider->addWidget(line, 0, Qt::AlignVCenter);
        }
        divider->addStretch(1);
        column->addLayout(divider);
        column->addSpacing(8);

        QPushButton* regist = optionButton(u"LoginPage.register"_s, LoginIcons::Glyph::shop, tr3(u"商家注册", u"商家註冊", u"Register"),
                                           tr3(u"创建您的店铺", u"建立您的店鋪", u"Create your shop"), card);
        QPushButton* demo = optionButton(u"LoginPage.tryUse"_s, LoginIcons::Glyph::person, tr3(u"体验使用", u"體驗使用", u"Try demo"),
                                         tr3(u"快速了解功能", u"快速了解功能", u"Explore the features"), card);
        // Side by side unless the text is scaled up, or the captions would not fit half the card.
        const double inner = (compact ? page_->width() - 32 : std::min(480, page_->width() - 48)) - 2 * pad;
        double needed = 0;
        for (const QString& text : {tr3(u"创建您的店铺", u"建立您的店鋪", u"Create your shop"),
                                    tr3(u"快速了解功能", u"快速了解功能", u"Explore the features")})
            needed = std::max(needed, QFontMetricsF(fontOf(t_, t_.textTheme.bodySmall)).horizontalAdvance(text) + 66);
        const bool stack = UiText::scale() > 1.4 || needed > (inner - 8) / 2;
        QBoxLayout* options = stack ? static_cast<QBoxLayout*>(new QVBoxLayout) : static_cast<QBoxLayout*>(new QHBoxLayout);
        options->setSpacing(8);
        options->addWidget(regist, 1);
        options->addWidget(demo, 1);
        column->addLayout(options);
        connectRegister(regist);
        connectDemo(demo);
        column->addSpacing(4);
        column->addWidget(supportButton(u"LoginPage.customerService"_s, card), 0, Qt::AlignHCenter);

        QPointer<LoginPage> page = page_;
        static_cast<PrimaryActionButton*>(signIn)->setOnPressed([page] {
            if (page)
                page->login();
        });
        reveal->setChild(card);
        return reveal;
    }

    void connectRegister(QPushButton* b)
    {
        QPointer<LoginPage> page = page_;
        QObject::connect(b, &QPushButton::clicked, page_, [page] {
            if (page)
                page->pushAndRefill(new RegistPage);
        });
    }

    void connectDemo(QPushButton* b)
    {
        QPointer<LoginPage> page = page_;
        QObject::connect(b, &QPushButton::clicked, page_, [page] {
            if (page)
                page->showTryUse();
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
            row->addWidget(scrollOf(root, [&](QWidget* viewport) {
                auto* left = new QWidget(viewport);
                auto* leftColumn = new QVBoxLayout(left);
                leftColumn->setContentsMargins(0, 0, 0, 0);
                LoginHero* h = hero(std::max(available, 340.0), false, adapt, left);
                h->setGeometryInputs(std::max(available, 340.0), page_->width() * 9 / 20.0, false, adapt);
                leftColumn->addWidget(h);
                leftColumn->addStretch(1);
                return left;
            }), 9);
            row->addWidget(scrollOf(root, [&](QWidget* viewport) {
                auto* right = new QWidget(viewport);
                auto* rightColumn = new QVBoxLayout(right);
                rightColumn->setContentsMargins(0, 0, 0, 0);
                if (!adapt)
                    rightColumn->addStretch(1);
                rightColumn->addWidget(centred(480, 24, right, [&](QWidget* holder) { return formCard(wc, holder); }));
                rightColumn->addStretch(1);
                return right;
            }), 11);
            return root;
        }
        const bool compact = wc == WindowClass::compact;
        auto* scroll = scrollOf(parent, [&](QWidget* viewport) {
            auto* body = new QWidget(viewport);
            auto* column = new QVBoxLayout(body);
            column->setContentsMargins(0, 0, 0, 0);
            column->setSpacing(0);
            column->addWidget(hero(compact ? 210 : 340, compact, true, body));
            column->addWidget(centred(compact ? 0 : 480, compact ? 16 : 24, body,
                                      [&](QWidget* holder) { return formCard(wc, holder); }));
            column->addStretch(1);
            return body;
        });
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        return scroll;
    }

    QWidget* classic(QWidget* parent)
    {
        const bool narrow = page_->width() <= 340;
        return scrollOf(parent, [&](QWidget* viewport) { return classicBody(narrow, viewport); });
    }

    QWidget* classicBody(bool narrow, QWidget* viewport)
    {
        auto* body = new QWidget(viewport);
        body->setObjectName(u"LoginPage.classicLayout"_s);
        // Styled before it has children, so they are styled once.
        body->setStyleSheet(u"QWidget#LoginPage\\.classicLayout { background: transparent; }"_s);
        auto* outer = new QVBoxLayout(body);
        outer->setContentsMargins(narrow ? 12 : 16, 8, narrow ? 12 : 16, 24);
        outer->addStretch(1);
        auto* content = new QWidget(body);
        content->setMaximumWidth(460);
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);

        auto* prefs = new QToolButton(content);
        prefs->setObjectName(u"LoginPage.classicPreferences"_s);
        prefs->setAutoRaise(true);
        prefs->setFixedSize(44, 44);
        prefs->setIcon(LoginIcons::icon(LoginIcons::Glyph::settings, t_.scheme.onSurfaceVariant));
        prefs->setToolTip(tr3(u"界面风格", u"介面風格", u"Interface style"));
        QPointer<LoginPage> page = page_;
        QObject::connect(prefs, &QToolButton::clicked, page_, [page] {
            if (page)
                page->showClassicPreferences();
        });
        column->addWidget(prefs, 0, Qt::AlignRight);

        auto* brand = new QWidget(content);
        brand->setObjectName(u"LoginPage.brandPanel"_s);
        auto* brandRow = new QHBoxLayout(brand);
        brandRow->setContentsMargins(0, 0, 0, 0);
        brandRow->setSpacing(16);
        brandRow->addWidget(new ClassicLoginBrand(u"gLogo3"_s, brand));
        auto* names = new QVBoxLayout;
        names->setSpacing(6);
        names->addStretch(1);
        names->addWidget(label(LoginHero::displayName(), fontOf(t_, t_.textTheme.titleLarge, 23, 700), t_.scheme.onSurface, brand));
        names->addWidget(label(tr3(u"欢迎使用", u"歡迎使用", u"Welcome"), fontOf(t_, t_.textTheme.bodyLarge),
                               t_.scheme.onSurfaceVariant, brand));
        names->addStretch(1);
        brandRow->addLayout(names, 1);
        column->addWidget(brand);
        column->addSpacing(24);

        auto* card = new QFrame(content);
        card->setObjectName(u"LoginPage.formCard"_s);
        card->setStyleSheet(u"QFrame#LoginPage\\.formCard { background: %1; border: 1px solid %2; border-radius: 12px; }"_s.arg(
            UiColors::css(t_.scheme.surface), UiColors::css(t_.scheme.outlineVariant)));
        auto* form = new QVBoxLayout(card);
        const int pad = narrow ? 12 : 16;
        form->setContentsMargins(pad, pad, pad, pad);
        form->setSpacing(0);
        fields(card, form, 12);
        form->addSpacing(4);
        form->addWidget(rememberAndForgotRow(card));
        form->addWidget(agreementRow(card));
        form->addSpacing(8);
        auto* signIn = new QPushButton(tr3(u"登录", u"登入", u"Sign in"), card);
        signIn->setObjectName(u"LoginPage.classicLogin"_s);
        signIn->setProperty(kFilledProperty, true);
        signIn->setMinimumHeight(52);
        signIn->setFont(fontOf(t_, t_.textTheme.titleMedium));
        QObject::connect(signIn, &QPushButton::clicked, page_, [page] {
            if (page)
                page->login();
        });
        page_->signIn_ = signIn;
        form->addWidget(signIn);
        column->addWidget(card);
        column->addSpacing(12);

        auto* links = new QHBoxLayout;
        links->setSpacing(16);
        links->addStretch(1);
        auto* regist = new QPushButton(tr3(u"商家注册", u"商家註冊", u"Register"), content);
        regist->setObjectName(u"LoginPage.classicRegister"_s);
        auto* demo = new QPushButton(tr3(u"体验使用", u"體驗使用", u"Try demo"), content);
        demo->setObjectName(u"LoginPage.classicTryUse"_s);
        for (QPushButton* b : {regist, demo}) {
            b->setFlat(true);
            b->setMinimumHeight(40);
            b->setCursor(Qt::PointingHandCursor);
            b->setStyleSheet(u"QPushButton { color: %1; border: none; background: transparent; padding: 4px 12px; }"
                             "QPushButton:disabled { color: %2; }"_s.arg(UiColors::css(t_.scheme.primary),
                                                                         UiColors::css(t_.scheme.outline)));
            links->addWidget(b);
        }
        links->addStretch(1);
        connectRegister(regist);
        connectDemo(demo);
        page_->tryUse_ = demo;
        column->addLayout(links);
        column->addWidget(supportButton(u"LoginPage.classicCustomerService"_s, content), 0, Qt::AlignHCenter);

        outer->addWidget(content, 0, Qt::AlignHCenter);
        content->setMinimumWidth(std::min(460, std::max(0, page_->width() - 2 * (narrow ? 12 : 16))));
        outer->addStretch(1);
        return body;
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
    connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, [this] { rebuildIfBuilt(); });
    // The layout depends on the size, which the page only gets once it is placed: built then, once.
}

LoginPage::~LoginPage() = default;

void LoginPage::openMainShell()
{
    AppNavigator::setRoot(new MainTabsPage);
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
    if (!agreed_) {
        QPointer<LoginPage> self = this;
        FrameScheduler::instance().addPostFrameCallback([self] {
            if (self)
                self->askConsent();
        });
    }
}

QCoro::Task<void> LoginPage::askConsent()
{
    QPointer<LoginPage> self = this;
    const bool given = co_await PrivacyConsent::ensure(this);
    if (!self)
        co_return;
    agreed_ = given;
    if (agreement_)
        agreement_->setChecked(given);
    if (given)
        startup();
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
    const bool remember = rememberPassword_;
    try {
        co_await Prefs::setBool(PrefKeys::savePassword, remember);
        const QString waiting = tr3(u"请求中...", u"請求中...", u"Signing in...");
        Hud::waiting(waiting);
        if (self) {
            loggingIn_ = true;
            syncEnabled();
        }
        const Json data = co_await Api::login(code, user, password);
        const QString sessionId = newLoginSessionId();
        Hud::dismiss();
        const std::optional<QString> storedCode = code, storedUser = user;
        // The password is kept only when the user asked for it; the silent re-login of this run
        // uses the credentials the client holds in memory.
        const std::optional<QString> storedPassword = remember ? std::optional<QString>(password) : std::nullopt;
        co_await Prefs::setString(PrefKeys::authCode, storedCode);
        co_await Prefs::setString(PrefKeys::userCode, storedUser);
        co_await Prefs::setString(PrefKeys::password, storedPassword);
        LoginModel model(J::map(data));
        model.setIsTest(false);
        if (!self)
            co_return;
        loggingIn_ = false;
        syncEnabled();
        co_await loadShop(model, sessionId);
    } catch (const ApiException& e) {
        Hud::loading(e.message());
        if (self) {
            loggingIn_ = false;
            syncEnabled();
        }
    } catch (const std::exception& e) {
        Hud::loading(QString::fromUtf8(e.what()));
        if (self) {
            loggingIn_ = false;
            syncEnabled();
        }
    }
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
        return new TryUseView([self](QWidget* chooser, QString mode) {
            return self ? self->tryLogin(chooser, mode) : nothingToDo();
        });
    };
    co_await AdaptiveDialog::show(this, builder);
}

QCoro::Task<void> LoginPage::tryLogin(QWidget* chooser, QString tradeMode)
{
    QPointer<LoginPage> self = this;
    QPointer<QWidget> chooserAlive = chooser;
    try {
        const QString waiting = tr3(u"正在登陆...", u"正在登入...", u"Starting demo session...");
        Hud::waiting(waiting);
        JsonMap params;
        params.insert(u"versionText"_s, QString());
        params.insert(u"tradeMode"_s, tradeMode);
        const JsonMap account = co_await Api::callMap(TryUseView::kDemoAccountCode, params);
        const QString authCode = J::str(account.value(u"authCode"_s));
        const QString userCode = J::str(account.value(u"userCode"_s));
        const QString password = J::str(account.value(u"password"_s));
        const Json data = co_await Api::login(authCode, userCode, password);
        const QString sessionId = newLoginSessionId();
        Hud::dismiss();
        LoginModel model(J::map(data));
        model.setIsTest(true);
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
    const QString title = tr3(u"界面风格", u"介面風格", u"Interface style");
    co_await PreferenceFields::showPanel(this, fields, title);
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
    delete content_;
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
        QMetaObject::invokeMethod(this, [self] {
            if (!self)
                return;
            self->rebuildPending_ = false;
            self->rebuild();
        }, Qt::QueuedConnection);
    }
}

void LoginPage::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        rebuildIfBuilt();
    AppPage::changeEvent(event);
}

void LoginPage::paintEvent(QPaintEvent*)
{
    const AppTheme& t = AppTheme::of(this);
    QPainter p(this);
    p.fillRect(rect(), t.scheme.surface);
    if (classic_ || windowClass_ == WindowClass::compact)
        return;
    // The ambient glow of wide layouts; at the completed intro its scale is 1.
    const RadialGradientSpec g = ambientOf(t).page;
    const double scale = LoginIntroTimeline::waves(LoginIntroScope::progressOf(this));
    const QPointF centre(width() / 2.0 * (1 + g.center.x()), height() / 2.0 * (1 + g.center.y()));
    QRadialGradient radial(centre, g.radius * std::max(width(), height()) / 2.0 * scale);
    for (qsizetype i = 0; i < g.colors.size(); ++i)
        radial.setColorAt(g.stops.size() == g.colors.size() ? g.stops[i] : double(i) / std::max<qsizetype>(1, g.colors.size() - 1),
                          g.colors[i]);
    p.fillRect(rect(), radial);
}
