#pragma once

// The members a campaign goes to when they are picked by hand: the company's members paged
// through the member-list search and filter, ticked up to the cap, in the order of ticking.

#include "core/ui/list/paged_list_controller.h"
#include "core/ui/nav/app_page.h"
#include "core/ui/nav/page_lifecycle.h"
#include "shared/models/vip_models.h"

#include <QHash>
#include <QMetaType>
#include <QStringList>
#include <qcoro/qcorotask.h>

class QPushButton;
class VipListPageMixin;

// Member ID to NAME, in the order the members were ticked.
class SmsGroupPicks
{
public:
    int size() const { return int(order_.size()); }
    bool isEmpty() const { return order_.isEmpty(); }
    bool contains(const QString& id) const { return names_.contains(id); }
    const QStringList& ids() const { return order_; }
    QString name(const QString& id) const { return names_.value(id); }
    // A member already held keeps its place.
    void set(const QString& id, const QString& name);
    void remove(const QString& id);
    void clear();

private:
    QStringList order_;
    QHash<QString, QString> names_;
};
Q_DECLARE_METATYPE(SmsGroupPicks)

class SmsGroupMemberPickerPage : public AppPage, public PageLifecycle
{
    Q_OBJECT
public:
    SmsGroupMemberPickerPage(SmsGroupPicks initial, int cap, QWidget* parent = nullptr);
    ~SmsGroupMemberPickerPage() override;
    QString routeName() const override { return QStringLiteral("SmsGroupMemberPickerPage"); }
    void viewWillAppear() override;

    const SmsGroupPicks& picks() const { return picked_; }
    // Ticking past the cap is told and not taken; a row without an ID does nothing.
    void toggle(const VipInfoModel& member, bool on);
    static QString capText();

private:
    void setupContent();
    QCoro::Task<PageResult<VipInfoModel>> fetch(int page);
    QWidget* cell(int index);
    void updateDone();

    SmsGroupPicks picked_;
    int cap_ = 1000;
    PagedListController<VipInfoModel>* list_ = nullptr;
    VipListPageMixin* mixin_ = nullptr;
    QPushButton* done_ = nullptr;
};
