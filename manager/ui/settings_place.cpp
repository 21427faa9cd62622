/*
 * Brings an older settings file to the new place and points QSettings there. UseSettingsPlace
 * works out both paths and TakeOverSettingsFile does the file work.
 */
#include "manager/ui/settings_place.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace parvox::ui {

SettingsTakeOver TakeOverSettingsFile(const QString& older, const QString& now) {
    // A new file that exists, even an empty one, is the user's: never replaced.
    if (QFileInfo::exists(now) || !QFileInfo(older).isFile()) return SettingsTakeOver::Nothing;
    // Neither rename nor copy creates missing folders, so the target's folder has to exist first.
    if (!QDir().mkpath(QFileInfo(now).absolutePath())) return SettingsTakeOver::Failed;
    if (QFile::rename(older, now)) {
        QDir().rmdir(QFileInfo(older).absolutePath());  // only when nothing else is in it
        return SettingsTakeOver::Moved;
    }
    // A copy leaves the older file behind; the next start finds the new one and stops at the first
    // check.
    return QFile::copy(older, now) ? SettingsTakeOver::Copied : SettingsTakeOver::Failed;
}

SettingsTakeOver UseSettingsPlace(const QString& appName) {
    QCoreApplication::setOrganizationName(QString::fromLatin1(kSettingsOrganization));
    QCoreApplication::setApplicationName(appName);
    // The temporary QSettings only yields the path for an organization; no value is set, so
    // nothing is written.
    auto file = [&](const char* organization) {
        return QSettings(QSettings::NativeFormat, QSettings::UserScope,
                         QString::fromLatin1(organization), appName)
            .fileName();
    };
    return TakeOverSettingsFile(file(kOlderSettingsOrganization), file(kSettingsOrganization));
}

}  // namespace parvox::ui
