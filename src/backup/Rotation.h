#pragma once

#include "backup/BackupSettings.h"

#include <QDateTime>
#include <QList>
#include <QSet>

// Which regular backups rotation keeps: the newest of each of the last `daily` days that have a backup,
// of each of the last `weekly` ISO weeks and of each of the last `monthly` calendar months; the newest
// backup of all is always kept.
namespace backup {

// The positions in `taken` (any order) of the backups to keep.
QSet<int> backupsToKeep(const QList<QDateTime> &taken, const RotationCounts &counts);

} // namespace backup
