#pragma once

#include <QString>

// The parts of the application that bring a large library of their own (Qt SVG, libqrencode, Qt
// WebSockets) are modules of the data folder, loaded when they are first used, so that no start
// loads those libraries before it needs them. The tests' and benches' library links the same code
// in; the entry is then its own and no module is loaded.
class DataModule
{
public:
    using Entry = void (*)();

    // The entry named `symbol`: `linkedIn` when the code is linked into this library (a weak
    // declaration of the entry, null otherwise), else the one of the module `name` beside this
    // library. Null, with the reason in `error`, when the module cannot be loaded.
    static Entry entry(Entry linkedIn, const char* name, const char* symbol, QString* error = nullptr);
    template <typename Fn> static Fn entry(Fn linkedIn, const char* name, const char* symbol, QString* error = nullptr)
    {
        return reinterpret_cast<Fn>(entry(reinterpret_cast<Entry>(linkedIn), name, symbol, error));
    }

    // The entry `symbol` of the module at `path` (its file name with or without the suffix). Every
    // symbol is resolved as it loads: a module that needs anything it does not link fails here, not
    // at its first call. It is never unloaded.
    static Entry load(const QString& path, const char* symbol, QString* error = nullptr);

    // The folder this library was loaded from; the program's where that cannot be told.
    static QString folder();
};
