/*
 * Builds the shared rows and card grids of the settings forms, and on top of them the employee
 * form and the employee list cell. The form works on an EmployeeFormData owned by its caller:
 * typed text is written straight into it, while the pickers are coroutines that wait for a choice,
 * store it there and then refresh their row or the photo. validate() and params() read the same
 * object, so a save sees the latest edits without asking the widgets. Each picker checks that the
 * form still exists before it touches any member after its wait.
 */
#include "features/settings/widgets/settings_a_widgets.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/model/j.h"
#include "core/platform/photo_picker.h"
#include "core/platform/server_image_view.h"
#include "core/session/session.h"
#include "core/ui/adaptive/adaptive_grid.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/adaptive/section_card.h"
#include "core/ui/adaptive/window_class.h"
#include "core/ui/dialogs/date_pickers.h"
#include "core/ui/dialogs/dialogs.h"
#include "core/ui/nav/frame_scheduler.h"
#include "core/ui/text/shown_text.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/app_tokens.h"
#include "core/ui/theme/report_image.h"
#include "core/ui/theme/ui_style_probe.h"
#include "core/utils/detached_task.h"
#include "core/utils/fmt.h"
#include "features/pickers/choose_shop_info_page.h"
#include "features/settings/widgets/record_cell_content.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using PageLayout::Gap;
using PageLayout::Inset;

std::optional<QString> saRaw(const JsonModel& model, const QString& key)
{
    // The test comes first because the text alone could not tell a missing value from an empty
    // one.
    if (!model.has(key))
        return std::nullopt;
    return model.str(key);
}

// ---- rows ---------------------------------------------------------------------------------------

SaLabelRow::SaLabelRow(const QString& label, const QString& value, const QString& placeholder,
                       std::function<void()> onTap, QWidget* parent)
    : FormSelectRow(label, value, {.placeholder = placeholder, .onTap = std::move(onTap), .valueMaxLines = 2}, parent)
{}

SaInputRow::SaInputRow(const QString& label, Options options, QWidget* parent)
    : FormInputRow(label,
                   {.hint = options.hint,
                    .keyboardType = options.keyboardType,
                    .required = options.required,
                    .textAlign = Qt::AlignRight,
                    .errorText = options.errorText},
                   parent)
{
    // The text is set during construction, before a caller can connect to textChanged, so filling
    // the row does not count as an edit.
    field()->setText(options.text);
}

// The texts and the callback are taken by value so that they live in the coroutine's frame;
// references could dangle once the caller has returned.
QCoro::Task<void> removeTypeAsked(QWidget* page, QString code, std::optional<QString> id, QString purview,
                                  std::function<void(bool)> busy)
{
    RecordWrite::Request write{
        .code = std::move(code),
        .params = SettingsRequests::deleteParamsOf(id),
        .purview = std::move(purview),
        .busy = std::move(busy),
    };
    co_await removeAskedWithDefaults(page, std::move(write));
}

namespace {

// The grid's padding follows the width class of the window it stands in.
class SaSectionsBox : public QWidget
{
public:
    explicit SaSectionsBox(QWidget* grid) : grid_(grid)
    {
        auto* box = new QVBoxLayout(this);
        box->addWidget(grid);
        // Needs the layout made above, because relayout() reaches it through layout(). It gives
        // the box its margins before the first resize event.
        relayout();
    }
    bool hasHeightForWidth() const override { return true; }
    // The grid's height depends on its width, so it is asked with the side margins taken off and
    // the vertical ones are added back. With side margins of 16 and vertical ones of 12, a width
    // of 400 asks the grid at 368 and adds 24 to the answer.
    int heightForWidth(int width) const override
    {
        const QMargins m = layout()->contentsMargins();
        return grid_->heightForWidth(width - m.left() - m.right()) + m.top() + m.bottom();
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        // A resize may have moved the window into another width class, so the margins are worked
        // out again each time.
        relayout();
        QWidget::resizeEvent(event);
    }

private:
    void relayout()
    {
        const int side = WindowClass::of(this).sidePadding();
        const int vertical = PageLayout::spacingOf(Gap::item, this);
        layout()->setContentsMargins(side, vertical, side, vertical);
    }
    QWidget* grid_;
};

} // namespace

