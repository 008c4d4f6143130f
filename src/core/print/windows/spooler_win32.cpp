// The spooler on Windows: winspool in RAW mode.
#include "core/print/windows/spooler.h"

#include <windows.h>

#include <winspool.h>

#include <vector>

namespace {

// Holds no state of its own: the handle from openPrinter carries a job from startDoc to endDoc and
// must be given back with closePrinter. Win32 results are reduced to a bool or an empty optional,
// and the reason for a failure is left to lastError.
class WinSpooler : public Spooler
{
public:
    std::optional<Handle> openPrinter(const QString& name) override
    {
        HANDLE h = nullptr;
        std::wstring wide = name.toStdWString();
        if (!OpenPrinterW(wide.data(), &h, nullptr))
            return std::nullopt;
        return Handle(h);
    }

    bool closePrinter(Handle h) override { return ClosePrinter(HANDLE(h)) != FALSE; }

    bool startDoc(Handle h, const QString& docName, const QString& dataType) override
    {
        // DOC_INFO_1W keeps only pointers, so both strings must stay alive until StartDocPrinterW
        // returns.
        std::wstring name = docName.toStdWString();
        std::wstring type = dataType.toStdWString();
        DOC_INFO_1W info{};
        info.pDocName = name.data();
        info.pOutputFile = nullptr;
        info.pDatatype = type.data();
        // The return value is a job number and zero means failure, so only that difference is
        // passed on.
        return StartDocPrinterW(HANDLE(h), 1, reinterpret_cast<LPBYTE>(&info)) != 0;
    }

    bool startPage(Handle h) override { return StartPagePrinter(HANDLE(h)) != FALSE; }

    std::optional<qint64> writePrinter(Handle h, const char* data, qint64 size) override
    {
        DWORD written = 0;
        if (!WritePrinter(HANDLE(h), const_cast<char*>(data), DWORD(size), &written))
            return std::nullopt;
        // The count is returned unchecked, so it is for the caller to compare it with size.
        return qint64(written);
    }

    bool endPage(Handle h) override { return EndPagePrinter(HANDLE(h)) != FALSE; }
    bool endDoc(Handle h) override { return EndDocPrinter(HANDLE(h)) != FALSE; }
    bool abortPrinter(Handle h) override { return AbortPrinter(HANDLE(h)) != FALSE; }

    PrinterState printerState(Handle h) override
    {
        DWORD needed = 0;
        // With no buffer this call only reports the bytes needed, which cover the structure and
        // the strings stored behind it.
        GetPrinterW(HANDLE(h), 2, nullptr, 0, &needed);
        if (needed == 0)
            return PrinterState::ready;
        std::vector<BYTE> buffer(needed);
        if (!GetPrinterW(HANDLE(h), 2, buffer.data(), needed, &needed))
            return PrinterState::ready;
        const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
        // Status is a set of bits; when both tested bits are set, paused wins.
        if (info->Status & PRINTER_STATUS_PAUSED)
            return PrinterState::paused;
        if (info->Status & PRINTER_STATUS_PENDING_DELETION)
            return PrinterState::rejecting;
        return PrinterState::ready;
    }

    std::optional<QStringList> enumPrinters() override
    {
        const DWORD flags = PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS; // 6
        DWORD needed = 0;
        DWORD count = 0;
        // Asks for the size alone. A size of zero can mean no printers or a failure, and only the
        // error code read right after tells them apart.
        EnumPrintersW(flags, nullptr, 4, nullptr, 0, &needed, &count);
        // A stopped spooler service answers no list at all rather than an empty one.
        if (needed == 0 && GetLastError() == RPC_S_SERVER_UNAVAILABLE)
            return std::nullopt;
        if (needed == 0)
            return QStringList();
        std::vector<BYTE> buffer(needed);
        if (!EnumPrintersW(flags, nullptr, 4, buffer.data(), needed, &needed, &count))
            return QStringList();
        QStringList names;
        const auto* info = reinterpret_cast<const PRINTER_INFO_4W*>(buffer.data());
        // The names point into buffer, so each is copied before the buffer goes.
        for (DWORD i = 0; i < count; ++i)
            names << QString::fromWCharArray(info[i].pPrinterName);
        return names;
    }

    // The error code belongs to the calling thread and later calls may overwrite it, so it has to
    // be read on the same thread straight after the failure.
    quint32 lastError() override { return quint32(GetLastError()); }
};

} // namespace

std::shared_ptr<Spooler> Spooler::platform()
{
    static auto spooler = std::make_shared<WinSpooler>();
    return spooler;
}
