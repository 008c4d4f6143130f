// Editing a member: the four sections of the add form without the payment password, save and delete.

#include "features/vip/edit_vip_page.h"
#include "core/ui/theme/theme_follower.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/model/j.h"
#include "core/net/api_exception.h"
#include "core/platform/scanner.h"
#include "core/session/permission_codes.h"
#include "core/session/purview.h"
#include "core/ui/adaptive/adaptive_actions.h"
#include "core/ui/adaptive/adaptive_grid.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/adaptive/section_card.h"
#include "core/ui/adaptive/window_class.h"
#include "core/ui/controls/segmented_control.h"
#include "core/ui/dialogs/dialogs.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/form/form_controls.h"
#include "core/ui/form/form_rows.h"
#include "core/ui/form/record_write.h"
#include "core/ui/nav/frame_scheduler.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_images.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/ui_colors.h"
#include "core/ui/theme/ui_style_probe.h"
#include "core/utils/detached_task.h"
#include "core/utils/fmt.h"
#include "features/vip/vip_body_width.h"
#include "features/vip/vip_field_reveal.h"
#include "features/vip/vip_form_fields.h"
#include "features/vip/vip_requests.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QResizeEvent>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using PageLayout::Gap;
using PageLayout::Inset;

namespace {

// From this text scale on, three segments no longer fit a row and the sex becomes a list.
constexpr double kSexListScale = 1.5;

// A flat button of 48 by 48 whose tooltip doubles as its accessible name, since it has no text.
QToolButton* iconButton(const QString& image, const QString& tooltip, const QString& name)
{
    auto* button = new QToolButton;
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setMinimumSize(48, 48);
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    QWidget* picture = AppImages::image(image, ImageOptions{.width = 26, .height = 26}, button);
    // The picture covers part of the button as a child; presses on it must fall through to the
    // button.
    picture->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Centred by hand: (48 - 26) / 2 = 11 on each side.
    picture->setGeometry(11, 11, 26, 26);
    return button;
}

QWidget* withTrailing(QWidget* field, QWidget* trailing)
{
    auto* box = new QWidget;
    auto* line = new QHBoxLayout(box);
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(field, 1);
    // Aligned to the top, so the button stays beside the input when an error line makes the field
    // taller.
    line->addWidget(trailing, 0, Qt::AlignTop);
    return box;
}

QWidget* card(VipFormFields::Section which, const QList<QWidget*>& rows)
{
    // The card carries the title, so the FormSection inside it is made without a header.
    auto* section = new SectionCard({.title = VipFormFields::sectionTitle(which)});
    section->addChild(new FormSection(rows, true));
    return section;
}

// The label that stands above its field at all times; " *" in the error colour when required.
class FloatingLabel : public ThemeFollower<QLabel>
{
public:
    FloatingLabel(const QString& text, bool required) : text_(text), required_(required)
    {
        setObjectName(u"edit-vip-label"_s);
        setTextFormat(Qt::RichText);
        // Called here for the first text, because text_ and required_, which it reads, are set
        // only once the base class is complete.
        applyTheme();
    }

private:
    void applyTheme()
    {
        // The whole text is rebuilt on a theme change and not just recoloured, since the colour of
        // the star is written into the HTML.
        const AppTheme& t = AppTheme::of(this);
        UiText::apply(this, t, t.textTheme.bodySmall, UiColors::onSurfaceVariant(this));
        // The label is rich text, so its words are escaped first: "A<B" becomes "A&lt;B" instead
        // of being read as a tag.
        QString html = text_.toHtmlEscaped();
        if (required_)
            html += u"<span style=\"color:%1\"> *</span>"_s.arg(UiColors::css(UiColors::error(this)));
        setText(html);
    }

    QString text_;
    bool required_;
};

// A field under its floating label, as one row of a section.
QWidget* floating(const QString& label, QWidget* control, bool required = false)
{
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(PageLayout::spacingOf(Gap::tight));
    column->addWidget(new FloatingLabel(label, required));
    column->addWidget(control);
    FormFieldLabelScope::set(box, label, required);
    return new FormRow(box, {.minHeight = 0, .padding = PageLayout::marginsOf(Inset::row)});
}

// A masked value the user may not change: shown, announced as read-only, never edited.
AppTextField* readOnlyField(const QString& label, const QString& value, const QString& name)
{
    // A disabled widget takes neither typing nor focus. The value is therefore also put into the
    // accessible name, next to the label.
    auto* field = new AppTextField({.enabled = false});
    field->setText(value);
    field->setObjectName(name);
    field->setAccessibleName(label + u", "_s + value);
    field->setAccessibleDescription(L10n::text(u"只读"_s, u"唯讀"_s, u"Read only"_s));
    return field;
}

} // namespace

