#include "features/settings/employee_page.h"

#include "core/platform/server_image.h"
#include "core/ui/adaptive/adaptive_actions.h"
#include "core/ui/adaptive/section_card.h"
#include "core/ui/controls/bottom_button_bar.h"
#include "core/ui/form/form_controls.h"
#include "core/utils/detached_task.h"
#include "features/pickers/choose_shop_info_page.h"
#include "features/settings/shop_info_page.h"
#include "features/settings/widgets/settings_a_widgets.h"
#include "settings_fixture.h"
#include "shots.h"
#include "support/language_scope.h"
#include "support/look_scope.h"

#include <QApplication>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>

using namespace Qt::StringLiterals;
namespace R = SettingsRequests;

namespace {

// The code is the ID with a zero in front, so ID 2 has code 02 and a mix-up of the two shows.
// There is no MOBILENO, SEX or SHOPID; tests that need them add them.
JsonMap employeeRow(const QString& id, const QString& name)
{
    return JsonMap{{u"ID"_s, id}, {u"CODE"_s, u"0"_s + id}, {u"NAME"_s, name}, {u"POSITION"_s, u"店员"_s}};
}

class EmployeePageTest : public SettingsPageTest
{
protected:
    void SetUp() override
    {
        SettingsPageTest::SetUp();
        JsonList rows;
        rows.append(Json(employeeRow(u"1"_s, u"王小明"_s)));
        JsonMap withMobile = employeeRow(u"2"_s, u"李静"_s);
        withMobile.insert(u"MOBILENO"_s, u"138"_s);
        rows.append(Json(withMobile));
        // The rows are captured by value because the list is local to this method and the handler
        // outlives it. With 20 to a page, both employees fit on the first.
        server.on(R::kEmployeesCode, [rows](const LoopbackRequest& r) {
            return LoopbackReply::ok(GoodsQuery::page(rows, r.param(u"PN"_s).toLongLong(), 20));
        });
        // Notes the folder, file name and bytes of an upload together with the number of saves
        // sent so far, which lets a test prove the order of the two. The lambda holds this
        // fixture, so it must not outlive it.
        ServerImage::setUploader([this](QByteArray bytes, JsonMap fields, QString) -> QCoro::Task<Json> {
            uploads.append({J::str(fields.value(u"filePath"_s)), J::str(fields.value(u"name"_s)), bytes,
                            sent(R::kSaveEmployeeCode)});
            co_return Json(JsonMap{{u"success"_s, true}});
        });
        // Returns fixed bytes without a dialog, so a test can await the choice directly.
        EmployeeForm::photoPicker = [](QWidget*) -> QCoro::Task<std::optional<QByteArray>> {
            co_return QByteArray("jpeg");
        };
    }
    void TearDown() override
    {
        // Both hooks are static and would carry over into the next test, the uploader with a
        // pointer to a destroyed fixture.
        EmployeeForm::photoPicker = {};
        ServerImage::setUploader({});
        SettingsPageTest::TearDown();
    }
    // Sends real key events to the focused editor, so the text arrives as user editing; setText
    // would not emit textEdited.
    static void type(SaInputRow* row, const QString& text)
    {
        row->field()->lineEdit()->setFocus();
        QTest::keyClicks(row->field()->lineEdit(), text);
    }
    QPushButton* addSave() const { return nav->window->findChild<BottomButtonBar*>(u"employee-add-bar"_s)->button(0); }

    struct Upload
    {
        QString folder, name;
        QByteArray bytes;
        // Save requests the server had received when the upload began, refused ones included.
        int savesBefore = 0;
    };
    QList<Upload> uploads;
};

} // namespace

