#include "features/settings/shop_info_page.h"

#include "core/ui/adaptive/list_detail_layout.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/controls/bottom_button_bar.h"
#include "core/ui/form/form_controls.h"
#include "core/utils/detached_task.h"
#include "features/pickers/pickers_requests.h"
#include "features/settings/choose_location_page.h"
#include "features/settings/widgets/settings_a_widgets.h"
#include "features/settings/widgets/settings_b_shop.h"
#include "features/settings/widgets/settings_b_widgets.h"
#include "settings_fixture.h"
#include "shots.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;
namespace R = SettingsRequests;

namespace {

class ShopInfoPageTest : public SettingsPageTest
{
protected:
    AddShopInfoPage* openAdd() { return present(new AddShopInfoPage, PresentKind::side); }
    static void type(SaInputRow* row, const QString& text)
    {
        row->field()->lineEdit()->setFocus();
        QTest::keyClicks(row->field()->lineEdit(), text);
    }
    ChooseLocationPage* chooser()
    {
        ChooseLocationPage* page = nullptr;
        waitFor([&] {
            page = top<ChooseLocationPage>();
            return page && page->entries().size() == 2;
        });
        return page;
    }
    void pick(SbLabelRow* row, int index)
    {
        click(row);
        ChooseLocationPage* page = chooser();
        ASSERT_NE(page, nullptr);
        page->choose(index);
        NavHarness::settle();
        waitFor([&] { return top<ChooseLocationPage>() == nullptr; });
    }
};

} // namespace

// Blanks are no code: the message stands under the field, is told, and the cursor goes there;
// with a code and no name only the name is refused; typing takes an error away at once, typing
// elsewhere changes nothing. Nothing reaches the server.
TEST_F(ShopInfoPageTest, TheFormRefusesABlankCodeThenABlankNameAndTypingClearsOnlyItsOwnError)
{
    auto* page = openAdd();
    ShopInfoForm* form = page->form();

    type(form->codeRow(), u"   "_s);
    EXPECT_FALSE(form->validate());
    EXPECT_EQ(form->codeRow()->field()->errorLabel()->text(), u"店铺编码不能为空"_s);
    EXPECT_TRUE(told(u"店铺编码不能为空"_s));
    EXPECT_EQ(QApplication::focusWidget(), form->codeRow()->field()->editor());
    EXPECT_EQ(form->errors().keys(), QStringList{u"code"_s});

    type(form->codeRow(), u"S1"_s);
    EXPECT_TRUE(form->codeRow()->field()->errorLabel()->text().isEmpty()) << "the first change clears it";
    EXPECT_FALSE(form->validate());
    EXPECT_EQ(form->errors().keys(), QStringList{u"name"_s}) << "the code's error is gone";
    EXPECT_TRUE(form->codeRow()->field()->errorLabel()->text().isEmpty());
    EXPECT_EQ(form->nameRow()->field()->errorLabel()->text(), u"店铺名称不能为空"_s);
    EXPECT_EQ(QApplication::focusWidget(), form->nameRow()->field()->editor());

    type(form->contactRow(), u"Wang"_s);
    EXPECT_EQ(form->errors().keys(), QStringList{u"name"_s}) << "the contact has no error to clear";
    EXPECT_EQ(sent(R::kSaveShopCode), 0);
}

// The form's change callback runs for an error shown or taken away, never for other typing.
TEST_F(ShopInfoPageTest, TheChangeCallbackRunsOnlyWhenAnErrorOrTheRegionChanges)
{
    int changes = 0;
    ShopInfoForm form([&] { ++changes; });
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    for (QWidget* section : form.sections())
        column->addWidget(section);
    box->show();
    EXPECT_FALSE(form.validate());
    EXPECT_EQ(changes, 1);
    type(form.contactRow(), u"x"_s);
    EXPECT_EQ(changes, 1);
    type(form.codeRow(), u"x"_s);
    EXPECT_EQ(changes, 2);
    type(form.codeRow(), u"y"_s);
    EXPECT_EQ(changes, 2) << "no error left to remove";
    delete box;
}

