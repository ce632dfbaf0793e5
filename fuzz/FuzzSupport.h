#pragma once

#include <QLoggingCategory>

namespace FuzzSupport {

// Silences Qt's image decoders: their warnings about damaged files, millions
// of them, would take more time than the decoding.
inline void quietImageWarnings()
{
    static const bool quiet = [] {
        QLoggingCategory::setFilterRules(QStringLiteral("qt.gui.imageio.warning=false"));
        return true;
    }();
    Q_UNUSED(quiet);
}

} // namespace FuzzSupport
