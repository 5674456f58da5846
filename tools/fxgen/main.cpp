// fxgen <description> <effect.xml>: writes the effect file that a description sets out.

#include <cstdio>
#include <fstream>
#include <sstream>

#include "fx_generator.h"
#include "archives/object_factory.h"
#include "particles/particle_pool.h"
#include "particles/particle_system.h"

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: fxgen <description> <effect.xml>\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "fxgen: cannot read %s\n", argv[1]);
        return 1;
    }
    std::ostringstream text;
    text << in.rdbuf();

    // The objects come from the particle pool and the factory, which also names their classes
    // in the file.
    KX::ParticlePool pool;
    KX::ObjectFactory factory;
    KX::ParticleSystem::registerParticleClasses(factory);
    FxGenerator generator;
    if (!generator.parse(text.str())) {
        std::fprintf(stderr, "%s: %s\n", argv[1], generator.error().c_str());
        return 1;
    }
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out << generator.xml();
    out.close();
    if (!out) {
        std::fprintf(stderr, "fxgen: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
