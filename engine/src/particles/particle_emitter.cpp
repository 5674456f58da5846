/*
 * Runs a particle emitter on a fixed array of pool records that are reused slot by slot, with
 * mDead marking the free ones. init must come first, since it gets the records and sprite and,
 * through restart, the tails that the other methods work on. A step in update moves the clock,
 * emits what the accumulated time owes, ages the records and then runs the affectors; draw
 * afterwards takes one sprite through the live records. mFreeHint and mLiveCount link the steps:
 * ageing lowers the hint and recounts the live records for the next emission.
 */
#include "particles/particle_emitter.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "archives/object_factory.h"
#include "particles/particle_affector.h"
#include "particles/particle_fx.h"
#include "render/sprite.h"
#include "render/sprite_manager.h"

namespace KX {

namespace {

// Emission owed at a rate of 0 is never due.
constexpr float NEVER = 1e11f;

Color allChannels(uint8_t c)
{
    return Color::fromBytes(c, c, c, c);
}

// Line 0 of a curve, or nothing for a curve that a file left without lines.
template <class T>
T firstLine(const TimedValueInterval<T>& curve, int time)
{
    return curve.mLinesCount >= 1 ? curve.lineValue(0, time) : T{};
}

} // namespace

KX_SERIALIZE_DEFINE(ParticleEmitter)

ParticleEmitter::ParticleEmitter()
    : mEmitRate(0.0f, 100.0f),
      mInitialLifeTime(0.0f, 5.0f),
      mParticleColor(allChannels(0), allChannels(255)),
      mInitialScaleX(0.0f, 2.0f),
      mInitialScaleY(0.0f, 2.0f)
{
}

ParticleEmitter::ParticleEmitter(const ParticleEmitter& other)
    : mMinParticlesCount(other.mMinParticlesCount),
      mMaxParticlesCount(other.mMaxParticlesCount),
      mPosition(other.mPosition),
      mEmitRate(other.mEmitRate),
      mSpriteFileName(other.mSpriteFileName),
      mSpriteTableName(other.mSpriteTableName),
      mInitialLifeTime(other.mInitialLifeTime),
      mParticleColor(other.mParticleColor),
      mInitialScaleX(other.mInitialScaleX),
      mInitialScaleY(other.mInitialScaleY),
      mEmitterLifeTime(other.mEmitterLifeTime),
      mLooped(other.mLooped),
      mEmitterDelay(other.mEmitterDelay),
      mBlendMode(other.mBlendMode),
      mGlobalCoords(other.mGlobalCoords),
      mUseTails(other.mUseTails),
      mTailParams(other.mTailParams),
      mTime(other.mTime)
{
    if (other.mSprite) {
        // The copy joins the sprite manager's list; this emitter gives it back there.
        mSprite = new Sprite(*other.mSprite);
        mOwnsSprite = true;
    }
    mParticleAffectors.reserve(other.mParticleAffectors.size());
    for (const ParticleAffector* affector : other.mParticleAffectors) {
        // A null entry, an absent factory or a failed clone drops that affector, so the copy's
        // list can be shorter but holds no null for the loops that call through it unchecked.
        ParticleAffector* copy = affector && ObjectFactory::instance
                                     ? ObjectFactory::instance->clone<ParticleAffector>(*affector)
                                     : nullptr;
        if (copy)
            mParticleAffectors.push_back(copy);
    }
}

ParticleEmitter::~ParticleEmitter()
{
    for (ParticleAffector* affector : mParticleAffectors)
        destroyObject(affector);
    // No destructor is run on the pool records here, so their tails have to be deleted by hand.
    deleteTails(0, mCapacity);
    // Only a sprite made by the copy constructor goes back; one that init got from createSprite
    // leaves mOwnsSprite false and stays with the manager.
    if (mOwnsSprite && SpriteManager::instance)
        SpriteManager::instance->destroySprite(mSprite);
}

std::string ParticleEmitter::className() const
{
    return "ParticleEmitter";
}

void ParticleEmitter::startPosition(int)
{
    // The base emitter leaves a new particle where initParticle put it: at mPosition.
}

Vector2 ParticleEmitter::ownerPosition() const
{
    return mOwner ? mOwner->mPosition : Vector2();
}

int ParticleEmitter::slotCount() const
{
    // mMaxParticlesCount can change between updates, while the records follow in the next
    // updateParticles. With 50 records, a count raised to 80 gives 50 here and one lowered to 20
    // gives 20.
    return std::max(0, std::min(mCapacity, mMaxParticlesCount));
}

int ParticleEmitter::timePercent() const
{
    // With a lifetime of 4 s, 1 s gives 25. Without a lifetime, 2.5 s gives 25 and 20 s gives 200,
    // so the result can pass 100.
    if (mEmitterLifeTime > 0.0f)
        return truncateToInt(mTime * 100.0f / mEmitterLifeTime);
    return truncateToInt(mTime * 10.0f);
}

Particle* ParticleEmitter::allocateParticles(int n)
{
    if (n <= 0 || !ParticlePool::instance)
        return nullptr;
    void* block = ParticlePool::instance->allocate(sizeof(Particle) * size_t(n));
    if (!block)
        return nullptr;
    Particle* records = static_cast<Particle*>(block);
    for (int i = 0; i < n; ++i)
        new (records + i) Particle();
    return records;
}

void ParticleEmitter::deleteTails(int from, int to)
{
    if (!mParticles)
        return;
    for (int i = std::max(from, 0); i < to; ++i) {
        delete mParticles[i].mTail;
        mParticles[i].mTail = nullptr;
    }
}

void ParticleEmitter::init()
{
    // A repeated init must drop the old tails while mParticles and mCapacity still describe the
    // old records.
    deleteTails(0, mCapacity);
    // A negative count from a file holds no slots; records the pool refuses leave none either.
    mMaxParticlesCount = std::max(mMaxParticlesCount, 0);
    mParticles = allocateParticles(mMaxParticlesCount);
    if (!mParticles)
        mMaxParticlesCount = 0;
    mCapacity = mMaxParticlesCount;
    mFreeHint = 0;

    if (!mSprite && !mSpriteFileName.empty() && !mSpriteTableName.empty() && SpriteManager::instance)
        mSprite = SpriteManager::instance->createSprite(mSpriteFileName, mSpriteTableName, "default");

    for (ParticleAffector* affector : mParticleAffectors)
        affector->attach(this);
    restart();
}

void ParticleEmitter::resize()
{
    if (mMaxParticlesCount < 0) {
        mMaxParticlesCount = mCapacity;
        return;
    }
    // Records the pool refuses leave the emitter as it was.
    Particle* records = allocateParticles(mMaxParticlesCount);
    if (!records && mMaxParticlesCount > 0) {
        mMaxParticlesCount = mCapacity;
        return;
    }
    const int kept = std::min(mCapacity, mMaxParticlesCount);
    if (mParticles) {
        // Copying a record hands its tail pointer over, so only tails from kept onwards may be
        // deleted. Going from 100 to 60 copies records 0 to 59 and deletes the tails of 60 to 99.
        for (int i = 0; i < kept; ++i)
            records[i] = mParticles[i];
        deleteTails(kept, mCapacity);
    }
    mParticles = records;
    mCapacity = mMaxParticlesCount;
    mFreeHint = 0;
    for (ParticleAffector* affector : mParticleAffectors)
        affector->resize(mMaxParticlesCount);
}

void ParticleEmitter::restart()
{
    mTime = 0.0f;
    if (mSprite)
        mSprite->resetVertexGrid();
    const int slots = slotCount();
    for (int i = 0; i < slots; ++i) {
        Particle& p = mParticles[i];
        if (mUseTails && p.mTail)
            p.mTail->resetCounters();
        p.mDead = 1;
        p.mPosition = Vector2();
        p.mLife = 0.0f;
        p.mAngle = 0.0f;
        p.mScaleX = 1.0f;
        p.mScaleY = 1.0f;
        p.mAge = 0.0f;
    }
    if (mUseTails) {
        if (mSprite) {
            const Rect source = mSprite->getSrcRect();
            mTailParams.mTexWidth = source.mRight - source.mLeft;
            mTailParams.mTexHeight = source.mBottom - source.mTop;
            mTailParams.mTexLeft = source.mLeft;
            mTailParams.mTexTop = source.mTop;
        }
        mTailParams.sizeRing();
        for (int i = 0; i < slots; ++i) {
            Particle& p = mParticles[i];
            if (!p.mTail) {
                p.mTail = new ParticleTail();
                p.mTail->init(mSprite, &mTailParams);
            }
        }
    } else {
        for (int i = 0; i < slots; ++i) {
            if (mParticles[i].mTail)
                mParticles[i].mTail->releaseSegments();
        }
    }
    mFreeHint = 0;
    // Record 0 counts as live until the next particle update drops it, so a restarted emitter
    // is not finished before it had a chance to emit.
    if (mCapacity > 0 && mParticles)
        mParticles[0].mDead = 0;
}

bool ParticleEmitter::isFinished() const
{
    // With the default lifetime of -1 and no loop the time test never holds, so the live records
    // alone decide.
    if (mLooped || mTime < mEmitterLifeTime)
        return false;
    for (int i = 0; i < mCapacity; ++i) {
        if (!mParticles[i].mDead)
            return false;
    }
    return true;
}

int ParticleEmitter::findFreeParticle()
{
    const int slots = slotCount();
    for (int i = mFreeHint; i < slots; ++i) {
        if (mParticles[i].mDead) {
            // The hint stays on the slot found until initParticle moves it on, so a second search
            // without filling the slot returns the same one.
            mFreeHint = i;
            return i;
        }
    }
    mFreeHint = slots;
    return -1;
}

void ParticleEmitter::initParticle(int i)
{
    Particle& p = mParticles[i];
    const int percent = timePercent();
    p.mDead = 0;
    // Life is read at the emitter's time, so later particles can live longer or shorter. Colour
    // and scale are starting values that updateParticles overwrites in the same update.
    p.mLife = mInitialLifeTime.value(percent);
    p.mAge = 0.0f;
    p.mColor = mParticleColor.averageColor();
    p.mScaleX = mInitialScaleX.value(0);
    p.mScaleY = mInitialScaleY.value(0);
    p.mPosition = mPosition;
    p.mAngle = 0.0f;
    if (mUseTails && p.mTail)
        p.mTail->resetCounters();
    if (i == mFreeHint)
        ++mFreeHint;
}

void ParticleEmitter::update(float dt)
{
    mTime += dt;
    // With a delay of 0 or more, the step that wraps emits nothing, as a time of 0 fails the delay
    // test below; the delay is waited out again in each round.
    if (mEmitterLifeTime > 0.0f && mLooped && mTime > mEmitterLifeTime)
        mTime = 0.0f; // a reset, not a subtraction
    // Until an effect owns it, an emitter counts its owner as alive.
    const bool ownerAlive = !mOwner || !mOwner->isDead();
    if (ownerAlive && mTime > mEmitterDelay && (mLooped || mTime < mEmitterLifeTime))
        emit(dt);
    // Ageing follows emission, so a new particle already loses dt of its life in this step.
    // Affectors come last, so a colour or scale they set replaces the curve's value until the next
    // update.
    updateParticles(dt);
    for (ParticleAffector* affector : mParticleAffectors)
        affector->update(dt);
}

void ParticleEmitter::emit(float dt)
{
    // A lifetime of 0 stops emission here even when looped. A negative one skips this test, so a
    // looped emitter with -1 can go on emitting.
    if (mEmitterLifeTime >= 0.0f && mTime >= mEmitterLifeTime)
        return;
    // A factor of 0 owes nothing, so there is no burst when it comes back.
    if (!(mRateFactor > 0.0f)) {
        mAccumulator = 0.0f;
        return;
    }
    mAccumulator += dt;
    // The rate is read once per step. At 50 per second the interval is 0.02 s: a step of 0.05 s
    // with nothing owed before emits two particles and carries 0.01 s over.
    const float rate = mEmitRate.value(timePercent()) * mRateFactor;
    const float interval = rate > 0.0f ? 1.0f / rate : NEVER;
    bool slotsLeft = true;
    while (mAccumulator > interval) {
        // mLiveCount dates from the last updateParticles and does not grow in this loop, so within
        // a step the slot search is the limit. A full emitter forgets its owed time and does not
        // burst once particles die.
        if (mLiveCount >= mMaxParticlesCount) {
            mAccumulator = 0.0f;
            return;
        }
        // Once no slot is free, none frees up in this loop: the owed time just runs out.
        const int i = slotsLeft ? findFreeParticle() : -1;
        if (i >= 0) {
            initParticle(i);
            startPosition(i);
            for (ParticleAffector* affector : mParticleAffectors)
                affector->initParticle(i);
            // startPosition and the affectors see the position before this shift. Afterwards it is
            // a world point, and the particle no longer follows the emitter or its effect.
            if (mGlobalCoords)
                mParticles[i].mPosition += mPosition + ownerPosition();
        } else {
            slotsLeft = false;
        }
        mAccumulator -= interval;
    }
}

void ParticleEmitter::updateParticles(float dt)
{
    if (mCapacity != mMaxParticlesCount)
        resize();
    // mTailLengthSeen starts at 0, so the first update also gets here when mMaxSegments is not 0;
    // later a changed segment count does it.
    if (mUseTails && mTailLengthSeen != mTailParams.mMaxSegments)
        initTails();

    mLiveCount = 0;
    const Vector2 origin = mPosition + ownerPosition();
    for (int i = 0; i < mCapacity; ++i) {
        Particle& p = mParticles[i];
        if (p.mDead)
            continue;
        p.mAge += dt;
        p.mLife -= dt;
        const int percent = p.lifePercent();
        p.mColor = firstLine(mParticleColor, percent);
        p.mScaleX = firstLine(mInitialScaleX, percent);
        p.mScaleY = firstLine(mInitialScaleY, percent);
        if (p.mLife <= 0.0f) {
            p.mDead = 1;
            // Keeps every record below the hint live: with the hint at 12, the death of record 5
            // sends the next search back to 5.
            mFreeHint = std::min(mFreeHint, i);
        }
        // Tails are fed world points in both modes, because draw gives them no offset. A y scale
        // of 0.5 on a texture 32 high makes the tail 16 wide.
        if (mUseTails && p.mTail) {
            p.mTail->mWidth = p.mScaleY * mTailParams.mTexHeight;
            p.mTail->update(dt, mGlobalCoords ? p.mPosition : p.mPosition + origin);
        }
        if (!p.mDead)
            ++mLiveCount;
    }
    mTailLengthSeen = mTailParams.mMaxSegments;
}

void ParticleEmitter::initTails()
{
    mTailParams.sizeRing();
    for (int i = 0; i < mCapacity; ++i) {
        if (ParticleTail* tail = mParticles[i].mTail)
            tail->init(mSprite, &mTailParams);
    }
}

void ParticleEmitter::draw(const Vector2& offset)
{
    if (!mSprite)
        return;
    const int slots = slotCount();
    for (int i = 0; i < slots; ++i) {
        const Particle& p = mParticles[i];
        if (p.mDead)
            continue;
        // The emitter's alpha scales the particle's own, so 200 at 0.5 gives 100; the result fits
        // the byte while mAlpha is within 0 to 1. It replaces the top byte of the colour, and the
        // mask keeps the other three.
        const uint8_t alpha = uint8_t(truncateToInt(float(p.mColor.alpha()) * mAlpha));
        mSprite->setColor(Color((p.mColor.mValue & 0x00FFFFFFu) | (uint32_t(alpha) << 24)));
        if (mSprite->mQuadData)
            mSprite->mQuadData->mBlendMode = mBlendMode;
        if (mUseTails) {
            // A tail's corners are world points already: the sprite stays at the origin,
            // unscaled and unturned.
            mSprite->mRotCenter = Vector2();
            mSprite->setPosition(0.0f, 0.0f);
            mSprite->setScale(1.0f, 1.0f);
            mSprite->setAngle(0.0f);
            if (p.mTail) {
                p.mTail->mSprite = mSprite;
                p.mTail->draw();
            }
            continue;
        }
        const Vector2 centre = mGlobalCoords ? p.mPosition : offset + mPosition + p.mPosition;
        // The sprite is placed by its corner, so half the scaled size is taken off the centre: 64
        // wide at scale 0.5 gives 16. A particle that changes scale thus stays centred on its
        // position.
        const Vector2 half(mSprite->mSize.x * p.mScaleX * 0.5f, mSprite->mSize.y * p.mScaleY * 0.5f);
        if (!(mSprite->mRotCenter == half)) {
            mSprite->mRotCenter = half;
            mSprite->markDirty();
        }
        mSprite->setPosition(centre - half);
        mSprite->setScale(p.mScaleX, p.mScaleY);
        mSprite->setAngle(p.mAngle);
        mSprite->draw();
    }
}

} // namespace KX
