/*
 * Keeps the fields of one shop and its province, city and district, shows them as two cards,
 * checks them and gives the parameters for saving. sections() builds the rows once; until then the
 * initial texts stand in for them. The regions depend on each other from the top down, so picking
 * one clears those below it. Picks and changes of error go through changed(), which updates the
 * rows before it tells the listener. A chooser page is awaited and the form may be gone by the
 * time it closes, so the choosers test a guarded pointer before they touch a member.
 */
#include "features/settings/widgets/settings_b_shop.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/adaptive/section_card.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/form/form_controls.h"
#include "core/utils/detached_task.h"
#include "features/settings/choose_location_page.h"
#include "features/settings/widgets/settings_a_widgets.h"
#include "features/settings/widgets/settings_b_widgets.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace {

// Shared by all forms in the process. Only pushLocation() changes it, and openRegionChoosers()
// reads it.
int openChoosers = 0;

QString prompt(int level)
{
    switch (level) {
    case 0:
        return L10n::text(u"请选择省份"_s, u"請選擇省份"_s, u"Select a province"_s);
    case 1:
        return L10n::text(u"请选择城市"_s, u"請選擇城市"_s, u"Select a city"_s);
    default:
        return L10n::text(u"请选择区县"_s, u"請選擇區縣"_s, u"Select a district"_s);
    }
}

} // namespace

ShopInfoForm::ShopInfoForm(std::function<void()> onChange, const std::optional<ShopModel>& model, QObject* parent)
    : QObject(parent), onChange_(std::move(onChange))
{
    if (!model) {
        // Sets the ids to a blank value instead of leaving them without one, because chooseCity()
        // and chooseDistrict() ask for the upper region only when the id is present and blank.
        provinceId_ = cityId_ = districtId_ = QString();
        return;
    }
    initialCode_ = model->CODE();
    initialName_ = model->NAME();
    initialContact_ = model->MANAGER();
    initialPhone_ = model->PHONENO();
    initialAddress_ = model->ADDRESS();
    provinceName_ = saRaw(*model, u"PROVINCENAME"_s);
    cityName_ = saRaw(*model, u"CITYNAME"_s);
    districtName_ = saRaw(*model, u"DISTRICTNAME"_s);
    provinceId_ = saRaw(*model, u"PROVINCEID"_s);
    cityId_ = saRaw(*model, u"CITYID"_s);
    districtId_ = saRaw(*model, u"DISTRICTID"_s);
}

int ShopInfoForm::openRegionChoosers()
{
    return openChoosers;
}

