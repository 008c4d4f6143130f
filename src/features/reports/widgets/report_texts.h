#pragma once

// Report view kit A: tone-styled texts, the picture-and-lines row, and the date and name texts.

#include "core/model/json.h"
#include "features/reports/widgets/hi_text.h"
#include "features/reports/widgets/report_tone.h"

#include <QWidget>
#include <optional>

class CardLine;

// A plain report text; an empty text takes no space.
class ReportsAText : public SpanText
{
    Q_OBJECT
public:
    ReportsAText(const QString& text, const ReportTextStyle& style, QWidget* parent = nullptr);
};

// A report text with one highlighted term coloured by tone (an explicit colour wins).
class ReportsHiText : public SpanText
{
    Q_OBJECT
public:
    struct Options
    {
        QString text;
        std::optional<QString> highlight;
        ReportTextStyle style = ReportToneStyle::of(14, ReportTone::dark);
        ReportTone tone = ReportTone::money;
        std::optional<QColor> color;
        int maxLines = 0;
    };
    explicit ReportsHiText(Options options, QWidget* parent = nullptr);
    static QList<HiSpan> build(const QWidget* context, const Options& options);
};

// A square picture at the left and two or three lines at the right; with large text the lines
// stand in a column and the row grows with them.
class ReportsAImageLines : public QWidget
{
    Q_OBJECT
public:
    struct Options
    {
        QWidget* image = nullptr;
        double imageSize = 50;
        QWidget* top = nullptr;
        CardLine* middle = nullptr;
        QWidget* bottom = nullptr;
        double topOffset = 5;
        double bottomOffset = 5;
    };
    explicit ReportsAImageLines(Options options, QWidget* parent = nullptr);

    // 14-pixel text reaching 24 pixels or more.
    static bool largeText(double textScale) { return 14 * textScale >= 24; }
    bool usesColumn() const { return column_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();
    Options options_;
    QWidget* lines_ = nullptr;
    bool column_ = false;
};

// "yyyy-MM-dd" of epoch milliseconds; null gives nilText.
QString reportsADateStr(const Json& value, const QString& nilText = QString());
// "yyyy-MM-dd HH:mm:ss" of epoch milliseconds; null gives an empty text.
QString reportsADateTimeStr(const Json& value);
// name[code]
QString reportsANameCode(const QString& name, const QString& code);
