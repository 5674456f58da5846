// The graphics device over OpenGL 3.3 core. Entry points come straight from libGL.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>
#include <SDL.h>

#include <cstring>
#include <unordered_map>

#include "platform/frame_pacer.h"
#include "platform/graphics_device.h"

#ifndef GL_COMPRESSED_RGBA_S3TC_DXT1_EXT
#define GL_COMPRESSED_RGBA_S3TC_DXT1_EXT 0x83F1
#define GL_COMPRESSED_RGBA_S3TC_DXT3_EXT 0x83F2
#define GL_COMPRESSED_RGBA_S3TC_DXT5_EXT 0x83F3
#endif

namespace platform {
namespace {

// Shared by both programs. The attribute locations 0, 1 and 2 must match the pointers set in
// createVertexBuffer.
const char* const VERTEX_SHADER = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColor;
layout(location = 2) in vec2 aTexCoord;
uniform mat4 uProjection;
out vec4 vColor;
out vec2 vTexCoord;
void main()
{
    gl_Position = uProjection * vec4(aPosition, 1.0);
    vColor = aColor;
    vTexCoord = aTexCoord;
}
)";

// Texture times vertex colour; an unbound stage reads as opaque white. The alpha test passes
// 8-bit alpha of 1 and above.
const char* const DRAW_FRAGMENT_SHADER = R"(#version 330 core
in vec4 vColor;
in vec2 vTexCoord;
uniform sampler2D uTexture;
uniform bool uTextured;
out vec4 fragColor;
void main()
{
    vec4 c = vColor;
    if (uTextured)
        c *= texture(uTexture, vTexCoord);
    if (c.a < 0.5 / 255.0)
        discard;
    fragColor = c;
}
)";

// The normal map's red and green, centred on 0x7F, push the scene's sample point. The vertex
// colour takes no part.
const char* const DISTORTION_FRAGMENT_SHADER = R"(#version 330 core
in vec4 vColor;
in vec2 vTexCoord;
uniform sampler2D uScene;
uniform sampler2D uNormalMap;
out vec4 fragColor;
void main()
{
    vec2 offset = (texture(uNormalMap, vTexCoord).rg - vec2(0.498039)) * 0.15;
    vec4 c = texture(uScene, vTexCoord + offset);
    if (c.a < 0.5 / 255.0)
        discard;
    fragColor = c;
}
)";

// Returns 0 when compilation fails, with the shader object already deleted, so the caller has
// nothing to release.
GLuint compileShader(GLenum type, const char* source)
{
    const GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// Returns 0 if either stage fails to compile or the link fails. Both stages are compiled in any
// case, and whatever exists is released before returning.
GLuint linkProgram(const char* vertexSource, const char* fragmentSource)
{
    const GLuint vs = compileShader(GL_VERTEX_SHADER, vertexSource);
    const GLuint fs = compileShader(GL_FRAGMENT_SHADER, fragmentSource);
    GLuint program = 0;
    if (vs && fs) {
        program = glCreateProgram();
        glAttachShader(program, vs);
        glAttachShader(program, fs);
        glLinkProgram(program);
        GLint ok = GL_FALSE;
        glGetProgramiv(program, GL_LINK_STATUS, &ok);
        if (ok != GL_TRUE) {
            glDeleteProgram(program);
            program = 0;
        }
    }
    // A shader still attached to a program is only marked for deletion; GL frees it together with
    // the program, so a linked program stays usable.
    if (vs)
        glDeleteShader(vs);
    if (fs)
        glDeleteShader(fs);
    return program;
}

// A core profile no longer offers the extensions as one string, so they are fetched by index and
// compared whole.
bool hasExtension(const char* name)
{
    GLint count = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i) {
        const char* extension = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, GLuint(i)));
        if (extension && std::strcmp(extension, name) == 0)
            return true;
    }
    return false;
}

// Batches the vertex ring holds before it takes a fresh store. A few suffice for the draws in
// flight; a large ring only costs memory, and its stores are slower to fill.
constexpr int RING_BATCHES = 4;

