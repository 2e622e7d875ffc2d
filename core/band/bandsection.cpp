/*
 * Turns one section record from the core into a BandSection. fromCore copies the stations and puts
 * each core value into its band-code slot. It then has computeDerivedValues fill the mean codes
 * from those slots.
 */
#include "core/band/bandsection.h"

#include "core/assessment/abschnittwerte.h"

#include <initializer_list>
#include <utility>

namespace {
// Where the core's values 1..8 go.
constexpr int kMainValueCodes[8] = {19, 16, 11, 13, 12, 14, 17, 20};
constexpr int kFirstSingleValue = 21;
constexpr int kLastSingleValue = 50;
}

BandSection BandSection::fromCore(const typGsgkAbschnittWerte &record)
{
    BandSection section;
    section.vonStation = record.vonStation;
    section.bisStation = record.bisStation;
    // Core value k sits at record index k-1; for example, value 1 goes to slot 19 and value 8 to
    // slot 20.
    for (int k = 1; k <= 8; ++k)
        section.werte[kMainValueCodes[k - 1]] = record.werte[k - 1];
    // Single values shift by 20: core value 21 (record index 20) lands in slot 41, and value 50
    // (index 49) in slot 70.
    for (int k = kFirstSingleValue; k <= kLastSingleValue; ++k)
        section.werte[k + 20] = record.werte[k - 1];
    // Runs after all copies, because the means read the main slots filled above.
    section.computeDerivedValues();
    return section;
}

void BandSection::computeDerivedValues()
{
    // Terms are (code, weight); a weight w adds the value w times. The order of
    // the terms and the repeated additions fix the rounding of each sum.
    auto mean = [this](std::initializer_list<std::pair<int, int>> terms, int divisor) {
        long double sum = 0;
        for (const auto &[code, weight] : terms)
            for (int i = 0; i < weight; ++i)
                sum += werte[code];
        return double(sum / divisor);
    };
    werte[4] = mean({{11, 1}, {13, 1}, {12, 1}}, 3);
    werte[2] = mean({{11, 1}, {12, 1}, {14, 1}, {13, 1}, {16, 2}, {19, 2}}, 8);
    werte[3] = mean({{11, 1}, {12, 1}, {14, 1}, {13, 1}, {17, 2}, {20, 2}}, 8);
    werte[7] = mean({{16, 1}, {19, 1}}, 2);
    werte[8] = mean({{17, 1}, {20, 1}}, 2);
    werte[18] = mean({{19, 1}, {20, 1}}, 2);
    // This copies slot 18, so it must follow the line that computes 18.
    werte[6] = werte[18];
    werte[15] = mean({{16, 1}, {17, 1}}, 2);
    // Reads slot 15 from the line above; code 1 below needs both 15 and 18 to be computed first.
    werte[5] = mean({{15, 1}, {14, 1}}, 2);
    werte[9] = mean({{14, 1}, {16, 1}}, 2);
    werte[10] = mean({{14, 1}, {17, 1}}, 2);
    werte[1] = mean({{11, 1}, {12, 1}, {14, 1}, {13, 1}, {15, 1}, {18, 1}}, 6);
}
