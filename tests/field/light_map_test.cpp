/*
 * Checks how torches light a field of ten by ten cells, from the source a torch chip creates to
 * the light at the corners of a cell. Updating the light map turns torches into sources, shrinks
 * their radius with time and marks the cells they reach. The tests therefore update it after
 * placing or moving a torch and before reading the lit flags. Corner light is asked of the field,
 * which adds an ambient part that depends on the play time.
 */
#include "field_fixture.h"

#include <cmath>

namespace {

class LightMapTest : public FieldTest {
protected:
    void SetUp() override
    {
        FieldTest::SetUp();
        newField(10, 10);
    }

    LightMap& light() { return *mField->mLightMap; }
    // The flags are stored row by row, with row 0 as the spawn row. There is no range check, so
    // callers must stay inside the grid.
    bool lit(int column, int row) { return light().mLit[size_t(column + row * light().mWidth)] != 0; }
};

TEST_F(LightMapTest, WithoutTorchesEverythingIsLit)
{
    light().update(0.5f);
    EXPECT_TRUE(light().mSources.empty());
    for (int row = 0; row <= 10; ++row)
        for (int column = 0; column < 10; ++column)
            EXPECT_TRUE(lit(column, row)) << column << ", " << row;
    // The spawn row never counts, nor does anything outside the grid.
    EXPECT_EQ(light().isLit(0, 1), 4);
    // isLit counts the lit cells in the three by three block around a cell. The corner (0, 1) has
    // two columns and two rows inside the grid, which makes 4; from (5, 0) only the three cells of
    // row 1 count.
    EXPECT_EQ(light().isLit(5, 5), 9);
    EXPECT_EQ(light().isLit(9, 10), 4);
    EXPECT_EQ(light().isLit(5, 0), 3);
    EXPECT_EQ(light().isLit(-5, 5), 0);
    float corners[4];
    mField->cellLight(3.0f, 4.0f, corners);
    for (float corner : corners)
        EXPECT_FLOAT_EQ(corner, 1.0f);
}

TEST_F(LightMapTest, TorchLightShrinksToItsMinimumAndIsFedUpToItsRadius)
{
    Chip& torch = place(*mField, "Torch", 4, 6);
    torch.mRadius = 5;
    light().update(0.0f);
    ASSERT_EQ(light().mSources.size(), 1u);
    const LightSource& source = light().mSources[0];
    EXPECT_EQ(source.mColumn, 4);
    EXPECT_EQ(source.mRow, 6);
    // The torch's own radius of 5 becomes the maximum, while the light starts at its minimum of 3.
    EXPECT_FLOAT_EQ(source.mRadius, 3.0f);
    EXPECT_FLOAT_EQ(source.mMaxRadius, 5.0f);

    light().addLight(4, 6, 10.0f);
    EXPECT_FLOAT_EQ(source.mRadius, 5.0f);
    // One second takes off 0.2. At that rate the next twenty seconds would leave 0.8, so the
    // minimum of 3 takes over.
    light().update(1.0f);
    EXPECT_FLOAT_EQ(source.mRadius, 4.8f);
    light().update(20.0f);
    EXPECT_FLOAT_EQ(source.mRadius, 3.0f);
    EXPECT_TRUE(lit(4, 6));
    EXPECT_FALSE(lit(0, 0));
    EXPECT_EQ(light().isLit(0, 1), 0);
}

TEST_F(LightMapTest, FeedingATorchOfSmallRadiusNeverDimsIt)
{
    Chip& torch = place(*mField, "Torch", 4, 6); // radius 1, as a level that gives none
    ASSERT_EQ(torch.mRadius, 1);
    light().update(0.0f);
    // The maximum here is 1, below the minimum of 3. Capping the fed radius at the maximum alone
    // would cut the light down to 1.
    light().addLight(4, 6, 1.0f);
    EXPECT_FLOAT_EQ(light().mSources[0].mRadius, 3.0f);
}

TEST_F(LightMapTest, ACellExactlyAtTheRadiusIsDark)
{
    place(*mField, "Torch", 4, 6);
    light().update(0.0f);
    // Cell (2, 6): its top-left corner lies sqrt(2.5^2 + 0.5^2) from the source's centre.
    LightSource& source = light().mSources[0];
    const float dx = 4.5f - 2.0f;
    const float dy = 6.5f - 6.0f;
    // The minimum is set as well, or the update would lift the radius, about 2.55, back to 3. The
    // next larger float is enough to light the cell, so the comparison is strict.
    source.mRadius = source.mMinRadius = std::sqrt(dx * dx + dy * dy);
    light().update(0.0f);
    EXPECT_FALSE(lit(2, 6));
    source.mRadius = source.mMinRadius = std::nextafter(source.mRadius, 10.0f);
    light().update(0.0f);
    EXPECT_TRUE(lit(2, 6));
}

TEST_F(LightMapTest, SourcesAccumulateWhereTorchesHaveRested)
{
    Chip& torch = place(*mField, "Torch", 1, 1);
    light().update(0.0f);
    torch.mPosition = {7.5f, 8.5f};
    light().update(0.0f);
    // A second update with the torch at rest adds no further source: two are expected, not three.
    light().update(0.0f);
    ASSERT_EQ(light().mSources.size(), 2u);
    EXPECT_TRUE(lit(1, 1)) << "the old place stays lit";
    EXPECT_TRUE(lit(7, 8));
    // With the torch gone every cell is lit, and its sources stay behind.
    torch.mDestroyed = true;
    torch.mBehaviors.clear();
    light().update(0.0f);
    EXPECT_TRUE(lit(4, 4));
    EXPECT_EQ(light().mSources.size(), 2u);
}

TEST_F(LightMapTest, CornerLightFadesWithDistanceAndStartsBright)
{
    place(*mField, "Torch", 4, 6);
    light().update(0.0f);
    // Past the first two seconds, so the corners show torch light alone.
    mField->mPlayTime = 5.0f;
    float corners[4];
    // Inside the light less one cell: fully lit.
    mField->cellLight(4.0f, 6.0f, corners);
    for (float corner : corners)
        EXPECT_FLOAT_EQ(corner, 1.0f);
    // Near the rim each corner gets 1 - (its distance - radius), at least 0.
    mField->cellLight(7.0f, 6.0f, corners);
    const float radius = 3.0f;
    const KX::Vector2 centre(4.5f, 6.5f);
    const KX::Vector2 points[4] = {{6.5f, 5.5f}, {7.5f, 5.5f}, {6.5f, 6.5f}, {7.5f, 6.5f}};
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(corners[k], std::min(1.0f, std::max(0.0f, 1.0f - ((centre - points[k]).length() - radius))),
                    1e-6)
            << k;
    // Far away: only the ambient light of the first two seconds of play.
    struct Ambient {
        float playTime;
        float light;
    };
    for (const Ambient& a : {Ambient{0.0f, 1.0f}, Ambient{1.0f, 0.5f}, Ambient{2.0f, 0.0f}, Ambient{3.0f, 0.0f}}) {
        mField->mPlayTime = a.playTime;
        mField->cellLight(0.0f, 0.0f, corners);
        for (float corner : corners)
            EXPECT_FLOAT_EQ(corner, a.light) << a.playTime;
    }
}

} // namespace
