// shapelib working through the result files' own I/O hooks: the files it
// writes are those it writes through the C library, byte for byte (shapes
// of every size, more than the buffer holds), they read back through the
// hooks, and a write that fails as on a full disk is a failure shapelib sees.
#include "foundation/formats/shapeio.h"

#include <gtest/gtest.h>
#include <shapefil.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/support/failed_write.h"
#include "tests/support/test_folder.h"

namespace {

// Writes n polygons of growing vertex counts through the hooks given (the
// C library's when null); false when shapelib reported a failure.
bool writeShapes(const std::string& stem, int32_t n, SAHooks* hooks) {
    SAHooks plain{};
    SASetupDefaultHooks(&plain);
    SHPHandle shp = SHPCreateLL(stem.c_str(), SHPT_POLYGONZ, hooks != nullptr ? hooks : &plain);
    if (shp == nullptr) return false;
    bool ok = true;
    for (int32_t k = 0; k < n && ok; ++k) {
        const int32_t vertices = 4 + k % 300;
        std::vector<double> x(static_cast<size_t>(vertices)), y(x), z(x);
        for (int32_t v = 0; v < vertices; ++v) {
            const double angle = 6.283185307179586 * v / (vertices - 1);
            x[static_cast<size_t>(v)] = 4500000.0 + 50.0 * k + std::cos(angle);
            y[static_cast<size_t>(v)] = 5600000.0 + std::sin(angle);
            z[static_cast<size_t>(v)] = 0.25 * k;
        }
        SHPObject* o = SHPCreateSimpleObject(SHPT_POLYGONZ, vertices, x.data(), y.data(), z.data());
        ok = SHPWriteObject(shp, -1, o) >= 0;
        SHPDestroyObject(o);
    }
    SHPClose(shp);
    return ok;
}

}  // namespace

TEST(ShapeIo, TheFilesAreThoseOfTheCLibraryAndReadBack) {
    TestFolder folder("shapeio");
    SAHooks hooks = SHAPEIO::hooks();
    // About 2.5 MB of shapes: the buffer goes out several times.
    ASSERT_TRUE(writeShapes(folder.file("ours"), 700, &hooks));
    ASSERT_TRUE(writeShapes(folder.file("plain"), 700, nullptr));
    EXPECT_EQ(SHAPEIO::takeError(), "");
    for (const char* extension : {".shp", ".shx"}) {
        const std::string ours = fileContent(folder.file(std::string("ours") + extension));
        EXPECT_GT(ours.size(), 5000u) << extension;
        EXPECT_EQ(ours, fileContent(folder.file(std::string("plain") + extension))) << extension;
    }
    SHPHandle shp = SHPOpenLL(folder.file("ours").c_str(), "rb", &hooks);
    ASSERT_NE(shp, nullptr);
    int count = 0, type = 0;
    SHPGetInfo(shp, &count, &type, nullptr, nullptr);
    EXPECT_EQ(count, 700);
    EXPECT_EQ(type, SHPT_POLYGONZ);
    SHPObject* o = SHPReadObject(shp, 699);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->nVertices, 4 + 699 % 300);
    EXPECT_DOUBLE_EQ(o->padfZ[0], 0.25 * 699);
    SHPDestroyObject(o);
    SHPClose(shp);
}

TEST(ShapeIo, AWriteThatFailsIsAFailure) {
    TestFolder folder("shapeio_full");
    SAHooks hooks = SHAPEIO::hooks();
    bool ok = true;
    {
        FileSizeLimit limit(200000);
        ok = writeShapes(folder.file("full"), 700, &hooks);
    }
    EXPECT_FALSE(ok);
    EXPECT_NE(SHAPEIO::takeError(), "");
}
