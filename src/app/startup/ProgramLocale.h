#pragma once

#include <QLocale>

class QCoreApplication;

// The language the program speaks: Italian, unless the environment names another real locale. "C" and
// "C.UTF-8" (POSIX, the default of containers and services) are not a choice of language.
namespace app {

QLocale programLocale(const QLocale &system = QLocale::system());

// Before the application object exists: when the environment names no real locale, sets LC_ALL to
// Italian, so that what Qt takes from the system locale (the file dialogs' dates, for one) is Italian
// too. Returns whether the environment was changed.
bool settleEnvironmentLocale();
// Once Qt has read its system locale (after applyProgramLocale): puts LC_ALL back as it was, so that the
// programs started from here (help pages, the update service) do not inherit a locale the system may
// not have installed.
void restoreEnvironmentLocale();

// Makes programLocale() the default locale (dates, month and day names, numbers) and installs Qt's own
// translations for it (the buttons and file dialogs Qt draws). Returns whether Qt's texts were found;
// Italian or English are never missing.
bool applyProgramLocale(QCoreApplication &app);

} // namespace app
