#include "core/ui/text/measured_label.h"

#include "core/ui/text/shown_text.h"

#include <QTextDocument>
#include <QTextFrame>
#include <QtMath>

MeasuredLabel::MeasuredLabel(QWidget* parent) : QLabel(parent) {}

MeasuredLabel::MeasuredLabel(const QString& text, QWidget* parent) : QLabel(ShownText::cut(text), parent) {}

MeasuredLabel::~MeasuredLabel() = default;

void MeasuredLabel::setText(const QString& text)
{
    QLabel::setText(ShownText::cut(text));
}

void MeasuredLabel::refresh() const
{
    // The style sheet sets the font and the margins when the label is polished: measure after.
    ensurePolished();
    Key now{text(),         font().key(),     contentsMargins(), margin(),  indent(),
            maximumWidth(), int(alignment()), int(textFormat()), wordWrap()};
    if (now == key_)
        return;
    key_ = std::move(now);
    document_.reset();
    hint_.reset();
    minimumHint_.reset();
    heightCount_ = 0;
    nextHeight_ = 0;
}

std::optional<QSize> MeasuredLabel::ownSizeForWidth(int width) const
{
    const bool rich = textFormat() == Qt::RichText || (textFormat() == Qt::AutoText && Qt::mightBeRichText(text()));
    // Where QLabel adds a margin, an indent or a frame's room, or marks a mnemonic, it measures.
    if (!rich || !wordWrap() || margin() != 0 || indent() > 0 || frameWidth() != 0 || buddy())
        return std::nullopt;
    if (!document_) {
        // Set up as QLabel sets up its own, with no layout until a width is asked: a null page
        // size lays nothing out.
        document_ = std::make_unique<QTextDocument>();
        document_->setPageSize(QSizeF(0, 0));
        document_->setUndoRedoEnabled(false);
        document_->setDefaultFont(font());
        document_->setHtml(text());
        QTextOption option = document_->defaultTextOption();
        option.setAlignment(alignment());
        option.setWrapMode(QTextOption::WordWrap);
        document_->setDefaultTextOption(option);
        QTextFrameFormat frame = document_->rootFrame()->frameFormat();
        frame.setMargin(0);
        document_->rootFrame()->setFrameFormat(frame);
    }
    const QMargins m = contentsMargins();
    if (minimumWidth() > 0)
        width = std::max(width, minimumWidth());
    if (width >= 0)
        document_->setTextWidth(std::max(width - m.left() - m.right(), 0));
    else
        document_->adjustSize();
    const QSizeF size = document_->size();
    return (QSize(qCeil(size.width()), qCeil(size.height())) + QSize(m.left() + m.right(), m.top() + m.bottom()))
        .expandedTo(minimumSize());
}

QSize MeasuredLabel::sizeHint() const
{
    refresh();
    if (!hint_) {
        ++measureCount_;
        hint_ = ownSizeForWidth(-1);
        if (!hint_)
            hint_ = QLabel::sizeHint();
    }
    return *hint_;
}

QSize MeasuredLabel::minimumSizeHint() const
{
    refresh();
    if (!minimumHint_) {
        ++measureCount_;
        // As QLabel: the height of one line (no taller than the hint), the width of the widest word.
        if (const std::optional<QSize> line = ownSizeForWidth(QWIDGETSIZE_MAX)) {
            const int hintHeight = sizeHint().height();
            minimumHint_ = QSize(ownSizeForWidth(0)->width(), std::min(line->height(), hintHeight));
        } else {
            minimumHint_ = QLabel::minimumSizeHint();
        }
    }
    return *minimumHint_;
}

int MeasuredLabel::heightForWidth(int width) const
{
    refresh();
    for (int i = 0; i < heightCount_; ++i)
        if (heights_[i].first == width)
            return heights_[i].second;
    ++measureCount_;
    const std::optional<QSize> own = ownSizeForWidth(width);
    const int height = own ? own->height() : QLabel::heightForWidth(width);
    heights_[nextHeight_] = {width, height};
    nextHeight_ = (nextHeight_ + 1) % int(heights_.size());
    heightCount_ = std::min(heightCount_ + 1, int(heights_.size()));
    return height;
}
