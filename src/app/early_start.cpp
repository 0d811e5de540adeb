#include "app/early_start.h"

#include "ui/kit/material_icons.h"

#ifdef TALEVAR_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif
#ifdef TALEVAR_HAVE_QTDBUS
#include <QDBusConnection>
#endif

namespace talevar {

EarlyStart::EarlyStart(const QString& dataFolder) {
    m_work = std::async(std::launch::async, [dataFolder] {
#ifdef TALEVAR_HAVE_FONTCONFIG
        // Parsing the font configuration takes several milliseconds; the first font the
        // application asks for would otherwise wait for it. The library keeps it for the process.
        FcInit();
#endif
        readMaterialIconFontAhead();
        return BoxStore::openAtStartup(dataFolder);
    });
}

EarlyStart::~EarlyStart() {
    if (m_work.valid())
        m_work.wait();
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
