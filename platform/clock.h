#pragma once
// The wall clock the program reads for the time of a judged answer and for today's date; tests
// put another in its place, as they do with the tick count (platform/random.h).
#include <QDate>
#include <QDateTime>

namespace vel {

// The current time in UTC: QDateTime::currentDateTimeUtc(), unless a test set another source.
QDateTime NowUtc();
using NowSource = QDateTime (*)();
// nullptr restores the system's clock.
void SetNowSource(NowSource source);

// Today's local calendar date, of NowUtc().
QDate Today();

} // namespace vel
