#pragma once

#include <QtGlobal>

// Gives the system back the pages of read-only data that were read once and
// are not needed again soon, such as a font the font database has just read
// through to register it: they leave the program's resident memory and are
// read in again, page by page, if they are ever touched. Only the pages that
// lie wholly inside the range are given back; the data stays as it is. Linux
// only; elsewhere this does nothing.
namespace ResidentPages {

void release(const void *data, qsizetype size);

} // namespace ResidentPages
