/*
 * Parses a whole xml file into a pugixml document at construction, then fills members by looking
 * up elements by name. A stack of nodes holds the current element: the constructor pushes "root",
 * the header's templates push and pop a level around each object or vector, and each lookup
 * searches the children of the top one. Leaf loads fetch attribute text and convert it with the
 * local parsers, which turn absent or malformed text into zero rather than an error. Unopenable or
 * unparsable files, excessive element counts and objects that cannot be made are fatal.
 */
#include "archives/xml_iarchive.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>

#include "files/file_system.h"
#include "core/stack_allocator.h"

namespace KX {

namespace {

// Numbers are read the way the C library reads them in the "C" locale, whatever locale the
// process runs in: leading white space, an optional sign, the longest numeric prefix, 0 without one.

const char* skipSpace(const char* p)
{
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\v' || *p == '\f' || *p == '\r')
        ++p;
    return p;
}

// Takes at most one sign, so a second one stays in the text and the integer parsers then find no
// digits: "--5" reads as 0.
const char* skipSign(const char* p, bool& negative)
{
    negative = *p == '-';
    return (*p == '-' || *p == '+') ? p + 1 : p;
}

// The decimal digits at p; saturates at the maximum instead of overflowing.
uint64_t parseMagnitude(const char* p)
{
    const char* end = p + std::strlen(p);
    uint64_t magnitude = 0;
    const auto result = std::from_chars(p, end, magnitude, 10);
    if (result.ec == std::errc::result_out_of_range)
        return std::numeric_limits<uint64_t>::max();
    // Without any digit from_chars leaves the initial 0 in place.
    return magnitude;
}

// As strtol, base 10, clamped to the 32-bit range.
int parseInt(const char* text)
{
    bool negative = false;
    const char* p = skipSign(skipSpace(text), negative);
    const uint64_t magnitude = parseMagnitude(p);
    // The minimum has no positive int counterpart, so a magnitude of 2^31 must be caught before
    // the cast and negation.
    if (negative)
        return magnitude >= uint64_t(1) << 31 ? std::numeric_limits<int>::min() : -int(magnitude);
    return magnitude > uint64_t(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max()
                                                                  : int(magnitude);
}

// As strtoul, base 10, then the low 8 bits: a minus sign negates modulo 2^n, overflow gives all
// ones.
uint8_t parseChannel(const char* text)
{
    bool negative = false;
    const char* p = skipSign(skipSpace(text), negative);
    uint64_t magnitude = parseMagnitude(p);
    // For example "300" gives 44 and "-1" gives 255. A saturated magnitude is not negated, because
    // that would turn its low byte from 255 into 1.
    if (negative && magnitude != std::numeric_limits<uint64_t>::max())
        magnitude = uint64_t(0) - magnitude;
    return uint8_t(magnitude & 0xFF);
}

// As strtod. An overflow gives an infinity, an underflow 0.
double parseDouble(const char* text)
{
    bool negative = false;
    const char* p = skipSign(skipSpace(text), negative);
    // from_chars accepts a minus sign itself, so without this check "--5" would read as 5.
    if (*p == '-' || *p == '+')
        return 0.0; // one sign only
    const char* end = p + std::strlen(p);
    double value = 0.0;
    const auto result = std::from_chars(p, end, value, std::chars_format::general);
    // from_chars reports overflow and underflow with the same code and leaves the value unset, so
    // the text has to tell them apart: "1e400" becomes infinity, "1e-400" becomes 0.
    if (result.ec == std::errc::result_out_of_range) {
        // Too large unless the exponent is negative, or there is none and the integer part is 0.
        const char* e = p;
        while (e < result.ptr && *e != 'e' && *e != 'E')
            ++e;
        bool tiny;
        if (e < result.ptr)
            tiny = e[1] == '-';
        else {
            const char* d = p;
            while (d < result.ptr && *d == '0')
                ++d;
            // With only zeros before the point, as in "0." followed by 400 zeros and a 1, the
            // number can only have been too small.
            tiny = d == result.ptr || *d == '.';
        }
        value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    } else if (result.ec != std::errc()) {
        value = 0.0;
    }
    return negative ? -value : value;
}

// Converting a double beyond the float range is undefined behaviour, so such values become
// infinities first. NaN fails both comparisons and passes through.
float toFloat(double value)
{
    if (value > double(std::numeric_limits<float>::max()))
        return std::numeric_limits<float>::infinity();
    if (value < -double(std::numeric_limits<float>::max()))
        return -std::numeric_limits<float>::infinity();
    return float(value);
}

float parseFloat(const char* text)
{
    return toFloat(parseDouble(text));
}

} // namespace

XmlIArchive::XmlIArchive(const std::string& fileName, const std::string& package)
    : mFileName(fileName)
{
    std::unique_ptr<File> file;
    if (FileSystem::instance)
        file = FileSystem::instance->openUnique(fileName, package);
    if (!file)
        KX_FATAL(formatString("Failed to open file to load xml_iarchive: %s", fileName.c_str()).c_str());

    // The whole file goes through one scratch block, released once pugixml holds its own copy.
    const int size = file->size() > 0 ? file->size() : 0;
    StackAllocator* scratch = EngineAllocators::instance ? EngineAllocators::instance->stackAllocator() : nullptr;
    // The marker is taken before allocating, so that freeing back to it releases exactly this
    // block.
    const uint32_t marker = scratch ? scratch->top() : 0;
    void* buffer = scratch ? scratch->allocate(uint32_t(size)) : nullptr;
    std::unique_ptr<char[]> heapBuffer;
    // Without a stack allocator, or when it yields no block, the heap serves instead, and the
    // marker is then left alone.
    if (!buffer) {
        heapBuffer = std::make_unique<char[]>(size_t(size) + 1);
        buffer = heapBuffer.get();
    }
    const int got = size > 0 ? file->read(buffer, size) : 0;
    // A failed read counts as zero bytes and ends in the parse failure below.
    const pugi::xml_parse_result parsed = mDocument.load_buffer(buffer, got > 0 ? size_t(got) : 0);
    if (scratch && !heapBuffer)
        scratch->freeToMarker(marker);
    file.reset();

    // An empty or truncated file has no document element: that is a parse failure as well.
    if (!parsed)
        KX_FATAL("Failed to parse xml");

    // Stays at the bottom of the stack, so back() is valid while pushes and pops balance. Without
    // a "root" element this is an empty node, and lookups below it find nothing.
    mNodes.push_back(mDocument.child("root"));
}

XmlIArchive::~XmlIArchive() = default;

// Processing instructions have names too, hence the type check. Among elements of the same name
// the first wins.
pugi::xml_node XmlIArchive::child(const std::string& name) const
{
    for (pugi::xml_node node = mNodes.back().first_child(); node; node = node.next_sibling()) {
        if (node.type() == pugi::node_element && name == node.name())
            return node;
    }
    return pugi::xml_node();
}

// pugixml returns an empty string, not null, for a missing node or attribute. The text belongs to
// the document.
const char* XmlIArchive::attributeText(const std::string& name, const char* attribute) const
{
    return child(name).attribute(attribute).value();
}

// The caller must already have pushed the vector's element; the name serves only the message. A
// missing, zero or negative "sz" gives an empty vector. The running total spans the archive's
// lifetime, so nested vectors add up: 100000 elements pass in one vector, 100001 do not.
int XmlIArchive::elementCount(const std::string& name)
{
    const int count = parseInt(mNodes.back().attribute("sz").value());
    if (count <= 0)
        return 0;
    mElementsRead += count;
    if (count > MAX_ELEMENTS || mElementsRead > MAX_TOTAL_ELEMENTS)
        KX_FATAL(formatString("Too many elements (%i) in \"%s\" of xml file: %s", count, name.c_str(),
                              mFileName.c_str()).c_str());
    return count;
}

uint64_t XmlIArchive::poolRefusals()
{
    return ParticlePool::instance ? ParticlePool::instance->refusals() : UINT64_MAX;
}

// A refusal count that rose since the caller sampled it means the pool turned the object down; an
// unchanged one means no object of that class could be created.
void XmlIArchive::failedObject(const std::string& className, uint64_t refusalsBefore) const
{
    if (!ParticlePool::instance || poolRefusals() != refusalsBefore)
        KX_FATAL(formatString("The particle pool cannot hold an object of class \"%s\" from xml file: %s",
                              className.c_str(), mFileName.c_str()).c_str());
    KX_FATAL(formatString("Failed to create object of class \"%s\" from xml file: %s", className.c_str(),
                          mFileName.c_str()).c_str());
}

void XmlIArchive::load(nvp<int> pair)
{
    *pair.second = parseInt(attributeText(pair.first, "v"));
}

void XmlIArchive::load(nvp<float> pair)
{
    *pair.second = parseFloat(attributeText(pair.first, "v"));
}

void XmlIArchive::load(nvp<std::string> pair)
{
    *pair.second = attributeText(pair.first, "v");
}

// Only the first character counts, without skipping white space: "true" and "yes" are true, " 1"
// and "on" are false.
void XmlIArchive::load(nvp<bool> pair)
{
    const char first = attributeText(pair.first, "v")[0];
    *pair.second = first == '1' || first == 't' || first == 'T' || first == 'y' || first == 'Y';
}

// A missing element leaves the target untouched, while a present element with a missing attribute
// sets that coordinate to 0.
void XmlIArchive::load(nvp<Vector2> pair)
{
    const pugi::xml_node node = child(pair.first);
    if (!node)
        return;
    pair.second->x = parseFloat(node.attribute("x").value());
    pair.second->y = parseFloat(node.attribute("y").value());
}

// Here a missing element sets all four sides to 0.
void XmlIArchive::load(nvp<Rect> pair)
{
    const pugi::xml_node node = child(pair.first);
    pair.second->mLeft = parseFloat(node.attribute("left").value());
    pair.second->mTop = parseFloat(node.attribute("top").value());
    pair.second->mRight = parseFloat(node.attribute("right").value());
    pair.second->mBottom = parseFloat(node.attribute("bottom").value());
}

// Channels are read as bytes and passed alpha first; a missing one is 0.
void XmlIArchive::load(nvp<Color> pair)
{
    const pugi::xml_node node = child(pair.first);
    *pair.second = Color::fromBytes(parseChannel(node.attribute("a").value()),
                                    parseChannel(node.attribute("r").value()),
                                    parseChannel(node.attribute("g").value()),
                                    parseChannel(node.attribute("b").value()));
}

} // namespace KX
