#include "ui/pickers/frmCalendar.h"

#include "base/AppSettings.h"
#include "base/IniFile.h"
#include "core/Clock.h"
#include "core/LanguageSection.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QColor OtherMonthColour(0x99, 0x99, 0x99);
const QColor CircleColour(0xc0, 0x39, 0x2b);

// A day of the grid: its number, grey for the neighbouring months, circled when selected.
class DayLabel : public QLabel
{
public:
    explicit DayLabel(QWidget *parent)
        : QLabel(parent)
    {
        setAlignment(Qt::AlignCenter);
        setProperty("link", true); // the theme's link cursor, set by fnLoadGraphics
        setMinimumSize(18, 16);
    }
    // The labels are reused for each month shown, so the colour is set in both cases; otherwise a
    // label once grey would stay grey. The state is also kept as dynamic properties, which can be
    // read without knowing this class.
    void setDay(int day, bool otherMonth, bool selected)
    {
        setText(QString::number(day));
        QPalette p = palette();
        p.setColor(QPalette::WindowText, otherMonth ? OtherMonthColour : palette().color(QPalette::Text));
        setPalette(p);
        m_selected = selected;
        setProperty("selectedDay", selected);
        setProperty("otherMonth", otherMonth);
        // Needed because the circle can appear or vanish while the number stays the same, in which
        // case setText alone need not repaint.
        update();
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        // The number is drawn first and the circle over it.
        QLabel::paintEvent(event);
        if (!m_selected)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(CircleColour, 1.5));
        // The circle fits the shorter side, less 2 pixels so that the pen is not cut off at the
        // edge: a label of 18 by 16 gets a circle 14 wide.
        const int side = qMin(width(), height()) - 2;
        QRect circle(0, 0, side, side);
        circle.moveCenter(rect().center());
        painter.drawEllipse(circle);
    }

private:
    bool m_selected = false;
};

// Tries the two-digit form first, then the short one, so "5/3/2004" is read as 5 March 2004. An
// empty or unreadable text gives a null date, for which fnInit shows today.
QDate readDate(const QString &text)
{
    const QString t = text.trimmed();
    for (const char *format : {"dd/MM/yyyy", "d/M/yyyy"}) {
        const QDate d = QDate::fromString(t, QString::fromLatin1(format));
        if (d.isValid())
            return d;
    }
    return QDate();
}

QString capitalised(const QString &text)
{
    return text.isEmpty() ? text : text.left(1).toUpper() + text.mid(1).toLower();
}

} // namespace

frmCalendar::frmCalendar(QWidget *parent)
    : DialogForm(QStringLiteral("frmCalendar"), parent)
{
    setDefaultTitle(QStringLiteral("Calendario"));
    lblFrmTitle->hide(); // the calendar is too small for a title band; its caption carries the title

    imgPrecedente = new QLabel(this);
    imgPrecedente->setObjectName(QStringLiteral("imgPrecedente"));
    imgSuccessivo = new QLabel(this);
    imgSuccessivo->setObjectName(QStringLiteral("imgSuccessivo"));
    for (QLabel *img : {imgPrecedente, imgSuccessivo}) {
        img->setProperty("link", true);
        img->setAlignment(Qt::AlignCenter);
        img->setMinimumSize(16, 16);
        // A QLabel has no click signal, so the clicks are caught by the event filter.
        img->installEventFilter(this);
    }
    lblMese = new QLabel(this);
    lblMese->setObjectName(QStringLiteral("lblMese"));
    lblMese->setAlignment(Qt::AlignCenter);
    QFont bold = lblMese->font();
    bold.setBold(true);
    lblMese->setFont(bold);
    lblData = new QLabel(this);
    lblData->setObjectName(QStringLiteral("lblData"));
    lblData->setAlignment(Qt::AlignCenter);

    auto *head = new QHBoxLayout;
    head->addWidget(imgPrecedente);
    head->addWidget(lblMese, 1);
    head->addWidget(imgSuccessivo);

    auto *grid = new QGridLayout;
    grid->setSpacing(0);
    for (int i = 0; i < 7; ++i) {
        auto *label = new QLabel(this);
        label->setObjectName(QStringLiteral("lblSettimana_%1").arg(i));
        label->setAlignment(Qt::AlignCenter);
        label->setFont(bold);
        grid->addWidget(label, 0, i);
        m_weekDays << label;
    }
    for (int i = 0; i < 42; ++i) {
        auto *day = new DayLabel(this);
        day->setObjectName(QStringLiteral("lblGiorno_%1").arg(i));
        day->installEventFilter(this);
        // Row 0 holds the weekday initials, so the days start at row 1: label 8 goes to row 2,
        // column 1. The order of m_days must match m_labelDates, as eventFilter uses one index for
        // both.
        grid->addWidget(day, 1 + i / 7, i % 7);
        m_days << day;
    }
    // Sized once here, because fnShowMonth assigns by index and does not append.
    m_labelDates.resize(42);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdAnnulla);

    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(4, 4, 4, 4);
    box->setSpacing(2);
    box->addLayout(head);
    box->addLayout(grid);
    box->addWidget(lblData);
    box->addLayout(buttons);
    QFont small = font();
    // pointSizeF is -1 for a font sized in pixels, so the lower limit of 6 also keeps the size
    // valid in that case.
    small.setPointSizeF(qMax(6.0, small.pointSizeF() - 1));
    setFont(small);
}

