#pragma once

#include <string>

#include "math/color.h"
#include "archives/nvp.h"
#include "math/rect.h"
#include "math/vector2.h"

namespace KX {

class VisitorArchive;
class ParticleEmitter;
class ParticleAffector;
template <class T>
class TimedValueInterval;
template <class T>
class ValueRange;

// Receives every pair that a VisitorArchive is handed. enter/leave bracket a group: a vector, or
// the object behind a pointer. Curves, ranges, emitters and affectors arrive whole; a visitor that
// wants their members calls their serialize() with the archive it is given.
class ArchiveVisitor {
public:
    virtual ~ArchiveVisitor() = default;

    virtual void enter() = 0;
    virtual void leave() = 0;
    virtual void visit(VisitorArchive& archive, nvp<TimedValueInterval<Color>> pair) = 0;
    virtual void visit(VisitorArchive& archive, nvp<ValueRange<Vector2>> pair) = 0;
    virtual void visit(VisitorArchive& archive, nvp<TimedValueInterval<float>> pair) = 0;
    virtual void visit(VisitorArchive& archive, nvp<ParticleAffector> pair) = 0;
    virtual void visit(VisitorArchive& archive, nvp<ParticleEmitter> pair) = 0;
    virtual void visit(VisitorArchive& archive, nvp<bool> pair) = 0;
    virtual void visit(VisitorArchive& archive, nvp<Color> pair) = 0;
    virtual void visit(VisitorArchive& archive, nvp<Rect> pair) = 0;
    virtual void visit(VisitorArchive& archive, nvp<Vector2> pair) = 0;
    virtual void visit(VisitorArchive& archive, nvp<std::string> pair) = 0;
    virtual void visit(VisitorArchive& archive, nvp<float> pair) = 0;
    virtual void visit(VisitorArchive& archive, nvp<int> pair) = 0;
};

} // namespace KX
