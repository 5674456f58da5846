#pragma once

namespace KX {

class VisitorArchive;
class XmlIArchive;
class XmlOArchive;

// A class is serialisable for an archive kind when it takes the archive in serialize().
template <class T, class Archive>
concept SerializableFor = requires(T& object, Archive& archive) { object.serialize(archive); };

} // namespace KX