// Makes one card per group, in the order given, and hands the rows over to the cards.
QWidget* saFormSections(const QList<QList<QWidget*>>& groups, const QStringList& titles)
{
    auto* grid = new AdaptiveGrid({.minTileWidth = 360, .spacing = 24, .runSpacing = 24});
    for (int i = 0; i < groups.size(); ++i) {
        // value(i) gives an empty title when there are fewer titles than groups, where at(i) would
        // be out of range.
        auto* card = new SectionCard({.title = titles.value(i), .margin = QMargins()});
        for (QWidget* row : groups.at(i))
            card->addChild(row);
        grid->addTile(card);
    }
    return new SaSectionsBox(grid);
}

// ---- employee data ------------------------------------------------------------------------------

EmployeeFormData::EmployeeFormData(const std::optional<EmployeeModel>& employee)
{
    // A new employee takes over just the shop of the login; the other fields keep the defaults of
    // their declarations.
    if (!employee) {
        const LoginModel login = Session::instance().loginModelOrEmpty();
        // The login spells this key ShopID, while the employee record read further down uses
        // SHOPID. An absent shop stays none instead of becoming an empty text.
        shopId = saRaw(login, u"ShopID"_s);
        shopName = login.ShopName();
        return;
    }
    const EmployeeModel& e = *employee;
    code = e.CODE();
    name = e.NAME();
    mobile = e.MOBILENO();
    position = e.POSITION();
    idCard = e.IDCARDNO();
    remark = e.REMARK();
    sex = e.SEX();
    // Numbers other than 1 and 2 end in kNoSex, for which sexLabel() returns an empty text, so the
    // row shows its placeholder.
    sexText = sex == 1 ? u"男"_s : sex == 2 ? u"女"_s : kNoSex;
    // Without this test a record lacking a birthday would still get a date; as it is, birthDate
    // stays none and the row keeps its placeholder.
    if (e.has(u"BIRTHDATE"_s))
        setBirthDate(Fmt::longToDate(e.BIRTHDATE()));
    shopId = saRaw(e, u"SHOPID"_s);
    shopName = e.SHOPNAME();
}

// Trimming is for the test alone: a code of spaces counts as empty, but params() passes the values
// on as typed. When both are missing, only the code's message is returned.
std::optional<QString> EmployeeFormData::validate() const
{
    if (code.trimmed().isEmpty())
        return u"员工工号不能为空"_s;
    if (name.trimmed().isEmpty())
        return u"员工姓名不能为空"_s;
    return std::nullopt;
}

// sexText, birthDateText and shopName serve the display and are not passed on, and neither is the
// photo. The optional fields go through as they are, so a missing shop or birthday is still
// recognisable as missing.
JsonMap EmployeeFormData::params(const std::optional<QString>& id) const
{
    return SettingsRequests::saveEmployeeParams({.name = name,
                                                 .id = id,
                                                 .shopId = shopId,
                                                 .code = code,
                                                 .sex = sex,
                                                 .position = position,
                                                 .idCard = idCard,
                                                 .mobile = mobile,
                                                 .birthDate = birthDate,
                                                 .remark = remark});
}

// The argument is the Chinese text kept in the data, whatever language is shown; the translation
// is for display and must not be stored back into sexText.
QString EmployeeFormData::sexLabel(const QString& sexText)
{
    if (sexText == u"男"_s)
        return L10n::text(u"男"_s, u"男"_s, u"Male"_s);
    if (sexText == u"女"_s)
        return L10n::text(u"女"_s, u"女"_s, u"Female"_s);
    if (sexText == u"未知"_s)
        return L10n::text(u"未知"_s, u"未知"_s, u"Unknown"_s);
    // kNoSex ends here too, which leaves the row free to show its placeholder.
    return QString();
}

void EmployeeFormData::setSex(const QString& text)
{
    // "未知" is stored as 0, the same number the form starts with, so sexText is what tells a chosen
    // "未知" from no choice yet.
    sex = text == u"男"_s ? 1 : text == u"女"_s ? 2 : 0;
    sexText = text;
}