// GL keeps uniform values per program, so each program remembers what was last uploaded to it. A
// location of -1 means that the program has no such uniform.
struct Program {
    GLuint id = 0;
    GLint projection = -1;
    GLint textured = -1;
    unsigned projectionVersion = 0; // the device's version last uploaded
    // Neither 0 nor 1, so the first draw uploads the flag.
    int texturedValue = -1;
};

// Vertices and indices are written to client arrays through the lock calls. Indices go to GL on
// unlock; vertices go at each draw, when prepareDraw also brings the current program's uniforms up
// to date. GL calls act on the current context, so this device's context must be current on the
// calling thread.
class OpenGLDevice : public GraphicsDevice {
public:
    OpenGLDevice(SDL_Window* window, SDL_GLContext context) : mWindow(window), mContext(context) {}
    ~OpenGLDevice() override;

    bool create(int width, int height);

    bool reset(int width, int height) override;
    int backBufferWidth() const override { return mBackBufferWidth; }
    int backBufferHeight() const override { return mBackBufferHeight; }
    DeviceStatus testCooperativeLevel() override;
    DeviceStatus present() override;
    // The distortion program is the optional one: create succeeds without it, and this then
    // reports false.
    bool pixelShaderSupported() const override { return mDistortion.id != 0; }
    bool compressedTexturesSupported() const override { return mS3tc; }
    int maxTextureSize() const override { return mMaxTextureSize; }

    bool createVertexBuffer(int vertexCount) override;
    bool createIndexBuffer(int indexCount) override;
    void releaseBuffers() override;
    uint8_t* lockVertices(bool discard) override;
    // Nothing to send here: prepareDraw uploads the vertices once the draw's count is known.
    void unlockVertices() override {}
    uint16_t* lockIndices() override;
    void unlockIndices() override;

    void applyDefaultStates() override;
    void setDestBlend(DestBlend blend) override;
    void setTexture(int stage, TextureHandle texture) override;
    void setDistortionShader(bool enabled) override;
    void setProjection(const Matrix& projection) override;

    TextureHandle createRenderTarget(int width, int height) override;
    void setRenderTarget(TextureHandle target) override;
    void clear(uint32_t argb) override;

    void drawIndexedTriangles(int vertexCount, int triangleCount) override;
    void drawLines(int lineCount) override;

    TextureHandle createTexture(int width, int height, TextureFormat format, const void* pixels,
                                size_t dataSize) override;
    bool updateTexture(TextureHandle texture, int width, int height, TextureFormat format,
                       const void* pixels, size_t dataSize) override;
    void deleteTexture(TextureHandle texture) override;

    bool readPixels(TextureHandle target, int x, int y, int width, int height,
                    std::vector<uint8_t>& rgba) override;

private:
    // A non-zero framebuffer is what tells a render target from an ordinary texture throughout the
    // class.
    struct TextureInfo {
        int width = 0;
        int height = 0;
        GLuint framebuffer = 0; // render targets only
    };

    bool upload(GLuint texture, int width, int height, TextureFormat format, const void* pixels,
                size_t dataSize);
    int displayRefreshRate() const;
    void prepareDraw(int vertexCount);
    void drawableSize(int& width, int& height) const;

    SDL_Window* mWindow = nullptr;
    SDL_GLContext mContext = nullptr;
    int mBackBufferWidth = 0;
    int mBackBufferHeight = 0;
    int mDrawableWidth = 0; // the window's drawable size at the last reset
    int mDrawableHeight = 0;
    // Set by present, reported by testCooperativeLevel and cleared by reset.
    bool mResized = false;
    bool mS3tc = false;
    int mMaxTextureSize = 0;
    FramePacer mPacer;

    Program mDraw;
    Program mDistortion;
    // Points at mDraw or mDistortion inside this object, so the device must not be moved or copied
    // once create has run.
    Program* mProgram = nullptr;
    GLuint mVertexArray = 0;
    GLuint mVertexBuffer = 0;
    GLuint mIndexBuffer = 0;
    GLuint mSamplers[2] = {0, 0};
    std::vector<uint8_t> mVertices;
    std::vector<uint16_t> mIndices;
    int mVertexCapacity = 0;
    // The GL buffer is a ring of batches, so a draw never waits for the one before it.
    GLsizeiptr mRingVertices = 0;
    GLint mRingNext = 0; // first free vertex of the ring
    GLint mDrawBase = 0; // where the vertices of the draw being made start