void frmCalendar::fnInit(const QVariant &argument)
{
    m_target = qobject_cast<QLineEdit *>(argument.value<QObject *>());
    for (QPushButton *button : {cmdOK, cmdAnnulla})
        button->setProperty("link", true);
    fnLoadGraphics(AppSettings.ThemeFolder);
    setFixedSize(167, 248);
    fnApplyLanguage(AppSettings.LanguageFile);
    const QDate shown = m_target ? readDate(m_target->text()) : QDate();
    fnShowMonth(shown.isValid() ? shown : core::Clock::today());
}

void frmCalendar::fnApplyLanguage(const QString &languageFile)
{
    DialogForm::fnApplyLanguage(languageFile);
    const QLocale locale;
    for (int i = 0; i < 7; ++i) {
        const int qtDay = i + 1; // the grid starts on Monday, as the agenda's calendar does
        m_weekDays[i]->setText(locale.dayName(qtDay, QLocale::ShortFormat).left(1).toUpper());
    }
}

void frmCalendar::fnLoadGraphics(const QString &themeFolder)
{
    DialogForm::fnLoadGraphics(themeFolder);
    const auto load = [&themeFolder](QLabel *img, const QString &file, const QString &fallback) {
        QPixmap picture;
        // The names are joined without a separator, so themeFolder has to end with one. A file
        // that is missing or cannot be loaded falls back to the text arrow, which keeps the label
        // visible and clickable.
        if (!themeFolder.isEmpty() && fnFileExists(themeFolder + file) && picture.load(themeFolder + file))
            img->setPixmap(picture);
        else
            img->setText(fallback);
    };
    load(imgPrecedente, QStringLiteral("gifSpinLeft.gif"), QStringLiteral("<"));
    load(imgSuccessivo, QStringLiteral("gifSpinRight.gif"), QStringLiteral(">"));
}

int frmCalendar::fnDaysInMonth(int month, int year)
{
    switch (month) {
    case 4:
    case 6:
    case 9:
    case 11:
        return 30;
    case 2:
        return fnIsLeapYear(year) ? 29 : 28;
    default:
        return 31;
    }
}

bool frmCalendar::fnIsLeapYear(int year)
{
    // Century years count only when divisible by 400: 2000 is a leap year, 1900 is not.
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

void frmCalendar::fnShowMonth(const QDate &date)
{
    if (!date.isValid())
        return;
    m_selected = date;
    const QLocale locale;
    lblMese->setText(capitalised(locale.standaloneMonthName(date.month())) + QLatin1Char(' ')
                     + QString::number(date.year()));
    lblData->setText(date.toString(QStringLiteral("dd/MM/yyyy")));

    const QDate first(date.year(), date.month(), 1);
    const QDate start = first.addDays(-(first.dayOfWeek() - 1)); // the Monday of the first week
    for (int i = 0; i < 42; ++i) {
        const QDate d = start.addDays(i);
        m_labelDates[i] = d;
        static_cast<DayLabel *>(m_days[i])->setDay(d.day(), d.month() != date.month(), d == m_selected);
    }
}

void frmCalendar::fnPreviousMonth()
{
    // The step starts from the selected day, and a shortened day is not restored: from 31 March
    // 2004 back gives 29 February, and forward again 29 March.
    fnShowMonth(m_selected.addMonths(-1));
}

void frmCalendar::fnNextMonth()
{
    fnShowMonth(m_selected.addMonths(1));
}

void frmCalendar::onOk()
{
    if (m_target)
        m_target->setText(lblData->text());
    accept();
}

bool frmCalendar::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        if (watched == imgPrecedente) {
            fnPreviousMonth();
            return true;
        }
        if (watched == imgSuccessivo) {
            fnNextMonth();
            return true;
        }
        // A watched object that is not a QLabel becomes null here, which is not in m_days, so it
        // gives -1 and goes on to the base class.
        const int index = m_days.indexOf(qobject_cast<QLabel *>(watched));
        if (index >= 0) {
            fnShowMonth(m_labelDates[index]);
            return true;
        }
    }
    return DialogForm::eventFilter(watched, event);
}
