#pragma once

#include <QObject>
#include <QString>

// An observable text value; listeners hear only real changes.
class TextNotifier : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    const QString& value() const { return value_; }
    void setValue(const QString& value)
    {
        if (value == value_)
            return;
        value_ = value;
        emit valueChanged(value_);
    }

signals:
    void valueChanged(const QString& value);

private:
    QString value_;
};
