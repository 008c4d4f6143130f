/*
 * Builds a parentless page that sets the shared controls side by side in several states, so a
 * theme can be judged from one picture. makeThemeSamplePage() stacks a SampleTopBar, a card of
 * fields and toggles, a row of buttons and an inline alert dialog in one vertical layout. The
 * page's own code marks widgets with object names and dynamic properties instead of writing
 * colours. The bar works differently: it reads its colours from AppTheme::of(this) and takes the
 * title's ink again when a theme change arrives.
 */
#pragma once

#include "core/ui/dialogs/dialogs.h"
#include "core/ui/theme/app_images.h"
#include "core/ui/theme/app_style.h"
#include "core/ui/theme/theme_manager.h"
#include "packages/talvo_ui/primary_action_button.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

// A page's bar as the scaffold draws one: its own fill, and a title in the bar's ink.
class SampleTopBar : public QWidget
{
public:
    // The label is made without a parent; adding it to the row hands it to this widget.
    // applyTheme() comes last because it writes to title_.
    explicit SampleTopBar(const QString& title) : title_(new QLabel(title))
    {
        title_->setProperty("tessaroText", "title");
        auto* row = new QHBoxLayout(this);
        row->addWidget(title_, 0, Qt::AlignCenter);
        applyTheme();
    }

protected:
    // Refreshes the title's ink on a theme change, then passes the event on so that the base class
    // still handles it.
    bool event(QEvent* e) override
    {
        if (isThemeChange(e))
            applyTheme();
        return QWidget::event(e);
    }
    void paintEvent(QPaintEvent*) override
    {
        // The fill is looked up at each paint, so no stored copy can go stale. The title's ink is
        // stored in a palette, which is why event() has to renew it.
        QPainter(this).fillRect(rect(), AppTheme::of(this).components.topBarBackground);
    }

private:
    void applyTheme()
    {
        // Starting from the label's own palette changes the text role alone and keeps the other
        // roles.
        QPalette ink = title_->palette();
        ink.setColor(QPalette::WindowText, AppTheme::of(this).components.topBarForeground);
        title_->setPalette(ink);
    }
    QLabel* title_;
};

// A page with the controls every screen uses, for looking at a theme.
inline QWidget* makeThemeSamplePage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tessaroPage"));
    page->setAttribute(Qt::WA_StyledBackground);
    page->resize(480, 760);
    auto* v = new QVBoxLayout(page);
    // No side margins, so the bar spans the full width; the card, the buttons and the dialog bring
    // their own insets of 16 or 40.
    v->setContentsMargins(0, 0, 0, 16);
    auto* bar = new SampleTopBar(QStringLiteral("会员管理 Members"));
    bar->setObjectName(QStringLiteral("topBar"));
    bar->setFixedHeight(52);
    v->addWidget(bar);

    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("card"));
    card->setProperty("tessaroCard", true);
    auto* cl = new QVBoxLayout(card);
    ImageOptions icon;
    icon.width = 40;
    icon.height = 40;
    auto* row = new QHBoxLayout;
    row->addWidget(AppImages::image(QStringLiteral("n会员管理"), icon));
    row->addWidget(AppImages::image(QStringLiteral("zf现金"), icon));
    row->addWidget(AppImages::image(QStringLiteral("g商品"), icon));
    auto* title = new QLabel(QStringLiteral("张三 · 储值卡 ￥1,280.00"));
    title->setProperty("tessaroText", "title");
    row->addWidget(title, 1);
    cl->addLayout(row);
    auto* name = new QLineEdit;
    name->setPlaceholderText(QStringLiteral("请输入会员姓名"));
    cl->addWidget(name);
    auto* phone = new QLineEdit(QStringLiteral("138 0000 0000"));
    cl->addWidget(phone);
    auto* err = new QLineEdit(QStringLiteral("错误的卡号"));
    err->setProperty("tessaroError", true);
    cl->addWidget(err);
    auto* hint = new QLabel(QStringLiteral("提示：卡号为 6 到 12 位数字"));
    hint->setProperty("tessaroText", "hint");
    cl->addWidget(hint);
    auto* divider = new QFrame;
    divider->setProperty("tessaroDivider", true);
    divider->setFixedHeight(1);
    cl->addWidget(divider);
    auto* sw1 = new QCheckBox(QStringLiteral("短信通知"));
    // The property sets these two check boxes apart from the plain ones below. One is on and one
    // is off, so both states show.
    sw1->setProperty(kSwitchProperty, true);
    sw1->setChecked(true);
    auto* sw2 = new QCheckBox(QStringLiteral("微信通知"));
    sw2->setProperty(kSwitchProperty, true);
    auto* sws = new QHBoxLayout;
    sws->addWidget(sw1);
    sws->addWidget(sw2);
    cl->addLayout(sws);
    auto* checks = new QHBoxLayout;
    auto* cb = new QCheckBox(QStringLiteral("打印小票"));
    cb->setChecked(true);
    checks->addWidget(cb);
    checks->addWidget(new QCheckBox(QStringLiteral("赠送积分")));
    // Radio buttons under one parent exclude one another by default, and both end up in the card,
    // so picking one clears the other.
    auto* r1 = new QRadioButton(QStringLiteral("现金"));
    r1->setChecked(true);
    checks->addWidget(r1);
    checks->addWidget(new QRadioButton(QStringLiteral("扫码")));
    cl->addLayout(checks);
    auto* wrap = new QVBoxLayout;
    wrap->setContentsMargins(16, 8, 16, 8);
    wrap->addWidget(card);
    v->addLayout(wrap);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(16, 0, 16, 0);
    buttons->addWidget(new QPushButton(QStringLiteral("取消")));
    auto* disabled = new QPushButton(QStringLiteral("删除"));
    disabled->setEnabled(false);
    buttons->addWidget(disabled);
    auto* primary = new PrimaryActionButton(QStringLiteral("保存 Save"));
    primary->setObjectName(QStringLiteral("primaryActionButton"));
    primary->setOnPressed([] {});
    primary->setMinimumWidth(180);
    // With stretch 1 this button takes the width the other two leave, with 180 as its minimum.
    buttons->addWidget(primary, 1);
    v->addLayout(buttons);

    // An alert dialog as the dialogs show it, drawn in the page so one picture holds every control.
    auto* dialogTitle = new QLabel(QStringLiteral("删除会员？ Delete member?"));
    dialogTitle->setProperty("tessaroText", "title");
    auto* dialogText = new QLabel(QStringLiteral("删除后会员的储值和积分将无法恢复。"));
    dialogText->setWordWrap(true);
    auto* keep = new QPushButton(QStringLiteral("取消"));
    auto* remove = new QPushButton(QStringLiteral("删除"));
    remove->setProperty(kFilledProperty, true);
    // The dialog is an ordinary child of the page here and is not run as a modal window, so
    // building the page does not block.
    auto* dialog = new StyleAlertDialog(dialogTitle, dialogText, {keep, remove});
    dialog->setObjectName(QStringLiteral("sampleDialog"));
    dialog->setProperty("tessaroCard", true); // the surface a dialog route gives it
    dialog->setAttribute(Qt::WA_StyledBackground);
    auto* dialogRow = new QHBoxLayout;
    dialogRow->setContentsMargins(40, 16, 40, 0);
    dialogRow->addWidget(dialog);
    v->addLayout(dialogRow);
    // Spare height collects below the dialog instead of spreading between the rows.
    v->addStretch();
    return page;
}
