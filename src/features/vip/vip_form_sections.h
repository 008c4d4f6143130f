#pragma once

#include <QList>
#include <QWidget>

class KeyboardFieldBoundary;

// The four titled sections of the member forms: two columns when the form has room, else one
// column in reading order. Each column is one keyboard group; one column is a single group.
class VipFormSections : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kTwoColumnWidth = 744;
    static constexpr int kGap = 24;

    // basic, membership, contact, other
    VipFormSections(QList<QWidget*> sections, QWidget* parent = nullptr);
    bool isTwoColumns() const { return twoColumns_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange(bool twoColumns);

    QList<QWidget*> sections_;
    QList<KeyboardFieldBoundary*> groups_;
    bool twoColumns_ = false;
    bool arranged_ = false;
};
