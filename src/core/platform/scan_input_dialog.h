#pragma once

#include "core/ui/nav/app_page.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <optional>
#include <variant>

class QLineEdit;
class QPushButton;

// The user confirmed this text (already normalised).
struct ScanInputText
{
    QString text;
};
// The user chose the camera.
struct ScanInputUseCamera
{};
using ScanInputResult = std::variant<ScanInputText, ScanInputUseCamera>;

// The dialog in which a scanner gun (or the user) types a code.
class ScanInputDialog : public AppPage
{
    Q_OBJECT
public:
    explicit ScanInputDialog(bool offerCamera, QWidget* parent = nullptr);
    QString routeName() const override { return QStringLiteral("ScanInputDialog"); }
    QSize sizeHint() const override;

    // Modal on the root navigator; a tap outside or Escape gives none.
    static QCoro::Task<std::optional<ScanInputResult>> show(QWidget* context, bool offerCamera);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void submit();
    void textChanged();

    QLineEdit* field_ = nullptr;
    QPushButton* confirm_ = nullptr;
};
