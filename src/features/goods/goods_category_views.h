#pragma once

// Small stateless views shared by the category and unit pages: they hold no state and send no
// requests; callers give the data and the callbacks.

#include "core/ui/controls/bottom_button_bar.h"
#include "core/ui/controls/tap_area.h"
#include "core/ui/form/form_rows.h"
#include "core/ui/theme/theme_follower.h"
#include "shared/models/goods_models.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QHBoxLayout;
class QLabel;
class ServerImageView;

// The photo choice of the goods pages; tests replace it.
extern std::function<QCoro::Task<std::optional<QByteArray>>(QWidget* context, bool crop)> goodsPhotoPicker;
// The code scan of the goods pages; tests replace it.
extern std::function<QCoro::Task<std::optional<QString>>(QWidget* context)> goodsCodeScanner;

// A category in a list: its picture, name and, when the record has one, its notes.
class GoodsBTypeRow : public ThemeFollower<TapArea>
{
    Q_OBJECT
public:
    GoodsBTypeRow(const GoodsTypeModel& type, std::function<void()> onTap, QWidget* parent = nullptr);
    QLabel* titleView() const { return title_; }
    // None when the record carries no notes at all (an empty text still has its line).
    QLabel* subtitleView() const { return subtitle_; }
    ServerImageView* imageView() const { return image_; }
    // Leading inset of the content; sub-categories of the picker sit further in.
    static constexpr int kInset = 10;
    void setLeadingInset(int inset);
    // A mark at the end of the row (the picker's radio).
    void addTrailing(QWidget* widget);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void applyTheme() override;
    QHBoxLayout* row_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* subtitle_ = nullptr;
    ServerImageView* image_ = nullptr;
};

// A bold label beside a one-line text field.
class GoodsBFieldRow : public FormLabelRow
{
    Q_OBJECT
public:
    GoodsBFieldRow(const QString& label, const QString& text, const QString& hint,
                   KeyboardType keyboard = KeyboardType::text, InputFormat format = InputFormat::none,
                   QWidget* parent = nullptr);
    AppTextField* field() const { return field_; }

private:
    GoodsBFieldRow(const QString& label, AppTextField* field, QWidget* parent);
    AppTextField* field_;
};

// The category picture button: 72 by 72 with rounded corners, showing the given image view.
class GoodsBImageBar : public QWidget
{
    Q_OBJECT
public:
    GoodsBImageBar(QWidget* image, std::function<void()> onTap, QWidget* parent = nullptr);
    QAbstractButton* button() const { return button_; }
    // Shows another picture (a freshly picked one).
    void setImage(QWidget* image);

private:
    QAbstractButton* button_ = nullptr;
    QPointer<QWidget> image_;
};

// The delete-and-save bar of an edit page; a missing callback leaves its button disabled.
class GoodsBDeleteSaveBar : public BottomButtonBar
{
    Q_OBJECT
public:
    GoodsBDeleteSaveBar(std::function<QCoro::Task<void>()> onDelete, std::function<QCoro::Task<void>()> onSave,
                        QWidget* parent = nullptr);
    QPushButton* deleteButton() const { return button(0); }
    QPushButton* saveButton() const { return button(1); }
};
