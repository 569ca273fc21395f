#ifndef COSTSUM_H
#define COSTSUM_H

#include <cstdint>
#include <string>

class StoredNumber;

// What one stored Cost adds to SQL's SUM: an integer exactly, or a real number (a real, or a
// text or a blob read as a number the way SQLite reads it), which makes the sum a real. Ten
// bytes, as the find keeps one for every row.
class CostTerm
{
public:
    CostTerm() = default;
    static CostTerm whole(int64_t value);
    static CostTerm real(double value);
    static CostTerm of(const StoredNumber &cost);

    bool isReal() const { return realTerm; }
    // The integer; 0 for a real term.
    int64_t wholeValue() const;
    // The real; 0 for an integer term.
    double realValue() const;

private:
    // The integer or the real's bits, in 16-bit parts.
    uint16_t parts[4] = {};
    bool realTerm = false;
};

// A sum of Costs as SQL's SUM gives it: exact while every term is an integer (wider than 64
// bits, so that no sum of a million rows wraps), a real number once a term is real.
class CostSum
{
public:
    CostSum() = default;
    CostSum(int64_t whole);
    static CostSum real(double value);

    void add(const CostTerm &term);
    void subtract(const CostTerm &term);

    bool isReal() const { return reals > 0 || realOnly; }
    // Exact and within 64 bits.
    bool fitsInt64() const;
    // The exact sum when it fits in 64 bits; otherwise its 64 low bits.
    int64_t whole() const { return static_cast<int64_t>(low); }
    // The sum as a real number, whatever its terms.
    double value() const;
    // Plain digits for an exact sum; otherwise a real with up to 15 significant digits.
    std::string text() const;

    friend bool operator==(const CostSum &a, const CostSum &b);
    friend bool operator!=(const CostSum &a, const CostSum &b) { return !(a == b); }

private:
    // The integer terms, as 128 bits in two's complement.
    uint64_t low = 0;
    int64_t high = 0;
    // The real terms and how many there are: once none is left, the sum is exact again.
    double realPart = 0;
    int64_t reals = 0;
    // A real read as a whole, from SQL's SUM.
    bool realOnly = false;
};

#endif // COSTSUM_H