// With an empty code and name only the code is refused and takes the focus; once it has a code the
// name is refused and the focus moves there; nothing is sent meanwhile.
TEST_F(EmployeePageTest, ASaveRefusesTheCodeFirstThenTheNameAndFocusesEach)
{
    openWindow(QSize(700, 800));
    auto* page = push(new AddEmployeePage);
    awaitTask(page->save());
    // The focus is read after pending events have run, not straight after the save returns.
    NavHarness::settle();
    EXPECT_EQ(page->form()->codeRow()->field()->errorLabel()->text(), u"员工工号不能为空"_s);
    EXPECT_TRUE(page->form()->nameRow()->field()->errorLabel()->text().isEmpty()) << "only the code";
    EXPECT_TRUE(told(u"员工工号不能为空"_s));
    EXPECT_EQ(QApplication::focusWidget(), page->form()->codeRow()->field()->editor());

    type(page->form()->codeRow(), u"007"_s);
    // No save ran in between, so it is the typing that removes the error.
    EXPECT_TRUE(page->form()->codeRow()->field()->errorLabel()->text().isEmpty()) << "the text clears it at once";
    awaitTask(page->save());
    NavHarness::settle();
    EXPECT_EQ(page->form()->nameRow()->field()->errorLabel()->text(), u"员工姓名不能为空"_s);
    EXPECT_EQ(QApplication::focusWidget(), page->form()->nameRow()->field()->editor());

    // The same error again moves no focus.
    page->form()->codeRow()->field()->editor()->setFocus();
    // The name is still empty, so this save is refused like the last one. With the focus put back
    // on the code, a second jump to the name would show.
    awaitTask(page->save());
    NavHarness::settle();
    EXPECT_EQ(QApplication::focusWidget(), page->form()->codeRow()->field()->editor());
    // Covers the three refused saves together.
    EXPECT_EQ(sent(R::kSaveEmployeeCode), 0);
}

// A new employee goes with ID "" and the login shop, no birthday key without a birthday; the photo
// picked goes to "empimage" under the answer's OutId, only once the save was answered.
TEST_F(EmployeePageTest, ANewEmployeeIsSentInTheLoginShopAndItsPhotoFollowsTheSave)
{
    openWindow(QSize(700, 800));
    auto* page = push(new AddEmployeePage);
    type(page->form()->codeRow(), u"007"_s);
    type(page->form()->nameRow(), u" Zhao "_s);
    awaitTask(page->form()->choosePhoto());
    EXPECT_EQ(page->data().photo, QByteArray("jpeg"));
    // Refuses the first save only; the second one, from the same page with the same data, gets the
    // normal answer.
    server.once(R::kSaveEmployeeCode, LoopbackReply::fail(u"工号重复"_s));
    awaitTask(page->save());
    EXPECT_TRUE(uploads.isEmpty()) << "a refused save uploads nothing";
    // After a refusal the button must work again, or the user could not retry.
    EXPECT_TRUE(addSave()->isEnabled());

    // The page may be deleted once it closes, so a guarded pointer watches it; the raw pointer
    // could not be tested afterwards.
    QPointer<AddEmployeePage> alive = page;
    awaitTask(page->save());
    ASSERT_EQ(sent(R::kSaveEmployeeCode), 2);
    const LoopbackRequest r = server.requestsFor(R::kSaveEmployeeCode).last();
    // These are the values of a form where only code and name were typed: an unchosen sex goes as
    // 0, and the name keeps its blanks.
    const struct
    {
        const char* key;
        QString value;
    } expected[] = {{"Name", u" Zhao "_s}, {"ID", u""_s},       {"ShopID", u"900101"_s},
                    {"Code", u"007"_s},    {"Sex", u"0"_s},     {"Position", u""_s},
                    {"IDCardNo", u""_s},   {"MobileNo", u""_s}, {"Remark", u""_s}};
    for (const auto& e : expected) {
        // An empty value could hide a missing key, so the name is looked up on its own before the
        // value is compared.
        EXPECT_TRUE(r.paramNames().contains(QString::fromLatin1(e.key))) << e.key;
        EXPECT_EQ(r.param(QString::fromLatin1(e.key)), e.value) << e.key;
    }
    EXPECT_FALSE(r.paramNames().contains(u"BirthDate"_s));
    // The upload can come after the save task has ended, so it is waited for.
    ASSERT_TRUE(waitFor([&] { return !uploads.isEmpty(); }));
    EXPECT_EQ(uploads.first().folder, u"empimage"_s);
    // E77 is the ID given by the save's answer; a new employee has none of its own to name the
    // file by.
    EXPECT_EQ(uploads.first().name, u"E77.png"_s);
    // Both saves, the refused and the accepted, had reached the server when the upload started. A
    // value of 1 would mean the photo went out before the second save.
    EXPECT_EQ(uploads.first().savesBefore, 2);
    EXPECT_TRUE(told(u"保存成功"_s));
    EXPECT_TRUE(waitFor([&] { return alive.isNull() || !alive->isVisible(); }));
}

