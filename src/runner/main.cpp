#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <cstdio>

using AppMain = int (*)(int, char**);

int main(int argc, char** argv)
{
    // The application library lives in the data folder beside the program.
    const QString exeDir = QFileInfo(QString::fromLocal8Bit(argv[0])).absoluteDir().absolutePath();
    QLibrary library(exeDir + QStringLiteral("/data/app"));
    auto entry = reinterpret_cast<AppMain>(library.resolve("tessaroAppMain"));
    if (!entry) {
        std::fprintf(stderr, "Failed to load the application library: %s\n",
                     qPrintable(library.errorString()));
        return 1;
    }
    return entry(argc, argv);
}
