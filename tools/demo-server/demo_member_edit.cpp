// The demo's answers for adding and editing members and the self-registration code.
#include "demo_ledger.h"

#include "core/model/j.h"
#include "server/loopback_server.h"

#include <QCryptographicHash>
#include <QDateTime>

using namespace Qt::StringLiterals;

namespace {

// Answers the member forms: the tags to choose from, the next free card number, and adding,
// editing and deleting a member. Each request is traced from its shop to a company, whose member
// list comes from demo::members, the same list the member list and care handlers read. The
// handlers change that list or its records in place and write nothing back, relying on JSON copies
// sharing their data with the state. Duplicates and unknown members are refused before anything is
// changed, so a failed request leaves the member records as they were.
JsonMap area(const demo::StatePtr& st)
{
    return st->data.value(u"member_edit"_s).mapValue();
}

// Empty when the request's shop belongs to no known company.
QString companyIdOf(const demo::StatePtr& st, const LoopbackRequest& r)
{
    const auto company = demo::companyOfShop(st->companies, r);
    return company ? J::str(company->value(u"CompanyID"_s)) : QString();
}

// The company's members: the list the member list answers from.
JsonList membersOf(const demo::StatePtr& st, const QString& companyId)
{
    return demo::members(*st, companyId);
}

// Position of the first member whose field equals the value exactly, case included, or -1. The
// same search serves ids, card numbers and phone numbers.
qsizetype indexOfMember(const JsonList& members, const QString& key, const QString& value)
{
    for (qsizetype i = 0; i < members.size(); ++i)
        if (J::str(members.at(i).mapValue().value(key)) == value)
            return i;
    return -1;
}

// Gives 32 lowercase hex digits of the text's UTF-8 bytes; digests are compared as text, so the
// case matters.
QString md5Hex(const QString& text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

// Only an 11-character number is masked: 13900001234 becomes 139****1234. Shorter, longer or empty
// text comes back unchanged.
QString masked(const QString& phone)
{
    return phone.size() == 11 ? phone.left(3) + u"****"_s + phone.right(4) : phone;
}

// Numbers handed out count up from the data's first one, skipping any already on a card.
QString nextCardNumber(const demo::StatePtr& st, const QString& companyId)
{
    // The counter lives in the run's state. On the first use the entry is not an integer yet, so
    // counting starts from the data's firstCardNumber. One counter serves all companies, while the
    // check for taken numbers looks at the asking company only.
    Json& counter = st->data[u"member_edit_next"_s];
    qint64 next = counter.isInt() ? counter.intValue() : J::integer(area(st).value(u"firstCardNumber"_s));
    const JsonList members = membersOf(st, companyId);
    QString code;
    // With next at 1005 and V1005 already on a card, the loop tries V1006, returns it and leaves
    // 1007 in the counter.
    do {
        code = u"V"_s + QString::number(next++);
    } while (indexOfMember(members, u"CODE"_s, code) >= 0);
    // Stored as soon as a number is handed out, so two forms open at once get different numbers; a
    // number whose form is never saved is not offered again.
    counter = Json(next);
    return code;
}

} // namespace

namespace demo {

void installMemberEditHandlers(LoopbackServer& server, const StatePtr& st)
{
    server.on(u"210020140"_s, [st](const LoopbackRequest& r) {
        JsonMap data;
        data.insert(u"List"_s, area(st).value(u"vipFlags"_s).mapValue().value(companyIdOf(st, r)));
        return LoopbackReply::ok(data);
    });

    // Asking for a number already uses it up, though the add request may still send a different
    // code, which is checked there.
    server.on(u"2100127_12"_s, [st](const LoopbackRequest& r) {
        JsonMap data;
        data.insert(u"Code"_s, nextCardNumber(st, companyIdOf(st, r)));
        return LoopbackReply::ok(data);
    });

    server.on(u"210020102"_s, [st](const LoopbackRequest& r) {
        const QString companyId = companyIdOf(st, r);
        JsonList members = membersOf(st, companyId);
        const QString code = r.param(u"Code"_s);
        // Both duplicate checks come before the record is built and look only within this company,
        // so another company may have the same card or phone number.
        if (indexOfMember(members, u"CODE"_s, code) >= 0)
            return LoopbackReply::fail(u"会员卡号已存在"_s);
        if (indexOfMember(members, u"MOBILENO"_s, r.param(u"PhoneNo"_s)) >= 0)
            return LoopbackReply::fail(u"手机号码已存在"_s);
        JsonMap member;
        // Company id, V and the current time in milliseconds: company 9002 at 1700000000000 gives
        // 9002V1700000000000.
        member.insert(u"ID"_s, companyId + u"V"_s + QString::number(QDateTime::currentMSecsSinceEpoch()));
        member.insert(u"CODE"_s, code);
        member.insert(u"CODEDISPLAY"_s, code);
        member.insert(u"NAME"_s, r.param(u"Name"_s));
        member.insert(u"MOBILENO"_s, r.param(u"PhoneNo"_s));
        member.insert(u"MOBILENODISPLAY"_s, masked(r.param(u"PhoneNo"_s)));
        member.insert(u"SEX"_s, r.param(u"Sex"_s).toLongLong());
        // Empty or non-numeric text reads as 0, which stands for no date. The key is then left
        // out, because the birthday filter takes a missing BIRTHDATE to mean unknown, whereas a
        // stored 0 would count as a birthday in 1970.
        const qint64 birth = r.param(u"BirthDate"_s).toLongLong();
        if (birth != 0)
            member.insert(u"BIRTHDATE"_s, birth);
        member.insert(u"IMAGEURL"_s, QString());
        member.insert(u"VIPFLAG"_s, r.param(u"VipFlag"_s));
        const QString level = r.param(u"LevelID"_s);
        if (!level.isEmpty()) {
            member.insert(u"DISCOUNTTYPEID"_s, level);
            const JsonList types = st->data.value(u"pickers"_s)
                                       .mapValue()
                                       .value(u"discountTypes"_s)
                                       .mapValue()
                                       .value(companyId)
                                       .listValue();
            // The name and rate are copied into the record because the member list filters by
            // DISCOUNTTYPENAME and not by id. A level that is not among the company's types leaves
            // only its id.
            for (const Json& t : types)
                if (J::str(t.mapValue().value(u"ID"_s)) == level) {
                    member.insert(u"DISCOUNTTYPENAME"_s, t.mapValue().value(u"NAME"_s));
                    member.insert(u"DISCOUNTRATE"_s, t.mapValue().value(u"RATE"_s));
                }
        }
        // The figures start as real zeros. With PAYCOUNT 0 the member stays out of the list's
        // PayCount filter until a purchase is counted.
        member.insert(u"MONEY"_s, qint64(0));
        member.insert(u"INTEGRAL"_s, qint64(0));
        member.insert(u"OWEMONEY"_s, qint64(0));
        member.insert(u"COUPONNUM"_s, qint64(0));
        member.insert(u"PAYCOUNT"_s, qint64(0));
        member.insert(u"STATUS"_s, qint64(1));
        // The form sends the digits as typed; the member record keeps their MD5, which is what the
        // balance payment compares and what setting the password again stores.
        const QString passwd = r.param(u"Passwd"_s);
        // An empty field switches the password off and stores an empty string; hashing it would
        // store the digest of empty text, which looks like a real password.
        member.insert(u"ISUSEPASSWD"_s, !passwd.isEmpty());
        member.insert(u"PASSWORD"_s, passwd.isEmpty() ? QString() : md5Hex(passwd));
        member.insert(u"ISFOREVER"_s, true);
        member.insert(u"INVALIDDATE"_s, qint64(0));
        member.insert(u"SHOPID"_s, r.param(u"ShopID"_s));
        member.insert(u"QQ"_s, r.param(u"QQ"_s));
        member.insert(u"WECHAT"_s, r.param(u"WeChat"_s));
        member.insert(u"EMAIL"_s, r.param(u"EMail"_s));
        member.insert(u"ADDRESS"_s, r.param(u"Address"_s));
        member.insert(u"REMARK"_s, r.param(u"Remark"_s));
        // When it joined, which the registration figures count.
        member.insert(u"REGTIME"_s, QDateTime::currentMSecsSinceEpoch());
        // Put at the front, so the new member heads the unsorted member list. Inserting into the
        // shared list is what saves it.
        members.insert(0, Json(member));
        demo::startEmptyHistory(*st, J::str(member.value(u"ID"_s)));
        return LoopbackReply::ok(JsonMap());
    });

    server.on(u"210020110"_s, [st](const LoopbackRequest& r) {
        JsonList members = membersOf(st, companyIdOf(st, r));
        const qsizetype at = indexOfMember(members, u"ID"_s, r.param(u"VipID"_s));
        if (at < 0)
            return LoopbackReply::fail(u"会员不存在"_s);
        const QString code = r.param(u"VipCode"_s);
        const qsizetype sameCode = indexOfMember(members, u"CODE"_s, code);
        // Finding the code on the member being edited is fine, since the form sends it back
        // unchanged; only a different member's card is a clash.
        if (sameCode >= 0 && sameCode != at)
            return LoopbackReply::fail(u"会员卡号已存在"_s);
        // This map shares its data with the record in the list, so the inserts below are the save.
        JsonMap member = members.at(at).mapValue();
        // Pairs of request field and record key. The edit form's names differ from the add form's:
        // VipCode for Code, VipName for Name, MobileNo for PhoneNo, and address in lower case.
        // These nine are written without asking whether the request carries them.
        const std::pair<const char16_t*, const char16_t*> fields[] = {
            {u"VipCode", u"CODE"},    {u"VipName", u"NAME"},    {u"MobileNo", u"MOBILENO"},
            {u"VipFlag", u"VIPFLAG"}, {u"address", u"ADDRESS"}, {u"EMail", u"EMAIL"},
            {u"Remark", u"REMARK"},   {u"QQ", u"QQ"},           {u"WeChat", u"WECHAT"},
        };
        for (const auto& [param, key] : fields)
            member.insert(QString::fromUtf16(key), r.param(QString::fromUtf16(param)));
        // CODEDISPLAY and MOBILENODISPLAY are derived from fields just changed and must be renewed
        // with them, or the old number would go on showing.
        member.insert(u"CODEDISPLAY"_s, code);
        member.insert(u"MOBILENODISPLAY"_s, masked(r.param(u"MobileNo"_s)));
        member.insert(u"SEX"_s, r.param(u"Sex"_s).toLongLong());
        // A request without BirthDate leaves the stored date alone; LevelID below is treated the
        // same way.
        if (r.paramNames().contains(u"BirthDate"_s))
            member.insert(u"BIRTHDATE"_s, r.param(u"BirthDate"_s).toLongLong());
        if (r.paramNames().contains(u"LevelID"_s))
            member.insert(u"DISCOUNTTYPEID"_s, r.param(u"LevelID"_s));
        return LoopbackReply::ok(JsonMap());
    });

    server.on(u"210020110_01"_s, [st](const LoopbackRequest& r) {
        JsonList members = membersOf(st, companyIdOf(st, r));
        const qsizetype at = indexOfMember(members, u"ID"_s, r.param(u"VipID"_s));
        if (at < 0)
            return LoopbackReply::fail(u"会员不存在"_s);
        // A deleted member from the seed data does not come back on the next request, because
        // demo::members joins the seed rows only once per company and run.
        members.removeAt(at);
        return LoopbackReply::ok(JsonMap());
    });
}

} // namespace demo
