#pragma once

#include <QColor>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLineEdit;

// An always-focused field for a scanner gun, which types the code and ends it with Enter.
class ScanGunField : public QWidget
{
    Q_OBJECT
public:
    explicit ScanGunField(std::function<void(const QString&)> onCode, QWidget* parent = nullptr);

    // The text without its trailing line breaks; none when nothing but blanks is left.
    static std::optional<QString> normalize(const QString& text);
    // The scanner glyph shown beside scan fields.
    static QPixmap scannerIcon(int size, const QColor& color);
    static QString helperText();
    static QString labelText();

    QLineEdit* editor() const { return edit_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void submit();

    std::function<void(const QString&)> onCode_;
    QLineEdit* edit_ = nullptr;
};

// The passive panel shown where a scanner-gun field is not active.
class ScanGunPlaceholder : public QWidget
{
    Q_OBJECT
public:
    explicit ScanGunPlaceholder(QWidget* parent = nullptr);
};
