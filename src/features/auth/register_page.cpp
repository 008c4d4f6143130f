/*
 * Builds a registration form, checks it, sends it as one request and shows the outcome in a
 * dialog. Typed text stays in the widgets held by fields_, the chosen industry in tradeId_ and
 * tradeName_, and errors_ records what is marked wrong under the same names. A submit runs
 * saveAction: firstFailure checks, form() copies the input, the request is awaited, then
 * regComplete opens RegCompleteView and acts on its true or false answer. busy_ covers that path,
 * so a second press does nothing. The page can be destroyed during an await, so code that goes on
 * using it afterwards checks a QPointer first.
 */
#include "features/auth/register_page.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/net/api_exception.h"
#include "core/storage/pref_keys.h"
#include "core/storage/prefs.h"
#include "core/ui/adaptive/adaptive_dialog.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/adaptive/window_class.h"
#include "core/ui/controls/bottom_button_bar.h"
#include "core/ui/controls/verify_code_button.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/form/form_rows.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/ui/nav/navigator.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/shape_painter.h"
#include "core/ui/theme/ui_glyphs.h"
#include "core/ui/theme/ui_style_probe.h"
#include "core/utils/detached_task.h"
#include "features/auth/auth_fields.h"
#include "features/auth/select_trade_page.h"
#include "features/auth/sms_code.h"

#include <QBoxLayout>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using PageLayout::Gap;
using PageLayout::Inset;

namespace {

// Shared by the empty industry row and by firstFailure's message for a missing industry, so both
// read the same.
QString tradePlaceholder()
{
    return L10n::text(u"请选择您的所属行业"_s, u"請選擇您所屬的行業"_s, u"Select your industry"_s);
}

QString tradeText()
{
    return L10n::text(u"所在行业"_s, u"所屬行業"_s, u"Industry"_s);
}

// A field inside a modern section card, inset like the card's other rows.
QWidget* cardRow(QWidget* field)
{
    return new FormRow(field, {.minHeight = 0, .padding = PageLayout::marginsOf(Inset::row)});
}

// A titled modern group: its note, then its fields on one card.
FormSection* group(const QString& title, const QString& note, const QList<QWidget*>& fields)
{
    // The note is an ordinary first row of the section, with its own padding, so it sits on the
    // same card as the fields below it.
    auto* noteLabel = new QLabel(note);
    noteLabel->setObjectName(u"reg.groupNote"_s);
    noteLabel->setWordWrap(true);
    noteLabel->setProperty("tessaroText", u"hint"_s);
    QList<QWidget*> rows{new FormRow(
        noteLabel, {.minHeight = 0, .padding = PageLayout::inset(Gap::section, Gap::card, Gap::section, Gap::snug)})};
    for (QWidget* f : fields)
        rows << cardRow(f);
    return new FormSection(rows, false, new GradientSectionHeader(title));
}

// The leading icon tile of a modern registration field, drawn inside the field's box: the line
// edit keeps room for it with its text margin and places it on every resize.
class LeadingTile : public QWidget
{
public:
    static constexpr int kIcon = 22;
    static constexpr int kInset = 5;
    static constexpr int kGap = 8;
    // 22 for the icon plus 5 on both sides makes a 32 pixel square.
    static constexpr int kTile = kIcon + 2 * kInset;

