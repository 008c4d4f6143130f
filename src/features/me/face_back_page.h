#pragma once

// Feedback: the user's comments and a contact (phone or QQ) sent to the business server.

#include "core/model/json.h"
#include "core/ui/nav/app_page.h"

#include <qcoro/qcorotask.h>

class AppTextField;

class FaceBackPage : public AppPage
{
    Q_OBJECT
public:
    explicit FaceBackPage(QWidget* parent = nullptr);
    QString routeName() const override { return QStringLiteral("FaceBackPage"); }

    static JsonMap params(const QString& remark, const QString& contact);
    // An edit that typed one line break: the old text with its selection (or, when the selection
    // is not valid, its end) replaced by exactly "\n".
    static bool isReturnInput(const QString& before, int selectionStart, int selectionEnd, const QString& after);

    QCoro::Task<void> commit();
    bool hintVisible() const { return hintVisible_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setupContent();
    void onRemarkInput();

    AppTextField* contact_ = nullptr;
    AppTextField* remark_ = nullptr;
    QString remarkText_;
    int selectionStart_ = -1;
    int selectionEnd_ = -1;
    bool hintVisible_ = true;
    bool committing_ = false;
};
