#include "viewer/viewer_shape_mesh.h"

#include "platform/case_fold.h"
#include "platform/file_system.h"
#include "viewer/viewer_files.h"

#include <algorithm>
#include <cmath>

namespace quenby {

namespace {

    bool Contains(const std::string& text, std::string_view part)
    {
        std::string upper = text;
        for (char& c : upper)
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 'a' + 'A');
        return upper.find(part) != std::string::npos;
    }

    template <typename T> const T* At(const std::vector<T>& list, int64_t index)
    {
        if (index < 0 || static_cast<uint64_t>(index) >= list.size())
            return nullptr;
        return &list[static_cast<size_t>(index)];
    }

    // The mesh's texture for a primitive state: the image its first texture names, each image
    // kept once.
    int TextureOf(const ShapeFile& shape, const ShapePrimitiveState& state,
        std::vector<std::string>& textures, std::vector<int>& byImage)
    {
        if (state.TextureIndices.empty())
            return -1;
        const ShapeTexture* texture = At(shape.Textures, state.TextureIndices.front());
        if (!texture || !At(shape.Images, texture->ImageIndex))
            return -1;
        int& slot = byImage[static_cast<size_t>(texture->ImageIndex)];
        if (slot < 0) {
            slot = static_cast<int>(textures.size());
            textures.push_back(shape.Images[static_cast<size_t>(texture->ImageIndex)]);
        }
        return slot;
    }

    ViewerMeshLevel BuildLevel(const ShapeFile& shape, const ShapeDistanceLevel& level,
        std::vector<std::string>& textures, std::vector<int>& byImage)
    {
        ViewerMeshLevel out;
        out.Range = level.Range;
        out.Hierarchy = level.Hierarchy;
        for (const ShapeSubObject& sub : level.SubObjects) {
            const uint32_t base = static_cast<uint32_t>(out.Vertices.size());
            for (const ShapeVertex& vertex : sub.Vertices) {
                ViewerMeshVertex v {};
                if (const ShapeVector* p = At(shape.Points, vertex.PointIndex)) {
                    v.Position[0] = p->X;
                    v.Position[1] = p->Y;
                    v.Position[2] = p->Z;
                }
                if (const ShapeVector* n = At(shape.Normals, vertex.NormalIndex)) {
                    v.Normal[0] = n->X;
                    v.Normal[1] = n->Y;
                    v.Normal[2] = n->Z;
                } else {
                    v.Normal[1] = 1;
                }
                if (const ShapeUv* uv = At(shape.UvPoints, vertex.UvIndex)) {
                    v.Uv[0] = uv->U;
                    v.Uv[1] = uv->V;
                }
                out.Vertices.push_back(v);
            }
            for (const ShapeTriangleList& list : sub.TriangleLists) {
                const ShapePrimitiveState* state
                    = At(shape.PrimitiveStates, list.PrimitiveStateIndex);
                if (!state)
                    continue;
                const ShapeVertexState* vertexState
                    = At(shape.VertexStates, state->VertexStateIndex);
                if (!vertexState)
                    continue;
                ViewerMeshBatch batch;
                batch.Texture = TextureOf(shape, *state, textures, byImage);
                batch.Matrix
                    = At(shape.Matrices, vertexState->MatrixIndex) ? vertexState->MatrixIndex : 0;
                batch.AlphaTest = state->AlphaTestMode != 0;
                if (const std::string* shader = At(shape.ShaderNames, state->ShaderIndex)) {
                    batch.Blend = Contains(*shader, "BLENDA") || Contains(*shader, "ADDA");
                    batch.Lit = Contains(*shader, "DIFF");
                }
                batch.FirstIndex = static_cast<uint32_t>(out.Indices.size());
                const size_t whole = list.VertexIndices.size() / 3 * 3;
                for (size_t i = 0; i < whole; i += 3) {
                    const uint32_t* t = &list.VertexIndices[i];
                    if (t[0] >= sub.Vertices.size() || t[1] >= sub.Vertices.size()
                        || t[2] >= sub.Vertices.size())
                        continue;
                    for (int k = 0; k < 3; ++k)
                        out.Indices.push_back(base + t[k]);
                }
                batch.IndexCount = static_cast<uint32_t>(out.Indices.size()) - batch.FirstIndex;
                if (batch.IndexCount > 0)
                    out.Batches.push_back(batch);
            }
        }
        return out;
    }

