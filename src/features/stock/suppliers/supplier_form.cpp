/*
 * Holds the editable state of one supplier, the scrolling form bound to it and the read-only card
 * shown for it in a list. Text fields write their edits straight into the form object through
 * member pointers, and the form's signals carry the errors back to the fields, so checking and
 * saving read the object and not the widgets. A check sets the errors and then emits
 * validateCountChanged, after which the view waits for the next frame and moves to the field in
 * error. The view builds its section cards once and afterwards only moves them between a
 * one-column and a two-column body as its width changes.
 */
#include "features/stock/suppliers/supplier_form.h"

#include "core/l10n/l10n.h"
#include "core/model/j.h"
#include "core/report/report_row_shell.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/adaptive/section_card.h"
#include "core/ui/adaptive/window_class.h"
#include "core/ui/controls/switches.h"
#include "core/ui/form/form_controls.h"
#include "core/ui/form/form_rows.h"
#include "core/ui/nav/frame_scheduler.h"
#include "core/ui/theme/app_theme.h"
#include "core/utils/fmt.h"
#include "features/reports/widgets/card_line.h"
#include "features/reports/widgets/report_texts.h"
#include "features/stock/stock_fmt.h"
#include "features/stock/stock_pair_text.h"
#include "features/stock/stock_requests.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QResizeEvent>
#include <QScrollBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using PageLayout::Gap;
using PageLayout::Inset;

StockOtherSupplierForm::StockOtherSupplierForm(QObject* parent) : QObject(parent) {}

// Copies the record's fields one by one and keeps no link to it, so later edits stay in the form.
// No error is set and nothing is emitted.
StockOtherSupplierForm::StockOtherSupplierForm(const SupplierModel& s, QObject* parent) : QObject(parent)
{
    code = s.CODE();
    name = s.NAME();
    linker = s.LINKER();
    linkerPhone = s.LINKERPHONENO();
    address = s.ADDRESS();
    phoneNo = s.PHONENO();
    tel = s.TEL();
    fax = s.FAX();
    email = s.EMAIL();
    qq = s.QQ();
    weixin = s.WEIXIN();
    remark = s.REMARK();
    // The amount is kept as text because input() binds only QString members; it is formatted here
    // once, and what the user types later is stored as typed.
    firstMoney = StockOtherFmt::f2(s.FIRSTMONEY());
    isStop = s.ISSTOP();
}

// Emits only on a real change, so the clearing done on each keystroke is silent once the error is
// gone. A different message also counts as a change, which lets the field show the new text.
void StockOtherSupplierForm::setCodeError(std::optional<QString> error)
{
    if (error == codeError_)
        return;
    codeError_ = std::move(error);
    emit codeErrorChanged();
}

// Follows the same change test as setCodeError. validate() also calls it with nullopt to drop a
// name error that no longer applies.
void StockOtherSupplierForm::setNameError(std::optional<QString> error)
{
    if (error == nameError_)
        return;
    nameError_ = std::move(error);
    emit nameErrorChanged();
}

// Sets both errors on each call and returns the message of the one that stands. With code "  " and
// an empty name it returns codeMessage and the name has no error; once the code is "A1" the same
// name gives nameMessage.
std::optional<QString> StockOtherSupplierForm::validate(const QString& codeMessage, const QString& nameMessage)
{
    const bool codeBlank = code.trimmed().isEmpty();
    setCodeError(codeBlank ? std::optional<QString>(codeMessage) : std::nullopt);
    // Counts passed and failed checks alike. A second failure with the same message leaves the
    // error unchanged and its signal silent, so this count is what tells the view to go to the
    // field again.
    ++validateCount_;
    if (codeBlank) {
        // The name may have failed in an earlier check, before the code was emptied; without this
        // line both errors would show.
        setNameError(std::nullopt);
        emit validateCountChanged(validateCount_);
        return codeMessage;
    }
    // Trimming serves the test only: the members keep the spaces the user typed, and the payload
    // builder receives them that way.
    const bool nameBlank = name.trimmed().isEmpty();
    setNameError(nameBlank ? std::optional<QString>(nameMessage) : std::nullopt);
    // Emitted after both setters, so a listener finds the finished pair of errors.
    emit validateCountChanged(validateCount_);
    return nameBlank ? std::optional<QString>(nameMessage) : std::nullopt;
}

// Hands the whole form to the payload builder and checks nothing, so a caller that wants blank
// codes or names stopped has to run validate() first.
JsonMap StockOtherSupplierForm::params(const Json& id) const
{
    return StockRequests::supplierSaveParams(*this, id);
}

