#include "app/app_entry.h"

#include <QApplication>
#include <QLabel>

extern "C" Q_DECL_EXPORT int tessaroAppMain(int argc, char** argv)
{
    QApplication app(argc, argv);
    QLabel window(QStringLiteral("Tessaro"));
    window.resize(1280, 800);
    window.show();
    return app.exec();
}
