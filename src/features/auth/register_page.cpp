#include "features/auth/register_page.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/net/api_exception.h"
#include "core/storage/pref_keys.h"
#include "core/storage/prefs.h"
#include "core/ui/adaptive/adaptive_dialog.h"
#include "core/ui/hud.h"
#include "core/ui/nav/navigator.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/ui_glyphs.h"
#include "core/ui/ui_text.h"
#include "core/ui/verify_code_button.h"
#include "core/ui/window_class.h"
#include "core/utils/detached_task.h"
#include "features/auth/auth_fields.h"
#include "features/auth/select_trade_page.h"
#include "features/auth/sms_code.h"

#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The primary bar before a group's title, painted so it follows the theme.
class GroupBar : public QWidget
{
public:
    explicit GroupBar(QWidget* parent) : QWidget(parent) { setFixedSize(3, 16); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(AppTheme::of(this).scheme.primary);
        p.drawRoundedRect(QRectF(rect()), 2, 2);
    }
};

// The industry field's box: the classic row's surface with its bottom line, or the modern
// outlined box with corners of 14; the focus shows in the primary colour.
class TradeBox : public QPushButton
{
public:
    explicit TradeBox(QWidget* parent) : QPushButton(parent) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppTheme& t = AppTheme::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool focus = hasFocus();
        const QColor line = focus ? t.scheme.primary : t.scheme.outlineVariant;
        const int stroke = focus ? 2 : 1;
        if (isClassicUi(t)) {
            p.fillRect(rect(), t.scheme.surface);
            p.fillRect(QRect(0, height() - stroke, width(), stroke), line);
            return;
        }
        p.setPen(QPen(line, stroke));
        p.setBrush(t.scheme.surfaceContainerLow);
        const double half = stroke / 2.0;
        p.drawRoundedRect(QRectF(rect()).adjusted(half, half, -half, -half), 14, 14);
    }
};

QString tradePlaceholder()
{
    return L10n::text(u"请选择您的所属行业"_s, u"請選擇您所屬的行業"_s, u"Select your industry"_s);
}

QWidget* groupOf(const QString& title, const QString& note, const QList<QWidget*>& fields, const AppTheme& t)
{
    auto* group = new QWidget;
    auto* col = new QVBoxLayout(group);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto* head = new QWidget(group);
    auto* row = new QHBoxLayout(head);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto* bar = new GroupBar(head);
    auto* label = new QLabel(title, head);
    label->setObjectName(u"groupTitle"_s);
    label->setFont(UiText::font(t, t.textTheme.titleSmall));
    label->setAccessibleDescription(u"heading"_s);
    row->addWidget(bar);
    row->addWidget(label, 1);
    col->addWidget(head);
    col->addSpacing(8);
    auto* noteLabel = new QLabel(note, group);
    noteLabel->setWordWrap(true);
    UiText::apply(noteLabel, t, t.textTheme.bodySmall, t.scheme.onSurfaceVariant);
    col->addWidget(noteLabel);
    col->addSpacing(12);
    for (int i = 0; i < fields.size(); ++i) {
        if (i > 0)
            col->addSpacing(12);
        col->addWidget(fields[i]);
    }
    col->addStretch(1);
    return group;
}

// The leading icon tile of a modern registration field, drawn inside the field's box: the line
// edit keeps room for it with its text margin and places it on every resize.
class LeadingTile : public QWidget
{
public:
    static constexpr int kIcon = 22;
    static constexpr int kInset = 5;
    static constexpr int kGap = 8;
    static constexpr int kTile = kIcon + 2 * kInset;

    LeadingTile(Glyph glyph, QWidget* parent) : QWidget(parent), glyph_(glyph)
    {
        setObjectName(u"reg.fieldIcon"_s);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        setFixedSize(kTile, kTile);
    }
    // Inside a line edit's box, before its text.
    static void into(QLineEdit* edit, Glyph glyph)
    {
        auto* tile = new LeadingTile(glyph, edit);
        const QMargins m = edit->textMargins();
        edit->setTextMargins(kTile + kGap, m.top(), m.right(), m.bottom());
        edit->installEventFilter(tile);
        tile->place(edit);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize)
            place(static_cast<QLineEdit*>(watched));
        return false;
    }
    void paintEvent(QPaintEvent*) override
    {
        const AppTheme& t = AppTheme::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        QColor fill = t.scheme.primaryContainer;
        fill.setAlphaF(0.45f);
        p.setBrush(fill);
        p.drawRoundedRect(QRectF(rect()), 12, 12);
        p.drawPixmap(QRect(kInset, kInset, kIcon, kIcon),
                     UiGlyphs::icon(glyph_, t.scheme.primary, kIcon).pixmap(QSize(kIcon, kIcon), devicePixelRatioF()));
    }

