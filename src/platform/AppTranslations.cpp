/*
 * Installs Qt's own Korean translation once per application. The translator is tagged with an
 * object name, so a later call finds it among the application's direct children and returns true
 * without loading again.
 */
#include "platform/AppTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <memory>

namespace tavrino::platform {

bool InstallQtTranslations()
{
    QCoreApplication *app = QCoreApplication::instance();
    // Without an application object there is nothing to install into or to own the translator.
    if (!app)
        return false;
    const QString name = QStringLiteral("tavrino-qtbase-ko");
    if (app->findChild<QTranslator *>(name, Qt::FindDirectChildrenOnly))
        return true;
    auto translator = std::make_unique<QTranslator>();
    translator->setObjectName(name);
    // On either failure the unique_ptr deletes the translator, so no child named like this remains
    // and a later call tries again.
    if (!translator->load(QStringLiteral("qtbase_ko"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(translator.get()))
        return false;
    // The translator lives as long as the application that owns it.
    translator.release()->setParent(app);
    return true;
}

} // namespace tavrino::platform
