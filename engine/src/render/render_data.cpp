/*
 * Copies a drawing record with its own vertex bytes but shared textures, whose counts it raises so
 * that each record can be released separately.
 */
#include "render/render_data.h"

#include <cstring>

#include "textures/texture.h"

namespace KX {

RenderData::RenderData(const RenderData& other)
    : mTextures(other.mTextures),
      mPrimitiveKind(other.mPrimitiveKind),
      mBlendMode(other.mBlendMode)
{
    if (other.mVertexArray) {
        const int count = other.mVertexArray->mCount;
        mVertexArray = std::make_unique<VertexArray>(count, gVertexFormatFlags);
        if (count > 0)
            std::memcpy(mVertexArray->mVertices.get(), other.mVertexArray->mVertices.get(),
                        size_t(count) * size_t(gVertexStride));
    }
    // A texture listed twice is counted twice, to match one release for each entry.
    for (Texture* texture : mTextures) {
        if (texture)
            ++texture->mRefCount;
    }
}

} // namespace KX
