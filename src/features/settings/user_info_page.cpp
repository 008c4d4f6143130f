/*
 * Manages user accounts: a list, a form to add a user, a form to edit or delete one, and a dialog
 * that resets a password. Each write is gathered into a RecordWrite::Request, whose busy callback
 * sets the flag that turns away a second write. In the editor the name, the account and the
 * enabled switch wait for save(), while a new choice of shops and a new password are sent at once.
 * The pickers opened from a form hand back a result; one of another type leaves the form as it
 * was.
 */
#include "features/settings/user_info_page.h"

#include "core/app/app_navigator.h"
#include "core/l10n/common_texts.h"
#include "core/l10n/l10n.h"
#include "core/print/legacy_format.h"
#include "core/session/permission_codes.h"
#include "core/session/purview.h"
#include "core/session/session.h"
#include "core/ui/adaptive/adaptive_actions.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/adaptive/window_class.h"
#include "core/ui/controls/bottom_button_bar.h"
#include "core/ui/controls/painted_button.h"
#include "core/ui/dialogs/dialogs.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/form/form_controls.h"
#include "core/ui/form/form_rows.h"
#include "core/ui/form/record_write.h"
#include "core/ui/list/paged_list_view.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/ui/text/shown_text.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_images.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/theme_manager.h"
#include "core/ui/theme/ui_glyphs.h"
#include "core/ui/theme/ui_style_probe.h"
#include "core/utils/detached_task.h"
#include "features/pickers/choose_shop_info_page.h"
#include "features/settings/settings_requests.h"
#include "features/settings/user_purview_page.h"
#include "features/settings/widgets/record_cell_content.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QShortcut>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using PageLayout::Gap;

namespace UserInfoTexts {

// Gives the name followed by the account code in brackets, name Li with code 007 as Li[007], and
// hands the code over as the part to highlight.
QList<TextSpan> titleSpans(const UserInfoModel& user, const QColor& highlight)
{
    return highlightFirst(user.USERNAME() + u'[' + user.USERCODE() + u']', user.USERCODE(), highlight);
}

QString allPermissions()
{
    return L10n::text(u"拥有全部权限"_s, u"擁有全部權限"_s, u"All permissions"_s);
}

QString subtitle(const UserInfoModel& user)
{
    if (user.ISADMIN())
        return allPermissions();
    const QString a = QString::number(user.SHOPCOUNT());
    const qint64 b = user.PURVIEWCOUNT();
    // Each count picks its own ending: 1 shop and 5 permissions give "Can access 1 store; has 5
    // permissions."
    const QString en = u"Can access "_s + a + (user.SHOPCOUNT() == 1 ? u" store; has "_s : u" stores; has "_s)
        + QString::number(b) + (b == 1 ? u" permission."_s : u" permissions."_s);
    return L10n::text(u"可访问"_s + a + u"个门店,拥有"_s + QString::number(b) + u"项权限"_s,
                      u"可存取"_s + a + u"間門市，擁有"_s + QString::number(b) + u"項權限"_s, en);
}

QString role(const UserInfoModel& user)
{
    return user.ISADMIN() ? L10n::text(u"管理员"_s, u"管理員"_s, u"Administrator"_s)
                          : L10n::text(u"用户"_s, u"使用者"_s, u"User"_s);
}

QString permissionsValue(qint64 count)
{
    const QString n = QString::number(count);
    return L10n::text(u"拥有"_s + n + u"项权限"_s, u"擁有"_s + n + u"項權限"_s,
                      u"Has "_s + n + (count == 1 ? u" permission"_s : u" permissions"_s));
}

QString shopsValue(qint64 count)
{
    const QString n = QString::number(count);
    return L10n::text(u"可访问"_s + n + u"个门店"_s, u"可存取"_s + n + u"間門市"_s,
                      u"Can access "_s + n + (count == 1 ? u" store"_s : u" stores"_s));
}

} // namespace UserInfoTexts

