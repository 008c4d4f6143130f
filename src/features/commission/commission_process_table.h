#pragma once

// The process steps of a service's commission: a row per step, closed with its description or
// open with its fields, and the two-tap delete.

#include "core/model/json.h"
#include "features/commission/commission_dialogs.h"

#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QVBoxLayout;

// The rows of a service's process steps: closed rows with their description, open rows with
// their fields, and the two-tap delete.
class ProcessTable : public QWidget
{
public:
    ProcessTable(CommissionSessionPtr session, bool tableEditing, std::function<void(bool)> onEditingChanged);
    void setTableEditing(bool on);
    void rebuild();

private:
    // The editor of one open row; its texts are what the fields hold.
    struct RowEdit
    {
        JsonMap row;
        QString name;
        QString value;
        bool fixed = false;
    };

    RowEdit& editFor(const GoodsCommissionModel& row);
    void dropEdit(const GoodsCommissionModel& row);
    QWidget* rowCard(const GoodsCommissionModel& row, int i, QWidget*& previous);
    QWidget* closedRow(const GoodsCommissionModel& row, const QString& n);
    QWidget* openRow(const GoodsCommissionModel& row, const QString& n, QWidget*& previous);
    RowEdit* find(const JsonMap& key);
    void openEdit(GoodsCommissionModel row);
    void saveRow(GoodsCommissionModel row);
    void deleteRow(const GoodsCommissionModel& row);

    // The tapped button is part of what is rebuilt: rebuild once its click has returned.
    void later(bool tableEditing);
    CommissionSessionPtr session_;
    bool tableEditing_;
    std::function<void(bool)> onEditingChanged_;
    QList<RowEdit> edits_;
    std::optional<JsonMap> pendingDelete_;
    QVBoxLayout* column_;
};
