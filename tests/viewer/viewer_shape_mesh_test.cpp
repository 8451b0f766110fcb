#include "viewer/viewer_shape_mesh.h"

#include "platform/relative_path.h"
#include "tests/support/model_files.h"
#include "tests/support/msts_files.h"
#include "tests/support/test_env.h"
#include "viewer/viewer_files.h"

#include <gtest/gtest.h>

namespace quenby::testing {
namespace {

    ShapeFile Box()
    {
        ShapeFile shape;
        std::string error;
        EXPECT_TRUE(ParseShapeFile(ShapeBinaryFile(TexturedBoxShape(), true), shape, error))
            << error;
        return shape;
    }

    void ExpectPoint(const ViewerVector& got, const ViewerVector& want)
    {
        EXPECT_NEAR(got.X, want.X, 1e-4);
        EXPECT_NEAR(got.Y, want.Y, 1e-4);
        EXPECT_NEAR(got.Z, want.Z, 1e-4);
    }

    TEST(ViewerShapeMeshTest, EachDistanceLevelGetsItsBatchesByStateAndMatrix)
    {
        const ViewerShapeMesh mesh = BuildViewerShapeMesh(Box());
        ASSERT_EQ(mesh.Levels.size(), 2u);
        EXPECT_FLOAT_EQ(mesh.Levels[0].Range, 200);
        EXPECT_FLOAT_EQ(mesh.Levels[1].Range, 2000);
        EXPECT_EQ(mesh.Textures, std::vector<std::string> { "box body.ace" });
        EXPECT_FLOAT_EQ(mesh.Radius, 3); // the corner (1, 2, 2)
        EXPECT_EQ(mesh.TriangleCount(), 12u);

        const ViewerMeshLevel& near = mesh.Levels[0];
        ASSERT_EQ(near.Batches.size(), 2u);
        const ViewerMeshBatch& body = near.Batches[0];
        const ViewerMeshBatch& door = near.Batches[1];
        EXPECT_EQ(body.IndexCount, 30u);
        EXPECT_EQ(body.Matrix, 0);
        EXPECT_FALSE(body.Blend);
        EXPECT_FALSE(body.AlphaTest);
        EXPECT_EQ(door.FirstIndex, 30u);
        EXPECT_EQ(door.IndexCount, 6u);
        EXPECT_EQ(door.Matrix, 1);
        EXPECT_TRUE(door.Blend); // BlendATexDiff
        EXPECT_TRUE(door.AlphaTest);
        EXPECT_TRUE(door.Lit);
        EXPECT_EQ(door.Texture, 0);
        EXPECT_EQ(near.Vertices.size(), 24u);
        for (uint32_t index : near.Indices)
            EXPECT_LT(index, near.Vertices.size());
        // The far level draws every face as the body.
        ASSERT_EQ(mesh.Levels[1].Batches.size(), 1u);
        EXPECT_EQ(mesh.Levels[1].Batches[0].IndexCount, 36u);
    }

    TEST(ViewerShapeMeshTest, TrianglesNamingWhatTheShapeLacksAreDropped)
    {
        ShapeFile shape = Box();
        ShapeTriangleList& list
            = shape.LodControls[0].DistanceLevels[0].SubObjects[0].TriangleLists[0];
        list.VertexIndices[4] = 99; // the second triangle
        shape.LodControls[0].DistanceLevels[0].SubObjects[0].TriangleLists[1].PrimitiveStateIndex
            = 7;
        const ViewerShapeMesh mesh = BuildViewerShapeMesh(shape);
        ASSERT_EQ(mesh.Levels[0].Batches.size(), 1u);
        EXPECT_EQ(mesh.Levels[0].Batches[0].IndexCount, 27u);
    }

    TEST(ViewerShapeMeshTest, TheAnimationMovesAndTurnsItsMatrixBelowItsParent)
    {
        ViewerShapeMesh mesh = BuildViewerShapeMesh(Box());
        // Frame 0: the door where the file puts it; frame 1 (half way through two frames):
        // moved to 0.75 and turned a quarter round the vertical.
        ExpectPoint(
            TransformPoint({ 1, 0, 0 }, PoseViewerMatrices(mesh, 0, 0)[1]), { 1.25f, 1.5f, 0.1f });
        ExpectPoint(TransformPoint({ 0, 0, 0 }, PoseViewerMatrices(mesh, 0, 0.25f)[1]),
            { 0.5f, 1.5f, 0.1f });
        ExpectPoint(TransformPoint({ 1, 0, 0 }, PoseViewerMatrices(mesh, 0, 0.5f)[1]),
            { 0.75f, 1.5f, -0.9f });
        ExpectPoint(TransformPoint({ 1, 0, 0 }, PoseViewerMatrices(mesh, 0, 1.0f)[1]),
            { 0.75f, 1.5f, -0.9f });

        // The door hangs on the body: moving the body moves it.
        mesh.Matrices[0].M[9] = 10;
        ExpectPoint(
            TransformPoint({ 0, 0, 0 }, PoseViewerMatrices(mesh, 0, 0)[1]), { 10.25f, 1.5f, 0.1f });
        // A hierarchy that loops ends where it meets itself again.
        mesh.Levels[0].Hierarchy = { 1, 0 };
        EXPECT_EQ(PoseViewerMatrices(mesh, 0, 0).size(), 2u);
    }

