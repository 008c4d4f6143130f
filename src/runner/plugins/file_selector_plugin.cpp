/*
 * Shows a file dialog when the application asks for one and answers with the chosen path. The
 * handler passes the call to open, which sets up the dialog, shows it and returns at once. The
 * Result travels in the lambda on the dialog's finished signal and is answered there.
 */
#include "runner/plugins/native_plugins.h"
#include "runner/plugins/plugin_channel.h"

#include <QFileDialog>
#include <QJsonArray>
#include <QJsonObject>

// "openFile": one file chosen by the user (null when cancelled). Arguments: "initialDirectory",
// "confirmButtonText" and "acceptedTypeGroups" [{"label", "extensions": [...]}].
namespace {

// A group labelled Images with png and jpg becomes "Images (*.png *.jpg)"; groups are joined by
// ";;", the separator QFileDialog splits on. A group without extensions is left out.
QString nameFilters(const QJsonArray& groups)
{
    QStringList filters;
    for (const QJsonValue& group : groups) {
        QStringList patterns;
        for (const QJsonValue& ext : group.toObject().value(QStringLiteral("extensions")).toArray())
            patterns << QStringLiteral("*.") + ext.toString();
        if (!patterns.isEmpty())
            filters << QStringLiteral("%1 (%2)").arg(group.toObject().value(QStringLiteral("label")).toString(),
                                                     patterns.join(QLatin1Char(' ')));
    }
    return filters.join(QStringLiteral(";;"));
}

class FileSelectorPlugin
{
public:
    explicit FileSelectorPlugin(EngineHostPluginRegistrar* registrar)
        : registrar_(registrar), channel_(registrar, QStringLiteral("file_selector"))
    {
        channel_.setHandler([this](const engine::MethodCall& call, const PluginChannel::Result& result) {
            if (call.method != QLatin1String("openFile")) {
                result.notImplemented();
                return;
            }
            open(call.args.toObject(), result);
        });
    }

private:
    void open(const QJsonObject& args, const PluginChannel::Result& result)
    {
        // Asynchronous: the dialog answers through its signals, no nested event loop.
        auto* dialog = new QFileDialog(registrar_->window());
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setFileMode(QFileDialog::ExistingFile);
        dialog->setDirectory(args.value(QStringLiteral("initialDirectory")).toString());
        const QString confirm = args.value(QStringLiteral("confirmButtonText")).toString();
        if (!confirm.isEmpty())
            dialog->setLabelText(QFileDialog::Accept, confirm);
        const QString filters = nameFilters(args.value(QStringLiteral("acceptedTypeGroups")).toArray());
        // With no usable group the text is empty, and the dialog keeps its own default filter.
        if (!filters.isEmpty())
            dialog->setNameFilter(filters);
        // The finished signal comes for accept and cancel alike, so one handler answers both. A
        // cancel is a success with null, not an error.
        QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, result](int code) {
            const QStringList files = dialog->selectedFiles();
            if (code == QDialog::Accepted && !files.isEmpty())
                result.success(files.first());
            else
                result.success(QJsonValue());
        });
        dialog->open();
    }

    // Kept so that the parent window is asked for at each call, not once at registration.
    EngineHostPluginRegistrar* registrar_;
    PluginChannel channel_;
};

} // namespace

void FileSelectorPluginRegisterWithRegistrar(EngineHostPluginRegistrarRef registrar)
{
    if (registrar)
        registrar->keep(std::make_shared<FileSelectorPlugin>(registrar));
}
