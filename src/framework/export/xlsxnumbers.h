#pragma once
// libxlsxwriter prints every number with 16 significant digits ("%.16G"), and some doubles
// need 17 to read back as themselves (0.30000000000000004, 1.7976931348623157e308). Those
// cells are noted while the sheet is written and their values put right in the closed file,
// with the shortest text that reads back to the same double.
#include <QString>
#include <cstdint>
#include <string>
#include <vector>

// The shortest decimal text that reads back to `value` (finite), in C notation.
std::string ShortestNumberText(double value);

// True when the 16 digits libxlsxwriter writes do not give `value` back.
bool NeedsSeventeenDigits(double value);

class XlsxNumberPatches {
public:
    // Notes a cell whose number needs its shortest text; cells come in the sheet's order.
    void Add(uint32_t row, uint16_t column, double value);
    bool Empty() const { return patches_.empty(); }
    int Count() const { return int(patches_.size()); }
    // Rewrites those cells' values in the sheet of the closed workbook `fileName`, reading and
    // writing the sheet a piece at a time. Raises Error when the file cannot be rewritten.
    void Apply(const QString& fileName) const;

private:
    struct Patch {
        std::string cell;  // "B5"
        std::string text;
    };
    std::vector<Patch> patches_;
};
