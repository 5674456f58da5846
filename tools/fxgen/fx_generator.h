#pragma once

#include <string>
#include <variant>
#include <vector>

#include "animation/timed_value_interval.h"
#include "math/color.h"

namespace KX {
class ParticleFX;
}

// Builds an effect file from a small text description and writes it through the xml output
// archive. Every object starts with its class's defaults and every member is written, so a
// description names only what differs.
//
// The description is a list of blocks, written below "root" in their order. "#" starts a
// comment.
//
//   effect                             the element "ParticleFX" (at most one)
//     <member> <value>                 any member of the effect, by its serialised name
//     emitter [<class>]                an emitter of mParticleEmitters: ParticlePointEmitter,
//       <member> <value>                 ParticleBoxEmitter, ParticleQuadEmitter,
//       affector [<class>]               ParticleCircleEmitter, or the base emitter without one
//         <member> <value>             an affector of mParticleAffectors (a class of the seven,
//       end                              or the base affector without one)
//     end
//   end
//
// Values: int, float; bool as true or false; a string as one word (or nothing for empty); a
// vector as x y; a rectangle as left top right bottom; a colour as a r g b (0 to 255); a value
// range as min-x min-y max-x max-y. A curve member takes one value (a constant), or nothing and
// then a block of curve settings closed by "end":
//
//   lines <n>                        line count (1 to 1024; default 1)
//   min <v> / max <v>                range, used by midpoint (defaults: the member's own)
//   single <true|false>              only line 0 counts
//   key <line> <time> <value>        one key
//   midpoint                         one constant line per line at the middle of the range
//
// Every line of a curve must end up with at least one key. For files of curves alone, the
// top-level blocks "curve <name>" and "colorcurve <name>" hold the same settings.
class FxGenerator {
public:
    FxGenerator() = default;
    ~FxGenerator();
    FxGenerator(const FxGenerator&) = delete;
    FxGenerator& operator=(const FxGenerator&) = delete;

    // False with error() set (line number and reason) when the description is not valid. Needs
    // the particle pool and an object factory that knows the particle classes.
    bool parse(const std::string& description);
    const std::string& error() const { return mError; }

    // The effect file text.
    std::string xml();

private:
    template <class T>
    struct Item {
        std::string name;
        KX::TimedValueInterval<T> curve;
    };
    struct EffectItem {
    };
    using AnyItem = std::variant<Item<float>, Item<KX::Color>, EffectItem>;
    struct Parser;

    void clear();

    std::vector<AnyItem> mItems;
    KX::ParticleFX* mEffect = nullptr;
    std::string mError;
};