    // Keyed by GL texture name, which is also the handle given to callers. The device owns every
    // entry and deletes those left over in its destructor.
    std::unordered_map<GLuint, TextureInfo> mTextures;
    // What each unit has bound, so that code which binds a texture for its own work can put stage
    // 0 back.
    TextureHandle mStage[2] = {0, 0};
    TextureHandle mTarget = 0;
    int mTargetWidth = 0;
    int mTargetHeight = 0;
    Matrix mProjection = matrixIdentity();
    // Starts one above Program's 0, so that each program uploads its matrix on its first draw.
    unsigned mProjectionVersion = 1;
    bool mDistortionEnabled = false;
};

// The context must be current before anything is deleted and must itself go last. releaseBuffers
// binds the vertex array, so it runs before that array is deleted. The checks for 0 let this also
// clean up after a create that stopped halfway.
OpenGLDevice::~OpenGLDevice()
{
    SDL_GL_MakeCurrent(mWindow, mContext);
    releaseBuffers();
    for (auto& [texture, info] : mTextures) {
        if (info.framebuffer)
            glDeleteFramebuffers(1, &info.framebuffer);
        glDeleteTextures(1, &texture);
    }
    mTextures.clear();
    if (mSamplers[0])
        glDeleteSamplers(2, mSamplers);
    if (mVertexArray)
        glDeleteVertexArrays(1, &mVertexArray);
    if (mDraw.id)
        glDeleteProgram(mDraw.id);
    if (mDistortion.id)
        glDeleteProgram(mDistortion.id);
    SDL_GL_MakeCurrent(mWindow, nullptr);
    SDL_GL_DeleteContext(mContext);
}

// Returns false without releasing anything; the destructor does that. The version is tested first
// because the shaders are written for GLSL 330. The final reset sets the states, bindings and
// viewport for the first frame.
bool OpenGLDevice::create(int width, int height)
{
    GLint major = 0;
    GLint minor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    if (major < 3 || (major == 3 && minor < 3))
        return false;

    mDraw.id = linkProgram(VERTEX_SHADER, DRAW_FRAGMENT_SHADER);
    if (!mDraw.id)
        return false;
    mDraw.projection = glGetUniformLocation(mDraw.id, "uProjection");
    mDraw.textured = glGetUniformLocation(mDraw.id, "uTextured");
    // glUniform1i writes to the program in use, so the program is selected first. Sampler uniforms
    // hold unit numbers: 0 is stage 0 and 1 is stage 1.
    glUseProgram(mDraw.id);
    glUniform1i(glGetUniformLocation(mDraw.id, "uTexture"), 0);

    // Without it the scene is composed plainly.
    mDistortion.id = linkProgram(VERTEX_SHADER, DISTORTION_FRAGMENT_SHADER);
    if (mDistortion.id) {
        mDistortion.projection = glGetUniformLocation(mDistortion.id, "uProjection");
        glUseProgram(mDistortion.id);
        glUniform1i(glGetUniformLocation(mDistortion.id, "uScene"), 0);
        glUniform1i(glGetUniformLocation(mDistortion.id, "uNormalMap"), 1);
    }
    glUseProgram(mDraw.id);
    mProgram = &mDraw;

    mS3tc = hasExtension("GL_EXT_texture_compression_s3tc");
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &mMaxTextureSize);

    // A core profile needs a bound vertex array for attribute setup and drawing. This one serves
    // the device's whole life.
    glGenVertexArrays(1, &mVertexArray);
    glBindVertexArray(mVertexArray);

    // Stage 0 filters linearly, stage 1 (the distortion map) takes the nearest texel; both wrap.
    glGenSamplers(2, mSamplers);
    const GLint filters[2] = {GL_LINEAR, GL_NEAREST};
    for (int i = 0; i < 2; ++i) {
        glSamplerParameteri(mSamplers[i], GL_TEXTURE_MIN_FILTER, filters[i]);
        glSamplerParameteri(mSamplers[i], GL_TEXTURE_MAG_FILTER, filters[i]);
        glSamplerParameteri(mSamplers[i], GL_TEXTURE_WRAP_S, GL_REPEAT);
        glSamplerParameteri(mSamplers[i], GL_TEXTURE_WRAP_T, GL_REPEAT);
        // A sampler bound to a unit overrides the filter and wrap settings of whichever texture
        // sits there, so textures need no settings of their own for these.
        glBindSampler(GLuint(i), mSamplers[i]);
    }

    // Rows are taken as tightly packed, which is how textureDataSize counts them and readPixels
    // lays them out.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);

    // Vertical sync where the system offers it.
    SDL_GL_SetSwapInterval(1);

    return reset(width, height);
}

