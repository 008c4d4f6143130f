#include "runner/qt_engine_window.h"

#include "runner/plugins/register_plugins.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QVBoxLayout>

QtEngineWindow::QtEngineWindow(EngineProject project) : project_(std::move(project))
{
    setObjectName(QStringLiteral("mainWindow"));
    setAttribute(Qt::WA_QuitOnClose, false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

QtEngineWindow::~QtEngineWindow()
{
    releaseController();
}

bool QtEngineWindow::open(const QString& title, const WindowPlacement& logical)
{
    releaseController();
    // Qt's coordinates are already device independent, so the logical values apply as they are.
    setWindowTitle(title);
    setGeometry(logical.x, logical.y, logical.width, logical.height);

    const auto properties = project_.properties();
    controller_ = EngineHostViewControllerCreate(width(), height(), &properties.c);
    if (!controller_)
        return false;
    EngineHostEngineRef engine = EngineHostViewControllerGetEngine(controller_);
    EngineHostViewRef view = EngineHostViewControllerGetView(controller_);
    if (!engine || !view) {
        releaseController();
        return false;
    }
    RegisterNativePlugins(engine);

    auto* content = static_cast<QWidget*>(EngineHostViewGetNativeWindow(view));
    layout()->addWidget(content);
    content->setFocus();

    EngineHostEngineSetNextFrameCallback(
        engine, [](void* self) { static_cast<QtEngineWindow*>(self)->reveal(); }, this);
    EngineHostViewControllerForceRedraw(controller_);
    return true;
}

bool QtEngineWindow::reveal()
{
    const bool wasVisible = isVisible();
    // A window restored as maximised stays so; only a minimised one is brought back.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    if (!wasVisible)
        emit revealed();
    return wasVisible;
}

bool QtEngineWindow::event(QEvent* event)
{
    if (controller_) {
        intptr_t result = 0;
        if (EngineHostViewControllerHandleTopLevelWindowProc(controller_, this, uint32_t(event->type()), 0,
                                                             reinterpret_cast<intptr_t>(event), &result))
            return result != 0;
        if (event->type() == QEvent::ApplicationFontChange || event->type() == QEvent::FontChange)
            EngineHostEngineReloadSystemFonts(EngineHostViewControllerGetEngine(controller_));
    }
    // Only a window without a focused widget hands the focus to the content: taking it back on
    // every activation pulled it out of the dialog that held it (the keys then went to the page).
    if (event->type() == QEvent::WindowActivate && layout()->count() > 0 && !focusWidget())
        layout()->itemAt(0)->widget()->setFocus();
    return QWidget::event(event);
}

void QtEngineWindow::closeEvent(QCloseEvent* event)
{
    event->accept();
    QWidget::closeEvent(event);
    if (quitWhenDestroyed_)
        QCoreApplication::quit();
}

void QtEngineWindow::releaseController()
{
    if (!controller_)
        return;
    EngineHostViewControllerRef controller = controller_;
    controller_ = nullptr;
    EngineHostViewControllerDestroy(controller);
}