namespace {

QString nameMissing()
{
    return L10n::text(u"姓名不能为空"_s, u"姓名不可為空"_s, u"Name is required"_s);
}

QString accountMissing()
{
    return L10n::text(u"账号不能为空"_s, u"帳號不可為空"_s, u"Account is required"_s);
}

// Each run is escaped before it goes into the markup, so an ampersand or an angle bracket in a
// name is shown as typed. A run without a colour is added bare and takes the label's own colour.
QString spansHtml(const QList<TextSpan>& spans)
{
    QString html;
    for (const TextSpan& s : spans) {
        const QString text = s.text.toHtmlEscaped();
        // Both marks are filled by one arg() call, so a percent sign followed by a digit in a name
        // is not taken for a mark.
        html += s.color ? u"<span style=\"color:%1\">%2</span>"_s.arg(s.color->name(), text) : text;
    }
    return html;
}

// One user in the list: the avatar, the name with the account code, the counts, the role.
class UserRowContent : public RecordCellContent
{
public:
    explicit UserRowContent(const UserInfoModel& user) : user_(user)
    {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(PageLayout::spacingOf(Gap::item, this));
        QWidget* avatar = AppImages::image(u"g头像"_s, ImageOptions{.width = 50, .height = 50});
        // The avatar lets the mouse through, so that a tap on the picture still counts as a tap on
        // the row.
        avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(avatar);
        auto* column = new QVBoxLayout;
        column->setSpacing(PageLayout::spacingOf(Gap::hair, this));
        // The label is created without text: restyle() writes it, since the highlight colour is
        // part of the text and has to follow the theme. That is why applyTheme() comes last, after
        // title_ is set.
        title_ = styled(new QLabel, Line::name);
        title_->setObjectName(u"user-row-title"_s);
        title_->setTextFormat(Qt::RichText);
        auto* subtitle = styled(new QLabel(UserInfoTexts::subtitle(user)), Line::muted);
        subtitle->setObjectName(u"user-row-subtitle"_s);
        subtitle->setWordWrap(true);
        column->addWidget(title_);
        column->addWidget(subtitle);
        row->addLayout(column, 1);
        auto* role = styled(new QLabel(UserInfoTexts::role(user)), Line::muted);
        role->setObjectName(u"user-row-role"_s);
        // The cap keeps a long role from taking the width of the name column, which gets the rest
        // of the row.
        role->setMaximumWidth(96);
        role->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        row->addWidget(role);
        applyTheme();
    }

private:
    void restyle(const AppTheme& t) override
    {
        // The name and account are the server's: a rich text lays all of its runs out.
        QList<TextSpan> spans = UserInfoTexts::titleSpans(user_, t.scheme.primary);
        // The cut is made on the plain text, before spansHtml() escapes it, so it cannot fall
        // inside an escape sequence. Each run is cut by itself.
        for (TextSpan& span : spans)
            span.text = ShownText::cut(span.text);
        title_->setText(spansHtml(spans));
    }
    UserInfoModel user_;
    QLabel* title_ = nullptr;
};

QWidget* leadingIcon(Glyph glyph, QWidget* context)
{
    auto* icon = new QLabel;
    icon->setPixmap(UiGlyphs::pixmap(glyph, AppTheme::of(context).scheme.onSurfaceVariant, 20));
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    return icon;
}

} // namespace

// ---- UserInfoPage -------------------------------------------------------------------------------

UserInfoPage::UserInfoPage(QWidget* parent) : ManagedListPage(parent)
{
    // The base class runs the list from these functions: fetch reads a page of users, row draws
    // one, identity tells them apart, and edit and add create the pages. The title is resolved
    // here, in the language in force when the page is created.
    setup({.route = u"UserInfoPage"_s,
           .title = L10n::text(u"用户管理"_s, u"使用者管理"_s, u"User management"_s),
           .keyPrefix = u"settings-b-user"_s,
           .fetch = [](int page) { return SettingsRequests::users(page); },
           .row = [](const UserInfoModel& user, int index, bool chosen, std::function<void()> tap) -> QWidget* {
               auto* row = new SaCell(new UserRowContent(user), std::move(tap));
               row->setSelected(chosen);
               row->setAccessibleName(user.USERNAME() + u'[' + user.USERCODE() + u"], "_s
                                      + UserInfoTexts::subtitle(user));
               row->setObjectName(u"settings-b-user-row-"_s
                                  + (user.USERID().isEmpty() ? QString::number(index) : user.USERID()));
               return row;
           },
           // A user without an identifier is only ever itself.
           .identity =
               [](const UserInfoModel& user) {
                   // The address of the record's values stands in for the ID, so two users without
                   // one stay apart even when their fields are equal, as long as they do not share
                   // one values object. The number means something only while those values are
                   // alive.
                   return user.USERID().isEmpty()
                       ? QVariant::fromValue(reinterpret_cast<quintptr>(user.values().weakIdentity().lock().get()))
                       : QVariant(user.USERID());
               },
           .edit = [](const UserInfoModel& user) -> AppPage* { return new EditUserInfoPage(user); },
           .add = []() -> AppPage* { return new AddUserInfoPage; },
           .side = [](ManagedListSide side) -> QWidget* {
               auto* addAction = NavAction::add(side.onAdd);
               addAction->setObjectName(side.keyPrefix + u"-add"_s);
               NavScaffoldOptions s;
               s.title = side.title;
               s.body = new PageBody(side.list, 960);
               s.actions = {addAction};
               return new NavScaffold(s);
           },
           .choose = Choose::inPlace,
           .addFallback = AddFallback::push});
}