void OpenGLDevice::drawableSize(int& width, int& height) const
{
    SDL_GL_GetDrawableSize(mWindow, &width, &height);
}

// Gives 0 when the mode can't be read, which makes the pacer use its default rate. An unknown
// display falls back to display 0.
int OpenGLDevice::displayRefreshRate() const
{
    SDL_DisplayMode mode{};
    const int display = SDL_GetWindowDisplayIndex(mWindow);
    if (SDL_GetCurrentDisplayMode(display < 0 ? 0 : display, &mode) != 0)
        return 0;
    return mode.refresh_rate;
}

// Keeps textures, buffers and programs and restores only sizes and state. The back buffer size
// must be stored before setRenderTarget(0), which copies it for the viewport. Recording the
// drawable size here is what stops present from reporting the same resize again. A size of 0 is
// accepted; negative sizes are refused before anything changes.
bool OpenGLDevice::reset(int width, int height)
{
    if (width < 0 || height < 0)
        return false;
    mBackBufferWidth = width;
    mBackBufferHeight = height;
    drawableSize(mDrawableWidth, mDrawableHeight);
    mPacer.setRefreshRate(displayRefreshRate()); // the window may be on another display now
    mResized = false;
    endSimulatedLoss();
    applyDefaultStates();
    setTexture(0, 0);
    setTexture(1, 0);
    setDistortionShader(false);
    setRenderTarget(0);
    return glGetError() != GL_OUT_OF_MEMORY;
}

// A simulated loss takes precedence. Otherwise a resize noticed by present reads as NOT_RESET
// until reset is called.
DeviceStatus OpenGLDevice::testCooperativeLevel()
{
    const DeviceStatus status = simulatedCooperativeLevel();
    if (status != DeviceStatus::OK)
        return status;
    return mResized ? DeviceStatus::NOT_RESET : DeviceStatus::OK;
}

// The frame is swapped before any loss is reported, so LOST does not mean that it was dropped. The
// pacer runs right after the swap because it judges from that moment whether the swap waited for
// the refresh.
DeviceStatus OpenGLDevice::present()
{
    SDL_GL_SwapWindow(mWindow);
    mPacer.afterSwap();
    if (simulatedLossPending())
        return DeviceStatus::LOST;
    // GL keeps its objects when the window changes size; a new drawable size takes the same path
    // as a lost device so the back buffer is set up again.
    int width = 0;
    int height = 0;
    drawableSize(width, height);
    // The recorded size is left alone here, so each further present returns LOST until reset
    // records the new one.
    if (width != mDrawableWidth || height != mDrawableHeight) {
        mResized = true;
        return DeviceStatus::LOST;
    }
    return DeviceStatus::OK;
}

// Overwrites the stored buffer name, so an earlier buffer must go through releaseBuffers first.
// The attribute pointers capture the buffer bound at that moment, hence the bind before them. A
// vertex is three position floats at byte 0, the colour at 12 and two texture floats at 16, ending
// at byte 24.
bool OpenGLDevice::createVertexBuffer(int vertexCount)
{
    if (vertexCount <= 0)
        return false;
    glBindVertexArray(mVertexArray);
    glGenBuffers(1, &mVertexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, mVertexBuffer);
    // Counted in vertices, not bytes: a vertexCount of 1000 gives a ring of 4000.
    mRingVertices = GLsizeiptr(vertexCount) * RING_BATCHES;
    mRingNext = 0;
    glBufferData(GL_ARRAY_BUFFER, mRingVertices * VERTEX_STRIDE, nullptr, GL_STREAM_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, VERTEX_STRIDE, reinterpret_cast<void*>(0));
    // The 0xAARRGGBB word lies in memory as blue, green, red, alpha.
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, VERTEX_STRIDE,
                          reinterpret_cast<void*>(12));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, VERTEX_STRIDE, reinterpret_cast<void*>(16));
    mVertices.assign(size_t(vertexCount) * VERTEX_STRIDE, 0);
    mVertexCapacity = vertexCount;
    return glGetError() == GL_NO_ERROR;
}

