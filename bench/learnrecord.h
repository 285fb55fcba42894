#pragma once
// A generated learning record for the benchmarks: n answers in time order, one every `step`
// milliseconds from `first` (UTC msecs), of random kinds 1 to 6 and states, one in `wrongOneIn`
// wrong, written in one transaction into a new file at `path` with the log's own schema.
#include <QString>
#include <cstdint>

namespace bench {

void WriteLearnRecord(const QString &path, int n, std::int64_t first, std::int64_t step, int wrongOneIn);

} // namespace bench
