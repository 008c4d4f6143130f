// The line editor: price, discount and quantity of one cart line and the commission split of its
// rules. The page works on texts and copies of the rules; the line itself changes only on Confirm.

#include "features/pos/goods_modify_page.h"
#include "core/ui/theme/theme_follower.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/l10n/s.h"
#include "core/model/j.h"
#include "core/net/api_exception.h"
#include "core/platform/photo_browser.h"
#include "core/platform/server_image.h"
#include "core/platform/server_image_view.h"
#include "core/session/permission_codes.h"
#include "core/session/purview.h"
#include "core/session/session.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/adaptive/section_card.h"
#include "core/ui/controls/bottom_button_bar.h"
#include "core/ui/controls/step_button.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/form/form_controls.h"
#include "core/ui/form/form_rows.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_images.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/color_ops.h"
#include "core/utils/detached_task.h"
#include "core/utils/fmt.h"
#include "features/commission/commission_calc.h"
#include "features/pos/pos_requests.h"
#include "features/pos/widgets/pos_checkout_widgets.h"
#include "shared/sale/pos_retail_calc.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <algorithm>

using namespace Qt::StringLiterals;
using PageLayout::Gap;
using PageLayout::Inset;

namespace {

// Keeps three texts (sale price, discount, quantity) and a list of rule maps in step, and hands
// back a changed goods record. A Field reports its text when its edit ends; the page then works
// out the dependent text, has GoodsModifyCalc write the rows of the rules and refreshes the rule
// cards. JsonMap and JsonList act as shared handles here, so a write through a copied row reaches
// rules_. Rules come from the goods record or, failing that, from loadRules once the page is
// built. Button taps and confirm flush the Tracker first, so they work on committed texts.
qint64 qtyOf(const QString& text)
{
    return J::integer(Json(text));
}

// CALCVALUE has two meanings, told apart by CALCTYPE: a percentage of the sale price for type 0,
// an amount of money per unit for type 1.
double ruleValue(const JsonMap& rule)
{
    return posF32(J::dbl(rule.value(u"CALCVALUE"_s)));
}

// The rule's list under a key as a plain list of maps, shared with the rule from then on.
JsonList listIn(JsonMap rule, const QString& key)
{
    const Json stored = rule.value(key);
    // A stored list is handed out as it is, so removing or appending through the result edits the
    // rule itself.
    if (stored.isList())
        return stored.listValue();
    // A missing value or another form is turned into a list and put back under the key. Without
    // the insert, rows added by the caller would land in a list the rule does not hold.
    JsonList list;
    for (const JsonMap& m : J::mapList(stored))
        list.append(Json(m));
    rule.insert(key, Json(list));
    return list;
}

// A server picture over its themed placeholder drawing, which a loaded picture covers.
QWidget* serverPicture(const QString& folder, const QString& name, const QString& placeholder, int side, double radius,
                       QWidget* parent)
{
    auto* box = new QWidget(parent);
    box->setFixedSize(side, side);
    // Also covers the child widgets, so a click on the picture reaches the button that carries it.
    box->setAttribute(Qt::WA_TransparentForMouseEvents);
    QWidget* drawing = AppImages::image(placeholder, {.width = double(side), .height = double(side)}, box);
    drawing->setGeometry(0, 0, side, side);
    // Created after the drawing and as its sibling, hence stacked above it.
    auto* picture = new ServerImageView(
        {.folder = folder, .name = name, .width = side, .height = side, .fit = ImageFit::cover, .cornerRadius = radius},
        box);
    picture->setGeometry(0, 0, side, side);
    return box;
}

// Each rule keeps a copy of the server's map, no rows yet and its own copy of the employees.
QList<JsonMap> editableRules(const QList<JsonMap>& server, const QList<EmployeeModel>& employees)
{
    QList<JsonMap> out;
    // The employee maps are built anew for each rule because isSelect is toggled per rule; one
    // shared map would select an employee in all the rules at once.
    for (const JsonMap& rule : server) {
        JsonMap copy = rule.deepCopy();
        JsonList emps;
        for (const EmployeeModel& e : employees) {
            JsonMap emp;
            emp.insert(u"ID"_s, e.raw(u"ID"_s));
            emp.insert(u"NAME"_s, e.raw(u"NAME"_s));
            emp.insert(u"isSelect"_s, e.isSelect());
            emps.append(Json(emp));
        }
        copy.insert(u"empArr"_s, Json(emps));
        copy.insert(u"saleArr"_s, Json(JsonList()));
        out.append(copy);
    }
    return out;
}

} // namespace

// ---- arithmetic ----

std::optional<QString> GoodsModifyCalc::saleForDiscount(const QString& discount, const Json& price)
{
    // A price of 0 gives no usable result, so the caller is told to leave the sale price alone.
    // Otherwise the sale price is discount times price: 0.8 on a price of 50 gives 40.
    const double p = posFloatValue(price);
    if (p == 0)
        return std::nullopt;
    return Fmt::fixed(Json(posF32(posFloatValue(Json(discount)) * p)));
}

// The reverse of saleForDiscount: a sale price of 40 on a price of 50 gives 0.8. A price of 0
// cannot be divided by and counts as undiscounted, "1".
QString GoodsModifyCalc::discountForSale(const QString& sale, const Json& price)
{
    const double p = posFloatValue(price);
    if (p == 0)
        return u"1"_s;
    return Fmt::fixed(Json(posF32(posFloatValue(Json(sale)) / p)));
}

