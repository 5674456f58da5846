#pragma once

#include <memory>
#include <vector>

#include "render/vertex_array.h"

namespace KX {

class Texture;

enum BlendMode {
    BLEND_ALPHA = 0,
    BLEND_COLOR = 1,
    BLEND_ADD = 2,
};

enum PrimitiveKind {
    PRIMITIVE_QUADS = 0, // four vertices a quad, drawn as two triangles
    PRIMITIVE_LINES = 1, // two vertices a line
};

// One drawing record: vertices, the textures (only the first is drawn; none or a null first
// entry draws untextured), the primitive kind and the blend mode. The owner takes and gives back
// the texture references; the record itself leaves the counts alone.
class RenderData {
public:
    RenderData() = default;
    // Copies the vertices and takes one more reference on every texture.
    RenderData(const RenderData& other);
    RenderData& operator=(const RenderData&) = delete;
    virtual ~RenderData() = default;

    Texture* firstTexture() const { return mTextures.empty() ? nullptr : mTextures.front(); }

    std::unique_ptr<VertexArray> mVertexArray;
    std::vector<Texture*> mTextures;
    int mPrimitiveKind = PRIMITIVE_QUADS;
    int mBlendMode = BLEND_ALPHA;
};

} // namespace KX
