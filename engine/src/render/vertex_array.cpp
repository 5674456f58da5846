/*
 * Packs vertices into raw bytes using a layout held in globals, not in each array. The constructor
 * recomputes that layout when the format differs, and setVertex and vertex then rely on it for
 * every offset. Arrays in use at the same time therefore need the same flags.
 */
#include "render/vertex_array.h"

#include <cstring>

namespace KX {

int gVertexPositionOffset = 0;
int gVertexNormalOffset = 0;
int gVertexDiffuseOffset = 0;
int gVertexSpecularOffset = 0;
int gVertexTexCoordOffset = 0;
int gVertexStride = 0;
uint32_t gVertexFormatFlags = 0;

namespace {

void computeLayout(uint32_t flags)
{
    int* const offsets[5] = {&gVertexPositionOffset, &gVertexNormalOffset, &gVertexDiffuseOffset,
                             &gVertexSpecularOffset, &gVertexTexCoordOffset};
    const int sizes[5] = {12, 12, 4, 4, 8};
    int sum = 0;
    // A missing component gets an offset but adds no size. For flags 1, 4 and 16 the diffuse
    // offset is 12, the texture offset 16 and the stride 24, while the normal offset is also 12.
    // Test the flag before using an offset.
    for (int bit = 0; bit < 5; ++bit) {
        *offsets[bit] = sum;
        if (flags & (1u << bit))
            sum += sizes[bit];
    }
    gVertexStride = sum;
    gVertexFormatFlags = flags;
}

} // namespace

VertexArray::VertexArray(int count, uint32_t flags) : mCount(count)
{
    if (gVertexFormatFlags == 0 || gVertexFormatFlags != flags)
        computeLayout(flags);
    const size_t bytes = count > 0 ? size_t(count) * size_t(gVertexStride) : 0;
    mVertices.reset(new uint8_t[bytes]);
}

void VertexArray::setVertex(int index, const Vertex& vertex)
{
    // The index is not checked and must lie from 0 to mCount - 1. Normal and specular bytes are
    // left as they were, since Vertex has no fields for them.
    uint8_t* p = mVertices.get() + size_t(index) * size_t(gVertexStride);
    if (gVertexFormatFlags & VERTEX_POSITION) {
        const float position[3] = {vertex.x, vertex.y, vertex.z};
        std::memcpy(p + gVertexPositionOffset, position, sizeof(position));
    }
    if (gVertexFormatFlags & VERTEX_DIFFUSE)
        std::memcpy(p + gVertexDiffuseOffset, &vertex.color, 4);
    if (gVertexFormatFlags & VERTEX_TEXCOORD) {
        const float uv[2] = {vertex.u, vertex.v};
        std::memcpy(p + gVertexTexCoordOffset, uv, sizeof(uv));
    }
}

Vertex VertexArray::vertex(int index) const
{
    // Components outside the format keep the zero defaults of Vertex.
    Vertex vertex;
    const uint8_t* p = mVertices.get() + size_t(index) * size_t(gVertexStride);
    if (gVertexFormatFlags & VERTEX_POSITION) {
        float position[3];
        std::memcpy(position, p + gVertexPositionOffset, sizeof(position));
        vertex.x = position[0];
        vertex.y = position[1];
        vertex.z = position[2];
    }
    if (gVertexFormatFlags & VERTEX_DIFFUSE)
        std::memcpy(&vertex.color, p + gVertexDiffuseOffset, 4);
    if (gVertexFormatFlags & VERTEX_TEXCOORD) {
        float uv[2];
        std::memcpy(uv, p + gVertexTexCoordOffset, sizeof(uv));
        vertex.u = uv[0];
        vertex.v = uv[1];
    }
    return vertex;
}

} // namespace KX
