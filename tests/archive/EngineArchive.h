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

    // The engines the archive's suites run on, and the same as a table of cases (a column "engine").
    static QStringList engines()
    {
        return {QString::fromLatin1(archive::ConnectionSettings::SqlCipher), QString::fromLatin1(archive::ConnectionSettings::PostgreSql)};
    }
    static void addEngineRows()
    {
        QTest::addColumn<QString>("engine");
        for (const QString &e : engines())
            QTest::newRow(qPrintable(e)) << e;
    }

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
// the settings of a temporary program folder, the archive an EngineArchive. Suites take the engine from a
// global table of cases (initTestCase_data with EngineArchive::addEngineRows).
class EngineFixture
{
public:
    explicit EngineFixture(const QString &engine) : m_archive(engine, QStringLiteral("fixture"))
    {
        QDir(m_dir.path()).mkpath(QStringLiteral("Data"));
        fnLoadPreferences(m_dir.path());
        if (!m_archive.ok())
            qWarning("%s", qPrintable(m_archive.errorText()));
        archive::configure(m_archive.settings(),
                           archive::ConnectionSettings::forFile(AppSettings.PrintDatabaseFile, AppSettings.archivePassword()));
    }
    ~EngineFixture() { archive::closeAll(); }

    bool ok() const { return m_archive.ok(); }
    Connection &db()
    {
        if (!m_connection)
            m_connection = archive::openArchive().connection;
        return *m_connection;
    }
    // Another workstation on the same archive.
    ConnectionPtr connect() { return m_archive.connect(); }

private:
    QTemporaryDir m_dir;
    EngineArchive m_archive;
    ConnectionPtr m_connection;
};
