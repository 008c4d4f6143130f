// The process steps of a service's commission, edited row by row.
#include "features/commission/commission_process_table.h"

#include "core/l10n/l10n.h"
#include "core/model/j.h"
#include "core/ui/adaptive/adaptive_actions.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/adaptive/section_card.h"
#include "core/ui/controls/painted_button.h"
#include "core/ui/controls/segmented_control.h"
#include "core/ui/controls/switches.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/form/form_controls.h"
#include "core/ui/nav/navigator.h"
#include "core/ui/nav/route.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/report_image.h"
#include "core/utils/fmt.h"
#include "features/commission/commission_calc.h"
#include "features/commission/commission_dialog_parts.h"
#include "shared/sale/pos_retail_calc.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QToolButton>
#include <algorithm>

using namespace Qt::StringLiterals;
using PageLayout::Gap;
using PageLayout::Inset;

namespace {

// A minus in a circle, in the error colour: the first tap of a delete.
class MinusButton : public QAbstractButton
{
public:
    // The button paints a sign and has no text, so the delete wording is set as tooltip and reused
    // as the accessible name.
    MinusButton()
    {
        setFixedSize(CommissionDialogParts::kTouch, CommissionDialogParts::kTouch);
        setCursor(Qt::PointingHandCursor);
        setToolTip(L10n::text(u"删除"_s, u"刪除"_s, u"Delete"_s));
        setAccessibleName(toolTip());
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor c = AppTheme::of(this).scheme.error;
        p.setPen(QPen(c, 2));
        // The circle is 20 wide around the centre and the bar stops 5 short of each edge, which
        // leaves a bar 10 long.
        const QRectF r(rect().center().x() - 10.0, rect().center().y() - 10.0, 20, 20);
        p.drawEllipse(r);
        p.drawLine(QPointF(r.left() + 5, r.center().y()), QPointF(r.right() - 5, r.center().y()));
    }
};

PaintedButton* textButton(const QString& text, const QString& name)
{
    auto* b = new PaintedButton(
        text, PaintedButton::textLook([](const QWidget* w) { return AppTheme::of(w).scheme.primary; }));
    b->setObjectName(name);
    b->setMinimumSize(CommissionDialogParts::kTouch, CommissionDialogParts::kTouch);
    return b;
}

// The fill is a plain function pointer, so it can carry no captured state: the colour has to be
// worked out from the widget passed in, as primaryFill and errorFill do.
PaintedButton* filledButton(const QString& text, const QString& name, QColor (*fill)(const QWidget*))
{
    auto* b = new PaintedButton(text, PaintedButton::filledLook(fill));
    b->setObjectName(name);
    b->setMinimumSize(CommissionDialogParts::kTouch, CommissionDialogParts::kTouch);
    return b;
}

QColor primaryFill(const QWidget* w)
{
    return AppTheme::of(w).scheme.primary;
}
QColor errorFill(const QWidget* w)
{
    return AppTheme::of(w).scheme.error;
}

// Every kind other than 0 reads as a fixed amount. With a rate text of 5, kind 0 gives "5%" of the
// customer's payment and kind 1 gives "5元".
QString processDescription(const GoodsCommissionModel& row)
{
    const QString v = CommissionRateCalc::rateText(row.CALCVALUE());
    if (row.CALCTYPE() != 0)
        return L10n::text(u"固定支付金额 "_s + v + u"元 给员工提成"_s, u"固定支付金額 "_s + v + u"元 給員工抽成"_s,
                          u"Fixed payment of "_s + v + u" yuan for employee commission"_s);
    return L10n::text(u"客户支付金额 "_s + v + u"% 给员工提成"_s, u"顧客支付金額 "_s + v + u"% 給員工抽成"_s,
                      u"Employee commission: "_s + v + u"% of customer payment"_s);
}

} // namespace

// The rows are built right here, so the session must not be null. The callback must not be empty
// either: later() calls it unchecked, and an empty std::function throws.
ProcessTable::ProcessTable(CommissionSessionPtr session, bool tableEditing, std::function<void(bool)> onEditingChanged)
    : session_(std::move(session)), tableEditing_(tableEditing), onEditingChanged_(std::move(onEditingChanged))
{
    setObjectName(u"process.table"_s);
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(PageLayout::inset(Gap::none, Gap::tight));
    column_->setSpacing(PageLayout::spacingOf(Gap::item));
    rebuild();
}

