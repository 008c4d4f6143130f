/*
 * Builds the password reset form and carries it through to the server. Fields, eyes, obscured
 * flags and errors sit in hashes keyed by the same four field names, so one helper can serve any
 * field. Validation stops at the first failing field, whose error stays until that field is
 * edited. Saving copies the texts, marks the page busy, awaits the request, updates the remembered
 * password where it applies, shows a notice and leaves. The page can be closed during any of those
 * awaits, so it is checked again before it is touched.
 */
#include "features/auth/forget_password_page.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/net/api_exception.h"
#include "core/print/legacy_format.h"
#include "core/storage/pref_keys.h"
#include "core/storage/prefs.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/controls/bottom_button_bar.h"
#include "core/ui/controls/verify_code_button.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/form/form_rows.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/ui_style_probe.h"
#include "core/utils/detached_task.h"
#include "features/auth/auth_fields.h"
#include "features/auth/auth_requests.h"
#include "features/auth/sms_code.h"

#include <QPointer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using PageLayout::Gap;
using PageLayout::Inset;

ForgetPage::ForgetPage(QWidget* parent) : AppPage(parent)
{
    setObjectName(u"ForgetPage"_s);
    setupContent();
}

void ForgetPage::setupContent()
{
    const bool classic = UiStyleProbe::isClassic(this);
    // Has to run before the rows are listed, because they are taken from fields_ and codeRow_,
    // which it fills.
    buildFields();
    QList<QWidget*> rows = {fields_.value(u"mobile"_s), codeRow_, fields_.value(u"password"_s),
                            fields_.value(u"confirm"_s)};
    if (!classic) {
        // On the modern card the fields keep the card's inset.
        for (QWidget*& row : rows)
            row = new FormRow(row, {.minHeight = 0, .padding = PageLayout::marginsOf(Inset::row)});
    }
    QWidget* content = PageLayout::column({PageLayout::space(classic ? Gap::snug : Gap::card), new FormSection(rows),
                                           PageLayout::stretch(), PageLayout::space(Gap::card)});

    action_ = BottomButtonBar::single(
        L10n::text(u"修改密码"_s, u"修改密碼"_s, u"Change password"_s), [this] { return save(); },
        QColor::fromRgba(BottomButtonBar::kLegacyOrange), true);
    action_->setObjectName(u"forget.submit"_s);
    NavScaffoldOptions o;
    o.title = L10n::text(u"找回密码"_s, u"找回密碼"_s, u"Reset password"_s);
    o.body = PageBody::scrolling(content, AppTheme::of(this).components.bodyWidth);
    o.bottomBar = action_;
    NavScaffold::mount(this, o);
}

// The four fields, each password with its own eye, and the code row.
void ForgetPage::buildFields()
{
    // Creates a field, registers it under its name and makes typing in it clear its own error
    // only. The name is captured by value since the callback outlives this call.
    auto makeField = [this](const QString& name, AuthFieldOptions o) {
        o.required = true;
        o.onChanged = [this, name](const QString&) { clearError(name); };
        auto* f = new UiStyleAuthTextField(std::move(o));
        f->setObjectName(u"forget."_s + name);
        fields_.insert(name, f);
        return f;
    };
    // The eye starts out obscured in three places that must agree: the flag here, the button's own
    // argument and withObscured(true) on the field. It is made before its field exists, as an
    // argument to makeField(), which works because the field is looked up only on a click.
    auto makeEye = [this](const QString& name) {
        obscured_.insert(name, true);
        auto* eye = new EyeButton(true, [this, name] {
            // Each password field has its own flag.
            const bool now = !obscured_.value(name);
            obscured_.insert(name, now);
            fields_.value(name)->setObscured(now);
            eyes_.value(name)->setObscured(now);
        });
        eye->setObjectName(u"forget.eye."_s + name);
        eyes_.insert(name, eye);
        return eye;
    };
    makeField(u"mobile"_s,
              AuthFieldOptions(L10n::text(u"手机号码"_s, u"手機號碼"_s, u"Mobile"_s),
                               L10n::text(u"请输入手机号码"_s, u"請輸入手機號碼"_s, u"Enter your mobile number"_s),
                               AuthKeyboard::phone));
    makeField(u"code"_s,
              AuthFieldOptions(L10n::text(u"验证码"_s, u"驗證碼"_s, u"Code"_s),
                               L10n::text(u"请输入验证码"_s, u"請輸入驗證碼"_s, u"Enter the verification code"_s),
                               AuthKeyboard::phone));
    makeField(u"password"_s,
              AuthFieldOptions(L10n::text(u"新密码"_s, u"新密碼"_s, u"New password"_s),
                               L10n::text(u"请输入新密码"_s, u"請輸入新密碼"_s, u"Enter a new password"_s),
                               AuthKeyboard::visiblePassword)
                  .withObscured(true)
                  .withSuffix(makeEye(u"password"_s)));
    makeField(u"confirm"_s,
              AuthFieldOptions(L10n::text(u"确认密码"_s, u"確認密碼"_s, u"Confirm"_s),
                               L10n::text(u"请输入确认密码"_s, u"請輸入確認密碼"_s, u"Re-enter your password"_s),
                               AuthKeyboard::visiblePassword)
                  .withObscured(true)
                  .withSuffix(makeEye(u"confirm"_s)));

    codeButton_ = new VerifyCodeButton([this]() { return getVerifyCode(); });
    codeButton_->setObjectName(u"forget.getCode"_s);
    codeRow_ = new VerifyCodeRow(fields_.value(u"code"_s), codeButton_, 400);
}

