#pragma once
// The number of points a benchmark fills its point table with; a build may set VERMALTO_BENCH_RECORDS lower
// for a quick check.

#ifndef VERMALTO_BENCH_RECORDS
#define VERMALTO_BENCH_RECORDS 1'000'000
#endif