QList<QWidget*> ShopInfoForm::sections()
{
    // Later calls return the same cards, so texts already typed are kept and no signal is
    // connected twice.
    if (!sections_.isEmpty())
        return sections_;
    const auto input = [](const QString& label, const QString& hint, const QString& text, const QString& name,
                          bool required, KeyboardType keyboard = KeyboardType::text) {
        auto* row = new SaInputRow(label, {.hint = hint, .keyboardType = keyboard, .required = required, .text = text});
        row->setObjectName(name);
        return row;
    };
    code_ = input(L10n::text(u"店铺编码"_s, u"店鋪編碼"_s, u"Shop code"_s),
                  L10n::text(u"请输入门店编码"_s, u"請輸入門店編碼"_s, u"Enter a store code"_s), initialCode_,
                  u"shop-info-code"_s, true);
    name_ = input(L10n::text(u"店铺名称"_s, u"店鋪名稱"_s, u"Shop name"_s),
                  L10n::text(u"请输入门店名称"_s, u"請輸入門店名稱"_s, u"Enter a store name"_s), initialName_,
                  u"shop-info-name"_s, true);
    contact_ = input(L10n::text(u"联系人"_s, u"聯絡人"_s, u"Contact person"_s),
                     L10n::text(u"请输入联系人"_s, u"請輸入聯絡人"_s, u"Enter a contact name"_s), initialContact_,
                     u"shop-info-contact"_s, false);
    phone_ = input(L10n::text(u"联系电话"_s, u"聯絡電話"_s, u"Phone number"_s),
                   L10n::text(u"请输入联系电话"_s, u"請輸入聯絡電話"_s, u"Enter a phone number"_s), initialPhone_,
                   u"shop-info-phone"_s, false, KeyboardType::phone);
    address_ = input(L10n::text(u"所在地址"_s, u"所在地址"_s, u"Street address"_s),
                     L10n::text(u"请输入所在地址"_s, u"請輸入所在地址"_s, u"Enter a street address"_s), initialAddress_,
                     u"shop-info-address"_s, false);
    // The initial texts were handed over when the rows were made, so filling the form does not
    // trigger these handlers.
    connect(code_->field(), &AppTextField::textChanged, this, [this] { clearError(u"code"_s); });
    connect(name_->field(), &AppTextField::textChanged, this, [this] { clearError(u"name"_s); });

    // The chooser opens from the row's own place, so inside a pane it stays in that pane.
    QPointer<ShopInfoForm> self = this;
    using Row = QPointer<SbLabelRow> ShopInfoForm::*;
    // Takes a pointer to the member and not the row itself, because the callback is made before
    // the row it belongs to exists. The row is looked up at the time of the click.
    const auto chooser = [self](QCoro::Task<void> (ShopInfoForm::*run)(QWidget*), Row row) {
        return [self, run, row] {
            if (!self)
                return;
            QPointer<QWidget> context = (self.data()->*row).data();
            launchDetached([self, run, context]() -> QCoro::Task<void> {
                // Both are tested again here, since the task holds only guarded pointers to the
                // form and the row.
                if (self && context)
                    co_await (self.data()->*run)(context);
            });
        };
    };
    province_ = new SbLabelRow(L10n::text(u"所在省份"_s, u"所在省份"_s, u"Province"_s), QString(),
                               chooser(&ShopInfoForm::chooseProvince, &ShopInfoForm::province_));
    city_ = new SbLabelRow(L10n::text(u"所在城市"_s, u"所在城市"_s, u"City"_s), QString(),
                           chooser(&ShopInfoForm::chooseCity, &ShopInfoForm::city_));
    district_ = new SbLabelRow(L10n::text(u"所在区县"_s, u"所在區縣"_s, u"District"_s), QString(),
                               chooser(&ShopInfoForm::chooseDistrict, &ShopInfoForm::district_));
    province_->setObjectName(u"shop-info-province"_s);
    city_->setObjectName(u"shop-info-city"_s);
    district_->setObjectName(u"shop-info-district"_s);
    // The region rows were made with an empty value, and this fills in the names or the prompts.
    showRegions();

    auto* basic = new SectionCard({.title = L10n::text(u"基本资料"_s, u"基本資料"_s, u"Basic information"_s)});
    // The casts give the members one common type, which the braced list needs.
    for (QWidget* row : {static_cast<QWidget*>(code_), static_cast<QWidget*>(name_), static_cast<QWidget*>(contact_),
                         static_cast<QWidget*>(phone_)})
        basic->addChild(row);
    basic->setObjectName(u"shop-info-basic"_s);
    auto* place = new SectionCard({.title = L10n::text(u"门店地址"_s, u"門店地址"_s, u"Store address"_s)});
    for (QWidget* row : {static_cast<QWidget*>(province_), static_cast<QWidget*>(city_),
                         static_cast<QWidget*>(district_), static_cast<QWidget*>(address_)})
        place->addChild(row);
    place->setObjectName(u"shop-info-address-section"_s);
    sections_ = {basic, place};
    return sections_;
}

void ShopInfoForm::showRegions()
{
    // The three region rows are built together, so testing the first is enough. Without rows there
    // is nothing to show, and the names wait in the members.
    if (!province_)
        return;
    province_->setValue(provinceName_.value_or(prompt(0)));
    city_->setValue(cityName_.value_or(prompt(1)));
    district_->setValue(districtName_.value_or(prompt(2)));
}

void ShopInfoForm::changed()
{
    // A key without an error yields an empty text, so this one call both sets and removes the
    // message.
    if (code_)
        code_->field()->setErrorText(errors_.value(u"code"_s));
    if (name_)
        name_->field()->setErrorText(errors_.value(u"name"_s));
    showRegions();
    if (onChange_)
        onChange_();
}

bool ShopInfoForm::validate()
{
    // The checks read the fields, so the rows are built first if nobody has asked for them yet.
    if (!code_)
        sections();
    // Text made only of spaces counts as empty. The code is checked before the name and the first
    // failure returns, so with both empty only the code is reported.
    if (code_->field()->text().trimmed().isEmpty())
        return reject(u"code"_s, L10n::text(u"店铺编码不能为空"_s, u"店鋪編碼不可為空"_s, u"Enter a shop code."_s),
                      code_);
    if (name_->field()->text().trimmed().isEmpty())
        return reject(u"name"_s, L10n::text(u"店铺名称不能为空"_s, u"店鋪名稱不可為空"_s, u"Enter a shop name."_s),
                      name_);
    // Old errors are cleared only if there are some, so validating a form without errors does not
    // call the listener.
    if (!errors_.isEmpty()) {
        errors_.clear();
        changed();
    }
    return true;
}

