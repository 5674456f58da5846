// The game's own field data, read from the runnable tree's archive as the game reads it, and
// checked against what the field code relies on.
#include "field_fixture.h"

#include <lua.hpp>
#include <map>
#include <set>

#include "field/actions.h"
#include "field/behavior_prototypes.h"
#include "animation/animation.h"
#include "field/particle_fx_drawable.h"
#include "field/sprite_drawable.h"
#include "field/wall_image_loader.h"
#include "render/sprite.h"
#include "files/file_system.h"
#include "files/kxp_reader.h"
#include "particles/particle_emitter.h"
#include "particles/particle_emitters.h"
#include "particles/particle_fx.h"
#include "script/config_manager.h"
#include "script/lua_script.h"
#include "textures/png_image.h"

namespace {

// Opens the game's real media through the archive reader and checks that the data keeps the rules
// the field code depends on. SetUp points the global data root at the runnable tree and creates
// the file system and configuration; field() then builds a configured field the first time a test
// asks for it. Most tests walk the loaded prototypes and their drawables and actions, while one
// reads the prototype script directly with Lua to see what loading would hide. Counters and size
// checks guard the loops, so that empty data cannot pass unnoticed.
class FieldMediaTest : public FieldTest {
protected:
    // The root has to be set before loadFileLists(), which looks for the lists below it. The path
    // ends in a slash because file names are appended to it.
    void SetUp() override
    {
        FieldTest::SetUp();
        mSavedRoot = gDataRootPath;
        gDataRootPath = std::string(KX_RUN_DIR) + "/media/";
        mFiles = std::make_unique<KX::FileSystem>();
        mConfig = std::make_unique<KX::ConfigManager>();
        mFiles->loadFileLists();
    }

    // The field goes first, while the configuration and file system it was loaded through still
    // exist. The global root is put back afterwards, so that later tests do not read from the
    // media tree.
    void TearDown() override
    {
        mField.reset();
        mConfig.reset();
        mFiles.reset();
        gDataRootPath = mSavedRoot;
        FieldTest::TearDown();
    }

    // Loads on first use and returns the same object for the rest of the test, so repeated calls
    // are cheap and see the same prototypes. A test that never calls it does not pay for the load.
    RecordingField& field()
    {
        if (!mField) {
            mField = std::make_unique<RecordingField>();
            mField->loadConfig();
        }
        return *mField;
    }