void UserInfoPage::openRow(int index)
{
    if (index < 0 || index >= list()->itemCount())
        return;
    // The user is copied out of the list before the task starts, so a reload meanwhile cannot
    // change which one opens.
    launchDetached([self = QPointer<UserInfoPage>(this), user = list()->items.at(index)]() -> QCoro::Task<void> {
        if (self)
            co_await self->choose(user);
    });
}

// ---- AddUserInfoPage ----------------------------------------------------------------------------

AddUserInfoPage::AddUserInfoPage(QWidget* parent) : AppPage(parent)
{
    setObjectName(u"AddUserInfoPage"_s);
    // No result is used here: setupContent() runs either way, so the members are set by the time
    // an event handler or save() needs them.
    RecordWrite::guardOpen(this, PermissionCodes::kUserManagement);
    setupContent();
}

void AddUserInfoPage::setupContent()
{
    QPointer<AddUserInfoPage> self = this;
    name_ = new SaInputRow(
        L10n::text(u"用户姓名"_s, u"使用者姓名"_s, u"User name"_s),
        {.hint = L10n::text(u"请输入用户姓名"_s, u"請輸入使用者姓名"_s, u"Enter user name"_s), .required = true});
    name_->setObjectName(u"settings-b-user-add-name"_s);
    account_ = new SaInputRow(
        L10n::text(u"用户账号"_s, u"使用者帳號"_s, u"User account"_s),
        {.hint = L10n::text(u"请输入用户账号"_s, u"請輸入使用者帳號"_s, u"Enter your account"_s), .required = true});
    account_->setObjectName(u"settings-b-user-add-account"_s);
    for (SaInputRow* row : {name_, account_}) {
        // A shown error goes as soon as its field is typed into.
        connect(row->field()->lineEdit(), &QLineEdit::textEdited, row,
                [row] { row->field()->setErrorText(QString()); });
    }
    password_ =
        new FormInputRow(L10n::text(u"登录密码"_s, u"登入密碼"_s, u"Password"_s),
                         {.hint = L10n::text(u"请输入登录密码"_s, u"請輸入登入密碼"_s, u"Enter your password"_s),
                          .obscureText = true,
                          .textAlign = Qt::AlignRight});
    password_->setObjectName(u"settings-b-user-add-password"_s);
    // The counts start at 0 because nothing is chosen yet; this row and the next only collect a
    // choice, and save() sends it with the new user. The callback checks the page twice, at the
    // tap and when the task starts.
    purview_ = new FormSelectRow(L10n::text(u"功能权限"_s, u"功能權限"_s, u"Feature permissions"_s),
                                 UserInfoTexts::permissionsValue(0), {.onTap = [self] {
                                     if (self)
                                         launchDetached([self]() -> QCoro::Task<void> {
                                             if (self)
                                                 co_await self->choosePurview();
                                         });
                                 }});
    purview_->setObjectName(u"settings-b-user-add-purview"_s);
    shops_ = new FormSelectRow(L10n::text(u"店铺权限"_s, u"店舖權限"_s, u"Shop permissions"_s),
                               UserInfoTexts::shopsValue(0), {.onTap = [self] {
                                   if (self)
                                       launchDetached([self]() -> QCoro::Task<void> {
                                           if (self)
                                               co_await self->chooseShops();
                                       });
                               }});
    shops_->setObjectName(u"settings-b-user-add-shops"_s);

    QWidget* sections = saFormSections({{name_, account_, password_}, {purview_, shops_}},
                                       {L10n::text(u"基本信息"_s, u"基本資訊"_s, u"Basic information"_s),
                                        L10n::text(u"用户权限"_s, u"使用者權限"_s, u"User permissions"_s)});
    bar_ = BottomButtonBar::single(
        CommonTexts::save(), [this] { return save(); }, QColor::fromRgba(BottomButtonBar::kLegacyOrange), true);
    bar_->setObjectName(u"settings-b-user-add-save"_s);
    auto* close = new NavCloseButton;
    connect(close, &QAbstractButton::clicked, this, [self] {
        if (self)
            AppNavigator::pop(self);
    });
    NavScaffoldOptions o;
    o.title = L10n::text(u"添加用户"_s, u"新增使用者"_s, u"Add user"_s);
    body_ = PageBody::scrolling(sections, AppTheme::of(this).components.bodyWidth, false);
    o.body = body_;
    o.bottomBar = bar_;
    o.leading = close;
    NavScaffold::mount(this, o);
    PageBody::fitToWindow(body_, this);
}