// Sets the date and its text together so that the saved value and the shown one cannot drift
// apart.
void EmployeeFormData::setBirthDate(const QDateTime& date)
{
    birthDate = date;
    birthDateText = Fmt::dateToDateStr(date);
}

// ---- employee form ------------------------------------------------------------------------------

std::function<QCoro::Task<std::optional<QByteArray>>(QWidget* context)> EmployeeForm::photoPicker =
    [](QWidget* context) { return PhotoPicker::pick(context, true, true); };

// The form does not take ownership of the data. It writes through this pointer on each edit, so
// the data must outlive the form.
EmployeeForm::EmployeeForm(EmployeeFormData* data, std::optional<QString> employeeId, QWidget* parent)
    : QWidget(parent), data_(data), employeeId_(std::move(employeeId))
{
    setObjectName(u"employee-form"_s);
    setupContent();
}

namespace {

// Makes an input whose edits go straight to `write` with no signal from the form, for the fields
// that carry no error text.
SaInputRow* plainInput(const QString& label, const QString& hint, const QString& text, const QString& name,
                       std::function<void(const QString&)> write, KeyboardType keyboard = KeyboardType::text)
{
    auto* row = new SaInputRow(label, {.hint = hint, .keyboardType = keyboard, .text = text});
    row->setObjectName(name);
    // The row is the connection's context, so the connection ends with the row.
    QObject::connect(row->field(), &AppTextField::textChanged, row, std::move(write));
    return row;
}

} // namespace

