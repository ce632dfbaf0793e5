#pragma once

#include <QtGlobal>

#include <optional>

// The revision a TrueType or OpenType font file gives in its head table (a
// 16.16 fixed-point number, as fontconfig reports it), read from the table
// directory without parsing the rest of the font. Nothing for data that is
// no such file or whose head table lies outside it.
namespace TrueTypeHead {

std::optional<quint32> revision(const char *data, qsizetype size);

} // namespace TrueTypeHead