private:
    void place(QLineEdit* edit) { move(kGap, (edit->height() - kTile) / 2); }
    Glyph glyph_;
};

} // namespace

// ---- RegCompleteView -------------------------------------------------------------------------

RegCompleteView::RegCompleteView(const QString& mobile, const QString& password, QWidget* parent) : QFrame(parent)
{
    setObjectName(u"RegCompleteView"_s);
    const AppTheme& t = AppTheme::of(this);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(24, 24, 24, 24);
    col->setSpacing(0);
    auto* title = new QLabel(
        L10n::text(u"感谢你注册我们的应用"_s, u"感謝您註冊我們的應用程式"_s, u"Thank you for registering with us"_s),
        this);
    title->setObjectName(u"regTitle"_s);
    title->setWordWrap(true);
    title->setAlignment(Qt::AlignCenter);
    UiText::apply(title, t, t.textTheme.titleLarge, t.scheme.primary);
    col->addWidget(title);
    col->addSpacing(16);
    auto* intro = new QLabel(
        L10n::text(u"请牢记您的登录账号信息:"_s, u"請牢記您的登入帳號資訊："_s, u"Please save your login details:"_s),
        this);
    intro->setWordWrap(true);
    col->addWidget(intro);
    col->addSpacing(12);
    auto line = [&](const QString& label, const QString& value, bool selectable, const QString& name) {
        auto* l = new QLabel(label.toHtmlEscaped() + u"<b>"_s + value.toHtmlEscaped() + u"</b>"_s, this);
        l->setObjectName(name);
        l->setTextFormat(Qt::RichText);
        l->setMinimumHeight(48);
        if (selectable)
            l->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        col->addWidget(l);
    };
    line(L10n::text(u"商家代码:"_s, u"商家代碼："_s, u"Business code: "_s), mobile, true, u"regBusinessCode"_s);
    col->addSpacing(8);
    line(L10n::text(u"登录用户:"_s, u"登入使用者："_s, u"Login ID: "_s), mobile, true, u"regLoginId"_s);
    col->addSpacing(8);
    line(L10n::text(u"登录密码:"_s, u"登入密碼："_s, u"Password: "_s), masked(password), false, u"regPassword"_s);
    col->addSpacing(16);
    auto* note =
        new QLabel(L10n::text(u"在使用过程中如遇到疑问，可联系我们的客服。"_s, u"使用期間如有疑問，歡迎聯絡客服。"_s,
                              u"Questions? Contact customer support."_s),
                   this);
    note->setWordWrap(true);
    UiText::apply(note, t, t.textTheme.bodyMedium, t.scheme.onSurfaceVariant);
    col->addWidget(note);
    col->addSpacing(16);
    auto* signIn = new QPushButton(L10n::text(u"马上登录"_s, u"立即登入"_s, u"Sign in now"_s), this);
    signIn->setObjectName(u"regSignIn"_s);
    signIn->setProperty("tessaroFilled", true);
    signIn->setMinimumHeight(48);
    auto* cancel = new QPushButton(L10n::text(u"取消"_s, u"取消"_s, u"Cancel"_s), this);
    cancel->setObjectName(u"regCancel"_s);
    cancel->setFlat(true);
    cancel->setMinimumHeight(48);
    col->addWidget(signIn);
    col->addSpacing(8);
    col->addWidget(cancel);
    connect(signIn, &QPushButton::clicked, this, [this] {
        if (Navigator* n = Navigator::of(this))
            n->pop(true);
    });
    connect(cancel, &QPushButton::clicked, this, [this] {
        if (Navigator* n = Navigator::of(this))
            n->pop(false);
    });
}

// ---- RegistPage ------------------------------------------------------------------------------

