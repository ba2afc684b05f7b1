/*
 * Searches a menu's own entries first, then each submenu depth-first. Entries without a submenu
 * recurse with null, which ends at once, and separators are skipped even if their text matches.
 */
#include "menus.h"

#include <QAction>
#include <QMenu>

namespace tickora::test {

QAction* menuEntry(const QMenu* menu, const QString& text)
{
    if (!menu)
        return nullptr;
    const QList<QAction*> entries = menu->actions();
    for (QAction* entry : entries) {
        if (!entry->isSeparator() && entry->text() == text)
            return entry;
    }
    for (QAction* entry : entries) {
        if (QAction* found = menuEntry(entry->menu(), text))
            return found;
    }
    return nullptr;
}

} // namespace tickora::test
