#pragma once
// Texture and shape files in the simulator's own forms, written here from the format rather than
// by the program, so that a fault of the readers cannot hide in the fixtures. Nothing here uses
// the test framework (the benchmark writes its inputs with it too).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quenby::testing {

// "SIMISA@F", the length, "@@@@" and a zlib stream of the contents.
std::string SimisCompress(std::string_view contents);

// One channel of a texture: type 2 mask, 3 red, 4 green, 5 blue, 6 alpha; 8 or 1 bits.
struct AceChannel {
    uint64_t Type = 0;
    uint64_t Bits = 8;
};

// A texture in the channel form: levels[i] holds the RGBA pixels (rows from the top) of level i,
// each half the sides of the one before; more than one level sets the mipmap flag. A 1-bit
// channel takes the alpha's top bit.
std::string AceChannelFile(int width, int height, const std::vector<AceChannel>& channels,
    const std::vector<std::vector<uint8_t>>& levels, bool compressed,
    uint32_t surfaceFormat = 0x0E);
// A texture of DXT1 blocks: levels[i] holds the blocks of level i as they are stored.
std::string AceDxt1File(
    int width, int height, const std::vector<std::string>& levels, bool compressed);

// The RGBA pixels of a test pattern of the given sides; seed varies it between levels.
std::vector<uint8_t> AcePattern(int width, int height, int seed);

// One block of a JINX file, written the same in the text and the binary form: its keyword (the
// binary form takes the token number from a table of its own), a label, and values and inner
// blocks in order.
class SimisNode {
public:
    explicit SimisNode(std::string name, std::string label = {});
    SimisNode& Flags(uint32_t value); // hexadecimal in text
    SimisNode& Int(int32_t value);
    SimisNode& Float(float value);
    SimisNode& Str(std::string value);
    SimisNode& Add(SimisNode child);
    // Appends count and the numbers, as the list blocks of numbers hold them.
    SimisNode& Ints(const std::vector<int32_t>& values);

    std::string Text(int depth) const;
    std::string Binary() const; // throws for a keyword without a token number

private:
    struct Item {
        char kind; // 'f'lags, 'i'nt, 'r'eal, 's'tring, 'c'hild
        uint32_t bits = 0;
        std::string text;
        size_t child = 0;
    };
    std::string m_name;
    std::string m_label;
    std::vector<Item> m_items;
    std::vector<SimisNode> m_children;
};

// A whole shape file: UTF-16 text with its byte-order mark and header, or binary tokens, plain
// or compressed.
std::string ShapeTextFile(const SimisNode& shape);
std::string ShapeBinaryFile(const SimisNode& shape, bool compressed);

// A textured box of two parts (the body and a door on a child matrix), drawn at two distance
// levels (200 and 2000), the door moved by one animation (linear positions and rotations, one
// TCB key and one plain), with the blocks a real shape has that the reader passes over.
SimisNode TexturedBoxShape();
// A flat grid of about the given number of triangles in one sub-object, for timing. With a length,
// the grid stands upright instead, as the side of a vehicle that long (and a fifth as high) seen
// from +X.
SimisNode GridShape(int triangles, float length = 0);

} // namespace quenby::testing