    LeadingTile(Glyph glyph, QWidget* parent) : QWidget(parent), glyph_(glyph)
    {
        setObjectName(u"reg.fieldIcon"_s);
        // The tile lies over the line edit, so clicks on it must fall through and still put the
        // cursor in the field.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        setFixedSize(kTile, kTile);
    }
    // Inside a line edit's box, before its text.
    static void into(QLineEdit* edit, Glyph glyph)
    {
        auto* tile = new LeadingTile(glyph, edit);
        const QMargins m = edit->textMargins();
        // Keeps typed text clear of the tile: it starts 8 pixels in and is 32 wide, so it ends at
        // 40, which is also the new left margin. The other three margins stay as they were.
        edit->setTextMargins(kTile + kGap, m.top(), m.right(), m.bottom());
        // No layout manages the tile, so it watches its parent for resizes. The call to place()
        // after this gives it a position before the first resize arrives.
        edit->installEventFilter(tile);
        tile->place(edit);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The cast relies on into() being the one place that installs this filter, and it takes a
        // QLineEdit. Returning false lets the line edit handle its own resize as well.
        if (event->type() == QEvent::Resize)
            place(static_cast<QLineEdit*>(watched));
        return false;
    }
    void paintEvent(QPaintEvent*) override
    {
        // Colours are looked up at each paint rather than stored, so a repaint after a theme
        // change picks up the new scheme.
        const AppTheme& t = AppTheme::of(this);
        ShapePainter p(this);
        QColor fill = t.scheme.primaryContainer;
        fill.setAlphaF(0.45f);
        p.setBrush(fill);
        p.drawRoundedRect(QRectF(rect()), 12, 12);
        p.drawPixmap(QRect(kInset, kInset, kIcon, kIcon),
                     UiGlyphs::icon(glyph_, t.scheme.primary, kIcon).pixmap(QSize(kIcon, kIcon), devicePixelRatioF()));
    }

private:
    // Centres the tile vertically: in a field 56 high, (56 - 32) / 2 puts its top at 12.
    void place(QLineEdit* edit) { move(kGap, (edit->height() - kTile) / 2); }
    Glyph glyph_;
};

} // namespace

// ---- RegCompleteView -------------------------------------------------------------------------

RegCompleteView::RegCompleteView(const QString& mobile, const QString& password, QWidget* parent) : QFrame(parent)
{
    setObjectName(u"RegCompleteView"_s);
    const AppTheme& t = AppTheme::of(this);
    auto* title = new QLabel(
        L10n::text(u"感谢你注册我们的应用"_s, u"感謝您註冊我們的應用程式"_s, u"Thank you for registering with us"_s),
        this);
    title->setObjectName(u"regTitle"_s);
    title->setWordWrap(true);
    title->setAlignment(Qt::AlignCenter);
    UiText::apply(title, t, t.textTheme.titleLarge, t.scheme.primary);
    auto* intro = new QLabel(
        L10n::text(u"请牢记您的登录账号信息:"_s, u"請牢記您的登入帳號資訊："_s, u"Please save your login details:"_s),
        this);
    intro->setWordWrap(true);
    // Builds one "label: value" line. The label is rich text for the sake of the bold value, so
    // both parts are escaped first; otherwise a value such as a<b would be read as markup and lose
    // characters.
    auto line = [this](const QString& label, const QString& value, bool selectable, const QString& name) {
        auto* l = new QLabel(label.toHtmlEscaped() + u"<b>"_s + value.toHtmlEscaped() + u"</b>"_s, this);
        l->setObjectName(name);
        l->setTextFormat(Qt::RichText);
        l->setMinimumHeight(48);
        if (selectable)
            l->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        return l;
    };
    QLabel* code =
        line(L10n::text(u"商家代码:"_s, u"商家代碼："_s, u"Business code: "_s), mobile, true, u"regBusinessCode"_s);
    QLabel* login = line(L10n::text(u"登录用户:"_s, u"登入使用者："_s, u"Login ID: "_s), mobile, true, u"regLoginId"_s);
    // The password appears as one bullet per character, eight characters giving eight bullets, and
    // is not selectable, unlike the two lines above.
    QLabel* secret =
        line(L10n::text(u"登录密码:"_s, u"登入密碼："_s, u"Password: "_s), masked(password), false, u"regPassword"_s);
    auto* note =
        new QLabel(L10n::text(u"在使用过程中如遇到疑问，可联系我们的客服。"_s, u"使用期間如有疑問，歡迎聯絡客服。"_s,
                              u"Questions? Contact customer support."_s),
                   this);
    note->setWordWrap(true);
    UiText::apply(note, t, t.textTheme.bodyMedium, t.scheme.onSurfaceVariant);
    auto* signIn = new QPushButton(L10n::text(u"马上登录"_s, u"立即登入"_s, u"Sign in now"_s), this);
    signIn->setObjectName(u"regSignIn"_s);
    signIn->setProperty("tessaroFilled", true);
    signIn->setMinimumHeight(48);
    auto* cancel = new QPushButton(L10n::text(u"取消"_s, u"取消"_s, u"Cancel"_s), this);
    cancel->setObjectName(u"regCancel"_s);
    cancel->setFlat(true);
    cancel->setMinimumHeight(48);
    using PageLayout::space;
    PageLayout::column({title, space(Gap::section), intro, space(Gap::card), code, space(Gap::item), login,
                        space(Gap::item), secret, space(Gap::section), note, space(Gap::section), signIn,
                        space(Gap::item), cancel},
                       Gap::none, Inset::dialog, this);
    // The value passed to pop becomes the dialog's result, which regComplete reads: true stores
    // the login details and closes the page, false returns to the form. Without a navigator around
    // the view the click does nothing.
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
    setupContent();
    // Must follow setupContent, which creates trade_.
    refreshTrade();
}

