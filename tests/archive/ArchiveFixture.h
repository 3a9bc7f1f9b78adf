/*
 * Creates an archive on disk and points the global AppSettings and the archive layer at it, so a
 * test should keep one fixture alive at a time. Callers check ok() before db(), which opens its
 * connection on first use and then keeps returning the same one.
 */
#pragma once

#include "base/AppSettings.h"
#include "archive/Archive.h"
#include "archive/ArchiveCreator.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

// A program folder in a temporary directory with a fresh archive in its Data folder.
class ArchiveFixture
{
public:
    explicit ArchiveFixture(bool withMunicipalities = false)
    {
        QDir(m_dir.path()).mkpath(QStringLiteral("Data"));
        // Must precede configureArchive() and the spec, which both take their paths and password
        // from AppSettings.
        fnLoadPreferences(m_dir.path());
        configureArchive();
        archive::NewArchive spec;
        spec.file = AppSettings.DatabaseFile;
        spec.archivePassword = AppSettings.archivePassword();
        spec.userName = QStringLiteral("demo");
        spec.userPassword = QStringLiteral("SEGRETA");
        if (withMunicipalities)
            spec.municipalitiesFile = QStringLiteral(CLINORA_SOURCE_DIR "/assets/ProgramFolder/Data/comuni.json");
        QString error;
        m_ok = archive::createArchive(spec, &error);
        if (!m_ok)
            qWarning() << error;
    }
    ~ArchiveFixture() { archive::closeAll(); }

    // Points the archive layer at the files the settings name (after fnLoadPreferences).
    static void configureArchive()
    {
        archive::configureFiles(AppSettings.DatabaseFile, AppSettings.PrintDatabaseFile, AppSettings.archivePassword());
    }

    bool ok() const { return m_ok; }
    QString folder() const { return m_dir.path(); }
    Connection &db()
    {
        if (!m_connection)
            m_connection = archive::openArchive().connection;
        return *m_connection;
    }

private:
    // Declared first, so destroyed last: the folder is removed only after closeAll() has run and
    // m_connection is released.
    QTemporaryDir m_dir;
    bool m_ok = false;
    ConnectionPtr m_connection;
};