void ProcessTable::setTableEditing(bool on)
{
    tableEditing_ = on;
    rebuild();
}

// Rebuilding discards every card and creates new ones from the session's rows. Half-typed input
// survives because it lives in edits_, from which openRow fills the new fields.
void ProcessTable::rebuild()
{
    // takeAt() gives up ownership, so the layout item is deleted by hand. The widget goes through
    // deleteLater() and stays alive until the event loop runs; hiding it at once keeps the old
    // card from showing beside the new ones.
    while (QLayoutItem* item = column_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    const QList<GoodsCommissionModel> rows = session_->ruleList();
    QWidget* previous = nullptr;
    for (int i = 0; i < rows.size(); ++i)
        column_->addWidget(rowCard(rows[i], i, previous));
    updateGeometry();
}

// Finds the edit of a row by the identity of its map, not by index or name, so two rows with equal
// contents stay apart and a deletion above does not shift the match. The first call copies the
// stored values. The reference points into edits_ and is good only until that list changes.
ProcessTable::RowEdit& ProcessTable::editFor(const GoodsCommissionModel& row)
{
    const JsonMap map = row.values();
    for (RowEdit& e : edits_)
        if (e.row.isSameObject(map))
            return e;
    edits_.append(RowEdit{map, row.NAME(), CommissionRateCalc::rateText(row.CALCVALUE()), row.CALCTYPE() != 0});
    return edits_.last();
}

void ProcessTable::dropEdit(const GoodsCommissionModel& row)
{
    const JsonMap map = row.values();
    edits_.erase(
        std::remove_if(edits_.begin(), edits_.end(), [&](const RowEdit& e) { return e.row.isSameObject(map); }),
        edits_.end());
}

// The index serves only the object names; the click handlers capture the row itself, so they still
// hit the right step after others are removed. Delete controls appear only in table editing and
// only on closed rows.
QWidget* ProcessTable::rowCard(const GoodsCommissionModel& row, int i, QWidget*& previous)
{
    const QString n = QString::number(i);
    auto* card = new SectionCard({});
    card->setObjectName(u"process.row."_s + n);
    auto* box = new QWidget;
    auto* line = new QHBoxLayout(box);
    line->setContentsMargins(PageLayout::marginsOf(Inset::compact));
    line->setSpacing(PageLayout::spacingOf(Gap::item));
    const bool open = row.isEdit();
    line->addWidget(open ? openRow(row, n, previous) : closedRow(row, n), 1);
    if (tableEditing_ && !open) {
        // There is a single pending map, so at most one row is armed: tapping the minus of another
        // row moves the red button there.
        const bool armed = pendingDelete_ && pendingDelete_->isSameObject(row.values());
        if (armed) {
            auto* del =
                filledButton(L10n::text(u"删除"_s, u"刪除"_s, u"Delete"_s), u"process.delete."_s + n, errorFill);
            del->setLook([](const QWidget* w) {
                const ColorScheme& c = AppTheme::of(w).scheme;
                return ButtonLook{c.error, c.onError, QColor(), AppTheme::of(w).components.buttonRadius};
            });
            connect(del, &QPushButton::clicked, this, [this, row] { deleteRow(row); });
            line->addWidget(del, 0, Qt::AlignVCenter);
        } else {
            auto* minus = new MinusButton;
            minus->setObjectName(u"process.minus."_s + n);
            connect(minus, &QAbstractButton::clicked, this, [this, row] {
                pendingDelete_ = row.values();
                // Arming changes no editing state, so it skips the callback and only queues a
                // rebuild. With the table as context object, Qt drops the call if the table is
                // destroyed first.
                QMetaObject::invokeMethod(
                    this, [this] { rebuild(); }, Qt::QueuedConnection);
            });
            line->addWidget(minus, 0, Qt::AlignVCenter);
        }
    }
    card->addChild(box);
    return card;
}

QWidget* ProcessTable::closedRow(const GoodsCommissionModel& row, const QString& n)
{
    auto* w = new QWidget;
    auto* column = new QVBoxLayout(w);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(PageLayout::spacingOf(Gap::tight));
    auto* head = new QHBoxLayout;
    QLabel* name =
        UiText::label(row.NAME(), UiText::Role{&TextTheme::titleSmall, UiText::Ink::normal}, {}, {.wrap = true}, this);
    name->setObjectName(u"process.title."_s + n);
    head->addWidget(name, 1);
    // While any row of the session is open, no closed row offers its edit button, so this table
    // never opens a second one.
    if (!session_->editing) {
        auto* edit = textButton(L10n::text(u"编辑"_s, u"編輯"_s, u"Edit"_s), u"process.edit."_s + n);
        connect(edit, &QPushButton::clicked, this, [this, row] { openEdit(row); });
        head->addWidget(edit);
    }
    column->addLayout(head);
    QLabel* description = UiText::label(
        processDescription(row), AppTheme::of(this), AppTheme::of(this).textTheme.bodyMedium,
        row.CALCTYPE() == 1 ? CommissionDialogParts::moneyRed(this) : AppTheme::of(this).scheme.onSurfaceVariant, {},
        {.wrap = true});
    description->setObjectName(u"process.desc."_s + n);
    column->addWidget(description);
    return w;
}

// Builds the fields from the row's RowEdit and writes each change back to it, so the widgets can
// be thrown away at any rebuild without losing input.
QWidget* ProcessTable::openRow(const GoodsCommissionModel& row, const QString& n, QWidget*& previous)
{
    RowEdit& e = editFor(row);
    // The handlers below keep this key and look the edit up again on each signal. Capturing the
    // reference e would dangle as soon as edits_ grows or drops an entry.
    const JsonMap key = e.row;
    auto* w = new QWidget;
    auto* column = new QVBoxLayout(w);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(PageLayout::spacingOf(Gap::item));

    auto* first = new QHBoxLayout;
    first->setSpacing(PageLayout::spacingOf(Gap::item));
    const QString nameHint = L10n::text(u"请输入提成名称"_s, u"請輸入抽成名稱"_s, u"Enter a commission name"_s);
    auto* name = new AppTextField({.hint = nameHint, .textAlign = Qt::AlignRight, .semanticLabel = nameHint});
    name->setObjectName(u"process.name."_s + n);
    name->setText(e.name);
    // Connected after setText(), so filling the field does not echo back. A signal that comes
    // after the edit was dropped finds nothing and is ignored.
    connect(name, &AppTextField::textChanged, this, [this, key](const QString& t) {
        if (RowEdit* edit = find(key))
            edit->name = t;
    });
    first->addWidget(name, 1);
    first->addWidget(
        new QLabel(e.fixed ? CommissionDialogParts::fixedPayLabel() : CommissionDialogParts::customerPayLabel()));
    auto* toggle = new SevenSwitch({.value = e.fixed,
                                    .onChanged =
                                        [this, key](bool on) {
                                            if (RowEdit* edit = find(key))
                                                edit->fixed = on;
                                            // Label and unit depend on the switch, hence the
                                            // rebuild; it is queued because the switch itself is
                                            // among the widgets replaced. The typed value is kept
                                            // as it is: 10 with "%" becomes 10 with the yuan unit.
                                            QMetaObject::invokeMethod(
                                                this, [this] { rebuild(); }, Qt::QueuedConnection);
                                        },
                                    .semanticLabel = CommissionDialogParts::fixedPayLabel()});
    toggle->setObjectName(u"process.switch."_s + n);
    first->addWidget(toggle);
    column->addLayout(first);

    auto* second = new QHBoxLayout;
    second->setSpacing(PageLayout::spacingOf(Gap::item));
    const QString valueHint = L10n::text(u"请输入提成"_s, u"請輸入抽成"_s, u"Enter commission"_s);
    AppTextField* value = CommissionDialogParts::valueField(valueHint, valueHint, u"process.value."_s + n);
    value->setText(e.value);
    connect(value, &AppTextField::textChanged, this, [this, key](const QString& t) {
        if (RowEdit* edit = find(key))
            edit->value = t;
    });
    second->addWidget(value, 1);
    second->addWidget(new QLabel(e.fixed ? CommissionDialogParts::yuanUnit() : u"%"_s));
    second->addWidget(new QLabel(CommissionDialogParts::employeeCommissionText()));
    column->addLayout(second);

    auto* save =
        filledButton(u"✓ "_s + L10n::text(u"保存"_s, u"儲存"_s, u"Save"_s), u"process.save."_s + n, primaryFill);
    save->setLook([](const QWidget* b) {
        const ColorScheme& c = AppTheme::of(b).scheme;
        return ButtonLook{c.primary, c.onPrimary, QColor(), AppTheme::of(b).components.buttonRadius};
    });
    connect(save, &QPushButton::clicked, this, [this, row] { saveRow(row); });
    column->addWidget(save, 0, Qt::AlignRight);

    if (previous)
        QWidget::setTabOrder(previous, name->editor());
    // Focus runs from name to switch to value. This has to follow both addLayout() calls, which
    // give the three a common parent: setTabOrder() does not link widgets of different windows.
    QWidget::setTabOrder(name->editor(), toggle);
    QWidget::setTabOrder(toggle, value->editor());
    previous = value->editor();
    return w;
}

// Unlike editFor() this never creates an entry; null means the row is no longer being edited. Use
// the pointer before edits_ changes.
ProcessTable::RowEdit* ProcessTable::find(const JsonMap& key)
{
    for (RowEdit& e : edits_)
        if (e.row.isSameObject(key))
            return &e;
    return nullptr;
}

// Marks both the row and the session as open, and drops any earlier edit so the fields start from
// the stored values. The by-value row has to share its map with the session's row, as nothing is
// written back to the list.
void ProcessTable::openEdit(GoodsCommissionModel row)
{
    row.setIsEdit(true);
    session_->editing = true;
    dropEdit(row);
    later(false);
}

void ProcessTable::saveRow(GoodsCommissionModel row)
{
    // A copy, so it stays valid whatever happens to edits_. If no edit exists yet, editFor() makes
    // one from the stored values, and an untouched row saves what it already held.
    const RowEdit e = editFor(row);
    // Both checks come before the first setter: a refused save leaves the row unchanged and open,
    // with its input still in edits_.
    if (e.name.isEmpty()) {
        Hud::toast(L10n::text(u"提成方式名称不能为空！"_s, u"抽成方式名稱不可空白！"_s,
                              u"Enter a name for the commission method."_s));
        return;
    }
    if (e.value.isEmpty()) {
        Hud::toast(L10n::text(u"提成值不能为空！"_s, u"抽成值不可空白！"_s, u"Enter a commission value."_s));
        return;
    }
    row.setNAME(e.name);
    row.setCALCVALUE(posFloatValue(Json(e.value)));
    // Only 0 or 1 is written: a row that arrived with another non-zero kind is edited as fixed and
    // saved as 1.
    row.setCALCTYPE(qint64(e.fixed ? 1 : 0));
    row.setIsEdit(false);
    // Cleared before the callback is queued, so a rebuild triggered by it shows the edit buttons
    // again.
    session_->editing = false;
    dropEdit(row);
    later(true);
}

void ProcessTable::deleteRow(const GoodsCommissionModel& row)
{
    if (session_->rules) {
        // A reference to the stored list is needed here, since ruleList() returns a copy and a
        // removal from that would be lost.
        QList<GoodsCommissionModel>& rules = *session_->rules;
        for (qsizetype i = 0; i < rules.size(); ++i)
            if (rules[i].values().isSameObject(row.values())) {
                // Removing shifts the later rows down, so the loop ends at the first match.
                rules.removeAt(i);
                break;
            }
    }
    pendingDelete_.reset();
    dropEdit(row);
    // Reports the current mode unchanged, so several steps can be deleted one after another.
    later(tableEditing_);
}

// The flag is captured when the call is queued, so the callback gets the mode decided by the
// action and not one set since. The table does not rebuild itself here; it only informs the
// callback.
void ProcessTable::later(bool tableEditing)
{
    QMetaObject::invokeMethod(
        this,
        [self = QPointer<ProcessTable>(this), tableEditing] {
            if (self)
                self->onEditingChanged_(tableEditing);
        },
        Qt::QueuedConnection);
}