void RegistPage::setupContent()
{
    const bool classic = UiStyleProbe::isClassic(this);
    // Has to run first: the code below takes its widgets from fields_, codeRow_ and trade_, which
    // are empty or null until then. The "code" field is not listed on its own because codeRow_
    // already contains it.
    buildFields(classic);
    auto field = [this](const char* name) { return fields_.value(QString::fromLatin1(name)); };

    QWidget* classicForm = nullptr;
    if (classic) {
        classicForm = new FormSection({field("phone"), field("password"), codeRow_, field("company"), field("contact"),
                                       trade_, field("invitation")});
    } else {
        // The two groups side by side on wide windows (see resizeEvent).
        groups_ = PageLayout::columnLayout(
            {group(L10n::text(u"基本信息"_s, u"基本資訊"_s, u"Basic information"_s),
                   L10n::text(u"请填写完整的商家信息"_s, u"請填寫完整的商家資訊"_s,
                              u"Complete your business information"_s),
                   {field("phone"), field("password"), codeRow_}),
             group(L10n::text(u"商家信息"_s, u"商家資訊"_s, u"Business information"_s),
                   L10n::text(u"完善商家信息，让顾客更容易找到您"_s, u"完善商家資訊，讓顧客更容易找到您"_s,
                              u"Help customers find your business"_s),
                   {field("company"), field("contact"), trade_, field("invitation")})});
    }
    // The stretch takes up spare height, so the form stays at the top of a tall window.
    QWidget* content = PageLayout::column({PageLayout::space(classic ? Gap::snug : Gap::card),
                                           classic ? PageLayout::Part(classicForm) : PageLayout::Part(groups_),
                                           PageLayout::stretch(), PageLayout::space(Gap::card)});

    // A bar with a single button, which is therefore the index 0 that setBusy switches. Its
    // callback hands back the task of saveAction.
    action_ = BottomButtonBar::single(
        L10n::text(u"完成注册"_s, u"完成註冊"_s, u"Complete registration"_s), [this] { return saveAction(); },
        QColor::fromRgba(BottomButtonBar::kLegacyOrange), true);
    action_->setObjectName(u"reg.submit"_s);
    NavScaffoldOptions o;
    o.title = L10n::text(u"商家注册"_s, u"商家註冊"_s, u"Business registration"_s);
    // The modern look gets the wider body because its two groups can stand side by side; the
    // classic form is one column.
    o.body = PageBody::scrolling(
        content, classic ? AppTheme::of(this).components.bodyWidth : AppTheme::of(this).components.wideBodyWidth);
    o.subtitle =
        L10n::text(u"开启您的数字化经营之旅"_s, u"開啟您的數位化經營之旅"_s, u"Start your digital business journey"_s);
    o.brandHeader = true;
    o.motto =
        L10n::text(u"让每一次经营\n都更简单"_s, u"讓每一次經營\n都更簡單"_s, u"Make every day\nof business simpler"_s);
    o.headerHeight = 156;
    o.bottomBar = action_;
    NavScaffold::mount(this, o);
}