// The whole commission of one rule for the line, the pool that its rows share. Type 0 takes a
// percentage of the unit price, other types a fixed sum per unit: 5 percent of 80 is 4 per unit
// and 12 for a quantity of 3, while a fixed 2 gives 6. A quantity of 0 gives 0.
double GoodsModifyCalc::calcMoney(const JsonMap& rule, const QString& sale, const QString& qty)
{
    const qint64 q = qtyOf(qty);
    if (q == 0)
        return 0;
    const double v = ruleValue(rule);
    if (J::integer(rule.value(u"CALCTYPE"_s)) == 0) {
        // Rounded per unit before the quantity multiplies it, so the total is a multiple of the
        // rounded unit commission.
        const double unit = posF32(Fmt::round(posFloatValue(Json(sale)) * (v / 100)));
        return posF32(unit * double(q));
    }
    return posF32(v * double(q));
}

// Shows the rule's value and its calcMoney total, so the header carries the same pool that
// moneyChanged, rateChanged and splitProblem work with.
QString GoodsModifyCalc::headerText(const JsonMap& rule, const QString& sale, const QString& qty)
{
    const QString v = Fmt::shownG(Json(ruleValue(rule)));
    const QString t = Fmt::shownG(Json(calcMoney(rule, sale, qty)));
    const S& set = L10n::current();
    return J::integer(rule.value(u"CALCTYPE"_s)) == 0 ? set.p5PosServiceCommissionRatioSummary(v, t)
                                                      : set.p5PosServiceCommissionFixedSummary(v, t);
}

// Overwrites RATE and MONEY in all rows of the rule with equal shares, including shares typed by
// hand. The rule is const, yet its rows change, because they are reached through shared handles.
void GoodsModifyCalc::averageSplit(const JsonMap& rule, const QString& sale, const QString& qty)
{
    const qint64 q = qtyOf(qty);
    double pool = 0;
    if (q != 0) {
        const double v = ruleValue(rule);
        // Unlike the header's total, the pool keeps the unit commission unrounded.
        const double base = J::integer(rule.value(u"CALCTYPE"_s)) == 1 ? v : posFloatValue(Json(sale)) * (v / 100);
        pool = posF32(base * double(q));
    }
    const QList<JsonMap> rows = J::mapList(rule.value(u"saleArr"_s));
    if (rows.isEmpty())
        return;
    // Money is worked out from the unrounded share. With three rows and a pool of 300, each row
    // gets a rate of 33.33 and money of 100; taking 33.33 percent instead would give 99.99.
    const double share = 100.0 / double(rows.size());
    const double rate = Fmt::roundDecimal(2, share).toDouble();
    const double money = Fmt::roundDecimal(2, pool * (share / 100)).toDouble();
    for (JsonMap row : rows) {
        row.insert(u"RATE"_s, rate);
        row.insert(u"MONEY"_s, money);
    }
}

// Turns typed money into a rate of the pool: with a pool of 12, a typed 3 gives 25. The result is
// money first, then rate, the same order as rateChanged, because rowCommitted unpacks both the
// same way.
std::pair<double, double> GoodsModifyCalc::moneyChanged(const JsonMap& rule, const QString& sale, const QString& qty,
                                                        const QString& typed)
{
    const double t = calcMoney(rule, sale, qty);
    const double entered = J::dbl(Json(typed));
    const double money = Fmt::round(entered);
    // Divides the number as typed, not the rounded money. A pool of 0, as with a quantity of 0,
    // must give rate 0 here to avoid a division by zero.
    const double rate = posF32(money) != 0 && t != 0 ? Fmt::round(entered / t * 100) : 0;
    return {money, rate};
}

// Turns a typed rate into money from the pool: with a pool of 12, a typed 25 gives 3. The rate is
// rounded first, so the money belongs to the rate that is then shown.
std::pair<double, double> GoodsModifyCalc::rateChanged(const JsonMap& rule, const QString& sale, const QString& qty,
                                                       const QString& typed)
{
    const double t = calcMoney(rule, sale, qty);
    const double rate = Fmt::round(J::dbl(Json(typed)));
    const double money = posF32(rate) != 0 ? Fmt::round(t * (posF32(rate) / 100)) : 0;
    return {money, rate};
}

// Keeps each row's rate and recomputes its money for the given price and quantity, unlike
// averageSplit, which evens the rates out. A row at 25 percent goes from 3 to 5 when the pool
// grows from 12 to 20.
void GoodsModifyCalc::rescale(const JsonMap& rule, const QString& sale, const QString& qty)
{
    for (JsonMap row : J::mapList(rule.value(u"saleArr"_s))) {
        // A row held with its money alone has no share to scale.
        if (const Json* rate = row.find(u"RATE"_s); rate && !rate->isNull())
            row.insert(u"MONEY"_s, rateChanged(rule, sale, qty, J::str(*rate)).first);
    }
}

// Returns the message for the first problem found, or an empty string when there is none. Within a
// rule each rate is checked by itself first; only then are its shares checked together against the
// pool.
QString GoodsModifyCalc::splitProblem(const QList<JsonMap>& rules, const QString& sale, const QString& qty)
{
    for (const JsonMap& rule : rules) {
        QList<SalerCommissionCalc::Share> shares;
        for (const JsonMap& row : J::mapList(rule.value(u"saleArr"_s))) {
            if (const auto message = CommissionRateCalc::validate(J::str(row.value(u"RATE"_s))))
                return CommissionRateCalc::localized(*message);
            // Share takes money first and rate second.
            shares.append({J::dbl(row.value(u"MONEY"_s)), J::dbl(row.value(u"RATE"_s))});
        }
        const double pool = calcMoney(rule, sale, qty);
        if (const auto excess = SalerCommissionCalc::excess(shares, pool); excess != SalerCommissionCalc::Excess::none)
            return SalerCommissionCalc::excessMessage(excess, Fmt::shownG(Json(pool)));
    }
    return QString();
}

// ---- fields that commit when an edit ends ----

// At most one field has an edit in progress: the one that last took the focus.
class GoodsModifyPage::Tracker
{
public:
    // Not owned. A Field clears it when it is destroyed, so it does not point at a deleted widget.
    Field* current = nullptr;
    void flush();
};

