/*
 * Lays out four form sections in one column or two, depending on the width. A resize across
 * kTwoColumnWidth makes arrange move the same section widgets into new column hosts, so what was
 * typed in them survives. heightForWidth applies the same threshold and the same split, and the
 * two must change together.
 */
#include "features/vip/vip_form_sections.h"

#include "core/ui/form/keyboard_accessory_host.h"
#include "core/ui/form/keyboard_navigation.h"

#include <QHBoxLayout>
#include <QResizeEvent>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// Exactly four sections are expected, as the two-column form reads indexes 0 to 3. Both groups
// live as long as this widget; only their contents change.
VipFormSections::VipFormSections(QList<QWidget*> sections, QWidget* parent) : QWidget(parent), sections_(sections)
{
    setObjectName(u"vip-form-sections"_s);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    for (int i = 0; i < 2; ++i) {
        auto* group = new KeyboardFieldBoundary(nullptr, this);
        group->setIsolated(true);
        groups_ << group;
    }
    arrange(false);
}

int VipFormSections::heightForWidth(int width) const
{
    auto columnHeight = [](const QList<QWidget*>& column, int w) {
        int h = 0;
        for (QWidget* s : column)
            h += s->hasHeightForWidth() ? s->heightForWidth(w) : s->sizeHint().height();
        return h + kGap * std::max(0, int(column.size()) - 1);
    };
    // Sections 0 and 2 stand left, 1 and 3 right, and the taller column decides. With heights 100,
    // 200, 150 and 80 that is 250 against 280, so 280 plus one gap.
    if (width >= kTwoColumnWidth) {
        const int w = (width - kGap) / 2;
        return std::max(columnHeight({sections_[0], sections_[2]}, w), columnHeight({sections_[1], sections_[3]}, w));
    }
    return columnHeight(sections_, width);
}

QSize VipFormSections::sizeHint() const
{
    // Before the first layout there may be no width yet, so 360 is assumed.
    const int w = width() > 0 ? width() : 360;
    return QSize(w, heightForWidth(w));
}

void VipFormSections::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const bool two = event->size().width() >= kTwoColumnWidth;
    if (two != twoColumns_)
        arrange(two);
}

void VipFormSections::arrange(bool twoColumns)
{
    // arranged_ lets the constructor's first call through, although the column count has not
    // changed.
    if (arranged_ && twoColumns == twoColumns_)
        return;
    arranged_ = true;
    twoColumns_ = twoColumns;
    // A widget takes only one layout, so the old one must go before the new row is installed.
    // Deleting it leaves the groups alive.
    delete layout();
    // The old column hosts go later; the sections are taken out of them first.
    for (KeyboardFieldBoundary* g : groups_)
        g->setChild(nullptr);
    auto column = [](const QList<QWidget*>& items) {
        auto* host = new QWidget;
        auto* box = new QVBoxLayout(host);
        box->setContentsMargins(0, 0, 0, 0);
        box->setSpacing(kGap);
        for (QWidget* s : items)
            box->addWidget(s);
        box->addStretch(1);
        return host;
    };
    for (QWidget* s : sections_)
        s->setParent(this);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kGap);
    if (twoColumns) {
        groups_[0]->setChild(column({sections_[0], sections_[2]}));
        groups_[1]->setChild(column({sections_[1], sections_[3]}));
        row->addWidget(groups_[0], 1, Qt::AlignTop);
        row->addWidget(groups_[1], 1, Qt::AlignTop);
        groups_[1]->show();
    } else {
        groups_[0]->setChild(column(sections_));
        row->addWidget(groups_[0], 1);
        groups_[1]->hide();
    }
    // Changing a widget's parent hides it, so the sections are shown again.
    for (QWidget* s : sections_)
        s->show();
    updateGeometry();
}