// The fields, the code row and the industry row, each keyed as the tests and the checks find them.
void RegistPage::buildFields(bool classic)
{
    auto makeField = [this](const QString& name, AuthFieldOptions o) {
        // Typing in a field clears that field's own error and leaves the others. The name is
        // captured by value because the callback outlives this call.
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
    // Created before the password field, which takes it as its suffix. The callback looks the
    // field up only when clicked, by which time it is in fields_. The button, the field and
    // obscured_ all start out hidden and must agree, since each click flips obscured_ and copies
    // it to the other two.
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
        // Every name in the table must already be in fields_, because value() gives null for an
        // unknown key and the result is used directly.
        for (const auto& [name, glyph] : icons)
            LeadingTile::into(fields_.value(QString::fromLatin1(name))->lineEdit(), glyph);
    }

    codeButton_ = new VerifyCodeButton([this]() { return getVerifyCode(); });
    codeButton_->setObjectName(u"reg.getCode"_s);
    codeRow_ = new VerifyCodeRow(fields_.value(u"code"_s), codeButton_, classic ? 400 : 300);

    FormSelectRow::Options trade;
    trade.placeholder = tradePlaceholder();
    trade.required = true;
    // The tap callback is a plain function, so the picker's coroutine is started detached instead
    // of being awaited.
    trade.onTap = [this] { launchDetached([this] { return chooseTrade(); }); };
    // This tile is handed to the row and not set up with into(), as there is no line edit to make
    // room in or to watch.
    trade.leading = classic ? nullptr : new LeadingTile(Glyph::shop, nullptr);
    trade_ = new FormSelectRow(tradeText(), QString(), trade);
    trade_->setObjectName(u"reg.trade"_s);
}

