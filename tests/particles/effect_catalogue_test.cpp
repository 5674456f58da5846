// Every effect the game's package lists name, read from the built data.kxp: its file names only
// known classes and writes every member (a member left out reads as zero), it runs for five
// seconds without a fatal report or a value that is not finite, and it behaves as its owner in
// the game needs (one-shots die, layered effects are released, driven box emitters are boxes).
// Effects added to the lists later are checked by the general tests without a change here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <pugixml.hpp>
#include <set>
#include <string>
#include <vector>

#include "animation/animation.h"
#include "archives/object_factory.h"
#include "archives/xml_oarchive.h"
#include "core/random.h"
#include "core/timer_manager.h"
#include "files/file_system.h"
#include "files/kxp_reader.h"
#include "particles/particle_affector.h"
#include "particles/particle_emitters.h"
#include "particles/particle_fx.h"
#include "particles/particle_system.h"
#include "render/sprite.h"
#include "render/sprite_manager.h"
#include "support/game_media.h"
#include "textures/texture_manager.h"

namespace {

constexpr float STEP = 1.0f / 60.0f;
constexpr int FIVE_SECONDS = 5 * 60;

// The effects that the game's code asks for by name.
const char* const NAMED_BY_CODE[] = {
    "hint_fx", "field_fx", "group_destroyer_fx", "cross_hor_fx", "cross_ver_fx", "time_destroyed_fx",
    "combo3_fx", "combo4_fx", "combo5_fx", "combo6_fx", "combo7_fx", "combo8_fx", "combo9_fx", "combo10_fx",
    "combo11_fx", "no_moves_fx", "star_window_fx", "star2_fx", "time_trail_fx", "inscription_fx",
    "time_star_fx", "level_complete_fx", "plus30sec_fx", "time_is_up_fx", "flask_fx", "balls_fx",
    // the effect of the level-statistics window's "statBarFX" widget
    "stat_bar_fx",
};

// Played once each time their owner starts them, then dropped or left dead until the next start.
const char* const ONE_SHOTS[] = {
    "field_fx", "group_destroyer_fx", "cross_hor_fx", "cross_ver_fx", "combo3_fx", "combo4_fx", "combo5_fx",
    "combo6_fx", "combo7_fx", "combo8_fx", "combo9_fx", "combo10_fx", "combo11_fx", "no_moves_fx",
    "star_window_fx", "star2_fx", "inscription_fx", "time_star_fx", "level_complete_fx", "plus30sec_fx",
    "time_is_up_fx",
};

// Running for as long as their screen shows.
const char* const LOOPED[] = {"hint_fx", "flask_fx", "balls_fx", "stat_bar_fx", "time_trail_fx"};

// The code sets the rectangle and the rate of their first two emitters.
const char* const DRIVEN_BOXES[] = {"flask_fx", "stat_bar_fx"};

bool finite(float v)
{
    return std::isfinite(v);
}

bool finite(const KX::Vector2& v)
{
    return finite(v.x) && finite(v.y);
}

// The live particles of the emitter and their tails, all finite.
bool finiteParticles(const KX::ParticleEmitter& emitter)
{
    for (int i = 0; i < emitter.capacity(); ++i) {
        const KX::Particle& p = emitter.particles()[i];
        if (p.mDead)
            continue;
        if (!finite(p.mPosition) || !finite(p.mAngle) || !finite(p.mScaleX) || !finite(p.mScaleY) ||
            !finite(p.mLife))
            return false;
        if (p.mTail) {
            for (int s = 0; s < p.mTail->count(); ++s) {
                for (const KX::Vector2& c : p.mTail->segment(p.mTail->head() - s).mCorners) {
                    if (!finite(c))
                        return false;
                }
            }
        }
    }
    return true;
}

int liveParticles(const KX::ParticleFX& effect)
{
    int live = 0;
    for (const KX::ParticleEmitter* emitter : effect.mParticleEmitters)
        live += emitter->liveCount();
    return live;
}

// What an effect did over a run.
struct RunResult {
    bool finite = true;
    int steps = 0;                 // taken before the run stopped
    std::vector<int> mostLive;     // per emitter
    std::vector<int> longestTail;  // per emitter, in segments
};

// Steps the effect at 60 Hz until `until` says stop or the steps run out, checking every value.
RunResult run(KX::ParticleFX& effect, int steps, const std::function<bool()>& until = {})
{
    RunResult result;
    result.mostLive.assign(effect.mParticleEmitters.size(), 0);
    result.longestTail.assign(effect.mParticleEmitters.size(), 0);
    for (; result.steps < steps; ++result.steps) {
        if (until && until())
            break;
        effect.update(STEP);
        for (size_t e = 0; e < effect.mParticleEmitters.size(); ++e) {
            const KX::ParticleEmitter& emitter = *effect.mParticleEmitters[e];
            if (!finiteParticles(emitter))
                result.finite = false;
            result.mostLive[e] = std::max(result.mostLive[e], emitter.liveCount());
            for (int i = 0; i < emitter.capacity(); ++i) {
                const KX::Particle& p = emitter.particles()[i];
                if (!p.mDead && p.mTail)
                    result.longestTail[e] = std::max(result.longestTail[e], p.mTail->count());
            }
        }
    }
    return result;
}

// The game's built media and the managers that effects need.
class EffectCatalogueTest : public ::testing::Test {
protected:
    EffectCatalogueTest()
    {
        mSprites = std::make_unique<KX::SpriteManager>();
        mTextures = std::make_unique<KX::TextureManager>();
        mSystem = std::make_unique<KX::ParticleSystem>();
        mSystem->mAutoUpdate = false; // as the game has it
        KX::srand(1);
    }

