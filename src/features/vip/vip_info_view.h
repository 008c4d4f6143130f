#pragma once

// The member card at the top of the pages that work on one member: avatar, name and pinyin, card
// and phone with a call button, chips, remark and the three figures (balance, points, coupons).
// It keeps no state but the expanded lines of its compact form; the figures open their histories.

#include "core/model/json.h"
#include "core/utils/queued_once.h"
#include "shared/models/vip_models.h"

#include <QWidget>
#include <optional>

class QToolButton;

// At most one of detailed, rechargeSummary and rechargeCompact is set; the first set one decides.
struct VipInfoViewOptions
{
    bool readOnly = false; // raw card and phone, no remark, figures are plain labels
    bool detailed = false; // cashier form: owed money chip, side by side from 840
    bool rechargeSummary = false; // top-up chooser: side by side from 640
    bool rechargeCompact = false; // narrow top-up form: one card, collapsible lines below 840
};

class VipInfoView : public QWidget
{
    Q_OBJECT
public:
    enum class Presentation { detailed, rechargeSummary, rechargeCompact, readOnly, plain };

    explicit VipInfoView(VipInfoModel model = {}, VipInfoViewOptions options = {}, QWidget* parent = nullptr);

    // A reloaded member; the compact form keeps its expanded state.
    void setModel(const VipInfoModel& model);
    const VipInfoModel& model() const { return model_; }
    Presentation presentation() const { return presentationOf(options_); }
    static Presentation presentationOf(const VipInfoViewOptions& options);
    // What a screen reader says for the member block.
    QString spokenLabel() const;
    bool isExpanded() const { return expanded_; }

    // The value as a real, rounded to the nearest single-precision float, then two decimals of that
    // float's exact value (half to even); a missing value gives "0.00".
    static QString moneyText(const Json& value);
    // "Mr" for 0, "Ms" for 1, else empty, in every language.
    static QString sexAbbr(const Json& sex);
    // The sex in the current language; a missing value counts as 0.
    static QString sexText(const Json& sex);
    // The name with its Chinese runs as toneless pinyin, one blank between syllables; cached per name.
    static QString pinyinOf(const QString& name);
    // The number the call button dials: `raw` dials MOBILENO, else only an unmasked one.
    static std::optional<QString> dialNumber(const VipInfoModel& model, bool raw);

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct LayoutKey
    {
        bool side = false; // block beside the figures
        bool blockWide = false; // block as one row
        bool windowWide = false;
        bool largeValues = false;
        bool operator==(const LayoutKey&) const = default;
    };
    LayoutKey layoutKeyFor(int width) const;
    void rebuild();
    void scheduleRebuild();
    QWidget* memberBlock(bool includeCard);
    QToolButton* callButton(const QString& shownPhone);
    QWidget* compactBlock();
    QWidget* moreToggle();
    QWidget* figures(bool compactSummary);
    QWidget* chipLine(bool outlined);
    void callPressed();

    VipInfoModel model_;
    VipInfoViewOptions options_;
    LayoutKey key_;
    QWidget* content_ = nullptr;
    bool expanded_ = false;
    QueuedOnce rebuildLater_;
};