QString StockOtherSupplierForm::codeMessage()
{
    return L10n::text(u"编码不能为空"_s, u"編碼不能為空"_s, u"Supplier code cannot be empty"_s);
}

QString StockOtherSupplierForm::nameMessage()
{
    return L10n::text(u"名称不能为空"_s, u"名稱不能為空"_s, u"Supplier name cannot be empty"_s);
}

// ---------------------------------------------------------------------------------------------

StockOtherSupplierFormView::StockOtherSupplierFormView(StockOtherSupplierForm* form, QWidget* parent)
    : QScrollArea(parent), form_(form)
{
    setObjectName(u"stockOtherSupplierFormView"_s);
    // Lets the body follow the viewport's width. With the horizontal bar switched off, a body
    // wider than the viewport would be cut off with no bar to reach the rest.
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    setupContent();
    // The errors are laid out first, then the field is brought into view.
    connect(form_, &StockOtherSupplierForm::validateCountChanged, this, [self = QPointer(this)] {
        // The callback is held outside the view until the frame is over, so it tests the guarded
        // pointer in case the view has been destroyed by then.
        FrameScheduler::instance().addPostFrameCallback([self] {
            if (self)
                self->focusFirstInvalid();
        });
    });
}

// Creates a field, fills it from the member once and from then on copies each edit into the
// member. Nothing runs the other way: code that changes the member later has to update the field
// itself. The field is returned so that the caller can name it or keep it.
AppTextField* StockOtherSupplierFormView::input(QString StockOtherSupplierForm::*value, const QString& label,
                                                const QString& hint, bool required, QList<QWidget*>& rows,
                                                InputOptions extra)
{
    // The form is a separate object that may go before the field does, so the callback holds a
    // guarded pointer instead of reading form_ through the view.
    QPointer<StockOtherSupplierForm> form = form_;
    // A money field selects its text on focus, so typing replaces the amount; other fields pass
    // nullopt and leave that choice to the field.
    auto* field = new AppTextField({.hint = hint,
                                    .onChanged =
                                        [form, value, clears = extra.clearsError](const QString& text) {
                                            if (!form)
                                                return;
                                            // The value is stored before the error is cleared, so
                                            // whoever hears the error signal already sees the new
                                            // text.
                                            form->*value = text;
                                            if (clears)
                                                clears(form);
                                        },
                                    .style = extra.money ? FormTextStyles::amount() : FormTextStyles::body(),
                                    .maxLines = extra.maxLines,
                                    .minLines = 1,
                                    .clearButton = extra.clearButton,
                                    .required = required,
                                    .selectAllOnFocus = extra.money ? std::optional<bool>(true) : std::nullopt});
    field->setText(form_->*value);
    auto* row = new FormLabelRow(label, field, {.required = required});
    rows.append(row);
    return field;
}