    ~EffectCatalogueTest() override
    {
        mSystem.reset();
        mTextures.reset();
        mSprites.reset();
    }

    // Every listed effect: the resources of package "default" whose files are under effects/.
    std::vector<std::string> listedEffects()
    {
        std::vector<std::string> names;
        const auto& packages = mMedia.files().packages();
        const auto it = packages.find("default");
        if (it == packages.end())
            return names;
        for (const auto& [name, fileName] : it->second) {
            if (fileName.rfind("effects/", 0) == 0)
                names.push_back(name);
        }
        return names;
    }

    KX::ParticleFX* create(const std::string& name)
    {
        KX::ParticleFX* effect = mSystem->createParticleFX(name);
        EXPECT_NE(effect, nullptr) << name;
        return effect;
    }

    // The system's tick at 60 Hz until no layered effect is left; the ticks it took.
    int tickUntilReleased(int most)
    {
        mTimer.mFrameTime = STEP;
        int ticks = 0;
        for (; ticks < most && mSystem->layeredCount() > 0; ++ticks)
            mSystem->update();
        return ticks;
    }

    GameMedia mMedia;
    KX::ObjectFactory mFactory;
    KX::TimerManager mTimer;
    std::unique_ptr<KX::SpriteManager> mSprites;
    std::unique_ptr<KX::TextureManager> mTextures;
    std::unique_ptr<KX::ParticleSystem> mSystem;
};

// The element a freshly made object of the class writes: every member it has, with the
// attributes of each. None for a class the factory does not make in that family.
class Reference {
public:
    enum class Family { EMITTER, AFFECTOR };

    bool make(Family family, const std::string& className)
    {
        return family == Family::EMITTER ? make<KX::ParticleEmitter>(className) : make<KX::ParticleAffector>(className);
    }

    bool makeEffect()
    {
        KX::XmlOArchive archive;
        KX::ParticleFX effect;
        archive & KX::nvp("object", effect);
        return parse(archive.text());
    }

    pugi::xml_node node() const { return mDocument.child("root").child("object"); }

private:
    // The base class for an empty name, as the reader makes it.
    template <class Base>
    bool make(const std::string& className)
    {
        Base* object = className.empty() ? KX::constructObject<Base>()
                                         : KX::ObjectFactory::instance->create<Base>(className);
        if (!object)
            return false;
        KX::XmlOArchive archive;
        archive & KX::nvp("object", *object);
        KX::destroyObject(object);
        return parse(archive.text());
    }

    bool parse(const std::string& text) { return bool(mDocument.load_string(text.c_str())); }

    pugi::xml_document mDocument;
};

// Walks a file's object element against the reference of its class, collecting what is missing
// or unknown, each with its path in the file.
class MemberCheck {
public:
    std::vector<std::string> mProblems;

    void object(pugi::xml_node file, pugi::xml_node reference, const std::string& path)
    {
        for (pugi::xml_attribute a : reference.attributes()) {
            if (!file.attribute(a.name()))
                mProblems.push_back(path + " has no attribute " + a.name());
        }
        for (pugi::xml_node member : reference.children()) {
            const std::string name = member.name();
            const std::string where = path + "/" + name;
            pugi::xml_node found = file.child(name.c_str());
            if (!found) {
                mProblems.push_back(where + " is missing");
                continue;
            }
            if (name == "mParticleEmitters")
                pointers(found, Reference::Family::EMITTER, where);
            else if (name == "mParticleAffectors")
                pointers(found, Reference::Family::AFFECTOR, where);
            else if (member.attribute("sz"))
                elements(found, member.child("e0"), where);
            else
                object(found, member, where);
        }
    }

private:
    // Each element e0, e1, ... of a vector member; a problem for each one that is missing.
    template <class Each>
    void eachElement(pugi::xml_node file, const std::string& path, Each each)
    {
        const int count = file.attribute("sz").as_int(-1);
        if (count < 0) {
            mProblems.push_back(path + " has no count");
            return;
        }
        for (int i = 0; i < count; ++i) {
            const std::string name = "e" + std::to_string(i);
            if (pugi::xml_node element = file.child(name.c_str()))
                each(element, path + "/" + name);
            else
                mProblems.push_back(path + "/" + name + " is missing");
        }
    }

