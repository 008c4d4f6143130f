// Adding a member: the self-registration QR segment and the manual form.

#include "features/vip/add_vip_page.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/net/api_exception.h"
#include "core/platform/scanner.h"
#include "core/session/permission_codes.h"
#include "core/session/session.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/controls/bottom_button_bar.h"
#include "core/ui/controls/segmented_control.h"
#include "core/ui/controls/switches.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/form/form_controls.h"
#include "core/ui/form/form_rows.h"
#include "core/ui/form/record_write.h"
#include "core/ui/nav/frame_scheduler.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/ui/theme/app_images.h"
#include "core/utils/detached_task.h"
#include "core/utils/fmt.h"
#include "features/vip/vip_body_width.h"
#include "features/vip/vip_field_reveal.h"
#include "features/vip/vip_form_fields.h"
#include "features/vip/vip_form_sections.h"
#include "features/vip/vip_requests.h"
#include "features/vip/vip_we_chat_qr_list.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using PageLayout::Gap;

namespace {

// Tells whether the text is exactly six ASCII digits, the form save() asks of a payment password.
bool isSixDigits(const QString& text)
{
    // The length test also turns away an empty text, for which all_of below would answer true.
    // "12345" ends here.
    if (text.size() != 6)
        return false;
    // The range is compared by hand because QChar::isDigit also accepts digits of other scripts:
    // "12345a" fails, and so do six full-width digits, although their length is 6.
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// One titled block of the form; the title comes from the shared field texts, so the caller hands
// over rows alone.
QWidget* section(VipFormFields::Section which, const QList<QWidget*>& rows)
{
    return new FormSection(rows, false, new GradientSectionHeader(VipFormFields::sectionTitle(which)));
}

} // namespace

// Pointers to the widgets that are filled in while the form is built and read again by save() and
// the handlers. The struct deletes none of them: once laid out they belong to the Qt parent tree.
// They stay null until buildForm() has run.
struct AddVipPage::Form
{
    AppTextField *code = nullptr, *name = nullptr, *phone = nullptr, *password = nullptr, *tag = nullptr, *qq = nullptr,
                 *wechat = nullptr, *email = nullptr, *address = nullptr, *remark = nullptr;
    // Made by buildCodeRow() and placed by buildForm(), so the first has to run before the section
    // list is put together.
    QWidget* codeRow = nullptr;
    // Fixed slot in the membership section. The password row inside it is replaced, while the
    // section keeps pointing at this widget.
    QWidget* passwordHolder = nullptr;
    FormLabelRow* passwordRow = nullptr;
    FormSelectRow* birthday = nullptr;
    FormSelectRow* discount = nullptr;
    SegmentedControl* sex = nullptr;
    VipFormSections* sections = nullptr;

