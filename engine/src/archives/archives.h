#pragma once

// The three archive kinds, for classes whose serialize operations are virtual.

#include "archives/nvp.h"
#include "archives/visitor_archive.h"
#include "archives/xml_iarchive.h"
#include "archives/xml_oarchive.h"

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

// The same, declared in the class and defined in its source file with KX_SERIALIZE_DEFINE, for
// classes whose members need types that their header only declares.
#define KX_SERIALIZE_DECLARE_VIRTUALS                                                              \
    virtual void serialize(::KX::VisitorArchive& archive);                                        \
    virtual void serialize(::KX::XmlIArchive& archive);                                           \
    virtual void serialize(::KX::XmlOArchive& archive);
#define KX_SERIALIZE_DECLARE_OVERRIDES                                                             \
    void serialize(::KX::VisitorArchive& archive) override;                                       \
    void serialize(::KX::XmlIArchive& archive) override;                                          \
    void serialize(::KX::XmlOArchive& archive) override;
#define KX_SERIALIZE_DEFINE(Class)                                                                 \
    void Class::serialize(::KX::VisitorArchive& archive) { serializeMembers(archive); }           \
    void Class::serialize(::KX::XmlIArchive& archive) { serializeMembers(archive); }              \
    void Class::serialize(::KX::XmlOArchive& archive) { serializeMembers(archive); }
