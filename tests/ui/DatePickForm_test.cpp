/*
 * Exercises the date-picking form through real key clicks and signals: arrow keys move the
 * selection by a day or a week, Return accepts, Escape cancels, an activated day accepts, and the
 * form opens just below the control it is given. The calendar reads keys on an inner view, so the
 * helper finds that child before any key is sent. A last test expects the picking function to
 * return false and leave the date untouched in a bare program environment.
 */
#include "support/FormTestSupport.h"

#include "ui/Zeb_DatePickForm.h"

#include <QCalendarWidget>
#include <QLineEdit>
#include <QTest>

namespace {

// The calendar's own table takes the keys.
QWidget *calendarView(TDatePickForm &form)
{
    // The lookup goes by the object name of the calendar's table view; a null result stops the
    // first test at its ASSERT before any key is sent.
    return form.Calendar->findChild<QWidget *>(QStringLiteral("qt_calendar_calendarview"));
}

} // namespace

TEST(DatePick, ArrowKeysMoveByDayAndWeekAndEnterAccepts)
{
    // December 13, 2026 plus Right gives the 14th, Down adds seven days to reach the 21st, and
    // Left then Up go back one day and one week to the 13th.
    TDatePickForm form(nullptr, QString(), QDate(2026, 12, 13));
    form.show();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Datum auswählen"));
    QWidget *view = calendarView(form);
    ASSERT_NE(view, nullptr);
    QTest::keyClick(view, Qt::Key_Right);
    EXPECT_EQ(form.SelectedDate(), QDate(2026, 12, 14));
    QTest::keyClick(view, Qt::Key_Down);
    EXPECT_EQ(form.SelectedDate(), QDate(2026, 12, 21));
    QTest::keyClick(view, Qt::Key_Left);
    QTest::keyClick(view, Qt::Key_Up);
    EXPECT_EQ(form.SelectedDate(), QDate(2026, 12, 13));
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_TRUE(form.Finished());
    EXPECT_TRUE(form.Accepted());
}

TEST(DatePick, EscapeCancels)
{
    TDatePickForm form(nullptr, QStringLiteral("Lieferdatum"), QDate(2026, 1, 31));
    form.show();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Lieferdatum"));
    QTest::keyClick(calendarView(form), Qt::Key_Escape);
    EXPECT_TRUE(form.Finished());
    EXPECT_FALSE(form.Accepted());
}

TEST(DatePick, ADoubleClickOnADayAccepts)
{
    TDatePickForm form(nullptr, QString(), QDate(2026, 3, 10));
    form.show();
    emit form.Calendar->activated(QDate(2026, 3, 12));
    EXPECT_TRUE(form.Accepted());
}

TEST(DatePick, OpensAtTheLowerLeftCornerOfTheControl)
{
    QWidget window;
    window.setGeometry(40, 50, 300, 200);
    auto *edit = new QLineEdit(&window);
    edit->setGeometry(10, 20, 120, 24);
    window.show();
    TDatePickForm form(edit, QString(), QDate(2026, 5, 5));
    EXPECT_EQ(form.pos(), edit->mapToGlobal(QPoint(0, edit->height())));
}

TEST(DatePick, WithoutDisplayNothingIsPicked)
{
    ProgramEnvironment program;
    QDate date(2026, 6, 1);
    EXPECT_FALSE(PickDate(nullptr, date));
    EXPECT_EQ(date, QDate(2026, 6, 1));
}