// A new shop without a region: every field as typed, the region "" and the position 0.0, then the
// notice and the sheet closes.
TEST_F(ShopInfoPageTest, ANewShopIsSavedAsTypedAndTheSheetCloses)
{
    auto* page = openAdd();
    QPointer<AddShopInfoPage> alive = page;
    ShopInfoForm* form = page->form();
    type(form->codeRow(), u"S9"_s);
    type(form->nameRow(), u"New shop"_s);
    type(form->contactRow(), u"Wang"_s);
    type(form->phoneRow(), u"0571"_s);
    type(form->addressRow(), u" Main St 1 "_s);
    QPushButton* save = nav->window->findChild<BottomButtonBar*>(u"shop-info-add-save"_s)->button(0);
    click(save);
    click(save); // a second press while the first is out sends nothing
    ASSERT_TRUE(waitSent(R::kSaveShopCode, 1));
    const LoopbackRequest r = server.requestsFor(R::kSaveShopCode).first();
    const struct
    {
        const char* key;
        QString value;
    } expected[] = {{"ShopID", u""_s},      {"ShopCode", u"S9"_s},         {"ShopName", u"New shop"_s},
                    {"Manager", u"Wang"_s}, {"Address", u" Main St 1 "_s}, {"ProvinceID", u""_s},
                    {"CityID", u""_s},      {"DistrictID", u""_s},         {"PhoneNo", u"0571"_s},
                    {"Longitude", u"0"_s},  {"Latitude", u"0"_s}};
    for (const auto& e : expected)
        EXPECT_EQ(r.param(QString::fromLatin1(e.key)), e.value) << e.key;
    ASSERT_TRUE(waitFor([&] { return alive.isNull() || !alive->isVisible(); }));
    EXPECT_TRUE(told(u"保存成功"_s));
    NavHarness::settle();
    EXPECT_EQ(sent(R::kSaveShopCode), 1);
}

// A refusal says why and keeps every input; the same press saves again.
TEST_F(ShopInfoPageTest, ARefusedSaveKeepsTheInputAndCanBeSentAgain)
{
    server.once(R::kSaveShopCode, LoopbackReply::fail(u"编码重复"_s));
    auto* page = openAdd();
    type(page->form()->codeRow(), u"S1"_s);
    type(page->form()->nameRow(), u"Shop"_s);
    QPushButton* save = nav->window->findChild<BottomButtonBar*>(u"shop-info-add-save"_s)->button(0);
    click(save);
    ASSERT_TRUE(waitFor([&] { return told(u"编码重复"_s); }));
    waitFor([&] { return save->isEnabled(); });
    EXPECT_EQ(page->form()->codeRow()->field()->text(), u"S1"_s);
    click(save);
    EXPECT_TRUE(waitSent(R::kSaveShopCode, 2));
}