// Wraps a text field and calls onEnd once an edit is over rather than on each keystroke. Text set
// by code does not call it, so the page can fill one field from another's commit without a loop.
class GoodsModifyPage::Field : public QWidget
{
public:
    // The caller's options are taken by value; alignment and the input action are set here for all
    // the page's fields.
    Field(std::shared_ptr<Tracker> tracker, AppTextFieldOptions options, std::function<void(const QString&)> onEnd)
        : tracker_(std::move(tracker)), onEnd_(std::move(onEnd))
    {
        options.textAlign = Qt::AlignCenter;
        options.textInputAction = InputAction::done;
        field_ = new AppTextField(options, this);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(field_);
        // Focus events go to the inner editor and not to this wrapper, so they have to be picked
        // up by a filter.
        field_->editor()->installEventFilter(this);
    }
    ~Field() override
    {
        // Leaves without ending an edit.
        field_->editor()->removeEventFilter(this);
        // The tracker is shared and can outlive this field; a pointer left in it would dangle at
        // the next flush.
        if (tracker_->current == this)
            tracker_->current = nullptr;
    }

    QString text() const { return field_->text(); }
    // Text from outside; typing in progress stays until its edit has ended.
    void showText(const QString& text)
    {
        // Equal text is not written again either, since setting text on a line edit moves the
        // cursor and clears its modified mark.
        if (tracker_->current != this && field_->text() != text)
            field_->setText(text);
    }
    // Writes even while the field is being edited, unlike showText. Used for the first text and
    // where the page itself decides the value, as with the quantity steps.
    void setTextNow(const QString& text) { field_->setText(text); }
    AppTextField* field() const { return field_; }

    void endEdit()
    {
        // A number typed beyond the field's rule stays shown and flagged; the line keeps its value
        // and the editor is not confirmed with it.
        if (!field_->numberProblem().isEmpty() && field_->lineEdit()->isModified())
            return;
        // A field on a card that has been taken down is no longer visible, and its text is
        // dropped: the rule and row numbers held by its callback may by then mean another row.
        if (isVisible() && onEnd_)
            onEnd_(text());
    }

protected:
    // Turns focus changes of the editor into the start and end of an edit. Events are passed on in
    // either case, so the editor still handles its own focus.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == field_->editor()) {
            if (event->type() == QEvent::FocusIn) {
                tracker_->current = this;
            } else if (event->type() == QEvent::FocusOut && tracker_->current == this) {
                // Cleared before the edit ends, so that showText may write the resulting value
                // back into this very field.
                tracker_->current = nullptr;
                endEdit();
            }
        }
        return QWidget::eventFilter(watched, event);
    }

private:
    // Shared, not a plain reference to the page's member: child widgets are destroyed after the
    // page's own members, and removed rule cards are deleted later still, yet ~Field reads the
    // tracker.
    std::shared_ptr<Tracker> tracker_;
    std::function<void(const QString&)> onEnd_;
    AppTextField* field_ = nullptr;
};

// Ends the edit in progress without waiting for the focus to move. The pointer is cleared first,
// so a focus-out that follows finds no edit and does not commit the text twice; with no edit in
// progress nothing happens.
void GoodsModifyPage::Tracker::flush()
{
    Field* f = current;
    current = nullptr;
    if (f)
        f->endEdit();
}

namespace {

// One employee of a rule: a round avatar with a ring, the check mark while selected, the name.
class EmpButton : public ThemeFollower<QAbstractButton>
{
    static constexpr int kAvatar = 40;
    static constexpr int kLeastWidth = 48;
    static constexpr int kMostWidth = 120;

public:
    EmpButton(const EmployeeModel& emp, bool selected)
    {
        setCheckable(true);
        setChecked(selected);
        setAccessibleName(emp.NAME());
        setToolTip(emp.NAME());
        setMinimumWidth(kLeastWidth);
        setMaximumWidth(kMostWidth);
        // A radius of half the side makes the 40 px square a circle. It has no parent yet; the
        // layout gives it to the button.
        QWidget* avatar = serverPicture(u"empimage"_s, emp.ID(), u"g头像"_s, kAvatar, kAvatar / 2, nullptr);
        name_ = new QLabel(emp.NAME());
        name_->setObjectName(u"empName"_s);
        name_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        name_->setWordWrap(true);
        name_->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(PageLayout::inset(Gap::tight, Gap::tight));
        column->setSpacing(PageLayout::spacingOf(Gap::tight));
        column->addWidget(avatar, 0, Qt::AlignHCenter);
        column->addWidget(name_);
        avatar_ = avatar;
        if (selected) {
            // Outside the layout, because it overlaps the avatar; resizeEvent places it. It exists
            // only in a button built as selected, which is enough because a changed selection
            // rebuilds the cards.
            QWidget* mark = AppImages::image(u"图标勾选"_s, {.width = 20, .height = 20}, this);
            mark->setObjectName(u"empSelected"_s);
            mark->setAttribute(Qt::WA_TransparentForMouseEvents);
            mark_ = mark;
        }
        applyTheme();
    }
    // The width follows the content within 48 to 120, and a longer name wraps. The height counts
    // two lines of text even for a short name, so the buttons in a strip agree in height.
    QSize sizeHint() const override
    {
        // Room for a name of two lines under the avatar.
        const int width = std::clamp(layout()->sizeHint().width(), kLeastWidth, kMostWidth);
        const QMargins m = layout()->contentsMargins();
        return QSize(width, m.top() + kAvatar + layout()->spacing() + 2 * name_->fontMetrics().height() + m.bottom());
    }

protected:
    void resizeEvent(QResizeEvent* e) override
    {
        QAbstractButton::resizeEvent(e);
        if (mark_) {
            const QRect a = avatar_->geometry();
            // The 20 px mark starts 27 px from the avatar's left edge, so it covers the top right
            // corner and stands out 7 px to the right and 6 px above.
            mark_->move(a.right() - 12, a.top() - 6);
            mark_->raise();
        }
    }
    // Draws only the ring and the focus frame; the avatar, name and mark are child widgets that
    // paint themselves. The ring lies 2 px outside the avatar so that the picture does not cover
    // it.
    void paintEvent(QPaintEvent*) override
    {
        const AppTheme& t = AppTheme::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF ring = QRectF(avatar_->geometry()).adjusted(-2, -2, 2, 2);
        p.setPen(QPen(isChecked() ? t.scheme.primary : ColorOps::orElse(t.scheme.outlineVariant, t.scheme.outline),
                      isChecked() ? 2 : 1));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(ring);
        if (hasFocus()) {
            p.setPen(QPen(t.scheme.primary, 1, Qt::DotLine));
            p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6, 6);
        }
    }
    // The selection belongs to the page; a click only reports the tap.
    void nextCheckState() override {}

private:
    void applyTheme()
    {
        const AppTheme& t = AppTheme::of(this);
        UiText::apply(name_, t, t.textTheme.bodySmall, t.scheme.onSurface);
    }
    QLabel* name_ = nullptr;
    QWidget* avatar_ = nullptr;
    QWidget* mark_ = nullptr;
};

