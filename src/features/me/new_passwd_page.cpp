#include "features/me/new_passwd_page.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/net/api_exception.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/adaptive/section_card.h"
#include "core/ui/bottom_button_bar.h"
#include "core/ui/form/form_controls.h"
#include "core/ui/form/form_rows.h"
#include "core/ui/hud.h"
#include "core/ui/nav/frame_scheduler.h"
#include "core/ui/nav/navigator.h"
#include "core/ui/nav_scaffold.h"
#include "core/ui/window_class.h"
#include "features/me/me_requests.h"

#include <QPointer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

AppTextField* passwordField(const QString& name, const QString& hint, InputAction action)
{
    auto* f = new AppTextField({.hint = hint,
                                .obscureText = true,
                                .textAlign = Qt::AlignRight,
                                .clearButton = true,
                                .textInputAction = action});
    f->setObjectName(name);
    return f;
}

} // namespace

NewPasswdPage::NewPasswdPage(std::function<void()> onDone, QWidget* parent)
    : AppPage(parent), onDone_(std::move(onDone))
{
    setObjectName(u"NewPasswdPage"_s);
    setupContent();
}

void NewPasswdPage::setupContent()
{
    const QString title = L10n::text(u"修改密码"_s, u"修改密碼"_s, u"Change password"_s);
    current_ = passwordField(u"new-passwd-old-field"_s,
                             L10n::text(u"请输入原有密码"_s, u"請輸入原有密碼"_s, u"Enter current password"_s),
                             InputAction::next);
    fresh_ =
        passwordField(u"new-passwd-new-field"_s,
                      L10n::text(u"请输入新的密码"_s, u"請輸入新的密碼"_s, u"Enter new password"_s), InputAction::next);
    confirm_ = passwordField(u"new-passwd-confirm-field"_s,
                             L10n::text(u"请输入确认密码"_s, u"請輸入確認密碼"_s, u"Enter confirmation password"_s),
                             InputAction::done);
    QPointer<NewPasswdPage> self = this;
    connect(confirm_, &AppTextField::textChanged, this, [self] {
        if (self)
            self->confirm_->setErrorText(QString());
    });
    auto* card = new SectionCard({.title = L10n::text(u"密码信息"_s, u"密碼資訊"_s, u"Password"_s), .dividers = true});
    card->addChild(new FormLabelRow(L10n::text(u"原有密码"_s, u"原有密碼"_s, u"Current password"_s), current_));
    card->addChild(new FormLabelRow(L10n::text(u"新的密码"_s, u"新的密碼"_s, u"New password"_s), fresh_));
    card->addChild(new FormLabelRow(L10n::text(u"确认密码"_s, u"確認密碼"_s, u"Confirm password"_s), confirm_));
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(QMargins());
    column->addWidget(card);
    column->addStretch(1);

    bar_ = BottomButtonBar::single(
        title, [this] { return save(); }, QColor::fromRgba(BottomButtonBar::kLegacyOrange), true);
    bar_->setObjectName(u"new-passwd-save"_s);
    NavScaffoldOptions o;
    o.title = title;
    auto* body = PageBody::scrolling(content, WindowClass::of(this).isWide() ? 1080 : 720);
    body->setObjectName(u"new-passwd-page-scroll"_s);
    o.body = body;
    o.bottomBar = bar_;
    NavScaffold::mount(this, o);
}

void NewPasswdPage::setBusy(bool busy)
{
    busy_ = busy;
    bar_->setButtonEnabled(0, !busy);
}

QCoro::Task<void> NewPasswdPage::save()
{
    if (busy_)
        co_return;
    QPointer<NewPasswdPage> self = this;
    // Exact comparison: the server judges everything else.
    if (fresh_->text() != confirm_->text()) {
        const QString message = L10n::text(u"新的密码与确认密码不一致"_s, u"新的密碼與確認密碼不一致"_s,
                                           u"The new password and confirmation do not match"_s);
        confirm_->setErrorText(message);
        Hud::toast(message);
        FrameScheduler::instance().addPostFrameCallback([self] {
            if (!self)
                return;
            self->confirm_->editor()->setFocus(Qt::OtherFocusReason);
            PageBody::reveal(self->confirm_);
        });
        co_return;
    }
    setBusy(true);
    try {
        co_await MeRequests::changePassword(current_->text(), fresh_->text());
    } catch (const ApiException& e) {
        Hud::error(e.message());
        if (self)
            self->setBusy(false);
        co_return;
    }
    Hud::loading(L10n::text(u"修改密码成功"_s, u"修改密碼成功"_s, u"Password changed successfully"_s));
    if (!self)
        co_return;
    // At the root of the Me page's right pane the page cannot pop: the Me page empties the pane.
    Navigator* navigator = Navigator::of(self);
    if (self->onDone_ && !(navigator && navigator->canPop())) {
        self->onDone_();
        co_return;
    }
    AppNavigator::pop(self);
}
