#pragma once

#include <QColor>
#include <QIcon>

// Vector icons painted in code, sharp at every device pixel ratio.
namespace Icons {

QIcon printer(const QColor &color);
QIcon backArrow(const QColor &color);
QIcon minimize(const QColor &color);
QIcon maximize(const QColor &color);
QIcon restore(const QColor &color);
QIcon close(const QColor &color);

} // namespace Icons