    // A vector of plain objects (curve lines, keys): each element as the reference's first.
    void elements(pugi::xml_node file, pugi::xml_node reference, const std::string& path)
    {
        eachElement(file, path, [&](pugi::xml_node element, const std::string& where) {
            if (reference)
                object(element, reference, where);
            // A plain object's class must be empty: only pointers name theirs.
            if (element.attribute("class_name").value()[0] != '\0')
                mProblems.push_back(where + " names a class");
        });
    }

    // A vector of emitter or affector pointers: each element as a fresh object of its class.
    void pointers(pugi::xml_node file, Reference::Family family, const std::string& path)
    {
        eachElement(file, path, [&](pugi::xml_node element, const std::string& where) {
            const std::string className = element.attribute("class_name").value();
            Reference reference;
            if (reference.make(family, className))
                object(element, reference.node(), where + "(" + className + ")");
            else
                mProblems.push_back(where + " names the unknown class \"" + className + "\"");
        });
    }
};

} // namespace

TEST_F(EffectCatalogueTest, EveryEffectTheCodeNamesIsListedAndEveryBuiltFileIsPackedAndListed)
{
    const std::vector<std::string> listed = listedEffects();
    const std::set<std::string> names(listed.begin(), listed.end());
    for (const char* name : NAMED_BY_CODE)
        EXPECT_TRUE(names.count(name)) << name << " is not listed";

    // What the effect tool wrote: every file, by its name, is listed and read from the archive.
    std::set<std::string> built;
    for (const auto& entry : std::filesystem::directory_iterator(gDataRootPath + "effects"))
        built.insert(entry.path().stem().string());
    EXPECT_EQ(built, names);
    for (const std::string& name : listed) {
        std::unique_ptr<KX::File> file(mMedia.files().open(name, "default"));
        EXPECT_NE(dynamic_cast<KX::KXPFile*>(file.get()), nullptr) << name << " is not in data.kxp";
    }
}

TEST_F(EffectCatalogueTest, EveryEffectFileNamesKnownClassesAndWritesEveryMember)
{
    Reference effectReference;
    ASSERT_TRUE(effectReference.makeEffect());
    for (const std::string& name : listedEffects()) {
        SCOPED_TRACE(name);
        std::unique_ptr<KX::File> file(mMedia.files().open(name, "default"));
        ASSERT_NE(file, nullptr);
        std::string text(size_t(file->size()), '\0');
        ASSERT_EQ(file->read(text.data(), int(text.size())), int(text.size()));
        pugi::xml_document document;
        ASSERT_TRUE(document.load_string(text.c_str()));
        pugi::xml_node effect = document.child("root").child("ParticleFX");
        ASSERT_TRUE(effect) << "no root/ParticleFX";
        EXPECT_STREQ(effect.attribute("class_name").value(), "");
        EXPECT_GT(effect.child("mParticleEmitters").attribute("sz").as_int(), 0) << "no emitter";

        MemberCheck check;
        check.object(effect, effectReference.node(), "ParticleFX");
        for (const std::string& problem : check.mProblems)
            ADD_FAILURE() << problem;
    }
}