    std::string mSavedRoot;
    std::unique_ptr<KX::FileSystem> mFiles;
    std::unique_ptr<KX::ConfigManager> mConfig;
};

// A table as text that does not depend on Lua's order of keys.
std::string canonical(lua_State* state, int index)
{
    // Numbers go through std::to_string with six decimals and strings get quotes, so the number 1
    // and the string '1' stay different. A table { Size = 2 } becomes {'Size'=2.000000,}.
    switch (lua_type(state, index)) {
    case LUA_TNUMBER:
        return std::to_string(lua_tonumber(state, index));
    case LUA_TSTRING:
        return std::string("'") + lua_tostring(state, index) + "'";
    case LUA_TTABLE: {
        // A relative index would point elsewhere once keys and values are pushed, so it is made
        // absolute first: -1 with five values on the stack becomes 5.
        const int table = index < 0 ? lua_gettop(state) + index + 1 : index;
        // The sorted map removes Lua's order: pairs are written by key text, whatever order
        // lua_next delivers them in.
        std::map<std::string, std::string> fields;
        lua_pushnil(state);
        while (lua_next(state, table)) {
            // The key is turned into text from a copy, because lua_next needs the original key
            // unchanged to find the next pair.
            lua_pushvalue(state, -2);
            const std::string key = canonical(state, -1);
            lua_pop(state, 1);
            fields[key] = canonical(state, -1);
            // Pops the value and leaves the key on the stack for the next lua_next call.
            lua_pop(state, 1);
        }
        std::string text = "{";
        for (const auto& [key, value] : fields)
            text += key + "=" + value + ",";
        return text + "}";
    }
    default:
        return lua_typename(state, lua_type(state, index));
    }
}

TEST_F(FieldMediaTest, TheFieldDataComesFromTheArchive)
{
    for (const char* name : {"gamefield_lua", "chip_prototypes_lua", "chips_sprites", "field_png", "chip_burst_fx",
                             "ice_shatter_fx", "torch_flame_fx", "group_destroyer_fx", "cross_hor_fx", "cross_ver_fx",
                             "time_destroyed_fx", "hint_fx", "level_c_1_1_lua", "level_c_1_2_lua", "level_c_1_3_lua",
                             "wallmask_lua", "wallmask_central_png", "wallmask_bottom_right_png", "wall_stone_png",
                             "wall_steel_png"}) {
        // A file found outside the archive would have another class and fail the cast. A name that
        // cannot be opened fails as well, since casting a null pointer gives null.
        std::unique_ptr<KX::File> file(KX::FileSystem::instance->open(name));
        EXPECT_NE(dynamic_cast<KX::KXPFile*>(file.get()), nullptr) << name;
    }
    RecordingField& f = field();
    EXPECT_EQ(f.mGridWidth, 21);
    EXPECT_EQ(f.mGridHeight, 15);
    EXPECT_EQ(f.mCellSize, 43);
    EXPECT_EQ(f.mGridOffsetX, 26);
    EXPECT_EQ(f.mGridOffsetY, 60);
    // Rows 1 to 15 and the spawn row fit the virtual screen.
    EXPECT_LE(f.mGridOffsetX + f.mGridWidth * f.mCellSize, 1024);
    // The right edge is 26 + 21 * 43 = 929 and the bottom edge 60 + 16 * 43 = 748. A larger cell
    // or grid soon breaks the second limit, which has 20 pixels to spare.
    EXPECT_LE(f.mGridOffsetY + (f.mGridHeight + 1) * f.mCellSize, 768);
    EXPECT_GT(f.mChipManager->mPrototypes.size(), 40u);
}

TEST_F(FieldMediaTest, PrototypesMeetWhatTheFieldNeeds)
{
    ChipManager& manager = *field().mChipManager;
    // Plain chips in every colour: "Random" chips and the colours of the unlimited game use them.
    for (const char* name : {"Simple_R", "Simple_G", "Simple_B", "Simple_Y", "Simple_M"}) {
        // An assertion rather than an expectation, because at() on the next line throws for a
        // missing name.
        ASSERT_EQ(manager.mPrototypes.count(name), 1u) << name;
        EXPECT_EQ(manager.mPrototypes.at(name)->mBehaviors.base()->mType, BT_REGULAR);
    }
    EXPECT_EQ(manager.mPrototypes.count("Metal"), 1u);

    // Every behaviour the field and the actions create at run time has a prototype in every
    // colour a chip can have.
    std::set<BehaviorType> created = {BT_SINGLE_ICE, BT_MEDIUM_ICE, BT_DOUBLE_ICE, BT_SINGLE_CHAINS,
                                      BT_SINGLE_CHAINS_T2};
    for (const auto& [name, prototype] : manager.mPrototypes) {
        // A counter above 32768 could never pass a draw.
        EXPECT_LE(prototype->mDropRate, 32768.0f) << name;
        EXPECT_GE(prototype->mDropRate, 1.0f) << name;
        // Adds the types that the prototypes' own actions create, on destruction or while idle, to
        // the fixed set above. A new AddBehavior action in the script is therefore covered without
        // changing this test.
        for (const Behavior& behavior : prototype->mBehaviors)
            for (const auto& group : {&behavior.mOnDestroyActions, &behavior.mOnIdleActions})
                for (const auto& action : *group)
                    if (const auto* add = dynamic_cast<const AddBehavior*>(action.get()))
                        created.insert(add->mBehaviorType);
    }
    // Each type is asked for in all five colour groups, 0 to 4, since the chip that receives the
    // behaviour may have any of them.
    for (BehaviorType type : created)
        for (int colorGroup = 0; colorGroup < 5; ++colorGroup)
            EXPECT_NE(manager.mBehaviorPrototypes.createExact(type, colorGroup), nullptr)
                << "type " << type << ", colour " << colorGroup;
}

TEST_F(FieldMediaTest, EffectsOfHitsEndAndTorchesFlare)
{
    ChipManager& manager = *field().mChipManager;
    size_t effects = 0;
    for (const auto& [name, prototype] : manager.mPrototypes) {
        SCOPED_TRACE(name);
        for (const Behavior& behavior : prototype->mBehaviors) {
            // A field effect is dropped only once it is dead.
            for (const auto& drawable : behavior.mOnDestroyDrawables) {
                auto* particles = dynamic_cast<ParticleFXDrawable*>(drawable.get());
                // Stops the test at once, since the lines below use the pointer.
                ASSERT_NE(particles, nullptr) << "only particle effects end by themselves";
                ASSERT_NE(particles->mEffect, nullptr);
                // A looped emitter keeps producing particles, so its effect would never die and
                // would stay in the field after the hit. One looped emitter among several is
                // enough to cause this.
                for (const KX::ParticleEmitter* emitter : particles->mEffect->mParticleEmitters)
                    EXPECT_FALSE(emitter->mLooped) << particles->mEffectName;
                ++effects;
            }
        }
    }
    // Without this the test would pass if no prototype had a destroy effect at all.
    EXPECT_GT(effects, 0u);
    // The field's own effect items end too.
    for (const ParticleFXDrawable* item : {field().mGroupDestroyerFx.get(), field().mCrossHorFx.get(),
                                           field().mCrossVerFx.get()}) {
        ASSERT_NE(item->mEffect, nullptr);
        for (const KX::ParticleEmitter* emitter : item->mEffect->mParticleEmitters)
            EXPECT_FALSE(emitter->mLooped) << item->mEffectName;
    }
    // A hit next to a torch restarts the effect of its base behaviour's fourth idle drawable.
    const Behavior& torch = *manager.mPrototypes.at("Torch")->mBehaviors.base();
    // The flame is found by its position alone, so the order of the torch's idle drawables in the
    // script matters: a drawable inserted before it would move the flame away from index 3.
    ASSERT_GE(torch.mOnIdleDrawables.size(), 4u);
    const auto* flame = dynamic_cast<const ParticleFXDrawable*>(&torch.mOnIdleDrawables[3]);
    ASSERT_NE(flame, nullptr);
    EXPECT_NE(flame->mEffect, nullptr);
}

// The middle of where an emitter starts its particles, from the effect's position.
KX::Vector2 emitterMiddle(const KX::ParticleEmitter& emitter)
{
    // A box adds the centre of its rectangle and a quad the average of its four corners; other
    // emitters start at their position. A box reaching from 10 to 30 across adds 20 to x.
    KX::Vector2 middle = emitter.mPosition;
    if (const auto* box = dynamic_cast<const KX::ParticleBoxEmitter*>(&emitter)) {
        middle = middle + KX::Vector2((box->mRect.mLeft + box->mRect.mRight) / 2, (box->mRect.mTop + box->mRect.mBottom) / 2);
    } else if (const auto* quad = dynamic_cast<const KX::ParticleQuadEmitter*>(&emitter)) {
        middle = middle + (quad->mPointLeftTop + quad->mPointLeftBottom + quad->mPointRightTop + quad->mPointRightBottom) * 0.25f;
    }
    return middle;
}

// How chips draw: a drawable is drawn at the chip's top-left pixel, a sprite as one quad of a
// cell's size whose animation may set only its source rectangle, scale, angle and turning
// centre (the field writes position and colour every frame); an effect's emitters sit inside
// the cell.
TEST_F(FieldMediaTest, ChipDrawablesFitTheirCell)
{
    RecordingField& f = field();
    const KX::Vector2 cell(float(f.mCellSize), float(f.mCellSize));
    size_t sprites = 0, effects = 0;
    for (const auto& [name, prototype] : f.mChipManager->mPrototypes) {
        SCOPED_TRACE(name);
        for (const Behavior& behavior : prototype->mBehaviors) {
            // All five groups are checked, because drawables of each are placed at the same
            // top-left pixel of the chip.
            for (const auto* group : {&behavior.mOnIdleDrawables, &behavior.mOnSelectDrawables,
                                      &behavior.mOnDestroyDrawables, &behavior.mHotspotDrawables,
                                      &behavior.mInGroupDrawables}) {
                for (const auto& drawable : *group) {
                    if (const auto* picture = dynamic_cast<const SpriteDrawable*>(drawable.get())) {
                        ++sprites;
                        const KX::Sprite& sprite = *picture->mSprite;
                        EXPECT_FALSE(sprite.mHasMesh);
                        EXPECT_EQ(sprite.mSizeX, 1u);
                        EXPECT_EQ(sprite.mSizeY, 1u);
                        // The sprite must match the cell exactly: a smaller picture would leave a
                        // gap and a larger one would overlap the neighbours.
                        EXPECT_EQ(sprite.mSize, cell);
                        if (const auto* animated = dynamic_cast<const AnimSpriteDrawable*>(picture)) {
                            ASSERT_NE(animated->mAnimation, nullptr);
                            // With a single frame there would be nothing to animate.
                            EXPECT_GT(animated->mAnimation->frameCount(), 1u);
                            // A missing track and an inactive one are both fine. Only an active
                            // position or colour track is a mistake in the data, as its values
                            // would be lost.
                            const auto* pos = dynamic_cast<const KX::Animation::Container<KX::Vector2>*>(
                                animated->mAnimation->findContainer("pos"));
                            const auto* color = dynamic_cast<const KX::Animation::Container<KX::Color>*>(
                                animated->mAnimation->findContainer("color"));
                            EXPECT_TRUE(!pos || !pos->mActive) << "an animated position is overwritten";
                            EXPECT_TRUE(!color || !color->mActive) << "an animated colour is overwritten";
                        }
                    } else if (const auto* particles = dynamic_cast<const ParticleFXDrawable*>(drawable.get())) {
                        ASSERT_NE(particles->mEffect, nullptr) << particles->mEffectName;
                        for (const KX::ParticleEmitter* emitter : particles->mEffect->mParticleEmitters) {
                            ++effects;
                            // The middle is compared, not the whole area, so particles may spill
                            // over the edge. A middle exactly on the border fails, which also
                            // catches an emitter left at the cell's corner (0, 0).
                            const KX::Vector2 middle = emitterMiddle(*emitter);
                            EXPECT_GT(middle.x, 0.0f) << particles->mEffectName;
                            EXPECT_GT(middle.y, 0.0f) << particles->mEffectName;
                            EXPECT_LT(middle.x, cell.x) << particles->mEffectName;
                            EXPECT_LT(middle.y, cell.y) << particles->mEffectName;
                        }
                    }
                }
            }
        }
    }
    // Guards the loops above: if the drawables were not loaded or the casts stopped matching,
    // nothing would be checked.
    EXPECT_GT(sprites, 100u);
    EXPECT_GT(effects, 0u);

    // A hit next to a torch feeds it: the torch's destroy actions refuse the hit.
    const Behavior& torch = *f.mChipManager->mPrototypes.at("Torch")->mBehaviors.base();
    bool feeds = false;
    // One matching action is enough, at any place in the list.
    for (const auto& action : torch.mOnDestroyActions)
        feeds = feeds || dynamic_cast<const IncreaseBrightness*>(action.get()) != nullptr;
    EXPECT_TRUE(feeds);
}

TEST_F(FieldMediaTest, PrototypeScriptRules)
{
    // The script is read directly and not through the loaded prototypes, because loading drops a
    // second prototype of the same name and would hide the duplicates looked for here.
    std::unique_ptr<KX::File> file(KX::FileSystem::instance->open("chip_prototypes_lua"));
    ASSERT_NE(file, nullptr);
    std::string text(size_t(file->size()), '\0');
    ASSERT_EQ(file->read(text.data(), int(text.size())), int(text.size()));
    lua_State* state = KX::newLuaState();
    // The buffer is compiled first and then run; both calls return 0 on success. Running it
    // defines the global table fetched next.
    ASSERT_EQ(luaL_loadbuffer(state, text.data(), text.size(), "chip_prototypes_lua"), 0);
    ASSERT_EQ(lua_pcall(state, 0, 0, 0), 0);
    lua_getglobal(state, "ChipPrototypes");
    ASSERT_TRUE(lua_istable(state, -1));

    // One behaviour per type and colour: a saved level and the field's own additions find a
    // behaviour by its type and colour only.
    std::map<std::pair<int, int>, std::string> behaviours;
    std::set<std::string> names;
    std::set<std::string> sounds;
    // Lua arrays start at 1 and the walk ends at the first nil. That nil is popped before leaving,
    // so the script's table is on top of the stack again.
    for (int i = 1;; ++i) {
        lua_rawgeti(state, -1, i);
        if (lua_isnil(state, -1)) {
            lua_pop(state, 1);
            break;
        }
        lua_getfield(state, -1, "Name");
        const std::string name = lua_isstring(state, -1) ? lua_tostring(state, -1) : "";
        lua_pop(state, 1);
        SCOPED_TRACE(name);
        // insert() reports false in its second part when the name was there already.
        EXPECT_TRUE(names.insert(name).second) << "a later prototype of a name is dropped";
        // The refill's family reset and the unlimited game's colours look for these in names.
        for (const char* suffix : {"_R", "_G", "_B", "_Y", "_M"})
            EXPECT_EQ(name.find(suffix), std::string::npos);

        lua_getfield(state, -1, "Behavior");
        ASSERT_TRUE(lua_istable(state, -1));
        // The first behaviour decides for the whole prototype whether it exists in five colours.
        // Here a missing MultipleColors means a single version.
        lua_rawgeti(state, -1, 1);
        lua_getfield(state, -1, "MultipleColors");
        const bool multiple = lua_isnumber(state, -1) && lua_tonumber(state, -1) != 0;
        // Removes the flag and the first behaviour together, leaving the Behavior table on top for
        // the loop.
        lua_pop(state, 2);
        const std::vector<std::string> suffixes =
            multiple ? std::vector<std::string>{"_R", "_G", "_B", "_M", "_Y"} : std::vector<std::string>{""};
        for (int b = 1;; ++b) {
            lua_rawgeti(state, -1, b);
            if (lua_isnil(state, -1)) {
                lua_pop(state, 1);
                break;
            }
            lua_getfield(state, -1, "Name");
            const BehaviorType type = behaviorTypeFromName(lua_isstring(state, -1) ? lua_tostring(state, -1) : "");
            lua_pop(state, 1);
            lua_getfield(state, -1, "MultipleColors");
            // For a single behaviour a missing MultipleColors counts as coloured, the opposite of
            // the default used for the prototype above.
            const bool suffixed = !lua_isnumber(state, -1) || lua_tonumber(state, -1) != 0;
            lua_pop(state, 1);
            lua_getfield(state, -1, "onDestroySound");
            if (lua_isstring(state, -1))
                sounds.insert(lua_tostring(state, -1));
            lua_pop(state, 1);
            // By now the fields read above are popped, so the behaviour table is on top and is
            // described whole, nested tables included.
            const std::string description = canonical(state, -1);
            for (const std::string& suffix : suffixes) {
                const std::string look = description + (suffixed ? suffix : "");
                // try_emplace keeps the first look and returns it, so several prototypes may
                // repeat the very same behaviour. The check fails when a second one has the same
                // type and colour but any other value.
                const auto [at, inserted] = behaviours.try_emplace({type, colorGroupFromSuffix(suffix)}, look);
                EXPECT_TRUE(inserted || at->second == look)
                    << "a second behaviour of type " << type << " in colour " << suffix;
            }
            lua_pop(state, 1);
        }
        // Removes the Behavior table and the prototype entry, so the next round indexes the outer
        // table again.
        lua_pop(state, 2);
    }
    // Names and sounds were copied into C++ strings, so they outlive the Lua state and can be
    // compared below.
    lua_close(state);
    EXPECT_GT(names.size(), 20u);

    // Destroy sounds are played by slot, so they must be in the sound list.
    KX::LuaScript list;
    ASSERT_TRUE(list.load("sound_resources_lua"));
    ASSERT_TRUE(list.openTable("SoundResources"));
    std::set<std::string> listed;
    // Each entry is opened, read and closed again before the iterator moves on; an unclosed table
    // would leave the script positioned inside the entry.
    for (KX::LuaTableIterator entry(list); entry; entry.next()) {
        ASSERT_TRUE(list.openCurrentTable());
        std::string name;
        list.getString("filename", &name);
        listed.insert(name);
        list.closeTable();
    }
    list.closeTable();
    // An empty set would make the loop below pass without checking a single sound.
    EXPECT_FALSE(sounds.empty());
    for (const std::string& sound : sounds)
        EXPECT_EQ(listed.count(sound), 1u) << sound;
}

TEST_F(FieldMediaTest, TheChipHotspotSweepsTheWholeGridEachPeriod)
{
    const RecordingField& f = field();
    // The last cell to shine is the bottom-right one, column width - 1 and row height.
    const float lastStart = float(f.mGridWidth - 1 + f.mGridHeight) * 0.5f * f.mChipHotspotAnimationSpeed *
                            f.mChipHotspotDelayCoeff;
    // On the 21 by 15 grid the last cell starts after (20 + 15) * 0.5 = 17.5 steps of speed times
    // delay coefficient. Its own shine must still end within the period, or the next sweep would
    // begin before this one is over.
    EXPECT_LE(lastStart + f.mChipHotspotAnimationSpeed, f.mChipHotspotPeriod);
}

TEST_F(FieldMediaTest, WallMasksAreHardEdgedCellsAndTheWallPicturesFollowTheGrid)
{
    const int cell = field().mCellSize;
    WallImageLoader loader;
    // The masks are there as soon as the loader is constructed, and the loops below cover all
    // five.
    ASSERT_EQ(loader.mMasks.size(), 5u);
    loader.checkMasks(cell);
    for (const auto& [index, mask] : loader.mMasks) {
        int opaque = 0;
        for (int y = 0; y < mask->height(); ++y) {
            for (int x = 0; x < mask->width(); ++x) {
                // Rows are found through the pitch, which may be larger than the width times four.
                // The first of a pixel's four bytes is enough to judge the mask.
                const std::uint8_t red = mask->data()[size_t(y) * size_t(mask->pitch()) + size_t(x) * 4];
                // Soft edges would darken: the picture is premultiplied, drawn with straight alpha.
                ASSERT_TRUE(red == 0 || red == 255) << "mask " << index << " at " << x << ", " << y;
                opaque += red == 255 ? 1 : 0;
            }
        }
        // The central mask hides nothing. The others cut part of the cell away but must keep more
        // than half of it.
        if (index == WallImageLoader::MASK_CENTRAL)
            EXPECT_EQ(opaque, mask->width() * mask->height());
        else
            EXPECT_GT(opaque, mask->width() * mask->height() / 2) << "mask " << index;
    }
    // A wall corner keeps the cell's corner on its own side and drops the far one.
    const auto red = [&](int index, int x, int y) {
        KX::Image& mask = *loader.mMasks.at(index);
        return mask.data()[size_t(y) * size_t(mask.pitch()) + size_t(x) * 4];
    };
    // The top-left mask is full at its bottom-right pixel and empty at (0, 0); the bottom-right
    // mask is the reverse. Swapped mask pictures would fail here although their opaque counts look
    // right.
    EXPECT_EQ(red(WallImageLoader::MASK_TOP_LEFT, cell - 1, cell - 1), 255);
    EXPECT_EQ(red(WallImageLoader::MASK_TOP_LEFT, 0, 0), 0);
    EXPECT_EQ(red(WallImageLoader::MASK_BOTTOM_RIGHT, 0, 0), 255);
    EXPECT_EQ(red(WallImageLoader::MASK_BOTTOM_RIGHT, cell - 1, cell - 1), 0);

    for (const char* name : {"wall_stone_png", "wall_steel_png"}) {
        KX::PngImage picture;
        picture.load(name, "default");
        // The picture must hold a whole number of cells each way, so that it lines up with the
        // grid wherever it repeats. With cells of 43 a width of 86 fits and 100 does not.
        EXPECT_EQ(picture.width() % cell, 0) << name;
        EXPECT_EQ(picture.height() % cell, 0) << name;
        bool opaque = true;
        // Alpha is the fourth byte of each pixel. The results are gathered in one flag, so a
        // transparent picture gives one failure and not one for each pixel.
        for (int i = 0; i < picture.width() * picture.height(); ++i)
            opaque = opaque && picture.data()[size_t(i) * 4 + 3] == 255;
        EXPECT_TRUE(opaque) << name;
    }
}

} // namespace
