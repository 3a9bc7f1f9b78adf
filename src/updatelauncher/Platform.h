#pragma once

// The few platform services the launcher needs, for Linux desktops:
// - INI files given without a folder live in the folder named by the environment variable
//   VARNEX_INI_DIR when it is set and not empty, else in /etc/xdg/Varnex.
// - The service programs are installed in "/opt/Varnex Live Update" (the environment variable
//   VARNEX_SERVICE_DIR names another folder); programs carry no file extension here.
// - Starting a program is a direct spawn with an argument list (no shell); the result keeps the meaning
//   of the Windows shell's: greater than 32 when started, else an error code (see startProgram).
// - Message boxes are Qt's when the host runs a QApplication, else the text goes to standard error.
// - The web site opens with the desktop's handler (QDesktopServices in a Qt GUI process, else xdg-open);
//   when VARNEX_LU_URL_LOG names a file, the address is appended to that file instead (for tests).

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>
#include <optional>

namespace varnexlu::platform {

QString iniFolder();

// Where a bare INI file name is kept.
QString iniFilePath(const QString &bareFileName);

// One value with Windows profile semantics: sections and keys found without regard to letter case,
// the first section and the first key of that name win, the value trimmed and a pair of enclosing
// quotes removed; `defaultValue` when the file, the section or the key is missing. std::nullopt when
// the file is there but cannot be read (a folder, no permission, a read error).
std::optional<QString> readProfileString(const QString &file, const QByteArray &section, const QByteArray &key,
                                         const QString &defaultValue);

// The platform's extension for executable programs: none.
QString executableExtension();

// The installation folder of the service programs.
QString serviceFolder();

struct StartResult {
    int32_t code = 0;  // > 32 started (the process id, at least 33), else 0..32 as below
    QString reason;    // the platform's text for a failure
};

// Starts `program` with `arguments`, detached, in the current working folder. Failures map the
// system's error to the Windows code of the same meaning: 2 file not found, 3 path not found,
// 5 access denied (no execute permission, a folder), 8 out of memory (also argument list too long),
// 11 not a valid program (exec format error), 32 file busy, 31 any other failure.
StartResult startProgram(const QString &program, const QList<QByteArray> &arguments);

enum class MessageIcon { Information, Critical };

void showMessage(MessageIcon icon, const QString &title, const QString &text);

void openWebSite(const QString &url);

} // namespace varnexlu::platform
