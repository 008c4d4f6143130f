// The salesperson split: the company's employees with a tick each; the chosen share the pool evenly
// after every tick, and a typed amount or rate changes that one person's share when its field is left.

#include "features/commission/saler_commission_page.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/model/j.h"
#include "core/net/api_exception.h"
#include "core/ui/adaptive/adaptive_actions.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/adaptive/section_card.h"
#include "core/ui/adaptive/window_class.h"
#include "core/ui/controls/bin_button.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/form/form_controls.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/color_ops.h"
#include "core/ui/theme/theme_manager.h"
#include "core/utils/detached_task.h"
#include "core/utils/fmt.h"
#include "features/commission/commission_requests.h"
#include "shared/sale/pos_retail_calc.h"

#include <QAccessible>
#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QToolButton>

using namespace Qt::StringLiterals;
using PageLayout::Gap;
using PageLayout::Inset;

namespace {

// Widths that Row::modeAt tests. From 560 a row in a wide window goes on one line; from 360,
// measured after 32 is taken off the row, the two stacked fields stand beside each other.
constexpr int kOneLineFrom = 560;
constexpr int kFieldsSideBySideFrom = 360;
constexpr int kBinWidth = 40; // the least width of a row's delete button

// One wording for the column title, the caption above the field and the field's semantic label, so
// that they agree in each language.
QString rateLabel()
{
    return L10n::text(u"提成率%"_s, u"抽成率%"_s, u"Commission rate %"_s);
}

QString moneyLabel()
{
    return L10n::text(u"提成金额"_s, u"抽成金額"_s, u"Commission amount"_s);
}

// A theme without semantic colours falls back to a fixed red.
QColor summaryRed(const QWidget* w)
{
    const AppTheme& t = AppTheme::of(w);
    return t.semanticColors ? t.semanticColors->money : QColor::fromRgba(0xFFC62828);
}

// A hairline in the theme's outline colour, read at paint time.
class ThinDivider : public QWidget
{
public:
    ThinDivider() { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppTheme& t = AppTheme::of(this);
        QPainter(this).fillRect(rect(), ColorOps::orElse(t.scheme.outlineVariant, t.scheme.outline));
    }
};

// Calls back when the watched editor loses the focus; gaining it does nothing.
class FocusOutWatch : public QObject
{
public:
    // The editor is the parent, so the watch ends with it and needs no other owner.
    FocusOutWatch(QWidget* editor, std::function<void()> onLeave) : QObject(editor), onLeave_(std::move(onLeave))
    {
        editor->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The callback runs before the editor handles the event itself, while its text is still
        // there to read. The event is then passed on, not swallowed.
        if (event->type() == QEvent::FocusOut && onLeave_)
            onLeave_();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> onLeave_;
};

} // namespace

// One employee: tick and name; a chosen one adds its rate and money fields and the delete button.
// Wide windows put a chosen row on one line (4 : 3 : 3), else the fields stand below the name.
class SalerCommissionPage::Row : public QWidget
{
public:
    // The arrangement for a row of this width; the page builds its rows again when it changes.
    struct Mode
    {
        // When this is true sideBySide has no effect, as there is no second line to arrange.
        bool oneLine = false;
        bool sideBySide = false;
        bool operator==(const Mode&) const = default;
    };
    // A row of 392 leaves 360 and gets its fields side by side; one of 391 leaves 359 and gets
    // them one below the other. A row of 560 goes on one line if the window is wide, and otherwise
    // keeps the fields below the name.
    static Mode modeAt(const QWidget* context, int width)
    {
        return {WindowClass::of(context).isWide() && width >= kOneLineFrom, width - 32 >= kFieldsSideBySideFrom};
    }

