#pragma once

#include "core/model/json_model.h"
#include "core/net/answer_parse.h"

#include <QList>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

// The server's paging envelope around one page of rows.
class PageData : public JsonModel
{
public:
    using JsonModel::JsonModel;
    QString className() const override { return QStringLiteral("PageData"); }

    qint64 PageNumber() const { return integer(u"PageNumber"_s); } // pages in total
    qint64 PN() const { return integer(u"PN"_s); } // page held, from 1
    qint64 PageSize() const { return integer(u"PageSize"_s); }
    qint64 TotalNumber() const { return integer(u"TotalNumber"_s); }
    QList<JsonMap> DataArr() const { return mapListOf(u"DataArr"_s); }

    // The paging summary in the current language.
    QString label() const;

    // The envelope of an answer's data: the map under "PageData" when present, else the map itself.
    static PageData from(const Json& data);
};

// One fetched page: its rows as models and its envelope (none for unpaged lists).
template <typename M> struct PageResult
{
    QList<M> items;
    std::optional<PageData> pageData;

    // Maps the envelope's rows to models.
    static PageResult fromData(const Json& data)
    {
        PageResult result;
        PageData envelope = PageData::from(data);
        const QList<JsonMap> rows = envelope.DataArr();
        result.items.reserve(rows.size());
        for (const JsonMap& row : rows)
            result.items.append(M(row));
        result.pageData = envelope;
        return result;
    }

    // The same, off the window's thread for a long page, so the window receives ready records.
    // The answer is the caller's no more until this resumes.
    static QCoro::Task<PageResult> read(Json data)
    {
        if (PageData::from(data).raw(u"DataArr"_s).listValue().size() < AnswerParse::kOffThreadRows)
            co_return fromData(data);
        auto made = std::make_shared<PageResult>();
        std::function<void()> work = [made, data] { *made = fromData(data); };
        QCoro::Task<void> reading = AnswerParse::runOffThread(std::move(work));
        co_await std::move(reading);
        co_return std::move(*made);
    }
};
