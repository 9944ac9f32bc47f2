// Driver files that state no usable printer name: the catalogue takes the
// file's base name, and the profile stays small.

#include "registry/RegistryFixture.hpp"

#include <fstream>

TEST_F(RegistryTest, ADriverWhoseNameIsNeverClosedIsCataloguedUnderItsBaseName) {
    // A 50 MB file whose quoted *NickName never closes and whose text holds
    // no line end after it: once all of it became one catalogue key.
    {
        std::ofstream out(driverDir() + "/OPEN.PPD", std::ios::binary);
        out << "*PPD-Adobe: \"4.3\"\n*NickName: \"Never closed";
        const std::string block(1 << 20, 'y');
        for (int i = 0; i < 50; ++i) out << block;
    }
    load();
    EXPECT_EQ(value("other-devices", "OPEN"), "OPEN PostScript,default_queue");
    std::size_t size = saved().size();
    RecordProperty("profile_bytes", static_cast<int>(size));
    EXPECT_LT(size, 2048u) << "the profile grew to " << size << " bytes";
}
