#pragma once

#include "core/services/campaign_package_file.h"

#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;

namespace talevar {

class AppContext;
class ConfirmDialog;

// The confirmation's texts for a package file about to be installed.
QString packageFileConfirmationTitle(const CampaignPackageFile& file);
QString packageFileConfirmationText(const CampaignPackageFile& file);

// Installs one campaign package file the reader chose (the library's "Install from file…", a
// package dropped on the window, a file named when Talevar starts): reads and checks it, asks in
// a ConfirmDialog over `context` showing what it is, then installs it on a worker thread with
// the store's checks and crash-safe install. Failures show in a snack bar as the store's do; a
// successful install reloads the campaign list. Lives until it is done, parented to `context`.
class PackageFileInstall : public QObject {
    Q_OBJECT
public:
    // Starts at once; nothing when `context` is null.
    static PackageFileInstall* start(AppContext& ctx, QWidget* context, const QString& path);

    // The confirmation while it is open.
    ConfirmDialog* confirmation() const;

signals:
    // The install ended, with an empty message after success; not emitted when the reader
    // cancelled or the file was refused before the confirmation.
    void finished(const QString& error);

private:
    PackageFileInstall(AppContext& ctx, QWidget* context);
    void ask(const QString& path);
    void install();

    AppContext& m_ctx;
    QPointer<QWidget> m_context;
    QPointer<ConfirmDialog> m_dialog;
    QString m_campaignsDir;
    std::optional<CampaignPackageFile> m_file;
};

} // namespace talevar
