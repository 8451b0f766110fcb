#include "tests/support/model_files.h"

#include "tests/support/msts_files.h"

#include <zlib.h>

#include <cstdio>
#include <cstring>

#include <algorithm>
#include <stdexcept>

namespace quenby::testing {

namespace {

    void PutU32(std::string& out, uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            out += static_cast<char>((value >> (8 * i)) & 0xFF);
    }

    void PutU64(std::string& out, uint64_t value)
    {
        PutU32(out, static_cast<uint32_t>(value));
        PutU32(out, static_cast<uint32_t>(value >> 32));
    }

    // The header, the channel list and the table of offsets (rows of every level, or one entry a
    // level for DXT1) counted from the start of the contents.
    std::string AceHead(int width, int height, uint32_t flags, uint32_t surface,
        const std::vector<AceChannel>& channels, const std::vector<size_t>& offsets)
    {
        std::string out;
        PutU32(out, 1);
        PutU32(out, flags);
        PutU32(out, static_cast<uint32_t>(width));
        PutU32(out, static_cast<uint32_t>(height));
        PutU32(out, surface);
        PutU32(out, static_cast<uint32_t>(channels.size()));
        out.append(128, '\0');
        for (const AceChannel& channel : channels) {
            PutU64(out, channel.Bits);
            PutU64(out, channel.Type);
        }
        const size_t dataStart = out.size() + 4 * offsets.size();
        for (size_t offset : offsets)
            PutU32(out, static_cast<uint32_t>(dataStart + offset));
        return out;
    }

    std::string Wrap(std::string contents, bool compressed)
    {
        return compressed ? SimisCompress(contents) : "SIMISA@@@@@@@@@@" + contents;
    }

} // namespace

std::string SimisCompress(std::string_view contents)
{
    uLongf packedSize = compressBound(static_cast<uLong>(contents.size()));
    std::string packed(packedSize, '\0');
    if (compress(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
            reinterpret_cast<const Bytef*>(contents.data()), static_cast<uLong>(contents.size()))
        != Z_OK)
        throw std::runtime_error("cannot compress a fixture");
    packed.resize(packedSize);
    std::string out = "SIMISA@F";
    PutU32(out, static_cast<uint32_t>(contents.size()));
    out += "@@@@";
    return out + packed;
}

std::string AceChannelFile(int width, int height, const std::vector<AceChannel>& channels,
    const std::vector<std::vector<uint8_t>>& levels, bool compressed, uint32_t surfaceFormat)
{
    std::string data;
    std::vector<size_t> offsets;
    for (size_t i = 0; i < levels.size(); ++i) {
        const int w = std::max(width >> i, 1), h = std::max(height >> i, 1);
        const std::vector<uint8_t>& rgba = levels[i];
        for (int y = 0; y < h; ++y) {
            offsets.push_back(data.size());
            const uint8_t* row = rgba.data() + size_t(y) * w * 4;
            for (const AceChannel& channel : channels) {
                const int component = channel.Type == 3 ? 0
                    : channel.Type == 4                 ? 1
                    : channel.Type == 5                 ? 2
                                                        : 3;
                if (channel.Bits == 8) {
                    for (int x = 0; x < w; ++x)
                        data += static_cast<char>(row[x * 4 + component]);
                } else {
                    for (int x = 0; x < w; x += 8) {
                        unsigned char packed = 0;
                        for (int b = 0; b < 8 && x + b < w; ++b)
                            if (row[(x + b) * 4 + component] & 0x80)
                                packed |= static_cast<unsigned char>(0x80 >> b);
                        data += static_cast<char>(packed);
                    }
                }
            }
        }
    }
    const uint32_t flags = levels.size() > 1 ? 0x01 : 0x00;
    return Wrap(AceHead(width, height, flags, surfaceFormat, channels, offsets) + data, compressed);
}

std::string AceDxt1File(
    int width, int height, const std::vector<std::string>& levels, bool compressed)
{
    std::string data;
    std::vector<size_t> offsets;
    for (const std::string& blocks : levels) {
        offsets.push_back(data.size());
        PutU32(data, static_cast<uint32_t>(blocks.size()));
        data += blocks;
    }
    const uint32_t flags = 0x10 | (levels.size() > 1 ? 0x01 : 0x00);
    const std::vector<AceChannel> channels = { { 3, 8 }, { 4, 8 }, { 5, 8 } };
    return Wrap(AceHead(width, height, flags, 0x12, channels, offsets) + data, compressed);
}

std::vector<uint8_t> AcePattern(int width, int height, int seed)
{
    std::vector<uint8_t> rgba;
    rgba.reserve(size_t(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            rgba.push_back(static_cast<uint8_t>(x * 16 + y + seed));
            rgba.push_back(static_cast<uint8_t>(255 - x * 3 - seed));
            rgba.push_back(static_cast<uint8_t>(y * 7 + seed * 5));
            rgba.push_back(static_cast<uint8_t>((x + y + seed) % 3 == 0 ? 0xF0 : 0x30));
        }
    return rgba;
}

} // namespace quenby::testing

namespace quenby::testing {

namespace {

