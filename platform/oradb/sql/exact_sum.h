// Exact decimal accumulation for SUM and AVG. Oracle adds NUMBERs in
// decimal, so a million amounts of 0.10 total 100000 exactly; binary
// doubles would drift by a few units in the last place of every sum. Each
// value enters as the shortest decimal that reads back as it (0.1 is 1/10,
// not 0.1000000000000000055...), whole numbers as the integers they are.
#pragma once

#include <QtGlobal>
#include <string>

namespace alvor::oradb::sql {

// Zero-initialised memory is an empty sum, so SQLite's aggregate context
// can hold one as it is.
struct ExactSum {
    __int128 coefficient;  // the sum is coefficient / 10^scale
    int scale;
    bool inexact;        // a value beyond 38 digits: the sum goes on in binary
    long double binary;  // kept alongside, for the inexact case
    qint64 count;        // values added and not removed (NULLs are never added)

    void add(qint64 value);
    void add(double value);
    void remove(qint64 value);
    void remove(double value);

    bool isWholeNumber() const;  // and it fits 64 bits
    qint64 wholeNumber() const;
    double toDouble() const;     // the nearest double to the exact sum
    double average() const;      // the nearest double to sum / count
    std::string toText() const;  // the exact sum in plain decimal ("-12.5")

private:
    void addWhole(__int128 term);
};

}  // namespace alvor::oradb::sql