    template <typename Key> std::pair<size_t, float> Span(const std::vector<Key>& keys, float frame)
    {
        if (frame <= static_cast<float>(keys.front().Frame))
            return { 0, 0.0f };
        for (size_t k = 0; k + 1 < keys.size(); ++k) {
            const float from = static_cast<float>(keys[k].Frame);
            const float to = static_cast<float>(keys[k + 1].Frame);
            if (frame < to)
                return { k, to > from ? (frame - from) / (to - from) : 0.0f };
        }
        return { keys.size() - 1, 0.0f };
    }

    struct Quaternion {
        float X, Y, Z, W;
    };

    Quaternion Slerp(Quaternion a, Quaternion b, float t)
    {
        float cosine = a.X * b.X + a.Y * b.Y + a.Z * b.Z + a.W * b.W;
        if (cosine < 0) {
            cosine = -cosine;
            b = { -b.X, -b.Y, -b.Z, -b.W };
        }
        float wa = 1 - t, wb = t;
        if (cosine < 0.9995f) {
            const float angle = std::acos(std::min(cosine, 1.0f));
            const float sine = std::sin(angle);
            wa = std::sin((1 - t) * angle) / sine;
            wb = std::sin(t * angle) / sine;
        }
        Quaternion q { wa * a.X + wb * b.X, wa * a.Y + wb * b.Y, wa * a.Z + wb * b.Z,
            wa * a.W + wb * b.W };
        const float length = std::sqrt(q.X * q.X + q.Y * q.Y + q.Z * q.Z + q.W * q.W);
        if (length > 0)
            q = { q.X / length, q.Y / length, q.Z / length, q.W / length };
        else
            q = { 0, 0, 0, 1 };
        return q;
    }

    const ShapeAnimationNode* NodeFor(
        const ShapeAnimation& animation, size_t index, const std::string& name)
    {
        if (index < animation.Nodes.size() && CompareNoCase(animation.Nodes[index].Name, name) == 0)
            return &animation.Nodes[index];
        for (const ShapeAnimationNode& node : animation.Nodes)
            if (CompareNoCase(node.Name, name) == 0)
                return &node;
        return nullptr;
    }

    ViewerMatrix AnimatedLocal(
        const ShapeMatrix& matrix, const ShapeAnimationNode* node, float frame)
    {
        ViewerMatrix m = ShapeMatrixToViewer(matrix);
        if (!node)
            return m;
        if (!node->Rotations.empty()) {
            const auto [k, t] = Span(node->Rotations, frame);
            const ShapeRotationKey& a = node->Rotations[k];
            const ShapeRotationKey& b
                = node->Rotations[std::min(k + 1, node->Rotations.size() - 1)];
            const Quaternion q = Slerp({ a.X, a.Y, a.Z, a.W }, { b.X, b.Y, b.Z, b.W }, t);
            const float x = q.X, y = q.Y, z = q.Z, w = q.W;
            const float rows[3][3] = {
                { 1 - 2 * (y * y + z * z), 2 * (x * y + z * w), 2 * (x * z - y * w) },
                { 2 * (x * y - z * w), 1 - 2 * (x * x + z * z), 2 * (y * z + x * w) },
                { 2 * (x * z + y * w), 2 * (y * z - x * w), 1 - 2 * (x * x + y * y) },
            };
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c)
                    m.M[r][c] = rows[r][c];
        }
        if (!node->Positions.empty()) {
            const auto [k, t] = Span(node->Positions, frame);
            const ShapeVector& a = node->Positions[k].Position;
            const ShapeVector& b
                = node->Positions[std::min(k + 1, node->Positions.size() - 1)].Position;
            m.M[3][0] = a.X + (b.X - a.X) * t;
            m.M[3][1] = a.Y + (b.Y - a.Y) * t;
            m.M[3][2] = a.Z + (b.Z - a.Z) * t;
        }
        return m;
    }

} // namespace

