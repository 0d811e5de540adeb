/*
 * Takes one package file from reading to installing, as an object that deletes itself at the end
 * of every path. start() calls ask(), which reads the file on the calling thread and opens the
 * confirmation; the answer leads to install() or to deletion. The worker hands its outcome back as
 * a string, empty for success, which the watcher's handler reports on the UI thread.
 */
#include "ui/views/package_file_install.h"

#include "core/services/campaign_storage_service.h"
#include "core/state/app_context.h"
#include "ui/kit/confirm_dialog.h"
#include "ui/kit/snack_bar.h"

#include <QFutureWatcher>
#include <QLocale>
#include <QWidget>
#include <QtConcurrent>

namespace talevar {

QString packageFileConfirmationTitle(const CampaignPackageFile& file) {
    return file.replacesInstalled ? QStringLiteral("Replace Campaign") : QStringLiteral("Install Campaign");
}

QString packageFileConfirmationText(const CampaignPackageFile& file) {
    const CampaignManifest& m = file.manifest();
    const qsizetype chapters = m.chapters.size();
    // Gives the title and author on one line and, below it, something like "3 chapters • 1.5 MB".
    // The traditional format counts in steps of 1024, so 1536 bytes are shown as 1.5 kB.
    QString text = QStringLiteral("\"%1\" by %2\n%3 %4 • %5")
                       .arg(m.title, m.author)
                       .arg(chapters)
                       .arg(chapters == 1 ? QStringLiteral("chapter") : QStringLiteral("chapters"))
                       .arg(QLocale().formattedDataSize(file.fileBytes, 1, QLocale::DataSizeTraditionalFormat));
    if (file.replacesInstalled)
        text += QStringLiteral("\n\nThis replaces the installed campaign in \"%1\". Progress and journals are kept.")
                    .arg(file.slug);
    return text;
}

PackageFileInstall::PackageFileInstall(AppContext& ctx, QWidget* context)
    : QObject(context), m_ctx(ctx), m_context(context) {}

// The pointer returned may belong to a job that has already failed and is due for deletion at the
// next pass of the event loop. A caller that keeps it should hold it in a QPointer.
PackageFileInstall* PackageFileInstall::start(AppContext& ctx, QWidget* context, const QString& path) {
    if (!context)
        return nullptr;
    auto* job = new PackageFileInstall(ctx, context);
    job->ask(path);
    return job;
}

ConfirmDialog* PackageFileInstall::confirmation() const {
    return m_dialog.data();
}

void PackageFileInstall::ask(const QString& path) {
    try {
        const std::optional<QString> dir = m_ctx.campaignStorage()._userCampaignsDir();
        if (!dir)
            throw PackageError(QStringLiteral("There is no documents folder to install the campaign into."));
        m_campaignsDir = *dir;
        m_file = CampaignPackageFile::read(path, m_campaignsDir);
    } catch (const std::exception& e) {
        showSnackBar(m_context, QStringLiteral("Error: ") + QString::fromUtf8(e.what()));
        // Deferred, because start() is still on the stack and returns this object.
        deleteLater();
        return;
    }
    m_dialog = new ConfirmDialog(m_context, packageFileConfirmationTitle(*m_file), packageFileConfirmationText(*m_file),
                                 QStringLiteral("Cancel"),
                                 m_file->replacesInstalled ? QStringLiteral("Replace") : QStringLiteral("Install"));
    m_dialog->setObjectName(QStringLiteral("packageFileConfirmation"));
    // An invalid result converts to false, so closing the dialog without an answer counts as
    // cancelling.
    connect(m_dialog, &ConfirmDialog::closed, this, [this](const QVariant& result) {
        if (result.toBool())
            install();
        else
            deleteLater();
    });
}

void PackageFileInstall::install() {
    auto* watcher = new QFutureWatcher<QString>(this);
    // Connected before the future is set, so even an install that ends at once is reported.
    connect(watcher, &QFutureWatcher<QString>::finished, this, [this, watcher] {
        const QString error = watcher->result();
        if (m_context) {
            if (error.isEmpty()) {
                showSnackBar(m_context, QStringLiteral("Installed \"%1\"").arg(m_file->manifest().title));
                m_ctx.campaignListProvider().invalidate();
                m_ctx.characterListProvider().invalidateAll();
            } else {
                showSnackBar(m_context, QStringLiteral("Error: ") + error);
            }
        }
        emit finished(error);
        deleteLater();
    });
    // Unpacking a large package takes a while: off the UI thread, like the store's.
    watcher->setFuture(QtConcurrent::run([file = *m_file, dir = m_campaignsDir]() -> QString {
        // The worker has its own copies of the file and the folder and touches no member, so the
        // job may be destroyed while it runs. Exceptions are turned into text here; left alone
        // they would be thrown again from result() in the handler.
        try {
            file.install(dir);
            return QString();
        } catch (const std::exception& e) {
            return QString::fromUtf8(e.what());
        }
    }));
}

} // namespace talevar
