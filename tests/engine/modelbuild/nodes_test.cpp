// Boundary nodes build: the placement of the nodes into their finite
// volumes, nodes outside the model, subdivided cells with and without
// coordinates, magnifiers, and the coupled elements of Hydro_AS-2D.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/modelbuild/boundary_control.h"
#include "engine/input/boundary_coordinates.h"
#include "boundary_build_fixture.h"
#include "engine/modelbuild/divier_data.h"
#include "engine/modelbuild/subbld.h"
#include "foundation/base/subsystem.h"

namespace {

using boundarytest::constant;
using boundarytest::nodeName;

class Nodes : public boundarytest::BoundaryFixture {};

TEST_F(Nodes, WithoutNodesNothingIsBuilt) {
    model(2, 1, 1);
    times({0, 10});
    EXPECT_EQ(rgvier(), 0);
    EXPECT_FALSE(exists("rgvrkl"));
    EXPECT_EQ(CONTROL_TABLES.rows, 0);
}

// Nodes go into the volume of their cell in the order of their names'
// positions; a volume without nodes has a column of zeros.
TEST_F(Nodes, PlacementInNameOrder) {
    model(2, 2, 1);
    times({0, 10});
    objects({constant(nodeName("AAA", 2, 1, 1), 1, 5.0f), constant(nodeName("BBB", 1, 2, 1), 2, 0.1f),
             constant(nodeName("CCC", 2, 1, 1), 2, 0.2f)});
    ASSERT_EQ(rgvier(), 0) << output();
    EXPECT_EQ(slots(volumeOf(0, 2, 1, 1)), (std::vector<int32_t>{1, 3}));
    EXPECT_EQ(slots(volumeOf(0, 1, 2, 1)), (std::vector<int32_t>{2, 0}));
    EXPECT_EQ(slots(volumeOf(0, 1, 1, 1)), (std::vector<int32_t>{0, 0}));
}

TEST_F(Nodes, NodesOutsideTheModel) {
    struct Case {
        const char* what;
        std::string name;
    };
    const Case cases[] = {
        {"a layer the grid does not have", nodeName("AAA", 1, 1, 3)},
        {"a magnifier that does not exist", nodeName("AAA", 1, 1, 1, '!')},
    };
    for (const Case& c : cases) {
        SUBSYSTEM::resetRecords();
        resetDivierData();
        ERRORLOGMOD::reset();
        clearOutput();
        model(2, 1, 1);
        times({0, 10});
        objects({constant(nodeName("BBB", 1, 1, 1), 1, 5.0f), constant(c.name, 1, 5.0f)});
        EXPECT_GT(rgvier(), 0) << c.what;
        const std::string out = output();
        EXPECT_NE(out.find("The boundary condition " + c.name.substr(0, 3)), std::string::npos)
            << c.what << out;
        EXPECT_NE(out.find("reservoir or the magnifier number is incorrect."), std::string::npos) << c.what;
        EXPECT_NE(out.find("Message   70 in RGVIER"), std::string::npos) << c.what;
        EXPECT_FALSE(exists("rgvrkl")) << c.what;
        EXPECT_EQ(traceback(), (std::vector<std::string>{"rgvrkl", "rgvier"})) << c.what;
        int32_t status = 0;
        for (const char* name : {"georbn", "georbg"}) MEMDEL(MEMNR(name), status);
    }
}

TEST_F(Nodes, UnreadablePositionIsAnError) {
    model(1, 1, 1);
    times({0, 10});
    objects({constant("AAA   x  1 1", 1, 5.0f)});
    EXPECT_GT(rgvier(), 0);
    EXPECT_NE(output().find("Message   20 in RGVIER"), std::string::npos) << output();
    EXPECT_EQ(traceback(), (std::vector<std::string>{"rgvrkl", "rgvier"}));
}

TEST_F(Nodes, NodeOfAMagnifierCell) {
    grid(2, 1, 1);
    magnifier(1, 2, 2, 1, 1, 1, 1, 2, 2, 1);
    discretise();
    parameters();
    times({0, 10});
    objects({constant(nodeName("AAA", 2, 2, 1, '!'), 1, 5.0f)});
    ASSERT_EQ(rgvier(), 0) << output();
    EXPECT_EQ(slots(volumeOf(1, 2, 2, 1)), std::vector<int32_t>{1});
}

// In a subdivided cell a node stays in the centre volume without
// coordinates and goes to the sub-volume with the nearest centre with them,
// the lower number on a tie.
TEST_F(Nodes, SubdividedCells) {
    // Cells of 30 m: the sub-volumes of a cell are 10 m wide, their centres
    // whole metres.
    RUN.control.magnifierKind = 3;
    grid(3, 3, 1);
    writeReals("geodx", {30.0f, 30.0f, 30.0f});
    writeReals("geody", {30.0f, 30.0f, 30.0f});
    subdivide(0, 2, 2, 1);
    discretise();
    parameters();
    times({0, 10});
    const int32_t centre = volumeOf(0, 2, 2, 1);
    const float cx = static_cast<float>(DIVIERDATA.xfv[static_cast<size_t>(centre - 1)]);
    const float cy = static_cast<float>(DIVIERDATA.yfv[static_cast<size_t>(centre - 1)]);
    ASSERT_EQ(DIVIERDATA.dxfv[static_cast<size_t>(centre - 1)], 10.0f);
    const std::string name = nodeName("AAA", 2, 2, 1);
    objects({constant(name, 1, 5.0f), constant(name, 1, 5.0f), constant(name, 1, 5.0f)});
    BOUNDARY_COORDINATES.allocated = true;
    BOUNDARY_COORDINATES.records.resize(3);
    // Node 1 without coordinates; node 2 near sub-volume (3, 3); node 3
    // halfway between sub-volumes (1, 1) and (2, 1).
    BOUNDARY_COORDINATES.records[1].x = cx + 9.0f;
    BOUNDARY_COORDINATES.records[1].y = cy + 9.0f;
    BOUNDARY_COORDINATES.records[2].x = cx - 5.0f;
    BOUNDARY_COORDINATES.records[2].y = cy - 10.0f;
    ASSERT_EQ(rgvier(), 0) << output();
    EXPECT_EQ(slots(centre)[0], 1);
    EXPECT_EQ(slots(subVolumeOf(1, 3, 3))[0], 2);
    const int32_t a = subVolumeOf(1, 1, 1), b = subVolumeOf(1, 2, 1);
    EXPECT_EQ(slots(std::min(a, b))[0], 3);
    EXPECT_EQ(slots(std::max(a, b))[0], 0);
}

// The nodes of object type 13 become the coupled elements of Hydro_AS-2D,
// numbered by volume and slot; with the coupling active each gets the mesh
// nodes in its volume.
TEST_F(Nodes, CoupledElementsOfHydroAs) {
    model(2, 1, 1);
    times({0, 10});
    objects({constant(nodeName("QQQ", 2, 1, 1), 13, 5.0f), constant(nodeName("AAA", 1, 1, 1), 1, 5.0f),
             constant(nodeName("QQQ", 1, 1, 1), 13, 5.0f)});
    ASSERT_EQ(rgvier(), 0) << output();
    EXPECT_EQ(HYDRO_AS::ELEMENTS.elementOfNode, (std::vector<int32_t>{2, 0, 1}));
    EXPECT_EQ(HYDRO_AS::ELEMENTS.count, 2);
    EXPECT_EQ(HYDRO_AS::ELEMENTS.meshNodes, (std::vector<std::vector<int32_t>>{{}, {}}));

    // Cells of 10 m from the origin: mesh nodes on the lower edges belong to
    // the cell, on the upper edges to the next one.
    HYDRO_AS::COUPLING = true;
    HYDRO_AS::MESH.x = {0.0, 5.0, 10.0, 19.9, 20.0, 5.0};
    HYDRO_AS::MESH.y = {0.0, 5.0, 5.0, 9.9, 5.0, 10.0};
    ASSERT_EQ(rgvier(), 0) << output();
    const double x0 = DIVIERDATA.xfv[0] - 0.5 * DIVIERDATA.dxfv[0];
    const double y0 = DIVIERDATA.yfv[0] - 0.5 * DIVIERDATA.dyfv[0];
    ASSERT_EQ(x0, 0.0);
    ASSERT_EQ(y0, 0.0);
    EXPECT_EQ(HYDRO_AS::ELEMENTS.meshNodes, (std::vector<std::vector<int32_t>>{{1, 2}, {3, 4}}));
}

}  // namespace