// Provinces ask with an empty name and parent; a new province empties city and district, a city
// cannot be chosen while the province held is blank.
TEST_F(ShopInfoPageTest, RegionsAreChosenLevelByLevelAndAHigherChoiceResetsTheLower)
{
    auto* page = push(new AddShopInfoPage);
    ShopInfoForm* form = page->form();
    click(form->cityRow());
    EXPECT_TRUE(told(u"请先选择省份"_s));
    EXPECT_EQ(top<ChooseLocationPage>(), nullptr) << "nothing opens";
    EXPECT_EQ(sent(R::kCitiesCode), 0);

    pick(form->provinceRow(), 0);
    const LoopbackRequest provinces = server.requestsFor(R::kProvincesCode).first();
    EXPECT_EQ(provinces.param(u"Name"_s), u""_s);
    EXPECT_TRUE(provinces.paramNames().contains(u"PID"_s));
    EXPECT_EQ(provinces.param(u"PID"_s), u""_s);
    EXPECT_EQ(form->provinceRow()->value(), u"P1"_s);
    pick(form->cityRow(), 1);
    EXPECT_EQ(server.requestsFor(R::kCitiesCode).first().param(u"PID"_s), u"P1"_s);
    pick(form->districtRow(), 0);
    EXPECT_EQ(form->districtId(), u"P1C2D1"_s);
    NavHarness::settle();
    saveShot(nav->window->grab(), u"shop-info-add"_s);

    pick(form->provinceRow(), 1);
    EXPECT_EQ(form->provinceId(), u"P2"_s);
    EXPECT_EQ(form->cityId(), u""_s);
    EXPECT_EQ(form->districtId(), u""_s);
    EXPECT_FALSE(form->cityName().has_value());
    EXPECT_EQ(form->cityRow()->value(), u"请选择城市"_s);
    EXPECT_EQ(form->districtRow()->value(), u"请选择区县"_s);
    const JsonMap params = form->params(QString());
    EXPECT_EQ(params.value(u"ProvinceID"_s).stringValue(), u"P2"_s);
    EXPECT_EQ(params.value(u"CityID"_s).stringValue(), QString());
}

// The list beside the edit page: a region chooser the edit form opened goes without reloading the
// list; the save names the shop. A record without ID has no delete.
TEST_F(ShopInfoPageTest, TheListReloadsWhenTheEditorClosesButNotWhenItsRegionChooserDoes)
{
    auto* list = new ShopInfoPage;
    AppNavigator::setRoot(list);
    NavHarness::settle();
    ASSERT_TRUE(waitFor([&] { return list->list()->itemCount() == 3; }));
    click(shown(u"shop-info-row-2"_s));
    EditShopInfoPage* edit = nullptr;
    ASSERT_TRUE(waitFor([&] { return (edit = top<EditShopInfoPage>()) != nullptr; }));
    EXPECT_TRUE(edit->canDelete());
    EXPECT_NE(shown(u"shop-info-delete"_s), nullptr) << "wide: the buttons under the form";
    saveShot(nav->window->grab(), u"shop-info-edit"_s);
    const int loads = sent(PickersRequests::kShopsCode);

    click(edit->form()->provinceRow());
    ChooseLocationPage* page = chooser();
    ASSERT_NE(page, nullptr);
    saveShot(nav->window->grab(), u"shop-info-region"_s);
    AppNavigator::pop(page);
    NavHarness::settle();
    EXPECT_EQ(sent(PickersRequests::kShopsCode), loads) << "the list under the form stays";
    EXPECT_EQ(ShopInfoForm::openRegionChoosers(), 0);

    click(shown(u"shop-info-save"_s));
    ASSERT_TRUE(waitSent(R::kSaveShopCode, 1));
    EXPECT_EQ(server.requestsFor(R::kSaveShopCode).first().param(u"ShopID"_s), u"2"_s);

    EditShopInfoPage noId(ShopModel(JsonMap{{u"NAME"_s, u"无编号"_s}}));
    EXPECT_FALSE(noId.canDelete());
    EXPECT_EQ(noId.findChild<QWidget*>(u"shop-info-delete"_s), nullptr);
    awaitTask(noId.remove());
    EXPECT_EQ(sent(R::kDeleteShopCode), 0) << "a delete never goes without the ID";
}

