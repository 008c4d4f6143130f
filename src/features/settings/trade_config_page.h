#pragma once

#include "core/ui/nav/app_page.h"
#include "shared/nav/nav_entry.h"

#include <QHash>

class ListDetailLayout;
class NavScaffold;
class QVBoxLayout;
class SaCell;

// "营业设置": every settings area of the company in three cards; the chosen one opens beside the
// list once its permission gate lets it through. The page owns no data of its own.
class TradeConfigPage : public AppPage
{
    Q_OBJECT
public:
    explicit TradeConfigPage(QWidget* parent = nullptr);
    QString routeName() const override { return QStringLiteral("TradeConfigPage"); }

    // The settings sections without the entries hidden for this session, read at every build.
    static QList<QList<NavEntry>> sections();
    // The image key of an entry: its simplified-Chinese title, in every language.
    static QString iconKey(const QString& id);

    ListDetailLayout* layout() const { return layout_; }
    SaCell* row(const QString& id) const { return rows_.value(id); }
    // Runs the entry's gate and selects it only when the gate lets it through.
    bool open(const QString& id);

protected:
    void changeEvent(QEvent* event) override;

private:
    void buildList();
    void markSelected();
    QWidget* cell(const NavEntry& entry);

    NavScaffold* scaffold_ = nullptr;
    ListDetailLayout* layout_ = nullptr;
    QWidget* list_ = nullptr;
    QVBoxLayout* listBox_ = nullptr;
    QWidget* cards_ = nullptr;
    QList<NavEntry> entries_;
    QHash<QString, SaCell*> rows_;
    bool paneOpen_ = false;
};