bool ShopInfoForm::reject(const QString& key, const QString& message, SaInputRow* row)
{
    // Drops the earlier error, so at most one field is marked at a time.
    errors_.clear();
    errors_.insert(key, message);
    changed();
    row->field()->editor()->setFocus(Qt::OtherFocusReason);
    PageBody::reveal(row);
    Hud::toast(message);
    return false;
}

void ShopInfoForm::clearError(const QString& key)
{
    // Most keystrokes find no error to remove and stop here, so typing by itself does not reach
    // onChange_.
    if (errors_.remove(key) > 0)
        changed();
}

// Reads the fields as they are now and does not validate. The texts are passed on as typed, since
// validate() trims only for its own test, and a region id without a value becomes an empty text.
JsonMap ShopInfoForm::params(const std::optional<QString>& shopId) const
{
    const auto text = [](const QPointer<SaInputRow>& row, const QString& initial) {
        return row ? row->field()->text() : initial;
    };
    return SettingsRequests::saveShopParams({.shopId = shopId,
                                             .code = text(code_, initialCode_),
                                             .name = text(name_, initialName_),
                                             .manager = text(contact_, initialContact_),
                                             .address = text(address_, initialAddress_),
                                             .provinceId = provinceId_.value_or(QString()),
                                             .cityId = cityId_.value_or(QString()),
                                             .districtId = districtId_.value_or(QString()),
                                             .phone = text(phone_, initialPhone_)});
}

// Touches no member after the wait, so the form may be destroyed while the page is open. Callers
// must test their own guarded pointer once this returns.
QCoro::Task<std::optional<LocationModel>> ShopInfoForm::pushLocation(QWidget* context, int level,
                                                                     std::optional<QString> parent)
{
    ++openChoosers;
    PageResultValue picked;
    try {
        auto* page = new ChooseLocationPage(level, std::move(parent));
        picked = co_await AppNavigator::pushFrom(page, context);
    } catch (...) {
        // The count has to drop on this path as well, or a failed push would leave a chooser
        // counted as open for good.
        --openChoosers;
        throw;
    }
    --openChoosers;
    // A page that closes without handing back a location ends here, and the callers then leave the
    // regions as they were.
    if (!picked.canConvert<LocationModel>())
        co_return std::nullopt;
    co_return picked.value<LocationModel>();
}

QCoro::Task<void> ShopInfoForm::chooseProvince(QWidget* context)
{
    QPointer<ShopInfoForm> self = this;
    const std::optional<LocationModel> entry = co_await pushLocation(context, 0, QString());
    if (!self || !entry)
        co_return;
    provinceId_ = saRaw(*entry, u"ID"_s);
    provinceName_ = entry->NAME();
    // The old city and district belong to the previous province, so both are cleared, even if the
    // same province is picked again. The blank city id makes chooseDistrict() ask for a city
    // first.
    cityId_ = QString();
    cityName_.reset();
    districtId_ = QString();
    districtName_.reset();
    changed();
}

QCoro::Task<void> ShopInfoForm::chooseCity(QWidget* context)
{
    // Only an id that is present but blank stops here. One without a value goes on to the chooser
    // as it is.
    if (provinceId_ && provinceId_->trimmed().isEmpty()) {
        Hud::toast(L10n::text(u"请先选择省份"_s, u"請先選擇省份"_s, u"Select a province first."_s));
        co_return;
    }
    QPointer<ShopInfoForm> self = this;
    const std::optional<LocationModel> entry = co_await pushLocation(context, 1, provinceId_);
    if (!self || !entry)
        co_return;
    cityId_ = saRaw(*entry, u"ID"_s);
    cityName_ = entry->NAME();
    // The province stays, as the city was chosen from within it; only the district no longer fits.
    districtId_ = QString();
    districtName_.reset();
    changed();
}

QCoro::Task<void> ShopInfoForm::chooseDistrict(QWidget* context)
{
    if (cityId_ && cityId_->trimmed().isEmpty()) {
        Hud::toast(L10n::text(u"请先选择城市"_s, u"請先選擇城市"_s, u"Select a city first."_s));
        co_return;
    }
    QPointer<ShopInfoForm> self = this;
    // The city id limits the list to that city's districts. Nothing lies below this level, so a
    // pick here clears no other region.
    const std::optional<LocationModel> entry = co_await pushLocation(context, 2, cityId_);
    if (!self || !entry)
        co_return;
    districtId_ = saRaw(*entry, u"ID"_s);
    districtName_ = entry->NAME();
    changed();
}