size_t ViewerShapeMesh::TriangleCount() const
{
    return Levels.empty() ? 0 : Levels.front().Indices.size() / 3;
}

ViewerMatrix ShapeMatrixToViewer(const ShapeMatrix& matrix)
{
    ViewerMatrix m = ViewerMatrix::Identity();
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 3; ++col)
            m.M[row][col] = matrix.M[row * 3 + col];
    return m;
}

ViewerShapeMesh BuildViewerShapeMesh(const ShapeFile& shape)
{
    ViewerShapeMesh mesh;
    mesh.Matrices = shape.Matrices;
    if (mesh.Matrices.empty())
        mesh.Matrices.push_back(ShapeMatrix { "MAIN", { 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0 } });
    if (!shape.Animations.empty())
        mesh.Animation = shape.Animations.front();
    std::vector<int> byImage(shape.Images.size(), -1);
    if (!shape.LodControls.empty())
        for (const ShapeDistanceLevel& level : shape.LodControls.front().DistanceLevels)
            mesh.Levels.push_back(BuildLevel(shape, level, mesh.Textures, byImage));
    for (const ShapeVector& p : shape.Points)
        mesh.Radius = std::max(mesh.Radius, std::sqrt(p.X * p.X + p.Y * p.Y + p.Z * p.Z));
    return mesh;
}

std::vector<ViewerMatrix> PoseViewerMatrices(const ViewerShapeMesh& mesh, size_t level, float phase)
{
    const size_t count = mesh.Matrices.size();
    const std::vector<int32_t>* hierarchy
        = level < mesh.Levels.size() ? &mesh.Levels[level].Hierarchy : nullptr;
    const float frame
        = std::clamp(phase, 0.0f, 1.0f) * static_cast<float>(mesh.Animation.FrameCount);
    std::vector<ViewerMatrix> local(count), posed(count);
    for (size_t i = 0; i < count; ++i)
        local[i] = AnimatedLocal(
            mesh.Matrices[i], NodeFor(mesh.Animation, i, mesh.Matrices[i].Name), frame);
    // 0 not yet posed, 1 on the way (a loop in the hierarchy ends there), 2 posed.
    std::vector<char> state(count, 0);
    std::vector<size_t> chain;
    for (size_t i = 0; i < count; ++i) {
        size_t at = i;
        chain.clear();
        while (state[at] == 0) {
            state[at] = 1;
            chain.push_back(at);
            const int32_t parent = hierarchy && at < hierarchy->size() ? (*hierarchy)[at] : -1;
            if (parent < 0 || static_cast<size_t>(parent) >= count)
                break;
            at = static_cast<size_t>(parent);
        }
        for (size_t k = chain.size(); k-- > 0;) {
            const size_t m = chain[k];
            const int32_t parent = hierarchy && m < hierarchy->size() ? (*hierarchy)[m] : -1;
            posed[m] = parent >= 0 && static_cast<size_t>(parent) < count && state[parent] == 2
                ? MatrixMultiply(local[m], posed[static_cast<size_t>(parent)])
                : local[m];
            state[m] = 2;
        }
    }
    return posed;
}

std::shared_ptr<ViewerTextureSet> LoadViewerTextures(
    const ViewerShapeMesh& mesh, const ViewerShapeSource& shape, const std::string& textureFolder)
{
    auto set = std::make_shared<ViewerTextureSet>();
    set->Textures.resize(mesh.Textures.size());
    for (size_t i = 0; i < mesh.Textures.size(); ++i) {
        for (const std::string& folder : { std::string(), textureFolder }) {
            const std::optional<std::string> path
                = ShapeTexturePath(shape, folder, mesh.Textures[i]);
            if (!path || !FileExists(*path))
                continue;
            std::string error;
            if (ReadAceFile(*path, set->Textures[i], error))
                break;
        }
    }
    return set;
}

} // namespace quenby
