#pragma once

#include "core/coverage/chapter_coverage.h"
#include "core/json/json_reader.h"

namespace talevar {

// The coverage report as JSON, keys in a fixed order and no time of day, so that the same
// seed gives the same bytes. Shares and rates are fractions of 1 rounded to 4 places.
Json coverageToJson(const CoverageReport& report);

// A fraction rounded to 4 places (0 when whole is 0), as both report writers show it.
double coverageShare(qint64 part, qint64 whole);

} // namespace talevar
