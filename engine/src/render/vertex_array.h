#pragma once

#include <cstdint>
#include <memory>

namespace KX {

// The parts a vertex can have; a vertex format word is a set of these bits.
enum VertexComponent : uint32_t {
    VERTEX_POSITION = 1,  // three floats x, y, z
    VERTEX_NORMAL = 2,    // three floats
    VERTEX_DIFFUSE = 4,   // one 32-bit KX::Color
    VERTEX_SPECULAR = 8,  // one 32-bit colour
    VERTEX_TEXCOORD = 16, // two floats u, v
};

// Byte offsets of the components and the vertex size, for the format in gVertexFormatFlags
// (0 until first computed).
extern int gVertexPositionOffset;
extern int gVertexNormalOffset;
extern int gVertexDiffuseOffset;
extern int gVertexSpecularOffset;
extern int gVertexTexCoordOffset;
extern int gVertexStride;
extern uint32_t gVertexFormatFlags;

// One vertex of the drawing format: position, colour, texture coordinates.
struct Vertex {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    uint32_t color = 0;
    float u = 0.0f;
    float v = 0.0f;
};

// count vertices in the global layout, not initialised.
class VertexArray {
public:
    VertexArray(int count, uint32_t flags);
    VertexArray(const VertexArray&) = delete;
    VertexArray& operator=(const VertexArray&) = delete;

    // Writes the components of the layout that the vertex carries.
    void setVertex(int index, const Vertex& vertex);
    Vertex vertex(int index) const;

    std::unique_ptr<uint8_t[]> mVertices;
    int mCount = 0;
};

} // namespace KX