// Indices are 16 bits wide, here and in the draw call. The element buffer binding is part of the
// vertex array, so that array is bound first.
bool OpenGLDevice::createIndexBuffer(int indexCount)
{
    if (indexCount <= 0)
        return false;
    glBindVertexArray(mVertexArray);
    glGenBuffers(1, &mIndexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mIndexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indexCount) * 2, nullptr, GL_STATIC_DRAW);
    mIndices.assign(size_t(indexCount), 0);
    return glGetError() == GL_NO_ERROR;
}

// Leaves the names at 0 and the client arrays empty, so draws return early and locks give null
// until buffers are created again. The vertex array is bound first because it holds the element
// buffer binding being cleared.
void OpenGLDevice::releaseBuffers()
{
    glBindVertexArray(mVertexArray);
    if (mVertexBuffer) {
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glDeleteBuffers(1, &mVertexBuffer);
        mVertexBuffer = 0;
    }
    if (mIndexBuffer) {
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        glDeleteBuffers(1, &mIndexBuffer);
        mIndexBuffer = 0;
    }
    mVertices.clear();
    mVertices.shrink_to_fit();
    mIndices.clear();
    mVertexCapacity = 0;
    mRingVertices = 0;
    mRingNext = 0;
}

uint8_t* OpenGLDevice::lockVertices(bool)
{
    // The client copy is what the caller writes; draws send the part they use.
    return mVertices.empty() ? nullptr : mVertices.data();
}

// Null until createIndexBuffer has run. Writes reach GL when unlockIndices is called, not before.
uint16_t* OpenGLDevice::lockIndices()
{
    return mIndices.empty() ? nullptr : mIndices.data();
}

// Sends the whole index array whatever part was changed, so indices left untouched keep their
// earlier values.
void OpenGLDevice::unlockIndices()
{
    if (!mIndexBuffer)
        return;
    glBindVertexArray(mVertexArray);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mIndexBuffer);
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, GLsizeiptr(mIndices.size() * 2), mIndices.data());
}

// With depth testing off, draws cover each other in the order they are made. The scissor test is
// off so that clear reaches the whole target.
void OpenGLDevice::applyDefaultStates()
{
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DITHER);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

// The source is weighted by its alpha in all three modes; only the weight of what is already there
// differs. For a source channel of 0.5 at alpha 1 over 0.5, INV_SRC_COLOR gives 0.5 + 0.5 * 0.5 =
// 0.75 and ONE gives 1.0.
void OpenGLDevice::setDestBlend(DestBlend blend)
{
    switch (blend) {
    case DestBlend::INV_SRC_ALPHA:
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        break;
    case DestBlend::INV_SRC_COLOR:
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_COLOR);
        break;
    case DestBlend::ONE:
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        break;
    }
}

// An unknown handle counts as 0, which unbinds the stage. In stage 0 that makes the draw shader
// use the vertex colour alone.
void OpenGLDevice::setTexture(int stage, TextureHandle texture)
{
    if (stage < 0 || stage > 1)
        return;
    if (texture && mTextures.find(texture) == mTextures.end())
        texture = 0;
    mStage[stage] = texture;
    glActiveTexture(GLenum(GL_TEXTURE0 + stage));
    glBindTexture(GL_TEXTURE_2D, texture);
    // Unit 0 is left active because upload and createRenderTarget bind on the active unit and then
    // restore mStage[0] there.
    glActiveTexture(GL_TEXTURE0);
}

// Asking for distortion when its program did not link selects the plain program instead, so
// mProgram stays usable.
void OpenGLDevice::setDistortionShader(bool enabled)
{
    mDistortionEnabled = enabled && mDistortion.id != 0;
    mProgram = mDistortionEnabled ? &mDistortion : &mDraw;
    glUseProgram(mProgram->id);
}