TEST_F(EffectCatalogueTest, EveryEffectRunsFiveSecondsFiniteAndEveryEmitterAndTailShows)
{
    for (const std::string& name : listedEffects()) {
        SCOPED_TRACE(name);
        KX::ParticleFX* effect = create(name);
        ASSERT_NE(effect, nullptr);
        for (size_t e = 0; e < effect->mParticleEmitters.size(); ++e) {
            const KX::ParticleEmitter& emitter = *effect->mParticleEmitters[e];
            SCOPED_TRACE("emitter " + std::to_string(e));
            EXPECT_GT(emitter.mMaxParticlesCount, 0);
            ASSERT_NE(emitter.sprite(), nullptr);
            // A tail writes the four corners of a one-cell grid: a sprite with a mesh has more.
            if (emitter.mUseTails) {
                EXPECT_FALSE(emitter.sprite()->mHasMesh);
                EXPECT_EQ(emitter.sprite()->mSizeX, 1u);
                EXPECT_EQ(emitter.sprite()->mSizeY, 1u);
            }
        }
        // Owners move their effects; some of them every frame.
        const KX::Vector2 start = effect->mPosition;
        const RunResult result = run(*effect, FIVE_SECONDS, [&] {
            effect->mPosition.x += 0.5f;
            return false;
        });
        effect->mPosition = start;
        EXPECT_TRUE(result.finite);
        for (size_t e = 0; e < effect->mParticleEmitters.size(); ++e) {
            SCOPED_TRACE("emitter " + std::to_string(e));
            EXPECT_GT(result.mostLive[e], 0) << "never emits";
            // Three segments is the tail a particle starts with; one that never grows past them
            // fades faster than its particle moves.
            if (effect->mParticleEmitters[e]->mUseTails) {
                EXPECT_GT(result.longestTail[e], 3) << "its tail never grows";
            }
        }
        mSystem->releaseParticleFX(effect);
    }
}

TEST_F(EffectCatalogueTest, OneShotsDieAndLoopedEffectsKeepGoing)
{
    for (const char* name : ONE_SHOTS) {
        SCOPED_TRACE(name);
        KX::ParticleFX* effect = create(name);
        ASSERT_NE(effect, nullptr);
        EXPECT_FALSE(effect->isLooped());
        // Twice: a restarted effect plays again, as the owners restart them.
        for (int play = 0; play < 2; ++play) {
            const RunResult result = run(*effect, FIVE_SECONDS, [&] { return effect->isDead(); });
            EXPECT_TRUE(effect->isDead()) << "play " << play;
            EXPECT_GT(*std::max_element(result.mostLive.begin(), result.mostLive.end()), 0) << "play " << play;
            effect->restart();
        }
        mSystem->releaseParticleFX(effect);
    }
    for (const char* name : LOOPED) {
        SCOPED_TRACE(name);
        KX::ParticleFX* effect = create(name);
        ASSERT_NE(effect, nullptr);
        run(*effect, FIVE_SECONDS);
        EXPECT_FALSE(effect->isDead());
        EXPECT_GT(liveParticles(*effect), 0);
        mSystem->releaseParticleFX(effect);
    }
}

TEST_F(EffectCatalogueTest, EffectsWhoseLoopingTheCodeEndsDieThen)
{
    // The time bonus as the field flies it: in world coordinates along a path that does not loop,
    // on layer 0, where the tick ends its looping at the end of the path and releases it.
    KX::ParticleFX* bonus = create("time_destroyed_fx");
    ASSERT_NE(bonus, nullptr);
    EXPECT_TRUE(bonus->isLooped());
    bonus->mAnimation = std::make_unique<KX::Animation>();
    bonus->bindAnimation(*bonus->mAnimation);
    const KX::Vector2 p(300, 400);
    const KX::Vector2 keys[] = {p, p + KX::Vector2(64, 64), p + KX::Vector2(128, 0), {508, 100}, {508, 65}};
    for (float duration : {0.2f, 0.2f, 0.4f, 0.2f, 0.0f})
        bonus->mAnimation->addFrame(duration);
    for (int i = 0; i < 5; ++i)
        bonus->mAnimation->getKeyValue<KX::Vector2>("pos", i) = keys[i];
    bonus->mLoopedAnimation = false;
    for (KX::ParticleEmitter* emitter : bonus->mParticleEmitters)
        emitter->mGlobalCoords = true;
    bonus->restart();
    mSystem->attachParticleFX(bonus, 0);
    EXPECT_LT(tickUntilReleased(FIVE_SECONDS), FIVE_SECONDS);
    EXPECT_EQ(mSystem->releasedCount(), 1u);

    // Without the end of a path to finish them, clearing mLooped alone must end the emitters:
    // a reused bonus, or the time trail once the time has poured out.
    for (const char* name : {"time_destroyed_fx", "time_trail_fx"}) {
        SCOPED_TRACE(name);
        KX::ParticleFX* effect = create(name);
        ASSERT_NE(effect, nullptr);
        EXPECT_TRUE(effect->isLooped());
        run(*effect, 60);
        EXPECT_FALSE(effect->isDead());
        effect->setLooped(false);
        run(*effect, FIVE_SECONDS, [&] { return effect->isDead(); });
        EXPECT_TRUE(effect->isDead());
        mSystem->releaseParticleFX(effect);
    }

    // A cell's burst, cloned from the renderer's template onto layer 1, is released once dead.
    KX::ParticleFX* field = create("field_fx");
    ASSERT_NE(field, nullptr);
    KX::ParticleFX* burst = mSystem->cloneParticleFX(field);
    ASSERT_NE(burst, nullptr);
    burst->mPosition = KX::Vector2(200, 300);
    mSystem->attachParticleFX(burst, 1);
    EXPECT_LT(tickUntilReleased(FIVE_SECONDS), FIVE_SECONDS);
}