void EmployeeForm::setupContent()
{
    const bool classic = UiStyleProbe::isClassic(nullptr);
    QPointer<EmployeeForm> self = this;
    // Turns a member coroutine into a tap callback. The form is checked at the tap and again when
    // the task begins, since it may be gone by either moment; data() is needed because QPointer
    // has no ->* operator.
    const auto starts = [self](QCoro::Task<void> (EmployeeForm::*run)()) {
        return [self, run] {
            if (self)
                launchDetached([self, run]() -> QCoro::Task<void> {
                    if (self)
                        co_await (self.data()->*run)();
                });
        };
    };

    const QString photoTitle = L10n::text(u"员工头像"_s, u"員工頭像"_s, u"Employee photo"_s);
    photoBox_ = new QWidget;
    auto* photoLayout = new QHBoxLayout(photoBox_);
    photoLayout->setContentsMargins(0, 0, 0, 0);
    // showPhoto() adds its view to the layout of photoBox_, so the box and its layout have to
    // exist by now.
    showPhoto();
    // Both styles run the same picker: the classic one uses a labelled row with an arrow, the
    // other a cell with the title beside the photo.
    if (classic) {
        auto* row =
            new FormLabelRow(photoTitle, photoBox_, {.onTap = starts(&EmployeeForm::choosePhoto), .arrow = true});
        photoRow_ = row;
    } else {
        auto* content = new QWidget;
        auto* line = new QHBoxLayout(content);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(PageLayout::spacingOf(Gap::item, content));
        line->addWidget(photoBox_);
        auto* title = new QLabel(photoTitle);
        title->setObjectName(u"employee-photo-title"_s);
        line->addWidget(title, 1);
        photoRow_ = new SaCell(content, starts(&EmployeeForm::choosePhoto));
    }
    photoRow_->setObjectName(u"employee-photo"_s);

    code_ = new SaInputRow(L10n::text(u"员工工号"_s, u"員工工號"_s, u"Employee ID"_s),
                           {.hint = L10n::text(u"请输入员工编码"_s, u"請輸入員工編碼"_s, u"Enter employee code"_s),
                            .required = true,
                            .text = data_->code});
    code_->setObjectName(u"employee-code"_s);
    // The data is updated before the signal goes out, so a listener that reads the data already
    // finds the new text.
    connect(code_->field(), &AppTextField::textChanged, this, [this](const QString& text) {
        data_->code = text;
        emit codeEdited(text);
    });
    name_ = new SaInputRow(L10n::text(u"员工姓名"_s, u"員工姓名"_s, u"Employee name"_s),
                           {.hint = L10n::text(u"请输入员工姓名"_s, u"請輸入員工姓名"_s, u"Enter employee name"_s),
                            .required = true,
                            .text = data_->name});
    name_->setObjectName(u"employee-name"_s);
    // Same order as for the code: first the data, then the signal.
    connect(name_->field(), &AppTextField::textChanged, this, [this](const QString& text) {
        data_->name = text;
        emit nameEdited(text);
    });
    auto* mobile = plainInput(
        L10n::text(u"手机号码"_s, u"手機號碼"_s, u"Mobile number"_s),
        L10n::text(u"请输入手机号码"_s, u"請輸入手機號碼"_s, u"Enter mobile number"_s), data_->mobile,
        u"employee-mobile"_s, [this](const QString& t) { data_->mobile = t; }, KeyboardType::phone);

    sex_ = new SaLabelRow(
        L10n::text(u"员工性别"_s, u"員工性別"_s, u"Gender"_s), EmployeeFormData::sexLabel(data_->sexText),
        L10n::text(u"请选择性别"_s, u"請選擇性別"_s, u"Select gender"_s), starts(&EmployeeForm::chooseSex));
    sex_->setObjectName(u"employee-sex"_s);
    shop_ = new SaLabelRow(L10n::text(u"所属门店"_s, u"所屬門店"_s, u"Store"_s), data_->shopName, QString(),
                           starts(&EmployeeForm::chooseShop));
    shop_->setObjectName(u"employee-shop"_s);
    // birthDateText holds the kNoBirthDate text until a date is set, so birthDate decides here
    // whether the row gets a value or an empty text with its placeholder.
    birth_ = new SaLabelRow(L10n::text(u"员工生日"_s, u"員工生日"_s, u"Birthday"_s),
                            data_->birthDate ? data_->birthDateText : QString(),
                            L10n::text(u"请选择出生日期"_s, u"請選擇出生日期"_s, u"Select date of birth"_s),
                            starts(&EmployeeForm::chooseBirthDate));
    birth_->setObjectName(u"employee-birthday"_s);

    auto* position =
        plainInput(L10n::text(u"员工职务"_s, u"員工職務"_s, u"Position"_s),
                   L10n::text(u"请输入员工职务"_s, u"請輸入員工職務"_s, u"Enter employee position"_s), data_->position,
                   u"employee-position"_s, [this](const QString& t) { data_->position = t; });
    auto* idCard = plainInput(L10n::text(u"身  份  证"_s, u"身  份  證"_s, u"ID number"_s),
                              L10n::text(u"请输入身份证号码"_s, u"請輸入身分證號碼"_s, u"Enter ID number"_s),
                              data_->idCard, u"employee-idcard"_s, [this](const QString& t) { data_->idCard = t; });
    auto* remark = plainInput(L10n::text(u"备注说明"_s, u"備註說明"_s, u"Notes"_s),
                              L10n::text(u"请输入备注说明"_s, u"請輸入備註說明"_s, u"Enter notes"_s), data_->remark,
                              u"employee-remark"_s, [this](const QString& t) { data_->remark = t; });

    // Titles and groups are paired by position in the lists below, so a group that moves has to
    // take its title along.
    const QString basic = L10n::text(u"基本信息"_s, u"基本資料"_s, u"Basic information"_s);
    const QString personal = L10n::text(u"门店与个人信息"_s, u"門店與個人資料"_s, u"Store and personal details"_s);
    const QString other = L10n::text(u"其他信息"_s, u"其他資料"_s, u"Other information"_s);
    // Side by side, a card of the photo alone stood beside the three tall inputs with a wide gap
    // under it; with the personal rows it is about as tall as its neighbour.
    QWidget* sections = classic
        ? saFormSections({{photoRow_}, {code_, name_, mobile}, {sex_, shop_, birth_}, {position, idCard, remark}},
                         {photoTitle, basic, personal, other})
        : saFormSections({{code_, name_, mobile}, {photoRow_, sex_, shop_, birth_}, {position, idCard, remark}},
                         {basic, personal, other});
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(sections);
}

