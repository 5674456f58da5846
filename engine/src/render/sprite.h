#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "math/color.h"
#include "math/rect.h"
#include "render/render_data.h"
#include "math/vector2.h"

namespace KX {

class Animation;
class LuaScript;
class Texture;

// The one drawable picture: a textured grid of mSizeX x mSizeY cells whose vertices carry an
// offset, a colour and texture coordinates, placed by position, scale, angle and rotation
// centre, optionally clipped and mirrored. Every cell goes to the render system as one quad.
//
// Vertex (column c, row r) has the index c + r * (mSizeX + 1). Each entry of the texture lists
// of mQuadData and mMeshData holds one reference of its texture; the destructor gives them back.
// Sprites are made and owned by the sprite manager.
class Sprite {
public:
    // Changes smaller than this are stored without recomputing the vertices.
    static constexpr float DIRTY_THRESHOLD = 0.001f;

    Sprite();
    // The copy is owned by the sprite manager (it adds itself to the manager's list).
    Sprite(const Sprite& other);
    Sprite& operator=(const Sprite&) = delete;
    virtual ~Sprite();

    // The description table `table` of the Lua script (script, package).
    void load(const std::string& script, const std::string& table, const std::string& package);
    // The description table open in the script.
    void loadFromTable(LuaScript& script);
    void initFromImage(const std::string& name, const std::string& package);
    // The caller hands one reference of the texture (may be null) over to the sprite.
    void initFromTexture(Texture* texture);

    void setPosition(float x, float y);
    void setPosition(const Vector2& position) { setPosition(position.x, position.y); }
    void setScale(float x, float y);
    void setScale(const Vector2& scale) { setScale(scale.x, scale.y); }
    void setAngle(float degrees);
    // Lays the vertex grid out again, replacing custom vertex offsets.
    void setSize(const Vector2& size);

    void setColor(Color color);
    // An index at or past the end appends the rectangle.
    void setSrcRect(unsigned index, const Rect& rect, bool update);
    // Rectangle 0 in parts of the first texture's size; for sprites that have a texture.
    void setSrcRectNormalized(const Rect& rect);
    Rect getSrcRect() const;

    void setVertexOffset(const Vector2& offset, unsigned column, unsigned row);
    void setVertexTexCoord(const Vector2& texCoord, unsigned column, unsigned row);
    Vector2& getVertexTexCoord(unsigned column, unsigned row);

    void markDirty() { mDirty = true; }
    void updateTexCoords();
    void resetTexCoords();
    void resetVertexGrid();
    void allocateVertexPointers();

    // Adds every cell to the current frame's batch.
    void draw();

    void bindToAnimation(Animation& animation);
    void bindPositionToAnimation(Animation& animation);
    void bindScaleToAnimation(Animation& animation);

    unsigned vertexCount() const { return (mSizeX + 1) * (mSizeY + 1); }
    Texture* firstTexture() const { return mQuadData ? mQuadData->firstTexture() : nullptr; }
    // The transformed position of vertex i as of the last draw.
    Vector2 vertexPosition(unsigned index) const
    {
        return {mVertexPositions[index][0], mVertexPositions[index][1]};
    }

    std::unique_ptr<RenderData> mQuadData;
    std::unique_ptr<RenderData> mMeshData;
    float mAngle = 0.0f;
    std::deque<Rect> mSrcRects; // a deque, so bound animation targets stay put when it grows
    Vector2 mPosition{0.0f, 0.0f};
    Vector2 mRotCenter{0.0f, 0.0f};
    Vector2 mScale{1.0f, 1.0f};
    Vector2 mSize{0.0f, 0.0f};
    Rect mClipRect;
    bool mClipEnabled = false;
    bool mMirrorH = false;
    bool mMirrorV = false;
    std::vector<Vector2> mVertexOffsets;
    unsigned mSizeX = 0;
    unsigned mSizeY = 0;
    std::vector<float*> mVertexPositions; // x, y, z of each vertex inside mMeshData
    std::vector<Color*> mVertexColors;    // the colour of each vertex inside mMeshData
    bool mDirty = true;
    bool mHasMesh = false;
    std::vector<Vector2> mVertexTexCoords; // texels
    float mInvTextureSize[2] = {0.0f, 0.0f};

private:
    void loadTextures(LuaScript& script);
    void loadMesh(LuaScript& script);
    // No mesh: one cell of four vertices on the default grid.
    void useSingleCell();
    void createMeshData(Color defaultColor);
    void takeMeshTextures();
    void releaseRecords();
    void updateInvTextureSize();
    unsigned checkedIndex(unsigned column, unsigned row) const;
};

} // namespace KX
