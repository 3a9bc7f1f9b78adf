#pragma once

#include "archive/Connection.h"

#include <QString>
#include <QStringList>

// A large practice's archive for the benchmarks (or a multiple of it): 20,000 people, 250,000 treatments, 60,000 documents
// with 300,000 lines, 300,000 cash movements, 100,000 stock movements and 80,000 appointments, with the shipped rows and the
// municipalities. The contents are made from a fixed seed, so every run measures the same archive.
namespace bench {

struct LargeArchiveSize
{
    int people = 20000;
    int treatments = 250000;
    int documents = 60000;
    int lines = 300000;
    int cashMovements = 300000;
    int stockMovements = 100000;
    int appointments = 80000;

    // `factor` times the large practice (1 = the sizes above).
    static LargeArchiveSize scaled(int factor);
};

bool generateLargeArchive(const QString &file, const QString &password, const QString &municipalities,
                          const LargeArchiveSize &size = {}, QString *error = nullptr);

// What a benchmark runs on: its command line (--scale N, --runs R, a base folder) and the archive in
// <base>/scale<N>, generated at that scale the first time, its settings loaded and the archive helpers
// configured for it.
struct BenchSetup
{
    int scale = 1;
    int runs = 0;
    QString file;
    QString password;
};

// Reads the command line, makes the archive when missing and prints the line naming scale, runs and size.
// False, with the reason on standard error, when the archive cannot be made.
bool prepareBench(const QStringList &arguments, const QString &defaultBase, int defaultRuns, int minimumRuns,
                  BenchSetup *setup);

// Brings the prepared archive's schema up to date and opens it as the program does. Null, with the reason
// on standard error, when it cannot be opened.
ConnectionPtr openBenchArchive(const BenchSetup &setup);

} // namespace bench
