/*
 * Reads the time through one replaceable function pointer, so Today() follows a substituted source
 * just as NowUtc() does.
 */
#include "platform/clock.h"

namespace vel {

namespace {

QDateTime SystemNow() { return QDateTime::currentDateTimeUtc(); }

NowSource nowSource = &SystemNow;

} // namespace

QDateTime NowUtc() { return nowSource(); }

void SetNowSource(NowSource source) { nowSource = source ? source : &SystemNow; }

QDate Today() { return NowUtc().toLocalTime().date(); }

} // namespace vel
