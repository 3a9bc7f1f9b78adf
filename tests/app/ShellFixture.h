#pragma once

#include "../archive/ArchiveFixture.h"

#include "app/login/CurrentUser.h"
#include "ui/MessageService.h"
#include "core/testing/FixedClock.h"
#include "ui/testing/ScriptedMessageService.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QLocale>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

// A program folder with a fresh archive (login DEMO / SEGRETA), scripted message boxes and a clock that
// stands at 15/03/2024 09:30.
class ShellFixture : public ArchiveFixture
{
public:
    ShellFixture()
    {
        CurrentUser.clear();
        QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
        // The pictures of the build's program folder; the language file of the temporary one.
        const QString images = QStringLiteral(CLINORA_PROGRAM_DIR "/Images/");
        AppSettings.ImagesPath = images;
        AppSettings.CreditsPath = images + QLatin1String("Credits/");
        AppSettings.IconsPath = images + QLatin1String("Icons/");
        AppSettings.ThemesPath = images + QLatin1String("Themes/");
        AppSettings.ThemeFolder = AppSettings.ThemesPath + QLatin1String("Default/");
        QDir(folder()).mkpath(QStringLiteral("Language"));
    }

    ui::ScriptedMessageService boxes;
    core::FixedClock clock{QDateTime(QDate(2024, 3, 15), QTime(9, 30))};

    bool exec(const QString &sql, const QVariantList &params = {}) { return db().execute(sql, params); }

    bool addPerson(int id, int category, const QString &surname, const QString &name = QString())
    {
        return exec(QStringLiteral("INSERT INTO [tblAnagrafiche] ([IDAnagrafica], [IDCategoria], [sCognomeRS], [sNome]) "
                                   "VALUES (?, ?, ?, ?)"),
                    {id, category, surname, name});
    }
    bool addAppointment(int id, int practitioner, int patient, const QDate &date, const QString &time)
    {
        return exec(QStringLiteral("INSERT INTO [tblAppuntamenti] ([IDAppuntamento], [IDUtente], [IDPaziente], [dtData], [sOra]) "
                                   "VALUES (?, ?, ?, ?, ?)"),
                    {id, practitioner, patient, date, time});
    }
};

// Runs `action` once on the next modal window that opens, for calls that block in a modal event loop
// (the action usually closes the window). The window is found by polling while the watcher lives.
class ModalWatcher
{
public:
    explicit ModalWatcher(std::function<void(QWidget *)> action)
        : m_action(std::move(action))
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (QWidget *modal = QApplication::activeModalWidget()) {
                m_timer.stop();
                m_seen = true;
                m_action(modal);
            }
        });
        m_timer.start();
    }
    bool seen() const { return m_seen; }

private:
    std::function<void(QWidget *)> m_action;
    QTimer m_timer;
    bool m_seen = false;
};