// Collects the rows of each section in a list and wraps the list in a card. The order of the
// section() calls becomes the order in sections_, and arrange() splits the columns by index, so a
// section added before the fourth changes which cards stand on the left.
void StockOtherSupplierFormView::setupContent()
{
    // The card is made without a parent and only recorded; arrange() puts it into a layout.
    auto section = [this](const QString& title, const QList<QWidget*>& rows) {
        auto* card = new SectionCard({.title = title});
        for (QWidget* r : rows)
            card->addChild(r);
        sections_.append(card);
    };
    // Typing in a field clears that field's own error at once, without a new check; the
    // connections at the end of this method then take the text off the field.
    const auto clearCode = [](StockOtherSupplierForm* f) { f->setCodeError(std::nullopt); };
    const auto clearName = [](StockOtherSupplierForm* f) { f->setNameError(std::nullopt); };
    using F = StockOtherSupplierForm;

    QList<QWidget*> basic;
    codeField_ = input(&F::code, L10n::text(u"供应商编码"_s, u"供應商編碼"_s, u"Supplier code"_s),
                       L10n::text(u"请输入供应商编码"_s, u"請輸入供應商編碼"_s, u"Enter a supplier code"_s), true,
                       basic, {.clearsError = clearCode});
    codeField_->setObjectName(u"supplier-code"_s);
    nameField_ = input(&F::name, L10n::text(u"供应商名称"_s, u"供應商名稱"_s, u"Supplier name"_s),
                       L10n::text(u"请输入供应商名称"_s, u"請輸入供應商名稱"_s, u"Enter a supplier name"_s), true,
                       basic, {.clearsError = clearName});
    nameField_->setObjectName(u"supplier-name"_s);
    // The indexes rely on the code being the first input() call and the name the second. The rows
    // are kept beside the fields because focusFirstInvalid() scrolls to the row and focuses the
    // field.
    codeRow_ = basic.at(0);
    nameRow_ = basic.at(1);
    section(L10n::text(u"基本信息"_s, u"基本資料"_s, u"Basic information"_s), basic);

    QList<QWidget*> money;
    input(&F::firstMoney, L10n::text(u"期初余额"_s, u"期初餘額"_s, u"Opening balance"_s),
          L10n::text(u"期初金额"_s, u"期初金額"_s, u"Opening amount"_s), false, money, {.money = true})
        ->setObjectName(u"supplier-first-money"_s);
    QPointer<StockOtherSupplierForm> form = form_;
    stopRow_ =
        new FormSwitchRow(L10n::text(u"是否停用"_s, u"是否停用"_s, u"Disabled"_s), form_->isStop, [form](bool on) {
            if (form)
                form->isStop = on;
        });
    stopRow_->setObjectName(u"supplier-is-stop"_s);
    money.append(stopRow_);
    section(L10n::text(u"账务"_s, u"帳務"_s, u"Accounting"_s), money);

    QList<QWidget*> contact;
    // Empty options give a single-line field with a clear button and no error to clear.
    input(&F::linker, L10n::text(u"联系人姓名"_s, u"聯絡人姓名"_s, u"Contact name"_s),
          L10n::text(u"请输入联系人姓名"_s, u"請輸入聯絡人姓名"_s, u"Enter a contact name"_s), false, contact, {});
    input(&F::linkerPhone, L10n::text(u"联系人电话"_s, u"聯絡人電話"_s, u"Contact phone"_s),
          L10n::text(u"请输入联系人电话"_s, u"請輸入聯絡人電話"_s, u"Enter a contact phone number"_s), false, contact,
          {});
    section(L10n::text(u"联系人"_s, u"聯絡人"_s, u"Contact person"_s), contact);

    QList<QWidget*> channels;
    input(&F::phoneNo, L10n::text(u"供应商手机"_s, u"供應商手機"_s, u"Supplier mobile"_s),
          L10n::text(u"请输入供应商手机"_s, u"請輸入供應商手機"_s, u"Enter a supplier mobile number"_s), false,
          channels, {});
    input(&F::tel, L10n::text(u"供应商电话"_s, u"供應商電話"_s, u"Supplier phone"_s),
          L10n::text(u"请输入供应商电话"_s, u"請輸入供應商電話"_s, u"Enter a supplier phone number"_s), false, channels,
          {});
    input(&F::fax, L10n::text(u"供应商传真"_s, u"供應商傳真"_s, u"Supplier fax"_s),
          L10n::text(u"请输入供应商传真"_s, u"請輸入供應商傳真"_s, u"Enter a supplier fax number"_s), false, channels,
          {});
    input(&F::email, L10n::text(u"供应商邮箱"_s, u"供應商電子郵件"_s, u"Supplier email"_s),
          L10n::text(u"请输入供应商电子信箱"_s, u"請輸入供應商電子郵件"_s, u"Enter a supplier email address"_s), false,
          channels, {});
    input(&F::qq, L10n::text(u"供应商Q Q "_s, u"供應商 QQ"_s, u"Supplier QQ"_s),
          L10n::text(u"请输入供应商QQ号码"_s, u"請輸入供應商 QQ 號碼"_s, u"Enter a supplier QQ number"_s), false,
          channels, {});
    input(&F::weixin, L10n::text(u"供应商微信"_s, u"供應商微信"_s, u"Supplier WeChat"_s),
          L10n::text(u"请输入供应商微信号码"_s, u"請輸入供應商微信號"_s, u"Enter a supplier WeChat ID"_s), false,
          channels, {});
    section(L10n::text(u"联系方式"_s, u"聯絡方式"_s, u"Contact details"_s), channels);

    QList<QWidget*> other;
    input(&F::address, L10n::text(u"供应商地址"_s, u"供應商地址"_s, u"Supplier address"_s),
          L10n::text(u"请输入供应商地址"_s, u"請輸入供應商地址"_s, u"Enter a supplier address"_s), false, other, {});
    // The notes field may take from one to four lines and is the one input here without a clear
    // button.
    input(&F::remark, L10n::text(u"备 注 说 明"_s, u"備註說明"_s, u"Notes"_s),
          L10n::text(u"备注说明"_s, u"備註說明"_s, u"Enter notes"_s), false, other,
          {.maxLines = 4, .clearButton = false})
        ->setObjectName(u"supplier-remark"_s);
    section(L10n::text(u"其他信息"_s, u"其他資料"_s, u"Additional information"_s), other);

    // The error texts follow the form.
    connect(form_, &StockOtherSupplierForm::codeErrorChanged, this,
            [this] { codeField_->setErrorText(form_->codeError().value_or(QString())); });
    // The signal comes from the form itself, so form_ can be read here without a null test. No
    // error is passed on as an empty text.
    connect(form_, &StockOtherSupplierForm::nameErrorChanged, this,
            [this] { nameField_->setErrorText(form_->nameError().value_or(QString())); });
    // Comes last because it lays out whatever sections_ holds. The width may not be final during
    // construction; resizeEvent() corrects the choice later.
    arrange();
}