void AddUserInfoPage::resizeEvent(QResizeEvent* event)
{
    AppPage::resizeEvent(event);
    PageBody::fitToWindow(body_, this);
}

void AddUserInfoPage::showEvent(QShowEvent* event)
{
    AppPage::showEvent(event);
    // The page can be shown more than once, for example after it was hidden. Only the first time
    // moves the focus, so a later show does not pull it away from another field.
    if (focused_)
        return;
    focused_ = true;
    // The name is typed first, also when the page opens from the list's add button.
    QPointer<AddUserInfoPage> self = this;
    // Queued, so it runs after the show has been handled. By then the page may be gone or hidden,
    // or a field in it may already have the focus; each of these leaves the focus alone. With no
    // focused widget at all, the name takes it.
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (self && self->isVisible() && !self->isAncestorOf(QApplication::focusWidget()))
                self->name_->field()->editor()->setFocus(Qt::OtherFocusReason);
        },
        Qt::QueuedConnection);
}

// The flag turns away a save() that does not come from the button, which the disabled button alone
// would not do.
void AddUserInfoPage::setSaving(bool on)
{
    saving_ = on;
    bar_->setButtonEnabled(0, !on);
}

// Marks the row, repeats the message in a toast and then brings the row into view with the focus
// in it. The last step waits for the event loop, so both page and row are checked again there.
void AddUserInfoPage::showFieldError(SaInputRow* row, const QString& message)
{
    row->field()->setErrorText(message);
    Hud::toast(message);
    QPointer<AddUserInfoPage> self = this;
    QPointer<SaInputRow> field = row;
    QMetaObject::invokeMethod(
        this,
        [self, field] {
            if (!self || !field)
                return;
            PageBody::reveal(field);
            field->field()->editor()->setFocus(Qt::OtherFocusReason);
        },
        Qt::QueuedConnection);
}

// Checks the name, then the account, and sends the new user only when both are filled. With both
// blank only the name is reported: one error at a time.
QCoro::Task<void> AddUserInfoPage::save()
{
    if (saving_)
        co_return;
    const QString name = name_->field()->text();
    const QString account = account_->field()->text();
    if (LegacyFormat::blank(name)) {
        showFieldError(name_, nameMissing());
        co_return;
    }
    if (LegacyFormat::blank(account)) {
        showFieldError(account_, accountMissing());
        co_return;
    }
    // Untouched choices are sent as such: chosenShops_ stays without a value until the picker
    // returns a list, which differs from an empty list, and a missing tree becomes an empty
    // permission list.
    const JsonMap params = SettingsRequests::addUserParams(account, name, password_->field()->text(), chosenShops_,
                                                           tree_ ? purviewSubmitList(*tree_) : JsonList());
    RecordWrite::Request write{
        .code = SettingsRequests::kAddUserCode,
        .params = params,
        .purview = PermissionCodes::kUserManagement,
        .busy = [this](bool on) { setSaving(on); },
        // The list beneath reads itself again when the form closes.
        .refresh = [self = QPointer<AddUserInfoPage>(this)] { AppNavigator::pop(self); },
        .doneText = L10n::text(u"添加成功"_s, u"新增成功"_s, u"User added successfully"_s),
    };
    co_await RecordWrite::submit(this, std::move(write));
}

