#pragma once

// Set-up shared by the benchmarks that draw.

#include "model/SymbolTable.h"
#include "platform/AppFonts.h"

#include <QGuiApplication>

namespace tavrino::bench {

// Google Benchmark starts no Qt application; the glyph layer needs one, with
// the application fonts installed. The first benchmark to ask makes it.
inline void EnsureBenchApp()
{
    if (QCoreApplication::instance())
        return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "tavrino_bench";
    static char *argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
    platform::InstallAppFonts();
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