// Builds a new body for the column mode that fits and moves the existing cards into it, so typed
// text and the field pointers survive the change.
void StockOtherSupplierFormView::arrange()
{
    // Both tests are needed, since a wide window can still give the form a narrow area. In a wide
    // window, 839 gives one column and 840 gives two.
    const bool two = WindowClass::of(this).isWide() && viewport()->width() >= kTwoColumnWidth;
    // On the first run the mode can be false, which equals the initial twoColumns_, so arranged_
    // is what lets the first body be built.
    if (arranged_ && two == twoColumns_)
        return;
    // Both flags are set before the rebuild: if swapping the body resizes the view, the nested
    // call finds the mode unchanged and returns.
    arranged_ = true;
    twoColumns_ = two;
    // The sections move into a new body; the old one goes with nothing of value left in it.
    for (QWidget* s : sections_)
        s->setParent(nullptr);
    auto* content = new QWidget;
    auto column = [](QWidget* parent, const QString& name) {
        auto* w = new QWidget(parent);
        w->setObjectName(name);
        auto* l = new QVBoxLayout(w);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(0);
        return w;
    };
    auto* outer = new QVBoxLayout(content);
    outer->setContentsMargins(PageLayout::inset(Gap::none, Gap::none, Gap::none, Gap::card, content));
    outer->setSpacing(0);
    if (two) {
        auto* columns = new QWidget(content);
        columns->setObjectName(u"stockOtherSupplier.columns"_s);
        auto* row = new QHBoxLayout(columns);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(PageLayout::spacingOf(Gap::loose, content));
        QWidget* left = column(columns, u"stockOtherSupplier.leftColumn"_s);
        QWidget* right = column(columns, u"stockOtherSupplier.rightColumn"_s);
        // Indexes 0 to 2 (basic, accounting, contact person) go left, 3 and 4 (contact details,
        // additional) go right.
        for (int i = 0; i < sections_.size(); ++i) {
            (i < 3 ? left : right)->layout()->addWidget(sections_.at(i));
            sections_.at(i)->show(); // reparenting hid it
        }
        // layout() returns a plain QLayout, which has no addStretch. The cast holds because
        // column() creates a QVBoxLayout each time.
        static_cast<QVBoxLayout*>(left->layout())->addStretch(1);
        static_cast<QVBoxLayout*>(right->layout())->addStretch(1);
        // Equal stretch factors share the width evenly, and top alignment keeps the shorter column
        // from being centred beside the longer one.
        row->addWidget(left, 1, Qt::AlignTop);
        row->addWidget(right, 1, Qt::AlignTop);
        outer->addWidget(columns);
    } else {
        QWidget* single = column(content, u"stockOtherSupplier.singleColumn"_s);
        for (QWidget* s : sections_) {
            single->layout()->addWidget(s);
            s->show(); // reparenting hid it
        }
        outer->addWidget(single);
    }
    // Takes the spare height when the viewport is taller than the form, so the cards stay at the
    // top.
    outer->addStretch(1);
    // setWidget() would delete the previous body on the spot. Taking it out first allows
    // deleteLater(), which waits until the current event is done; on the first run there is none
    // and this is null.
    QWidget* old = takeWidget();
    setWidget(new PageBody(
        content, two ? AppTheme::of(this).components.wideBodyWidth : AppTheme::of(this).components.bodyWidth));
    if (old)
        old->deleteLater();
}

// The base call goes first so that the scroll area has dealt with the new size before the columns
// are chosen. Most resizes keep the mode and end at the early return in arrange().
void StockOtherSupplierFormView::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    arrange();
}

// Runs after every check, including one that passed, and then finds no error and leaves the focus
// alone. It reads the errors when the frame callback runs, so one cleared in the meantime moves
// nothing.
void StockOtherSupplierFormView::focusFirstInvalid()
{
    if (!form_)
        return;
    QWidget* row = nullptr;
    AppTextField* field = nullptr;
    if (form_->codeError()) {
        row = codeRow_;
        field = codeField_;
    } else if (form_->nameError()) {
        row = nameRow_;
        field = nameField_;
    } else {
        return;
    }
    PageBody::reveal(row);
    field->editor()->setFocus(Qt::OtherFocusReason);
}