// The name above the two fields when narrow or at large text, else beside them (2 : 3).
class CommissionRow : public QWidget
{
public:
    // Takes both widgets into its layout, which makes this row their parent.
    CommissionRow(QLabel* name, QWidget* fields)
    {
        box_ = new QBoxLayout(QBoxLayout::LeftToRight, this);
        box_->setContentsMargins(PageLayout::inset(Gap::none, Gap::tight));
        box_->addWidget(name, 2);
        box_->addWidget(fields, 3);
    }

protected:
    void resizeEvent(QResizeEvent* e) override
    {
        QWidget::resizeEvent(e);
        // Decided anew on each resize: at normal text size a width of 519 stacks the name above
        // the fields and 520 puts them side by side. From a text scale of 1.5 they are stacked at
        // any width.
        const bool stacked = width() < 520 || UiText::scale() >= 1.5;
        box_->setDirection(stacked ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
        box_->setSpacing(PageLayout::spacingOf(Gap::item));
    }

private:
    QBoxLayout* box_;
};

} // namespace

// ---- the page ----

GoodsModifyPage::GoodsModifyPage(GoodsModel goods, bool countCard, QWidget* parent)
    : AppPage(parent), goods_(std::move(goods)), countCard_(countCard), tracker_(std::make_shared<Tracker>())
{
    setObjectName(u"GoodsModifyPage"_s);
    // A stored list counts as loaded even when it is empty, so the server is asked only when the
    // record holds none at all.
    if (const auto stored = xgxzGoodsDataArr(goods_)) {
        // Copies: leaving without Confirm must leave the line's rules as they were.
        for (const JsonMap& rule : *stored) {
            JsonMap copy = rule.deepCopy();
            // Both lists are brought into list form up front, so the later edits through listIn
            // and the readers of the rule see the same rows.
            listIn(copy, u"empArr"_s);
            listIn(copy, u"saleArr"_s);
            rules_.append(copy);
        }
        rulesReady_ = true;
    }
    // Has to follow the copying of the rules, which it draws, and come before loadRules, which
    // fills the column it creates.
    setupContent();
    if (!rulesReady_)
        launchDetached([this] { return loadRules(); });
}

GoodsModifyPage::~GoodsModifyPage()
{
    // Fields are torn down after this body. With no current edit, a late focus-out cannot call
    // back into a page whose members are already gone.
    tracker_->current = nullptr;
}

QSize GoodsModifyPage::sizeHint() const
{
    return QSize(560, 720);
}

// Asks for the permission once and keeps the answer for the life of the page.
bool GoodsModifyPage::canEditPrice()
{
    if (!canEditPrice_)
        canEditPrice_ = Purview::instance().check(PermissionCodes::kDiscountTypeAndPrice);
    return *canEditPrice_;
}

void GoodsModifyPage::setupContent()
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(PageLayout::inset(Gap::none, Gap::card));
    column->setSpacing(PageLayout::spacingOf(Gap::card));
    column->addWidget(summaryCard());
    column->addWidget(priceCard());
    auto* rules = new QWidget;
    rulesColumn_ = new QVBoxLayout(rules);
    rulesColumn_->setContentsMargins(0, 0, 0, 0);
    rulesColumn_->setSpacing(PageLayout::spacingOf(Gap::card));
    column->addWidget(rules);
    column->addStretch(1);
    // Must come after priceCard: the rule cards read the texts of sale_ and num_ for their
    // headers.
    rebuildRules();

    action_ = BottomButtonBar::single(
        L10n::text(u"确定"_s, u"確定"_s, u"Confirm"_s), [this] { return confirm(); },
        QColor::fromRgba(BottomButtonBar::kLegacyOrange), true);
    action_->button(0)->setObjectName(u"goodsModifyConfirm"_s);
    NavScaffoldOptions o;
    o.title = L10n::text(u"修改销售商品"_s, u"修改銷售商品"_s, u"Edit sale item"_s);
    o.body = PageBody::scrolling(content, AppTheme::of(this).components.bodyWidth);
    o.bottomBar = action_;
    NavScaffold::mount(this, o);
}