// Replaces the whole view instead of updating it. It runs once while the form is set up and again
// after each photo choice.
void EmployeeForm::showPhoto()
{
    // The old view is deleted from the event loop, not at once; photo_ is pointed at the new view
    // further down, so it does not keep the old address.
    if (photo_)
        photo_->deleteLater();
    const int size = UiStyleProbe::isClassic(nullptr) ? 50 : 48;
    ServerImageView::Options o;
    o.folder = u"empimage"_s;
    o.name = employeeId_.value_or(QString());
    o.placeholder = u"g头像"_s;
    o.width = size;
    o.height = size;
    o.fit = ImageFit::cover;
    o.cornerRadius = 6;
    // None until a photo has been picked in this form, so a stored photo can come only from the
    // folder and name above.
    o.bytes = data_->photo;
    auto* view = new ServerImageView(o);
    view->setFixedSize(size, size);
    view->setObjectName(u"employee-photo-image"_s);
    photo_ = view;
    photoBox_->layout()->addWidget(view);
}

void EmployeeForm::setErrors(const std::optional<QString>& codeError, const std::optional<QString>& nameError)
{
    // Has to compare before the stored errors are overwritten. Setting the same error again does
    // not move the focus, and neither does clearing one, so a user typing elsewhere is not pulled
    // back.
    const bool moves = (codeError && codeError != codeError_) || (nameError && nameError != nameError_);
    codeError_ = codeError;
    nameError_ = nameError;
    code_->field()->setErrorText(codeError.value_or(QString()));
    name_->field()->setErrorText(nameError.value_or(QString()));
    // The target is the first field with an error, not necessarily the one that changed: if the
    // code's error stays the same and a name error is new, the focus still goes to the code.
    if (moves)
        focusFirstError();
}

void EmployeeForm::focusFirstError()
{
    // Reads the stored errors, so setErrors() must have saved the new ones before this runs.
    SaInputRow* target = codeError_ ? code_ : nameError_ ? name_ : nullptr;
    if (!target)
        return;
    // The callback runs after this method has returned, when the row may have been deleted or
    // hidden; the guarded pointer and the visibility test cover both.
    QPointer<SaInputRow> field = target;
    FrameScheduler::instance().addPostFrameCallback([field] {
        if (!field || !field->isVisible())
            return;
        field->field()->editor()->setFocus(Qt::OtherFocusReason);
        PageBody::reveal(field);
    });
}

QCoro::Task<void> EmployeeForm::chooseSex()
{
    QPointer<EmployeeForm> self = this;
    // These texts are the stored keys, and the labels are built in the same order so that an index
    // leads from one list to the other. In English, picking "Female" gives index 1, so "女" is
    // stored and sex becomes 2.
    const QStringList chinese = {u"男"_s, u"女"_s, u"未知"_s};
    QStringList labels;
    for (const QString& c : chinese)
        labels << EmployeeFormData::sexLabel(c);
    const QString title = L10n::text(u"选择会员性别"_s, u"選擇會員性別"_s, u"Select member gender"_s);
    const std::optional<QString> picked = co_await Dialogs::select(labels, title);
    // The form may have been closed during the wait, so no member is used before this test. A
    // dismissed dialog leaves the earlier choice in place.
    if (!self || !picked)
        co_return;
    const qsizetype index = labels.indexOf(*picked);
    // indexOf gives -1 for a text that is not among the labels, and at() must not be called with
    // that.
    if (index < 0)
        co_return;
    data_->setSex(chinese.at(index));
    sex_->setValue(EmployeeFormData::sexLabel(data_->sexText));
}

QCoro::Task<void> EmployeeForm::chooseShop()
{
    QPointer<EmployeeForm> self = this;
    auto* picker = new ChooseShopInfoPage({}, false);
    const PageResultValue picked = co_await AppNavigator::pushAdaptive(picker, PresentKind::dialog, true, this);
    // A result that holds no shop, as when the page is closed without a choice, leaves the current
    // shop unchanged.
    if (!self || !picked.canConvert<ShopModel>())
        co_return;
    const ShopModel shop = picked.value<ShopModel>();
    // The id and the name are replaced together, so the shown shop is the one that params() sends.
    data_->shopId = shop.ID();
    data_->shopName = shop.NAME();
    shop_->setValue(data_->shopName);
}