    struct WriterToken {
        const char* name;
        uint16_t number;
    };

    // The token numbers of the binary form, kept apart from the reader's own table.
    constexpr WriterToken WRITER_TOKENS[] = { { "comment", 1 }, { "point", 2 }, { "vector", 3 },
        { "normals", 5 }, { "normal_idxs", 6 }, { "points", 7 }, { "uv_point", 8 },
        { "uv_points", 9 }, { "colours", 11 }, { "image", 13 }, { "images", 14 }, { "texture", 15 },
        { "textures", 16 }, { "light_materials", 18 }, { "linear_key", 19 }, { "tcb_key", 20 },
        { "linear_pos", 21 }, { "tcb_pos", 22 }, { "slerp_rot", 23 }, { "tcb_rot", 24 },
        { "controllers", 25 }, { "anim_node", 26 }, { "anim_nodes", 27 }, { "animation", 28 },
        { "animations", 29 }, { "lod_controls", 31 }, { "lod_control", 32 },
        { "distance_levels_header", 33 }, { "distance_level_header", 34 },
        { "dlevel_selection", 35 }, { "distance_levels", 36 }, { "distance_level", 37 },
        { "sub_objects", 38 }, { "sub_object", 39 }, { "sub_object_header", 40 },
        { "geometry_info", 41 }, { "geometry_nodes", 42 }, { "geometry_node", 43 },
        { "geometry_node_map", 44 }, { "cullable_prims", 45 }, { "vtx_state", 46 },
        { "vtx_states", 47 }, { "vertex", 48 }, { "vertex_uvs", 49 }, { "vertices", 50 },
        { "vertex_set", 51 }, { "vertex_sets", 52 }, { "primitives", 53 }, { "prim_state", 54 },
        { "prim_states", 55 }, { "prim_state_idx", 56 }, { "indexed_trilist", 60 },
        { "tex_idxs", 61 }, { "vertex_idxs", 63 }, { "flags", 64 }, { "matrix", 65 },
        { "matrices", 66 }, { "hierarchy", 67 }, { "volumes", 68 }, { "vol_sphere", 69 },
        { "shape_header", 70 }, { "shape", 71 }, { "shader_names", 72 },
        { "texture_filter_names", 74 }, { "sort_vectors", 76 }, { "light_model_cfgs", 79 },
        { "named_shader", 129 } };

    uint16_t TokenNumber(const std::string& name)
    {
        for (const WriterToken& token : WRITER_TOKENS)
            if (name == token.name)
                return token.number;
        throw std::runtime_error("no token number for " + name);
    }

    void PutUtf16String(std::string& out, const std::string& utf8, bool shortCount)
    {
        const std::string units = EncodeUtf16Le(utf8);
        const size_t count = units.size() / 2;
        out += static_cast<char>(count & 0xFF);
        if (!shortCount)
            out += static_cast<char>((count >> 8) & 0xFF);
        out += units;
    }

