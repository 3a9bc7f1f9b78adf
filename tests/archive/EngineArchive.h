#pragma once

#include "EngineArguments.h"
#include "PgCluster.h"

#include "archive/Archive.h"
#include "archive/ArchiveCreator.h"
#include "base/AppSettings.h"

#include <QDir>
#include <QTest>
#include <QTemporaryDir>

#include <memory>

// A fresh practice archive on one engine: a file of the embedded engine in a temporary folder, or a
// database of the test cluster. `connection()` is a connection of its own to it.
class EngineArchive
{
public:
    static constexpr auto Password = "chiave-di-prova";

    EngineArchive(const QString &engine, const QString &name)
    {
        archive::NewArchive spec;
        spec.archivePassword = QString::fromLatin1(Password);
        spec.userName = QStringLiteral("demo");
        spec.userPassword = QStringLiteral("SEGRETA");
        if (engine == QLatin1String(archive::ConnectionSettings::PostgreSql)) {
            m_settings = PgCluster::instance().createDatabase(name.toLower());
            m_ok = !m_settings.database.isEmpty() && archive::createServerArchive(m_settings, spec, &m_error);
            if (!m_ok)
                m_error += QLatin1Char('\n') + PgCluster::instance().logTail();
        } else {
            spec.file = m_dir.filePath(name + QLatin1String(".db"));
            m_settings = archive::ConnectionSettings::forFile(spec.file, spec.archivePassword);
            m_ok = archive::createArchive(spec, &m_error);
        }
        if (m_ok)
            m_connection = connect();
        m_ok = m_ok && m_connection;
    }

    bool ok() const { return m_ok; }
    QString errorText() const { return m_error; }
    const archive::ConnectionSettings &settings() const { return m_settings; }
    Connection &db() { return *m_connection; }
    ConnectionPtr shared() const { return m_connection; }

    // Another connection to the same archive (another workstation).
    ConnectionPtr connect()
    {
        ConnectionPtr c = archive::createConnection(m_settings);
        if (!c || !c->open(m_settings, OpenMode::ReadWrite)) {
            m_error = c ? c->lastErrorText() : QStringLiteral("no engine");
            return nullptr;
        }
        c->setSchema(&schema::archiveTables());
        return c;
    }

    // The settings as a helper process's arguments (EngineArguments.h).
    QStringList arguments() const { return enginearguments::of(m_settings); }

private:
    QTemporaryDir m_dir;
    archive::ConnectionSettings m_settings;
    ConnectionPtr m_connection;
    bool m_ok = false;
    QString m_error;
};

// The program's own archive (archive::openArchive) on one engine, for the suites that go through it:
// the settings of a temporary program folder, the archive a file there or a database of the test
// cluster. Suites take the engine from a global table of cases (initTestCase_data).
class EngineFixture
{
public:
    explicit EngineFixture(const QString &engine)
    {
        QDir(m_dir.path()).mkpath(QStringLiteral("Data"));
        fnLoadPreferences(m_dir.path());
        if (engine == QLatin1String(archive::ConnectionSettings::PostgreSql)) {
            m_server = std::make_unique<EngineArchive>(engine, QStringLiteral("fixture"));
            m_ok = m_server->ok();
            if (!m_ok)
                qWarning("%s", qPrintable(m_server->errorText()));
            m_settings = m_server->settings();
        } else {
            archive::NewArchive spec;
            spec.file = AppSettings.DatabaseFile;
            spec.archivePassword = AppSettings.archivePassword();
            spec.userName = QStringLiteral("demo");
            spec.userPassword = QStringLiteral("SEGRETA");
            QString error;
            m_ok = archive::createArchive(spec, &error);
            if (!m_ok)
                qWarning("%s", qPrintable(error));
            m_settings = archive::ConnectionSettings::forFile(AppSettings.DatabaseFile, AppSettings.archivePassword());
        }
        archive::configure(m_settings, archive::ConnectionSettings::forFile(AppSettings.PrintDatabaseFile, AppSettings.archivePassword()));
    }
    ~EngineFixture() { archive::closeAll(); }

    bool ok() const { return m_ok; }
    Connection &db()
    {
        if (!m_connection)
            m_connection = archive::openArchive().connection;
        return *m_connection;
    }
    // Another workstation on the same archive.
    ConnectionPtr connect() const
    {
        ConnectionPtr c = archive::createConnection(m_settings);
        if (!c || !c->open(m_settings, OpenMode::ReadWrite))
            return nullptr;
        c->setSchema(&schema::archiveTables());
        return c;
    }

    // The engines, as a global table of cases.
    static void addEngines()
    {
        QTest::addColumn<QString>("engine");
        for (const char *e : {archive::ConnectionSettings::SqlCipher, archive::ConnectionSettings::PostgreSql})
            QTest::newRow(e) << QString::fromLatin1(e);
    }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<EngineArchive> m_server;
    archive::ConnectionSettings m_settings;
    bool m_ok = false;
    ConnectionPtr m_connection;
};