    // An employee who is not chosen comes with null for the delete button, both fields and both
    // captions; arrange decides by the rate field alone, so these must be given together or not at
    // all.
    Row(Mode mode, QCheckBox* tick, QLabel* name, QWidget* del, QWidget* rate, QWidget* money, QLabel* rateCaption,
        QLabel* moneyCaption)
        : tick_(tick), name_(name), del_(del), rate_(rate), money_(money), rateCaption_(rateCaption),
          moneyCaption_(moneyCaption), oneLine_(mode.oneLine), sideBySide_(mode.sideBySide)
    {
        arrange();
    }

private:
    void arrange()
    {
        const bool chosen = rate_ != nullptr;
        for (QLabel* caption : {rateCaption_, moneyCaption_}) {
            if (caption) {
                // On one line the captions are put into no layout, so nothing else would give them
                // a parent. It must happen before setVisible, since a widget shown without a
                // parent opens as a window of its own.
                caption->setParent(this);
                caption->setVisible(!oneLine_); // the column titles say it on one line
            }
        }
        using PageLayout::part;
        QBoxLayout* lead = PageLayout::rowLayout({part(tick_, 0, Qt::AlignVCenter), part(name_, 1)}, Gap::item);
        // Three forms of the first line: the name alone, name with both fields and the delete
        // button, or name with the delete button. The 4 : 3 : 3 shares must stay equal to those in
        // buildHeader, or the titles no longer stand over their columns.
        QBoxLayout* line = !chosen ? PageLayout::rowLayout({part(lead, 1)}, Gap::card)
            : oneLine_ ? PageLayout::rowLayout({part(lead, 4), part(rate_, 3), part(money_, 3), del_}, Gap::card)
                       : PageLayout::rowLayout({part(lead, 1), del_}, Gap::card);
        // Stays null for an employee who is not chosen and for the one-line form, which then have
        // just the first line.
        QBoxLayout* fields = nullptr;
        if (chosen && !oneLine_) {
            fields = PageLayout::rowLayout({part(PageLayout::columnLayout({rateCaption_, rate_}, Gap::tight), 1),
                                            part(PageLayout::columnLayout({moneyCaption_, money_}, Gap::tight), 1)},
                                           Gap::card);
            fields->setContentsMargins(PageLayout::inset(Gap::section, Gap::none));
            if (!sideBySide_)
                fields->setDirection(QBoxLayout::TopToBottom);
        }
        PageLayout::column({line, fields}, Gap::item, PageLayout::Inset::none, this);
        layout()->setContentsMargins(PageLayout::inset(Gap::none, Gap::item));
    }