// The page is opened without a user and with the last tree, so a second visit gets the earlier
// choice back. Nothing is sent here; save() does that.
QCoro::Task<void> AddUserInfoPage::choosePurview()
{
    QPointer<AddUserInfoPage> self = this;
    auto* page = new UserPurviewPage(std::nullopt, tree_);
    const PageResultValue result = co_await AppNavigator::push(page, this);
    // The form may have been closed during the wait, hence the check of self before a member is
    // touched. A result that is not a PurviewChoice keeps the old count and tree.
    if (!self || !result.canConvert<PurviewChoice>())
        co_return;
    const PurviewChoice choice = result.value<PurviewChoice>();
    purviewCount_ = choice.count;
    tree_ = choice.tree;
    purview_->setValue(UserInfoTexts::permissionsValue(purviewCount_));
}

QCoro::Task<void> AddUserInfoPage::chooseShops()
{
    QPointer<AddUserInfoPage> self = this;
    auto* picker = new ChooseShopInfoPage(chosenShops_.value_or(QList<ShopModel>()), true);
    const PageResultValue picked = co_await AppNavigator::pushAdaptive(picker, PresentKind::dialog, true, this);
    if (!self || !picked.canConvert<QList<ShopModel>>())
        co_return;
    // From here on the optional has a value even if the list is empty: the row then reads 0 and
    // save() passes an empty list rather than none.
    chosenShops_ = picked.value<QList<ShopModel>>();
    shops_->setValue(UserInfoTexts::shopsValue(chosenShops_->size()));
}

// ---- EditUserInfoPage ---------------------------------------------------------------------------

EditUserInfoPage::EditUserInfoPage(UserInfoModel user, QWidget* parent)
    : AppPage(parent), user_(std::move(user)), id_(saRaw(user_, u"USERID"_s))
{
    // id_ is read from the member user_, as the parameter has been moved from, so user_ has to be
    // declared before id_ in the class. The ID may be missing, and several actions below depend on
    // it.
    setObjectName(u"EditUserInfoPage"_s);
    RecordWrite::guardOpen(this, PermissionCodes::kUserManagement);
    setupContent();
}

void EditUserInfoPage::setupContent()
{
    QPointer<EditUserInfoPage> self = this;
    // Turns a member coroutine into a tap callback. The page is checked at the tap and again
    // inside the task, before the member is called.
    const auto later = [self](QCoro::Task<void> (EditUserInfoPage::*run)()) {
        return [self, run] {
            if (self)
                launchDetached([self, run]() -> QCoro::Task<void> {
                    if (self)
                        co_await (self.data()->*run)();
                });
        };
    };
    name_ = new SaInputRow(L10n::text(u"用户姓名"_s, u"使用者姓名"_s, u"User name"_s),
                           {.hint = L10n::text(u"请输入用户姓名"_s, u"請輸入使用者姓名"_s, u"Enter user name"_s),
                            .required = true,
                            .text = user_.USERNAME()});
    name_->setObjectName(u"settings-b-user-edit-name"_s);
    account_ = new SaInputRow(L10n::text(u"用户账号"_s, u"使用者帳號"_s, u"User account"_s),
                              {.hint = L10n::text(u"请输入用户账号"_s, u"請輸入使用者帳號"_s, u"Enter your account"_s),
                               .required = true,
                               .text = user_.USERCODE()});
    account_->setObjectName(u"settings-b-user-edit-account"_s);
    purview_ = new FormSelectRow(
        L10n::text(u"功能权限"_s, u"功能權限"_s, u"Feature permissions"_s), QString(),
        {.onTap = later(&EditUserInfoPage::choosePurview), .leading = leadingIcon(Glyph::list, this)});
    purview_->setObjectName(u"settings-b-user-edit-purview"_s);
    // Without its identifier the shop change would name no user.
    FormSelectRow::Options shopOptions{.leading = leadingIcon(Glyph::shop, this)};
    // Without an ID the row keeps its place but has neither a tap action nor an arrow, so it still
    // shows the shop count.
    if (id_)
        shopOptions.onTap = later(&EditUserInfoPage::chooseShops);
    else
        shopOptions.arrow = false;
    shops_ = new FormSelectRow(L10n::text(u"店铺权限"_s, u"店舖權限"_s, u"Shop permissions"_s), QString(), shopOptions);
    shops_->setObjectName(u"settings-b-user-edit-shops"_s);
    // The switch is the opposite of the stored flag: on means ISSTOP is false. A change goes into
    // user_ at once but is sent only with save().
    enabled_ = new FormSwitchRow(L10n::text(u"账户启用"_s, u"帳戶啟用"_s, u"Account enabled"_s), !user_.ISSTOP(),
                                 [self](bool on) {
                                     if (self)
                                         self->user_.setISSTOP(!on);
                                 });
    enabled_->setObjectName(u"settings-b-user-edit-enabled"_s);
    FormSelectRow::Options resetOptions{.leading = leadingIcon(Glyph::lock, this)};
    // The same rule as for the shops, since the new password is sent by ID.
    if (id_)
        resetOptions.onTap = later(&EditUserInfoPage::resetPassword);
    else
        resetOptions.arrow = false;
    auto* reset =
        new FormSelectRow(L10n::text(u"重置密码"_s, u"重設密碼"_s, u"Reset password"_s), QString(), resetOptions);
    reset->setObjectName(u"settings-b-user-edit-reset"_s);
    // The two permission rows were created with empty values; this fills them and so has to come
    // after both exist.
    refreshValues();

    const bool classic = UiStyleProbe::isClassic(this);
    QStringList titles{L10n::text(u"基本信息"_s, u"基本資料"_s, u"Basic information"_s)};
    if (!classic)
        titles << L10n::text(u"权限设置"_s, u"權限設定"_s, u"Permissions"_s)
               << L10n::text(u"账户设置"_s, u"帳戶設定"_s, u"Account settings"_s);
    QWidget* sections = saFormSections({{name_, account_}, {purview_, shops_}, {enabled_, reset}}, titles);
    QList<ActionSpec> secondary;
    // Without an ID the delete request would have nothing to name, so the action is left out;
    // remove() makes the same check.
    if (id_)
        secondary.append({.label = L10n::text(u"删除"_s, u"刪除"_s, u"Delete"_s),
                          .action = [this] { return remove(); },
                          .destructive = true});
    actions_ = new AdaptiveActions(
        {.label = CommonTexts::save(), .action = [this] { return save(); }, .prominent = !classic}, secondary);
    actions_->setObjectName(u"settings-b-user-edit-actions"_s);
    NavScaffoldOptions o;
    o.title = L10n::text(u"编辑用户"_s, u"編輯使用者"_s, u"Edit user"_s);
    o.subtitle = L10n::text(u"管理用户信息，配置权限与访问范围"_s, u"管理使用者資訊，設定權限與存取範圍"_s,
                            u"Manage user details and access permissions"_s);
    body_ = PageBody::scrolling(sections, AppTheme::of(this).components.bodyWidth, false);
    o.body = body_;
    o.bottomBar = actions_;
    NavScaffold::mount(this, o);
    PageBody::fitToWindow(body_, this);
}

