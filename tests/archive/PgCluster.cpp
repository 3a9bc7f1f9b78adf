#include "PgCluster.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTcpServer>

#include <libpq-fe.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr auto Binaries = "/usr/lib/postgresql/15/bin/";
// The same name goes to initdb and into both connection settings, so the role exists from the
// start.
constexpr auto Superuser = "clinora";

bool asRoot()
{
    return ::geteuid() == 0;
}

int freePort()
{
    // Port 0 lets the system choose a free port. The probe closes on return, so another process
    // can take the port before the server binds it; start() therefore tries more than once.
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

} // namespace

PgCluster &PgCluster::instance()
{
    static PgCluster cluster;
    return cluster;
}

PgCluster::PgCluster() : m_dir(QDir::tempPath() + QLatin1String("/clinora-pg-XXXXXX"))
{
    m_running = start();
}

PgCluster::~PgCluster()
{
    // The server must be down before m_dir is destroyed, because that removes the data folder
    // under it.
    stop();
}

bool PgCluster::runTool(const QString &tool, const QStringList &arguments, QString *output) const
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    const QString program = QLatin1String(Binaries) + tool;
    // The "--" keeps runuser from reading the tool's own options as its own.
    if (asRoot())
        p.start(QStringLiteral("runuser"), QStringList{QStringLiteral("-u"), QStringLiteral("postgres"), QStringLiteral("--"), program} + arguments);
    else
        p.start(program, arguments);
    // Two minutes, longer than the 60 seconds pg_ctl itself waits for a start.
    const bool finished = p.waitForFinished(120000);
    if (output)
        *output = QString::fromLocal8Bit(p.readAll());
    return finished && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

bool PgCluster::start()
{
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return false;
    }
    const QString base = m_dir.path();
    m_data = base + QLatin1String("/data");
    // The temporary folder is open to its owner alone, so under root it must change hands before
    // initdb runs as postgres.
    if (asRoot()) {
        const passwd *owner = ::getpwnam("postgres");
        if (!owner || ::chown(QFile::encodeName(base).constData(), owner->pw_uid, owner->pw_gid) != 0) {
            m_error = QStringLiteral("the postgres user cannot own %1").arg(base);
            return false;
        }
    }
    QString out;
    if (!runTool(QStringLiteral("initdb"), {QStringLiteral("-D"), m_data, QStringLiteral("-U"), QLatin1String(Superuser),
                                            QStringLiteral("-A"), QStringLiteral("trust"), QStringLiteral("-E"), QStringLiteral("UTF8"),
                                            QStringLiteral("--no-locale"), QStringLiteral("--no-sync")},
                 &out)) {
        m_error = QStringLiteral("initdb failed: ") + out;
        return false;
    }
    // Each try takes a new port; the initialised data folder is kept between tries.
    for (int attempt = 0; attempt < 5; ++attempt) {
        m_port = freePort();
        // Flushing to disk is switched off for speed, since the data need not survive a crash. The
        // socket folder is the one socketSettings() names.
        const QString options = QStringLiteral("-p %1 -k %2 -c listen_addresses=127.0.0.1 -c fsync=off -c synchronous_commit=off "
                                               "-c full_page_writes=off -c max_connections=40")
                                    .arg(m_port)
                                    .arg(base);
        if (runTool(QStringLiteral("pg_ctl"), {QStringLiteral("-D"), m_data, QStringLiteral("-l"), base + QLatin1String("/server.log"),
                                               QStringLiteral("-o"), options, QStringLiteral("-w"), QStringLiteral("-t"), QStringLiteral("60"),
                                               QStringLiteral("start")},
                    &out)) {
            // Should this process die before stopping the server, the watchdog stops it.
            const QString stopCommand = asRoot() ? QStringLiteral("runuser -u postgres -- %1pg_ctl").arg(QLatin1String(Binaries))
                                                 : QStringLiteral("%1pg_ctl").arg(QLatin1String(Binaries));
            // The script polls this process once a second. A postmaster.pid still there after it
            // has gone means the server was not stopped, so the script stops it and removes the
            // folder; after a normal exit it does nothing.
            QProcess::startDetached(QStringLiteral("/bin/sh"),
                                    {QStringLiteral("-c"),
                                     QStringLiteral("while kill -0 \"$1\" 2>/dev/null; do sleep 1; done; "
                                                    "if [ -f \"$2/postmaster.pid\" ]; then %1 -D \"$2\" stop -m immediate >/dev/null 2>&1; "
                                                    "rm -rf \"$3\"; fi")
                                         .arg(stopCommand),
                                     QStringLiteral("watchdog"), QString::number(QCoreApplication::applicationPid()), m_data, base});
            return true;
        }
    }
    m_error = QStringLiteral("the server did not start: ") + out;
    return false;
}

