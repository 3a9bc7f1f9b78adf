#pragma once

#include <QLoggingCategory>
#include <QString>

// The program's logging categories. Engine errors and failed operations are logged here; patient data,
// passwords and keys never are.
Q_DECLARE_LOGGING_CATEGORY(lcArchive)
Q_DECLARE_LOGGING_CATEGORY(lcUi)
Q_DECLARE_LOGGING_CATEGORY(lcReports)
Q_DECLARE_LOGGING_CATEGORY(lcMail)
Q_DECLARE_LOGGING_CATEGORY(lcApp)

namespace logfile {

// The log folder: $XDG_STATE_HOME/Clinora5 (~/.local/state/Clinora5 when the variable is unset).
QString folder();
// The log file in that folder ("Clinora5.log").
QString path();
// Sends every message of the program's categories (warnings and above of Qt's own) to the log file as well
// as to the previous handler. Safe to call more than once.
void install();

} // namespace logfile