RegistPage::RegistPage(QWidget* parent) : AppPage(parent)
{
    setObjectName(u"RegistPage"_s);
    const AppTheme& t = AppTheme::of(this);
    const bool classic = isClassicUi(t);

    auto makeField = [this](const QString& name, AuthFieldOptions o) {
        o.onChanged = [this, name](const QString&) { clearError(name); };
        auto* f = new UiStyleAuthTextField(std::move(o));
        f->setObjectName(u"reg."_s + name);
        fields_.insert(name, f);
        return f;
    };
    makeField(u"phone"_s,
              AuthFieldOptions(L10n::text(u"手机号码"_s, u"手機號碼"_s, u"Mobile"_s),
                               L10n::text(u"请输入手机号码"_s, u"請輸入手機號碼"_s, u"Enter your mobile number"_s),
                               AuthKeyboard::phone, true));
    eye_ = new EyeButton(true, [this] {
        obscured_ = !obscured_;
        fields_.value(u"password"_s)->setObscured(obscured_);
        eye_->setObscured(obscured_);
    });
    makeField(u"password"_s,
              AuthFieldOptions(L10n::text(u"登录密码"_s, u"登入密碼"_s, u"Password"_s),
                               L10n::text(u"请输入登录密码"_s, u"請輸入登入密碼"_s, u"Enter your password"_s),
                               AuthKeyboard::visiblePassword, true)
                  .withObscured(true)
                  .withSuffix(eye_));
    makeField(u"code"_s,
              AuthFieldOptions(L10n::text(u"验证码"_s, u"驗證碼"_s, u"Code"_s),
                               L10n::text(u"请输入验证码"_s, u"請輸入驗證碼"_s, u"Enter the verification code"_s),
                               AuthKeyboard::number, true));
    makeField(u"company"_s,
              AuthFieldOptions(L10n::text(u"商家名称"_s, u"商家名稱"_s, u"Business"_s),
                               L10n::text(u"请输入商家名称"_s, u"請輸入商家名稱"_s, u"Enter a business name"_s),
                               AuthKeyboard::text, true));
    makeField(u"contact"_s,
              AuthFieldOptions(L10n::text(u"联系人"_s, u"聯絡人"_s, u"Contact"_s),
                               L10n::text(u"请输入联系人"_s, u"請輸入聯絡人"_s, u"Enter a contact name"_s),
                               AuthKeyboard::text, true));
    makeField(u"invitation"_s,
              AuthFieldOptions(L10n::text(u"邀请码"_s, u"邀請碼"_s, u"Invite code"_s),
                               L10n::text(u"邀请人商家代码(没有就不填)"_s, u"邀請人商家代碼（沒有可不填）"_s,
                                          u"Inviter's business code (optional)"_s),
                               AuthKeyboard::phone));

    if (!classic) {
        const std::pair<const char*, Glyph> icons[] = {
            {"phone", Glyph::phone},  {"password", Glyph::lock},   {"code", Glyph::account},
            {"company", Glyph::shop}, {"contact", Glyph::account}, {"invitation", Glyph::arrow},
        };
        for (const auto& [name, glyph] : icons)
            LeadingTile::into(fields_.value(QString::fromLatin1(name))->lineEdit(), glyph);
    }

    codeButton_ = new VerifyCodeButton([this]() { return getVerifyCode(); });
    codeButton_->setObjectName(u"reg.getCode"_s);
    codeRow_ = new VerifyCodeRow(fields_.value(u"code"_s), codeButton_, classic ? 400 : 300);

    // The industry: a row that opens the picker, with its error under it.
    auto* trade = new QWidget;
    trade->setObjectName(u"reg.trade"_s);
    auto* tradeCol = new QVBoxLayout(trade);
    tradeCol->setContentsMargins(0, 0, 0, 0);
    tradeCol->setSpacing(4);
    auto* tradeButton = new TradeBox(trade);
    tradeButton->setObjectName(u"reg.tradeButton"_s);
    tradeButton->setFlat(true);
    tradeButton->setMinimumHeight(56);
    tradeButton->setCursor(Qt::PointingHandCursor);
    tradeButton->setFocusPolicy(Qt::StrongFocus);
    auto* tradeRow = new QHBoxLayout(tradeButton);
    tradeRow->setContentsMargins(classic ? 16 : 12, 4, classic ? 16 : 8, 4);
    auto* tradeLabel = new QLabel(tradeButton);
    tradeLabel->setTextFormat(Qt::RichText);
    tradeLabel->setText(L10n::text(u"所在行业"_s, u"所屬行業"_s, u"Industry"_s).toHtmlEscaped()
                        + u"<span style=\"color:%1\"> *</span>"_s.arg(t.scheme.error.name()));
    tradeLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    tradeLabel->setFont(UiText::font(t, classic ? t.textTheme.bodyLarge : t.textTheme.bodyMedium));
    tradeValue_ = new QLabel(tradeButton);
    tradeValue_->setObjectName(u"reg.tradeValue"_s);
    tradeValue_->setWordWrap(true);
    tradeValue_->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* chevron = new QLabel(tradeButton);
    chevron->setObjectName(u"reg.tradeChevron"_s);
    chevron->setPixmap(UiGlyphs::pixmap(Glyph::chevronRight, t.scheme.onSurfaceVariant, 20));
    chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
    if (classic) {
        tradeLabel->setFixedWidth(112);
        tradeValue_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        QFont f = tradeValue_->font();
        f.setPixelSize(16);
        tradeValue_->setFont(f);
        tradeRow->addWidget(tradeLabel);
        tradeRow->addWidget(tradeValue_, 1);
    } else {
        tradeRow->addWidget(new LeadingTile(Glyph::shop, tradeButton));
        tradeRow->addSpacing(LeadingTile::kGap);
        auto* stack = new QVBoxLayout;
        stack->setSpacing(2);
        stack->addWidget(tradeLabel);
        stack->addWidget(tradeValue_);
        tradeRow->addLayout(stack, 1);
    }
    tradeRow->addWidget(chevron);
    tradeError_ = new QLabel(trade);
    tradeError_->setObjectName(u"authError"_s);
    tradeError_->setWordWrap(true);
    UiText::apply(tradeError_, t, t.textTheme.bodySmall, t.scheme.error);
    tradeError_->setContentsMargins(classic ? 16 : 0, 0, classic ? 16 : 0, classic ? 8 : 0);
    tradeError_->hide();
    tradeCol->addWidget(tradeButton);
    tradeCol->addWidget(tradeError_);
    tradeField_ = tradeButton;
    connect(tradeButton, &QPushButton::clicked, this, [this] { launchDetached([this] { return chooseTrade(); }); });

    const QString submit = L10n::text(u"完成注册"_s, u"完成註冊"_s, u"Complete registration"_s);
    action_ = authPrimaryAction(this, submit, [this] { launchDetached([this] { return saveAction(); }); });
    const QString title = L10n::text(u"商家注册"_s, u"商家註冊"_s, u"Business registration"_s);

    QList<QWidget*> ordered = {fields_.value(u"phone"_s),     fields_.value(u"password"_s), codeRow_,
                               fields_.value(u"company"_s),   fields_.value(u"contact"_s),  trade,
                               fields_.value(u"invitation"_s)};
    if (classic) {
        classicBody_ = new ClassicAuthFormBody(ordered);
        scaffold_ = new AuthPageScaffold(title, classicBody_, action_, std::nullopt, this);
    } else {
        group1_ = groupOf(
            L10n::text(u"基本信息"_s, u"基本資訊"_s, u"Basic information"_s),
            L10n::text(u"请填写完整的商家信息"_s, u"請填寫完整的商家資訊"_s, u"Complete your business information"_s),
            ordered.mid(0, 3), t);
        group2_ = groupOf(L10n::text(u"商家信息"_s, u"商家資訊"_s, u"Business information"_s),
                          L10n::text(u"完善商家信息，让顾客更容易找到您"_s, u"完善商家資訊，讓顧客更容易找到您"_s,
                                     u"Help customers find your business"_s),
                          ordered.mid(3), t);
        auto* card = new QFrame;
        card->setProperty("tessaroCard", true);
        card->setObjectName(u"reg.card"_s);
        groupGrid_ = new QGridLayout(card);
        groupGrid_->setContentsMargins(16, 16, 16, 16);
        groupGrid_->setHorizontalSpacing(16);
        groupGrid_->setVerticalSpacing(24);
        layoutGroups();
        auto* column = new AuthCentredColumn(card, 1080, QMargins(16, 24, 16, 24));
        modernScroll_ = new QScrollArea;
        modernScroll_->setFrameShape(QFrame::NoFrame);
        modernScroll_->setWidgetResizable(true);
        modernScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        modernScroll_->setWidget(column);
        scaffold_ = new AuthPageScaffold(
            title, modernScroll_, action_,
            AuthPageScaffold::BrandHeader{L10n::text(u"开启您的数字化经营之旅"_s, u"開啟您的數位化經營之旅"_s,
                                                     u"Start your digital business journey"_s),
                                          L10n::text(u"让每一次经营\n都更简单"_s, u"讓每一次經營\n都更簡單"_s,
                                                     u"Make every day\nof business simpler"_s),
                                          156},
            this);
    }
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scaffold_);
    refreshTrade();
}

