#pragma once

// Where the user picks a role's printer: BLE printers found by scanning, installed printers or a
// network address. With a job's bytes it also prints them and closes with true.

#include "core/print/printer_role.h"
#include "core/ui/nav/app_page.h"
#include "core/ui/nav/page_lifecycle.h"
#include "core/ui/theme/theme_follower.h"

#include <QByteArray>
#include <QPointer>
#include <QStringList>
#include <optional>
#include <qcoro/qcorotask.h>

class AppTextField;
class NavScaffold;
class PrinterBluetooth;
class PrinterConnection;
class QLabel;
class QPushButton;
class QVBoxLayout;
class SegmentedControl;
struct PrinterEndpoint;

class BluetoothPrinterListPage : public ThemeFollower<AppPage>, public PageLifecycle
{
    Q_OBJECT
public:
    BluetoothPrinterListPage(PrinterRole role, std::optional<QByteArray> data, QWidget* parent = nullptr);
    ~BluetoothPrinterListPage() override;
    QString routeName() const override { return QStringLiteral("BluetoothPrinterListPage"); }
    // As a dialog it asks for room for a list, not for the height of what it shows now.
    QSize sizeHint() const override { return {560, 640}; }
    bool hasHeightForWidth() const override { return false; }

    // The open page of a role, as dispatch sees it.
    static bool isOpen(PrinterRole role);
    // Hands the bytes to the role's open page; false when none is open.
    static bool updateOpenPage(PrinterRole role, QByteArray bytes);
    // The words for a BLE signal strength in dBm.
    static QString signalLevel(int rssi);

    void viewWillAppear() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Source { bluetooth, usb, network };
    struct RowSpec;
    class PrinterRow;

    void setupContent();
    void buildFrame();
    void applyTheme() override;
    void redraw();
    void reconcileRows(const QList<RowSpec>& specs);
    QList<RowSpec> rowSpecs();
    QString titleText() const;
    bool connectedVia(Source source) const;
    void fitSourceSwitch();
    void announceLive(const QString& text);

    void chooseSource(Source source);
    void startScan();
    void showMessage(const QString& text);
    void handOver(QByteArray bytes);
    QCoro::Task<void> loadWindowsPrinters();
    QCoro::Task<void> connectTypedAddress();
    QCoro::Task<void> connectNetwork(PrinterEndpoint endpoint);
    QCoro::Task<void> print();

    PrinterRole role_;
    PrinterBluetooth* hub_;
    PrinterConnection* connection_;
    std::optional<QByteArray> data_;
    bool firstAppearance_ = true;
    bool printing_ = false;
    bool scanning_ = false;
    Source source_ = Source::bluetooth;
    QStringList windowsPrinters_;
    bool loading_ = false;
    QString listError_; // why the last load of the system's printers gave no list
    int loadSequence_ = 0;
    bool networkConnecting_ = false;

    NavScaffold* scaffold_ = nullptr;
    std::optional<std::pair<bool, bool>> frameKey_; // (refresh shown, print shown)
    QWidget* content_ = nullptr;
    QWidget* switchBox_ = nullptr;
    SegmentedControl* sources_ = nullptr;
    QWidget* progress_ = nullptr;
    QLabel* progressText_ = nullptr;
    QLabel* empty_ = nullptr;
    QWidget* networkBar_ = nullptr;
    QWidget* rowsBox_ = nullptr;
    QVBoxLayout* rowsLayout_ = nullptr;
    QList<PrinterRow*> rows_;
    QWidget* entry_ = nullptr;
    QLabel* help_ = nullptr;
    QPointer<AppTextField> address_;
    QPushButton* connect_ = nullptr;
    QString announced_;
};

// The page of the receipt role and of the label role, optionally with a job to print.
class ShowPrinterPage : public BluetoothPrinterListPage
{
    Q_OBJECT
public:
    explicit ShowPrinterPage(std::optional<QByteArray> data = std::nullopt, QWidget* parent = nullptr)
        : BluetoothPrinterListPage(PrinterRole::receipt, std::move(data), parent)
    {}
    QString routeName() const override { return QStringLiteral("ShowPrinterPage"); }
};

class ShowTagPrinterPage : public BluetoothPrinterListPage
{
    Q_OBJECT
public:
    explicit ShowTagPrinterPage(std::optional<QByteArray> data = std::nullopt, QWidget* parent = nullptr)
        : BluetoothPrinterListPage(PrinterRole::label, std::move(data), parent)
    {}
    QString routeName() const override { return QStringLiteral("ShowTagPrinterPage"); }
};