QWidget* GoodsModifyPage::summaryCard()
{
    const AppTheme& t = AppTheme::of(this);
    const QColor secondary = ColorOps::orElse(t.scheme.onSurfaceVariant, t.scheme.onSurface);
    auto* card = new SectionCard({});
    card->setObjectName(u"goodsModifySummaryCard"_s);

    auto* images = new QPushButton;
    images->setObjectName(u"goodsModifyImages"_s);
    images->setProperty("tessaroBare", true);
    images->setFlat(true);
    images->setFixedSize(60, 60);
    const QString tip = L10n::text(u"查看商品图片"_s, u"檢視商品圖片"_s, u"View product image"_s);
    images->setToolTip(tip);
    images->setAccessibleName(tip);
    serverPicture(u"goodsimage"_s, goods_.ID(), u"g商品"_s, 60, 8, images);
    connect(images, &QPushButton::clicked, this, [this] {
        // The main picture has the bare goods ID as its name, the further ones add D and a number
        // from 0. An ID of A1 with an IMAGECOUNT of 2 gives A1, A1D0 and A1D1.
        QStringList urls{ServerImage::url(u"goodsimage"_s, goods_.ID())};
        const qint64 extra = J::integer(goods_.raw(u"IMAGECOUNT"_s));
        for (qint64 i = 0; i < extra; ++i)
            urls << ServerImage::url(u"goodsimage"_s, goods_.ID() + u"D"_s + QString::number(i));
        launchDetached([this, urls] { return PhotoBrowser::show(this, urls); });
    });

    auto* name = new QLabel(goods_.NAME() + u"["_s + goods_.CODE() + u"]"_s);
    name->setObjectName(u"goodsModifyName"_s);
    name->setWordWrap(true);
    UiText::apply(name, t, UiText::withWeight(t.textTheme.titleMedium, 600), t.scheme.onSurface);
    auto* specs = new QLabel(L10n::text(u"规格:"_s, u"規格:"_s, u"Specification: "_s) + goods_.SPECS());
    specs->setObjectName(u"goodsModifySpecs"_s);
    specs->setWordWrap(true);
    UiText::apply(specs, t, t.textTheme.bodyMedium, secondary);

    // Changes the label only; the amount beside it is PRICE in both cases.
    const bool countPrice = countCard_ && Session::instance().loginModelOrEmpty().CompanyConfig().ISCALCCOUNTPRICE();
    auto* priceLabel = new QLabel(countPrice ? L10n::text(u"计次价:"_s, u"計次價:"_s, u"Count-based price:"_s)
                                             : L10n::text(u"零售价:"_s, u"零售價:"_s, u"Retail price:"_s));
    priceLabel->setObjectName(u"goodsModifyPriceLabel"_s);
    UiText::apply(priceLabel, t, t.textTheme.bodyMedium, secondary);
    auto* price = new QLabel(u"¥"_s + Fmt::fixed(Json(posFloatValue(goods_.raw(u"PRICE"_s)))));
    price->setObjectName(u"goodsModifyPrice"_s);
    UiText::apply(price, t, t.textTheme.bodyMedium, semanticColorsOf(t).money);
    auto* priceLine = new QHBoxLayout;
    priceLine->setSpacing(0);
    priceLine->addWidget(priceLabel);
    priceLine->addWidget(price);
    priceLine->addStretch(1);

    auto* text = new QVBoxLayout;
    text->setSpacing(PageLayout::spacingOf(Gap::tight));
    text->addWidget(name);
    text->addWidget(specs);
    text->addLayout(priceLine);
    if (goods_.has(u"REMARK"_s)) {
        auto* remark = new QLabel(J::str(goods_.raw(u"REMARK"_s)));
        remark->setObjectName(u"goodsModifyRemark"_s);
        remark->setWordWrap(true);
        UiText::apply(remark, t, t.textTheme.bodySmall, secondary);
        text->addWidget(remark);
    }
    auto* body = new QWidget;
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(PageLayout::marginsOf(Inset::card));
    row->setSpacing(PageLayout::spacingOf(Gap::card));
    row->addWidget(images, 0, Qt::AlignTop);
    row->addLayout(text, 1);
    card->addChild(body);
    return card;
}

// Builds the three fields and fills them from the goods record. Without the price permission the
// price and discount are shown but disabled, while the quantity stays editable.
QWidget* GoodsModifyPage::priceCard()
{
    const bool editable = canEditPrice();
    auto fieldOptions = [](const QString& label, const QString& hint, bool clear, bool enabled, NumberRule rule) {
        AppTextFieldOptions o;
        o.numberRule = rule;
        o.hint = hint;
        o.keyboardType = KeyboardType::decimal;
        o.style = UiText::withSize(FormTextStyles::amount(), 16);
        o.clearButton = clear;
        o.enabled = enabled;
        o.semanticLabel = label;
        o.selectAllOnFocus = true;
        return o;
    };
    const QString saleLabel = L10n::text(u"本次售价"_s, u"本次售價"_s, u"Current sale price"_s);
    const QString discountLabel = L10n::text(u"本次折扣"_s, u"本次折扣"_s, u"Current discount"_s);
    const QString numLabel = L10n::text(u"销售数量"_s, u"銷售數量"_s, u"Quantity sold"_s);

    sale_ = new Field(tracker_, fieldOptions(saleLabel, u"0.00"_s, true, editable, NumberInput::money()),
                      [this](const QString& s) { saleCommitted(s); });
    sale_->setObjectName(u"goodsModifySale"_s);
    // Filling in the texts does not count as a commit, so opening the page neither splits the
    // commission again nor sets pendingRate_.
    sale_->setTextNow(posMoneyText(goods_.raw(u"DISCOUNTPRICE"_s)));
    discount_ = new Field(tracker_, fieldOptions(discountLabel, u"1"_s, true, editable, NumberInput::money()),
                          [this](const QString& s) { discountCommitted(s); });
    discount_->setObjectName(u"goodsModifyDiscount"_s);
    discount_->setTextNow(Fmt::fixed(Json(posFloatValue(goods_.raw(u"DISCOUNTRATE"_s)))));
    num_ = new Field(tracker_, fieldOptions(numLabel, QString(), false, true, NumberInput::integer()),
                     [this](const QString& s) { quantityCommitted(s); });
    num_->setObjectName(u"goodsModifyNum"_s);
    num_->setTextNow(Fmt::zi(goods_.raw(u"SALEQTY"_s)));

    const StepButtonOptions large{.side = 48, .imageSide = 24};
    auto* less = stepButton(u"goodsModifyLess"_s, u"g减"_s,
                            L10n::text(u"减少数量"_s, u"減少數量"_s, u"Decrease quantity"_s), large);
    auto* plus = stepButton(u"goodsModifyPlus"_s, u"g加"_s,
                            L10n::text(u"增加数量"_s, u"增加數量"_s, u"Increase quantity"_s), large);
    // The quantity can change in two ways, by typing and by these buttons; both end in splitAll.
    connect(less, &QPushButton::clicked, this, [this] { step(-1); });
    connect(plus, &QPushButton::clicked, this, [this] { step(+1); });
    auto* stepper = new QWidget;
    auto* s = new QHBoxLayout(stepper);
    s->setContentsMargins(0, 0, 0, 0);
    s->setSpacing(PageLayout::spacingOf(Gap::tight));
    s->addWidget(less);
    s->addWidget(num_, 1);
    s->addWidget(plus);

    return new FormSection({new FormLabelRow(saleLabel, sale_), new FormLabelRow(discountLabel, discount_),
                            new FormLabelRow(numLabel, stepper)});
}