void EditUserInfoPage::resizeEvent(QResizeEvent* event)
{
    AppPage::resizeEvent(event);
    PageBody::fitToWindow(body_, this);
}

// An administrator reads as having all permissions until this page changes something; then the
// number is shown, for each of the two rows separately. For other users the shop count comes from
// the record, say 4, until 2 shops are stored from here; then the row says 2.
void EditUserInfoPage::refreshValues()
{
    const bool admin = user_.ISADMIN();
    purview_->setValue(admin && !purviewChanged_ ? UserInfoTexts::allPermissions()
                                                 : UserInfoTexts::permissionsValue(user_.PURVIEWCOUNT()));
    shops_->setValue(admin && !chosenShops_
                         ? UserInfoTexts::allPermissions()
                         : UserInfoTexts::shopsValue(chosenShops_ ? chosenShops_->size() : user_.SHOPCOUNT()));
}

// Call this after changing saving_ or deleting_: it works out the button state from both, so the
// end of one write cannot free the buttons while the other flag is still set.
void EditUserInfoPage::setBusy()
{
    // The classic look keeps its buttons; a tap meanwhile does nothing.
    if (UiStyleProbe::isClassic(this))
        return;
    const bool idle = !saving_ && !deleting_;
    if (actions_->primaryButton())
        actions_->primaryButton()->setEnabled(idle);
    for (QPushButton* b : actions_->secondaryButtons())
        b->setEnabled(idle);
}

