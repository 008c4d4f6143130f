// The demo's funding-account book: four accounts per shop with their opening amounts, a month of
// movements, opening-amount changes and transfers, all kept in memory per shop. Amounts are kept in
// cents so that a long demo session adds up exactly.

#include "demo_ledger.h"
#include "demo_state.h"

#include "core/model/j.h"
#include "server/loopback_server.h"

#include <QDateTime>
#include <QHash>
#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace demo {

namespace {

// One line of an account's journal. The cents are signed: positive flows into the account,
// negative out of it. The account's name is stored along with its id, so a line can be shown
// without a look-up.
struct Movement
{
    qint64 at = 0; // epoch milliseconds
    QString payTypeId;
    QString payTypeName;
    qint64 cents = 0;
    QString kind;
    QString user;
    QString remark;
};

// Both halves of a transfer carry this kind, and the journal listing compares against it to leave
// transfers out of the totals.
const QString kTransferKind = QStringLiteral("资金互转");

// The current amount is the opening amount plus the account's movements, except those of the kind
// 期初调整: such a change is already part of firstCents.
struct Account
{
    QString id;
    QString name;
    qint64 firstCents = 0;
    qint64 curCents = 0;
};

// The amount is kept as spending, so its sign is the reverse of the journal's: 500 here goes with
// a movement of -500. Names are stored as they were at booking, so a renamed or deleted item does
// not alter past expenses.
struct Expense
{
    QString billId;
    qint64 at = 0; // epoch milliseconds
    QString itemId;
    QString itemName;
    QString payTypeId;
    QString payTypeName;
    QString empName;
    QString user;
    QString remark;
    qint64 cents = 0;
};

// What one shop owns. The expense number just counts up, so the id of a deleted expense is not
// given out again.
struct Book
{
    QList<Account> accounts;
    QList<Movement> journal; // oldest first
    QList<Expense> expenses; // oldest first
    qint64 nextExpense = 1;
};

// Everything the handlers share: a book for each shop asked for so far, and one list of expense
// items for all of them.
struct Books
{
    QHash<QString, Book> byShop;
    // Expense items belong to the company; the demo keeps one list.
    std::optional<JsonList> items;
    qint64 nextItemId = 100;
};

JsonList& itemsOf(Books& books, const JsonMap& data)
{
    // The list is copied from the settings on first use, so edits stay off the settings. The
    // optional tells "not loaded yet" from "empty": once a user has deleted every item, they do
    // not come back.
    if (!books.items)
        books.items = data.value(u"account_book"_s).mapValue().value(u"expense_items"_s).listValue().deepCopy();
    return *books.items;
}

qint64 toCents(const Json& v)
{
    // Rounding is needed because 19.99 * 100 comes out slightly below 1999 in doubles, and cutting
    // it off would lose a cent.
    return qRound64(J::dbl(v) * 100.0);
}

Json money(qint64 cents)
{
    return Json(double(cents) / 100.0);
}

QString yuanText(qint64 cents)
{
    // The sign goes before the currency mark and the digits come from the absolute value: -1205
    // cents reads -¥12.05, with the 5 padded to two places.
    return (cents < 0 ? u"-"_s : QString()) + u"¥"_s + QString::number(qAbs(cents) / 100) + u"."_s
        + QString::number(qAbs(cents) % 100).rightJustified(2, u'0');
}

// Builds a shop's first book from the settings. It fills the accounts, then the journal, then the
// expenses, and stops early with what it has when a list needed for the next part is empty.
Book seed(const JsonMap& data, const QString& shopId)
{
    Book book;
    const JsonMap cfg = data.value(u"account_book"_s).mapValue();
    for (const Json& row : cfg.value(u"accounts"_s).listValue()) {
        const JsonMap m = row.mapValue();
        const qint64 first = toCents(m.value(u"FIRSTMONEY"_s));
        // The opening amount fills both fields; the movements below then change the current one
        // alone.
        book.accounts.append({J::str(m.value(u"PAYTYPEID"_s)), J::str(m.value(u"PAYTYPENAME"_s)), first, first});
    }
    const JsonList kinds = cfg.value(u"kinds"_s).listValue();
    const JsonList users = cfg.value(u"operators"_s).listValue();
    // The picks below take remainders by the sizes of these lists, so none of them may be empty.
    if (book.accounts.isEmpty() || kinds.isEmpty() || users.isEmpty())
        return book;
    // A month of movements, different per shop so a switch shows.
    const qint64 shopSalt = qHash(shopId) % 7;
    const QDateTime now = QDateTime::currentDateTime();
    // Runs from thirty days ago up to today, which gives 93 movements in the oldest-first order
    // the journal keeps.
    for (int day = 30; day >= 0; --day) {
        for (int k = 0; k < 3; ++k) {
            const int n = day * 3 + k + int(shopSalt);
            Account& a = book.accounts[n % book.accounts.size()];
            // Kinds walk apart from the accounts, so every account sees every kind.
            const QString kind = J::str(kinds.at((n / book.accounts.size() + n) % kinds.size()));
            const bool out = kind == u"店铺支出"_s || kind == u"商品采购"_s;
            // The product scatters the amounts, yet they stay the same for the same n. Spending
            // lies between 5.00 and 154.99, income between 10.00 and 409.99. For n = 10 that is
            // -46.90 or 401.90.
            const qint64 cents = out ? -(500 + (n * 7919) % 15000) : 1000 + (n * 7919) % 40000;
            // The balance moves with every line added to the journal, so the two agree from the
            // start.
            a.curCents += cents;
            // The three movements start from 9, 12 and 15 o'clock, plus at most 49 minutes, so
            // they cannot change places within a day.
            const QDateTime at = now.addDays(-day).date().startOfDay().addSecs(9 * 3600 + k * 3 * 3600 + n % 50 * 60);
            book.journal.append(
                {at.toMSecsSinceEpoch(), a.id, a.name, cents, kind, J::str(users.at(n % users.size())), QString()});
        }
    }
    // Sixty expenses over the month, two a day, against the items and accounts in turn.
    const JsonList items = cfg.value(u"expense_items"_s).listValue();
    const JsonList handlers = cfg.value(u"handlers"_s).listValue();
    // Same reason as above: the remainders below need lists that are not empty.
    if (items.isEmpty() || handlers.isEmpty())
        return book;
    // These rows fill the expense list alone; they add no journal line and leave the account
    // amounts as the movements made them.
    for (int day = 29; day >= 0; --day) {
        for (int k = 0; k < 2; ++k) {
            const int n = day * 2 + k + int(shopSalt);
            const JsonMap item = items.at(n % items.size()).mapValue();
            const Account& a = book.accounts.at(n % book.accounts.size());
            QDateTime at = now.addDays(-day).date().startOfDay().addSecs(10 * 3600 + k * 5 * 3600 + n % 40 * 60);
            // Today's expenses lie behind the moment the demo starts.
            if (at > now)
                at = now.addSecs(-(2 - k) * 1800);
            // Numbers run from 1 to 60, so the first expense a user books gets 61. The shop id is
            // part of the bill id, which keeps bills of different shops apart.
            book.expenses.append({u"ZC"_s + shopId + u"-"_s + QString::number(book.nextExpense++),
                                  at.toMSecsSinceEpoch(), J::str(item.value(u"ID"_s)), J::str(item.value(u"NAME"_s)),
                                  a.id, a.name, J::str(handlers.at(n % handlers.size())),
                                  J::str(users.at(n % users.size())), n % 3 == 0 ? u"月度"_s : QString(),
                                  2000 + (n * 4099) % 50000});
        }
    }
    return book;
}

// Seeds a shop's book when it is first asked for and returns the kept one afterwards. The
// reference points into the hash, and inserting another shop may move it, so a handler should
// fetch one book and not hold it across a second call.
Book& bookOf(Books& books, const JsonMap& data, const QString& shopId)
{
    auto it = books.byShop.find(shopId);
    if (it == books.byShop.end())
        it = books.byShop.insert(shopId, seed(data, shopId));
    return *it;
}

// An account of the book, else a company pay type taken in as a new account with nothing on it.
Account* accountOf(Book& book, const JsonMap& data, const QString& id)
{
    // The pointer leads into the account list. A later call that takes in a new account can move
    // the list, so look the first account up again after a second call.
    for (Account& a : book.accounts)
        if (a.id == id)
            return &a;
    for (const Json& row : data.value(u"pay_types"_s).mapValue().value(u"List"_s).listValue()) {
        const JsonMap m = row.mapValue();
        // An empty id is never taken as a pay type, so a request without one finds nothing.
        if (J::str(m.value(u"ID"_s)) == id && !id.isEmpty()) {
            // The new account stays in the book and shows in the account list from then on.
            book.accounts.append({id, J::str(m.value(u"NAME"_s)), 0, 0});
            return &book.accounts.last();
        }
    }
    return nullptr;
}

// Changes the amount and the journal together. Handlers should move money through here, with
// positive cents flowing in, or the two drift apart. The line is stamped with the present moment,
// and the user is a fixed name.
void record(Book& book, Account& a, qint64 cents, const QString& kind, const QString& remark)
{
    a.curCents += cents;
    book.journal.append({QDateTime::currentMSecsSinceEpoch(), a.id, a.name, cents, kind, u"店长"_s, remark});
}

QString itemName(Books& books, const JsonMap& data, const QString& id)
{
    // An empty result means no such item, and the booking handler refuses on it. An empty id
    // matches nothing.
    for (const Json& item : itemsOf(books, data))
        if (!id.isEmpty() && J::str(item.mapValue().value(u"ID"_s)) == id)
            return J::str(item.mapValue().value(u"NAME"_s));
    return QString();
}

// The staff of every company, as the employee picker lists them.
QString employeeName(const JsonMap& data, const QString& id)
{
    const JsonMap byCompany = data.value(u"fast_sale"_s).mapValue().value(u"employees"_s).mapValue();
    // The first employee with this id in any company is taken; an empty result makes the booking
    // fail.
    for (const auto& company : byCompany)
        for (const Json& e : company.second.listValue())
            if (!id.isEmpty() && J::str(e.mapValue().value(u"ID"_s)) == id)
                return J::str(e.mapValue().value(u"NAME"_s));
    return QString();
}

} // namespace

