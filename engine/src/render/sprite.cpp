/*
 * Turns a grid of textured cells, a single cell for a plain sprite, into quads for the render
 * system. Loaders and setters fill the inputs: vertex offsets, texture coordinates in pixels,
 * placement and colours. When mDirty is set, draw first turns the offsets into screen positions;
 * it then clips, mirrors and queues one quad for each cell. The mesh record stores the positions
 * and colours of the whole grid, while the quad record is a four-vertex buffer refilled for each
 * cell. Both records hold their own texture references, which releaseRecords gives back.
 */
#include "render/sprite.h"

#include <cmath>

#include "animation/animation.h"
#include "script/config_manager.h"
#include "core/engine_assert.h"
#include "core/function.h"
#include "script/lua_script.h"
#include "render/render_system.h"
#include "render/sprite_manager.h"
#include "core/string_utils.h"
#include "textures/texture.h"
#include "textures/texture_manager.h"

namespace KX {

namespace {

constexpr float PI = 3.14159265358979323846f;
const Rect DEFAULT_CLIP_RECT(0.0f, 0.0f, 1024.0f, 768.0f);
constexpr uint32_t OPAQUE_WHITE = 0xFFFFFFFF;

// A missing config manager and a format of 0 both fall back to position, colour and texture
// coordinates, the values draw fills in.
uint32_t vertexFormat()
{
    const ConfigManager* config = ConfigManager::instance;
    return config && config->mVertexFormat ? config->mVertexFormat
                                           : VERTEX_POSITION | VERTEX_DIFFUSE | VERTEX_TEXCOORD;
}

// count vertices at the origin, transparent black, texture coordinates 0.
std::unique_ptr<RenderData> newRecord(int count)
{
    auto data = std::make_unique<RenderData>();
    data->mVertexArray = std::make_unique<VertexArray>(count, vertexFormat());
    for (int i = 0; i < count; ++i)
        data->mVertexArray->setVertex(i, Vertex{});
    return data;
}

// Without a texture manager (a render system on its own, or one already gone at shut-down) the
// textures belong to whoever made them, and may be freed already: leave them alone.
void releaseTextureReference(Texture* texture)
{
    if (texture && TextureManager::instance)
        TextureManager::instance->releaseTexture(texture);
}

// Spares draw the work of recomputing positions for tiny changes. The setters store the new value
// in either case.
bool changed(float a, float b)
{
    return std::fabs(a - b) >= Sprite::DIRTY_THRESHOLD;
}

float clampTo(float value, float low, float high)
{
    return std::fmin(std::fmax(value, low), high);
}

} // namespace

Sprite::Sprite() = default;

// The pointer lists are left out on purpose: they point into the other sprite's mesh bytes, so
// allocateVertexPointers builds new ones for the copy.
Sprite::Sprite(const Sprite& other)
    : mAngle(other.mAngle),
      mSrcRects(other.mSrcRects),
      mPosition(other.mPosition),
      mRotCenter(other.mRotCenter),
      mScale(other.mScale),
      mSize(other.mSize),
      mClipRect(other.mClipRect),
      mClipEnabled(other.mClipEnabled),
      mMirrorH(other.mMirrorH),
      mMirrorV(other.mMirrorV),
      mVertexOffsets(other.mVertexOffsets),
      mSizeX(other.mSizeX),
      mSizeY(other.mSizeY),
      mDirty(other.mDirty),
      mHasMesh(other.mHasMesh),
      mVertexTexCoords(other.mVertexTexCoords)
{
    // The record copies take one reference per texture entry and carry the vertex bytes, so the
    // positions and colours come along.
    if (other.mQuadData)
        mQuadData = std::make_unique<RenderData>(*other.mQuadData);
    if (other.mMeshData) {
        mMeshData = std::make_unique<RenderData>(*other.mMeshData);
        allocateVertexPointers();
    }
    updateTexCoords();
    updateInvTextureSize();
    if (SpriteManager::instance)
        SpriteManager::instance->addSprite(this);
}

Sprite::~Sprite()
{
    releaseRecords();
}

// Gives back one reference for each entry of each record, so a texture listed in both is released
// twice. The pointer lists are emptied too, because they point into the mesh record's memory. On a
// sprite without records it does nothing.
void Sprite::releaseRecords()
{
    for (RenderData* data : {mQuadData.get(), mMeshData.get()}) {
        if (!data)
            continue;
        for (Texture* texture : data->mTextures)
            releaseTextureReference(texture);
        data->mTextures.clear();
    }
    mQuadData.reset();
    mMeshData.reset();
    mVertexPositions.clear();
    mVertexColors.clear();
}

void Sprite::load(const std::string& script, const std::string& table, const std::string& package)
{
    LuaScript lua;
    if (!lua.load(script, package))
        KX_FATAL(formatString("Failed to load script '%s' from package '%s' ", script.c_str(),
                              package.c_str()));
    if (!lua.openTable(table))
        KX_FATAL(formatString("Failed to open table '%s' in script '%s' from package '%s' ",
                              table.c_str(), script.c_str(), package.c_str()));
    loadFromTable(lua);
    lua.closeTable();
}

// The order of the steps matters. Textures come before the size, which defaults to the first
// source rectangle. The size comes before the rotation centre, which defaults to half of it, and
// before the mesh, whose vertices are spread over it. With a 64 by 32 rectangle and neither value
// given, the size is 64 by 32 and the centre (32, 16).
void Sprite::loadFromTable(LuaScript& script)
{
    releaseRecords();
    mQuadData = newRecord(4);

    Vector2 position;
    mPosition = script.getVector2("Pos", &position) ? position : Vector2(0.0f, 0.0f);

    bool flag = false;
    mMirrorH = script.getBool("MirrorH", &flag) && flag;
    mMirrorV = script.getBool("MirrorV", &flag) && flag;

    float angle = 0.0f;
    // Unlike the position, an angle missing from the table keeps its earlier value.
    if (script.get("Angle", &angle))
        mAngle = angle;

    std::string blend;
    mQuadData->mBlendMode = BLEND_ALPHA;
    if (script.getString("BlendMode", &blend)) {
        if (blend == "color")
            mQuadData->mBlendMode = BLEND_COLOR;
        else if (blend == "add")
            mQuadData->mBlendMode = BLEND_ADD;
    }

    loadTextures(script);

    Vector2 size;
    if (!script.getVector2("Size", &size)) {
        size = Vector2(0.0f, 0.0f);
        if (firstTexture() && !mSrcRects.empty())
            size = Vector2(mSrcRects[0].width(), mSrcRects[0].height());
    }
    mSize = size;

    Vector2 center;
    mRotCenter = script.getVector2("rotCenter", &center) ? center : mSize * 0.5f;

    Rect clip;
    mClipRect = script.getRect("ClipRect", &clip) ? clip : DEFAULT_CLIP_RECT;

    loadMesh(script);
    updateTexCoords();
    // loadMesh has made a new mesh record with no textures. They must be filled in before
    // updateInvTextureSize, which reads the first one from that record.
    takeMeshTextures();
    updateInvTextureSize();
    mDirty = true;
}

void Sprite::loadTextures(LuaScript& script)
{
    // Images are numbered from 0 and reading stops at the first gap, so Image2 is ignored when
    // Image1 is missing.
    for (unsigned n = 0;; ++n) {
        std::string image;
        if (!script.getString(formatString("Image%u", n), &image))
            break;
        std::string package;
        if (!script.getString(formatString("Package%u", n), &package))
            package = "default";
        Texture* texture =
            TextureManager::instance ? TextureManager::instance->getTexture(image, package) : nullptr;
        if (!texture)
            KX_FATAL("Failed to load texture");
        // The quad record keeps the reference that came with getTexture; takeMeshTextures later
        // adds the mesh record's own.
        mQuadData->mTextures.push_back(texture);

        Rect rect;
        // Rectangles are in texture pixels, and the default covers the whole texture.
        if (!script.getRect(formatString("SrcRect%u", n), &rect))
            rect = Rect(0.0f, 0.0f, float(texture->mWidth), float(texture->mHeight));
        if (n < mSrcRects.size())
            mSrcRects[n] = rect;
        else
            mSrcRects.push_back(rect);
    }
}

// The sizes count cells, so there is one more vertex in each direction: 2 by 3 cells have 3 * 4 =
// 12 vertices. Without a Mesh table the sprite becomes a single cell in the default colour.
void Sprite::loadMesh(LuaScript& script)
{
    Color defaultColor;
    if (!script.getColor("Color", &defaultColor))
        defaultColor = Color(OPAQUE_WHITE);

    std::vector<Color> colors;
    if (script.openTable("Mesh")) {
        mHasMesh = true;
        unsigned sizeX = 0;
        unsigned sizeY = 0;
        const bool haveX = script.get("sizeX", &sizeX);
        const bool haveY = script.get("sizeY", &sizeY);
        // Bounded as well: a grid of more vertices than one batch holds would never be drawn,
        // and a huge one wraps the vertex count and the arrays sized by it.
        const uint64_t vertices = (uint64_t(sizeX) + 1) * (uint64_t(sizeY) + 1);
        // A grid of 62 by 62 cells has 3969 vertices and passes; 63 by 63 has 4096 and is refused.
        if (!haveX || !haveY || sizeX == 0 || sizeY == 0 || vertices > uint64_t(RenderSystem::MAX_VERTICES))
            KX_FATAL("Bad mesh size specified");
        mSizeX = sizeX;
        mSizeY = sizeY;
        // The offsets start as an even grid, so a script needs to list just the vertices that
        // differ.
        mVertexOffsets.assign(vertexCount(), Vector2());
        mVertexTexCoords.assign(vertexCount(), Vector2());
        resetVertexGrid();
        resetTexCoords();
        // Colours are held here for now, because their real place is in the mesh record that
        // createMeshData makes after the table is read.
        colors.assign(vertexCount(), defaultColor);

        if (script.openTable("Vertecies")) {
            // A listed vertex is replaced as a whole: a missing Pos becomes (0, 0) and a missing
            // Color transparent black, not the grid's defaults.
            for (LuaTableIterator entry(script); entry; entry.next()) {
                if (!script.openCurrentTable())
                    continue;
                int x = 0;
                int y = 0;
                script.get("x", &x);
                script.get("y", &y);
                Color color;
                if (!script.getColor("Color", &color))
                    color = Color(0u);
                Vector2 uv;
                if (!script.getVector2("uv", &uv))
                    uv = Vector2(0.0f, 0.0f);
                Vector2 position;
                if (!script.getVector2("Pos", &position))
                    position = Vector2(0.0f, 0.0f);
                // A column or row past the grid would land on another vertex of the flat array.
                if (x < 0 || y < 0 || unsigned(x) > mSizeX || unsigned(y) > mSizeY)
                    KX_FATAL("Bad index specified");
                // Rows follow one another in the array. With sizeX 2 a row has 3 vertices, so x 1,
                // y 2 is 2 * 3 + 1 = 7.
                const unsigned index = unsigned(y) * (mSizeX + 1) + unsigned(x);
                if (index >= vertexCount())
                    KX_FATAL("Bad index specified");
                mVertexOffsets[index] = position;
                colors[index] = color;
                mVertexTexCoords[index] = uv;
                script.closeTable();
            }
            script.closeTable();
        }
        script.closeTable();
    } else {
        useSingleCell();
    }

    createMeshData(defaultColor);
    // For a single cell the list is empty and the default colour stays.
    for (size_t i = 0; i < colors.size(); ++i)
        *mVertexColors[i] = colors[i];
}

// The size and the texture must be set before this call, since the four vertices and their texture
// coordinates are derived from them.
void Sprite::useSingleCell()
{
    mHasMesh = false;
    mSizeX = 1;
    mSizeY = 1;
    mVertexOffsets.assign(vertexCount(), Vector2());
    mVertexTexCoords.assign(vertexCount(), Vector2());
    resetVertexGrid();
    resetTexCoords();
}

// The grid size must be final, as it decides the vertex count. An earlier mesh record is dropped
// without giving back its textures, so both callers run releaseRecords first.
void Sprite::createMeshData(Color defaultColor)
{
    mMeshData = newRecord(int(vertexCount()));
    allocateVertexPointers();
    for (Color* color : mVertexColors)
        *color = defaultColor;
}

// Each entry gets one more reference, because releaseRecords releases the two lists separately.
void Sprite::takeMeshTextures()
{
    mMeshData->mBlendMode = mQuadData->mBlendMode;
    mMeshData->mPrimitiveKind = mQuadData->mPrimitiveKind;
    mMeshData->mTextures = mQuadData->mTextures;
    for (Texture* texture : mMeshData->mTextures) {
        if (texture)
            ++texture->mRefCount;
    }
}

// draw multiplies pixel coordinates by these factors to get the 0 to 1 range: a 256 pixel side
// gives 1/256. With no texture or a zero side the factor is 0, which avoids dividing by zero.
void Sprite::updateInvTextureSize()
{
    const Texture* texture = mMeshData ? mMeshData->firstTexture() : nullptr;
    mInvTextureSize[0] = texture && texture->mWidth > 0 ? 1.0f / float(texture->mWidth) : 0.0f;
    mInvTextureSize[1] = texture && texture->mHeight > 0 ? 1.0f / float(texture->mHeight) : 0.0f;
}

void Sprite::initFromImage(const std::string& name, const std::string& package)
{
    Texture* texture =
        TextureManager::instance ? TextureManager::instance->getTexture(name, package) : nullptr;
    if (!texture)
        KX_FATAL("Failed to load texture");
    initFromTexture(texture);
}

// Makes a single cell that shows the whole texture at its own size; null gives an untextured 32 by
// 32 cell. The scale and the clipping switch keep their earlier values.
void Sprite::initFromTexture(Texture* texture)
{
    releaseRecords();
    mQuadData = newRecord(4);
    mPosition = Vector2(0.0f, 0.0f);
    mAngle = 0.0f;
    mMirrorH = false;
    mMirrorV = false;
    mQuadData->mBlendMode = BLEND_ALPHA;

    Vector2 extent(32.0f, 32.0f);
    if (texture) {
        // The mesh record's entry keeps the reference the caller handed over.
        mQuadData->mTextures.push_back(texture);
        ++texture->mRefCount;
        extent = Vector2(float(texture->mWidth), float(texture->mHeight));
    }
    mSrcRects.clear();
    mSrcRects.push_back(Rect(0.0f, 0.0f, extent.x, extent.y));
    mSize = extent;
    mRotCenter = mSize * 0.5f;
    mClipRect = DEFAULT_CLIP_RECT;

    useSingleCell();
    createMeshData(Color(OPAQUE_WHITE));
    updateTexCoords();

    mMeshData->mBlendMode = mQuadData->mBlendMode;
    mMeshData->mPrimitiveKind = mQuadData->mPrimitiveKind;
    // The list is copied without raising the counts, unlike in takeMeshTextures, because the
    // caller's reference already pays for it.
    mMeshData->mTextures = mQuadData->mTextures;
    updateInvTextureSize();
    mDirty = true;
}

void Sprite::setPosition(float x, float y)
{
    if (changed(x, mPosition.x) || changed(y, mPosition.y))
        mDirty = true;
    mPosition = Vector2(x, y);
}

void Sprite::setScale(float x, float y)
{
    if (changed(x, mScale.x) || changed(y, mScale.y))
        mDirty = true;
    mScale = Vector2(x, y);
}

void Sprite::setAngle(float degrees)
{
    if (changed(degrees, mAngle))
        mDirty = true;
    mAngle = degrees;
}

// Spreads the vertices evenly again, which discards offsets given through setVertexOffset. The
// rotation centre does not follow the new size.
void Sprite::setSize(const Vector2& size)
{
    if (changed(size.x, mSize.x) || changed(size.y, mSize.y))
        mDirty = true;
    mSize = size;
    resetVertexGrid();
}

// Writes straight into the mesh record. draw reads the colours each time, so mDirty is not needed.
void Sprite::setColor(Color color)
{
    for (Color* vertexColor : mVertexColors)
        *vertexColor = color;
}

// An index past the end appends without leaving a gap: index 5 on a list of one lands at 1. With
// update false, the texture coordinates stay as they are until updateTexCoords runs.
void Sprite::setSrcRect(unsigned index, const Rect& rect, bool update)
{
    if (index < mSrcRects.size())
        mSrcRects[index] = rect;
    else
        mSrcRects.push_back(rect);
    if (update)
        updateTexCoords();
}

// Turns fractions of the texture into pixels, the unit of mSrcRects: 0.5 on a 256 pixel wide
// texture is 128. Without a texture the rectangle is empty.
void Sprite::setSrcRectNormalized(const Rect& rect)
{
    const Texture* texture = firstTexture();
    const float width = texture ? float(texture->mWidth) : 0.0f;
    const float height = texture ? float(texture->mHeight) : 0.0f;
    setSrcRect(0, Rect(rect.mLeft * width, rect.mTop * height, rect.mRight * width,
                       rect.mBottom * height),
               true);
}

Rect Sprite::getSrcRect() const
{
    return mSrcRects.empty() ? Rect() : mSrcRects.front();
}

// Column and row name vertices, not cells, so the cell count itself is the last valid value. In a
// 3 by 2 grid, column 3 of row 1 is 3 + 1 * 4 = 7. A sprite that has no grid yet is a fatal error
// too.
unsigned Sprite::checkedIndex(unsigned column, unsigned row) const
{
    if (column > mSizeX || row > mSizeY || mSizeX == 0 || mSizeY == 0)
        KX_FATAL("Bad coordinates specified");
    return column + row * (mSizeX + 1);
}

// The offset is measured from the sprite's position, before scaling and rotation, and lasts until
// the grid is next reset.
void Sprite::setVertexOffset(const Vector2& offset, unsigned column, unsigned row)
{
    mVertexOffsets[checkedIndex(column, row)] = offset;
    mDirty = true;
}

// Given in texture pixels. The next updateTexCoords overwrites it if the sprite has a source
// rectangle.
void Sprite::setVertexTexCoord(const Vector2& texCoord, unsigned column, unsigned row)
{
    mVertexTexCoords[checkedIndex(column, row)] = texCoord;
    mDirty = true;
}

// The reference points into the vector, so it must not be kept across a load. Writing through it
// works without mDirty, as draw reads the coordinates each time.
Vector2& Sprite::getVertexTexCoord(unsigned column, unsigned row)
{
    return mVertexTexCoords[checkedIndex(column, row)];
}

// The check lets setSize run before a grid exists. A width of 100 over 4 columns puts the vertices
// at 0, 25, 50, 75 and 100.
void Sprite::resetVertexGrid()
{
    if (mSizeX == 0 || mSizeY == 0 || mVertexOffsets.size() < vertexCount())
        return;
    for (unsigned r = 0; r <= mSizeY; ++r) {
        for (unsigned c = 0; c <= mSizeX; ++c)
            mVertexOffsets[c + r * (mSizeX + 1)] =
                Vector2(mSize.x * float(c) / float(mSizeX), mSize.y * float(r) / float(mSizeY));
    }
}

// Spreads the whole texture over the grid, in pixels. Without a texture the coordinates stay
// unchanged.
void Sprite::resetTexCoords()
{
    const Texture* texture = firstTexture();
    if (!texture || mSizeX == 0 || mSizeY == 0 || mVertexTexCoords.size() < vertexCount())
        return;
    for (unsigned r = 0; r <= mSizeY; ++r) {
        for (unsigned c = 0; c <= mSizeX; ++c)
            mVertexTexCoords[c + r * (mSizeX + 1)] =
                Vector2(float(texture->mWidth) * float(c) / float(mSizeX),
                        float(texture->mHeight) * float(r) / float(mSizeY));
    }
}

// Derives the coordinates from the source rectangles, replacing those set for single vertices.
// With no rectangle nothing changes. A rectangle from 10 to 74 over 4 columns steps by 16: 10, 26,
// 42, 58, 74.
void Sprite::updateTexCoords()
{
    if (mSizeX == 0 || mSizeY == 0 || mVertexTexCoords.size() < vertexCount())
        return;
    // Each rectangle in turn: the last one decides.
    for (const Rect& rect : mSrcRects) {
        const float du = (rect.mRight - rect.mLeft) / float(mSizeX);
        const float dv = (rect.mBottom - rect.mTop) / float(mSizeY);
        for (unsigned r = 0; r <= mSizeY; ++r) {
            for (unsigned c = 0; c <= mSizeX; ++c)
                mVertexTexCoords[c + r * (mSizeX + 1)] =
                    Vector2(rect.mLeft + float(c) * du, rect.mTop + float(r) * dv);
        }
    }
}

// The pointers lead into the interleaved bytes of the mesh record, one position and one colour for
// each vertex. They hold only for the current record, so this must run again whenever mMeshData is
// replaced.
void Sprite::allocateVertexPointers()
{
    mVertexPositions.clear();
    mVertexColors.clear();
    if (!mMeshData || !mMeshData->mVertexArray)
        return;
    uint8_t* base = mMeshData->mVertexArray->mVertices.get();
    const int count = mMeshData->mVertexArray->mCount;
    for (int i = 0; i < count; ++i) {
        uint8_t* vertex = base + size_t(i) * size_t(gVertexStride);
        mVertexPositions.push_back(reinterpret_cast<float*>(vertex + gVertexPositionOffset));
        mVertexColors.push_back(reinterpret_cast<Color*>(vertex + gVertexDiffuseOffset));
    }
}

void Sprite::draw()
{
    // The loops below index without further checks, so a sprite not yet loaded, or one with arrays
    // shorter than its grid, draws nothing.
    if (!mQuadData || !mMeshData || mSizeX == 0 || mSizeY == 0 ||
        mVertexPositions.size() < vertexCount() || mVertexOffsets.size() < vertexCount() ||
        mVertexTexCoords.size() < vertexCount())
        return;

    // Scaling works from the sprite's position, rotation about the pivot, which is not scaled. At
    // position (100, 50) with rotCenter (10, 10), unit scale and 90 degrees, offset (20, 10) is
    // first (120, 60), then 10 right of the pivot (110, 60), and ends 10 below it at (110, 70). A
    // positive angle thus turns clockwise on screen.
    if (mDirty) {
        const float a = mAngle * PI / 180.0f;
        const float cosA = std::cos(a);
        const float sinA = std::sin(a);
        const Vector2 pivot = mPosition + mRotCenter;
        for (unsigned i = 0; i < vertexCount(); ++i) {
            const float x = mVertexOffsets[i].x * mScale.x + mPosition.x;
            const float y = mVertexOffsets[i].y * mScale.y + mPosition.y;
            const float dx = x - pivot.x;
            const float dy = y - pivot.y;
            float* position = mVertexPositions[i];
            position[0] = pivot.x + cosA * dx - sinA * dy;
            position[1] = pivot.y + sinA * dx + cosA * dy;
            position[2] = 0.0f;
        }
        mDirty = false;
    }

    RenderSystem* renderSystem = RenderSystem::instance;
    VertexArray& quad = *mQuadData->mVertexArray;
    const unsigned stride = mSizeX + 1;
    for (unsigned r = 0; r < mSizeY; ++r) {
        for (unsigned c = 0; c < mSizeX; ++c) {
            // Top-left, top-right, bottom-right, bottom-left.
            const unsigned corners[4] = {c + r * stride, c + 1 + r * stride,
                                         c + 1 + (r + 1) * stride, c + (r + 1) * stride};
            float x[4], y[4], z[4];
            for (int k = 0; k < 4; ++k) {
                const float* position = mVertexPositions[corners[k]];
                x[k] = position[0];
                y[k] = position[1];
                z[k] = position[2];
            }
            const Vector2& uvTopLeft = mVertexTexCoords[corners[0]];
            // The cell's extent on screen and in the texture, taken along its top and left edges.
            // Their ratio turns a distance cut off by clipping into a texture shift.
            const float dx = x[1] - x[0];
            const float du = mVertexTexCoords[corners[1]].x - uvTopLeft.x;
            const float dy = y[3] - y[0];
            const float dv = mVertexTexCoords[corners[3]].y - uvTopLeft.y;
            for (int k = 0; k < 4; ++k) {
                float px = x[k];
                float py = y[k];
                float shiftU = 0.0f;
                float shiftV = 0.0f;
                // Clipping moves the corners to the rectangle's edge and shifts the texture by the
                // same share, so the picture is cut, not squeezed. A cell from x -10 to 30 with 80
                // texture pixels, clipped at 0, starts at 10 * 80 / 40 = 20. Cells wholly outside
                // collapse to no area.
                if (mClipEnabled) {
                    px = clampTo(px, mClipRect.mLeft, mClipRect.mRight);
                    py = clampTo(py, mClipRect.mTop, mClipRect.mBottom);
                    // An edge with no extent along the axis would divide by zero, so its shift
                    // stays 0.
                    if (std::fabs(dx) > 1e-10f)
                        shiftU = (px - x[k]) * du / dx;
                    if (std::fabs(dy) > 1e-10f)
                        shiftV = (py - y[k]) * dv / dy;
                }
                const Vector2& texCoord = mVertexTexCoords[corners[k]];
                float u = (shiftU + texCoord.x) * mInvTextureSize[0];
                float v = (shiftV + texCoord.y) * mInvTextureSize[1];
                // The flip is about the whole texture, not the source rectangle: 0.25 becomes
                // 0.75.
                if (mMirrorH)
                    u = 1.0f - u;
                if (mMirrorV)
                    v = 1.0f - v;
                quad.setVertex(k, Vertex{px, py, z[k], mVertexColors[corners[k]]->mValue, u, v});
            }
            // addBatch copies the four vertices, so the same quad record can be refilled for the
            // next cell. Without a render system nothing is queued.
            if (renderSystem)
                renderSystem->addBatch(mQuadData.get());
        }
    }
}

// The animation gets pointers into this sprite's fields, vectors and mesh record, so the bindings
// do not survive a load that replaces them. Colours need no callback, because draw reads them each
// time.
void Sprite::bindToAnimation(Animation& animation)
{
    bindPositionToAnimation(animation);
    animation.addParameter<float>("angle", &mAngle);
    animation.addCallback("angle", new Function<Sprite>(this, &Sprite::markDirty));
    bindScaleToAnimation(animation);
    animation.addParameter<Vector2>("rotCenter", &mRotCenter);
    animation.addCallback("rotCenter", new Function<Sprite>(this, &Sprite::markDirty));
    if (mVertexColors.empty())
        animation.addParameter<Color>("color", nullptr);
    for (Color* color : mVertexColors)
        animation.addParameter<Color>("color", color);
    animation.addParameter<Rect>("SrcRect0", mSrcRects.empty() ? nullptr : &mSrcRects.front());
    // Texture coordinates are derived from the rectangle, so they must be computed again; marking
    // the positions dirty would not do that.
    animation.addCallback("SrcRect0", new Function<Sprite>(this, &Sprite::updateTexCoords));
    if (!mHasMesh)
        return;
    // A real mesh also offers its vertices one by one, in array order: a 2 by 2 grid has p0 to p8,
    // with c and uv numbered alike.
    for (unsigned i = 0; i < vertexCount(); ++i) {
        const std::string p = formatString("p%u", i);
        const std::string uv = formatString("uv%u", i);
        animation.addParameter<Vector2>(p, &mVertexOffsets[i]);
        animation.addCallback(p, new Function<Sprite>(this, &Sprite::markDirty));
        animation.addParameter<Color>(formatString("c%u", i), mVertexColors[i]);
        animation.addParameter<Vector2>(uv, &mVertexTexCoords[i]);
        animation.addCallback(uv, new Function<Sprite>(this, &Sprite::markDirty));
    }
}

void Sprite::bindPositionToAnimation(Animation& animation)
{
    animation.addParameter<Vector2>("pos", &mPosition);
    // Without the callback the new value would be stored, but draw would go on using the old
    // screen positions.
    animation.addCallback("pos", new Function<Sprite>(this, &Sprite::markDirty));
}

void Sprite::bindScaleToAnimation(Animation& animation)
{
    animation.addParameter<Vector2>("scale", &mScale);
    // Scale is applied to the positions in draw, so a change has to mark them dirty just as a move
    // does.
    animation.addCallback("scale", new Function<Sprite>(this, &Sprite::markDirty));
}

} // namespace KX