// Only marks the matrix as changed. The upload waits for prepareDraw, so several changes between
// draws cost one upload.
void OpenGLDevice::setProjection(const Matrix& projection)
{
    mProjection = projection;
    ++mProjectionVersion;
}

// Returns 0 for an empty size or an incomplete framebuffer, with both GL objects deleted. The
// current target and stage 0 texture are the same afterwards as before.
TextureHandle OpenGLDevice::createRenderTarget(int width, int height)
{
    if (width <= 0 || height <= 0)
        return 0;
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    // The format has no alpha channel, so sampling it yields alpha 1 and the shaders' alpha test
    // does not discard its pixels.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, width, height, 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    // Put back what was bound.
    glBindTexture(GL_TEXTURE_2D, mStage[0]);
    // The entry exists: setRenderTarget accepts known targets only, and deleteTexture switches
    // away before it erases one.
    glBindFramebuffer(GL_FRAMEBUFFER, mTarget ? mTextures[mTarget].framebuffer : 0);
    if (!complete) {
        glDeleteFramebuffers(1, &framebuffer);
        glDeleteTextures(1, &texture);
        return 0;
    }
    mTextures[texture] = TextureInfo{width, height, framebuffer};
    return texture;
}

// Handle 0, an unknown handle and an ordinary texture all select the back buffer. The viewport is
// reset to cover the whole of the new target.
void OpenGLDevice::setRenderTarget(TextureHandle target)
{
    auto it = target ? mTextures.find(target) : mTextures.end();
    if (it != mTextures.end() && it->second.framebuffer) {
        mTarget = target;
        mTargetWidth = it->second.width;
        mTargetHeight = it->second.height;
        glBindFramebuffer(GL_FRAMEBUFFER, it->second.framebuffer);
    } else {
        mTarget = 0;
        mTargetWidth = mBackBufferWidth;
        mTargetHeight = mBackBufferHeight;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    glViewport(0, 0, mTargetWidth, mTargetHeight);
    ++mProjectionVersion; // the pixel correction depends on the target
}

// The colour is packed as 0xAARRGGBB: 0xFF336699 gives red 0.2, green 0.4, blue 0.6 and alpha 1.
void OpenGLDevice::clear(uint32_t argb)
{
    glClearColor(float((argb >> 16) & 0xFF) / 255.0f, float((argb >> 8) & 0xFF) / 255.0f,
                 float(argb & 0xFF) / 255.0f, float(argb >> 24) / 255.0f);
    glClear(GL_COLOR_BUFFER_BIT);
}

// Must run right before the draw call, with a count no larger than mVertexCapacity; both draw
// methods clamp it first. It leaves the batch's first vertex in mDrawBase. As one batch fits in a
// quarter of the ring, a fresh store has room for it. With a capacity of 1000, batches of 900
// start at 0, 900, 1800 and 2700; the fifth would end at 4500, past 4000, and starts again at 0.
void OpenGLDevice::prepareDraw(int vertexCount)
{
    Program& program = *mProgram;
    if (program.projectionVersion != mProjectionVersion) {
        // Direct3D puts pixel centres on whole coordinates, GL half a pixel further right and
        // down: move by half a pixel so texels land on the same pixels. Render targets are
        // stored top row first, so their y is flipped.
        const float w = float(mTargetWidth > 0 ? mTargetWidth : 1);
        const float h = float(mTargetHeight > 0 ? mTargetHeight : 1);
        Matrix m = matrixMultiply(mProjection, matrixTranslation(1.0f / w, -1.0f / h, 0.0f));
        if (mTarget)
            m = matrixMultiply(m, matrixScaling(1.0f, -1.0f, 1.0f));
        // Row-major rows read as GL columns: the shader's M * v is the row-vector v * M.
        glUniformMatrix4fv(program.projection, 1, GL_FALSE, &m.m[0][0]);
        program.projectionVersion = mProjectionVersion;
    }
    // The distortion program has no such uniform and skips this. The write lands in the right
    // program because mProgram is the one in use.
    if (program.textured >= 0) {
        const int textured = mStage[0] ? 1 : 0;
        if (program.texturedValue != textured) {
            glUniform1i(program.textured, textured);
            program.texturedValue = textured;
        }
    }
    // The vertex array and its buffer stay bound from their creation on.
    if (mRingNext + vertexCount > mRingVertices) {
        // Full: a fresh store; the old one lives on while draws still read it.
        glBufferData(GL_ARRAY_BUFFER, mRingVertices * VERTEX_STRIDE, nullptr, GL_STREAM_DRAW);
        mRingNext = 0;
    }
    // Small batches upload faster this way than through a mapping.
    glBufferSubData(GL_ARRAY_BUFFER, GLintptr(mRingNext) * VERTEX_STRIDE,
                    GLsizeiptr(vertexCount) * VERTEX_STRIDE, mVertices.data());
    // Recorded before the ring position moves on, since the draw call needs the start of this
    // batch.
    mDrawBase = mRingNext;
    mRingNext += vertexCount;
}

// Indices count from the start of the batch; the base vertex shifts them to its place in the ring.
// They should stay below vertexCount, as only that many vertices are uploaded for this draw.
void OpenGLDevice::drawIndexedTriangles(int vertexCount, int triangleCount)
{
    if (!mVertexBuffer || !mIndexBuffer || vertexCount <= 0 || triangleCount <= 0)
        return;
    if (vertexCount > mVertexCapacity)
        vertexCount = mVertexCapacity;
    // Rounds down to whole triangles: 100 indices allow 33.
    if (triangleCount * 3 > int(mIndices.size()))
        triangleCount = int(mIndices.size()) / 3;
    prepareDraw(vertexCount);
    glDrawElementsBaseVertex(GL_TRIANGLES, triangleCount * 3, GL_UNSIGNED_SHORT, nullptr,
                             mDrawBase);
}

// Uses two vertices per line, in the order written, and no indices. Too many lines are cut to
// whole ones: a capacity of 7 vertices allows 3.
void OpenGLDevice::drawLines(int lineCount)
{
    if (!mVertexBuffer || lineCount <= 0)
        return;
    if (lineCount * 2 > mVertexCapacity)
        lineCount = mVertexCapacity / 2;
    prepareDraw(lineCount * 2);
    glDrawArrays(GL_LINES, mDrawBase, lineCount * 2);
}

// Replaces level 0 of the texture and its size, then binds stage 0's texture again. Fails on an
// empty size or when GL reports an error. Data beyond the computed size is ignored.
bool OpenGLDevice::upload(GLuint texture, int width, int height, TextureFormat format,
                          const void* pixels, size_t dataSize)
{
    const size_t size = textureDataSize(width, height, format);
    if (size == 0)
        return false;
    std::vector<uint8_t> padded;
    // GL reads the full size whatever dataSize says, so short data is copied into a zero-filled
    // buffer to keep it from reading past the end.
    if (pixels && dataSize < size) {
        padded.assign(size, 0);
        std::memcpy(padded.data(), pixels, dataSize);
        pixels = padded.data();
    }
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    // Clears errors left by earlier calls, so that the check below speaks for this upload alone.
    // The limit keeps the loop finite if an error keeps coming back.
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
    }
    if (format == TextureFormat::RGBA8) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     pixels);
    } else {
        const GLenum internal = format == TextureFormat::DXT1   ? GL_COMPRESSED_RGBA_S3TC_DXT1_EXT
                                : format == TextureFormat::DXT3 ? GL_COMPRESSED_RGBA_S3TC_DXT3_EXT
                                                                : GL_COMPRESSED_RGBA_S3TC_DXT5_EXT;
        // Without pixels a compressed texture starts as zeroed blocks, while an RGBA8 one gets
        // storage with undefined contents.
        if (!pixels) {
            padded.assign(size, 0);
            pixels = padded.data();
        }
        glCompressedTexImage2D(GL_TEXTURE_2D, 0, internal, width, height, 0, GLsizei(size), pixels);
    }
    const bool ok = glGetError() == GL_NO_ERROR;
    glBindTexture(GL_TEXTURE_2D, mStage[0]);
    return ok;
}