void PgCluster::stop()
{
    if (!m_running)
        return;
    m_running = false;
    runTool(QStringLiteral("pg_ctl"), {QStringLiteral("-D"), m_data, QStringLiteral("stop"), QStringLiteral("-m"), QStringLiteral("immediate"),
                                       QStringLiteral("-w")});
}

QString PgCluster::logTail(int lines) const
{
    QFile log(m_dir.filePath(QStringLiteral("server.log")));
    if (!log.open(QIODevice::ReadOnly))
        return {};
    const QStringList all = QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'));
    // With 50 pieces and 20 wanted, the list is cut from index 30; a shorter log comes back whole.
    return all.mid(qMax(0, int(all.size()) - lines)).join(QLatin1Char('\n'));
}

archive::ConnectionSettings PgCluster::createOwnedDatabase(const QString &name, const QString &owner)
{
    run(QStringLiteral("DO $d$BEGIN IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = '%1') THEN CREATE ROLE \"%1\" LOGIN; "
                       "END IF; END$d$")
            .arg(owner));
    run(QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(name));
    if (!run(QStringLiteral("CREATE DATABASE \"%1\" OWNER \"%2\" ENCODING 'UTF8' TEMPLATE template0").arg(name, owner)))
        return {};
    archive::ConnectionSettings s = settings(name);
    s.user = owner;
    return s;
}

int PgCluster::psql(const QString &database, const QString &role, const QString &sql, QString *output) const
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("psql"), {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
                                     QStringLiteral("-h"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"), QString::number(m_port),
                                     QStringLiteral("-U"), role, QStringLiteral("-d"), database, QStringLiteral("-c"), sql});
    if (!p.waitForFinished(60000))
        return -1;
    if (output)
        *output = QString::fromUtf8(p.readAll());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

archive::ConnectionSettings PgCluster::socketSettings(const QString &database) const
{
    archive::ConnectionSettings s = settings(database);
    // libpq takes a host that begins with a slash as a socket folder; the port still counts, as
    // part of the socket file's name.
    s.host = m_dir.path();
    return s;
}

archive::ConnectionSettings PgCluster::settings(const QString &database) const
{
    archive::ConnectionSettings s;
    s.engine = QString::fromLatin1(archive::ConnectionSettings::PostgreSql);
    s.host = QStringLiteral("127.0.0.1");
    s.port = m_port;
    s.database = database;
    s.user = QLatin1String(Superuser);
    return s;
}

bool PgCluster::run(const QString &sql)
{
    if (!m_running)
        return false;
    const QByteArray info = QStringLiteral("host=127.0.0.1 port=%1 dbname=postgres user=%2").arg(m_port).arg(QLatin1String(Superuser)).toUtf8();
    PGconn *conn = PQconnectdb(info.constData());
    bool ok = PQstatus(conn) == CONNECTION_OK;
    // Silences notices, such as the one for dropping a database that does not exist.
    PQsetNoticeProcessor(conn, [](void *, const char *) {}, nullptr);
    if (ok) {
        PGresult *r = PQexec(conn, sql.toUtf8().constData());
        ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
        if (!ok)
            m_error = QString::fromUtf8(PQresultErrorMessage(r));
        PQclear(r);
    } else {
        m_error = QString::fromUtf8(PQerrorMessage(conn));
    }
    // A connection object needs PQfinish even when connecting failed.
    PQfinish(conn);
    return ok;
}

archive::ConnectionSettings PgCluster::createDatabase(const QString &name)
{
    // The result is not checked: if the old database stays, the CREATE below fails and gives the
    // error.
    run(QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(name));
    if (!run(QStringLiteral("CREATE DATABASE \"%1\" ENCODING 'UTF8' TEMPLATE template0").arg(name)))
        return {};
    return settings(name);
}
