#include "core/platform/modal_dialog.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/ui/navigator.h"

#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QCoro::Task<PageResultValue> emptyResult()
{
    co_return PageResultValue();
}

// Title, message and a row of buttons; pops with the index of the pressed button.
class ButtonDialogPage : public AppPage
{
public:
    ButtonDialogPage(const QString& title, const QString& message, const QStringList& buttons)
    {
        setObjectName(QStringLiteral("ButtonDialogPage"));
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(24, 24, 24, 16);
        layout->setSpacing(16);
        if (!title.isEmpty()) {
            auto* t = new QLabel(title);
            t->setObjectName(QStringLiteral("dialog-title"));
            QFont f = t->font();
            f.setPointSizeF(f.pointSizeF() * 1.3);
            f.setWeight(QFont::DemiBold);
            t->setFont(f);
            t->setWordWrap(true);
            layout->addWidget(t);
        }
        auto* m = new QLabel(message);
        m->setObjectName(QStringLiteral("dialog-message"));
        m->setWordWrap(true);
        m->setTextInteractionFlags(Qt::TextSelectableByMouse);
        layout->addWidget(m);
        auto* row = new QHBoxLayout;
        row->addStretch();
        for (int i = 0; i < buttons.size(); ++i) {
            auto* b = new QPushButton(buttons[i]);
            b->setObjectName(QStringLiteral("dialog-button-%1").arg(i));
            b->setMinimumSize(64, 40);
            b->setDefault(i == buttons.size() - 1);
            connect(b, &QPushButton::clicked, this, [this, i] { AppNavigator::pop(this, i); });
            row->addWidget(b);
        }
        layout->addLayout(row);
    }
    QString routeName() const override { return QStringLiteral("ButtonDialogPage"); }
};

QCoro::Task<bool> defaultAsk(QString message)
{
    const QStringList buttons{L10n::text(QStringLiteral("取消"), QStringLiteral("取消"), QStringLiteral("Cancel")),
                              L10n::text(QStringLiteral("确定"), QStringLiteral("確定"), QStringLiteral("Confirm"))};
    const PageResultValue r = co_await ModalDialog::push(new ButtonDialogPage({}, message, buttons), false);
    co_return r.isValid() && r.toInt() == 1;
}

QCoro::Task<std::optional<int>> defaultAlert(QString title, QString message, QStringList buttons)
{
    const PageResultValue r = co_await ModalDialog::push(new ButtonDialogPage(title, message, buttons), false);
    if (!r.isValid())
        co_return std::nullopt;
    co_return r.toInt();
}

// A short notice at the bottom of the root navigator that goes away by itself.
void showNotice(const QString& text, int ms)
{
    Navigator* root = AppNavigator::state();
    if (!root)
        return;
    auto* label = new QLabel(text, root);
    label->setObjectName(QStringLiteral("device-notice"));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setAutoFillBackground(true);
    QPalette p = label->palette();
    p.setColor(QPalette::Window, p.color(QPalette::ToolTipBase));
    p.setColor(QPalette::WindowText, p.color(QPalette::ToolTipText));
    label->setPalette(p);
    label->setContentsMargins(16, 10, 16, 10);
    const int w = std::min(root->width() - 32, 480);
    label->setFixedWidth(std::max(w, 0));
    label->adjustSize();
    label->move((root->width() - label->width()) / 2, root->height() - label->height() - 24);
    label->show();
    label->raise();
    QTimer::singleShot(ms, label, &QObject::deleteLater);
}

struct DialogState
{
    DeviceDialogs::Ask ask;
    DeviceDialogs::AlertButtons alert;
    DeviceDialogs::Notice message;
    DeviceDialogs::Notice toast;
};

DialogState& dialogs()
{
    static auto* s = new DialogState;
    return *s;
}

} // namespace

QCoro::Task<PageResultValue> ModalDialog::push(AppPage* page, bool barrierDismissible, bool escapeCloses, int maxWidth)
{
    Navigator* root = AppNavigator::state();
    if (!root) {
        delete page;
        return emptyResult();
    }
    auto* route = new Route(RouteKind::popup, page->routeName(), page);
    route->setFrame(RouteFrame::dialog);
    route->setMaxFrameWidth(maxWidth);
    route->setBarrierDismissible(barrierDismissible);
    route->setBarrierAlpha(0.54);
    if (escapeCloses) {
        // Escape closes without a result even when a tap outside does not.
        auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), page);
        escape->setContext(Qt::WidgetWithChildrenShortcut);
        QObject::connect(escape, &QShortcut::activated, page, [page] { AppNavigator::pop(page); });
    }
    root->push(route);
    // The keyboard focus goes inside the dialog once it is on screen.
    if (!page->focusProxy() && page->focusPolicy() == Qt::NoFocus)
        page->setFocusPolicy(Qt::StrongFocus);
    QMetaObject::invokeMethod(
        page, [p = QPointer<AppPage>(page)] {
            if (p)
                p->setFocus(Qt::OtherFocusReason);
        },
        Qt::QueuedConnection);
    return route->result();
}

QCoro::Task<bool> DeviceDialogs::ask(QString message)
{
    Ask ask = dialogs().ask ? dialogs().ask : Ask(&defaultAsk);
    co_return co_await ask(std::move(message));
}

QCoro::Task<std::optional<int>> DeviceDialogs::alertButtons(QString title, QString message, QStringList buttons)
{
    AlertButtons alert = dialogs().alert ? dialogs().alert : AlertButtons(&defaultAlert);
    co_return co_await alert(std::move(title), std::move(message), std::move(buttons));
}

void DeviceDialogs::message(const QString& text)
{
    if (dialogs().message)
        dialogs().message(text);
    else
        showNotice(text, 3000);
}

void DeviceDialogs::toast(const QString& text)
{
    if (dialogs().toast)
        dialogs().toast(text);
    else
        showNotice(text, 2000);
}

void DeviceDialogs::setAsk(Ask ask) { dialogs().ask = std::move(ask); }
void DeviceDialogs::setAlertButtons(AlertButtons alert) { dialogs().alert = std::move(alert); }
void DeviceDialogs::setMessage(Notice notice) { dialogs().message = std::move(notice); }
void DeviceDialogs::setToast(Notice notice) { dialogs().toast = std::move(notice); }
void DeviceDialogs::reset() { dialogs() = DialogState{}; }