void RegistPage::layoutGroups()
{
    if (!groupGrid_)
        return;
    const bool wide = WindowClass::of(this).isWide();
    if (groupsPlaced_ && wide == groupsWide_)
        return;
    groupsPlaced_ = true;
    groupsWide_ = wide;
    groupGrid_->removeWidget(group1_);
    groupGrid_->removeWidget(group2_);
    if (wide) {
        groupGrid_->addWidget(group1_, 0, 0);
        groupGrid_->addWidget(group2_, 0, 1);
    } else {
        groupGrid_->addWidget(group1_, 0, 0);
        groupGrid_->addWidget(group2_, 1, 0);
    }
}

void RegistPage::resizeEvent(QResizeEvent* event)
{
    AppPage::resizeEvent(event);
    layoutGroups();
}

std::optional<QString> RegistPage::errorOf(const QString& name) const
{
    if (!errors_.contains(name))
        return std::nullopt;
    return errors_.value(name);
}

void RegistPage::clearError(const QString& name)
{
    if (!errors_.remove(name))
        return;
    if (name == u"trade")
        refreshTrade();
    else if (auto* f = fields_.value(name))
        f->setErrorText(std::nullopt);
}

QWidget* RegistPage::focusTarget(const QString& name) const
{
    if (name == u"trade")
        return tradeField_;
    UiStyleAuthTextField* f = fields_.value(name);
    return (f ? f : fields_.value(u"invitation"_s))->lineEdit();
}