// Pointers into the widget tree, which owns them. For the card number and for the phone exactly
// one of the input and the display is made, depending on hideVipInfo_; likewise just one of sex
// and sexList exists. Code that reads them has to follow the same condition.
struct EditVipPage::Form
{
    AppTextField *code = nullptr, *name = nullptr, *phone = nullptr, *tag = nullptr, *qq = nullptr, *wechat = nullptr,
                 *email = nullptr, *address = nullptr, *remark = nullptr;
    // Shown instead of the card number and phone without the permission.
    AppTextField *codeDisplay = nullptr, *phoneDisplay = nullptr;
    FormSelectRow* birthday = nullptr;
    FormSelectRow* discount = nullptr;
    SegmentedControl* sex = nullptr;
    QComboBox* sexList = nullptr;
    QWidget* content = nullptr;
    QWidget* bottomHolder = nullptr;

    // Where a failed check points: the field, or the masked display standing for it.
    AppTextField* field(VipField f) const
    {
        // Fields other than these three give null, and showValidationError() uses the result
        // unchecked, so it may be called only with what the shared check reports on: card number,
        // name or phone.
        switch (f) {
        case VipField::code:
            return code ? code : codeDisplay;
        case VipField::name:
            return name;
        case VipField::phone:
            return phone ? phone : phoneDisplay;
        default:
            return nullptr;
        }
    }
};

// Copies what the form can change out of the record before setupContent(), because the rows are
// built from these members. The record itself is kept for the masked values and as the base of the
// edit and delete requests.
EditVipPage::EditVipPage(VipInfoModel record, QWidget* parent)
    : AppPage(parent), record_(std::move(record)), f_(std::make_unique<Form>())
{
    setObjectName(u"EditVipPage"_s);
    RecordWrite::guardOpen(this, PermissionCodes::kMemberManagement);
    // Kept as stored, without a range check; buildSexChoice() deals with values it cannot show.
    sex_ = int(J::integer(record_.raw(u"SEX"_s)));
    // A missing date leaves birthday_ unset, so "no birthday" stays apart from any date a missing
    // value might convert to. The discount id below follows the same rule.
    if (record_.has(u"BIRTHDATE"_s))
        birthday_ = Fmt::longToDate(record_.raw(u"BIRTHDATE"_s));
    if (record_.has(u"DISCOUNTTYPEID"_s))
        discountId_ = J::str(record_.raw(u"DISCOUNTTYPEID"_s));
    discountText_ = record_.DISCOUNTTYPENAME();
    // Decided once for the life of the page. save() uses the flag to choose between record and
    // input, and the inputs for card number and phone do not exist when it is set.
    hideVipInfo_ = !Purview::instance().check(kShowMemberInfoPermission);
    // Has to be known before setupContent(), which uses it for the look of the save button;
    // setSaving() reads it later.
    classic_ = UiStyleProbe::isClassic(this);
    setupContent();
}

// Stands in this file because Form is complete only here, as deleting it through unique_ptr
// requires.
EditVipPage::~EditVipPage() = default;