// Builds the card of one rule: header, employee strip, then one row of fields per share. The
// callbacks hold the rule and row by position, so cards must be rebuilt whenever rows are added or
// removed; new values alone need only refreshRules.
QWidget* GoodsModifyPage::ruleCard(int index)
{
    const JsonMap rule = rules_.at(index);
    const AppTheme& t = AppTheme::of(this);
    auto* card = new SectionCard({.title = J::str(rule.value(u"NAME"_s))});
    card->setObjectName(u"goodsModifyCommission_"_s + QString::number(index));

    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(PageLayout::inset(Gap::section, Gap::item, Gap::section, Gap::card));
    column->setSpacing(PageLayout::spacingOf(Gap::item));
    auto* header = new QLabel(GoodsModifyCalc::headerText(rule, sale_->text(), num_->text()));
    header->setObjectName(u"goodsModifyHeader_"_s + QString::number(index));
    header->setWordWrap(true);
    UiText::apply(header, t, t.textTheme.bodyMedium, t.scheme.onSurface);
    column->addWidget(header);

    const QList<EmployeeModel> emps = J::list<EmployeeModel>(rule.value(u"empArr"_s));
    if (!emps.isEmpty()) {
        auto* strip = new QWidget;
        auto* line = new QHBoxLayout(strip);
        line->setContentsMargins(PageLayout::inset(Gap::none, Gap::tight));
        line->setSpacing(PageLayout::spacingOf(Gap::item));
        const QString ruleName = J::str(rule.value(u"NAME"_s));
        for (int e = 0; e < emps.size(); ++e) {
            auto* b = new EmpButton(emps.at(e), emps.at(e).isSelect());
            b->setObjectName(u"emp_"_s + ruleName + u"_"_s + QString::number(e));
            // Holds positions instead of the employee itself; employeeTapped looks the map up
            // again when the tap comes.
            connect(b, &QAbstractButton::clicked, this, [this, index, e] { employeeTapped(index, e); });
            line->addWidget(b);
        }
        line->addStretch(1);
        auto* scroll = new QScrollArea;
        scroll->setObjectName(u"goodsModifyEmployees_"_s + QString::number(index));
        scroll->setWidget(strip);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        // The height of a horizontal scroll bar is added, so that the names are not cut off when
        // the bar appears.
        scroll->setFixedHeight(strip->sizeHint().height() + scroll->horizontalScrollBar()->sizeHint().height());
        scroll->viewport()->setAutoFillBackground(false);
        strip->setAutoFillBackground(false);
        column->addWidget(scroll);
    }

    const QList<JsonMap> rows = J::mapList(rule.value(u"saleArr"_s));
    for (int r = 0; r < rows.size(); ++r) {
        const JsonMap row = rows.at(r);
        const QString id = J::str(row.value(u"ID"_s));
        const QString name = J::str(row.value(u"NAME"_s));
        // Rule number and employee ID together, as the same employee can have a row in several
        // rules.
        const QString suffix = QString::number(index) + u"_"_s + id;

        AppTextFieldOptions rateOptions;
        rateOptions.numberRule = NumberInput::money();
        rateOptions.style = UiText::withSize(FormTextStyles::grey(), 16);
        rateOptions.semanticLabel = name + L10n::text(u" 提成比例"_s, u" 提成比例"_s, u" commission rate"_s);
        rateOptions.selectAllOnFocus = false;
        // Rate and money share rowCommitted and differ only in the function that derives the other
        // value from the typed one.
        auto* rate = new Field(tracker_, rateOptions, [this, index, r](const QString& s) {
            rowCommitted(index, r, s, &GoodsModifyCalc::rateChanged);
        });
        // refreshRules finds the field by this name and casts it to Field, so the name must stay
        // in step with that lookup and belong to no other kind of widget.
        rate->setObjectName(u"rate_"_s + suffix);
        rate->setTextNow(J::str(row.value(u"RATE"_s)));

        // Starts from the rate's options, so number rule and style stay the same for both fields.
        AppTextFieldOptions moneyOptions = rateOptions;
        moneyOptions.semanticLabel = name + L10n::text(u" 提成金额"_s, u" 提成金額"_s, u" commission amount"_s);
        moneyOptions.selectAllOnFocus = true;
        auto* money = new Field(tracker_, moneyOptions, [this, index, r](const QString& s) {
            rowCommitted(index, r, s, &GoodsModifyCalc::moneyChanged);
        });
        money->setObjectName(u"money_"_s + suffix);
        money->setTextNow(J::str(row.value(u"MONEY"_s)));

        auto* del = new PosBinButton(L10n::text(u"删除"_s + name + u"提成"_s, u"刪除"_s + name + u"提成"_s,
                                                u"Remove "_s + name + u"'s commission"_s));
        del->setObjectName(u"del_"_s + suffix);
        connect(del, &QToolButton::clicked, this, [this, index, r] { rowDeleted(index, r); });

        auto* label = new QLabel(name);
        label->setObjectName(u"rowName"_s);
        UiText::apply(label, t, t.textTheme.titleSmall, t.scheme.onSurface);
        auto* fields = new QWidget;
        auto* f = new QHBoxLayout(fields);
        f->setContentsMargins(0, 0, 0, 0);
        f->setSpacing(PageLayout::spacingOf(Gap::item));
        f->addWidget(rate, 1);
        f->addWidget(money, 1);
        f->addWidget(del);
        column->addWidget(new CommissionRow(label, fields));
    }
    card->addChild(body);
    return card;
}

