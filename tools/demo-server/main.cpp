// The local demo business server: serves a small demo company on 127.0.0.1 for trying the program.
#include "demo_printer.h"
#include "demo_service.h"
#include "server/loopback_server.h"

#include <QCommandLineParser>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QSaveFile>
#include <QTextStream>
#include <memory>

using namespace Qt::StringLiterals;

// Starts the demo server from command-line options and environment variables and then stays in the
// event loop. The order is load data, settle the secret, install the handlers, listen, and only
// then report the ports, so whoever reads them finds a listening socket. TLS and the printer are
// optional additions; a TLS failure ends the program, while a printer that cannot start does not.
// Exit code 2 stands for bad options or data, 1 for a listener that could not be set up.
int main(int argc, char** argv)
{
    // Goods photos are drawn on request, which needs a GUI application; the server shows no window,
    // so it never needs a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt picks its platform plugin while this object is constructed, so the variable above has to
    // be set before it.
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"demo-server"_s);
    QCommandLineParser parser;
    parser.setApplicationDescription(u"Local demo business server for Tessaro."_s);
    parser.addHelpOption();
    // The command line wins over the environment variable, which wins over the built-in value. The
    // built-in value applies when the variable is unset; one set to an empty text gives an empty
    // port, which the check below rejects.
    const QCommandLineOption portOption(u"port"_s, u"Port on 127.0.0.1; 0 picks a free one (default 18080)."_s,
                                        u"port"_s, qEnvironmentVariable("TESSARO_DEMO_PORT", u"18080"_s));
    // The macro has to be defined by the build as a string literal, or this does not compile.
    const QCommandLineOption dataOption(
        u"data"_s, u"Folder holding demo.json."_s, u"dir"_s,
        qEnvironmentVariable("TESSARO_DEMO_DATA", QStringLiteral(TESSARO_DEMO_DATA_DIR)));
    const QCommandLineOption secretOption(u"secret"_s, u"Signing secret; the demo data's by default."_s, u"secret"_s,
                                          qEnvironmentVariable("TESSARO_DEMO_SECRET"));
    const QCommandLineOption portFileOption(u"port-file"_s, u"Write the port listened on to this file."_s, u"file"_s);
    const QCommandLineOption envOption(u"print-env"_s, u"Print the program's settings for this server and exit."_s);
    const QCommandLineOption printerOption(
        u"printer"_s, u"Also be a network printer on 127.0.0.1:<port> that keeps each job as a file."_s, u"port"_s);
    const QCommandLineOption printerDirOption(
        u"printer-dir"_s, u"Folder for the printer's jobs (default: a new folder in the temporary folder)."_s,
        u"dir"_s);
    const QCommandLineOption smsTlsOption(
        u"sms-tls"_s,
        u"Also answer over TLS on a free port, with a self-signed certificate for localhost made in <dir>; "
        "the port file's second line is that port."_s,
        u"dir"_s);
    parser.addOptions({portOption, dataOption, secretOption, portFileOption, envOption, printerOption, printerDirOption,
                       smsTlsOption});
    // Ends the program by itself for --help and for unknown options, so the code below sees parsed
    // options.
    parser.process(app);

    QTextStream out(stdout), err(stderr);
    QString error;
    std::optional<DemoService> demo = DemoService::load(parser.value(dataOption), &error);
    if (!demo) {
        err << "demo-server: " << error << Qt::endl;
        return 2;
    }
    // An empty value, from the option or from an unset variable, falls back to the demo data's own
    // secret.
    const QString secret = parser.value(secretOption).isEmpty() ? demo->signSecret() : parser.value(secretOption);
    // Comes before the port check and the listeners, so the settings can be printed while another
    // instance holds the port.
    if (parser.isSet(envOption)) {
        out << "TESSARO_API_APP_ID=" << demo->appId() << '\n'
            << "TESSARO_SIGN_SECRET=" << secret << '\n'
            << "TESSARO_OBJECT_STORAGE_HOST_SUFFIX=" << demo->smsStorageHostSuffix() << Qt::endl;
        return 0;
    }
    bool portOk = false;
    // Parsed as a wider type so that the range can be tested before the cast to quint16, which
    // would silently turn 70000 into 4464. Zero passes and asks for a free port.
    const uint port = parser.value(portOption).toUInt(&portOk);
    if (!portOk || port > 65535) {
        err << "demo-server: bad port " << parser.value(portOption) << Qt::endl;
        return 2;
    }

    LoopbackServer server;
    server.setRecording(false);
    // The handlers and the secret are in place before start, so the first request already meets
    // both.
    demo->install(server);
    server.setSecret(secret);
    if (!server.start(quint16(port))) {
        err << "demo-server: cannot listen on 127.0.0.1:" << port << Qt::endl;
        return 1;
    }
    if (parser.isSet(smsTlsOption)) {
        // The SMS services insist on https; the program trusts this certificate for the SMS host only.
        const LoopbackTlsIdentity identity = LoopbackServer::makeSelfSigned(parser.value(smsTlsOption));
        if (!server.startTls(identity)) {
            err << "demo-server: cannot make a certificate or listen over TLS (is openssl installed?)" << Qt::endl;
            return 1;
        }
        out << "demo-server: SMS services at " << server.smsBaseUrl() << ", certificate "
            << QDir::toNativeSeparators(identity.certificatePath) << Qt::endl;
    }
    // Written after both listeners are up, so a script can wait for the file and then connect.
    // QSaveFile puts it in place on commit, which keeps a reader from seeing half a file. With
    // ports 18080 and 40000 it holds two lines; without TLS, just the first.
    if (parser.isSet(portFileOption)) {
        QSaveFile f(parser.value(portFileOption));
        if (f.open(QIODevice::WriteOnly)) {
            QByteArray text = QByteArray::number(server.port()) + '\n';
            if (server.tlsPort())
                text += QByteArray::number(server.tlsPort()) + '\n';
            f.write(text);
            f.commit();
        }
    }
    out << "demo-server: listening on " << server.baseUrl() << Qt::endl;

    // Declared outside the block so that the printer lives as long as the event loop, and after
    // out, so that it is destroyed before the stream its callback refers to.
    std::unique_ptr<DemoPrinter> printer;
    if (parser.isSet(printerOption)) {
        const uint printerPort = parser.value(printerOption).toUInt(&portOk);
        if (!portOk || printerPort > 65535) {
            err << "demo-server: bad printer port " << parser.value(printerOption) << Qt::endl;
            return 2;
        }
        // The time in the name, to the second, gives separate runs separate folders.
        const QString folder = parser.isSet(printerDirOption)
            ? parser.value(printerDirOption)
            : QDir::temp().filePath(u"tessaro-demo-printer-"_s
                                    + QDateTime::currentDateTime().toString(u"yyyyMMdd-HHmmss"_s));
        printer = std::make_unique<DemoPrinter>(folder, [&out](const QString& line) { out << line << Qt::endl; });
        // The business server is what the program cannot do without; a busy printer port is only reported.
        if (printer->start(quint16(printerPort)))
            out << "demo-server: printer on 127.0.0.1:" << printer->port() << ", jobs kept in "
                << QDir::toNativeSeparators(printer->folder()) << Qt::endl;
        else
            err << "demo-server: no printer: cannot listen on 127.0.0.1:" << printerPort << " or create " << folder
                << Qt::endl;
    }
    for (const QString& line : demo->accountLines())
        out << "  " << line << '\n';
    // Qt::endl also flushes the account lines above, which would otherwise sit in the buffer while
    // exec blocks.
    out << "  SMS verification code: " << demo->verifyCode() << Qt::endl;
    return app.exec();
}
