// The interface codes that change what the server holds, and those that only read.

#include "core/net/api_writes.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace ApiWrites {

const QList<Write>& writes()
{
    static const QList<Write> table{
        {u"2100101_v1"_s, Kind::record}, // register a company
        {u"20660201"_s, Kind::record}, // reset a forgotten password
        {u"21002030107"_s, Kind::record}, // goods category save
        {u"21002030108_v1"_s, Kind::record}, // goods category delete
        {u"2100206102"_s, Kind::record}, // goods unit save
        {u"2100206103_v1"_s, Kind::record}, // goods unit delete
        {u"21002030103_v5"_s, Kind::record}, // goods save
        {u"21002030100"_s, Kind::record}, // goods delete
        {u"21002030203"_s, Kind::record}, // stock move between shops
        {u"21002060612"_s, Kind::record}, // commission rates save
        {u"21002060614"_s, Kind::record}, // commission item save
        {u"21002060616"_s, Kind::record}, // commission batch save
        {u"210020102"_s, Kind::record}, // member add
        {u"210020110"_s, Kind::record}, // member change
        {u"210020110_01"_s, Kind::record}, // member delete
        {u"210020515_v1"_s, Kind::record}, // points exchange
        {u"210020115"_s, Kind::record}, // member WeChat unlink
        {u"210020124_01"_s, Kind::record}, // member pay password
        {u"2100112_v1"_s, Kind::record}, // company information save
        {u"2100111"_s, Kind::record}, // password change
        {u"20640501"_s, Kind::record}, // feedback
        {u"000004"_s, Kind::record}, // account deletion
        {u"210020120"_s, Kind::record}, // member balance adjustment
        {u"210020121"_s, Kind::record}, // member points adjustment
        {u"210020122_v1"_s, Kind::record}, // member count adjustment
        {u"210020123"_s, Kind::record}, // member time adjustment
        {u"210020125"_s, Kind::record}, // member card loss report
        {u"210020153_v1"_s, Kind::booking}, // debt repayment
        {u"210020903"_s, Kind::record}, // fund opening amount
        {u"210020905"_s, Kind::record}, // fund transfer
        {u"21002060903"_s, Kind::record}, // shop save
        {u"21002060904"_s, Kind::record}, // shop delete
        {u"21002060703"_s, Kind::record}, // employee save
        {u"21002060704"_s, Kind::record}, // employee delete
        {u"21002060303"_s, Kind::record}, // pay type save
        {u"21002060304_v1"_s, Kind::record}, // pay type delete
        {u"21002060203_v1"_s, Kind::record}, // discount type save
        {u"21002060204"_s, Kind::record}, // discount type delete
        {u"21002060403_v1"_s, Kind::record}, // points multiplier save
        {u"21002060404_v1"_s, Kind::record}, // points multiplier delete
        {u"21002061203"_s, Kind::record}, // count card set save
        {u"21002061204"_s, Kind::record}, // count card set delete
        {u"2100107_v1"_s, Kind::record}, // user save
        {u"2100108_v1"_s, Kind::record}, // user shops
        {u"2100109_v1"_s, Kind::record}, // user add
        {u"2100109_01"_s, Kind::record}, // user delete
        {u"20660617"_s, Kind::record}, // user password reset
        {u"2100105_v1"_s, Kind::record}, // user permissions save
        {u"2100127_02_v12"_s, Kind::record}, // business parameters save
        {u"2100121"_s, Kind::record}, // business data clearing
        {u"210020400"_s, Kind::record}, // bookable service publish
        {u"210020403"_s, Kind::record}, // bookable service change
        {u"210020404"_s, Kind::record}, // bookable service delete
        {u"210020406"_s, Kind::record}, // booking add
        {u"210020402"_s, Kind::record}, // booking arrival or cancel
        {u"210021122"_s, Kind::record}, // return visit save
        {u"210021021_01"_s, Kind::record}, // coupon issue
        {u"2100126"_s, Kind::record}, // SMS send
        {u"210021025"_s, Kind::record}, // coupon stop
        {u"210021028"_s, Kind::record}, // coupon resume
        {u"210021001"_s, Kind::record}, // discount activity add
        {u"210021005"_s, Kind::record}, // discount activity change
        {u"210021004"_s, Kind::record}, // discount activity stop
        {u"210021006"_s, Kind::record}, // discount activity resume
        {u"210021011"_s, Kind::record}, // discount goods add
        {u"210021015"_s, Kind::record}, // discount goods change
        {u"210021014"_s, Kind::record}, // discount goods stop
        {u"210021016"_s, Kind::record}, // discount goods resume
        {u"210021051"_s, Kind::record}, // recharge gift save
        {u"210021053"_s, Kind::record}, // recharge gift delete
        {u"210021041"_s, Kind::record}, // registration gift save
        {u"210021043"_s, Kind::record}, // registration gift delete
        {u"210020803"_s, Kind::record}, // expense item save
        {u"210020804_v1"_s, Kind::record}, // expense item delete
        {u"210020810"_s, Kind::record}, // expense
        {u"210020811_1"_s, Kind::record}, // expense delete
        {u"21002030232"_s, Kind::record}, // purchase save
        {u"21002030233"_s, Kind::record}, // purchase void
        {u"21002030242"_s, Kind::record}, // purchase return save
        {u"21002030243"_s, Kind::record}, // purchase return void
        {u"21002030221"_s, Kind::record}, // stock check save
        {u"21002030223"_s, Kind::record}, // stock check void
        {u"21002061102"_s, Kind::record}, // supplier save
        {u"21002061103"_s, Kind::record}, // supplier delete
        {u"21002030294"_s, Kind::record}, // goods without stock delete
        {u"21002030252"_s, Kind::record}, // stock transfer save
        {u"21002030253"_s, Kind::record}, // stock transfer void
        {u"210020502_v4"_s, Kind::booking}, // goods sale
        {u"210020505_v5"_s, Kind::booking}, // member goods sale
        {u"210020501_v3"_s, Kind::booking}, // quick sale
        {u"210020503_v4"_s, Kind::booking}, // member quick sale
        {u"210020536_02"_s, Kind::record}, // sale hold
        {u"210020536_03"_s, Kind::record}, // held sale delete
        {u"210020507_v1"_s, Kind::booking}, // count card use
        {u"210020511_v1"_s, Kind::booking}, // time card use
        {u"210020111_v2"_s, Kind::booking}, // balance top-up
        {u"210020112_v3"_s, Kind::booking}, // count top-up
        {u"210020113_v2"_s, Kind::booking}, // time top-up
        {u"000330_10"_s, Kind::keyed}, // scan order create (request id)
        {u"000330_11"_s, Kind::keyed}, // scan charge (order serial)
        {u"210020534_v1"_s, Kind::record}, // sale bill void
        {u"210020151_v1"_s, Kind::record}, // top-up bill void
        {u"210020814_v1"_s, Kind::record}, // expense bill void
    };
    return table;
}

