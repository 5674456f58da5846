/*
 * Builds a particle effect and named curves from a line-based description and serialises them as
 * XML. parse() splits a line into words and hands them to Parser, whose stack of open blocks
 * decides what the words mean. A member line is resolved by running the object's own serialize()
 * through MemberFinder, which yields a typed pointer; the pointer's type then selects the overload
 * that reads and stores the value. The items are kept in the order of the description, and xml()
 * writes them in that order after a successful parse.
 */
#include "fx_generator.h"

#include <charconv>
#include <sstream>

#include "archives/archives.h"
#include "archives/object_factory.h"
#include "math/rect.h"
#include "math/value_range.h"
#include "math/vector2.h"
#include "particles/particle_affector.h"
#include "particles/particle_emitter.h"
#include "particles/particle_fx.h"

namespace {

using Words = std::vector<std::string>;

// Without a '#' find() returns npos and substr() takes the whole line. A blank or comment line
// gives no words, and parse() skips it.
Words splitWords(const std::string& line)
{
    Words words;
    std::istringstream in(line.substr(0, line.find('#')));
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

// The whole word has to be a number: "12x" stops early and fails, and a number too large for an
// int fails through ec. A leading plus sign is refused as well. value may already hold the 12 of
// "12x" when this returns false.
bool toInt(const std::string& text, int& value)
{
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

// from_chars ignores the locale, so the decimal separator is a point on every machine.
bool toFloat(const std::string& text, float& value)
{
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

// Values of a member's kind from words[first...].
bool toValue(const Words& words, size_t first, int& value)
{
    return words.size() == first + 1 && toInt(words[first], value);
}

bool toValue(const Words& words, size_t first, float& value)
{
    return words.size() == first + 1 && toFloat(words[first], value);
}

// Only the exact words true and false pass; 1, 0 or True are refused.
bool toValue(const Words& words, size_t first, bool& value)
{
    if (words.size() != first + 1 || (words[first] != "true" && words[first] != "false"))
        return false;
    value = words[first] == "true";
    return true;
}

// A missing word is valid here and means an empty string. Two words are refused, so a value cannot
// contain spaces.
bool toValue(const Words& words, size_t first, std::string& value)
{
    if (words.size() > first + 1)
        return false;
    value = words.size() == first + 1 ? words[first] : std::string();
    return true;
}

// The count must match exactly. values can be partly filled when a later word fails, which is why
// the callers read into a local array and build the result only afterwards.
bool toFloats(const Words& words, size_t first, float* values, size_t count)
{
    if (words.size() != first + count)
        return false;
    for (size_t i = 0; i < count; ++i) {
        if (!toFloat(words[first + i], values[i]))
            return false;
    }
    return true;
}

bool toValue(const Words& words, size_t first, KX::Vector2& value)
{
    float v[2];
    if (!toFloats(words, first, v, 2))
        return false;
    value = KX::Vector2(v[0], v[1]);
    return true;
}

bool toValue(const Words& words, size_t first, KX::Rect& value)
{
    float v[4];
    if (!toFloats(words, first, v, 4))
        return false;
    value = KX::Rect(v[0], v[1], v[2], v[3]);
    return true;
}

// The first two numbers are the minimum corner and the last two the maximum; their order is not
// compared.
bool toValue(const Words& words, size_t first, KX::ValueRange<KX::Vector2>& value)
{
    float v[4];
    if (!toFloats(words, first, v, 4))
        return false;
    value.mMinVal = KX::Vector2(v[0], v[1]);
    value.mMaxVal = KX::Vector2(v[2], v[3]);
    return true;
}

bool toValue(const Words& words, size_t first, KX::Color& value)
{
    if (words.size() != first + 4)
        return false;
    // Channels are read as int and checked before the cast, since 256 would otherwise turn into 0
    // as a byte.
    int channels[4];
    for (size_t i = 0; i < 4; ++i) {
        if (!toInt(words[first + i], channels[i]) || channels[i] < 0 || channels[i] > 255)
            return false;
    }
    value = KX::Color::fromBytes(uint8_t(channels[0]), uint8_t(channels[1]), uint8_t(channels[2]), uint8_t(channels[3]));
    return true;
}

using FloatCurve = KX::TimedValueInterval<float>;
using ColorCurve = KX::TimedValueInterval<KX::Color>;
using Member = std::variant<std::monostate, int*, float*, bool*, std::string*, KX::Vector2*, KX::Rect*, KX::Color*,
                            KX::ValueRange<KX::Vector2>*, FloatCurve*, ColorCurve*>;

// Finds one of an object's own members by its serialised name: the pairs its serialize operation
// hands over outside any group (vectors and pointed objects are groups).
class MemberFinder : public KX::ArchiveVisitor {
public:
    explicit MemberFinder(const std::string& name) : mName(name) {}

    // enter() and leave() keep count of the open groups, so that take() can tell the object's own
    // members from those of nested objects.
    void enter() override { ++mDepth; }
    void leave() override { --mDepth; }
    void visit(KX::VisitorArchive&, KX::nvp<ColorCurve> p) override { take(p); }
    void visit(KX::VisitorArchive&, KX::nvp<KX::ValueRange<KX::Vector2>> p) override { take(p); }
    void visit(KX::VisitorArchive&, KX::nvp<FloatCurve> p) override { take(p); }
    // Affectors and emitters are not offered as members; they are opened with their own lines,
    // which create the object first.
    void visit(KX::VisitorArchive&, KX::nvp<KX::ParticleAffector>) override {}
    void visit(KX::VisitorArchive&, KX::nvp<KX::ParticleEmitter>) override {}
    void visit(KX::VisitorArchive&, KX::nvp<bool> p) override { take(p); }
    void visit(KX::VisitorArchive&, KX::nvp<KX::Color> p) override { take(p); }
    void visit(KX::VisitorArchive&, KX::nvp<KX::Rect> p) override { take(p); }
    void visit(KX::VisitorArchive&, KX::nvp<KX::Vector2> p) override { take(p); }
    void visit(KX::VisitorArchive&, KX::nvp<std::string> p) override { take(p); }
    void visit(KX::VisitorArchive&, KX::nvp<float> p) override { take(p); }
    void visit(KX::VisitorArchive&, KX::nvp<int> p) override { take(p); }

    // Stays monostate when no name matched. Otherwise it points into the visited object and is
    // valid only as long as that object lives.
    Member mFound;

private:
    template <class T>
    void take(const KX::nvp<T>& p)
    {
        // Without the depth test a member of a nested object with the same name would replace the
        // one asked for, because a later match overwrites an earlier one.
        if (mDepth == 0 && p.first == mName)
            mFound = p.second;
    }

    std::string mName;
    int mDepth = 0;
};

// The accepted names are those that serialize() hands out, so a member added there can be set from
// a description without a table here, provided its type is one that Member holds.
template <class Object>
Member findMember(Object& object, const std::string& name)
{
    MemberFinder finder(name);
    KX::VisitorArchive archive(&finder);
    object.serialize(archive);
    return finder.mFound;
}

// Expresses a fixed value as a curve with one line that has the same value at time 0 and at time
// 100. Earlier keys are cleared first, so a repeated member line replaces the value.
template <class T>
void makeConstant(KX::TimedValueInterval<T>& curve, T value)
{
    curve.clear();
    curve.mLinesCount = 1;
    curve.mSingleLine = false;
    curve.addKey(0, 0, value);
    curve.addKey(0, 100, value);
}

} // namespace

// The blocks open at the current line, innermost last.
struct FxGenerator::Parser {
    enum class Kind { EFFECT, EMITTER, AFFECTOR, CURVE };
    struct Block {
        Block(Kind k, std::string n) : kind(k), name(std::move(n)) {}
        Kind kind;
        std::string name;
        // Set only in a block of kind EMITTER, as affector is only in AFFECTOR and curve only in
        // CURVE; read them after checking kind.
        KX::ParticleEmitter* emitter = nullptr;
        KX::ParticleAffector* affector = nullptr;
        std::variant<FloatCurve*, ColorCurve*> curve;
    };

    FxGenerator& generator;
    std::vector<Block> blocks;
    // Counted from 1, because parse() raises it before the line is handled; blank lines count too.
    int line = 0;

    // Returns false in every case, so that a caller can record the reason and leave in one
    // statement.
    bool fail(const std::string& reason)
    {
        generator.mError = "line " + std::to_string(line) + ": " + reason;
        return false;
    }

    // words must not be empty, since words[0] is read without a test. With no block open only
    // top-level lines are valid.
    bool parseLine(const Words& words)
    {
        if (blocks.empty())
            return topLevel(words);
        // This reference goes stale once a nested block is pushed, as the vector may move its
        // elements. The paths that push return right after it and do not read the block or its
        // name again.
        Block& block = blocks.back();
        if (words[0] == "end") {
            if (words.size() != 1)
                return fail("end takes nothing");
            // The curve is checked before the pop because the check needs the block's name and
            // target. Other kinds have nothing to check and just close.
            const bool ok = block.kind != Kind::CURVE || std::visit([&](auto target) { return finishCurve(target, block.name); },
                                                                      block.curve);
            blocks.pop_back();
            return ok;
        }
        switch (block.kind) {
        case Kind::CURVE:
            return std::visit([&](auto target) { return curveSetting(target, words); }, block.curve);
        case Kind::EFFECT:
            // Tested before the member lookup, so the word emitter opens a block here even if the
            // effect had a member of that name.
            if (words[0] == "emitter")
                return openEmitter(words);
            return memberLine(*generator.mEffect, "the effect", words);
        case Kind::EMITTER:
            if (words[0] == "affector")
                return openAffector(block.emitter, words);
            return memberLine(*block.emitter, block.name, words);
        case Kind::AFFECTOR:
            return memberLine(*block.affector, block.name, words);
        }
        return false;
    }

    bool topLevel(const Words& words)
    {
        if (words.size() == 1 && words[0] == "effect") {
            if (generator.mEffect)
                return fail("a file holds one effect");
            generator.mEffect = KX::constructObject<KX::ParticleFX>();
            if (!generator.mEffect)
                return fail("no particle pool");
            // Only marks the effect's position among the curves; the object itself is held in
            // mEffect. It is added after the construction succeeded, so xml() finds an object
            // behind the marker.
            generator.mItems.emplace_back(EffectItem{});
            blocks.emplace_back(Kind::EFFECT, "effect");
            return true;
        }
        if (words.size() == 2 && (words[0] == "curve" || words[0] == "colorcurve")) {
            Block block{Kind::CURVE, words[1]};
            if (words[0] == "curve") {
                generator.mItems.emplace_back(Item<float>{words[1], {}});
                // The pointer aims into the newest item. Items are added only at top level, and
                // this block has to end before another line is read there, so the list does not
                // grow while the pointer is in use.
                block.curve = &std::get<Item<float>>(generator.mItems.back()).curve;
            } else {
                generator.mItems.emplace_back(Item<KX::Color>{words[1], {}});
                block.curve = &std::get<Item<KX::Color>>(generator.mItems.back()).curve;
            }
            blocks.push_back(block);
            return true;
        }
        return fail("expected \"effect\", \"curve <name>\" or \"colorcurve <name>\"");
    }

    // The base class without a name, else the registered class of that name.
    template <class Base>
    Base* create(const Words& words, const char* kind)
    {
        // words[0] is the block's keyword, so two words mean a class name was given.
        if (words.size() > 2) {
            fail(std::string(kind) + " takes at most a class name");
            return nullptr;
        }
        Base* object = nullptr;
        if (words.size() == 1)
            object = KX::constructObject<Base>();
        else if (KX::ObjectFactory::instance)
            object = KX::ObjectFactory::instance->create<Base>(words[1]);
        // The reason is recorded here, so openEmitter() and openAffector() only test for null. A
        // missing factory ends in the same message as a name it does not know.
        if (!object)
            fail(words.size() == 1 ? std::string("no particle pool")
                                   : "unknown " + std::string(kind) + " class \"" + words[1] + "\"");
        return object;
    }

    bool openEmitter(const Words& words)
    {
        KX::ParticleEmitter* emitter = create<KX::ParticleEmitter>(words, "emitter");
        if (!emitter)
            return false;
        // The emitter joins the effect before its members are read; the lines that follow change
        // it through the pointer kept in the block.
        generator.mEffect->mParticleEmitters.push_back(emitter);
        // The name comes from the object, so messages show the actual class even when the line
        // gave none.
        Block block{Kind::EMITTER, emitter->className()};
        block.emitter = emitter;
        blocks.push_back(block);
        return true;
    }

    bool openAffector(KX::ParticleEmitter* emitter, const Words& words)
    {
        KX::ParticleAffector* affector = create<KX::ParticleAffector>(words, "affector");
        if (!affector)
            return false;
        emitter->mParticleAffectors.push_back(affector);
        Block block{Kind::AFFECTOR, affector->className()};
        block.affector = affector;
        blocks.push_back(block);
        return true;
    }

    // The lookup result decides the overload of setMember(): monostate reports an unknown name, a
    // curve pointer takes the curve version and any other pointer the plain one.
    template <class Object>
    bool memberLine(Object& object, const std::string& owner, const Words& words)
    {
        const Member member = findMember(object, words[0]);
        return std::visit([&](auto target) { return setMember(target, owner, words); }, member);
    }

    bool setMember(std::monostate, const std::string& owner, const Words& words)
    {
        return fail(owner + " has no member \"" + words[0] + "\"");
    }

    template <class T>
    bool setMember(KX::TimedValueInterval<T>* curve, const std::string&, const Words& words)
    {
        // The name alone opens a nested block, so the lines up to its end are curve settings. The
        // keys are cleared first and the curve starts with one line.
        if (words.size() == 1) {
            // A block of settings follows, starting from the member's own range.
            curve->clear();
            curve->mLinesCount = 1;
            curve->mSingleLine = false;
            Block block{Kind::CURVE, words[0]};
            block.curve = curve;
            blocks.push_back(block);
            return true;
        }
        T value{};
        if (!toValue(words, 1, value))
            return fail(words[0] + " wants a value, or nothing and a block");
        // With a value on the same line no block is opened, so no end may follow for it.
        makeConstant(*curve, value);
        return true;
    }

    template <class T>
    bool setMember(T* target, const std::string&, const Words& words)
    {
        // Reads straight into the member, so a failed conversion can leave it changed; parse()
        // stops at that point and reports the failure.
        if (!toValue(words, 1, *target))
            return fail(words[0] + " wants " + kindOf(target));
        return true;
    }

    // The pointer is used only for its type, which picks the wording that matches the toValue()
    // overload of the same type.
    static const char* kindOf(int*) { return "an int"; }
    static const char* kindOf(float*) { return "a float"; }
    static const char* kindOf(bool*) { return "true or false"; }
    static const char* kindOf(std::string*) { return "one word or nothing"; }
    static const char* kindOf(KX::Vector2*) { return "x y"; }
    static const char* kindOf(KX::Rect*) { return "left top right bottom"; }
    static const char* kindOf(KX::Color*) { return "a r g b"; }
    static const char* kindOf(KX::ValueRange<KX::Vector2>*) { return "min-x min-y max-x max-y"; }

    template <class T>
    bool curveSetting(KX::TimedValueInterval<T>* curve, const Words& words)
    {
        const std::string& command = words[0];
        // The count has to be raised before keys are given for the added lines, since key compares
        // its line with the current count.
        if (command == "lines") {
            int n = 0;
            if (words.size() != 2 || !toInt(words[1], n) || n < 1 || n > KX::TimedValueInterval<T>::MAX_LINES)
                return fail("lines wants a count from 1 to 1024");
            curve->mLinesCount = n;
        } else if (command == "min" || command == "max") {
            // Read as the curve's own type: one number for a float curve, four channels for a
            // colour curve.
            T value{};
            if (!toValue(words, 1, value))
                return fail(command + " wants a value");
            (command == "min" ? curve->mMinValue : curve->mMaxValue) = value;
        } else if (command == "single") {
            bool single = false;
            if (!toValue(words, 1, single))
                return fail("single wants true or false");
            curve->mSingleLine = single;
        } else if (command == "key") {
            int keyLine = 0;
            int time = 0;
            T value{};
            if (words.size() < 3 || !toInt(words[1], keyLine) || !toInt(words[2], time) || !toValue(words, 3, value))
                return fail("key wants a line, a time and a value");
            if (keyLine < 0 || keyLine >= curve->mLinesCount)
                return fail("key line " + words[1] + " is not below the line count");
            curve->addKey(keyLine, time, value);
        } else if (command == "midpoint") {
            if (words.size() != 1)
                return fail("midpoint takes no value");
            // The keys are left to initLines(); finishCurve() still checks the outcome when the
            // block ends.
            curve->initLines();
        } else {
            return fail("unknown curve setting \"" + command + "\"");
        }
        return true;
    }

    // Runs at the end line, because lines and keys can arrive in several steps and the curve is
    // complete only then. A failure is therefore reported with the number of that end line.
    template <class T>
    bool finishCurve(KX::TimedValueInterval<T>* curve, const std::string& name)
    {
        for (int i = 0; i < curve->mLinesCount; ++i) {
            // mValues can be shorter than the count, so the index is tested before the line is
            // read.
            if (size_t(i) >= curve->mValues.size() || curve->mValues[size_t(i)].empty())
                return fail("curve " + name + ": line " + std::to_string(i) + " has no keys");
        }
        // Refuses a curve that still holds three lines while its count is 1, for example.
        if (curve->mValues.size() > size_t(curve->mLinesCount))
            return fail("curve " + name + " holds more lines than its count");
        return true;
    }
};

FxGenerator::~FxGenerator()
{
    clear();
}

// The pointer is reset after the object is destroyed, because the destructor and the next parse()
// call this again and must not destroy it twice.
void FxGenerator::clear()
{
    KX::destroyObject(mEffect);
    mEffect = nullptr;
    mItems.clear();
    mError.clear();
}

// Clears earlier results first, so one generator can parse several descriptions in turn. After a
// failure the part built so far and the message remain until the next clear.
bool FxGenerator::parse(const std::string& description)
{
    clear();
    Parser parser{*this, {}};
    std::istringstream in(description);
    for (std::string text; std::getline(in, text);) {
        ++parser.line;
        const Words words = splitWords(text);
        if (!words.empty() && !parser.parseLine(words))
            return false;
    }
    // Text that stops inside a block is an error, reported with the number of the last line read.
    // Without this test an unfinished curve would skip finishCurve().
    if (!parser.blocks.empty())
        return parser.fail("missing end");
    return true;
}

std::string FxGenerator::xml()
{
    KX::XmlOArchive archive;
    for (AnyItem& any : mItems) {
        std::visit(
            [&](auto& item) {
                // Chosen at compile time for each item type: the marker writes the object in
                // mEffect under a fixed name, while a curve item brings its own name and data.
                if constexpr (std::is_same_v<std::decay_t<decltype(item)>, EffectItem>)
                    archive & KX::nvp("ParticleFX", *mEffect);
                else
                    archive & KX::nvp(item.name, item.curve);
            },
            any);
    }
    return archive.text();
}