TEST_F(EffectCatalogueTest, DrivenBoxEmittersEmitOnlyInTheRectangleTheCodeGives)
{
    for (const char* name : DRIVEN_BOXES) {
        SCOPED_TRACE(name);
        KX::ParticleFX* effect = create(name);
        ASSERT_NE(effect, nullptr);
        ASSERT_GE(effect->mParticleEmitters.size(), 2u);
        KX::ParticleBoxEmitter* boxes[2];
        for (int i = 0; i < 2; ++i) {
            boxes[i] = dynamic_cast<KX::ParticleBoxEmitter*>(effect->mParticleEmitters[size_t(i)]);
            ASSERT_NE(boxes[i], nullptr) << "emitter " << i << " is not a box";
        }
        const KX::Rect loaded[2] = {boxes[0]->mRect, boxes[1]->mRect};

        // The statistics bar at rate 0 emits nothing; the flask never goes below 5 per cent.
        for (float value : {0.0f, 0.3f, 1.0f}) {
            SCOPED_TRACE(value);
            effect->restart();
            for (int i = 0; i < 2; ++i) {
                KX::Rect& rect = boxes[i]->mRect;
                rect = loaded[i];
                if (std::string(name) == "flask_fx") {
                    boxes[i]->mRateFactor = std::max(value, 0.05f);
                    rect.mTop = 64.0f / 3.0f - 440.0f * value;
                    rect.mBottom = 0.0f;
                } else {
                    boxes[i]->mRateFactor = value;
                    rect.mRight *= value;
                }
            }
            // Where each particle started: the first step it is live, before it has moved far.
            int started = 0;
            int outside = 0;
            std::vector<bool> seen[2];
            for (int i = 0; i < 2; ++i)
                seen[i].assign(size_t(boxes[i]->capacity()), false);
            for (int step = 0; step < 120; ++step) {
                effect->update(STEP);
                for (int i = 0; i < 2; ++i) {
                    const KX::Rect& r = boxes[i]->mRect;
                    for (int k = 0; k < boxes[i]->capacity(); ++k) {
                        const KX::Particle& p = boxes[i]->particles()[k];
                        if (p.mDead) {
                            seen[i][size_t(k)] = false;
                        } else if (!seen[i][size_t(k)]) {
                            seen[i][size_t(k)] = true;
                            ++started;
                            // A step of drift on top of the rectangle.
                            const float slack = 3.0f;
                            if (p.mPosition.x < std::min(r.mLeft, r.mRight) - slack ||
                                p.mPosition.x > std::max(r.mLeft, r.mRight) + slack ||
                                p.mPosition.y < std::min(r.mTop, r.mBottom) - slack ||
                                p.mPosition.y > std::max(r.mTop, r.mBottom) + slack)
                                ++outside;
                        }
                    }
                }
            }
            if (std::string(name) == "stat_bar_fx" && value == 0.0f)
                EXPECT_EQ(started, 0);
            else
                EXPECT_GT(started, 0);
            EXPECT_EQ(outside, 0);
        }
        mSystem->releaseParticleFX(effect);
    }
}

TEST_F(EffectCatalogueTest, TheStarBurstWaitsForTheDelayTheCodeAdds)
{
    KX::ParticleFX* burst = create("star2_fx");
    ASSERT_NE(burst, nullptr);
    // The star's flight minus a quarter second, added to every emitter's delay and period alike.
    const float flight = 1.0f;
    for (KX::ParticleEmitter* emitter : burst->mParticleEmitters) {
        EXPECT_GT(emitter->mEmitterLifeTime, emitter->mEmitterDelay);
        emitter->mEmitterDelay += flight;
        emitter->mEmitterLifeTime += flight;
    }
    const RunResult waiting = run(*burst, int(flight * 60.0f) - 2);
    EXPECT_EQ(*std::max_element(waiting.mostLive.begin(), waiting.mostLive.end()), 0);
    EXPECT_FALSE(burst->isDead());
    const RunResult bursting = run(*burst, FIVE_SECONDS, [&] { return burst->isDead(); });
    for (int live : bursting.mostLive)
        EXPECT_GT(live, 0);
    EXPECT_TRUE(burst->isDead());
}
