#pragma once

#include "core/ui/nav/app_page.h"
#include "features/settings/widgets/settings_b_purview.h"
#include "shared/models/shop_model.h"

#include <QHash>
#include <QPointer>
#include <optional>
#include <qcoro/qcorotask.h>

class QLabel;
class QPushButton;
class QVBoxLayout;

// What the permission page is confirmed with: the granted entries of the whole tree, and the tree.
struct PurviewChoice
{
    int count = 0;
    PurviewTree tree;
};
Q_DECLARE_METATYPE(PurviewChoice)

// The feature permissions of a user as a tree of categories and sections to tick. With a user it
// loads the user's entries and saves them on Confirm; without one it edits the given tree (or the
// template of an empty user) and only hands it back. Either way it pops with a PurviewChoice.
class UserPurviewPage : public AppPage
{
    Q_OBJECT
public:
    UserPurviewPage(std::optional<UserInfoModel> user, std::optional<PurviewTree> tree, QWidget* parent = nullptr);
    QString routeName() const override { return QStringLiteral("UserPurviewPage"); }

    const PurviewTree& tree() const { return tree_; }
    // The open category, clamped into the shown ones.
    int selectedCategory() const;
    int categoryCount() const;
    void selectCategory(int index);
    void toggle(UserPurviewModel entry);
    void selectAll();
    QCoro::Task<void> confirm();
    bool canConfirm() const;
    bool isWideBody() const { return wideBody_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    void setupContent();
    QCoro::Task<void> load(QString userId);
    void rebuild();
    void refreshCounts();
    void refreshActions();
    QWidget* wideBody();
    QWidget* compactBody();
    QWidget* categorySections(int category, bool compact);
    QPushButton* categoryButton(int index, bool rail);
    QString categoryText(int index, bool rail) const;

    std::optional<UserInfoModel> user_;
    QString tradeType_;
    PurviewTree tree_;
    int selected_ = 0;
    bool saving_ = false;
    // Without a user there is nothing to lose; with one, Confirm waits for the user's entries.
    bool loaded_ = true;
    bool wideBody_ = false;
    QVBoxLayout* host_ = nullptr;
    QPointer<QWidget> body_;
    QList<QPushButton*> categoryButtons_;
    QList<QLabel*> countLabels_;
    QList<QWidget*> checkRows_;
    QPushButton* confirmButton_ = nullptr;
    QPushButton* selectAllButton_ = nullptr;
    class BottomButtonBar* bar_ = nullptr;
    class AdaptiveActions* actions_ = nullptr;
};
