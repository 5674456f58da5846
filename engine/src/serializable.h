#pragma once

namespace KX {

class VisitorArchive;
class XmlIArchive;
class XmlOArchive;

// A class is serialisable for an archive kind when it takes the archive in serialize().
template <class T, class Archive>
concept SerializableFor = requires(T& object, Archive& archive) { object.serialize(archive); };

} // namespace KX

// For classes read and written through a base pointer: the three archive entry points as virtual
// operations, each forwarding to the class's own template serializeMembers(Archive&), so the
// archives reach the members of the dynamic class. The root of the hierarchy uses the first
// macro, every derived class the second.
#define KX_SERIALIZE_VIRTUALS                                                                      \
    virtual void serialize(::KX::VisitorArchive& archive) { serializeMembers(archive); }          \
    virtual void serialize(::KX::XmlIArchive& archive) { serializeMembers(archive); }             \
    virtual void serialize(::KX::XmlOArchive& archive) { serializeMembers(archive); }
#define KX_SERIALIZE_OVERRIDES                                                                     \
    void serialize(::KX::VisitorArchive& archive) override { serializeMembers(archive); }         \
    void serialize(::KX::XmlIArchive& archive) override { serializeMembers(archive); }            \
    void serialize(::KX::XmlOArchive& archive) override { serializeMembers(archive); }