    // The fields a check can point at.
    AppTextField* field(VipField f) const
    {
        // Four fields can carry a check's message. Any other value gives null, and
        // showValidationError() uses the result without a test, so it must be called with one of
        // these four.
        switch (f) {
        case VipField::code:
            return code;
        case VipField::name:
            return name;
        case VipField::phone:
            return phone;
        case VipField::password:
            return password;
        default:
            return nullptr;
        }
    }
};

// The default discount is taken from the company settings before setupContent(), because the
// discount row is built with that text. The two loads start last: their answers go into qrList_
// and the card number field, which have to exist by then.
AddVipPage::AddVipPage(QWidget* parent) : AppPage(parent), f_(std::make_unique<Form>())
{
    setObjectName(u"AddVipPage"_s);
    RecordWrite::guardOpen(this, PermissionCodes::kAddMember);
    const CompanyConfigModel config = Session::instance().loginModelOrEmpty().CompanyConfig();
    // Without the setting the id stays unset, which save() passes on as "no discount chosen"
    // rather than as an empty id.
    if (config.has(u"DISCOUNTTYPEID"_s))
        discountId_ = config.DISCOUNTTYPEID();
    discountText_ = config.str(u"DISCOUNTTYPENAME"_s);
    setupContent();
    // Side by side; either may answer first.
    launchDetached([this]() { return loadRegistrationCode(); });
    // Nothing awaits these tasks, so each one catches its own ApiException and watches for the
    // page closing.
    launchDetached([this]() { return loadCardNumber(); });
}

// Defined here and not in the header, because unique_ptr can delete Form only where the struct is
// complete.
AddVipPage::~AddVipPage() = default;

// Builds both segments up front and switches between them, so what was typed in the form survives
// a look at the QR code.
void AddVipPage::setupContent()
{
    // The label order is the page order of stack_: index 0 is the QR code, index 1 the form.
    // setSegment() uses one number for both, so a new segment needs the same place in each.
    segments_ = new SegmentedControl({.labels = {L10n::text(u"微信会员"_s, u"微信會員"_s, u"WeChat members"_s),
                                                 L10n::text(u"手工收入"_s, u"手動輸入"_s, u"Manual entry"_s)},
                                      .selected = 0,
                                      .onSelected = [this](int index) { setSegment(index); }});
    segments_->setObjectName(u"add-vip-segments"_s);
    auto* header = new PageBody(new VipBodyWidth(segments_), VipBodyWidth::wideMax(this));

    qrList_ = new VipWeChatQrList;
    auto* qrScroll = new QScrollArea;
    qrScroll->setObjectName(u"add-vip-qr-scroll"_s);
    qrScroll->setWidgetResizable(true);
    qrScroll->setFrameShape(QFrame::NoFrame);
    qrScroll->setWidget(qrList_);

    auto* form = PageBody::scrolling(new VipBodyWidth(buildForm()), VipBodyWidth::wideMax(this));
    form->setObjectName(u"add-vip-form-scroll"_s);

    stack_ = new QStackedWidget;
    stack_->addWidget(qrScroll);
    stack_->addWidget(form);

    // save() returns a task that the button runs. The bar is kept as a member because setSegment()
    // hides it and setSaving() disables its button.
    saveBar_ = BottomButtonBar::single(
        L10n::text(u"保存"_s, u"儲存"_s, u"Save"_s), [this] { return save(); },
        QColor::fromRgba(BottomButtonBar::kLegacyOrange), true);
    saveBar_->setObjectName(u"add-vip-save-bar"_s);
    saveBar_->button(0)->setObjectName(u"add-vip-save"_s);

    NavScaffoldOptions o;
    o.title = L10n::text(u"添加会员"_s, u"新增會員"_s, u"Add member"_s);
    o.body = stack_;
    o.header = header;
    o.bottomBar = saveBar_;
    o.leading = new NavCloseButton;
    NavScaffold::mount(this, o);
    // Comes last because it touches segments_, stack_ and saveBar_. It also hides the save bar, as
    // the page opens on the QR code.
    setSegment(0);
}

// Creates the rows from top to bottom and then groups them into sections. The order of the helper
// calls matters: buildCodeRow() supplies f.codeRow, and buildPasswordRow() needs both the holder
// and the password field.
QWidget* AddVipPage::buildForm()
{
    Form& f = *f_;
    // Makes the change handler of one field: the first edit after a failed check removes the
    // message. The handler looks the field up through f_ when it runs, because it is made before
    // the field exists. For the card number it also records that the cashier has taken over.
    auto clearing = [this](VipField field) {
        return [this, field](const QString&) {
            if (field == VipField::code)
                codeTouched_ = true;
            AppTextField* target = f_->field(field);
            if (target && !target->errorLabel()->text().isEmpty())
                target->setErrorText(QString());
        };
    };
    // Builds a labelled input row and hands its inner field out through the reference, so that the
    // layout gets the row while save() later reads the field.
    auto input = [](VipField field, const QString& name, AppTextField*& out,
                    std::function<void(const QString&)> onChanged = {}, bool required = false) {
        const VipFormFields::Text t = VipFormFields::text(field);
        auto* row = new FormInputRow(
            t.label, {.hint = t.hint, .keyboardType = t.keyboard, .onChanged = onChanged, .required = required});
        out = row->field();
        out->setObjectName(name);
        return row;
    };

    buildCodeRow(clearing(VipField::code));
    QWidget* nameRow = input(VipField::name, u"add-vip-name"_s, f.name, clearing(VipField::name), true);
    QWidget* phoneRow = input(VipField::phone, u"add-vip-phone"_s, f.phone, clearing(VipField::phone), true);

    QWidget* sexRow = buildSexRow();

    // No birthday is set at first, so the value is empty and the placeholder shows until
    // chooseBirthday() stores one.
    f.birthday = new FormSelectRow(VipFormFields::birthdayLabel(), QString(),
                                   {.placeholder = VipFormFields::birthdayHint(),
                                    .onTap = [this] { launchDetached([this]() { return chooseBirthday(); }); }});
    f.birthday->setObjectName(u"add-vip-birthday"_s);

    f.discount = new FormSelectRow(
        VipFormFields::discountLabel(), discountText_,
        {.onTap = [this] { launchDetached([this]() { return chooseDiscount(); }); }, .valueMaxLines = 99});
    f.discount->setObjectName(u"add-vip-discount"_s);

    f.passwordHolder = new QWidget;
    f.passwordHolder->setObjectName(u"add-vip-password-holder"_s);
    auto* holderLayout = new QVBoxLayout(f.passwordHolder);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    holderLayout->setSpacing(0);
    const VipFormFields::Text passwordText = VipFormFields::text(VipField::password);
    // Made once and moved from row to row, so its change handler and object name outlast each
    // rebuild by buildPasswordRow().
    f.password = new AppTextField({.hint = passwordText.hint,
                                   .keyboardType = passwordText.keyboard,
                                   .obscureText = true,
                                   .onChanged = clearing(VipField::password)});
    f.password->setObjectName(u"add-vip-password"_s);
    buildPasswordRow();

    const VipFormFields::Text tagText = VipFormFields::text(VipField::tag);
    f.tag = new AppTextField({.hint = tagText.hint});
    f.tag->setObjectName(u"add-vip-tag"_s);
    auto* tagRow = new FormLabelRow(
        tagText.label, f.tag,
        {.onTap = [this] { launchDetached([this]() { return VipFormFields::chooseFlag(this, f_->tag); }); },
         .arrow = true});
    tagRow->setObjectName(u"add-vip-tag-row"_s);

    QList<QWidget*> contact;
    // These two lists and kContactFields are read by the same index and must keep the same order.
    // With i = 2 the label and hint come from kContactFields[2], the name is add-vip-email and the
    // field lands in f.email; a swap would send a text under the wrong heading.
    AppTextField** contactFields[] = {&f.qq, &f.wechat, &f.email, &f.address};
    const QString contactNames[] = {u"add-vip-qq"_s, u"add-vip-wechat"_s, u"add-vip-email"_s, u"add-vip-address"_s};
    for (int i = 0; i < 4; ++i)
        contact << input(VipFormFields::kContactFields[i], contactNames[i], *contactFields[i]);
    QWidget* remarkRow = input(VipField::remark, u"add-vip-remark"_s, f.remark);

    using Section = VipFormFields::Section;
    f.sections = new VipFormSections({
        section(Section::basic, {f.codeRow, nameRow, phoneRow, sexRow, f.birthday}),
        section(Section::membership, {f.discount, f.passwordHolder, tagRow}),
        section(Section::contact, contact),
        section(Section::other, {remarkRow}),
    });
    // The stretch takes the spare height of a tall window, so the sections keep to the top.
    return PageLayout::column(
        {PageLayout::space(Gap::card), f.sections, PageLayout::stretch(), PageLayout::space(Gap::card)});
}

// Card number: typed, scanned or handed out by the server.
void AddVipPage::buildCodeRow(std::function<void(const QString&)> onChanged)
{
    // Leaves its results in f.code and f.codeRow instead of returning them; buildForm() picks the
    // row up from there.
    Form& f = *f_;
    const VipFormFields::Text codeText = VipFormFields::text(VipField::code);
    f.code =
        new AppTextField({.hint = codeText.hint, .keyboardType = codeText.keyboard, .onChanged = std::move(onChanged)});
    f.code->setObjectName(u"add-vip-code"_s);
    auto* scanButton = new QToolButton;
    scanButton->setObjectName(u"add-vip-scan"_s);
    scanButton->setAutoRaise(true);
    scanButton->setMinimumSize(48, 48);
    scanButton->setToolTip(VipFormFields::scanTooltip());
    scanButton->setAccessibleName(VipFormFields::scanTooltip());
    QWidget* scanPicture = AppImages::image(u"g扫一扫"_s, ImageOptions{.width = 28, .height = 28}, scanButton);
    // The picture lies on top of the button as a child widget. Without this attribute it would
    // take the mouse presses meant for the button.
    scanPicture->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Centred by hand, since no layout manages it: (48 - 28) / 2 = 10 on each side. A change of
    // either size needs a new offset.
    scanPicture->setGeometry(10, 10, 28, 28);
    connect(scanButton, &QToolButton::clicked, this, [this] { launchDetached([this]() { return scan(); }); });
    f.codeRow = new FormLabelRow(codeText.label, PageLayout::row({PageLayout::part(f.code, 1), scanButton}, Gap::snug),
                                 FormLabelRow::Options{.required = true});
}

QWidget* AddVipPage::buildSexRow()
{
    // The control starts on sex_, whose initial value is 2, the third choice, so a save without
    // any tap sends 2.
    Form& f = *f_;
    f.sex =
        new SegmentedControl({.labels = VipFormFields::sexChoices(), .selected = sex_, .onSelected = [this](int index) {
                                  // An index outside the three choices is ignored and the last
                                  // valid one stays.
                                  if (index >= 0 && index <= 2)
                                      sex_ = index;
                              }});
    f.sex->setObjectName(u"add-vip-sex"_s);
    // Narrow rows scroll the three choices sideways rather than squeezing them.
    auto* sexScroll = new QScrollArea;
    sexScroll->setObjectName(u"add-vip-sex-scroll"_s);
    sexScroll->setFrameShape(QFrame::NoFrame);
    sexScroll->setWidgetResizable(true);
    sexScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    sexScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Lets the row's own background show behind the choices.
    sexScroll->viewport()->setAutoFillBackground(false);
    sexScroll->setWidget(f.sex);
    // Room for the scroll bar is reserved from the start, so that it does not cover the choices
    // when it appears. A control 40 high with a bar of 14 gives a minimum of 54.
    sexScroll->setMinimumHeight(f.sex->sizeHint().height() + sexScroll->horizontalScrollBar()->sizeHint().height());
    return new FormLabelRow(VipFormFields::sexLabel(), sexScroll);
}

// Called once by buildForm() and again after each move of the switch. It makes a new switch and
// row around the one lasting password field, with passwordRequired_ deciding the mark, the switch
// position and whether the field shows.
void AddVipPage::buildPasswordRow()
{
    Form& f = *f_;
    // The label carries the required mark only while a password is asked for, so the row is
    // made again when the switch moves.
    if (f.passwordRow) {
        // The field must leave the old row first, or it would be deleted together with it. The row
        // is hidden at once because deleteLater() acts only when control is back in the event
        // loop.
        f.password->setParent(nullptr);
        f.passwordRow->hide();
        f.passwordRow->deleteLater();
    }
    auto* control = new QWidget;
    auto* box = new QVBoxLayout(control);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(PageLayout::spacingOf(Gap::item));
    auto* toggle =
        new SegmentSwitch(L10n::text(u"无需"_s, u"不需要"_s, u"Not required"_s),
                          L10n::text(u"需要"_s, u"需要"_s, u"Required"_s), passwordRequired_, [this](bool on) {
                              // A report of the state already held would otherwise wipe the typed
                              // password and rebuild the row for nothing.
                              if (on == passwordRequired_)
                                  return;
                              passwordRequired_ = on;
                              // Either way the switch moves, the field starts empty and without a
                              // message.
                              f_->password->setText(QString());
                              f_->password->setErrorText(QString());
                              // Not inside the switch's own signal: the row goes.
                              QMetaObject::invokeMethod(
                                  this, [this] { buildPasswordRow(); }, Qt::QueuedConnection);
                          });
    toggle->setObjectName(u"add-vip-password-switch"_s);
    box->addWidget(toggle, 0, Qt::AlignLeft);
    box->addWidget(f.password);
    // Set after addWidget() has given the field its parent: a widget without a parent that is made
    // visible would open as a window of its own.
    f.password->setVisible(passwordRequired_);
    f.passwordRow = new FormLabelRow(VipFormFields::text(VipField::password).label, control,
                                     FormLabelRow::Options{.required = passwordRequired_});
    f.passwordRow->setObjectName(u"add-vip-password-row"_s);
    f.passwordHolder->layout()->addWidget(f.passwordRow);
}

// The one place that keeps the segment control, the visible page and the save bar in step.
void AddVipPage::setSegment(int segment)
{
    // Focus is dropped before the switch, so that a form field does not hold it while its page is
    // hidden.
    if (QWidget* focused = focusWidget())
        focused->clearFocus();
    segments_->setSelected(segment);
    stack_->setCurrentIndex(segment);
    saveBar_->setVisible(segment == 1);
}

void AddVipPage::setSaving(bool saving)
{
    // Two effects of one state: saving_ makes save() return early, and the disabled button shows
    // the cashier that a write is running.
    saving_ = saving;
    saveBar_->setButtonEnabled(0, !saving);
}

// Marks the field, gives it the focus and shows the message as a toast as well. The scroll to the
// field is put off until the layout has grown by the error line.
void AddVipPage::showValidationError(VipField field, const QString& message)
{
    AppTextField* target = f_->field(field);
    target->setErrorText(message);
    target->editor()->setFocus(Qt::OtherFocusReason);
    QPointer<AppTextField> guard = target;
    // After the frame, when the error line has its room.
    FrameScheduler::instance().addPostFrameCallback([guard] {
        // By then the page may be closed, which empties the guard, or the cashier may be on the QR
        // segment, where the field is not visible and there is nothing to scroll.
        if (guard && guard->isVisible())
            VipFieldReveal::reveal(guard, 0.5);
    });
    Hud::toast(message);
}

// Checks first, then copies the form into a NewVip and submits it. The texts are read before the
// only await, so later typing cannot change what is sent.
QCoro::Task<void> AddVipPage::save()
{
    if (saving_)
        co_return;
    const Form& f = *f_;
    // A failed check stops here with the one failure it returned; the password is looked at only
    // once card number, name and phone pass.
    if (const auto failure = VipFormFields::check(f.code->text(), f.name->text(), f.phone->text())) {
        showValidationError(failure->field, failure->message);
        co_return;
    }
    if (passwordRequired_ && !isSixDigits(f.password->text())) {
        showValidationError(VipField::password,
                            L10n::text(u"消费密码只能是6位数字"_s, u"消費密碼只能是6位數字"_s,
                                       u"The payment password must contain exactly 6 digits"_s));
        co_return;
    }
    VipRequests::NewVip vip;
    vip.code = f.code->text();
    vip.name = f.name->text();
    vip.sex = sex_;
    vip.phone = f.phone->text();
    vip.address = f.address->text();
    vip.discountId = discountId_;
    vip.birthday = birthday_;
    vip.wechat = f.wechat->text();
    vip.email = f.email->text();
    // Without a required password the request field keeps its default and the input is not read.
    if (passwordRequired_)
        vip.password = f.password->text();
    vip.tag = f.tag->text();
    vip.remark = f.remark->text();
    vip.qq = f.qq->text();

    RecordWrite::Request write{
        .code = VipRequests::kAddVipCode,
        .params = VipRequests::addVipParams(vip),
        .purview = PermissionCodes::kAddMember,
        .busy = [this](bool on) { setSaving(on); },
        .doneText = L10n::text(u"添加会员成功！"_s, u"新增會員成功！"_s, u"Member added!"_s),
    };
    co_await RecordWrite::submit(this, std::move(write));
}

QCoro::Task<void> AddVipPage::loadRegistrationCode()
{
    // The page can be closed while the request runs. After the await, this may be gone, so members
    // are reached through the guarded pointer.
    QPointer<AddVipPage> self = this;
    try {
        const std::optional<QString> code = co_await VipRequests::registrationCode();
        if (self)
            self->qrList_->setCode(code);
    } catch (const ApiException& e) {
        // A page closed meanwhile has nothing left to explain.
        if (self)
            Hud::error(e.message());
    }
}

QCoro::Task<void> AddVipPage::loadCardNumber()
{
    // Companies without automatic numbers send no request, and the field stays empty for the
    // cashier.
    if (!Session::instance().loginModelOrEmpty().CompanyConfig().AUTOGENVIPCODE())
        co_return;
    QPointer<AddVipPage> self = this;
    try {
        const QString code = co_await VipRequests::newCardNumber();
        // A number the cashier typed or scanned in the meantime wins.
        if (self && !self->codeTouched_)
            self->f_->code->setText(code);
    } catch (const ApiException& e) {
        if (self)
            Hud::message(e.message());
    }
}

QCoro::Task<void> AddVipPage::scan()
{
    QPointer<AddVipPage> self = this;
    // Named before the await: g++ 12 destroys temporaries of a co_await expression twice.
    QCoro::Task<std::optional<QString>> scanning = Scanner::scanBarCode(this);
    const std::optional<QString> code = co_await std::move(scanning);
    // A scan that brings no code leaves the field and the touched flag as they were. Past this
    // line the page is known to exist and no further await follows, so members are used directly.
    if (!self || !code)
        co_return;
    // Set here directly, so that the protection against a late generated number does not depend on
    // whether setText() reports a change.
    codeTouched_ = true;
    f_->code->setText(*code);
    f_->code->setErrorText(QString());
}

QCoro::Task<void> AddVipPage::chooseDiscount()
{
    // Not a coroutine itself: it passes on the task of the shared chooser. The callback changes id
    // and text together, so the row shows the discount that save() sends.
    return VipFormFields::chooseDiscount(this, [this](const DiscountModel& discount) {
        discountId_ = discount.ID();
        discountText_ = discount.NAME();
        f_->discount->setValue(discountText_);
    });
}

QCoro::Task<void> AddVipPage::chooseBirthday()
{
    return VipFormFields::chooseBirthday(this, birthday_, [this](const QDateTime& picked) {
        // The picked value is kept for save(); the row shows only its formatted text.
        birthday_ = picked;
        f_->birthday->setValue(Fmt::dateToDateStr(picked));
    });
}