// Builds the cards, the save and delete actions and the two places the actions can occupy. The
// actions get no place at first; placeActions() gives them one at the end.
void EditVipPage::setupContent()
{
    auto* grid = new AdaptiveGrid({.minTileWidth = 360, .spacing = 16});
    grid->setObjectName(u"edit-vip-sections"_s);
    for (QWidget* section : buildSections())
        grid->addTile(section);

    actions_ = new AdaptiveActions({.label = L10n::text(u"保存"_s, u"儲存"_s, u"Save"_s),
                                    .action = [this] { return save(); },
                                    .prominent = !classic_},
                                   {{.label = L10n::text(u"删除"_s, u"刪除"_s, u"Delete"_s),
                                     .action = [this] { return remove(); },
                                     .destructive = true}});
    actions_->setObjectName(u"edit-vip-actions"_s);
    actions_->primaryButton()->setObjectName(u"edit-vip-save"_s);
    // Index 0 is delete, the one secondary action given above.
    actions_->secondaryButtons().value(0)->setObjectName(u"edit-vip-delete"_s);

    f_->content = new QWidget;
    auto* column = new QVBoxLayout(f_->content);
    column->setContentsMargins(PageLayout::inset(Gap::none, Gap::card));
    column->setSpacing(PageLayout::spacingOf(Gap::section));
    column->addWidget(grid);
    // The column now holds the grid at index 0 and the stretch at index 1. placeActions() counts
    // on this order when it inserts at 1.
    column->addStretch(1);

    // The actions move between the bottom bar and the end of the body as the window changes class.
    f_->bottomHolder = new QWidget;
    f_->bottomHolder->setObjectName(u"edit-vip-bottom"_s);
    auto* bottom = new QVBoxLayout(f_->bottomHolder);
    bottom->setContentsMargins(0, 0, 0, 0);

    NavScaffoldOptions o;
    o.title = L10n::text(u"编辑会员"_s, u"編輯會員"_s, u"Edit member"_s);
    o.body = PageBody::scrolling(new VipBodyWidth(f_->content), VipBodyWidth::wideMax(this));
    o.bottomBar = f_->bottomHolder;
    NavScaffold::mount(this, o);
    // Needs actions_, the content column and the bottom holder, so it runs after all of them are
    // made.
    placeActions();
}

bool EditVipPage::actionsInBottomBar() const
{
    // Read from the parent instead of a separate flag, so the answer cannot drift from where the
    // actions really are. Before the first placement there is no parent and the answer is false.
    return actions_->parentWidget() == f_->bottomHolder;
}

// Moves the single set of actions into the bottom bar on a compact window and under the cards on a
// wider one. Moving keeps button states, such as a save button disabled during a write, which a
// second set would have to copy.
void EditVipPage::placeActions()
{
    const bool compact = WindowClass::of(this) == WindowClass::compact;
    // Nothing to do when the place already fits. The parent test is for the first call: on a wide
    // window both sides are false and thus equal, yet the actions still have to be placed.
    if (compact == actionsInBottomBar() && actions_->parentWidget())
        return;
    auto* column = static_cast<QVBoxLayout*>(f_->content->layout());
    if (compact) {
        // Does nothing on the first call, when the actions are in neither layout. Later it takes
        // them out before the other layout adopts them.
        column->removeWidget(actions_);
        f_->bottomHolder->layout()->addWidget(actions_);
    } else {
        f_->bottomHolder->layout()->removeWidget(actions_);
        // Below the sections, above the stretch.
        column->insertWidget(1, actions_);
    }
    // Without the actions the holder is empty, so it is hidden on wider windows.
    f_->bottomHolder->setVisible(compact);
    // Qt hides a widget when its parent changes, so it is shown again in its new place.
    actions_->show();
}

void EditVipPage::resizeEvent(QResizeEvent* event)
{
    AppPage::resizeEvent(event);
    // Runs on each resize; the early return in placeActions() keeps this cheap while the window
    // class stays the same.
    placeActions();
}

