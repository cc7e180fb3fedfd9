/*
 * Runs a modal date choice around two dates: m_current, which the month view starts on and OK
 * overwrites, and m_initial, which keeps the date given before showing. The constructor builds and
 * lays out the controls, and showing the window resets flag and starts a polling timer. After that
 * the OK and Cancel handlers or a timer tick end the dialog. Only the OK path copies the selection
 * into m_current, so the other ways out leave the date as it was.
 */
#include "core/ui/Calendar.h"

#include "core/CalendarRules.h"
#include "core/ui/FontSettings.h"
#include "core/Module1.h"
#include "core/Twips.h"

#include <QCalendarWidget>
#include <QCursor>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>

Calendar::Calendar(QWidget *parent)
    : QDialog(parent, Qt::Popup | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("Calendar"));
    setWindowTitle(QString(10, QLatin1Char(' ')));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, colorFromStored(0x00808000));
    setPalette(pal);

    MonthView1 = new QCalendarWidget(this);
    MonthView1->setObjectName(QStringLiteral("MonthView1"));
    MonthView1->setGridVisible(false);
    MonthView1->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    MonthView1->move(Twips::toPixels(20), Twips::toPixels(20));

    auto button = [this](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        QPalette p = b->palette();
        p.setColor(QPalette::Button, colorFromStored(0x00CFEEC6));
        b->setPalette(p);
        b->setAutoFillBackground(true);
        // The face is only a starting value: ApplyFormFont below replaces it when a user font is
        // set, but keeps the size of 7.8 points.
        QFont f(QStringLiteral("Arial"));
        f.setPointSizeF(7.8);
        b->setFont(f);
        return b;
    };
    cmdOk = button("cmdOk", QStringLiteral("&OK"));
    cmdCancel = button("cmdCancel", QStringLiteral("&Cancel"));
    cmdOk->setDefault(true);
    cmdOk->setAutoDefault(true);
    cmdCancel->setAutoDefault(false);
    connect(cmdOk, &QPushButton::clicked, this, &Calendar::cmdOk_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &Calendar::cmdCancel_Click);
    // QCalendarWidget emits activated for Enter as well as for a double click, so both take the
    // day just as OK does.
    connect(MonthView1, &QCalendarWidget::activated, this, &Calendar::cmdOk_Click);

    mousePosition = [] { return QCursor::pos(); };
    leftButtonDown = [] { return Module1::IsMouseButtonDown(1); };
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(100);
    connect(Timer1, &QTimer::timeout, this, &Calendar::Timer1_Timer);

    setTabOrder(MonthView1, cmdOk);
    setTabOrder(cmdOk, cmdCancel);
    m_current = m_initial = QDate::currentDate();
    MonthView1->setSelectedDate(m_current);
    // Must come before place(), which reads size hints that depend on the font.
    Module1::ApplyFormFont(this);
    fLoad = true;
    place();
}

void Calendar::setTekDate(const QVariant &value)
{
    // Both dates move together here; a later OK changes only m_current, so initialDate() still
    // returns the date set here.
    m_current = m_initial = CalendarRules::dateOf(value, QDate::currentDate());
    MonthView1->setSelectedDate(m_current);
}

void Calendar::place()
{
    MonthView1->adjustSize();
    const QSize view = MonthView1->sizeHint().expandedTo(QSize(Twips::toPixels(2664), Twips::toPixels(2256)));
    MonthView1->resize(view);
    const int buttonHeight = cmdOk->sizeHint().height();
    const int buttonWidth = qMax(cmdOk->sizeHint().width(), cmdCancel->sizeHint().width());
    const int top = MonthView1->y() + view.height() + Twips::toPixels(40);
    cmdOk->setGeometry(MonthView1->x(), top, buttonWidth, buttonHeight);
    cmdCancel->setGeometry(MonthView1->x() + view.width() - buttonWidth, top, buttonWidth, buttonHeight);
    // The view's x() already holds the left margin, so the width adds only the right one: 70 less
    // 20, about 50 twips.
    setFixedSize(view.width() + Twips::toPixels(70) - Twips::toPixels(20) + MonthView1->x(),
                 top + buttonHeight + Twips::toPixels(40));
}

void Calendar::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // An instance can be shown again, so the result of an earlier OK is cleared, and the selection
    // returns to m_current in case the user had browsed to another day before cancelling.
    flag = false;
    MonthView1->setSelectedDate(m_current);
    MonthView1->setFocus();
    Timer1->start();
}

void Calendar::cmdOk_Click()
{
    flag = true;
    m_current = MonthView1->selectedDate();
    // Stopped before accept(), so that no later tick can call reject() once the date is taken.
    Timer1->stop();
    accept();
}

void Calendar::cmdCancel_Click()
{
    flag = false;
    Timer1->stop();
    reject();
}

void Calendar::Timer1_Timer()
{
    // Polled every 100 ms while the timer runs; the frame rectangle and the mouse position must
    // both be in screen pixels to be comparable.
    if (CalendarRules::closesOnClick(frameGeometry(), mousePosition(), leftButtonDown())) {
        flag = false;
        Timer1->stop();
        reject();
    }
}

#include "moc_Calendar.cpp"
