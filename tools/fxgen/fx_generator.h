#pragma once

#include <string>
#include <variant>
#include <vector>

#include "math/color.h"
#include "animation/timed_value_interval.h"

// Builds effect-file members from a small text description and writes them through the xml
// output archive, so every member of every object is present in the file.
//
// The description is a list of blocks, written below "root" in their order:
//
//   curve <name>                       a float curve
//     lines <n>                        line count (1 to 1024; default 1)
//     min <v> / max <v>                range (defaults 0 and 100)
//     single <true|false>              only line 0 counts
//     key <line> <time> <value>        one key
//     midpoint                         one constant line per line at the middle of the range
//   end
//   colorcurve <name>                  the same with colours written as <a> <r> <g> <b>
//
// "#" starts a comment. Every line of a curve must end up with at least one key.
class FxGenerator {
public:
    // False with error() set (line number and reason) when the description is not valid.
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
    using AnyItem = std::variant<Item<float>, Item<KX::Color>>;

    bool fail(int line, const std::string& reason);
    template <class T>
    bool parseCurveLine(Item<T>& item, const std::vector<std::string>& words, int line);
    template <class T>
    bool finishCurve(Item<T>& item, int line);

    std::vector<AnyItem> mItems;
    std::string mError;
};
