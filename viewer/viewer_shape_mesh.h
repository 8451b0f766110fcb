#pragma once
// A shape made ready to draw: for each distance level, its vertices (in the space of the matrix
// that carries them), triangle indices and batches of one primitive state and one matrix, the
// matrix hierarchy with its animation, and the textures the primitive states name. What the
// renderer uploads and what it asks at each frame (the matrices posed at an animation phase).
// Plain data: the drawing layer keeps the graphics objects.

#include "content/ace_texture.h"
#include "content/shape_file.h"
#include "viewer/viewer_3d.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace quenby {

struct ViewerMeshVertex {
    float Position[3];
    float Normal[3];
    float Uv[2];
};

// Triangles drawn with one texture and one placement.
struct ViewerMeshBatch {
    int Texture = -1; // index into ViewerShapeMesh::Textures; -1 draws untextured
    int Matrix = 0; // the shape's matrix that places these vertices
    bool AlphaTest = false; // texels of low alpha are not drawn
    bool Blend = false; // drawn blended over what stands behind
    bool Lit = true; // lit by the light as well as the ambient
    uint32_t FirstIndex = 0;
    uint32_t IndexCount = 0;
};

struct ViewerMeshLevel {
    float Range = 0;
    std::vector<int32_t> Hierarchy; // the parent of each matrix; -1 for none
    std::vector<ViewerMeshVertex> Vertices;
    std::vector<uint32_t> Indices;
    std::vector<ViewerMeshBatch> Batches;
};

struct ViewerShapeMesh {
    std::vector<ViewerMeshLevel> Levels; // the first lod control's distance levels, in order
    std::vector<ShapeMatrix> Matrices;
    std::vector<std::string> Textures; // image names as the shape gives them, one per texture used
    ShapeAnimation Animation; // the first animation; no frames when the shape has none
    float Radius = 0; // the largest distance of a point from the shape's origin
    size_t TriangleCount() const;
};

// The mesh of a shape the reader accepted. Triangles whose primitive state names no vertex
// state of the shape, or vertices that name no point, are dropped rather than trusted.
ViewerShapeMesh BuildViewerShapeMesh(const ShapeFile& shape);

// Each matrix of the level placed in the model's space at the animation phase (0 to 1 runs
// through the animation's frames once), parents first: a matrix's own placement, then its
// parent's, in row-vector order.
std::vector<ViewerMatrix> PoseViewerMatrices(
    const ViewerShapeMesh& mesh, size_t level, float phase);

// A matrix of the file (rotation rows, then the translation) as a 4 by 4 in row-vector order.
ViewerMatrix ShapeMatrixToViewer(const ShapeMatrix& matrix);

// The textures of a mesh, decoded, in the order of ViewerShapeMesh::Textures. One that cannot be
// found or read stays empty (its batches draw untextured): a missing texture is no reason to show
// nothing.
struct ViewerTextureSet {
    std::vector<AceTexture> Textures;
};

// Looks for each texture beside the shape and then in the texture folder (relative to the
// shape's folder); a name that would leave the shape's root is not looked for.
std::shared_ptr<ViewerTextureSet> LoadViewerTextures(
    const ViewerShapeMesh& mesh, const ViewerShapeSource& shape, const std::string& textureFolder);

} // namespace quenby
