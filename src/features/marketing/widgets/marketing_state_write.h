#pragma once

// Stopping a running record or resuming a stopped one (a discount activity, a discounted
// product): the question first, then the write through RecordWrite; the page closes once done.

#include <QString>
#include <functional>
#include <qcoro/qcorotask.h>

class QWidget;

struct MarketingStateWrite
{
    QString stopCode, resumeCode;
    QString stopQuestion, resumeQuestion;
    QString stoppedText, resumedText;
    QString purview; // none: the write needs no permission
    std::function<void(bool busy)> busy;

    // Resumes the record `billId` when `stopped`, else stops it. A failure that is not the
    // server's word is told as an operation that failed.
    QCoro::Task<void> run(QWidget* page, bool stopped, QString billId) const;
};
