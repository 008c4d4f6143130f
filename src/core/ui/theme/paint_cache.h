#pragma once

#include <QImage>
#include <QString>

#include <functional>

// Pictures that take a blur to make (card shadows, button sheens), kept in the user's cache
// folder as they are in memory, so that a start reads them rather than working them out again.
// A key names everything its picture depends on, with a version of the code that draws it.
namespace PaintCache {

// The picture of `key`: from memory, else from the cache folder, else made by `make` and kept.
QImage image(const QString& key, const std::function<QImage()>& make);
// The same, kept under the one file name `slot`: a picture of another key replaces it there. For a
// picture whose key follows the window's size, which would otherwise leave a file for each size.
QImage imageInSlot(const QString& slot, const QString& key, const std::function<QImage()>& make);
// Drops what this process holds in memory (what a new start finds); the folder stays.
void forgetLoaded();
// A folder of pictures made when the program was built (its first start's, in the default window
// and theme), laid out as the cache folder is: a picture missing from the cache folder is read from
// there before it is made. Only read, never written; empty (the default) for none.
void setShippedFolder(const QString& folder);

} // namespace PaintCache
