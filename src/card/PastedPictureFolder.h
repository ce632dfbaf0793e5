#pragma once

#include <QString>

// Where a run keeps its pasted pictures: a folder of its own beneath a base
// folder (the cache folder, or the temporary one), readable by its user
// alone, with a lock file beside it that the run holds while it runs. The
// folder and its lock go when the program ends; a run that was ended
// abnormally (killed, its X server gone) leaves both behind, and a later
// run removes them: a folder whose lock no running program holds any more.
namespace PastedPictureFolder {

// This run's folder beneath base, made with its lock on first use, and made
// again when it has gone meanwhile; "" when it cannot be made. Any thread.
QString underBase(const QString &base);

// Removes what runs that have ended left beneath base: for every lock no
// running program holds, the files in the folder beside it, the folder and
// the lock. Nothing else is touched: no other name, no folder within, no
// folder that is a link. Returns how many folders went.
int removeLeftovers(const QString &base);

} // namespace PastedPictureFolder