    std::string TextWord(const std::string& text)
    {
        const bool bare = !text.empty() && text.find_first_of(" \t()\"") == std::string::npos;
        return bare ? text : "\"" + text + "\"";
    }

} // namespace

SimisNode::SimisNode(std::string name, std::string label)
    : m_name(std::move(name))
    , m_label(std::move(label))
{
}

SimisNode& SimisNode::Flags(uint32_t value)
{
    m_items.push_back({ 'f', value, {}, 0 });
    return *this;
}

SimisNode& SimisNode::Int(int32_t value)
{
    m_items.push_back({ 'i', static_cast<uint32_t>(value), {}, 0 });
    return *this;
}

SimisNode& SimisNode::Float(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    m_items.push_back({ 'r', bits, {}, 0 });
    return *this;
}

SimisNode& SimisNode::Str(std::string value)
{
    m_items.push_back({ 's', 0, std::move(value), 0 });
    return *this;
}

SimisNode& SimisNode::Add(SimisNode child)
{
    m_children.push_back(std::move(child));
    m_items.push_back({ 'c', 0, {}, m_children.size() - 1 });
    return *this;
}

SimisNode& SimisNode::Ints(const std::vector<int32_t>& values)
{
    Int(static_cast<int32_t>(values.size()));
    for (int32_t value : values)
        Int(value);
    return *this;
}

std::string SimisNode::Text(int depth) const
{
    std::string out(depth, '\t');
    out += m_name;
    if (!m_label.empty())
        out += " " + TextWord(m_label);
    out += " (";
    bool children = false;
    char number[32];
    for (const Item& item : m_items) {
        switch (item.kind) {
        case 'f':
            std::snprintf(number, sizeof number, " %08x", item.bits);
            out += number;
            break;
        case 'i':
            std::snprintf(number, sizeof number, " %d", static_cast<int32_t>(item.bits));
            out += number;
            break;
        case 'r': {
            float value;
            std::memcpy(&value, &item.bits, sizeof value);
            std::snprintf(number, sizeof number, " %.9g", value);
            out += number;
            break;
        }
        case 's':
            out += " " + TextWord(item.text);
            break;
        default:
            out += "\n" + m_children[item.child].Text(depth + 1);
            children = true;
            break;
        }
    }
    out += children ? "\n" + std::string(depth, '\t') + ")" : " )";
    return out;
}

std::string SimisNode::Binary() const
{
    std::string content;
    PutUtf16String(content, m_label, true);
    for (const Item& item : m_items) {
        if (item.kind == 's')
            PutUtf16String(content, item.text, false);
        else if (item.kind == 'c')
            content += m_children[item.child].Binary();
        else
            PutU32(content, item.bits);
    }
    std::string out;
    PutU32(out, TokenNumber(m_name));
    PutU32(out, static_cast<uint32_t>(content.size()));
    return out + content;
}

std::string ShapeTextFile(const SimisNode& shape)
{
    return "\xFF\xFE"
        + EncodeUtf16Le("SIMISA@@@@@@@@@@JINX0s1t______\r\n\r\n" + shape.Text(0) + "\r\n");
}

std::string ShapeBinaryFile(const SimisNode& shape, bool compressed)
{
    const std::string contents = "JINX0s1b______\r\n" + shape.Binary();
    return compressed ? SimisCompress(contents) : "SIMISA@@@@@@@@@@" + contents;
}

namespace {

    SimisNode Matrix(const std::string& name, float x, float y, float z)
    {
        SimisNode m("matrix", name);
        for (float v : { 1.f, 0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f, x, y, z })
            m.Float(v);
        return m;
    }

    SimisNode Vertex(int point, int normal, int uv)
    {
        return std::move(SimisNode("vertex")
                             .Flags(0)
                             .Int(point)
                             .Int(normal)
                             .Flags(0xFFFFFFFF)
                             .Flags(0xFF000000)
                             .Add(std::move(SimisNode("vertex_uvs").Ints({ uv }))));
    }

    SimisNode TriangleList(const std::vector<int32_t>& indices)
    {
        SimisNode list("indexed_trilist");
        list.Add(std::move(SimisNode("vertex_idxs").Ints(indices)));
        std::vector<int32_t> normals;
        for (size_t i = 0; i < indices.size() / 3; ++i) {
            normals.push_back(0);
            normals.push_back(3);
        }
        SimisNode normalIdxs("normal_idxs");
        normalIdxs.Int(static_cast<int32_t>(indices.size() / 3));
        for (int32_t n : normals)
            normalIdxs.Int(n);
        list.Add(std::move(normalIdxs));
        list.Add(std::move(SimisNode("flags").Ints(std::vector<int32_t>(indices.size() / 3, 0))));
        return list;
    }

