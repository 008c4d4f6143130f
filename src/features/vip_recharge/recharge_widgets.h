#pragma once

// The pieces the three top-up pages share: the form row with its icon, the value text, the
// confirm bar, the bar action back to the first page, the member card in the form each
// page asks for and the salesperson text.

#include "core/ui/form/form_rows.h"
#include "features/commission/commission_calc.h"
#include "features/vip/vip_info_view.h"
#include "shared/models/vip_models.h"

#include <QLabel>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class BottomButtonBar;
class NavAction;
class QBoxLayout;

struct RechargeRowOptions
{
    QString icon; // an app image name
    QString title;
    QWidget* control = nullptr;
    std::function<void()> onTap;
    bool arrow = false;
    bool topAligned = false;
    bool required = false;
};

// Icon, title and control in one line; stacked (icon and title over the control) on narrow rows
// or at large text. The whole row takes the tap when it has one.
class RechargeRow : public FormRow
{
    Q_OBJECT
public:
    explicit RechargeRow(RechargeRowOptions options, QWidget* parent = nullptr);

    static constexpr int kStackBelowWidth = 480;
    static bool stackedFor(int width, double textScale);
    bool isStacked() const { return stacked_; }
    QWidget* control() const { return options_.control; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void relayout(bool stacked);
    int arrangedHeight(int width, bool stacked) const;

    static constexpr int kSpacing = 10;
    static constexpr int kStackSpacing = 6;

    RechargeRowOptions options_;
    QWidget* icon_ = nullptr;
    QLabel* title_ = nullptr;
    QWidget* arrow_ = nullptr;
    QBoxLayout* top_ = nullptr;
    QBoxLayout* bottom_ = nullptr;
    bool stacked_ = false;
    bool laidOut_ = false;
};

// A row's value: size 16, the secondary text colour unless told otherwise.
class RechargeValueText : public QLabel
{
    Q_OBJECT
public:
    explicit RechargeValueText(const QString& text = {}, Qt::Alignment align = Qt::AlignRight,
                               std::optional<QColor> color = std::nullopt, QWidget* parent = nullptr);
    // The salesperson placeholder is kept in simplified Chinese and shown in the current language.
    void setValue(const QString& text);

protected:
    bool event(QEvent* event) override;

private:
    void applyTheme();
    std::optional<QColor> color_;
};

// Two parts side by side (the leading fraction of the width for the first) once at least minWidth
// wide, and only on wide windows when asked; one above the other otherwise. Held in a layout, so
// that a part that re-arranges at its new width is given the height it then needs.
class RechargeSplit : public QWidget
{
    Q_OBJECT
public:
    struct Options
    {
        double leadingFraction = 0.5;
        int minWidth = 0;
        int spacing = 0;
        bool wideWindowOnly = true;
        bool keepHeights = false; // side by side, each keeps its own height at the top
    };
    RechargeSplit(QWidget* leading, QWidget* trailing, Options options, QWidget* parent = nullptr);
    bool isSideBySide() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange();
    QBoxLayout* box_ = nullptr;
    Options options_;
    int leadingFlex_;
};

namespace RechargeWidgets {

inline const QString kSalerPlaceholder = QStringLiteral("请选择销售人员");

// The one confirm button; disabled when no action is given.
BottomButtonBar* confirmBar(std::function<QCoro::Task<void>()> onConfirm);
// The bar action that goes back to the first page.
NavAction* homeAction();
// The member card beside a top-up form: the pane form on wide windows, else the compact summary.
VipInfoView* memberCard(const VipInfoModel& member, bool wide);
// The member card at the head of the kind chooser.
VipInfoView* memberHeader(const VipInfoModel& member);
// The salespeople as one text; the placeholder when there are none. The stored-value page writes
// "yuan" after the amount in English, the card pages "  ¥" before it.
enum class SalerStyle { money, card };
QString salerText(const QList<SalerShare>& shares, SalerStyle style);
QString salerPlaceholder();

} // namespace RechargeWidgets

// The member as the server has it now, for a page showing again; a refusal is shown in the HUD
// and gives nothing.
QCoro::Task<std::optional<VipInfoModel>> freshRechargeMember(QString id);
