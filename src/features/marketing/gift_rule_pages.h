#pragma once

// The recharge and the registration gift rules have one set of pages: the rules by period state
// (ongoing, not started, ended) beside the editor of the chosen one, the form that publishes a new
// rule and the editor that saves or deletes one. What tells the two apart (the form, the requests,
// the names and texts) comes from the rule's kind; each page of a kind is its own class.

#include "core/ui/list/managed_list_page.h"
#include "core/ui/nav/app_page.h"
#include "shared/models/marketing_models.h"

#include <QDateTime>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class BottomButtonBar;
class MbAddGiftForm;
class MbRegGiftForm;

// The form of a kind of rule: gift lines of service items, or gift coupons.
template <class Rule> struct GiftRuleForm;
template <> struct GiftRuleForm<AddGiftModel>
{
    using type = MbAddGiftForm;
};
template <> struct GiftRuleForm<RegGiftModel>
{
    using type = MbRegGiftForm;
};

template <class Rule> class GiftRuleListPage : public ManagedListPage<Rule>
{
public:
    int segment() const { return segment_; }
    void changeSegment(int index);

protected:
    explicit GiftRuleListPage(QWidget* parent);

private:
    QWidget* side(ManagedListSide side);

    int segment_ = 0;
};

// Publishing a new rule: the form, then "确定发布"; the page closes once the rule is stored.
template <class Rule> class GiftRuleAddPage : public AppPage
{
public:
    using Form = typename GiftRuleForm<Rule>::type;
    Form* form() const { return form_; }
    BottomButtonBar* bar() const { return bar_; }
    QCoro::Task<void> save();
    // Picks a service item (or a coupon) and adds it to the form.
    QCoro::Task<void> addItem();

    // When a new rule starts; now when not set.
    static inline std::function<QDateTime()> clock;

protected:
    explicit GiftRuleAddPage(QWidget* parent);

private:
    Form* form_ = nullptr;
    BottomButtonBar* bar_ = nullptr;
    bool saving_ = false;
};

// One rule of the list to edit, save or delete. The list row carries no gift lines (nor coupons),
// so the form stays read-only and Save off until the stored rule has been loaded.
template <class Rule> class GiftRuleEditPage : public AppPage
{
public:
    using Form = typename GiftRuleForm<Rule>::type;
    Form* form() const { return form_; }
    BottomButtonBar* bar() const { return bar_; }
    const Rule& model() const { return model_; }
    bool isLoaded() const { return loaded_; }
    QCoro::Task<void> save();
    QCoro::Task<void> remove();
    QCoro::Task<void> addItem();

protected:
    GiftRuleEditPage(Rule rule, QWidget* parent);

private:
    QCoro::Task<void> load();

    Rule model_;
    std::optional<QString> billId_;
    Form* form_ = nullptr;
    BottomButtonBar* bar_ = nullptr;
    bool loaded_ = false;
    bool saving_ = false;
    bool deleting_ = false;
};

extern template class GiftRuleListPage<AddGiftModel>;
extern template class GiftRuleListPage<RegGiftModel>;
extern template class GiftRuleAddPage<AddGiftModel>;
extern template class GiftRuleAddPage<RegGiftModel>;
extern template class GiftRuleEditPage<AddGiftModel>;
extern template class GiftRuleEditPage<RegGiftModel>;
