/*
 * Finds an entry function, either one linked into this library or one in a module loaded from the
 * folder this library lies in. A failure comes back as null, with the reason in error if the
 * caller passed one.
 */
#include "core/platform/data_module.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibrary>

#if defined(Q_OS_UNIX)
#include <dlfcn.h>
#endif

using namespace Qt::StringLiterals;

DataModule::Entry DataModule::entry(Entry linkedIn, const char* name, const char* symbol, QString* error)
{
    if (linkedIn)
        return linkedIn;
    return load(folder() + u'/' + QLatin1StringView(name), symbol, error);
}

DataModule::Entry DataModule::load(const QString& path, const char* symbol, QString* error)
{
    QLibrary module(path);
    // What it hands out lives as long as the program.
    module.setLoadHints(QLibrary::ResolveAllSymbolsHint | QLibrary::PreventUnloadHint);
    if (!module.load()) {
        if (error)
            *error = module.errorString();
        return nullptr;
    }
    const Entry found = reinterpret_cast<Entry>(module.resolve(symbol));
    if (!found && error)
        *error = module.fileName() + u" has no entry "_s + QLatin1StringView(symbol);
    return found;
}

QString DataModule::folder()
{
#if defined(Q_OS_UNIX)
    Dl_info info{};
    // dladdr() names the file that holds a given address; asking for this very function gives this
    // library's path, not the program's.
    if (dladdr(reinterpret_cast<void*>(&DataModule::folder), &info) && info.dli_fname)
        return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
#endif
    return QCoreApplication::applicationDirPath();
}