// Returns 0 on failure and keeps no texture. Compressed formats are refused up front when the
// extension is absent.
TextureHandle OpenGLDevice::createTexture(int width, int height, TextureFormat format,
                                          const void* pixels, size_t dataSize)
{
    if (format != TextureFormat::RGBA8 && !mS3tc)
        return 0;
    GLuint texture = 0;
    glGenTextures(1, &texture);
    if (!upload(texture, width, height, format, pixels, dataSize)) {
        glDeleteTextures(1, &texture);
        return 0;
    }
    mTextures[texture] = TextureInfo{width, height, 0};
    return texture;
}

// Size and format may differ from before, since upload defines the image anew; the handle stays
// the same. Render targets are refused. The recorded size changes only after a successful upload.
bool OpenGLDevice::updateTexture(TextureHandle texture, int width, int height,
                                 TextureFormat format, const void* pixels, size_t dataSize)
{
    auto it = mTextures.find(texture);
    if (it == mTextures.end() || it->second.framebuffer)
        return false;
    if (format != TextureFormat::RGBA8 && !mS3tc)
        return false;
    if (!upload(texture, width, height, format, pixels, dataSize))
        return false;
    it->second.width = width;
    it->second.height = height;
    return true;
}

// The texture is taken out of the target and both stages first, so that no stored handle outlives
// it. Those calls don't alter mTextures, so the iterator stays valid until the erase. Unknown
// handles are ignored.
void OpenGLDevice::deleteTexture(TextureHandle texture)
{
    auto it = mTextures.find(texture);
    if (it == mTextures.end())
        return;
    if (mTarget == texture)
        setRenderTarget(0);
    for (int stage = 0; stage < 2; ++stage) {
        if (mStage[stage] == texture)
            setTexture(stage, 0);
    }
    if (it->second.framebuffer)
        glDeleteFramebuffers(1, &it->second.framebuffer);
    GLuint name = texture;
    glDeleteTextures(1, &name);
    mTextures.erase(it);
}

