/*
 * Assembles a complete edit page that tests can push like a real one. The constructor fills two
 * form sections, puts them in a scroll area and hands that, with a title, a button pair and two
 * bar actions, to a NavScaffold that fills the page. Its handlers do nothing, so presses change no
 * data. Tests reach the bar and the back button through the public scaffold pointer.
 */
#pragma once

// Sample pages built only from the shared chrome and rows, for renders and page-level checks.

#include "core/app/app_navigator.h"
#include "core/ui/controls/bottom_button_bar.h"
#include "core/ui/controls/search_bar.h"
#include "core/ui/controls/switches.h"
#include "core/ui/form/form_rows.h"
#include "core/ui/nav/app_page.h"
#include "core/ui/nav/nav_scaffold.h"

#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// An edit form with every row kind, in English (the longest texts).
class SampleFormPage : public AppPage
{
public:
    explicit SampleFormPage(QString name = u"SampleFormPage"_s) : name_(std::move(name))
    {
        // Reads name_ and not the parameter, which was moved from in the initializer list.
        setObjectName(name_);
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 12);
        column->setSpacing(0);
        FormInputRow::Options nameOptions;
        nameOptions.hint = u"Enter the member's name"_s;
        nameOptions.required = true;
        FormInputRow::Options balance;
        balance.hint = u"0.00"_s;
        balance.inputFormat = InputFormats::money;
        balance.prefixText = u"¥"_s;
        balance.style = FormTextStyles::amount();
        // The error is there from the start, so the row is laid out with its long message without
        // anyone typing.
        balance.errorText = u"The amount must not exceed the card's limit of 5,000.00"_s;
        FormSelectRow::Options level;
        level.placeholder = u"Please select"_s;
        level.onTap = [] {};
        level.required = true;
        // No placeholder is set, because this row is given a value; the level row above has an
        // empty one and shows its placeholder.
        FormSelectRow::Options shop;
        shop.onTap = [] {};
        column->addWidget(new FormSection(
            {new FormInputRow(u"Member name"_s, nameOptions), new FormInputRow(u"Opening balance"_s, balance),
             new FormSelectRow(u"Membership level"_s, QString(), level),
             new FormSelectRow(u"Shop"_s, u"Headquarters flagship store on Riverside Road"_s, shop)},
            false, new GradientSectionHeader(u"Basic information"_s)));
        auto* password = new SegmentSwitch(u"Default"_s, u"Custom"_s, false, [](bool) {});
        column->addWidget(new FormSection(
            {new FormTextRow(u"Card number"_s, u"NO.20261215001"_s),
             new FormSwitchRow(u"Send a text message after each payment"_s, true, [](bool) {}),
             new FormLabelRow(u"Password"_s, password),
             new FormTextAreaRow(u"Remarks"_s, u"Anything the staff should know about this member"_s, 2)},
            false, new GradientSectionHeader(u"Settings"_s)));
        // On a tall page the spare height gathers here and the rows keep their own heights.
        column->addStretch(1);
        auto* scroll = new QScrollArea;
        scroll->setFrameShape(QFrame::NoFrame);
        // The content is resized with the viewport, so the rows follow the page width.
        scroll->setWidgetResizable(true);
        scroll->setWidget(content);
        scroll->viewport()->setAutoFillBackground(false);
        // This must come after setWidget(), which turns the content's background fill on. With
        // both fills off, what lies behind the scroll area shows through.
        content->setAutoFillBackground(false);
        NavScaffoldOptions o;
        o.title = u"Edit member"_s;
        o.body = scroll;
        o.bottomBar =
            BottomButtonBar::pair([]() -> QCoro::Task<void> { co_return; }, []() -> QCoro::Task<void> { co_return; });
        NavAction::Options more;
        more.label = u"History"_s;
        more.onPressed = [] {};
        o.actions = {new NavAction(more), NavAction::add([] {})};
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        // The pointer is kept in the same step that places the scaffold; the layout makes it a
        // child of the page, which frees it.
        layout->addWidget(scaffold = new NavScaffold(o));
    }
    QString routeName() const override { return name_; }
    // Null until the last statement of the constructor, and not owned through this pointer.
    NavScaffold* scaffold = nullptr;

private:
    QString name_;
};