// Replaces all rule cards with new ones made from rules_. Needed when the rows or the selection
// change.
void GoodsModifyPage::rebuildRules()
{
    // Old cards go later: this may run inside a click on one of their buttons.
    while (QLayoutItem* item = rulesColumn_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            // Detached at once, not just at deletion: the new cards reuse the same object names,
            // and findChild must not come upon an old field still waiting to be deleted.
            w->setParent(nullptr);
            w->deleteLater();
        }
        // takeAt hands over the layout item; deleting it does not delete the widget it held.
        delete item;
    }
    for (int i = 0; i < rules_.size(); ++i)
        rulesColumn_->addWidget(ruleCard(i));
}

// Texts of the rule cards after a new split; the structure is unchanged.
void GoodsModifyPage::refreshRules()
{
    for (int i = 0; i < rules_.size(); ++i) {
        const JsonMap rule = rules_.at(i);
        // Looked up by the names given in ruleCard; a widget that is not found is skipped.
        if (auto* header = findChild<QLabel*>(u"goodsModifyHeader_"_s + QString::number(i)))
            header->setText(GoodsModifyCalc::headerText(rule, sale_->text(), num_->text()));
        for (const JsonMap& row : J::mapList(rule.value(u"saleArr"_s))) {
            const QString suffix = QString::number(i) + u"_"_s + J::str(row.value(u"ID"_s));
            if (auto* rate = static_cast<Field*>(findChild<QWidget*>(u"rate_"_s + suffix)))
                rate->showText(J::str(row.value(u"RATE"_s)));
            if (auto* money = static_cast<Field*>(findChild<QWidget*>(u"money_"_s + suffix)))
                money->showText(J::str(row.value(u"MONEY"_s)));
        }
    }
}

// Fetches the employees, then the rules for these goods, and shows the cards. Results are stored
// only after both requests have succeeded. On an ApiException the message is shown and rulesReady_
// stays false, so confirm neither checks nor writes rules.
QCoro::Task<void> GoodsModifyPage::loadRules()
{
    QPointer<GoodsModifyPage> self = this;
    QList<JsonMap> loaded;
    try {
        const QList<EmployeeModel> employees = co_await PosRequests::shopEmployees();
        // The page may have been closed while the request ran; after each wait no member may be
        // touched before this check.
        if (!self)
            co_return;
        const QList<JsonMap> server = co_await PosRequests::commissionRules(goods_);
        if (!self)
            co_return;
        loaded = editableRules(server, employees);
    } catch (const ApiException& e) {
        Hud::message(e.message());
        co_return;
    }
    rules_ = loaded;
    rulesReady_ = true;
    rebuildRules();
}

// Runs after a change of price, discount or quantity, since each of them can alter the pools. It
// splits each rule evenly again, which replaces rates and money typed by hand.
void GoodsModifyPage::splitAll()
{
    for (const JsonMap& rule : rules_)
        GoodsModifyCalc::averageSplit(rule, sale_->text(), num_->text());
    refreshRules();
}

// With a price of 50, a committed 40 shows a discount of 0.8 and keeps that as the rate to store.
// The rate is read from the formatted text, so the stored rate matches the one on screen.
void GoodsModifyPage::saleCommitted(const QString& text)
{
    const QString discount = GoodsModifyCalc::discountForSale(text, goods_.raw(u"PRICE"_s));
    discount_->showText(discount);
    pendingRate_ = J::dbl(Json(discount));
    splitAll();
}

void GoodsModifyPage::discountCommitted(const QString& text)
{
    const auto sale = GoodsModifyCalc::saleForDiscount(text, goods_.raw(u"PRICE"_s));
    // With a price of 0 the sale price, the pending rate and the split all stay as they were.
    if (!sale)
        return;
    sale_->showText(*sale);
    // The rate is taken as typed here, not worked back from the sale price.
    pendingRate_ = J::dbl(Json(text));
    splitAll();
}

void GoodsModifyPage::quantityCommitted(const QString& text)
{
    // A line is sold at least once.
    if (qtyOf(text) < 1)
        num_->setTextNow(u"1"_s);
    // Reads the field again, so it splits by the corrected quantity.
    splitAll();
}

// Adds delta to the quantity, held between 1 and the largest whole number the field accepts: at 1,
// minus leaves 1.
void GoodsModifyPage::step(int delta)
{
    // Typed text has to be committed first: typing 5 and pressing plus then gives 6.
    tracker_->flush();
    // The buttons stay within what the field itself takes.
    const qint64 q =
        std::clamp<qint64>(qtyOf(num_->text()) + delta, 1, NumberInput::largestWhole(NumberInput::integer()));
    num_->setTextNow(Fmt::zi(Json(q)));
    // Called directly, because setting the text from code does not trigger quantityCommitted.
    splitAll();
}

