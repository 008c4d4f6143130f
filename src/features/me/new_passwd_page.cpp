/*
 * Lets the signed-in user type the current password, a new one and its confirmation, and sends the
 * change to the server. The constructor builds the form once and showEvent() builds it again when
 * the page turns out to be in another width class, so the field, bar and frame pointers refer to
 * the latest build and must not be kept elsewhere. The save bar runs save(), which compares the
 * two new entries, locks the bar through setBusy() and awaits the request. busy_ belongs to the
 * page and not to a build, so it both stops a second save and survives a rebuild. A successful
 * change ends in the constructor's callback or in a pop.
 */
#include "features/me/new_passwd_page.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/net/api_exception.h"
#include "core/ui/adaptive/adaptive_actions.h"
#include "core/ui/adaptive/adaptive_grid.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/adaptive/section_card.h"
#include "core/ui/adaptive/window_class.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/form/form_controls.h"
#include "core/ui/form/form_rows.h"
#include "core/ui/nav/frame_scheduler.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/ui/nav/navigator.h"
#include "core/ui/theme/app_theme.h"
#include "features/me/me_requests.h"

#include <QGraphicsOpacityEffect>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Returns the field without a parent, so the caller has to place it in a form. The action sets
// what the keyboard's enter key offers: next for the first two fields, done for the last.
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
    // This layout has to exist before setupContent() runs, since that casts layout() to a
    // QVBoxLayout and adds the frame to it. It stays for the page's life while the frames in it
    // come and go.
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(QMargins());
    box->setSpacing(0);
    setupContent();
}

void NewPasswdPage::showEvent(QShowEvent* event)
{
    AppPage::showEvent(event);
    // Built before it knew its window: the form follows the width class it is shown in.
    if (WindowClass::of(this).isWide() != builtWide_)
        setupContent();
}

void NewPasswdPage::setupContent()
{
    // A rebuild keeps what was typed.
    const QStringList typed =
        current_ ? QStringList{current_->text(), fresh_->text(), confirm_->text()} : QStringList();
    // The texts were copied above because the field pointers are about to be overwritten. Hiding
    // and unparenting takes the old frame out of the layout at once, while deleteLater() leaves
    // its destruction to the event loop, so nothing is destroyed in the middle of the show event
    // that led here.
    if (frame_) {
        frame_->hide();
        frame_->setParent(nullptr);
        frame_->deleteLater();
    }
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
    // Editing the confirmation removes the mismatch message that save() puts on it. The field is
    // reached through the page, so the call goes to the confirm_ of the latest build.
    connect(confirm_, &AppTextField::textChanged, this, [self] {
        if (self)
            self->confirm_->setErrorText(QString());
    });
    const QString infoTitle = L10n::text(u"密码信息"_s, u"密碼資訊"_s, u"Password"_s);
    const auto row = [](const QString& label, AppTextField* field) { return new FormLabelRow(label, field); };
    QWidget* form = nullptr;
    const bool wide = WindowClass::of(this).isWide();
    // Recorded for showEvent(), which compares it with the class of the window the page is really
    // shown in and rebuilds on a difference.
    builtWide_ = wide;
    if (wide) {
        // Side by side once there is room for both; the grid stacks them otherwise.
        auto* info = new SectionCard({.title = infoTitle, .dividers = true});
        info->addChild(row(L10n::text(u"原有密码"_s, u"原有密碼"_s, u"Current password"_s), current_));
        info->addChild(row(L10n::text(u"新的密码"_s, u"新的密碼"_s, u"New password"_s), fresh_));
        auto* confirm = new SectionCard({.title = L10n::text(u"确认信息"_s, u"確認資訊"_s, u"Confirmation"_s)});
        confirm->addChild(row(L10n::text(u"确认密码"_s, u"確認密碼"_s, u"Confirm password"_s), confirm_));
        // With tiles of at least 360, the two cards need 720 plus the gap between them before they
        // can share a row.
        auto* grid = new AdaptiveGrid({.minTileWidth = 360});
        grid->setObjectName(u"new-passwd-wide"_s);
        grid->addTile(info);
        grid->addTile(confirm);
        form = grid;
    } else {
        auto* card = new SectionCard({.title = infoTitle, .dividers = true});
        card->addChild(row(L10n::text(u"原有密码"_s, u"原有密碼"_s, u"Current password"_s), current_));
        card->addChild(row(L10n::text(u"新的密码"_s, u"新的密碼"_s, u"New password"_s), fresh_));
        card->addChild(row(L10n::text(u"确认密码"_s, u"確認密碼"_s, u"Confirm password"_s), confirm_));
        form = card;
    }
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(QMargins());
    column->addWidget(form);
    column->addStretch(1);

    QPointer<NewPasswdPage> guard = this;
    // The bar keeps this action, so the page is held weakly and tested before save() starts.
    bar_ = new AdaptiveActions({.label = title,
                                .action = [guard]() -> QCoro::Task<void> {
                                    if (guard)
                                        co_await guard->save();
                                },
                                .prominent = true});
    bar_->setObjectName(u"new-passwd-save"_s);
    NavScaffoldOptions o;
    o.title = title;
    auto* body = PageBody::scrolling(content, AppTheme::of(this).components.bodyWidth);
    PageBody::fitToWindow(body, this);
    body->setObjectName(u"new-passwd-page-scroll"_s);
    o.body = body;
    o.bottomBar = bar_;
    frame_ = new NavScaffold(o);
    static_cast<QVBoxLayout*>(layout())->addWidget(frame_);
    // The list is empty on the first build and holds exactly three texts on a rebuild, in the
    // order current, new, confirmation.
    if (typed.size() == 3) {
        current_->setText(typed.at(0));
        fresh_->setText(typed.at(1));
        confirm_->setText(typed.at(2));
    }
    // A rebuild during a running request has made a fresh bar, so the lock and the dimming must be
    // put on it again.
    if (busy_)
        setBusy(true);
}