// No error is reported as an absent value, so it stays distinct from an error whose text is empty.
std::optional<QString> ForgetPage::errorOf(const QString& name) const
{
    if (!errors_.contains(name))
        return std::nullopt;
    return errors_.value(name);
}

void ForgetPage::clearError(const QString& name)
{
    // Runs on every edit. When the field has no recorded error, nothing is removed and the widget
    // is left alone.
    if (!errors_.remove(name))
        return;
    fields_.value(name)->setErrorText(std::nullopt);
}

// Records the error, marks the field, focuses it and scrolls it into view, since it may be off
// screen when the button at the bottom is pressed. Errors on other fields are not cleared.
void ForgetPage::showError(const QString& name, const QString& message)
{
    errors_.insert(name, message);
    UiStyleAuthTextField* f = fields_.value(name);
    f->setErrorText(message);
    f->focusField();
    PageBody::reveal(f);
    Hud::toast(message);
}

void ForgetPage::setBusy(bool busy)
{
    busy_ = busy;
    action_->setButtonEnabled(0, !busy);
}

// Needs only the mobile number, so a code can be requested while the other fields are still empty.
// A wrong length returns false without asking the server. The page is not used after the await, so
// no guard is needed here.
QCoro::Task<bool> ForgetPage::getVerifyCode()
{
    const QString mobile = fields_.value(u"mobile"_s)->text();
    // The same length rule stands in firstFailure(); change both together, or a number could
    // receive a code and then be refused on saving.
    if (mobile.size() != 11) {
        showError(u"mobile"_s, SmsCode::invalidMobileText());
        co_return false;
    }
    co_return co_await SmsCode::request(mobile);
}

// Checks in the order of the form and returns the field's name with its message, the pair
// showError() takes. With a 10-character mobile and an empty code, only the mobile is reported.
std::optional<std::pair<QString, QString>> ForgetPage::firstFailure() const
{
    auto text = [this](const QString& name) { return fields_.value(name)->text(); };
    if (text(u"mobile"_s).size() != 11)
        return std::pair{u"mobile"_s, SmsCode::invalidMobileText()};
    if (LegacyFormat::blank(text(u"code"_s)))
        return std::pair{u"code"_s, L10n::text(u"请输入验证码"_s, u"請輸入驗證碼"_s, u"Enter the verification code"_s)};
    if (LegacyFormat::blank(text(u"password"_s)))
        return std::pair{u"password"_s,
                         L10n::text(u"请输入新密码！"_s, u"請輸入新密碼！"_s, u"Enter a new password!"_s)};
    // The texts are compared exactly as typed: "abc1" and "abc1 " differ. The password is known
    // not to be blank by now, so two blank entries never count as a match.
    if (text(u"password"_s) != text(u"confirm"_s))
        return std::pair{
            u"confirm"_s,
            L10n::text(u"两次输入的密码不一致！"_s, u"兩次輸入的密碼不一致！"_s, u"The passwords do not match!"_s)};
    return std::nullopt;
}

QCoro::Task<void> ForgetPage::save()
{
    // Disabling the button stops clicks, but save() is public, so a second call during a running
    // reset ends here.
    if (busy_)
        co_return;
    if (const auto failure = firstFailure()) {
        showError(failure->first, failure->second);
        co_return;
    }
    QPointer<ForgetPage> self = this;
    // Copied before the first await, because the later steps need the values that were sent, even
    // if the fields are edited or the page is closed meanwhile.
    const QString mobile = fields_.value(u"mobile"_s)->text();
    const QString password = fields_.value(u"password"_s)->text();
    const AuthRequests::PasswordReset reset{
        .mobile = mobile, .newPassword = password, .code = fields_.value(u"code"_s)->text()};
    setBusy(true);
    try {
        co_await AuthRequests::resetPassword(reset);
    } catch (const ApiException& e) {
        // The message needs no page, so it is shown even after closing; only re-enabling the
        // button depends on the page still being there.
        Hud::message(e.message());
        if (self)
            self->setBusy(false);
        co_return;
    }
    // Does not depend on the page either: once the server has accepted the change, the stored
    // password is updated even if the user has left.
    if (Prefs::getString(PrefKeys::authCode) == std::optional<QString>(mobile)) {
        const std::optional<QString> remembered = password;
        co_await Prefs::setString(PrefKeys::password, remembered);
    }
    const QString done = L10n::text(u"修改密码成功！"_s, u"修改密碼成功！"_s, u"Password changed successfully!"_s);
    // The page stays busy from the request until it is popped, so the form cannot be submitted
    // again while the notice shows.
    co_await Hud::loading(done);
    if (self)
        AppNavigator::pop(self);
}
