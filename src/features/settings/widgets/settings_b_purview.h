#pragma once

// The permission tree of a user: categories of sections of the server's permission entries, laid
// out by the company's trade type; the titles shown for it, its counts and the list the server
// receives for it.

#include "core/model/json.h"
#include "shared/models/shop_model.h"

#include <QList>
#include <QString>
#include <QStringList>

// Categories, each a list of sections, each a list of entries. The entries are the very models of
// the loaded list, so ticking one writes into it.
using PurviewSection = QList<UserPurviewModel>;
using PurviewCategory = QList<PurviewSection>;
using PurviewTree = QList<PurviewCategory>;

// "210040101", 2 -> "21004010101", "21004010102".
QStringList purviewCodes(const QString& prefix, int count);
// The tree for a trade type ("1", "2" or any other): each section takes, in its code order, the
// first entry of each code; codes the server did not send are left out.
PurviewTree buildPurviewTree(const QList<UserPurviewModel>& entries, const QString& tradeType);
// A tree whose entries share nothing with the given one, so edits can be thrown away.
PurviewTree purviewTreeCopy(const PurviewTree& tree);

int purviewCheckedCount(const PurviewTree& tree);
void purviewSelectAll(const PurviewTree& tree);
int purviewMenuBadge(const PurviewTree& tree, int category);
// {"IsPurview": 1 or 0, "FunID": text} per entry in tree order; "FunID" only where FUNID is sent.
JsonList purviewSubmitList(const PurviewTree& tree);

// The category titles in the current language: six for trade type "1" (no Inventory), else seven.
QStringList purviewTitles(const QString& tradeType);
QString purviewSectionTitle(int category, int section, const QString& tradeType);
// A dashboard code's own label, else the server's MODULENAME.
QString purviewItemTitle(const UserPurviewModel& entry);
// The label of a dashboard catalogue key ("dashboardPermissionOverviewSale"); "" for any other.
QString dashboardPurviewLabel(const QString& key);
// "已选3项", "已選取3項", "3 selected".
QString purviewSelectedCountText(int count);
// Whether the section is the shop category's hidden one (counted and sent, never shown).
bool purviewSectionHidden(int category, int section);