void RegistPage::resizeEvent(QResizeEvent* event)
{
    AppPage::resizeEvent(event);
    // groups_ stays null in the classic look. Otherwise only the direction of the existing layout
    // changes, so the fields keep their text, focus and errors when the window crosses the wide
    // limit.
    if (groups_)
        groups_->setDirection(WindowClass::of(this).isWide() ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
}

std::optional<QString> RegistPage::errorOf(const QString& name) const
{
    // Separates "no error" from an error whose message is empty, which a plain value() could not
    // do.
    if (!errors_.contains(name))
        return std::nullopt;
    return errors_.value(name);
}

void RegistPage::clearError(const QString& name)
{
    // Runs at every keystroke, so it stops here when nothing was marked and leaves the widget
    // alone.
    if (!errors_.remove(name))
        return;
    if (name == u"trade")
        refreshTrade();
    else if (auto* f = fields_.value(name))
        f->setErrorText(std::nullopt);
}

QWidget* RegistPage::fieldWidget(const QString& name) const
{
    if (name == u"trade")
        return trade_;
    UiStyleAuthTextField* f = fields_.value(name);
    // An unknown name falls back to the invitation field, so showError has a widget to focus and
    // reveal.
    return f ? f : fields_.value(u"invitation"_s);
}

void RegistPage::showError(const QString& name, const QString& message)
{
    // Recorded before the widgets are updated, because refreshTrade takes the industry's message
    // from errors_ through errorOf.
    errors_.insert(name, message);
    if (name == u"trade")
        refreshTrade();
    else if (auto* f = fields_.value(name))
        f->setErrorText(message);
    QWidget* w = fieldWidget(name);
    // The industry row is not a text field, so it takes the focus as a plain widget.
    if (auto* f = qobject_cast<UiStyleAuthTextField*>(w))
        f->focusField();
    else
        w->setFocus(Qt::OtherFocusReason);
    PageBody::reveal(w);
    Hud::toast(message);
}

void RegistPage::refreshTrade()
{
    // Copies the state to the row: the chosen name and the recorded error, or empty strings where
    // there is none. Code that changes either one calls this afterwards.
    trade_->setValue(tradeName_.value_or(QString()));
    trade_->setErrorText(errorOf(u"trade"_s).value_or(QString()));
}

void RegistPage::setTrade(const QString& id, const QString& name)
{
    tradeId_ = id;
    tradeName_ = name;
    // A choice settles a "missing industry" error. It is removed directly rather than through
    // clearError because the refresh below is needed even when no error was recorded.
    errors_.remove(u"trade"_s);
    refreshTrade();
}

void RegistPage::setBusy(bool busy)
{
    busy_ = busy;
    action_->setButtonEnabled(0, !busy);
}

QCoro::Task<bool> RegistPage::getVerifyCode()
{
    QPointer<RegistPage> self = this;
    const QString mobile = fields_.value(u"phone"_s)->text();
    // The number is checked before an SMS is requested; the other fields may still be empty.
    // Returning false leaves the button's countdown unstarted.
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
    // The page may be gone by the time the picker closes. A picker dismissed without a choice
    // returns nothing that converts to TradeModel, and the earlier industry then stays selected.
    if (!self || !result.isValid() || !result.canConvert<TradeModel>())
        co_return;
    const TradeModel trade = result.value<TradeModel>();
    self->setTrade(trade.ID(), trade.NAME());
}

std::optional<std::pair<QString, QString>> RegistPage::firstFailure() const
{
    // In this order, nothing trimmed; the first failure is the one reported.
    auto text = [this](const QString& name) { return fields_.value(name)->text(); };
    // Only the length is tested. Because nothing is trimmed, eleven digits followed by a space
    // count as 12 and are refused, while any eleven characters pass.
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
    // tradeId_ is tested rather than the name, since the id is what form() sends.
    if (tradeId_.isEmpty())
        return std::pair{u"trade"_s, tradePlaceholder()};
    // The invitation is never checked, as it is optional; form() passes it on even when empty.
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
    // Stops a second submit while one is still running, however it was started.
    if (busy_)
        co_return;
    QPointer<RegistPage> self = this;
    if (const auto failure = firstFailure()) {
        showError(failure->first, failure->second);
        co_return;
    }
    auto text = [this](const QString& name) { return fields_.value(name)->text(); };
    const QString mobile = text(u"phone"_s);
    // Set only after the checks have passed, so a rejected form leaves the button usable.
    setBusy(true);
    // After a successful request and "Cancel", submitting the same number again only reopens the
    // dialog. A different number does not match and goes on to a new request.
    if (registeredMobile_ && *registeredMobile_ == mobile) {
        // Already registered from this page: show the details again instead of a second account request.
        co_await regComplete();
        co_return;
    }
    // A copy held by the coroutine, so edits made while the request runs do not change what is
    // sent.
    const AuthRequests::Registration registration = form();
    try {
        co_await AuthRequests::registerAccount(registration);
    } catch (const ApiException& e) {
        // The message is shown even if the page has been closed meanwhile; only the button needs
        // the page to be alive.
        Hud::message(e.message());
        if (self)
            self->setBusy(false);
        co_return;
    }
    if (!self)
        co_return;
    // Stored only once the request has succeeded, so a failed attempt can be sent again with the
    // same number.
    registeredMobile_ = mobile;
    co_await regComplete();
}

QCoro::Task<void> RegistPage::regComplete()
{
    QPointer<RegistPage> self = this;
    const QString mobile = fields_.value(u"phone"_s)->text();
    const QString password = fields_.value(u"password"_s)->text();
    // The builder holds its own copies of both strings and so does not depend on the fields when
    // it creates the view.
    std::function<QWidget*()> builder = [mobile, password] { return new RegCompleteView(mobile, password); };
    const PageResultValue result = co_await AdaptiveDialog::show(this, builder);
    if (!self)
        co_return;
    // A dialog closed without either button can give an invalid result, which is treated like
    // "Cancel".
    if (result.isValid() && result.toBool()) {
        // The mobile number serves as both the business code and the login, as the dialog showed.
        // The three writes finish one after the other before the page closes, and they use local
        // copies, so they complete even if the page disappears in between.
        co_await Prefs::setString(PrefKeys::authCode, mobile);
        co_await Prefs::setString(PrefKeys::userCode, mobile);
        co_await Prefs::setString(PrefKeys::password, password);
        if (self)
            AppNavigator::pop(self);
        co_return;
    }
    // Back to the form with its contents untouched and the button enabled again.
    self->setBusy(false);
}
