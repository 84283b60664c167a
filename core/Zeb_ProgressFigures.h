#pragma once

#include <QString>

// What the progress window shows for one bar, computed from the position,
// the maximum and the seconds since the start.
struct ProgressFigures {
    double rate = 0;            // items per second; 0 before any time has passed
    bool showRemaining = false; // at least 5 % done and a positive rate
    double remainingSeconds = 0;
    QString label;         // "Name: position (maximum)" and the rate unless the maximum is 100
    bool complete = false; // position reached the maximum
};

ProgressFigures ComputeProgress(const QString &name, int position, int maximum, double elapsedSeconds);

// Seconds as "hh:mm:ss" (hours beyond 99 keep all their digits).
QString DurationText(double seconds);