QCoro::Task<void> EmployeeForm::chooseBirthDate()
{
    QPointer<EmployeeForm> self = this;
    // Today at midnight is just where the picker opens when no birthday is set; it reaches the
    // data only if the user confirms a date.
    const QDateTime initial = data_->birthDate.value_or(QDateTime(QDate::currentDate(), QTime(0, 0)));
    const std::optional<QDateTime> picked = co_await showDateSheet(this, initial);
    if (!self || !picked)
        co_return;
    data_->setBirthDate(*picked);
    birth_->setValue(data_->birthDateText);
}

QCoro::Task<void> EmployeeForm::choosePhoto()
{
    QPointer<EmployeeForm> self = this;
    const std::optional<QByteArray> bytes = co_await photoPicker(this);
    if (!self || !bytes)
        co_return;
    // Must be stored before showPhoto(), which reads the picture from the data. Nothing is
    // uploaded at this point.
    data_->photo = *bytes;
    showPhoto();
}

// ---- employee cell ------------------------------------------------------------------------------

namespace {

// Lays out the photo, then the name and code above the mobile, then the position at the end.
// Labels are registered through styled() as they are made, so they follow the theme.
class EmployeeCellContent : public RecordCellContent
{
public:
    explicit EmployeeCellContent(const EmployeeModel& e)
    {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(PageLayout::spacingOf(Gap::item, this));
        QWidget* photo = ReportImage::emp(e.ID(), 50);
        photo->setObjectName(u"employee-cell-photo"_s);
        row->addWidget(photo);
        auto* column = new QVBoxLayout;
        column->setSpacing(PageLayout::spacingOf(Gap::hair, this));
        auto* first = new QHBoxLayout;
        first->setSpacing(PageLayout::spacingOf(Gap::tight, this));
        auto* name = styled(new ElidedLabel(e.NAME(), 1), Line::name);
        name->setObjectName(u"employee-cell-name"_s);
        auto* code = styled(new QLabel(e.CODE()), Line::muted);
        code->setObjectName(u"employee-cell-code"_s);
        // The stretch gives the name the spare width, while the code beside it gets none of it.
        first->addWidget(name, 1);
        first->addWidget(code);
        column->addLayout(first);
        auto* mobile = styled(new QLabel(EmployeeCell::mobileText(e)), Line::muted);
        mobile->setObjectName(u"employee-cell-mobile"_s);
        column->addWidget(mobile);
        row->addLayout(column, 1);
        auto* position = styled(new QLabel(e.POSITION()), Line::body);
        position->setObjectName(u"employee-cell-position"_s);
        row->addWidget(position);
        // Has to follow the last styled() call, since it reaches just the labels registered so
        // far.
        applyTheme();
    }
};

} // namespace

EmployeeCell::EmployeeCell(const EmployeeModel& employee, std::function<void()> onTap, QWidget* parent)
    : SaCell(new EmployeeCellContent(employee), std::move(onTap), false, parent)
{
    // The content is split over several labels, so the cell itself carries one sentence for screen
    // readers.
    setAccessibleName(spokenLabel(employee));
}

QString EmployeeCell::mobileText(const EmployeeModel& employee)
{
    // The dash stands for an absent value only; a mobile number sent as an empty text stays empty.
    return saRaw(employee, u"MOBILENO"_s).value_or(u"-"_s);
}

QString EmployeeCell::spokenLabel(const EmployeeModel& e)
{
    const QString name = e.NAME(), code = e.CODE(), mobile = mobileText(e);
    // The three values go into one arg() call, which fills the places in a single pass: a name
    // that contains "%2" is not filled in again, as it would be with chained calls.
    QString label = L10n::text(u"员工 %1，工号 %2，手机 %3"_s.arg(name, code, mobile),
                               u"員工 %1，工號 %2，手機 %3"_s.arg(name, code, mobile),
                               u"Employee %1, employee code %2, phone %3"_s.arg(name, code, mobile));
    // Added as a separate piece so that an employee without a position does not get a label ending
    // in an empty "position".
    if (!e.POSITION().isEmpty())
        label += L10n::text(u"，职务 %1"_s.arg(e.POSITION()), u"，職務 %1"_s.arg(e.POSITION()),
                            u", position %1"_s.arg(e.POSITION()));
    return label;
}