    SimisNode SubObjectHeader()
    {
        SimisNode header("sub_object_header");
        header.Flags(0x400).Int(-1).Int(-1).Flags(0x1D2).Flags(0x1C4);
        SimisNode info("geometry_info");
        for (int v : { 12, 1, 0, 36, 0, 0, 1, 0, 0, 0 })
            info.Int(v);
        SimisNode node("geometry_node");
        node.Int(1).Int(0).Int(0).Int(0).Int(0).Add(
            std::move(SimisNode("cullable_prims").Int(2).Int(12).Int(36)));
        info.Add(std::move(SimisNode("geometry_nodes").Int(1).Add(std::move(node))));
        info.Add(std::move(SimisNode("geometry_node_map").Ints({ 0, -1 })));
        header.Add(std::move(info));
        return header;
    }

    // The header blocks and lists before the geometry that every shape has.
    SimisNode ShapeStart(const std::vector<std::string>& shaders)
    {
        SimisNode shape("shape");
        shape.Add(std::move(SimisNode("shape_header").Flags(0).Flags(0)));
        SimisNode sphere("vol_sphere");
        sphere.Add(std::move(SimisNode("vector").Float(0).Float(1).Float(0))).Float(2.5f);
        shape.Add(std::move(SimisNode("volumes").Int(1).Add(std::move(sphere))));
        SimisNode shaderNames("shader_names");
        shaderNames.Int(static_cast<int32_t>(shaders.size()));
        for (const std::string& name : shaders)
            shaderNames.Add(std::move(SimisNode("named_shader").Str(name)));
        shape.Add(std::move(shaderNames));
        shape.Add(std::move(SimisNode("texture_filter_names").Int(0)));
        return shape;
    }

} // namespace

SimisNode TexturedBoxShape()
{
    SimisNode shape = ShapeStart({ "TexDiff", "BlendATexDiff" });
    const float corners[8][3] = { { -1, 0, -2 }, { 1, 0, -2 }, { 1, 2, -2 }, { -1, 2, -2 },
        { -1, 0, 2 }, { 1, 0, 2 }, { 1, 2, 2 }, { -1, 2, 2 } };
    SimisNode points("points");
    points.Int(8);
    for (const auto& c : corners)
        points.Add(std::move(SimisNode("point").Float(c[0]).Float(c[1]).Float(c[2])));
    shape.Add(std::move(points));
    SimisNode uvs("uv_points");
    uvs.Int(4);
    for (const auto& uv : { std::pair(0.f, 0.f), { 1.f, 0.f }, { 1.f, 1.f }, { 0.f, 1.f } })
        uvs.Add(std::move(SimisNode("uv_point").Float(uv.first).Float(uv.second)));
    shape.Add(std::move(uvs));
    const float normalsOf[6][3]
        = { { 0, 0, -1 }, { 0, 0, 1 }, { -1, 0, 0 }, { 1, 0, 0 }, { 0, -1, 0 }, { 0, 1, 0 } };
    SimisNode normals("normals");
    normals.Int(6);
    for (const auto& n : normalsOf)
        normals.Add(std::move(SimisNode("vector").Float(n[0]).Float(n[1]).Float(n[2])));
    shape.Add(std::move(normals));
    shape.Add(std::move(SimisNode("sort_vectors").Int(0)));
    shape.Add(std::move(SimisNode("colours").Int(0)));
    shape.Add(std::move(SimisNode("matrices")
                            .Int(2)
                            .Add(Matrix("BODY", 0, 0, 0))
                            .Add(Matrix("DOOR", 0.25f, 1.5f, 0.1f))));
    shape.Add(std::move(
        SimisNode("images").Int(1).Add(std::move(SimisNode("image").Str("box body.ace")))));
    shape.Add(std::move(
        SimisNode("textures")
            .Int(1)
            .Add(std::move(SimisNode("texture").Int(0).Int(0).Float(-3).Flags(0xFF000000)))));
    shape.Add(std::move(SimisNode("light_materials").Int(0)));
    shape.Add(std::move(SimisNode("light_model_cfgs").Int(0)));
    SimisNode vtxStates("vtx_states");
    vtxStates.Int(2);
    vtxStates.Add(std::move(SimisNode("vtx_state").Flags(0).Int(0).Int(-5).Int(0).Flags(2)));
    vtxStates.Add(std::move(SimisNode("vtx_state").Flags(0).Int(1).Int(-5).Int(0).Flags(2)));
    shape.Add(std::move(vtxStates));
    SimisNode primStates("prim_states");
    primStates.Int(2);
    primStates.Add(std::move(SimisNode("prim_state", "Body")
                                 .Flags(0)
                                 .Int(0)
                                 .Add(std::move(SimisNode("tex_idxs").Ints({ 0 })))
                                 .Float(0)
                                 .Int(0)
                                 .Int(0)
                                 .Int(0)
                                 .Int(1)));
    primStates.Add(std::move(SimisNode("prim_state", "Door")
                                 .Flags(0)
                                 .Int(1)
                                 .Add(std::move(SimisNode("tex_idxs").Ints({ 0 })))
                                 .Float(0)
                                 .Int(1)
                                 .Int(1)
                                 .Int(0)
                                 .Int(1)));
    shape.Add(std::move(primStates));

    // Four corners of each face, counter-clockwise seen from outside; the last face is the door.
    const int faces[6][4] = { { 0, 3, 2, 1 }, { 4, 5, 6, 7 }, { 0, 4, 7, 3 }, { 1, 2, 6, 5 },
        { 0, 1, 5, 4 }, { 3, 7, 6, 2 } };
    auto vertices = [&] {
        SimisNode list("vertices");
        list.Int(24);
        for (int f = 0; f < 6; ++f)
            for (int k = 0; k < 4; ++k)
                list.Add(Vertex(faces[f][k], f, k));
        return list;
    };
    auto faceTriangles = [](int first, int last) {
        std::vector<int32_t> out;
        for (int f = first; f <= last; ++f)
            for (int k : { 0, 1, 2, 0, 2, 3 })
                out.push_back(4 * f + k);
        return out;
    };
    auto level = [&](float range, bool withDoor) {
        SimisNode primitives("primitives");
        primitives.Int(withDoor ? 4 : 2);
        primitives.Add(std::move(SimisNode("prim_state_idx").Int(0)));
        primitives.Add(TriangleList(faceTriangles(0, withDoor ? 4 : 5)));
        if (withDoor) {
            primitives.Add(std::move(SimisNode("prim_state_idx").Int(1)));
            primitives.Add(TriangleList(faceTriangles(5, 5)));
        }
        SimisNode sub("sub_object");
        sub.Add(SubObjectHeader());
        sub.Add(vertices());
        sub.Add(std::move(SimisNode("vertex_sets")
                              .Int(2)
                              .Add(std::move(SimisNode("vertex_set").Int(0).Int(0).Int(20)))
                              .Add(std::move(SimisNode("vertex_set").Int(1).Int(20).Int(4)))));
        sub.Add(std::move(primitives));
        SimisNode header("distance_level_header");
        header.Add(std::move(SimisNode("dlevel_selection").Float(range)));
        header.Add(std::move(SimisNode("hierarchy").Ints({ -1, 0 })));
        SimisNode distanceLevel("distance_level");
        distanceLevel.Add(std::move(header));
        distanceLevel.Add(std::move(SimisNode("sub_objects").Int(1).Add(std::move(sub))));
        return distanceLevel;
    };
    SimisNode control("lod_control");
    control.Add(std::move(SimisNode("distance_levels_header").Int(0)));
    control.Add(std::move(
        SimisNode("distance_levels").Int(2).Add(level(200, true)).Add(level(2000, false))));
    shape.Add(std::move(SimisNode("lod_controls").Int(1).Add(std::move(control))));

    SimisNode positions("linear_pos");
    positions.Int(2)
        .Add(std::move(SimisNode("linear_key").Int(0).Float(0.25f).Float(1.5f).Float(0.1f)))
        .Add(std::move(SimisNode("linear_key").Int(1).Float(0.75f).Float(1.5f).Float(0.1f)));
    SimisNode rotations("tcb_rot");
    rotations.Int(2).Add(std::move(SimisNode("tcb_key")
                                       .Int(0)
                                       .Float(0)
                                       .Float(0)
                                       .Float(0)
                                       .Float(1)
                                       .Float(0.5f)
                                       .Float(0)
                                       .Float(-0.5f)
                                       .Float(0)
                                       .Float(0)));
    rotations.Add(std::move(
        SimisNode("slerp_rot").Int(1).Float(0).Float(0.707106769f).Float(0).Float(0.707106769f)));
    SimisNode nodes("anim_nodes");
    nodes.Int(2);
    nodes.Add(
        std::move(SimisNode("anim_node", "BODY").Add(std::move(SimisNode("controllers").Int(0)))));
    nodes.Add(std::move(SimisNode("anim_node", "DOOR")
                            .Add(std::move(SimisNode("controllers")
                                               .Int(2)
                                               .Add(std::move(positions))
                                               .Add(std::move(rotations))))));
    shape.Add(std::move(
        SimisNode("animations")
            .Int(1)
            .Add(std::move(SimisNode("animation").Int(2).Int(30).Add(std::move(nodes))))));
    return shape;
}

SimisNode GridShape(int triangles, float length)
{
    int n = 1;
    while (2 * n * n < triangles)
        ++n;
    const int side = n + 1;
    SimisNode shape = ShapeStart({ "TexDiff" });
    SimisNode points("points"), uvs("uv_points");
    points.Int(side * side);
    uvs.Int(side * side);
    for (int z = 0; z < side; ++z)
        for (int x = 0; x < side; ++x) {
            if (length > 0)
                points.Add(std::move(SimisNode("point")
                                         .Float(1.5f + 0.01f * ((x * z) % 7))
                                         .Float(z * length / 5 / n)
                                         .Float(x * length / n - length / 2)));
            else
                points.Add(std::move(SimisNode("point")
                                         .Float(x * 0.1f)
                                         .Float(0.01f * ((x * z) % 7))
                                         .Float(z * 0.1f)));
            uvs.Add(std::move(SimisNode("uv_point").Float(float(x) / n).Float(float(z) / n)));
        }
    shape.Add(std::move(points));
    shape.Add(std::move(uvs));
    shape.Add(std::move(SimisNode("normals").Int(1).Add(std::move(SimisNode("vector")
                                                                      .Float(length > 0 ? 1.f : 0.f)
                                                                      .Float(length > 0 ? 0.f : 1.f)
                                                                      .Float(0)))));
    shape.Add(std::move(SimisNode("matrices").Int(1).Add(Matrix("MAIN", 0, 0, 0))));
    shape.Add(
        std::move(SimisNode("images").Int(1).Add(std::move(SimisNode("image").Str("grid.ace")))));
    shape.Add(std::move(SimisNode("textures")
                            .Int(1)
                            .Add(std::move(SimisNode("texture").Int(0).Int(0).Float(0).Flags(0)))));
    shape.Add(std::move(
        SimisNode("vtx_states")
            .Int(1)
            .Add(std::move(SimisNode("vtx_state").Flags(0).Int(0).Int(-5).Int(0).Flags(2)))));
    shape.Add(std::move(SimisNode("prim_states")
                            .Int(1)
                            .Add(std::move(SimisNode("prim_state", "Grid")
                                               .Flags(0)
                                               .Int(0)
                                               .Add(std::move(SimisNode("tex_idxs").Ints({ 0 })))
                                               .Float(0)
                                               .Int(0)
                                               .Int(0)
                                               .Int(0)
                                               .Int(1)))));
    SimisNode vertices("vertices");
    vertices.Int(side * side);
    for (int i = 0; i < side * side; ++i)
        vertices.Add(Vertex(i, 0, i));
    std::vector<int32_t> indices;
    indices.reserve(size_t(6) * n * n);
    for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x) {
            const int a = z * side + x, b = a + 1, c = a + side + 1, d = a + side;
            for (int k : { a, b, c, a, c, d })
                indices.push_back(k);
        }
    SimisNode primitives("primitives");
    primitives.Int(2).Add(std::move(SimisNode("prim_state_idx").Int(0))).Add(TriangleList(indices));
    SimisNode sub("sub_object");
    sub.Add(SubObjectHeader()).Add(std::move(vertices)).Add(std::move(primitives));
    SimisNode header("distance_level_header");
    header.Add(std::move(SimisNode("dlevel_selection").Float(2000)));
    header.Add(std::move(SimisNode("hierarchy").Ints({ -1 })));
    SimisNode level("distance_level");
    level.Add(std::move(header))
        .Add(std::move(SimisNode("sub_objects").Int(1).Add(std::move(sub))));
    SimisNode control("lod_control");
    control.Add(std::move(SimisNode("distance_levels_header").Int(0)));
    control.Add(std::move(SimisNode("distance_levels").Int(1).Add(std::move(level))));
    shape.Add(std::move(SimisNode("lod_controls").Int(1).Add(std::move(control))));
    return shape;
}

} // namespace quenby::testing