    QCheckBox* tick_;
    QLabel* name_;
    QWidget* del_;
    QWidget* rate_;
    QWidget* money_;
    QLabel* rateCaption_;
    QLabel* moneyCaption_;
    bool oneLine_ = false;
    bool sideBySide_ = false;
};

// Builds the rows again when their width calls for another arrangement.
class SalerCommissionPage::WidthWatch : public QObject
{
public:
    // Reports every resize, also one that changes just the height; the callback in setupContent
    // sorts out those that matter.
    WidthWatch(QWidget* rows, std::function<void(int)> onWidth) : QObject(rows), onWidth_(std::move(onWidth))
    {
        rows->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize)
            onWidth_(static_cast<QWidget*>(watched)->width());
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void(int)> onWidth_;
};

// Takes over the given shares without splitting them anew, so amounts edited earlier survive. The
// page is first built with no employees and shows just the header; the rows follow when
// loadEmployees has its answer.
SalerCommissionPage::SalerCommissionPage(double amount, double rate, const QList<SalerShare>& current, QWidget* parent)
    : AppPage(parent), amount_(amount), rate_(rate)
{
    // Opening again shows the split as it was left; the opener keeps the money in step with its amount.
    for (const SalerShare& s : current) {
        // A repeated id keeps its first share. The rest of the page counts on one entry per id:
        // chosen() stops at the first match, and a second entry would still take part in the
        // split.
        if (chosenIds_.contains(s.id))
            continue;
        chosenIds_.insert(s.id);
        salers_.append(Saler{.id = s.id,
                             .name = s.name,
                             .rate = s.rate,
                             .money = s.money,
                             .rateText = J::str(Json(s.rate)),
                             .moneyText = J::str(Json(s.money))});
    }
    setObjectName(u"SalerCommissionPage"_s);
    setupContent();
    launchDetached([this] { return loadEmployees(); });
}

SalerCommissionPage::~SalerCommissionPage() = default;

QSize SalerCommissionPage::sizeHint() const
{
    return QSize(720, 720);
}

QCoro::Task<std::optional<QList<SalerShare>>> SalerCommissionPage::choose(double amount, double rate, QWidget* origin,
                                                                          QList<SalerShare> current)
{
    // Named before the await: g++ 12 destroys temporaries of a co_await expression twice.
    auto* page = new SalerCommissionPage(amount, rate, current);
    QCoro::Task<PageResultValue> shown = AppNavigator::pushAdaptive(page, PresentKind::largeDialog, true, origin);
    const PageResultValue result = co_await std::move(shown);
    // Cancel pops without a value and gives nullopt, which tells the caller to leave its split
    // alone. An empty list is a different answer: it was confirmed with nobody chosen.
    if (!result.canConvert<QList<SalerShare>>())
        co_return std::nullopt;
    co_return result.value<QList<SalerShare>>();
}

// Builds everything from the page's fields, so it serves the first display and rebuild() alike.
void SalerCommissionPage::setupContent()
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(PageLayout::marginsOf(Inset::page));
    column->setSpacing(PageLayout::spacingOf(Gap::card));
    column->addWidget(buildSummary());

    auto* card = new SectionCard({});
    card->setObjectName(u"salerCommission.list"_s);
    auto* rows = new QWidget;
    rowsHost_ = new QVBoxLayout(rows);
    rowsHost_->setContentsMargins(PageLayout::inset(Gap::section, Gap::none, Gap::section, Gap::item));
    rowsHost_->setSpacing(0);
    card->addChild(rows);
    new WidthWatch(rows, [this](int width) {
        // modeAt wants the width of a row, so 32 is taken off that of the host. In a wide window a
        // host of 592 gives 560 and one line, while 591 does not.
        const Row::Mode mode = Row::modeAt(this, width - 32);
        // Rows are rebuilt just when the arrangement changes. Without this test each resize would
        // replace the field somebody is typing in, and a resize caused by the new rows could start
        // the next rebuild.
        if (mode.oneLine != oneLine_ || mode.sideBySide != sideBySide_) {
            oneLine_ = mode.oneLine;
            sideBySide_ = mode.sideBySide;
            // Not inside the resize that told it.
            QMetaObject::invokeMethod(
                this, [this] { rebuildRows(); }, Qt::QueuedConnection);
        }
    });
    column->addWidget(card);
    column->addStretch(1);
    rebuildRows();

    // The call needs this-> because the local variable of the same name hides the method; the same
    // goes for cancel below.
    ActionSpec save{.label = L10n::text(u"确定"_s, u"確定"_s, u"Confirm"_s), .action = [this] { return this->save(); }};
    ActionSpec cancel{.label = L10n::text(u"取消"_s, u"取消"_s, u"Cancel"_s),
                      .action = [this] { return this->cancel(); }};
    auto* actions = new AdaptiveActions(save, {cancel});
    actions->primaryButton()->setObjectName(u"salerCommission.save"_s);
    actions->secondaryButtons().first()->setObjectName(u"salerCommission.cancel"_s);
    for (QPushButton* b : QList<QPushButton*>{actions->primaryButton()} + actions->secondaryButtons())
        b->setMinimumSize(120, 48);