// ---------------------------------------------------------------------------------------------

namespace {

// Joins label and value into one text and highlights the label in the strong tone, leaving the
// value in valueTone. An empty label gives no highlight.
QWidget* pairLine(const QString& label, const QString& value, StockOtherTone valueTone = StockOtherTone::muted)
{
    return new StockOtherPairText({.text = label + value,
                                   .highlight = label.isEmpty() ? std::nullopt : std::optional<QString>(label),
                                   .fontSize = 14,
                                   .tone = valueTone,
                                   .highlightTone = StockOtherTone::strong});
}

} // namespace

// An explicit null in the record reads as "None" too. With the label "Phone:", null gives
// "Phone:None" and an empty string gives "Phone:".
QString StockOtherSupplierCard::contactText(const QString& label, const JsonMap& supplier, const QString& key)
{
    const Json v = supplier.value(key);
    return label + (v.isNull() ? L10n::text(u"无"_s, u"無"_s, u"None"_s) : J::str(v));
}

// Composes the texts first and uses them both for the widgets and for lines_, which also feeds the
// accessible name. A line added to the card has to be added to lines_ as well.
StockOtherSupplierCard::StockOtherSupplierCard(SupplierModel supplier, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), supplier_(std::move(supplier))
{
    setObjectName(u"stockOtherSupplierCard"_s);
    const JsonMap map = supplier_.values();
    const QString rowLabel = L10n::text(u"行号 "_s, u"行號 "_s, u"Row "_s);
    const QString row = rowLabel + Fmt::zi(supplier_.raw(u"RN"_s));
    const QString state = supplier_.ISSTOP() ? L10n::text(u"停用"_s, u"停用"_s, u"Disabled"_s)
                                             : L10n::text(u"启用"_s, u"啟用"_s, u"Enabled"_s);
    const QString linkerLabel = L10n::text(u"联系人:"_s, u"聯絡人:"_s, u"Contact:"_s);
    const QString phoneLabel = L10n::text(u"联系电话:"_s, u"聯絡電話:"_s, u"Phone:"_s);
    const QString linker = contactText(linkerLabel, map, u"LINKER"_s);
    const QString phone = contactText(phoneLabel, map, u"LINKERPHONENO"_s);

    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(PageLayout::marginsOf(Inset::card, body));
    column->setSpacing(PageLayout::spacingOf(Gap::snug, body));
    // For a disabled supplier the highlight covers the whole state text; an enabled one stays
    // muted.
    auto* stateText =
        new StockOtherPairText({.text = state,
                                .highlight = supplier_.ISSTOP() ? std::optional<QString>(state) : std::nullopt,
                                .fontSize = 14,
                                .tone = StockOtherTone::muted,
                                .highlightTone = StockOtherTone::money});
    stateText->setObjectName(u"supplierCardState"_s);
    // pairLine() puts the label in front again, so it is cut off here: "Row 7" less the four
    // characters of "Row " leaves "7".
    column->addWidget(new CardLine({.start = pairLine(rowLabel, row.mid(rowLabel.size())), .end = stateText}));
    column->addWidget(
        new CardLine({.start = new ReportsAText(supplier_.NAME(), ReportToneStyle::of(16, ReportTone::dark, 600)),
                      .end = new ReportsAText(supplier_.CODE(), ReportToneStyle::of(14, ReportTone::light))}));
    column->addWidget(new CardLine({.start = pairLine(linkerLabel, linker.mid(linkerLabel.size())),
                                    .end = pairLine(phoneLabel, phone.mid(phoneLabel.size()))}));
    lines_ = {row + u" "_s + state, supplier_.NAME() + u" "_s + supplier_.CODE(), linker + u" "_s + phone};
    // The test is for the key, not its content: a record with an empty remark still gets the line,
    // and one without the key does not.
    if (map.contains(u"REMARK"_s)) {
        column->addWidget(new ReportsAText(supplier_.REMARK(), ReportToneStyle::of(14, ReportTone::light)));
        lines_.append(supplier_.REMARK());
    }
    auto* shell = new ReportRowShell({.child = body, .onTap = std::move(onTap), .card = true});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(shell);
    setAccessibleName(lines_.join(u", "_s));
}

QStringList StockOtherSupplierCard::lineTexts() const
{
    return lines_;
}