// Toggles an employee in one rule and splits that rule evenly among the rows left. Selecting adds
// a row, deselecting removes it; the other rules are untouched.
void GoodsModifyPage::employeeTapped(int ruleIndex, int employee)
{
    // A pending rate or money edit refers to its row by number, so it must end before rows are
    // added or removed.
    tracker_->flush();
    if (ruleIndex >= rules_.size())
        return;
    JsonMap rule = rules_.at(ruleIndex);
    JsonList emps = listIn(rule, u"empArr"_s);
    if (employee >= emps.size())
        return;
    // A handle to the rule's own map; the isSelect written below is what the rebuilt button shows.
    JsonMap emp = emps.at(employee).mapValue();
    JsonList rows = listIn(rule, u"saleArr"_s);
    const QString id = J::str(emp.value(u"ID"_s));
    if (J::boolean(emp.value(u"isSelect"_s))) {
        for (qsizetype i = 0; i < rows.size(); ++i) {
            // Matched by ID, because the rows stand in the order of selection and not in that of
            // the employees.
            if (J::str(rows.at(i).mapValue().value(u"ID"_s)) == id) {
                rows.removeAt(i);
                break;
            }
        }
        emp.insert(u"isSelect"_s, false);
    } else {
        emp.insert(u"isSelect"_s, true);
        // The zeros are placeholders; averageSplit below fills in the new row and lowers the
        // others, for instance from 100 to 50 when a second person joins.
        rows.append(Json(JsonMap{
            {u"ID"_s, emp.value(u"ID"_s)}, {u"NAME"_s, emp.value(u"NAME"_s)}, {u"RATE"_s, 0}, {u"MONEY"_s, 0}}));
    }
    GoodsModifyCalc::averageSplit(rule, sale_->text(), num_->text());
    rebuildRules();
}

// Stores a typed rate or money together with its counterpart. The other rows keep their shares, so
// the shares may stop adding up to the pool; splitProblem looks at that on confirm.
void GoodsModifyPage::rowCommitted(int ruleIndex, int row, const QString& text, RowChange change)
{
    if (ruleIndex >= rules_.size())
        return;
    const JsonMap rule = rules_.at(ruleIndex);
    QList<JsonMap> rows = J::mapList(rule.value(u"saleArr"_s));
    if (row >= rows.size())
        return;
    const auto [money, rate] = change(rule, sale_->text(), num_->text(), text);
    rows[row].insert(u"MONEY"_s, money);
    rows[row].insert(u"RATE"_s, rate);
    // Refreshed, not rebuilt: this runs inside the focus-out of one of the card's own fields, and
    // no row has come or gone.
    refreshRules();
}

// Removes one share by its bin button and spreads the pool evenly over the rest: of three rows at
// 33.33, the two left get 50 each.
void GoodsModifyPage::rowDeleted(int ruleIndex, int row)
{
    tracker_->flush();
    if (ruleIndex >= rules_.size())
        return;
    JsonMap rule = rules_.at(ruleIndex);
    JsonList rows = listIn(rule, u"saleArr"_s);
    if (row >= rows.size())
        return;
    // Read before the row is removed, as it is the only link to the employee.
    const QString id = J::str(rows.at(row).mapValue().value(u"ID"_s));
    for (const Json& e : listIn(rule, u"empArr"_s)) {
        JsonMap emp = e.mapValue();
        if (J::str(emp.value(u"ID"_s)) == id) {
            // Row and selection must agree; an employee left selected would need two taps to get a
            // row again.
            emp.insert(u"isSelect"_s, false);
            break;
        }
    }
    rows.removeAt(row);
    GoodsModifyCalc::averageSplit(rule, sale_->text(), num_->text());
    rebuildRules();
}

// Ends the open edit, checks the fields and then the split, and only after that writes the goods
// record and closes the page with it as the result. A problem keeps the page open with the record
// unchanged.
QCoro::Task<void> GoodsModifyPage::confirm()
{
    tracker_->flush();
    // The edit was already ended by the flush, so the focus-out caused here does not commit it
    // again.
    if (QWidget* focused = QApplication::focusWidget(); focused && isAncestorOf(focused))
        focused->clearFocus();
    // A text put in from the line that no field could take (a price of 1e12) is not confirmed.
    for (Field* f : {sale_, discount_, num_}) {
        if (const QString problem = f->field()->numberProblem(); !problem.isEmpty()) {
            f->field()->setErrorText(problem);
            co_return;
        }
    }
    if (rulesReady_) {
        // Checked only with rules at hand, so a line can still be confirmed when the rules could
        // not be loaded.
        if (const QString problem = GoodsModifyCalc::splitProblem(rules_, sale_->text(), num_->text());
            !problem.isEmpty()) {
            Hud::toast(problem);
            co_return;
        }
    }
    // An empty price field is stored as 0.
    goods_.setDISCOUNTPRICE(sale_->field()->number().value_or(Decimal()).toDouble());
    // The lower limit of 1 is applied here once more, which also covers a quantity text that gives
    // no number.
    goods_.setSALEQTY(std::max<qint64>(1, num_->field()->number().value_or(Decimal()).toInt64()));
    // Written only after a price or discount commit. Otherwise the record keeps its own rate
    // rather than the formatted text shown in the field.
    if (pendingRate_)
        goods_.setDISCOUNTRATE(*pendingRate_);
    // Rules that never arrived stay unwritten, so the next opening asks the server again.
    if (rulesReady_)
        setXgxzGoodsDataArr(goods_, rules_);
    AppNavigator::pop(this, QVariant::fromValue(goods_));
    co_return;
}