    NavScaffoldOptions o;
    o.title = L10n::text(u"销售人员选择"_s, u"選擇銷售人員"_s, u"Select salespeople"_s);
    o.body = PageBody::scrolling(content, 960, false);
    o.bottomBar = actions;
    // The first run creates the page's layout; later runs find it and put the new scaffold into
    // it, as a widget can have just one layout.
    auto* layout = qobject_cast<QVBoxLayout*>(this->layout());
    if (!layout) {
        layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    auto* scaffold = new NavScaffold(o);
    scaffold_ = scaffold;
    layout->addWidget(scaffold);
}

// Nothing entered is lost: the employees, the choice and the typed texts are fields of the page,
// and setupContent reads them again. The old scaffold is deleted at once, so none of its widgets
// is left under a name that findChild looks for.
void SalerCommissionPage::rebuild()
{
    delete scaffold_;
    setupContent();
}

QWidget* SalerCommissionPage::buildSummary()
{
    const AppTheme& t = AppTheme::of(this);
    const QColor red = summaryRed(this);
    auto* card = new SectionCard({});
    card->setObjectName(u"salerCommission.summary"_s);
    auto* box = new QWidget;
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(PageLayout::marginsOf(Inset::card));
    col->setSpacing(PageLayout::spacingOf(Gap::snug));
    // The figures go through posF32 as they do in pool() and in the edit methods, so the summary
    // states the same amount and rate that the shares are worked out from.
    const QString amount = Fmt::fixed(Json(posF32(amount_)));
    const QString rate = Fmt::fixed(Json(posF32(rate_)));
    const QString pool = Fmt::fixed(Json(this->pool()));
    auto* pay = new QLabel(L10n::text(u"支付金额："_s + amount + u"元"_s, u"支付金額："_s + amount + u"元"_s,
                                      u"Payment amount: "_s + amount + u" yuan"_s));
    pay->setObjectName(u"salerCommission.amount"_s);
    pay->setWordWrap(true);
    UiText::apply(pay, t, UiText::withWeight(t.textTheme.titleMedium, 600), red);
    auto* poolLine = new QLabel(
        L10n::text(u"按金额的："_s + rate + u"%提成，员工可获得"_s + pool + u"元提成"_s,
                   u"按金額的："_s + rate + u"%抽成，員工可獲得"_s + pool + u"元抽成"_s,
                   u"At "_s + rate + u"% of the payment amount, employees earn "_s + pool + u" yuan commission"_s));
    poolLine->setObjectName(u"salerCommission.pool"_s);
    poolLine->setWordWrap(true);
    UiText::apply(poolLine, t, t.textTheme.bodyMedium, red);
    col->addWidget(pay);
    col->addWidget(poolLine);
    card->addChild(box);
    return card;
}

QWidget* SalerCommissionPage::buildHeader()
{
    const AppTheme& t = AppTheme::of(this);
    const QString texts[] = {L10n::text(u"员工"_s, u"員工"_s, u"Employee"_s), rateLabel(), moneyLabel()};
    auto* header = new QWidget;
    header->setObjectName(u"salerCommission.header"_s);
    header->setAccessibleName(texts[0] + u", "_s + texts[1] + u", "_s + texts[2]);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(PageLayout::inset(Gap::none, Gap::item, Gap::none, Gap::snug));
    row->setSpacing(PageLayout::spacingOf(Gap::card));
    if (oneLine_) {
        // The same shares and the same spacing as the one-line row. The rows end in a delete
        // button that has no title, hence the empty space added after the loop.
        const int stretch[] = {4, 3, 3};
        for (int i = 0; i < 3; ++i) {
            auto* l = new QLabel(texts[i]);
            UiText::apply(l, t, t.textTheme.titleSmall, t.scheme.onSurfaceVariant);
            row->addWidget(l, stretch[i]);
        }
        row->addSpacing(kBinWidth); // over the delete buttons
    } else {
        // With the fields below the names there are no columns to stand over, so the three titles
        // become one wrapping line.
        auto* l = new QLabel(texts[0] + u"  "_s + texts[1] + u"  "_s + texts[2]);
        l->setWordWrap(true);
        UiText::apply(l, t, t.textTheme.titleSmall, t.scheme.onSurfaceVariant);
        row->addWidget(l, 1);
    }
    return header;
}

// Replaces the header and all rows from employees_, with the ticks taken from chosenIds_ and the
// field texts from salers_. Callers must bring these up to date first.
void SalerCommissionPage::rebuildRows()
{
    if (!rowsHost_)
        return;
    // Fields of the rows that go say nothing more when they lose the focus: the split has just
    // replaced what they hold.
    ++rowsGeneration_;
    // A row may be the one whose tick got here: it goes once its handler has returned.
    while (QLayoutItem* item = rowsHost_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // The old widgets live on until the event loop deletes them. Without their names,
            // findChild in moneyChanged and rateChanged cannot pick an old field in place of the
            // new one.
            w->setObjectName(QString());
            for (QWidget* child : w->findChildren<QWidget*>())
                child->setObjectName(QString());
            // Taking an item out of the layout leaves its widget on screen, so it is hidden at
            // once. Hiding a field that has the focus makes it lose it, which is why the
            // generation was raised beforehand.
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    const AppTheme& t = AppTheme::of(this);
    rowsHost_->addWidget(buildHeader());
    bool first = true;
    for (const EmployeeModel& emp : std::as_const(employees_)) {
        const QString id = emp.ID();
        if (!first) {
            rowsHost_->addWidget(new ThinDivider);
        }
        first = false;
        auto* tick = new QCheckBox;
        tick->setObjectName(u"salerCommission.tick."_s + id);
        tick->setChecked(chosenIds_.contains(id));
        tick->setAccessibleName(emp.NAME());
        // The signal clicked comes from the user and not from setChecked. The call is queued
        // because empTap rebuilds the rows, this checkbox included; an edit that was queued
        // earlier by a field losing the focus also runs first.
        connect(tick, &QCheckBox::clicked, this, [this, id] {
            QMetaObject::invokeMethod(
                this, [this, id] { empTap(id); }, Qt::QueuedConnection);
        });
        auto* name = new QLabel(emp.NAME());
        name->setWordWrap(true);
        UiText::apply(name, t, t.textTheme.bodyLarge, t.scheme.onSurface);
        QWidget* rate = nullptr;
        QWidget* money = nullptr;
        QWidget* del = nullptr;
        QLabel* rateCaption = nullptr;
        QLabel* moneyCaption = nullptr;
        if (Saler* s = chosen(id)) {
            const auto field = [&](const QString& key, const QString& label, const QString& text, bool isMoney) {
                AppTextFieldOptions o{.keyboardType = KeyboardType::decimal,
                                      .inputFormat = InputFormat::decimal,
                                      .textAlign = Qt::AlignRight,
                                      .clearButton = true,
                                      .semanticLabel = label};
                if (isMoney)
                    o.style = FormTextStyles::amount();
                // Each keystroke stores the text alone; money and rate are worked out when the
                // field is left. A rebuild in the middle of typing thus keeps what was typed. The
                // entry is looked up again each time because a pointer into salers_ does not
                // outlast a change of the list.
                o.onChanged = [this, id, isMoney](const QString& typed) {
                    if (Saler* s = chosen(id))
                        (isMoney ? s->moneyText : s->rateText) = typed;
                };
                auto* f = new AppTextField(o);
                // Never squeezed below its own height by the wrapping name beside it.
                f->setMinimumHeight(f->sizeHint().height());
                f->setObjectName(key + id);
                f->setText(text);
                new FocusOutWatch(f->editor(), [this, id, f, isMoney, generation = rowsGeneration_] {
                    // A field made in generation 4 stays silent once a rebuild has raised the
                    // count to 5, so its old text cannot overwrite the new split.
                    if (generation != rowsGeneration_)
                        return;
                    // The text is read now and passed by value, because the field may be deleted
                    // before the queued call runs.
                    const QString typed = f->text();
                    QMetaObject::invokeMethod(
                        this,
                        [this, id, typed, isMoney] { isMoney ? moneyChanged(id, typed) : rateChanged(id, typed); },
                        Qt::QueuedConnection);
                });
                return f;
            };
            rate = field(u"salerCommission.rate."_s, rateLabel(), s->rateText, false);
            money = field(u"salerCommission.money."_s, moneyLabel(), s->moneyText, true);
            rateCaption = new QLabel(rateLabel());
            moneyCaption = new QLabel(moneyLabel());
            for (QLabel* c : {rateCaption, moneyCaption})
                UiText::apply(c, t, t.textTheme.bodySmall, t.scheme.onSurfaceVariant);
            auto* bin = new PosBinButton(L10n::text(u"删除"_s, u"刪除"_s, u"Delete"_s));
            bin->setObjectName(u"salerCommission.del."_s + id);
            // Goes through the same toggle as the tick. The button exists just for somebody
            // chosen, so here it takes that person out.
            connect(bin, &QToolButton::clicked, this, [this, id] {
                QMetaObject::invokeMethod(
                    this, [this, id] { empTap(id); }, Qt::QueuedConnection);
            });
            del = bin;
        }
        auto* row = new Row({oneLine_, sideBySide_}, tick, name, del, rate, money, rateCaption, moneyCaption);
        row->setObjectName(u"salerCommission.emp."_s + id);
        rowsHost_->addWidget(row);
    }
}

// Runs detached from the constructor, so the page may close during the request; self is tested
// before any field is touched again.
QCoro::Task<void> SalerCommissionPage::loadEmployees()
{
    QPointer<SalerCommissionPage> self = this;
    QList<EmployeeModel> list;
    try {
        QCoro::Task<QList<EmployeeModel>> call = CommissionRequests::salerEmployees();
        list = co_await std::move(call);
    } catch (const ApiException& e) {
        Hud::message(e.message());
        co_return;
    }
    if (!self)
        co_return;
    employees_ = list;
    // Somebody chosen before who is no longer an employee would have no row to untick.
    QSet<QString> known;
    for (const EmployeeModel& emp : std::as_const(employees_))
        known.insert(emp.ID());
    // The list and the id set are narrowed together. The remaining shares are not split again: if
    // one of two people with 5 each is gone, the other keeps 5 until the next tick.
    salers_.removeIf([&known](const Saler& s) { return !known.contains(s.id); });
    chosenIds_.intersect(known);
    rebuildRows();
}

// The pointer leads into salers_ and holds until an entry is added or removed, so it must not be
// kept across such a change or an await. Null means that the person is not chosen.
SalerCommissionPage::Saler* SalerCommissionPage::chosen(const QString& id)
{
    for (Saler& s : salers_)
        if (s.id == id)
            return &s;
    return nullptr;
}

// Toggles by chosenIds_, not by the state of the checkbox, and changes the set and the list
// together. An id with no employee adds nobody.
void SalerCommissionPage::empTap(const QString& id)
{
    if (chosenIds_.contains(id)) {
        chosenIds_.remove(id);
        salers_.removeIf([&id](const Saler& s) { return s.id == id; });
    } else {
        for (const EmployeeModel& emp : std::as_const(employees_)) {
            if (emp.ID() == id) {
                chosenIds_.insert(id);
                // Money, rate and their texts are left unset here; calcValue below fills them for
                // everybody.
                salers_.append(Saler{.id = id, .name = emp.NAME()});
                break;
            }
        }
    }
    calcValue();
    rebuildRows();
}

// The one source of the amount to share: the summary, the even split and the check in save all use
// it, so they cannot drift apart.
double SalerCommissionPage::pool() const
{
    return SalerCommissionCalc::total(posF32(amount_), posF32(rate_));
}

void SalerCommissionPage::calcValue()
{
    // The loop reads one share per chosen person by position, so the split must have as many
    // entries as salers_. With nobody chosen the loop does nothing.
    const QList<SalerCommissionCalc::Share> shares = SalerCommissionCalc::evenSplit(int(salers_.size()), pool());
    // Every earlier edit gives way to the even split.
    for (qsizetype i = 0; i < salers_.size(); ++i) {
        Saler& s = salers_[i];
        s.rate = shares.at(i).rate;
        s.money = shares.at(i).money;
        s.rateText = J::str(Json(s.rate));
        s.moneyText = J::str(Json(s.money));
    }
}

// Changes this one person and leaves the others as they are. With two people at 5 each, a typed 8
// makes 13 together; the sum is compared with the pool in save, not here.
void SalerCommissionPage::moneyChanged(const QString& id, const QString& text)
{
    Saler* s = chosen(id);
    if (!s)
        return;
    const SalerCommissionCalc::Share share = SalerCommissionCalc::fromMoney(text, posF32(amount_), posF32(rate_));
    s->money = share.money;
    s->rate = share.rate;
    s->moneyText = text; // 3.456 stays on screen while 3.46 counts
    s->rateText = J::str(Json(share.rate));
    // Just the other field is rewritten. Rebuilding the rows instead would take the focus from the
    // field the user has just moved to.
    if (auto* f = findChild<AppTextField*>(u"salerCommission.rate."_s + id))
        f->setText(s->rateText);
}

// The counterpart of moneyChanged: the typed rate stays as it is and the money follows, in the
// entry and in its field.
void SalerCommissionPage::rateChanged(const QString& id, const QString& text)
{
    Saler* s = chosen(id);
    if (!s)
        return;
    const SalerCommissionCalc::Share share = SalerCommissionCalc::fromRate(text, posF32(amount_), posF32(rate_));
    s->money = share.money;
    s->rate = share.rate;
    s->rateText = text;
    s->moneyText = J::str(Json(share.money));
    if (auto* f = findChild<AppTextField*>(u"salerCommission.money."_s + id))
        f->setText(s->moneyText);
}

QCoro::Task<void> SalerCommissionPage::save()
{
    // Two lists from the same people: one is the result for the caller, the other holds just the
    // figures for the check. The numbers are taken, not the texts on screen.
    QList<SalerShare> shares;
    QList<SalerCommissionCalc::Share> parts;
    for (const Saler& s : std::as_const(salers_)) {
        shares.append(SalerShare{.id = s.id, .money = s.money, .name = s.name, .rate = s.rate});
        parts.append({s.money, s.rate});
    }
    // Nobody is paid more than the whole between them.
    if (const SalerCommissionCalc::Excess over = SalerCommissionCalc::excess(parts, pool());
        over != SalerCommissionCalc::Excess::none) {
        const QString message = SalerCommissionCalc::excessMessage(over, Fmt::fixed(Json(pool())));
        // The message is launched on its own so that this action can end without waiting for it.
        // The page is not popped, so the split can be corrected.
        launchDetached([message] { return Hud::error(message); });
        co_return;
    }
    // The list is wrapped in a QVariant of exactly the type that choose() tests for; another type
    // would read as a cancel.
    AppNavigator::pop(this, QVariant::fromValue(shares));
    co_return;
}

QCoro::Task<void> SalerCommissionPage::cancel()
{
    AppNavigator::pop(this);
    co_return;
}

bool SalerCommissionPage::event(QEvent* event)
{
    const bool handled = AppPage::event(event);
    // Colours and texts were fixed when the widgets were made, so a new theme or language needs a
    // new build. It happens after the base class has handled the event, and not before there is
    // any content to replace.
    if ((isThemeChange(event) || event->type() == QEvent::LanguageChange) && scaffold_)
        rebuild();
    return handled;
}