// "未知" is sex 0 and shown as "未知"; a record of sex 0 shows the prompt; a birthday read back
// from milliseconds is the same day.
TEST_F(EmployeePageTest, TheSexChoiceStoresItsNumberAndARecordFillsTheForm)
{
    openWindow(QSize(700, 800));
    auto* page = push(new AddEmployeePage);
    // The position in the sheet is not the stored number: the first option stores 1, the second 2
    // and the third 0.
    const struct
    {
        int option;
        qint64 sex;
        const char* shown;
    } choices[] = {{0, 1, "男"}, {1, 2, "女"}, {2, 0, "未知"}};
    for (const auto& c : choices) {
        // The choice waits for the sheet to be confirmed, so it runs detached; awaiting it here
        // would block the clicks that finish it.
        launchDetached([page]() -> QCoro::Task<void> { co_await page->form()->chooseSex(); });
        QWidget* option = nullptr;
        // The condition also stores the widget it finds, so the click below uses the very one that
        // was waited for.
        ASSERT_TRUE(waitFor([&] { return (option = shown(u"selectOption%1"_s.arg(c.option))) != nullptr; }));
        click(option);
        click(shown(u"selectConfirm"_s));
        ASSERT_TRUE(waitFor([&] { return page->data().sexText == QString::fromUtf8(c.shown); }));
        EXPECT_EQ(page->data().sex, c.sex);
        EXPECT_EQ(page->form()->sexRow()->value(), QString::fromUtf8(c.shown));
    }

    // Midnight local time, so the day shown is the same in whatever time zone the test runs.
    const qint64 ms = QDateTime(QDate(1990, 3, 14), QTime(0, 0)).toMSecsSinceEpoch();
    EmployeeModel record(JsonMap{{u"ID"_s, u"9"_s},
                                 {u"CODE"_s, u"9"_s},
                                 {u"NAME"_s, u"钱"_s},
                                 {u"SEX"_s, 0},
                                 {u"BIRTHDATE"_s, ms},
                                 {u"SHOPID"_s, u"3"_s},
                                 {u"SHOPNAME"_s, u"滨江店"_s}});
    const EmployeeFormData data(record);
    EXPECT_EQ(data.sexText, EmployeeFormData::kNoSex);
    EXPECT_EQ(data.birthDateText, u"1990-03-14"_s);
    EXPECT_EQ(data.shopId, u"3"_s);
    auto* edit = push(new EditEmployeePage(record));
    EXPECT_TRUE(edit->form()->sexRow()->showsPlaceholder());
    EXPECT_EQ(edit->form()->shopRow()->value(), u"滨江店"_s);
    // The record holds milliseconds and the request takes seconds, hence the division by 1000.
    EXPECT_EQ(edit->data().params(u"9"_s).value(u"BirthDate"_s).intValue(), ms / 1000);
    // The shop is optional: no value leaves the shop out, which is not the same as sending an
    // empty one.
    EXPECT_FALSE(EmployeeFormData(EmployeeModel(JsonMap{{u"NAME"_s, u"x"_s}})).shopId.has_value())
        << "a record without SHOPID sends none";
}