// Creates the inputs with the record's values, stores them in f_ and returns the four cards in
// display order.
QList<QWidget*> EditVipPage::buildSections()
{
    Form& f = *f_;
    // The handler finds its field through f_ at the time of the edit, since it is created before
    // the field. It takes away the message of a failed check as soon as the user types.
    auto clearing = [this](VipField field) {
        return [this, field](const QString&) {
            AppTextField* target = f_->field(field);
            if (target && !target->errorLabel()->text().isEmpty())
                target->setErrorText(QString());
        };
    };
    // Every text field offers its clear button while it has text and the focus.
    auto textField = [](VipField field, const QString& value, const QString& name, AppTextField*& out,
                        std::function<void(const QString&)> onChanged = {}) {
        const VipFormFields::Text t = VipFormFields::text(field);
        out = new AppTextField(
            {.hint = t.hint, .keyboardType = t.keyboard, .onChanged = std::move(onChanged), .clearButton = true});
        // The text goes in after out is set, so a change handler that runs during setText()
        // already finds the field through f_.
        out->setText(value);
        out->setObjectName(name);
        return out;
    };

    QList<QWidget*> basic;
    const QString codeLabel = VipFormFields::text(VipField::code).label;
    // Without the permission the page shows the record's display form of the number and creates no
    // input. The scan button is left out too, because scan() writes into f.code, which is null
    // here.
    if (hideVipInfo_) {
        f.codeDisplay = readOnlyField(codeLabel, record_.CODEDISPLAY(), u"edit-vip-code-display"_s);
        basic << floating(codeLabel, f.codeDisplay);
    } else {
        textField(VipField::code, record_.CODE(), u"edit-vip-code"_s, f.code, clearing(VipField::code));
        QToolButton* scanButton = iconButton(u"g扫一扫"_s, VipFormFields::scanTooltip(), u"edit-vip-scan"_s);
        connect(scanButton, &QToolButton::clicked, this, [this] { launchDetached([this]() { return scan(); }); });
        basic << floating(codeLabel, withTrailing(f.code, scanButton), true);
    }
    basic << floating(VipFormFields::text(VipField::name).label,
                      textField(VipField::name, record_.NAME(), u"edit-vip-name"_s, f.name, clearing(VipField::name)),
                      true);
    const QString phoneLabel = VipFormFields::text(VipField::phone).label;
    // Must test the same flag as the card number above, because save() takes both values from one
    // source or the other.
    if (hideVipInfo_) {
        f.phoneDisplay = readOnlyField(phoneLabel, record_.MOBILENODISPLAY(), u"edit-vip-phone-display"_s);
        basic << floating(phoneLabel, f.phoneDisplay);
    } else {
        basic << floating(
            phoneLabel,
            textField(VipField::phone, record_.MOBILENO(), u"edit-vip-phone"_s, f.phone, clearing(VipField::phone)),
            true);
    }
    basic << floating(VipFormFields::sexLabel(), buildSexChoice());

    // An unset birthday gives an empty value, which lets the placeholder show.
    f.birthday = new FormSelectRow(VipFormFields::birthdayLabel(),
                                   birthday_ ? Fmt::displayDate(*birthday_, L10n::current()) : QString(),
                                   {.placeholder = VipFormFields::birthdayHint(),
                                    .onTap = [this] { launchDetached([this]() { return chooseBirthday(); }); },
                                    .leading = AppImages::image(u"g生日"_s, ImageOptions{.width = 22, .height = 22})});
    f.birthday->setObjectName(u"edit-vip-birthday"_s);
    basic << f.birthday;

    f.discount = new FormSelectRow(VipFormFields::discountLabel(), discountText_,
                                   {.placeholder = L10n::text(u"请选择"_s, u"請選擇"_s, u"Select"_s),
                                    .onTap = [this] { launchDetached([this]() { return chooseDiscount(); }); }});
    f.discount->setObjectName(u"edit-vip-discount"_s);
    QToolButton* flagButton =
        iconButton(u"g会员"_s, L10n::text(u"选择会员标识"_s, u"選擇會員標識"_s, u"Select member tag"_s),
                   u"edit-vip-choose-flag"_s);
    // f_->tag is read on the click, not now: the tag field is made a few lines further down.
    connect(flagButton, &QToolButton::clicked, this,
            [this] { launchDetached([this]() { return VipFormFields::chooseFlag(this, f_->tag); }); });
    QList<QWidget*> membership{
        f.discount,
        floating(VipFormFields::text(VipField::tag).label,
                 withTrailing(textField(VipField::tag, record_.VIPFLAG(), u"edit-vip-tag"_s, f.tag), flagButton))};

    QList<QWidget*> contact;
    // Three lists and kContactFields run in step. For i = 0 the value record_.QQ() goes into f.qq
    // under the name edit-vip-qq, with the label of kContactFields[0]. One list in another order
    // would save a value under the wrong heading.
    AppTextField** contactFields[] = {&f.qq, &f.wechat, &f.email, &f.address};
    const QString contactValues[] = {record_.QQ(), record_.WECHAT(), record_.EMAIL(), record_.ADDRESS()};
    const QString contactNames[] = {u"edit-vip-qq"_s, u"edit-vip-wechat"_s, u"edit-vip-email"_s, u"edit-vip-address"_s};
    for (int i = 0; i < 4; ++i) {
        const VipField which = VipFormFields::kContactFields[i];
        contact << floating(VipFormFields::text(which).label,
                            textField(which, contactValues[i], contactNames[i], *contactFields[i]));
    }

    // Three lines at the least, growing with the text.
    const VipFormFields::Text remarkText = VipFormFields::text(VipField::remark);
    f.remark = new AppTextField({.hint = remarkText.hint,
                                 .keyboardType = KeyboardType::multiline,
                                 .maxLines = std::nullopt,
                                 .minLines = 3,
                                 .clearButton = true});
    f.remark->setText(record_.REMARK());
    f.remark->setObjectName(u"edit-vip-remark"_s);

    using Section = VipFormFields::Section;
    return {card(Section::basic, basic), card(Section::membership, membership), card(Section::contact, contact),
            card(Section::other, {floating(remarkText.label, f.remark)})};
}

