/*
 * Runs a scene read from an XML resource through the operations its data has to survive:
 * evaluating curves, copying, writing back to XML and walking with a visitor. Results are thrown
 * away, so it checks no values: what matters is that each step completes on whatever the resource
 * held. The same serialize method of the scene serves reading, writing and walking.
 */
#include "archive_exercise.h"

#include <algorithm>

#include "archive_test_classes.h"
#include "archives/archives.h"

namespace archive_test {

namespace {

// Takes every pair and descends into everything it is handed whole.
class WalkingVisitor : public KX::ArchiveVisitor {
public:
    void enter() override { ++mDepth; }
    void leave() override { --mDepth; }
    // Serializing the value with the same archive brings its own members back to this visitor.
    void visit(KX::VisitorArchive& a, KX::nvp<KX::TimedValueInterval<KX::Color>> p) override { p.second->serialize(a); }
    void visit(KX::VisitorArchive& a, KX::nvp<KX::ValueRange<KX::Vector2>> p) override { p.second->serialize(a); }
    void visit(KX::VisitorArchive& a, KX::nvp<KX::TimedValueInterval<float>> p) override { p.second->serialize(a); }
    void visit(KX::VisitorArchive&, KX::nvp<KX::ParticleAffector>) override {}
    void visit(KX::VisitorArchive&, KX::nvp<KX::ParticleEmitter>) override {}
    void visit(KX::VisitorArchive&, KX::nvp<bool>) override {}
    void visit(KX::VisitorArchive&, KX::nvp<KX::Color>) override {}
    void visit(KX::VisitorArchive&, KX::nvp<KX::Rect>) override {}
    void visit(KX::VisitorArchive&, KX::nvp<KX::Vector2>) override {}
    // Reads the string's size, so the visited pointer is really used.
    void visit(KX::VisitorArchive&, KX::nvp<std::string> p) override { mChars += p.second->size(); }
    void visit(KX::VisitorArchive&, KX::nvp<float>) override {}
    void visit(KX::VisitorArchive&, KX::nvp<int>) override {}

    int mDepth = 0;
    size_t mChars = 0;
};

template <class T>
void evaluateLines(const KX::TimedValueInterval<T>& curve)
{
    // The count comes from the resource, so it is capped at 8 to keep the run short. A negative
    // count gives no passes.
    for (int line = 0; line < std::min(curve.mLinesCount, 8); ++line) {
        // Includes times just outside 0 to 100 on both sides.
        for (int t : {-1, 0, 33, 50, 100, 101})
            (void)curve.lineValue(line, t);
    }
}

} // namespace

void exerciseScene(const std::string& resourceName)
{
    Scene scene;
    {
        // The archive is gone before the scene is used, so the scene must not depend on it.
        KX::XmlIArchive archive(resourceName, "default");
        scene.serialize(archive);
    }

    evaluateLines(scene.mCurve);
    evaluateLines(scene.mColors);
    for (int t : {-1, 0, 50, 100})
        (void)scene.mCurve.value(t);
    (void)scene.mColors.averageColor();

    // One curve is copied by construction and the other by assignment, and both copies are then
    // evaluated.
    const KX::TimedValueInterval<float> curveCopy(scene.mCurve);
    KX::TimedValueInterval<KX::Color> colorCopy;
    colorCopy = scene.mColors;
    (void)curveCopy.value(50);
    (void)colorCopy.averageColor();

    KX::XmlOArchive out;
    out & KX::nvp("Scene", scene);
    (void)out.text();

    WalkingVisitor visitor;
    KX::VisitorArchive visiting(&visitor);
    scene.serialize(visiting);
}

} // namespace archive_test