// Sets the flag and the look together, so that save() and the bar agree. It needs bar_ to be built
// already.
void NewPasswdPage::setBusy(bool busy)
{
    busy_ = busy;
    // While busy the bar is dimmed and takes no taps.
    if (QPushButton* b = bar_->primaryButton())
        b->setEnabled(!busy);
    if (busy) {
        auto* dim = new QGraphicsOpacityEffect(bar_);
        dim->setOpacity(0.6);
        bar_->setGraphicsEffect(dim);
    } else {
        // The widget owns its effect: setting null deletes the one installed above and restores
        // full opacity.
        bar_->setGraphicsEffect(nullptr);
    }
}

// Everything up to the request runs without a pause. After the await the page may have been
// destroyed, so from there on members are reached through self once it has been tested.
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
        // Focus and scrolling wait until after the frame, so that the error text just set can take
        // its place in the layout before reveal() looks for the field. The page may be closed by
        // then, hence the test inside.
        FrameScheduler::instance().addPostFrameCallback([self] {
            if (!self)
                return;
            self->confirm_->editor()->setFocus(Qt::OtherFocusReason);
            PageBody::reveal(self->confirm_);
        });
        co_return;
    }
    // Set before the await, so that a second press during the request returns at the top of
    // save().
    setBusy(true);
    try {
        co_await MeRequests::changePassword(current_->text(), fresh_->text());
    } catch (const ApiException& e) {
        // The server's message is shown even if the page has gone; unlocking the bar needs the
        // page.
        Hud::error(e.message());
        if (self)
            self->setBusy(false);
        co_return;
    }
    // Told before the page is tested, because the password has changed either way. busy_ stays
    // set, so no further save can start while the page is leaving.
    Hud::loading(L10n::text(u"修改密码成功"_s, u"修改密碼成功"_s, u"Password changed successfully"_s));
    if (!self)
        co_return;
    // At the root of the Me page's right pane the page cannot pop: the Me page empties the pane.
    Navigator* navigator = Navigator::of(self);
    // With a callback and nothing to pop, or no navigator at all, the callback is run. With a
    // callback but a page beneath this one, or without a callback, the page is popped.
    if (self->onDone_ && !(navigator && navigator->canPop())) {
        self->onDone_();
        co_return;
    }
    AppNavigator::pop(self);
}
