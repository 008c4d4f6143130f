#pragma once

// The remark of a report row: "备注说明:" and the remark as the server sent it; no remark, no height.

#include "core/model/json.h"
#include "core/ui/theme/theme_follower.h"

#include <QWidget>

class ElidedLabel;

class RemarkLine : public ThemeFollower<QWidget>
{
    Q_OBJECT
public:
    RemarkLine(const Json& remark, int top = 5, QWidget* parent = nullptr);

    // The line's text, empty without a remark.
    QString text() const;
    static QString textOf(const Json& remark);

private:
    void applyTheme() override;
    ElidedLabel* label_ = nullptr;
};
