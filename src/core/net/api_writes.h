#pragma once

// Which interface codes change what the server holds. Api treats a lost answer to one of them as
// an unknown outcome and does not send the same call again until someone has asked the user.
// Every code the client sends is either here or in reads(); a test holds the two lists complete.

#include <QString>
#include <QStringList>
#include <optional>

namespace ApiWrites {

enum class Kind {
    record, // saves, deletes or changes a record; the same parameters are the same operation
    booking, // books money: the serial and the pay type do not make it another sale
    keyed, // carries a key the server knows a repeat by, so it may be sent again as it is
};

struct Write
{
    QString code;
    Kind kind = Kind::record;
};

const QList<Write>& writes();
// Codes that only read (or send a one-time code, which a second request merely replaces).
const QStringList& reads();

std::optional<Kind> kindOf(const QString& code);
// A write whose lost answer Api treats as unknown (record and booking kinds).
bool guarded(const QString& code);

} // namespace ApiWrites
