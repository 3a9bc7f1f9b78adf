#pragma once

#include <QString>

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

} // namespace bench