// Takes y from the top and returns RGBA rows top first for either source. With a back buffer 600
// high, y 10 and height 20 read GL rows 570 to 589, which are then reversed. An empty size or a
// handle that is no render target leaves rgba empty and returns false.
bool OpenGLDevice::readPixels(TextureHandle target, int x, int y, int width, int height,
                              std::vector<uint8_t>& rgba)
{
    rgba.clear();
    if (width <= 0 || height <= 0)
        return false;
    GLuint framebuffer = 0;
    int targetHeight = mBackBufferHeight;
    if (target) {
        auto it = mTextures.find(target);
        if (it == mTextures.end() || !it->second.framebuffer)
            return false;
        framebuffer = it->second.framebuffer;
        targetHeight = it->second.height;
    }
    rgba.assign(size_t(width) * size_t(height) * 4, 0);
    glFinish(); // llvmpipe may still be drawing into the target
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    // Render targets hold the top row first; the back buffer the bottom row.
    const int readY = target ? y : targetHeight - y - height;
    glReadPixels(x, readY, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, mTarget ? mTextures[mTarget].framebuffer : 0);
    if (!target) {
        const size_t row = size_t(width) * 4;
        std::vector<uint8_t> line(row);
        // Swaps rows from both ends towards the middle; with an odd height the middle row is
        // already in place.
        for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
            uint8_t* a = rgba.data() + size_t(top) * row;
            uint8_t* b = rgba.data() + size_t(bottom) * row;
            std::memcpy(line.data(), a, row);
            std::memcpy(a, b, row);
            std::memcpy(b, line.data(), row);
        }
    }
    return glGetError() == GL_NO_ERROR;
}

} // namespace

// Returns null on any failure. The device takes over the context, while the window stays the
// caller's and must outlive the device, whose destructor still uses it.
std::unique_ptr<GraphicsDevice> createOpenGLDevice(void* sdlWindow, int backBufferWidth,
                                                   int backBufferHeight)
{
    SDL_Window* window = static_cast<SDL_Window*>(sdlWindow);
    if (!window)
        return nullptr;
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context)
        return nullptr;
    if (SDL_GL_MakeCurrent(window, context) != 0) {
        SDL_GL_DeleteContext(context);
        return nullptr;
    }
    auto device = std::make_unique<OpenGLDevice>(window, context);
    // The device already owns the context, so its destructor deletes it here; deleting it again
    // would be a double free.
    if (!device->create(backBufferWidth, backBufferHeight))
        return nullptr;
    return device;
}

} // namespace platform