// Example: a stored sex of 5 gives selected = -1, so no choice is marked; sex_ stays 5 and save()
// sends 5 unless the user picks something.
QWidget* EditVipPage::buildSexChoice()
{
    Form& f = *f_;
    // A stored value outside the three choices selects none and goes back unchanged.
    const int selected = (sex_ >= 0 && sex_ <= 2) ? sex_ : -1;
    // The scale is read once, while the form is built. From 1.5 on the list is made, below that
    // the segments, and the other pointer stays null.
    if (UiText::scale() >= kSexListScale) {
        f.sexList = new QComboBox;
        f.sexList->setObjectName(u"edit-vip-sex-list"_s);
        f.sexList->addItems(VipFormFields::sexChoices());
        f.sexList->setPlaceholderText(L10n::text(u"请选择会员性别"_s, u"請選擇會員性別"_s, u"Select gender"_s));
        // With -1 the box has no current entry and shows its placeholder text.
        f.sexList->setCurrentIndex(selected);
        f.sexList->setAccessibleName(VipFormFields::sexLabel());
        f.sexList->setMinimumHeight(int(AppTheme::of(this).components.inputMinHeight));
        f.sexList->setFont(UiText::font(this, AppTheme::of(this).textTheme.bodyLarge));
        // activated is emitted for the user's choice and not for setCurrentIndex(), so filling the
        // list cannot overwrite the stored value.
        connect(f.sexList, &QComboBox::activated, this, [this](int index) {
            if (index >= 0 && index <= 2)
                sex_ = index;
        });
        return f.sexList;
    }
    f.sex = new SegmentedControl(
        {.labels = VipFormFields::sexChoices(), .selected = selected, .onSelected = [this](int index) {
             if (index >= 0 && index <= 2)
                 sex_ = index;
         }});
    f.sex->setObjectName(u"edit-vip-sex"_s);
    return f.sex;
}

void EditVipPage::setSaving(bool saving)
{
    // Set in both looks, because save() relies on this flag and not on the button to keep a second
    // write from starting.
    saving_ = saving;
    // The classic look keeps the button live; the save itself ignores the tap.
    if (!classic_)
        actions_->primaryButton()->setEnabled(!saving);
}

// Puts the message on the field, or on its masked display, and shows it as a toast. The scroll
// waits for the next frame, and the focus waits for the scroll.
void EditVipPage::showValidationError(VipField field, const QString& message)
{
    AppTextField* target = f_->field(field);
    target->setErrorText(message);
    Hud::toast(message);
    QPointer<AppTextField> guard = target;
    FrameScheduler::instance().addPostFrameCallback([guard] {
        // The page may have closed before the frame came, which empties the guard.
        if (!guard || !guard->isVisible())
            return;
        // The pointer is tested again inside, because the page can also close between the start of
        // the scroll and this callback.
        VipFieldReveal::reveal(guard, 0.4, [guard] {
            if (guard)
                guard->editor()->setFocus(Qt::OtherFocusReason);
        });
    });
}