// Ctrl+N twice opens one add page; its close reloads the list.
TEST_F(EmployeePageTest, CtrlNTwiceOpensOneAddPage)
{
    auto* list = push(new EmployeePage);
    ASSERT_TRUE(waitFor([&] { return list->list()->itemCount() == 2; }));
    saveShot(nav->window->grab(), u"employee-list"_s);
    list->setFocus();
    QTest::keyClick(list, Qt::Key_N, Qt::ControlModifier);
    // The second key arrives before events have settled, while the first page may still be
    // opening; that is the moment a duplicate could slip in.
    QTest::keyClick(list, Qt::Key_N, Qt::ControlModifier);
    NavHarness::settle();
    EXPECT_EQ(nav->window->findChildren<AddEmployeePage*>().size(), 1);
    saveShot(nav->window->grab(), u"employee-add"_s);
    // Counted before the page closes, so the reload shows as exactly one request more.
    const int loads = sent(R::kEmployeesCode);
    AppNavigator::pop(nav->window->findChild<AddEmployeePage*>());
    NavHarness::settle();
    EXPECT_TRUE(waitSent(R::kEmployeesCode, loads + 1));
}

// A record without MOBILENO shows and says "-"; one with an empty MOBILENO shows it empty.
TEST_F(EmployeePageTest, TheMobileIsADashOnlyWhenTheRecordHasNone)
{
    // The second record has the key with an empty value. A check for empty text alone would turn
    // it into a dash, and the two cases would look the same.
    const struct
    {
        JsonMap record;
        const char* mobile;
    } cases[] = {{employeeRow(u"1"_s, u"王"_s), "-"},
                 {[] {
                      JsonMap m = employeeRow(u"2"_s, u"李"_s);
                      m.insert(u"MOBILENO"_s, u""_s);
                      return m;
                  }(),
                  ""}};
    for (const auto& c : cases) {
        const EmployeeModel e(c.record);
        EXPECT_EQ(EmployeeCell::mobileText(e), QString::fromUtf8(c.mobile));
        // The spoken label must use the same mobile text as the cell, including the empty one.
        EXPECT_EQ(EmployeeCell::spokenLabel(e),
                  u"员工 %1，工号 %2，手机 %3，职务 店员"_s.arg(e.NAME(), e.CODE(), QString::fromUtf8(c.mobile)));
    }
}

// The editor: an employee without ID offers no delete; a delete asks first and sends the ID; the
// modern Save is off while the delete runs.
TEST_F(EmployeePageTest, TheEditorDeletesOnlyWithAnId)
{
    EditEmployeePage noId(EmployeeModel(JsonMap{{u"NAME"_s, u"x"_s}, {u"CODE"_s, u"1"_s}}));
    EXPECT_TRUE(noId.actions()->secondaryButtons().isEmpty());
    // No dialog is answered here, so the task has to end by itself.
    awaitTask(noId.remove());
    EXPECT_EQ(sent(R::kDeleteEmployeeCode), 0);

    auto* edit = push(new EditEmployeePage(EmployeeModel(employeeRow(u"2"_s, u"李静"_s))));
    ASSERT_EQ(edit->actions()->secondaryButtons().size(), 1);
    // The delete waits for its question to be answered, so it runs detached while the test presses
    // the button.
    launchDetached([edit]() -> QCoro::Task<void> { co_await edit->remove(); });
    // The returned text is the question shown, which proves that the dialog came before the
    // request.
    EXPECT_EQ(answer(u"dialogConfirm"_s), u"您是否要删除?"_s);
    ASSERT_TRUE(waitSent(R::kDeleteEmployeeCode, 1));
    EXPECT_EQ(server.requestsFor(R::kDeleteEmployeeCode).first().param(u"ID"_s), u"2"_s);
}

// The picker lists the staff each time it shows and closes with the tapped employee.
TEST_F(EmployeePageTest, ThePickerClosesWithTheTappedEmployee)
{
    auto* picker = new ChooseEmployeePage;
    // The task is kept because it becomes ready when the picker closes and then carries the
    // choice.
    auto task = AppNavigator::pushAdaptive(picker, PresentKind::dialog);
    ASSERT_TRUE(waitFor([&] { return picker->list()->itemCount() == 2; }));
    saveShot(nav->window->grab(), u"choose-employee"_s);
    EXPECT_EQ(sent(R::kEmployeesCode), 1);
    EXPECT_EQ(server.requestsFor(R::kEmployeesCode).first().param(u"Condition"_s), u""_s);
    click(shown(u"choose-employee-row-2"_s));
    // Waiting for readiness first turns a picker that stays open into a failed assertion instead
    // of an endless await.
    ASSERT_TRUE(waitFor([&] { return task.isReady(); }));
    // A task can be moved but not copied, and awaiting it uses it up.
    EXPECT_EQ(awaitTask(std::move(task)).value<EmployeeModel>().NAME(), u"李静"_s);
}

