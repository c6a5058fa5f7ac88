/*
 * Looks up functions by name in a shared library that is loaded at run time. The first call of
 * mediaModuleFunction starts the search for the library, and its outcome, good or bad, is kept for
 * the rest of the process.
 */
#include "MediaModule.h"

#include "db/ErrorLog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLibrary>
#include <QMutex>
#include <QStringList>

namespace korvane {

namespace {

constexpr char kFile[] = "korvane-qtmedia.so";

QLibrary* loadedModule()
{
    static QMutex lock;
    static QLibrary* module = nullptr;
    static bool tried = false;
    // Held during the whole search, so a second thread waits for the outcome and cannot see tried
    // set while module is still undecided.
    QMutexLocker hold(&lock);
    if (tried)
        return module;
    // Set before the search, so a failure is remembered too: later calls return null without
    // searching or logging again.
    tried = true;
    QStringList folders{QCoreApplication::applicationDirPath()};
#ifdef KORVANE_MEDIA_MODULE_DIR
    folders << QStringLiteral(KORVANE_MEDIA_MODULE_DIR);
#endif
    QStringList reasons;
    for (const QString& folder : std::as_const(folders)) {
        const QString path = QDir(folder).filePath(QLatin1String(kFile));
        if (!QFile::exists(path))
            continue;
        auto* lib = new QLibrary(path);
        if (lib->load()) {
            // Never deleted or unloaded here, so function pointers already handed out stay usable.
            module = lib;
            return module;
        }
        reasons << lib->errorString();
        delete lib;
    }
    qCWarning(lcKorvaneError, "the camera and sound module %s cannot be loaded from %s: %s", kFile,
              qPrintable(folders.join(QStringLiteral(", "))),
              qPrintable(reasons.isEmpty() ? QStringLiteral("not found") : reasons.join(u"; ")));
    return nullptr;
}

} // namespace

QFunctionPointer mediaModuleFunction(const char* name)
{
    QLibrary* module = loadedModule();
    if (!module)
        return nullptr;
    const QFunctionPointer f = module->resolve(name);
    if (!f)
        qCWarning(lcKorvaneError, "the camera and sound module has no %s: %s", name,
                  qPrintable(module->errorString()));
    return f;
}

} // namespace korvane
