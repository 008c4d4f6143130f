#pragma once

// Layers laid over a whole widget while something runs on it: they follow its size, take no input
// and go with it.

#include <QColor>
#include <QVariantAnimation>
#include <QWidget>
#include <functional>

// Covers `host` and follows its size; mouse input passes through to what lies below.
class HostCover : public QWidget
{
public:
    HostCover(QWidget* host, const QString& name);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// A turning arc of radius 18 in the centre of its host while a save or a load runs, in the colour
// `ink` reads from the theme in force.
class BusyCover : public HostCover
{
public:
    BusyCover(QWidget* host, const QString& name, std::function<QColor(const QWidget*)> ink);
    // A strip of a page, 96 high, with the arc in the theme's primary colour turning in its centre
    // while a load runs; the arc is named `name` + "-arc".
    static QWidget* strip(const QString& name);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<QColor(const QWidget*)> ink_;
    QVariantAnimation spin_;
};