// On a wide window the editor stands in the right-hand pane, its buttons off the pane's edge: a save
// closes it and loads the list again. (The pane's close reaches the layout only through the edit route's completion, which the
// test loop's early deferred deletes used to drop with the route.)
TEST_F(ShopInfoPageTest, ASaveInTheWidePaneClosesItAndReloadsTheList)
{
    auto* list = new ShopInfoPage;
    AppNavigator::setRoot(list);
    NavHarness::settle();
    ASSERT_TRUE(waitFor([&] { return list->list()->itemCount() == 3; }));
    click(shown(u"shop-info-row-2"_s));
    QPointer<EditShopInfoPage> edit;
    ASSERT_TRUE(waitFor([&] { return (edit = top<EditShopInfoPage>()) != nullptr; }));
    const int loads = sent(PickersRequests::kShopsCode);
    auto* save = shown(u"shop-info-save"_s);
    ASSERT_NE(save, nullptr);
    const int saveRight = save->mapTo(edit, save->rect().topRight()).x();
    EXPECT_LE(saveRight, edit->width() - PageLayout::spacingOf(PageLayout::Gap::card, edit))
        << "the button keeps off the pane's edge";

    click(save);
    ASSERT_TRUE(waitSent(R::kSaveShopCode, 1));
    EXPECT_TRUE(waitFor([&] { return edit.isNull() || !edit->isVisibleTo(nav->window.get()); }))
        << "the pane closes after the save";
    EXPECT_TRUE(waitSent(PickersRequests::kShopsCode, loads + 1)) << "the list loads again";
    EXPECT_TRUE(told(u"保存成功"_s));
}

// Delete asks first; a confirmed delete sends the ID and closes the editor.
TEST_F(ShopInfoPageTest, DeleteAsksThenSendsTheId)
{
    auto* edit = push(new EditShopInfoPage(ShopModel(JsonMap{{u"ID"_s, u"5"_s}, {u"CODE"_s, u"C5"_s}})));
    QPointer<EditShopInfoPage> alive = edit;
    launchDetached([edit]() -> QCoro::Task<void> { co_await edit->remove(); });
    EXPECT_EQ(answer(u"dialogCancel"_s), u"您是否要删除?"_s);
    EXPECT_EQ(sent(R::kDeleteShopCode), 0);
    launchDetached([edit]() -> QCoro::Task<void> { co_await edit->remove(); });
    answer(u"dialogConfirm"_s);
    ASSERT_TRUE(waitSent(R::kDeleteShopCode, 1));
    EXPECT_EQ(server.requestsFor(R::kDeleteShopCode).first().param(u"ID"_s), u"5"_s);
    EXPECT_TRUE(waitFor([&] { return alive.isNull() || !alive->isVisible(); }));
}

// A record's remark line and spoken label follow whether the record carries a remark at all.
TEST_F(ShopInfoPageTest, ARowShowsAndSaysTheRemarkOnlyWhenTheRecordCarriesOne)
{
    const struct
    {
        JsonMap record;
        bool line;
        const char* spoken;
    } cases[] = {
        {JsonMap{{u"ID"_s, u"1"_s}, {u"NAME"_s, u"总店"_s}}, false, "门店 总店"},
        {JsonMap{{u"ID"_s, u"1"_s}, {u"NAME"_s, u"总店"_s}, {u"REMARK"_s, u""_s}}, true, "门店 总店，备注 "},
        {JsonMap{{u"ID"_s, u"1"_s}, {u"NAME"_s, u"总店"_s}, {u"REMARK"_s, u"直营"_s}}, true, "门店 总店，备注 直营"}};
    for (const auto& c : cases) {
        SbShopCell cell{ShopModel(c.record), {}};
        EXPECT_EQ(cell.remarkView() != nullptr, c.line) << c.spoken;
        EXPECT_EQ(cell.accessibleName(), QString::fromUtf8(c.spoken));
    }
    EXPECT_FALSE(saRaw(ShopModel(JsonMap{{u"K"_s, Json()}}), u"K"_s).has_value()) << "null is no value";
    EXPECT_FALSE(saRaw(ShopModel(JsonMap()), u"K"_s).has_value());
    EXPECT_EQ(saRaw(ShopModel(JsonMap{{u"K"_s, 12.0}}), u"K"_s), u"12"_s);
    EXPECT_EQ(saRaw(ShopModel(JsonMap{{u"K"_s, true}}), u"K"_s), u"1"_s);
    EXPECT_EQ(saRaw(ShopModel(JsonMap{{u"K"_s, u""_s}}), u"K"_s), u""_s);
}
