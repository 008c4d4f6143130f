#pragma once

// The consent-proof card of the template editor: the company's uploaded proofs with a tick each
// (up to a maximum), deleting them and uploading new ones. The editor owns the ticked set; every
// change of it is handed over through the callback, never made in place.

#include "features/sms_group/sms_group_flow.h"
#include "features/sms_group/sms_group_records.h"

#include <QStringList>
#include <QWidget>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

class QVBoxLayout;

class SmsGroupMaterialsSection : public QWidget
{
    Q_OBJECT
public:
    struct Options
    {
        std::shared_ptr<SmsGroupGateway> gateway;
        int maximum = 5;
        QStringList selection;
        std::function<void(QStringList)> onChange;
        bool enabled = true;
        // What each upload is built from besides the gateway (storage, delay, host policy).
        SmsGroupMaterialUploader::Options uploader;
    };

    explicit SmsGroupMaterialsSection(Options options, QWidget* parent = nullptr);

    void setSelection(const QStringList& selection);
    void setSectionEnabled(bool enabled);
    bool uploading() const { return uploading_; }
    const std::optional<QList<SmsGroupMaterial>>& materials() const { return materials_; }

    QCoro::Task<void> load();
    QCoro::Task<void> upload();
    QCoro::Task<void> remove(SmsGroupMaterial material);
    void toggle(const QString& id, bool ticked);

private:
    void rebuild();
    QWidget* materialRow(const SmsGroupMaterial& material);

    Options options_;
    std::optional<QList<SmsGroupMaterial>> materials_;
    std::exception_ptr error_;
    bool uploading_ = false;
    double progress_ = 0;
    QWidget* body_ = nullptr;
    QVBoxLayout* column_ = nullptr;
};
