#include "app/early_start.h"

#include "ui/kit/material_icons.h"

#include <QThread>

#ifdef TALEVAR_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif
#ifdef TALEVAR_HAVE_QTDBUS
#include <QDBusConnection>
#endif

namespace talevar {

EarlyStart::EarlyStart() {
    // The toolkit takes the first thread that makes an object of it for the main thread, and
    // the work below makes some (it reads a file). The thread of main claims the role first.
    QThread::currentThread();
    m_work = std::async(std::launch::async, [folder = m_folder.get_future()]() mutable -> std::unique_ptr<BoxStore> {
#ifdef TALEVAR_HAVE_FONTCONFIG
        // Parsing the font configuration takes several milliseconds; the first font the
        // application asks for would otherwise wait for it. The library keeps it for the process.
        FcInit();
#endif
        readMaterialIconFontAhead();
        const std::optional<QString> dataFolder = folder.get();
        if (!dataFolder)
            return nullptr;
        return BoxStore::openAtStartup(*dataFolder);
    });
}

EarlyStart::~EarlyStart() {
    if (!m_folderNamed)
        m_folder.set_value(std::nullopt);
    if (m_work.valid())
        m_work.wait();
}

void EarlyStart::openBoxStoreIn(const QString& dataFolder) {
    if (m_folderNamed)
        return;
    m_folderNamed = true;
    m_folder.set_value(dataFolder);
}

std::unique_ptr<BoxStore> EarlyStart::takeBoxStore() {
    return m_work.valid() ? m_work.get() : nullptr;
}

SessionBusWarmUp::SessionBusWarmUp() {
#ifdef TALEVAR_HAVE_QTDBUS
    m_work = std::async(std::launch::async, [] { QDBusConnection::sessionBus(); });
#endif
}

SessionBusWarmUp::~SessionBusWarmUp() {
    if (m_work.valid())
        m_work.wait();
}

} // namespace talevar
