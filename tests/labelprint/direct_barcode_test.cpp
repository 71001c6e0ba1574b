// The directly driven printer's barcode block: whether it holds the name as written, by type.
#include <gtest/gtest.h>

#include <string>

#include "machine/label_settings.h"
#include "machine/settings.h"

namespace {

TEST(DirectBarcode, TheBlockHoldsTheNameAsWrittenOrTheNameIsNotCarried) {
    const struct {
        int type;
        const char* name;
        bool carried;
    } rows[] = {
        {1, "TRAV-12", false},       {1, "0012.50", false},      {1, "123456789012", true},
        {1, "012345678901", true},   {1, "1234567890123", false}, {2, "1234567", true},
        {2, "123", false},           {3, "1234", true},          {3, "123", false},
        {3, "12345678901234567890", false}, {4, "MONT-1", true}, {4, "mont", false},
        {4, "A*B", false},           {5, "123-45", true},        {5, "A1", false},
        {7, "123-45", true},         {9, "TRAV SUP/12", true},   {9, "ABCDEFGHIJKLMNOPQRS", true},
        {9, "ABCDEFGHIJKLMNOPQRST", false}, {9, "TAB\tX", false}, {6, "ABCDEFGHIJKLMNOPQRST", false},
        {0, "ABCDEFGHIJKLMNOPQRST", true},  {1, "", true},
    };
    MachineSettings s;
    s.BC_HEIGHT = 2;
    s.BC_DENSITY = 1;
    s.FONT = 29;
    for (const auto& r : rows) {
        s.labelBcType = r.type;
        EXPECT_EQ(LabelBarcodeCarries(s, r.name), r.carried) << r.type << " " << r.name;
        // Carried: the block's data is the name itself (between the type's own start and stop).
        std::string block;
        BuildLabelBarcode(s, block, r.name);
        if (r.carried && r.type != 0 && *r.name != '\0') {
            EXPECT_NE(block.find(r.name), std::string::npos) << r.type << " " << r.name;
        }
    }
}

} // namespace