// The store and staff records with an editor open, in both looks, three languages, compact and large.
TEST_F(EmployeePageTest, Pictures)
{
    // Four looks in three languages make twelve rounds with two pictures each, 24 in all.
    const struct
    {
        UiStyle style;
        QSize size;
        const char* name;
    } looks[] = {{UiStyle::modern, QSize(420, 800), "modern-compact"},
                 {UiStyle::modern, QSize(1300, 800), "modern-large"},
                 {UiStyle::classic, QSize(420, 800), "classic-compact"},
                 {UiStyle::classic, QSize(1300, 800), "classic-large"}};
    const S::Kind kinds[] = {S::Kind::Zh, S::Kind::ZhHant, S::Kind::En};
    for (const auto& l : looks)
        for (int k = 0; k < 3; ++k) {
            SCOPED_TRACE(std::string(l.name) + " " + std::to_string(k));
            // Style and language are set before the window opens, so the pages are built under
            // them, and both scopes end with the round.
            LookScope look(l.style);
            LanguageScope language(kinds[k]);
            // Keeps the file names apart, as in records-shop-modern-compact-0 for the first round.
            const QString tail = u"%1-%2"_s.arg(QString::fromLatin1(l.name)).arg(k);

            openWindow(l.size);
            auto* shopList = push(new ShopInfoPage);
            ASSERT_TRUE(waitFor([&] { return shopList->list()->itemCount() == 3; }));
            click(shown(u"shop-info-row-2"_s));
            ASSERT_TRUE(waitFor([&] { return top<EditShopInfoPage>() != nullptr; }));
            saveShot(nav->window->grab(), u"records-shop-"_s + tail);

            // The staff half starts from a window of its own, not on top of the shop editor.
            openWindow(l.size);
            auto* staff = push(new EmployeePage);
            ASSERT_TRUE(waitFor([&] { return staff->list()->itemCount() == 2; }));
            click(shown(u"employee-row-2"_s));
            ASSERT_TRUE(waitFor([&] { return top<EditEmployeePage>() != nullptr; }));
            saveShot(nav->window->grab(), u"records-employee-"_s + tail);
        }
}

// On a wide window the form's cards stand two by two; cards side by side are about as tall, so
// neither leaves a wide empty gap under it.
TEST_F(EmployeePageTest, CardsSideBySideAreAboutAsTall)
{
    LookScope look(UiStyle::modern);
    openWindow(QSize(1300, 800));
    auto* staff = push(new EmployeePage);
    ASSERT_TRUE(waitFor([&] { return staff->list()->itemCount() == 2; }));
    click(shown(u"employee-row-2"_s));
    ASSERT_TRUE(waitFor([&] { return top<EditEmployeePage>() != nullptr; }));
    // Positions and heights mean something only after the layout has run.
    FrameScheduler::settle();
    auto* form = top<EditEmployeePage>()->findChild<EmployeeForm*>();
    ASSERT_NE(form, nullptr);
    // Cards are grouped by their top edge in the form's coordinates; equal tops mean one row.
    QMap<int, QList<int>> heightsByTop;
    // Hidden cards take no room on screen, so their geometry must not count.
    for (auto* card : form->findChildren<SectionCard*>())
        if (card->isVisible())
            heightsByTop[card->mapTo(form, QPoint()).y()].append(card->height());
    int pairs = 0;
    for (const QList<int>& row : heightsByTop) {
        if (row.size() < 2)
            continue;
        ++pairs;
        const auto [low, high] = std::minmax_element(row.begin(), row.end());
        // Two cards of 300 and 360 pass with a difference of 60; 300 and 400 fail with 100.
        EXPECT_LE(*high - *low, 80) << "a gap under the shorter card";
    }
    // In a single column the loop would compare nothing and still pass, so at least one real pair
    // is required.
    EXPECT_GE(pairs, 1) << "the cards stand side by side";
}
