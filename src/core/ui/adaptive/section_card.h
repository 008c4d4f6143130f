#pragma once

#include <QFrame>
#include <QMargins>
#include <QString>

#include <optional>

class QVBoxLayout;
class QLabel;

// A titled card section of form rows. Modern: a filled card (radius 12), margin from the window's
// side padding; classic: a plain surface with a title strip.
class SectionCard : public QFrame
{
    Q_OBJECT
public:
    struct Options
    {
        QString title;
        std::optional<QMargins> margin;
        bool transparent = false;
        bool dividers = false;
    };

    explicit SectionCard(Options options, QWidget* parent = nullptr);
    void addChild(QWidget* child);
    QMargins effectiveMargin() const;
    QLabel* titleLabel() const { return title_; }
    int childCount() const { return int(children_.size()); }
    int dividerCount() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void applyMargin();
    Options options_;
    QVBoxLayout* outer_ = nullptr;
    QVBoxLayout* content_ = nullptr;
    QLabel* title_ = nullptr;
    std::vector<QWidget*> children_;
    bool classic_ = false;
};