const QStringList& reads()
{
    static const QStringList list{
        u"000330_12"_s,         u"000330_13"_s,         u"000330_14"_s,         u"2100100"_s,
        u"2100102_v1"_s,        u"2100104_v1"_s,        u"2100106_v1"_s,        u"2100110_v1"_s,
        u"2100113_v1"_s,        u"2100119_v1"_s,        u"2100122"_s,           u"2100124"_s,
        u"2100127_11"_s,        u"2100127_12"_s,        u"2100130"_s,           u"2100132"_s,
        u"2100132_v1"_s,        u"210020104_1_1_0"_s,   u"210020104_1_2"_s,     u"210020104_2_v1"_s,
        u"210020114"_s,         u"210020130_v1"_s,      u"210020131_v1"_s,      u"210020132_v1"_s,
        u"210020140"_s,         u"210020150_v1"_s,      u"210020152_v1"_s,      u"210020154_v1"_s,
        u"21002030101_v2"_s,    u"21002030101_v3"_s,    u"21002030102"_s,       u"21002030104"_s,
        u"21002030104_01"_s,    u"21002030105_01"_s,    u"21002030105_v1"_s,    u"21002030110"_s,
        u"21002030111_v1"_s,    u"21002030220"_s,       u"21002030220_01"_s,    u"21002030222"_s,
        u"21002030230"_s,       u"21002030231"_s,       u"21002030240"_s,       u"21002030241"_s,
        u"21002030250"_s,       u"21002030251"_s,       u"21002030260"_s,       u"21002030260_01"_s,
        u"21002030270"_s,       u"21002030270_01"_s,    u"21002030280"_s,       u"21002030280_01"_s,
        u"21002030290"_s,       u"21002030291"_s,       u"21002030292"_s,       u"21002030293"_s,
        u"21002030295"_s,       u"210020401"_s,         u"210020405_v1"_s,      u"210020408"_s,
        u"210020409"_s,         u"210020521_v1"_s,      u"210020530_v1"_s,      u"210020531_v1"_s,
        u"210020532_v1"_s,      u"210020533_v1"_s,      u"210020536_00"_s,      u"210020536_01"_s,
        u"21002060101"_s,       u"21002060102"_s,       u"21002060103"_s,       u"21002060201"_s,
        u"21002060301_v1"_s,    u"21002060306"_s,       u"21002060306_v2"_s,    u"21002060401_v1"_s,
        u"21002060611"_s,       u"21002060613_v1"_s,    u"21002060615"_s,       u"21002060701"_s,
        u"21002060701_v1"_s,    u"21002060705_v1"_s,    u"21002060901_v1"_s,    u"2100206101_v1"_s,
        u"2100206104"_s,        u"21002061101"_s,       u"21002061111"_s,       u"21002061111_01"_s,
        u"21002061201"_s,       u"210020700"_s,         u"21002070101_v2"_s,    u"21002070201_v4"_s,
        u"21002070301_v2"_s,    u"21002070401_v2"_s,    u"21002070501_v1"_s,    u"21002070502_v2"_s,
        u"21002070601_v2"_s,    u"21002070701_v3"_s,    u"21002070702_v2"_s,    u"21002070801_v6"_s,
        u"21002070802_v4"_s,    u"21002070901_v1"_s,    u"210020710_01_v1"_s,   u"210020710_v1"_s,
        u"21002071101_v2"_s,    u"21002071102_v2"_s,    u"21002071103"_s,       u"21002071104"_s,
        u"21002071201"_s,       u"21002071201_01_v2"_s, u"21002071201_02_v2"_s, u"21002071201_03_v1"_s,
        u"21002071201_04_v1"_s, u"21002071201_05_v2"_s, u"21002071201_v1"_s,    u"210020713"_s,
        u"210020714"_s,         u"210020730"_s,         u"210020730_1"_s,       u"210020730_10"_s,
        u"210020730_11"_s,      u"210020730_2"_s,       u"210020730_3"_s,       u"210020730_4"_s,
        u"210020730_5"_s,       u"210020730_6"_s,       u"210020801_v1"_s,      u"210020812_v1"_s,
        u"210020901"_s,         u"210020907"_s,         u"210021002_v1"_s,      u"210021012_v1"_s,
        u"210021023_v2"_s,      u"210021026_v1"_s,      u"210021027"_s,         u"210021029"_s,
        u"210021040"_s,         u"210021042"_s,         u"210021050"_s,         u"210021052"_s,
        u"210021054"_s,         u"210021101"_s,         u"210021110_v1"_s,      u"210021111_v1"_s,
        u"210021112_v1"_s,      u"210021120"_s,         u"210021121"_s,
    };
    return list;
}

std::optional<Kind> kindOf(const QString& code)
{
    static const QHash<QString, Kind> byCode = [] {
        QHash<QString, Kind> m;
        for (const Write& w : writes())
            m.insert(w.code, w.kind);
        return m;
    }();
    const auto it = byCode.constFind(code);
    if (it == byCode.constEnd())
        return std::nullopt;
    return *it;
}

bool guarded(const QString& code)
{
    const std::optional<Kind> kind = kindOf(code);
    return kind && *kind != Kind::keyed;
}

} // namespace ApiWrites