QCoro::Task<void> EditUserInfoPage::save()
{
    // A delete under way blocks saving as well, and remove() blocks in the same way. This also
    // covers the classic look, whose buttons stay enabled.
    if (saving_ || deleting_)
        co_return;
    const QString name = name_->field()->text();
    const QString account = account_->field()->text();
    if (LegacyFormat::blank(name)) {
        Hud::toast(nameMissing());
        co_return;
    }
    if (LegacyFormat::blank(account)) {
        Hud::toast(accountMissing());
        co_return;
    }
    // The administrator flag goes back as it came, since no row changes it; the stop flag is the
    // one the switch keeps in user_. The permissions and shops are not part of this request.
    const JsonMap params = SettingsRequests::saveUserParams(account, name, id_, user_.ISADMIN(), user_.ISSTOP());
    RecordWrite::Request write{
        .code = SettingsRequests::kSaveUserCode,
        .params = params,
        .purview = PermissionCodes::kUserManagement,
        .busy =
            [this](bool on) {
                saving_ = on;
                setBusy();
            },
        .refresh = [self = QPointer<EditUserInfoPage>(this)] { AppNavigator::pop(self); },
        .doneText = L10n::text(u"保存成功"_s, u"儲存成功"_s, u"Saved successfully."_s),
    };
    co_await RecordWrite::submit(this, std::move(write));
}

QCoro::Task<void> EditUserInfoPage::remove()
{
    if (saving_ || deleting_ || !id_)
        co_return;
    const QString question =
        L10n::text(u"您是否要删除用户?"_s, u"是否要刪除使用者？"_s, u"Do you want to delete this user?"_s);
    RecordWrite::Request write{
        .code = SettingsRequests::kDeleteUserCode,
        .params = SettingsRequests::deleteParams(*id_),
        .purview = PermissionCodes::kUserManagement,
        .busy =
            [this](bool on) {
                deleting_ = on;
                setBusy();
            },
        .refresh = [self = QPointer<EditUserInfoPage>(this)] { AppNavigator::pop(self); },
        .doneText = L10n::text(u"删除成功"_s, u"刪除成功"_s, u"Deleted successfully."_s),
    };
    co_await RecordWrite::removeAsked(this, question, std::move(write));
}

// Unlike the add page, this sends the choice at once, as a write of its own. It shares saving_
// with save(), so a save or a delete cannot start while the shops are being stored.
QCoro::Task<void> EditUserInfoPage::chooseShops()
{
    if (!id_ || saving_ || deleting_)
        co_return;
    QPointer<EditUserInfoPage> self = this;
    auto* picker = new ChooseShopInfoPage(chosenShops_.value_or(QList<ShopModel>()), true);
    const PageResultValue picked = co_await AppNavigator::pushAdaptive(picker, PresentKind::dialog, true, this);
    // Nothing is written when the picker returns no list; an empty list, in contrast, is a choice
    // and is sent.
    if (!self || !picked.canConvert<QList<ShopModel>>())
        co_return;
    const QList<ShopModel> shops = picked.value<QList<ShopModel>>();
    RecordWrite::Request write{
        .code = SettingsRequests::kUserShopsCode,
        .params = SettingsRequests::userShopsParams(*id_, shops),
        .purview = PermissionCodes::kUserManagement,
        .busy =
            [this](bool on) {
                saving_ = on;
                setBusy();
            },
        .done =
            [self = QPointer<EditUserInfoPage>(this), shops](const Json&) {
                if (!self)
                    return;
                // chosenShops_ is set before refreshValues(), which counts it. The row changes
                // only through this callback, not when the picker closes.
                self->chosenShops_ = shops;
                self->refreshValues();
                // The editor stays open: it takes the next change at once.
                self->saving_ = false;
                self->setBusy();
            },
        .pop = false,
        .errorBar = true,
        .waitingText = L10n::text(u"正在保存门店权限..."_s, u"正在儲存店舖權限..."_s, u"Saving store permissions..."_s),
    };
    co_await RecordWrite::submit(this, std::move(write));
}

QCoro::Task<void> EditUserInfoPage::choosePurview()
{
    QPointer<EditUserInfoPage> self = this;
    // The user goes to the page instead of a tree, and only the count is used from the result.
    // save() does not send permissions, so the number set here is not stored by it.
    auto* page = new UserPurviewPage(user_, std::nullopt);
    const PageResultValue result = co_await AppNavigator::push(page, this);
    if (!self || !result.canConvert<PurviewChoice>())
        co_return;
    user_.setPURVIEWCOUNT(qint64(result.value<PurviewChoice>().count));
    purviewChanged_ = true;
    refreshValues();
}

QCoro::Task<void> EditUserInfoPage::resetPassword()
{
    if (!id_)
        co_return;
    co_await ResetPasswordDialog::show(*id_);
}