void RegistPage::showError(const QString& name, const QString& message)
{
    errors_.insert(name, message);
    if (name == u"trade")
        refreshTrade();
    else if (auto* f = fields_.value(name))
        f->setErrorText(message);
    QWidget* target = focusTarget(name);
    target->setFocus(Qt::OtherFocusReason);
    if (classicBody_) {
        classicBody_->scrollTo(name == u"trade" ? tradeField_ : static_cast<QWidget*>(fields_.value(name)));
    } else if (modernScroll_) {
        QWidget* w = name == u"trade" ? tradeField_ : static_cast<QWidget*>(fields_.value(name));
        const int y = w->mapTo(modernScroll_->widget(), QPoint(0, 0)).y();
        modernScroll_->verticalScrollBar()->setValue(std::max(0, y - int(modernScroll_->viewport()->height() * 0.35)));
    }
    Hud::toast(message);
}

void RegistPage::refreshTrade()
{
    const bool none = !tradeName_.has_value();
    tradeValue_->setText(none ? tradePlaceholder() : *tradeName_);
    // The placeholder takes the theme's hint colour, a chosen industry the body colour.
    const QVariant look = none ? QVariant(u"hint"_s) : QVariant();
    if (tradeValue_->property("tessaroText") != look) {
        tradeValue_->setProperty("tessaroText", look);
        tradeValue_->style()->unpolish(tradeValue_);
        tradeValue_->style()->polish(tradeValue_);
    }
    const std::optional<QString> error = errorOf(u"trade"_s);
    tradeError_->setVisible(error.has_value());
    tradeError_->setText(error.value_or(QString()));
    tradeField_->setAccessibleName(L10n::text(u"所在行业"_s, u"所屬行業"_s, u"Industry"_s));
    tradeField_->setAccessibleDescription(error.value_or(QString()));
}

void RegistPage::setTrade(const QString& id, const QString& name)
{
    tradeId_ = id;
    tradeName_ = name;
    errors_.remove(u"trade"_s);
    refreshTrade();
}

void RegistPage::setBusy(bool busy)
{
    busy_ = busy;
    setAuthPrimaryActionEnabled(
        action_, busy ? std::function<void()>() : [this] { launchDetached([this] { return saveAction(); }); });
}

