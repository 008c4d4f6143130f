#pragma once

// The row of one member in the member lists: a standard row (classic style, and every row of the
// picker), a brand card (modern style in the member list), and a checkbox form for multiple choice.

#include "core/model/json.h"
#include "core/ui/controls/tap_area.h"
#include "core/ui/theme/theme_follower.h"
#include "shared/models/vip_models.h"

#include <QFrame>
#include <QMargins>
#include <functional>
#include <optional>

class QBoxLayout;
class QCheckBox;
class QVBoxLayout;
class QLabel;

// A server date in epoch milliseconds as "yyyy-MM-dd" in local time; null gives "".
QString vipDateStr(const Json& value);

struct VipListCellOptions
{
    int quickIndex = -1; // the list's selected quick chip, 0 to 3, or -1
    bool chooseMode = false; // the row takes part in a multiple choice
    bool selected = false; // highlighted: the member shown beside the list
    std::function<void()> onTap; // a tap, or a toggle of the checkbox
    bool brand = false; // the brand card may be used
};

class VipListCell : public ThemeFollower<TapArea>
{
    Q_OBJECT
public:
    VipListCell(VipInfoModel member, VipListCellOptions options, QWidget* parent = nullptr);

    const VipInfoModel& member() const { return member_; }
    bool isBrandCard() const { return brandCard_; }
    // The tick changed in the record ("isChoose"): the checkbox, highlight and label follow.
    void refreshChoice();

    // What the row shows, in the current language.
    static QString localizedSourceText(const VipInfoModel& member);
    static QStringList localizedBadges(const VipInfoModel& member);
    static std::optional<QString> quickValue(const VipInfoModel& member, int quickIndex);
    // A brand card's number: text or number trimmed; blank gives none; a text that is no finite
    // number comes back as it is; else two decimals for money, otherwise the shortest form.
    static std::optional<QString> brandNumberText(const Json& value, bool money);
    // The value the brand card shows for the selected chip.
    static std::optional<QString> brandQuickValue(const VipInfoModel& member, int quickIndex);
    // The balance block's text ("¥ " before a number), none without a balance text.
    static std::optional<QString> brandBalanceText(const VipInfoModel& member);
    // The screen reader's label of each form.
    static QString standardLabel(const VipInfoModel& member, int quickIndex, bool chooseMode);
    static QString brandLabel(const VipInfoModel& member, int quickIndex);
    // Whether a standard row of that width drops its trailing item.
    static bool isCompact(int width);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void setupStandard();
    void setupBrand();
    // The member's name and, when there is one, the contact line under it.
    QVBoxLayout* identityColumn();
    struct BadgeSpacing
    {
        int top = 0;
        int spacing = 0;
        QMargins chipPadding;
    };
    // The row of small chips under the identity; nothing when there are none.
    void addBadges(QBoxLayout* column, const QStringList& items, BadgeSpacing spacing);
    void applyTheme() override;
    void applyCompact();
    bool chosen() const;
    bool highlighted() const;

    VipInfoModel member_;
    VipListCellOptions options_;
    bool brandCard_ = false;
    bool compact_ = false;
    bool shownChosen_ = false;
    QCheckBox* check_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* contact_ = nullptr;
    QLabel* inlineLine_ = nullptr; // source or quick value under the name (compact rows)
    QLabel* trailing_ = nullptr; // quick value or source at the end (wide rows)
    QWidget* badges_ = nullptr;
    QWidget* balance_ = nullptr;
    QLabel* balanceValue_ = nullptr;
    QLabel* balanceCaption_ = nullptr;
    QFrame* balanceRule_ = nullptr;
    QList<QLabel*> smallLabels_;
};
