#pragma once

#include <QHash>
#include <QObject>
#include <QWidget>

// A value attached to objects and found again cheaply, also up a widget's parents. Qt's dynamic
// properties do the same, but every look-up first searches the class's declared properties by
// name, which costs far more than a hash look-up on the paint and layout paths that ask.
// Used from the GUI thread only. Make one per kind of value, as a never-destroyed static: tagged
// objects may outlive the end of main.
template <typename T> class ObjectTag
{
public:
    void set(QObject* object, T value)
    {
        if (!object)
            return;
        auto found = values_.find(object);
        if (found != values_.end()) {
            *found = std::move(value);
            return;
        }
        values_.insert(object, std::move(value));
        QObject::connect(object, &QObject::destroyed, [this](QObject* gone) { values_.remove(gone); });
    }

    void clear(const QObject* object) { values_.remove(object); }

    // The object's own value, or null.
    const T* find(const QObject* object) const
    {
        if (values_.isEmpty() || !object)
            return nullptr;
        auto found = values_.constFind(object);
        return found == values_.constEnd() ? nullptr : &*found;
    }

    // The value of the nearest of the widget and its parents that has one, or null.
    const T* findUp(const QWidget* widget) const
    {
        if (!widget || values_.isEmpty())
            return nullptr;
        for (const QWidget* w = widget; w; w = w->parentWidget())
            if (const T* value = find(w))
                return value;
        return nullptr;
    }

private:
    QHash<const QObject*, T> values_;
};
