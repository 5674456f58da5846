#include "fx_generator.h"

#include <charconv>
#include <sstream>

#include "archives/nvp.h"
#include "archives/xml_oarchive.h"

namespace {

std::vector<std::string> splitWords(const std::string& line)
{
    std::vector<std::string> words;
    std::istringstream in(line.substr(0, line.find('#')));
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

bool toInt(const std::string& text, int& value)
{
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

bool toFloat(const std::string& text, float& value)
{
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

// A value of the curve's kind from words[first...]: one float, or a, r, g, b.
bool toValue(const std::vector<std::string>& words, size_t first, float& value)
{
    return words.size() == first + 1 && toFloat(words[first], value);
}

bool toValue(const std::vector<std::string>& words, size_t first, KX::Color& value)
{
    if (words.size() != first + 4)
        return false;
    int channels[4];
    for (size_t i = 0; i < 4; ++i) {
        if (!toInt(words[first + i], channels[i]) || channels[i] < 0 || channels[i] > 255)
            return false;
    }
    value = KX::Color::fromBytes(uint8_t(channels[0]), uint8_t(channels[1]), uint8_t(channels[2]), uint8_t(channels[3]));
    return true;
}

} // namespace

bool FxGenerator::fail(int line, const std::string& reason)
{
    mError = "line " + std::to_string(line) + ": " + reason;
    return false;
}

template <class T>
bool FxGenerator::parseCurveLine(Item<T>& item, const std::vector<std::string>& words, int line)
{
    KX::TimedValueInterval<T>& curve = item.curve;
    const std::string& command = words[0];
    if (command == "lines") {
        int n = 0;
        if (words.size() != 2 || !toInt(words[1], n) || n < 1 || n > KX::TimedValueInterval<T>::MAX_LINES)
            return fail(line, "lines wants a count from 1 to 1024");
        curve.mLinesCount = n;
    } else if (command == "min" || command == "max") {
        T value{};
        if (!toValue(words, 1, value))
            return fail(line, command + " wants a value");
        (command == "min" ? curve.mMinValue : curve.mMaxValue) = value;
    } else if (command == "single") {
        if (words.size() != 2 || (words[1] != "true" && words[1] != "false"))
            return fail(line, "single wants true or false");
        curve.mSingleLine = words[1] == "true";
    } else if (command == "key") {
        int keyLine = 0;
        int time = 0;
        T value{};
        if (words.size() < 3 || !toInt(words[1], keyLine) || !toInt(words[2], time) || !toValue(words, 3, value))
            return fail(line, "key wants a line, a time and a value");
        if (keyLine < 0 || keyLine >= curve.mLinesCount)
            return fail(line, "key line " + words[1] + " is not below the line count");
        curve.addKey(keyLine, time, value);
    } else if (command == "midpoint") {
        if (words.size() != 1)
            return fail(line, "midpoint takes no value");
        curve.initLines();
    } else {
        return fail(line, "unknown curve setting \"" + command + "\"");
    }
    return true;
}

template <class T>
bool FxGenerator::finishCurve(Item<T>& item, int line)
{
    const KX::TimedValueInterval<T>& curve = item.curve;
    for (int i = 0; i < curve.mLinesCount; ++i) {
        if (size_t(i) >= curve.mValues.size() || curve.mValues[size_t(i)].empty())
            return fail(line, "curve " + item.name + ": line " + std::to_string(i) + " has no keys");
    }
    if (curve.mValues.size() > size_t(curve.mLinesCount))
        return fail(line, "curve " + item.name + " holds more lines than its count");
    return true;
}

bool FxGenerator::parse(const std::string& description)
{
    mItems.clear();
    mError.clear();
    std::istringstream in(description);
    std::string text;
    int line = 0;
    bool open = false;
    while (std::getline(in, text)) {
        ++line;
        const std::vector<std::string> words = splitWords(text);
        if (words.empty())
            continue;
        if (!open) {
            if (words.size() != 2 || (words[0] != "curve" && words[0] != "colorcurve"))
                return fail(line, "expected \"curve <name>\" or \"colorcurve <name>\"");
            if (words[0] == "curve")
                mItems.emplace_back(Item<float>{words[1], {}});
            else
                mItems.emplace_back(Item<KX::Color>{words[1], {}});
            open = true;
            continue;
        }
        const bool ok = std::visit(
            [&](auto& item) {
                if (words[0] == "end") {
                    open = false;
                    return words.size() == 1 ? finishCurve(item, line) : fail(line, "end takes nothing");
                }
                return parseCurveLine(item, words, line);
            },
            mItems.back());
        if (!ok)
            return false;
    }
    if (open)
        return fail(line, "missing end");
    return true;
}

std::string FxGenerator::xml()
{
    KX::XmlOArchive archive;
    for (AnyItem& any : mItems)
        std::visit([&](auto& item) { archive & KX::nvp(item.name, item.curve); }, any);
    return archive.text();
}