// ---- ResetPasswordDialog ------------------------------------------------------------------------

ResetPasswordDialog::ResetPasswordDialog(QString userId, QWidget* parent) : QWidget(parent), userId_(std::move(userId))
{
    setObjectName(u"settings-b-user-reset-dialog"_s);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(L10n::text(u"请输入密码"_s, u"請輸入密碼"_s, u"Enter password"_s));
    field_ = new QLineEdit;
    field_->setObjectName(u"settings-b-user-reset-field"_s);
    field_->setEchoMode(QLineEdit::Password);
    field_->setAccessibleName(label->text());
    label->setBuddy(field_);
    box->addWidget(label);
    box->addWidget(field_);
    connect(field_, &QLineEdit::textChanged, this, [this] { refresh(); });
}

// confirm_ comes from show(), so it is null while the constructor runs. This is called on each
// text change and each time busy_ changes, as the button depends on both.
void ResetPasswordDialog::refresh()
{
    // An empty entry would give the account an empty password.
    if (confirm_)
        confirm_->setEnabled(!busy_ && !field_->text().isEmpty());
}

QCoro::Task<void> ResetPasswordDialog::confirm()
{
    // Tests the same two conditions as the button, so a call that does not come from the button is
    // held to them as well.
    if (busy_ || field_->text().isEmpty())
        co_return;
    // The company comes from the session at the time of the confirmation; the user ID was fixed
    // when the dialog was made.
    const QString companyId = Session::instance().loginModelOrEmpty().CompanyID();
    const JsonMap params = SettingsRequests::resetPasswordParams(companyId, userId_, field_->text());
    RecordWrite::Request write{
        .code = SettingsRequests::kResetPasswordCode,
        .params = params,
        .purview = PermissionCodes::kUserManagement,
        .busy =
            [this](bool on) {
                busy_ = on;
                refresh();
            },
        .errorBar = true,
        .doneText = L10n::text(u"密码已重置"_s, u"密碼已重設"_s, u"Password reset"_s),
    };
    co_await RecordWrite::submit(this, std::move(write));
}

// Creates the content first, then the buttons, then the dialog that holds them, because the
// content has to know its confirm button. The caller waits here until the dialog is done.
QCoro::Task<void> ResetPasswordDialog::show(QString userId)
{
    auto* content = new ResetPasswordDialog(std::move(userId));
    const auto button = [](const QString& label, const QString& name, bool filled) {
        auto* b = new PaintedButton(
            label,
            filled ? PaintedButton::filledLook([](const QWidget* w) { return AppTheme::of(w).scheme.primary; })
                   : PaintedButton::textLook([](const QWidget* w) { return AppTheme::of(w).scheme.primary; }));
        b->setObjectName(name);
        b->setMinimumSize(64, 40);
        return b;
    };
    QPushButton* cancel =
        button(L10n::text(u"取消"_s, u"取消"_s, u"Cancel"_s), u"settings-b-user-reset-cancel"_s, false);
    QPushButton* confirm =
        button(L10n::text(u"确定"_s, u"確定"_s, u"Confirm"_s), u"settings-b-user-reset-confirm"_s, true);
    confirm->setProperty("primaryAction", true);
    // Until now refresh() had no button to act on. The call that follows disables it at once, as
    // the field is still empty.
    content->confirm_ = confirm;
    content->refresh();
    auto* heading = new QLabel(L10n::text(u"重置密码"_s, u"重設密碼"_s, u"Reset password"_s));
    const AppTheme& t = AppTheme::of(heading);
    UiText::apply(heading, t, t.textTheme.titleLarge, t.scheme.onSurface);
    auto* dialog = new StyleAlertDialog(heading, content, {cancel, confirm});
    // The entry is all the dialog asks for: the focus the dialog takes goes to it.
    dialog->setFocusProxy(content->field_);
    // The click handlers are tied to the dialog, not to the content, so they check that the
    // content still exists before using it.
    QPointer<ResetPasswordDialog> self = content;
    QObject::connect(cancel, &QPushButton::clicked, dialog, [self] {
        if (self)
            AppNavigator::pop(self);
    });
    QObject::connect(confirm, &QPushButton::clicked, dialog, [self] {
        if (self)
            launchDetached([self]() -> QCoro::Task<void> {
                if (self)
                    co_await self->confirm();
            });
    });
    co_await Dialogs::showDialog(dialog, false, u"ResetPasswordDialog"_s);
}
