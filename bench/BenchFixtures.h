#pragma once

// Set-up shared by the benchmarks that draw.

#include "model/SymbolTable.h"

#include <QCoreApplication>

namespace tavrino::bench {

// The benchmarks' main (BenchMain.cpp) runs the Qt application with the
// program's fonts; the drawing benchmarks only check that it is there.
inline void EnsureBenchApp()
{
    Q_ASSERT(QCoreApplication::instance());
}

// The application as above and the symbol table, built once.
inline void EnsureBenchAppAndSymbols()
{
    EnsureBenchApp();
    static const bool built = [] {
        model::InitSymbolTable();
        return true;
    }();
    (void)built;
}

} // namespace tavrino::bench
