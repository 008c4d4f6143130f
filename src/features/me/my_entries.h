#pragma once

// The Me menu: its destinations in menu order, the entries with their images and titles, and the
// page each destination opens. The Me page and the shell's Me group list the same entries.

#include "core/l10n/s.h"

#include <QList>
#include <QString>

class AppPage;

enum class MyPageDestination { account, onlineMall, changePassword, feedback, help, about, unregister, settings };
QString myPageDestinationName(MyPageDestination d);
QString myPageDestinationPageName(MyPageDestination d);

struct MyPageMenuRecord
{
    MyPageDestination destination;
    QString image;
    QString title;
};
// The six entries of the menu, titles in the language of the set; a new list the caller may extend.
QList<MyPageMenuRecord> myPageMenuEntries(const S& s);
QList<MyPageMenuRecord> myPageMenuEntries();
// The entries the signed-in user is offered: closing the company's account is the administrator's alone.
QList<MyPageMenuRecord> myPageShownMenuEntries(const S& s);
bool myPageMayCloseAccount();
MyPageMenuRecord myPageSettingsEntry(const S& s);
MyPageMenuRecord myPageSettingsEntry();
// The page of a destination, created without arguments.
AppPage* myPageDestinationPage(MyPageDestination d);