// Gathers card number and phone from record or inputs, runs the same check as the add form, and
// submits the record together with the changes. Everything is read before the await, so typing
// during the write has no effect on it.
QCoro::Task<void> EditVipPage::save()
{
    if (saving_)
        co_return;
    const Form& f = *f_;
    // Masked values are checked as stored: a stored phone of the wrong length cannot be saved here.
    const QString code = hideVipInfo_ ? record_.CODE() : f.code->text();
    // Follows the flag that decided which widgets exist; reading f.phone with masked values would
    // go through a null pointer.
    const QString phone = hideVipInfo_ ? record_.MOBILENO() : f.phone->text();
    if (const auto failure = VipFormFields::check(code, f.name->text(), phone)) {
        // With masked values the message lands on the read-only display, as field() falls back to
        // it.
        showValidationError(failure->field, failure->message);
        co_return;
    }
    VipRequests::VipEdit edit;
    edit.code = code;
    edit.name = f.name->text();
    edit.phone = phone;
    edit.tag = f.tag->text();
    edit.qq = f.qq->text();
    edit.wechat = f.wechat->text();
    edit.email = f.email->text();
    edit.address = f.address->text();
    edit.remark = f.remark->text();
    // Sent as held, including a stored value outside the three choices.
    edit.sex = sex_;
    // Unset if the record had no date and none was picked.
    edit.birthday = birthday_;
    edit.discountId = discountId_;

    RecordWrite::Request write{
        .code = VipRequests::kEditVipCode,
        .params = VipRequests::editVipParams(record_, edit),
        .purview = PermissionCodes::kMemberManagement,
        .busy = [this](bool on) { setSaving(on); },
        // The member's page beneath reads the member again when this one closes.
        .refresh = [self = QPointer<EditVipPage>(this)] { AppNavigator::pop(self); },
        .doneText = L10n::text(u"修改会员成功！"_s, u"會員修改成功！"_s, u"Member updated"_s),
    };
    co_await RecordWrite::submit(this, std::move(write));
}

// Asks first, then submits the deletion. deleting_ covers the whole way from the question to the
// end of the write, and each path that leaves the page open has to clear it again.
QCoro::Task<void> EditVipPage::remove()
{
    // Turns away a second press both while the question is open and while the deletion runs.
    if (deleting_)
        co_return;
    QPointer<EditVipPage> self = this;
    // Held while the question is open: a second press must not ask again.
    deleting_ = true;
    QCoro::Task<bool> asking =
        Dialogs::ask(L10n::text(u"您是否要删除这个会员？"_s, u"確定要刪除此會員嗎？"_s, u"Delete this member?"_s));
    const bool confirmed = co_await std::move(asking);
    // If the page closed during the question, its flag is gone with it and nothing may be touched.
    if (!self)
        co_return;
    if (!confirmed) {
        // After a "no" the button must work again, and no later step would clear the flag.
        deleting_ = false;
        co_return;
    }
    // On success done goes back to the root page, since pages beneath may still show the deleted
    // member. For the same reason pop is off: one way of leaving is enough.
    RecordWrite::Request write{
        .code = VipRequests::kDeleteVipCode,
        .params = VipRequests::deleteVipParams(record_),
        .purview = PermissionCodes::kMemberManagement,
        .busy = [this](bool on) { deleting_ = on; },
        .done =
            [self](const Json&) {
                if (self)
                    AppNavigator::popToRoot();
            },
        .pop = false,
        .doneText = L10n::text(u"删除会员成功！"_s, u"會員刪除成功！"_s, u"Member deleted"_s),
    };
    co_await RecordWrite::submit(this, std::move(write));
    // Held from the question on; a write that was not allowed never took it.
    if (self)
        self->deleting_ = false;
}

QCoro::Task<void> EditVipPage::scan()
{
    QPointer<EditVipPage> self = this;
    // The task is named first and then moved into the await, as in the add page's scan().
    QCoro::Task<std::optional<QString>> scanning = Scanner::scanBarCode(this);
    const std::optional<QString> code = co_await std::move(scanning);
    // A scan without a code keeps the number as it was. f_->code exists here, because the button
    // that starts a scan is built only together with that input.
    if (!self || !code)
        co_return;
    // An error shown under the field stays until the next typing or save.
    f_->code->setText(*code);
}

QCoro::Task<void> EditVipPage::chooseDiscount()
{
    // Id and name are replaced together, so the row cannot show one discount while save() sends
    // another.
    return VipFormFields::chooseDiscount(this, [this](const DiscountModel& discount) {
        discountId_ = discount.ID();
        discountText_ = discount.NAME();
        f_->discount->setValue(discountText_);
    });
}

QCoro::Task<void> EditVipPage::chooseBirthday()
{
    return VipFormFields::chooseBirthday(this, birthday_, [this](const QDateTime& picked) {
        // Keeps the picked date itself for save(). The row gets a text in the current language,
        // formatted as when the page was built.
        birthday_ = picked;
        f_->birthday->setValue(Fmt::displayDate(picked, L10n::current()));
    });
}