void installAccountBookHandlers(LoopbackServer& server, const StatePtr& st)
{
    // Each handler keeps its own share of this pointer, so the books live as long as the handlers
    // do. Nothing is written to disk here, so a restart seeds them again.
    auto books = std::make_shared<Books>();

    server.on(u"210020901"_s, [st, books](const LoopbackRequest& r) {
        Book& book = bookOf(*books, st->data, r.param(u"ShopId"_s));
        JsonList list;
        for (const Account& a : book.accounts)
            list.append(Json(JsonMap{{u"PAYTYPEID"_s, a.id},
                                     {u"PAYTYPENAME"_s, a.name},
                                     {u"FIRSTMONEY"_s, money(a.firstCents)},
                                     {u"CURMONEY"_s, money(a.curCents)}}));
        return LoopbackReply::ok(JsonMap{{u"List"_s, list}});
    });

    // A new opening amount moves the balance by the difference.
    server.on(u"210020903"_s, [st, books](const LoopbackRequest& r) {
        Book& book = bookOf(*books, st->data, r.param(u"ShopId"_s));
        Account* a = accountOf(book, st->data, r.param(u"PayTypeId"_s));
        if (!a)
            return LoopbackReply::fail(u"资金账户不存在"_s);
        const qint64 first = toCents(Json(r.param(u"FirstMoney"_s)));
        // Raising the opening amount from 1000 to 1200 lifts a current amount of 1500 to 1700. An
        // unchanged amount leaves no line in the journal.
        const qint64 delta = first - a->firstCents;
        a->firstCents = first;
        if (delta != 0)
            record(book, *a, delta, u"期初调整"_s, QString());
        return LoopbackReply::ok();
    });

    server.on(u"210020905"_s, [st, books](const LoopbackRequest& r) {
        Book& book = bookOf(*books, st->data, r.param(u"ShopId"_s));
        const QString outId = r.param(u"OutPaytypeId"_s);
        const QString inId = r.param(u"InPaytypeId"_s);
        // Tested before any look-up, so a refused request takes no new account into the book.
        if (outId == inId)
            return LoopbackReply::fail(u"转出账户和转入账户不能相同"_s);
        Account* out = accountOf(book, st->data, outId);
        // The receiving account is looked up only if the paying one exists; otherwise an unknown
        // payer would still leave a new account behind.
        Account* in = out ? accountOf(book, st->data, inId) : nullptr;
        // The second look-up may have grown the list: find the out account again.
        out = accountOf(book, st->data, outId);
        if (!out || !in)
            return LoopbackReply::fail(u"资金账户不存在"_s);
        const qint64 cents = toCents(Json(r.param(u"Money"_s)));
        // The test comes after rounding to cents, so 0.004 is refused as zero.
        if (cents <= 0)
            return LoopbackReply::fail(u"转账金额必须大于零"_s);
        // Money moves only as far as the account holds it.
        if (cents > out->curCents)
            return LoopbackReply::fail(u"转出账户余额不足，当前余额"_s + yuanText(out->curCents));
        const QString remark = r.param(u"Remark"_s);
        // The two lines have opposite amounts and the same kind and remark, so the shop's total
        // stays the same.
        record(book, *out, -cents, kTransferKind, remark);
        record(book, *in, cents, kTransferKind, remark);
        return LoopbackReply::ok();
    });

    // The expense items, twenty a page.
    server.on(u"210020801_v1"_s, [st, books](const LoopbackRequest& r) {
        const JsonList& items = itemsOf(*books, st->data);
        const qint64 pn = qMax<qint64>(1, r.param(u"PN"_s).toLongLong());
        constexpr int kPage = 20;
        JsonList rows;
        // With 45 items, page 3 covers indexes 40 to 44. A page past the end gives no rows and
        // still succeeds.
        for (qint64 i = (pn - 1) * kPage; i < qMin<qint64>(items.size(), pn * kPage); ++i)
            rows.append(items.at(i).deepCopy());
        // Rounds up, so 45 items make 3 pages, and an empty list still counts as one.
        const qint64 pages = qMax<qint64>(1, (items.size() + kPage - 1) / kPage);
        return LoopbackReply::ok(JsonMap{{u"PageData"_s,
                                          JsonMap{{u"PN"_s, pn},
                                                  {u"PageNumber"_s, pages},
                                                  {u"PageSize"_s, kPage},
                                                  {u"TotalNumber"_s, qint64(items.size())},
                                                  {u"DataArr"_s, rows}}}});
    });

    server.on(u"210020803"_s, [st, books](const LoopbackRequest& r) {
        JsonList& items = itemsOf(*books, st->data);
        const QString name = r.param(u"Name"_s).trimmed();
        if (name.isEmpty())
            return LoopbackReply::fail(u"支出项目不能为空"_s);
        const QString id = r.param(u"Id"_s);
        // No id means a new item, which takes the next number; with an id, the item is replaced
        // where it stands and keeps its place in the list.
        if (id.isEmpty()) {
            items.append(Json(JsonMap{{u"ID"_s, QString::number(books->nextItemId++)},
                                      {u"NAME"_s, name},
                                      {u"REMARK"_s, r.param(u"Remark"_s)}}));
            return LoopbackReply::ok();
        }
        for (qsizetype i = 0; i < items.size(); ++i) {
            if (J::str(items.at(i).mapValue().value(u"ID"_s)) == id) {
                // The whole entry is rebuilt, so any field other than these three is dropped by an
                // edit.
                items[i] = Json(JsonMap{{u"ID"_s, id}, {u"NAME"_s, name}, {u"REMARK"_s, r.param(u"Remark"_s)}});
                return LoopbackReply::ok();
            }
        }
        return LoopbackReply::fail(u"支出项目不存在"_s);
    });

    server.on(u"210020804_v1"_s, [st, books](const LoopbackRequest& r) {
        JsonList& items = itemsOf(*books, st->data);
        const QString id = r.param(u"Id"_s);
        for (qsizetype i = 0; i < items.size(); ++i) {
            if (!id.isEmpty() && J::str(items.at(i).mapValue().value(u"ID"_s)) == id) {
                // Removing shifts the later indexes, so the loop must end here.
                items.removeAt(i);
                return LoopbackReply::ok();
            }
        }
        return LoopbackReply::fail(u"支出项目不存在"_s);
    });

    // Newest first, twenty a page, with the range's income and spending as the summary.
    server.on(u"210020907"_s, [st, books](const LoopbackRequest& r) {
        Book& book = bookOf(*books, st->data, r.param(u"ShopId"_s));
        const bool anyAccount = !r.hasParam(u"PayTypeId"_s) || r.param(u"PayTypeId"_s).isEmpty();
        const QString payTypeId = r.param(u"PayTypeId"_s);
        const QDate begin = QDate::fromString(r.param(u"BeginDate"_s), u"yyyy-MM-dd"_s);
        const QDate end = QDate::fromString(r.param(u"EndDate"_s), u"yyyy-MM-dd"_s);
        // Points into the journal instead of copying it. That holds because nothing is added to
        // the journal before the reply is built.
        QList<const Movement*> rows;
        qint64 in = 0;
        qint64 out = 0;
        for (auto it = book.journal.crbegin(); it != book.journal.crend(); ++it) {
            const QDate day = QDateTime::fromMSecsSinceEpoch(it->at).date();
            // Both end days are included. A date that is missing or does not parse leaves its side
            // of the range open.
            if ((begin.isValid() && day < begin) || (end.isValid() && day > end))
                continue;
            if (!anyAccount && it->payTypeId != payTypeId)
                continue;
            // The row is listed before the transfer test, so transfers show in the list and are
            // missing from the totals alone. With one account chosen they count: moving 100 out of
            // it adds 100 to its spending.
            rows.append(&*it);
            // Across all accounts a transfer is neither income nor expense: its two halves cancel.
            if (anyAccount && it->kind == kTransferKind)
                continue;
            (it->cents < 0 ? out : in) += it->cents;
        }
        const qint64 pn = qMax<qint64>(1, r.param(u"PN"_s).toLongLong());
        constexpr int kPage = 20;
        const qint64 pages = qMax<qint64>(1, (rows.size() + kPage - 1) / kPage);
        JsonList list;
        for (qint64 i = (pn - 1) * kPage; i < qMin<qint64>(rows.size(), pn * kPage); ++i) {
            const Movement& m = *rows.at(i);
            // The number counts over the whole result, so page 2 starts at 21.
            list.append(Json(JsonMap{{u"RN"_s, i + 1},
                                     {u"WRITETIME"_s, m.at},
                                     {u"PAYTYPENAME"_s, m.payTypeName},
                                     {u"MONEY"_s, money(m.cents)},
                                     {u"BILLTYPENAME"_s, m.kind},
                                     {u"USERNAME"_s, m.user},
                                     {u"DATESTR"_s, QDateTime::fromMSecsSinceEpoch(m.at).toString(u"yyyy-MM-dd"_s)},
                                     {u"SM"_s, m.remark}}));
        }
        // Spending was summed as a negative figure and is turned round for display. Both sums
        // cover the whole range, not just the page shown.
        const QString sum = u"收入:"_s + yuanText(in) + u"  支出:"_s + yuanText(-out);
        return LoopbackReply::ok(JsonMap{{u"SumText"_s, sum},
                                         {u"PageData"_s,
                                          JsonMap{{u"PN"_s, pn},
                                                  {u"PageNumber"_s, pages},
                                                  {u"PageSize"_s, kPage},
                                                  {u"TotalNumber"_s, qint64(rows.size())},
                                                  {u"DataArr"_s, list}}}});
    });

    // A booked expense leaves its account and becomes a bill of the shop, which the bill lists show.
    server.on(u"210020810"_s, [st, books](const LoopbackRequest& r) {
        const QString shopId = r.param(u"ShopId"_s);
        Book& book = bookOf(*books, st->data, shopId);
        // Item, account, employee and amount are all checked before anything is booked, so a
        // refused request moves no money and uses up no expense number.
        const QString name = itemName(*books, st->data, r.param(u"ItemId"_s));
        if (name.isEmpty())
            return LoopbackReply::fail(u"支出项目不存在"_s);
        Account* a = accountOf(book, st->data, r.param(u"PayTypeId"_s));
        if (!a)
            return LoopbackReply::fail(u"支付方式不存在"_s);
        const QString emp = employeeName(st->data, r.param(u"EmpId"_s));
        if (emp.isEmpty())
            return LoopbackReply::fail(u"经手人不存在"_s);
        const qint64 cents = toCents(Json(r.param(u"Money"_s)));
        // Only zero is refused. A negative amount goes through and puts money back: -5.00 becomes
        // a movement of +5.00.
        if (cents == 0)
            return LoopbackReply::fail(u"支出金额不能为零"_s);
        // A missing date converts to 0 and means now. The date belongs to the expense; the journal
        // line made by record is stamped with the present moment.
        const qint64 at = r.param(u"BillDate"_s).toLongLong();
        Expense e{u"ZC"_s + shopId + u"-"_s + QString::number(book.nextExpense++),
                  at > 0 ? at : QDateTime::currentMSecsSinceEpoch(),
                  r.param(u"ItemId"_s),
                  name,
                  a->id,
                  a->name,
                  emp,
                  operatorName(*st, r),
                  r.param(u"Remark"_s),
                  cents};
        record(book, *a, -cents, u"店铺支出"_s, e.remark);
        // No member belongs to a shop expense, so the bill is opened without one.
        JsonMap bill = openBill(*st, r, {e.billId, 10, u"店铺支出"_s, QString()}, std::nullopt);
        // The bill takes the expense's own date, so the bill lists and the expense list agree on a
        // backdated booking.
        bill.insert(u"WRITETIME"_s, timeText(e.at));
        bill.insert(u"PAYTYPENAME"_s, e.payTypeName);
        bill.insert(u"EXPENDMONEY"_s, money(cents));
        bill.insert(u"ITEMNAME"_s, e.itemName);
        bill.insert(u"EMPNAME"_s, e.empName);
        book.expenses.append(e);
        return LoopbackReply::ok();
    });

    // A deleted expense goes back to its account; its bill reads as voided.
    server.on(u"210020811_1"_s, [st, books](const LoopbackRequest& r) {
        if (!r.hasParam(u"BillId"_s) || r.param(u"BillId"_s).isEmpty())
            return LoopbackReply::fail(u"单据不存在"_s);
        Book& book = bookOf(*books, st->data, r.param(u"ShopId"_s));
        for (qsizetype i = 0; i < book.expenses.size(); ++i) {
            const Expense e = book.expenses.at(i);
            if (e.billId != r.param(u"BillId"_s))
                continue;
            // The first movement stays in the journal and a second one with the opposite sign is
            // added, so the history shows both the spending and its return.
            if (Account* a = accountOf(book, st->data, e.payTypeId))
                record(book, *a, e.cents, u"删除店铺支出"_s, e.remark);
            // An expense made up by seed had no bill opened for it there, so finding none is no
            // error.
            if (std::optional<JsonMap> bill = billById(*st, e.billId)) {
                bill->insert(u"ISCANCEL"_s, true);
                bill->insert(u"CANCELTIME"_s, timeText(QDateTime::currentMSecsSinceEpoch()));
            }
            // The numbering does not go back, and leaving right after the removal keeps the loop
            // from using a shifted index.
            book.expenses.removeAt(i);
            return LoopbackReply::ok();
        }
        return LoopbackReply::fail(u"单据不存在"_s);
    });

    // Newest first, twenty a page, by day range, item and payment method, with the range's total.
    server.on(u"210020812_v1"_s, [st, books](const LoopbackRequest& r) {
        Book& book = bookOf(*books, st->data, r.param(u"ShopId"_s));
        const QString itemId = r.param(u"ItemId"_s);
        const QString payTypeId = r.param(u"PayTypeId"_s);
        const QDate begin = QDate::fromString(r.param(u"BeginDate"_s), u"yyyy-MM-dd"_s);
        const QDate end = QDate::fromString(r.param(u"EndDate"_s), u"yyyy-MM-dd"_s);
        QList<const Expense*> rows;
        qint64 total = 0;
        for (auto it = book.expenses.crbegin(); it != book.expenses.crend(); ++it) {
            const QDate day = QDateTime::fromMSecsSinceEpoch(it->at).date();
            if ((begin.isValid() && day < begin) || (end.isValid() && day > end))
                continue;
            // An empty filter lets every expense through; when both are given, both must match.
            if ((!itemId.isEmpty() && it->itemId != itemId) || (!payTypeId.isEmpty() && it->payTypeId != payTypeId))
                continue;
            rows.append(&*it);
            // Summed before paging, so the total covers the whole range and not the page alone.
            total += it->cents;
        }
        // Newest first by the expense's own date, which a booking may set in the past.
        std::stable_sort(rows.begin(), rows.end(), [](const Expense* a, const Expense* b) { return a->at > b->at; });
        // An unknown shop falls back to an empty company map, so the name look-up still runs.
        const QString shopName =
            shopNameIn(companyOfShopId(st->companies, r.param(u"ShopId"_s)).value_or(JsonMap()), r.param(u"ShopId"_s));
        const qint64 pn = qMax<qint64>(1, r.param(u"PN"_s).toLongLong());
        constexpr int kPage = 20;
        const qint64 pages = qMax<qint64>(1, (rows.size() + kPage - 1) / kPage);
        JsonList list;
        // The page bounds follow the journal listing: page 2 covers rows 21 to 40, cut at the end
        // of the list.
        for (qint64 i = (pn - 1) * kPage; i < qMin<qint64>(rows.size(), pn * kPage); ++i) {
            const Expense& e = *rows.at(i);
            list.append(Json(JsonMap{{u"RN"_s, i + 1},
                                     {u"BILLID"_s, e.billId},
                                     {u"SHOPID"_s, r.param(u"ShopId"_s)},
                                     {u"SHOPNAME"_s, shopName},
                                     {u"DATESTR"_s, timeText(e.at)},
                                     {u"ITEMNAME"_s, e.itemName},
                                     {u"EXPENDMONEY"_s, money(e.cents)},
                                     {u"PAYTYPENAME"_s, e.payTypeName},
                                     {u"USERNAME"_s, e.user},
                                     {u"EMPNAME"_s, e.empName},
                                     {u"REMARK"_s, e.remark}}));
        }
        // Three expenses of 12.05, 20 and 30 read 共3笔  合计支出:¥62.05.
        const QString sum = u"共"_s + QString::number(rows.size()) + u"笔  合计支出:"_s + yuanText(total);
        return LoopbackReply::ok(JsonMap{{u"SumText"_s, sum},
                                         {u"PageData"_s,
                                          JsonMap{{u"PN"_s, pn},
                                                  {u"PageNumber"_s, pages},
                                                  {u"PageSize"_s, kPage},
                                                  {u"TotalNumber"_s, qint64(rows.size())},
                                                  {u"DataArr"_s, list}}}});
    });
}

} // namespace demo