    // Shapes the reader still takes after random damage (counts, indices, frames, hierarchies the
    // builder never sees in a sound file) make meshes whose every index is in range, and pose.
    TEST(ViewerShapeMeshTest, DamagedShapesThatStillReadMakeSoundMeshes)
    {
        const std::string sound = ShapeBinaryFile(TexturedBoxShape(), false);
        uint32_t seed = 12345;
        const auto next = [&seed] {
            seed = seed * 1103515245u + 12345u;
            return seed >> 8;
        };
        int accepted = 0;
        for (int round = 0; round < 3000; ++round) {
            std::string bytes = sound;
            for (int k = 0; k < 3; ++k) {
                // Past the header, where the numbers are.
                const size_t at = 16 + next() % (bytes.size() - 16);
                bytes[at] = static_cast<char>(next() % 4 == 0 ? 0xFF : next() & 0xFF);
            }
            ShapeFile shape;
            std::string error;
            if (!ParseShapeFile(bytes, shape, error))
                continue;
            ++accepted;
            const ViewerShapeMesh mesh = BuildViewerShapeMesh(shape);
            ASSERT_FALSE(mesh.Matrices.empty());
            for (size_t level = 0; level < mesh.Levels.size(); ++level) {
                const ViewerMeshLevel& data = mesh.Levels[level];
                for (uint32_t index : data.Indices)
                    ASSERT_LT(index, data.Vertices.size());
                for (const ViewerMeshBatch& batch : data.Batches) {
                    ASSERT_LE(batch.FirstIndex + batch.IndexCount, data.Indices.size());
                    ASSERT_LT(static_cast<size_t>(batch.Matrix), mesh.Matrices.size());
                    ASSERT_LT(batch.Texture, static_cast<int>(mesh.Textures.size()));
                }
                for (float phase : { 0.0f, 0.37f, 1.0f })
                    ASSERT_EQ(PoseViewerMatrices(mesh, level, phase).size(), mesh.Matrices.size());
            }
        }
        EXPECT_GT(accepted, 100);
    }

    class ViewerTexturesTest : public EnvironmentTest {
    protected:
        std::string Texture(uint8_t red)
        {
            std::vector<uint8_t> pixels;
            for (int i = 0; i < 16; ++i)
                pixels.insert(pixels.end(), { red, 0, 0, 255 });
            return AceChannelFile(
                4, 4, { { 3, 8 }, { 4, 8 }, { 5, 8 }, { 6, 8 } }, { pixels }, false);
        }
        ViewerShapeSource Shape()
        {
            return { "C:\\MSTS", *RelativePath::Make("TRAINS\\TRAINSET\\BOX\\box.s") };
        }
    };

    TEST_F(ViewerTexturesTest, ATextureIsTakenBesideTheShapeElseFromTheTextureFolder)
    {
        ViewerShapeMesh mesh;
        mesh.Textures = { "near.ace", "far.ace", "gone.ace" };
        WriteBytes("C:\\MSTS\\TRAINS\\TRAINSET\\BOX\\near.ace", Texture(10));
        WriteBytes("C:\\MSTS\\TRAINS\\TRAINSET\\TEXTURES\\near.ace", Texture(20));
        WriteBytes("C:\\MSTS\\TRAINS\\TRAINSET\\TEXTURES\\far.ace", Texture(30));
        const auto set = LoadViewerTextures(mesh, Shape(), VIEWER_TEXTURE_FOLDER);
        ASSERT_EQ(set->Textures.size(), 3u);
        ASSERT_EQ(set->Textures[0].Levels.size(), 1u);
        EXPECT_EQ(set->Textures[0].Levels[0].Rgba[0], 10);
        ASSERT_EQ(set->Textures[1].Levels.size(), 1u);
        EXPECT_EQ(set->Textures[1].Levels[0].Rgba[0], 30);
        EXPECT_TRUE(set->Textures[2].Levels.empty());
    }

    TEST_F(ViewerTexturesTest, ANameThatClimbsOutOfTheRootOrIsDamagedLoadsNothing)
    {
        ViewerShapeMesh mesh;
        mesh.Textures = { "..\\..\\..\\..\\outside.ace", "C:\\outside.ace", "broken.ace" };
        WriteBytes("C:\\outside.ace", Texture(40));
        WriteBytes("C:\\MSTS\\TRAINS\\TRAINSET\\BOX\\broken.ace", Texture(50).substr(0, 40));
        const auto set = LoadViewerTextures(mesh, Shape(), VIEWER_TEXTURE_FOLDER);
        ASSERT_EQ(set->Textures.size(), 3u);
        for (const AceTexture& texture : set->Textures)
            EXPECT_TRUE(texture.Levels.empty());
    }

} // namespace
} // namespace quenby::testing