QCoro::Task<bool> RegistPage::getVerifyCode()
{
    QPointer<RegistPage> self = this;
    const QString mobile = fields_.value(u"phone"_s)->text();
    if (mobile.size() != 11) {
        showError(u"phone"_s, SmsCode::invalidMobileText());
        co_return false;
    }
    co_return co_await SmsCode::request(mobile);
}

QCoro::Task<void> RegistPage::chooseTrade()
{
    QPointer<RegistPage> self = this;
    auto* picker = new SelectTradePage;
    const PageResultValue result = co_await AppNavigator::pushAdaptive(picker, PresentKind::dialog, true, this);
    if (!self || !result.isValid() || !result.canConvert<TradeModel>())
        co_return;
    const TradeModel trade = result.value<TradeModel>();
    self->setTrade(trade.ID(), trade.NAME());
}

std::optional<std::pair<QString, QString>> RegistPage::firstFailure() const
{
    // In this order, nothing trimmed; the first failure is the one reported.
    auto text = [this](const QString& name) { return fields_.value(name)->text(); };
    if (text(u"phone"_s).size() != 11)
        return std::pair{u"phone"_s, SmsCode::invalidMobileText()};
    if (text(u"password"_s).isEmpty())
        return std::pair{u"password"_s, L10n::text(u"请输入登录密码"_s, u"請輸入登入密碼"_s, u"Enter your password"_s)};
    if (text(u"code"_s).isEmpty())
        return std::pair{u"code"_s, L10n::text(u"请输入验证码"_s, u"請輸入驗證碼"_s, u"Enter the verification code"_s)};
    if (text(u"company"_s).isEmpty())
        return std::pair{u"company"_s,
                         L10n::text(u"请输入商家名称"_s, u"請輸入商家名稱"_s, u"Enter a business name"_s)};
    if (text(u"contact"_s).isEmpty())
        return std::pair{u"contact"_s,
                         L10n::text(u"请输入商家联系人"_s, u"請輸入商家聯絡人"_s, u"Enter a business contact"_s)};
    if (tradeId_.isEmpty())
        return std::pair{u"trade"_s, tradePlaceholder()};
    return std::nullopt;
}

AuthRequests::Registration RegistPage::form() const
{
    auto text = [this](const QString& name) { return fields_.value(name)->text(); };
    return {.mobile = text(u"phone"_s),
            .password = text(u"password"_s),
            .code = text(u"code"_s),
            .company = text(u"company"_s),
            .contact = text(u"contact"_s),
            .tradeId = tradeId_,
            .invitation = text(u"invitation"_s)};
}

QCoro::Task<void> RegistPage::saveAction()
{
    if (busy_)
        co_return;
    QPointer<RegistPage> self = this;
    if (const auto failure = firstFailure()) {
        showError(failure->first, failure->second);
        co_return;
    }
    auto text = [this](const QString& name) { return fields_.value(name)->text(); };
    const QString mobile = text(u"phone"_s);
    setBusy(true);
    if (registeredMobile_ && *registeredMobile_ == mobile) {
        // Already registered from this page: show the details again instead of a second account request.
        co_await regComplete();
        co_return;
    }
    const AuthRequests::Registration registration = form();
    try {
        co_await AuthRequests::registerAccount(registration);
    } catch (const ApiException& e) {
        Hud::message(e.message());
        if (self)
            self->setBusy(false);
        co_return;
    }
    if (!self)
        co_return;
    registeredMobile_ = mobile;
    co_await regComplete();
}

QCoro::Task<void> RegistPage::regComplete()
{
    QPointer<RegistPage> self = this;
    const QString mobile = fields_.value(u"phone"_s)->text();
    const QString password = fields_.value(u"password"_s)->text();
    std::function<QWidget*()> builder = [mobile, password] { return new RegCompleteView(mobile, password); };
    const PageResultValue result = co_await AdaptiveDialog::show(this, builder);
    if (!self)
        co_return;
    if (result.isValid() && result.toBool()) {
        co_await Prefs::setString(PrefKeys::authCode, mobile);
        co_await Prefs::setString(PrefKeys::userCode, mobile);
        co_await Prefs::setString(PrefKeys::password, password);
        if (self)
            AppNavigator::pop(self);
        co_return;
    }
    self->setBusy(false);
}
