#pragma once

// The row of one member in the member lists: a standard row (classic style, and every row of the
// picker), a brand card (modern style in the member list), and a checkbox form for multiple choice.
// Both paint their texts, avatar and chevron themselves (a long list builds many of them); what
// stays a widget is a control, a photo and the quick value the pages look up.

#include "core/model/json.h"
#include "core/ui/controls/tap_area.h"
#include "core/ui/text/painted_text_row.h"
#include "shared/models/vip_models.h"

#include <QFrame>
#include <QMargins>
#include <QPixmap>
#include <QPointer>
#include <functional>
#include <optional>

class ListDetailLayout;
class QBoxLayout;
class QCheckBox;
class QLabel;
class QVBoxLayout;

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

// Fits a row of a member list beside its detail: highlighted when `layout` shows the member, and a
// tap selecting it there once the tap has returned (the pane may replace the page the row sits
// beside). `layout` is the page's own slot, read at the tap.
void vipRowInListDetail(VipListCellOptions& o, QObject* page, const QPointer<ListDetailLayout>& layout,
                        const VipInfoModel& member);

class VipListCell : public TapArea
{
    Q_OBJECT
public:
    VipListCell(VipInfoModel member, VipListCellOptions options, QWidget* parent = nullptr);
    ~VipListCell() override;

    const VipInfoModel& member() const { return member_; }
    bool isBrandCard() const { return brandCard_; }
    // What the row paints, by the names its parts are known by.
    const PaintedTextRow& painted() const { return painted_; }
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
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void setupStandard();
    void setupBrand();
    void placeBalance();
    struct BadgeSpacing
    {
        int top = 0;
        int spacing = 0;
        QMargins chipPadding;
    };
    // The avatar (painted unless a photo), the name and contact line, and the row of small chips
    // under them (nothing when there are none).
    void addAvatar(QBoxLayout* row, int size, Qt::Alignment alignment);
    void addIdentity(QBoxLayout* column);
    void addChips(QBoxLayout* column, const QStringList& items, BadgeSpacing spacing);
    void applyTheme();
    void applyCompact();
    bool chosen() const;
    bool highlighted() const;

    VipInfoModel member_;
    VipListCellOptions options_;
    bool brandCard_ = false;
    bool compact_ = false;
    bool shownChosen_ = false;
    QCheckBox* check_ = nullptr;
    QLabel* inlineLine_ = nullptr; // quick value under the name (compact rows)
    QLabel* trailing_ = nullptr; // quick value at the end (wide rows)
    // What the row paints; the brand card's balance block is a column of its row, or under it.
    PaintedTextRow painted_{this};
    class BalanceColumn;
    BalanceColumn* balanceColumn_ = nullptr;
    class BalanceRule;
    BalanceRule* balanceRule_ = nullptr;
    bool balanceBeside_ = true;
    QList<PaintedText*> chips_;
    QVBoxLayout* column_ = nullptr; // the identity's column
    PaintedText* inlineSource_ = nullptr; // the source under the name (compact rows)
    PaintedText* trailingSource_ = nullptr; // the source at the end (wide rows)
    QPixmap chevron_;
};
